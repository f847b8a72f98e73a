// Why a send ended without the API's answer, as a value that the caller can act on.
#pragma once

namespace tallyvane::api {

enum class SendFailure {
    None,         // the API answered; its status says how
    NameLookup,   // the server's or the proxy's name could not be looked up
    Connection,   // no connection to the server or the proxy, or it ended before the answer
    TimedOut,     // a step, or the whole exchange, took longer than its bound
    ProxyAnswer,  // the proxy answered CONNECT with a status other than 2xx (ApiAnswer::status)
    Certificate,  // the server's certificate does not verify for its host
    Protocol,     // the peer did not speak TLS or HTTP as the client reads them, or answered 101
    TooLarge,     // the peers sent more than the client takes
    Local,        // nothing was sent: the document, the proxy setting or the request was at fault
};

}  // namespace tallyvane::api
