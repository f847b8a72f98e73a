// Where an executable's port module is, for the framework's entry routine (tv_afx_main), which
// loads it when a window is to open, as Wine's user32 loads its display driver on first use.
// Each executable that links the entry routine defines kPortModule, so that the same objects
// linked into the build tree's executable and into the installed one find their own module.
#pragma once

namespace tallyvane::afx {

struct PortModule {
    // The module's file name: "gtk-port.so".
    const char* file;
    // The private folder relative to the executable's own folder, where the module sits both in
    // the build tree and when installed: "../lib/x86_64-linux-gnu/tallyvane".
    const char* besideExecutable;
    // The same folder as an absolute path, compiled into the executable: for a copy of the
    // program in another folder.
    const char* folder;
    // The package that installs the module, named when it cannot be loaded.
    const char* package;
};

extern const PortModule kPortModule;

}  // namespace tallyvane::afx
