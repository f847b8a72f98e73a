// Size of the HTTP library's shared thread pool.
#pragma once

namespace tallyvane::api {

// Gives the library's shared pool a few threads instead of its default forty, before the
// library first starts it; one blocking request at a time needs no more, and starting and
// joining forty threads costs a short-lived process more than the request itself.
// Does nothing when the pool is already running.
void SizeLibraryThreadPool();

}  // namespace tallyvane::api
