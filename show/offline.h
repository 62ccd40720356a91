// Modes that make something and exit, without showing the show.
#pragma once

// `--export-textures DIR`: builds the generated textures in a hidden GL
// context and writes them as PNG files into DIR (made when missing). The
// exit status: 0, or 1 after a message naming the cause.
int run_export_textures(const char* dir);
