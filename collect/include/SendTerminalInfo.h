// The Run command: read the seven license values, send them, tell the user the outcome.
#pragma once

#include <minwindef.h>

void SendTerminalInfo();

// The text of the box that tells the outcome: the success text when sent, else the failure text.
LPCWSTR SendOutcomeText(bool sent);
