/*
 * Constant answers for the build where tests can really fork.
 */
#include "support/portable.h"

bool test_can_fork() { return true; }
bool test_on_windows() { return false; }
