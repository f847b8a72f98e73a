// What every exchange of the process shares, made ready before the first one: the HTTP
// library's threads, and on one of them the TLS context with the trust store read. A send made
// while it is under way works as ever and waits only for what it needs; nothing is made twice.
// Nothing is sent, and no name is looked up: the user has not agreed to a transfer yet.
#pragma once

#include <future>

namespace tallyvane::api {

class ExchangePreparation {
public:
    // Starts the work, once per process, and returns at once; a later object shares it.
    ExchangePreparation();
    // Waits (at most a few seconds) for the work to end, so that the process's exit handlers do
    // not run in the middle of it.
    ~ExchangePreparation();
    ExchangePreparation(const ExchangePreparation&) = delete;
    ExchangePreparation& operator=(const ExchangePreparation&) = delete;

private:
    std::shared_future<void> m_done;
};

}  // namespace tallyvane::api
