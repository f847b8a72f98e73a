#include "ExchangePreparation.h"

#include <chrono>
#include <exception>
#include <memory>
#include <utility>  // before Boost.Asio's awaitable, which uses std::exchange

#include <pplx/threadpool.h>

#include "HttpsExchange.h"
#include "HttpsExchangeStage.h"

namespace tallyvane::api {
namespace {

// Reading a trust store takes milliseconds. The wait keeps the process's exit handlers (OpenSSL's,
// registered while the context is made) from running under the work; a store that hangs (a
// stalled network file system) is given up here, though the library's pool still joins its
// thread when the process ends.
constexpr auto kMostWaitAtEnd = std::chrono::seconds(5);

std::shared_future<void> Start() {
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = done->get_future().share();
    try {
        HttpsExchangeStage::SizeLibraryPool();
        crossplat::threadpool::shared_instance().service().post([done] {
            try {
                PrepareTlsContext();
            } catch (...) {
                // The first exchange makes the context itself, and reports what fails.
            }
            done->set_value();
        });
    } catch (const std::exception&) {
        // No thread could be started: the first exchange does all of it, as without this.
        return {};
    }
    return future;
}

}  // namespace

ExchangePreparation::ExchangePreparation() {
    static const std::shared_future<void> started = Start();
    m_done = started;
}

ExchangePreparation::~ExchangePreparation() {
    if (m_done.valid()) m_done.wait_for(kMostWaitAtEnd);
}

}  // namespace tallyvane::api
