// A name resolver for tests, preloaded (LD_PRELOAD) into the program under test. It answers for
// "localhost" only, and never asks a DNS server; every other name goes to the system's resolver.
//   TV_RESOLVER_ADDRESSES=::1,127.0.0.1   the addresses of localhost, in this order
//   TV_RESOLVER_STALL_WHILE=FILE          while FILE exists, a look-up of localhost first
//                                         sleeps TV_RESOLVER_STALL_SECONDS (default 40), as a
//                                         resolver that does not answer, and then answers
//   TV_RESOLVER_FAIL=again                a look-up of localhost fails for the moment
//                                         (EAI_AGAIN), as when no DNS server can be reached
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

void StallIfAsked() {
    const char* gate = std::getenv("TV_RESOLVER_STALL_WHILE");
    struct stat info {};
    if (gate == nullptr || stat(gate, &info) != 0) return;
    const char* seconds = std::getenv("TV_RESOLVER_STALL_SECONDS");
    sleep(seconds != nullptr ? static_cast<unsigned>(std::atoi(seconds)) : 40U);
}

// One entry with its address in the same block, as the C library's freeaddrinfo frees it.
addrinfo* Entry(std::string_view text, int socketType, const char* service) {
    sockaddr_storage address{};
    socklen_t length = 0;
    const std::string host(text);
    const auto port = htons(static_cast<std::uint16_t>(service ? std::atoi(service) : 0));
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = port;
        length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = port;
        length = sizeof(sockaddr_in6);
    } else {
        return nullptr;
    }
    auto* block = static_cast<char*>(std::calloc(1, sizeof(addrinfo) + sizeof(sockaddr_storage)));
    if (block == nullptr) return nullptr;
    auto* entry = reinterpret_cast<addrinfo*>(block);
    entry->ai_family = address.ss_family;
    entry->ai_socktype = socketType != 0 ? socketType : SOCK_STREAM;
    entry->ai_protocol = IPPROTO_TCP;
    entry->ai_addrlen = length;
    entry->ai_addr = reinterpret_cast<sockaddr*>(block + sizeof(addrinfo));
    std::memcpy(entry->ai_addr, &address, length);
    return entry;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the C library's name, which this replaces.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
    const char* addresses = std::getenv("TV_RESOLVER_ADDRESSES");
    const char* failure = std::getenv("TV_RESOLVER_FAIL");
    if (node == nullptr || std::string_view(node) != "localhost" ||
        (addresses == nullptr && failure == nullptr &&
         std::getenv("TV_RESOLVER_STALL_WHILE") == nullptr)) {
        static const auto system = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
        return system(node, service, hints, result);
    }
    if (failure != nullptr && std::string_view(failure) == "again") return EAI_AGAIN;
    StallIfAsked();
    const std::string_view list = addresses != nullptr ? addresses : "127.0.0.1";
    addrinfo* first = nullptr;
    addrinfo** tail = &first;
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(',', at);
        if (end == std::string_view::npos) end = list.size();
        if (addrinfo* entry =
                Entry(list.substr(at, end - at), hints ? hints->ai_socktype : 0, service)) {
            *tail = entry;
            tail = &entry->ai_next;
        }
        at = end + 1;
    }
    *result = first;
    return first != nullptr ? 0 : EAI_NONAME;
}
