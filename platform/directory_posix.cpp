/*
 * Creates one directory with mkdir; under umask 022 it gets mode 0755.
 */
#include "platform/directory.h"

#include <sys/stat.h>

bool directory_make(const char* path) { return mkdir(path, 0777) == 0; }
