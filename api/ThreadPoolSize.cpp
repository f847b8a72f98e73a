#include "ThreadPoolSize.h"

#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <utility>  // Boost.Asio's awaitable.hpp uses std::exchange without it in C++20

#include <pplx/threadpool.h>

namespace tallyvane::api {
namespace {
constexpr std::size_t kPoolThreads = 2;
}

void SizeLibraryThreadPool() {
    static std::once_flag sized;
    std::call_once(sized, [] {
        try {
            crossplat::threadpool::initialize_with_threads(kPoolThreads);
        } catch (const std::runtime_error&) {
            // Something else in the process started the pool first; it serves us as it is.
        }
    });
}

}  // namespace tallyvane::api
