// A blocking call that the caller may stop waiting for: it runs on a detached thread of its own,
// so that a call that never returns holds no thread that anything else waits for (a later
// exchange, or the end of the process). Its answer, when it comes too late, is dropped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tallyvane::api {

// What `call` returns, or nullopt when it has not returned by `deadline`. `call` must not throw,
// and must own everything it uses (it may run on after this returns).
template <class Call>
auto ResultBy(Call call, std::chrono::steady_clock::time_point deadline)
    -> std::optional<decltype(call())> {
    using Result = decltype(call());
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
    };
    const auto shared = std::make_shared<Shared>();
    std::thread([shared, call = std::move(call)]() mutable {
        Result result = call();
        {
            const std::lock_guard lock(shared->mutex);
            shared->result.emplace(std::move(result));
        }
        shared->done.notify_all();
    }).detach();

    std::unique_lock lock(shared->mutex);
    if (!shared->done.wait_until(lock, deadline, [&] { return shared->result.has_value(); })) {
        return std::nullopt;
    }
    return std::move(shared->result);
}

}  // namespace tallyvane::api
