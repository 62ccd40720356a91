// waitpid and its macros for the Windows build of the tests: see
// support/portable.h.
#pragma once
#include "support/portable.h"
