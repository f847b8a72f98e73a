// The Run command: read the seven license values, send them, tell the user the outcome.
#pragma once

void SendTerminalInfo();
