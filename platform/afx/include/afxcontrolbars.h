// The framework's extended controls: shell manager, visual managers and control-bar clean-up.
#pragma once

#include <afxshellmanager.h>
#include <afxvisualmanager.h>

// Would release the framework's global control-bar state; the backends keep none.
void ControlBarCleanUp();
