// One HTTPS exchange, made on the calling thread from the first byte to the closed connection:
// connect (directly or through an http proxy's tunnel), TLS, the request, and the head of the
// final answer. Interim answers (1xx but 101) are skipped; the body is not read.
//
// Bounds, whatever the peers do: each head at most kMostHeadBytes, all that arrives at most
// kMostReceivedPerExchange (ExchangeTooLarge past either), each step `stepTimeout` and the whole
// exchange its `deadline`. Every wait is one of the thread's own, on its own timer: the
// thread sleeps until something arrives or a time-out is due, and every failure closes the
// connection on this thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "AnswerHead.h"
#include "ExchangeLimits.h"
#include "ProxyUrl.h"
#include "RequestHead.h"

namespace tallyvane::api {

struct ExchangePlan {
    Destination destination;
    ProxyRoute proxy;
    std::string request;  // the bytes to send once TLS is up
    std::chrono::milliseconds stepTimeout;
    // kWholeExchangeTimeout from the start of the request, the choice of its proxy included.
    std::chrono::steady_clock::time_point deadline;
};

// The final answer's status and reason (the reason only as the server sent it). Throws
// ExchangeTooLarge past a bound, and ExchangeFailed (a web::http::http_exception), with the kind
// of failure, for everything else that ends the exchange without a final answer: no address, no
// connection, a proxy's refusal, a certificate that is not trusted for the host, an answer that
// is not HTTP, 101, a time-out.
//
// Each line of a head may end in CR LF or in a bare LF; each head, counted in the bytes that
// came, may take kMostHeadBytes. Once TLS is up, the client's close_notify is sent before the
// connection is closed, and the peer's awaited for kMostCloseWait at most.
AnswerHead ExchangeOverHttps(const ExchangePlan& plan);

// Makes the process's TLS context now (the trust store read), which the first exchange would
// otherwise make. Any thread may call it, also while an exchange runs: the context is made once,
// and an exchange that needs it meanwhile waits for it to be made.
void PrepareTlsContext();

}  // namespace tallyvane::api
