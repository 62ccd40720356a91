// Making directories for the show's outputs.
#pragma once

// Makes the directory `path` (its parent must exist), readable and writable
// by everyone the user's umask allows. False with errno set when it cannot
// (EEXIST when something of that name is already there).
bool directory_make(const char* path);
