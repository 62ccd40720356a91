// The program's name and version, as --version prints them.
#pragma once

// "invite 1.2.3\n", or "invite 1.2.3 (commit 0123456789ab)\n" when the build
// came from a git checkout ("-dirty" after the commit when tracked files had
// changes).
const char* version_text();
