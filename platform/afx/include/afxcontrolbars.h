// The framework's extended controls: shell manager, visual managers and control-bar clean-up.
#pragma once

#include <afxshellmanager.h>
#include <afxvisualmanager.h>

// Releases the framework's global control-bar state (visual manager and the like).
void ControlBarCleanUp();
