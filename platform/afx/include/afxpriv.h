// The framework's private messages that an application may handle.
#pragma once

#include <minwindef.h>

// Sent by a modal loop to its dialog while the loop is idle (no event waits): wParam is
// MSGF_DIALOGBOX, lParam counts the messages sent since the last event, from 0. The dialog
// returns nonzero to be sent another one, zero to be left alone until the loop is next idle.
inline constexpr UINT WM_KICKIDLE = 0x036A;
