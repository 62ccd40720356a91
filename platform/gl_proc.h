// OpenGL entry points that are not part of the 1.1 ABI are looked up by name.
#pragma once

// Address of the named GL function for the current context, or null when the
// driver does not offer it.
void* gl_proc_address(const char* name);
