// A port module that cannot serve the tool: with its factory, one that answers no port (built
// for another version of the interface); without it, a module that lacks the factory.
#include <AfxPort.h>

#ifdef TV_WITH_FACTORY
extern "C" __attribute__((visibility("default"))) tallyvane::afx::Port* TallyvaneGetPort(
    unsigned /*interfaceVersion*/) {
    return nullptr;
}
#else
extern "C" __attribute__((visibility("default"))) int TallyvaneSomethingElse() { return 0; }
#endif
