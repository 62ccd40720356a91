/*
 * Builds the version line from literals, adding the commit only when non-empty.
 */
#include "runtime/version.h"

#include "invite_version.h"

const char* version_text() {
  return sizeof INVITE_COMMIT > 1 ? "invite " INVITE_VERSION " (commit " INVITE_COMMIT ")\n"
                                  : "invite " INVITE_VERSION "\n";
}
