// The layer's shader programs, generated for the fixed-function state in
// use and kept by the key of that state.
#pragma once

#include <cstdint>
#include <string>

// What a program computes, packed in a key.
struct ProgramKey {
  bool lighting;
  unsigned lights;        // bit i: light i on (with lighting)
  bool colour_material;   // ambient and diffuse material from the vertex colour
  int fog;                // 0 none, 1 linear, 2 exponential
  bool flat;              // the colour of each primitive's last vertex
  int unit0;              // 0 off, 1 modulate, 2 modulate by an alpha-only texture
  bool unit0_border;      // unit 0 filters linearly into a transparent black border (GL_CLAMP)
  int unit1;              // 0 off, 1 modulate, 2 clamp((previous - texture) x scale)
};

uint32_t program_key_bits(const ProgramKey& key);

// The GLSL ES 3.00 sources for `key`.
std::string program_vertex_source(const ProgramKey& key);
std::string program_fragment_source(const ProgramKey& key);

// Vertex attribute locations shared by every program.
enum ProgramAttribute { kAttribPosition = 0, kAttribNormal, kAttribColour, kAttribTex0, kAttribTex1 };
