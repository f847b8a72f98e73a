// Client of the terminal web API: one HTTPS POST per call, the document in the "param" header.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

class CApiHelper {
public:
    CApiHelper();
    virtual ~CApiHelper();

    // True when the API accepted the document (status 200).
    bool ReportTerminal(nlohmann::json document);
    // Sends the document to the named API function; returns the answer's status code.
    std::uint16_t Post(std::string function, const nlohmann::json& document);
    // Percent-encoding for the "param" header: RFC 3986 unreserved and reserved bytes pass.
    std::string EncodeParam(const std::string& text);

    bool m_busy;
};
