// Failure lines: every one the program writes reads "invite: <what>: <why>",
// on stderr, one line. (The few fixed lines a user may know from the show's
// documentation, such as "Init routine N failed", are written where they
// arise and are followed by such a line when there is more to say.)
#pragma once

// Writes "invite: <what>: <why>\n", `why` formatted as printf does; a null
// or empty `what` leaves that part out ("invite: <why>").
void report_failure(const char* what, const char* why_format, ...) __attribute__((format(printf, 2, 3)));
