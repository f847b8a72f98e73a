// Standard input, output and error kept in their places: a process started with one of them
// closed would otherwise hand that number to the first file or socket it opens, and its output
// would go there.
#pragma once

namespace tallyvane::app {

// Whether descriptor `fd` (0, 1 or 2) was closed when the process started. It has been open on
// /dev/null since, before the program's own code opened any descriptor. (The shared libraries'
// initializers run earlier still; those the program loads keep no descriptor open.)
bool ClosedAtStart(int fd);

}  // namespace tallyvane::app
