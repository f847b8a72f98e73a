// How `terminal-api list` shows the received documents.
#pragma once

#include <string>
#include <vector>

#include "ReceivedStore.h"

namespace terminal_api {

// One row per document, in the given order, columns aligned by display width (CJK wide);
// control characters in values are shown escaped so that each row stays on one line.
std::string FormatTable(const std::vector<ReceivedRecord>& records);

// A JSON array of {id, received_at, peer, status, document}, exact values.
std::string FormatJson(const std::vector<ReceivedRecord>& records);

}  // namespace terminal_api
