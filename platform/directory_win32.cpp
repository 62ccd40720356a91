#include "platform/directory.h"

#include <direct.h>

// Windows directories have no mode bits; their access comes from the parent.
bool directory_make(const char* path) { return _mkdir(path) == 0; }
