// Security attributes, which the stand-ins accept and ignore (the process's own are used).
#pragma once

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
