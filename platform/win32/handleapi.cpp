#include <handleapi.h>

#include "EventObject.h"

BOOL CloseHandle(HANDLE hObject) {
    if (!hObject) return FALSE;
    // Events are the only kernel objects that the stand-ins hand out.
    delete static_cast<tallyvane::kernel::EventObject*>(hObject);
    return TRUE;
}
