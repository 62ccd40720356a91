// A page has no modal boxes: the question is the page's start overlay,
// answered before the show starts, and failures are lines on the page.
#include "platform/dialog.h"

const char* dialog_failure() { return "a web page shows no message boxes"; }

int dialog_yes_no(const char*, const char*) { return -2; }

bool dialog_error(const char*, const char*) { return false; }
