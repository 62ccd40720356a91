// The POSIX calls the tests use, for the Windows build of the tests (run
// under wine). Included into every test source of that build before
// anything else (tests/CMakeLists.txt); the Linux build never sees it.
#pragma once
#ifdef _WIN32
#define _USE_MATH_DEFINES  // M_PI and the other constants from <cmath>
#define NOMINMAX           // std::min and std::max, not windows.h's macros

#include <sys/types.h>
#include <windows.h>
// Windows' GL 1.1 header alone lacks names the tests use (GL_CLAMP_TO_EDGE).
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdio>

// windows.h defines these two as nothing; the tests name functions after them.
#undef near
#undef far

// A stream into memory: *buffer (malloc'd, null-terminated) and *size hold
// what was written once it is closed. Made of a temporary file, read back
// when fclose (below) closes it.
FILE* open_memstream(char** buffer, size_t* size);
int portable_fclose(FILE* stream);
namespace std {
using ::portable_fclose;
}
#define fclose portable_fclose

// Makes a directory from a template ending in XXXXXX; the template on
// success, null with errno set otherwise.
char* mkdtemp(char* name_template);
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);

// No fork on Windows: fails with ENOSYS, and the tests that start a copy of
// themselves skip their case (see test_can_fork).
pid_t fork();
pid_t waitpid(pid_t pid, int* status, int options);
int kill(pid_t pid, int signal);
#define WNOHANG 1
#define WIFEXITED(status) (((status)&0x7f) == 0)
#define WEXITSTATUS(status) (((status) >> 8) & 0xff)
#ifndef SIGKILL
#define SIGKILL 9
#endif
#endif

// Whether fork() can start a copy of the test (false on Windows).
bool test_can_fork();
// Whether the test is a Windows program (run under wine): cases about X11
// itself skip there.
bool test_on_windows();
