// Modal message boxes without a parent window.
#pragma once

// The yes/no question: 1 for Yes, 0 for No, -1 when the box was dismissed
// without an answer, -2 when no box can be shown (no display).
int dialog_yes_no(const char* text, const char* caption);

// Why the last box could not be shown ("" when it was). SDL's own error text
// is left as it was before the box, so an earlier failure keeps its reason.
const char* dialog_failure();

// One box with an OK button; false when it could not be shown.
bool dialog_error(const char* text, const char* caption);
