// Client of the terminal web API: one HTTPS POST per call, the document in the "param" header.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "SendFailure.h"

// What became of one document: the API's status code and reason phrase (only as the server sent
// it: empty when it sent none), or why no answer came.
struct ApiAnswer {
    bool accepted = false;  // status 200
    std::uint16_t status = 0;
    std::string reason;
    tallyvane::api::SendFailure failure = tallyvane::api::SendFailure::None;
    std::string error;  // what failed, in one line of text, when failure is not None
};

class CApiHelper {
public:
    CApiHelper();
    virtual ~CApiHelper();

    // True when the API accepted the document (status 200).
    bool ReportTerminal(nlohmann::json document);
    // ReportTerminal's send, telling the answer's status code and reason phrase too; a send that
    // fails without an answer is told as its failure, never thrown.
    ApiAnswer ReportTerminalAnswer(nlohmann::json document);
    // Sends the document to the named API function; returns the answer's status code.
    std::uint16_t Post(std::string function, const nlohmann::json& document);
    // Post, with the answer's reason phrase as well as its status code.
    ApiAnswer PostAnswer(std::string function, const nlohmann::json& document);
    // Percent-encoding for the "param" header: RFC 3986 unreserved and reserved bytes pass.
    std::string EncodeParam(const std::string& text);

    bool m_busy;
};
