// The terminal information document: the seven license values as Run sends them.
#pragma once

#include <nlohmann/json.hpp>

// Reads the seven values in their fixed order (each as ReadStoredValue does, "none" when it
// cannot be read in time) into a JSON object with one string member per value. The reads
// share one choice of HKEY_CURRENT_USER (a CurrentUserRegistryScope: the caller's when it has
// one), so that the registry file is looked for once per Run and once per wake of a wait.
nlohmann::json ReadTerminalInfo();
