// The bytes that the client writes: the request head, and the CONNECT request for a proxy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <cpprest/http_msg.h>

#include "ProxyUrl.h"

namespace tallyvane::api {

// Where a request goes, taken from its absolute URI.
struct Destination {
    std::string urlHost;    // as the URL writes it: an IPv6 address in brackets
    std::string host;       // a name or an address, without brackets: what is resolved and verified
    std::uint16_t port;     // the URL's, or 443
    std::string authority;  // as the Host header writes it: the URL's host, ":port" if it names one
};

// Throws web::http::http_exception for a URI that is not https or names no host.
Destination DestinationOf(const web::uri& target);

// The request as it goes on the wire, for a request without a body: the request line with the
// path of its absolute URI, "Host: <authority>" of its destination (DestinationOf that URI), then
// the request's own headers in the order of its header collection written "name:value",
// "Content-Length: 0" for POST and PUT, and "Connection: Keep-Alive". Throws
// web::http::http_exception for a request with a body, or a method, header name or value that holds
// a byte that would end its line.
std::string RequestHead(const web::http::http_request& request, const Destination& destination);

// "CONNECT host:port HTTP/1.1" for the destination, with Host, Proxy-Connection and, with
// credentials, Basic Proxy-Authorization.
std::string ConnectHead(const Destination& destination,
                        const std::optional<ProxyCredentials>& credentials);

}  // namespace tallyvane::api
