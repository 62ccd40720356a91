/*
 * Turns a description of fixed-function state into GLSL ES 3.00 text and into a compact integer
 * key. Both shader functions append lines chosen by the key's fields, so the state's branches are
 * settled when the text is built, while light colours, fog range and scale stay uniforms. A
 * program's two texts must come from the same key, because the v_ variables link them.
 */
#include "platform/gles/ffgl_programs.h"

#include <cstdio>

// Each field has its own bits, so widening one means moving those above it. Lights and
// colour_material count only with lighting, since the unlit shader ignores them. Lighting with
// lights 0 and 1, colour_material, linear fog and unit0 1 gives 1 + 6 + 512 + 1024 + 8192 = 9735.
uint32_t program_key_bits(const ProgramKey& k) {
  return (k.lighting ? 1u : 0u) | (k.lighting ? (k.lights & 0xFFu) << 1 : 0u) |
         (k.lighting && k.colour_material ? 1u << 9 : 0u) | static_cast<uint32_t>(k.fog) << 10 |
         (k.flat ? 1u << 12 : 0u) | static_cast<uint32_t>(k.unit0) << 13 | (k.unit0_border ? 1u << 15 : 0u) |
         static_cast<uint32_t>(k.unit1) << 16;
}

// Eye-space vertices arrive already transformed by the modelview matrix;
// lighting follows the fixed pipeline's per-vertex equation without specular
// terms (no material has any): emission 0, the scene's ambient, and per
// light its ambient plus its diffuse times max(N.L, 0), clamped.
std::string program_vertex_source(const ProgramKey& k) {
  // The fragment source must choose the same qualifier, or the program does not link.
  const char* interpolation = k.flat ? "flat " : "";
  std::string s =
      "#version 300 es\n"
      "precision highp float;\n"
      "layout(location = 0) in vec3 a_position;\n"
      "layout(location = 1) in vec3 a_normal;\n"
      "layout(location = 2) in vec4 a_colour;\n"
      "layout(location = 3) in vec2 a_tex0;\n"
      "layout(location = 4) in vec2 a_tex1;\n"
      "uniform mat4 u_projection;\n"
      "uniform vec4 u_scene_ambient;\n"
      "uniform vec4 u_material_ambient;\n"
      "uniform vec4 u_material_diffuse;\n"
      "uniform vec4 u_light_position[8];\n"
      "uniform vec4 u_light_ambient[8];\n"
      "uniform vec4 u_light_diffuse[8];\n";
  s += std::string(interpolation) + "out vec4 v_colour;\n";
  s += "out vec2 v_tex0;\nout vec2 v_tex1;\nout float v_fog;\n";
  s += "void main() {\n"
       "  gl_Position = u_projection * vec4(a_position, 1.0);\n"
       "  v_tex0 = a_tex0;\n"
       "  v_tex1 = a_tex1;\n"
       "  v_fog = abs(a_position.z);\n";
  if (!k.lighting) {
    s += "  v_colour = a_colour;\n";
  } else {
    s += k.colour_material ? "  vec4 ma = a_colour, md = a_colour;\n"
                           : "  vec4 ma = u_material_ambient, md = u_material_diffuse;\n";
    s += "  vec3 c = u_scene_ambient.rgb * ma.rgb;\n";
    // Eight matches the uniform arrays' length. The braces in each block let p and l be declared
    // again for the next light.
    for (int i = 0; i < 8; ++i) {
      if (!(k.lights & (1u << i))) continue;
      char light[512];
      std::snprintf(light, sizeof light,
                    "  {\n"
                    "    vec4 p = u_light_position[%d];\n"
                    "    vec3 l = normalize(p.w == 0.0 ? p.xyz : p.xyz - a_position);\n"
                    "    c += u_light_ambient[%d].rgb * ma.rgb + max(dot(a_normal, l), 0.0) * u_light_diffuse[%d].rgb * md.rgb;\n"
                    "  }\n",
                    i, i, i);
      s += light;
    }
    s += "  v_colour = clamp(vec4(c, md.a), 0.0, 1.0);\n";
  }
  s += "}\n";
  return s;
}

std::string program_fragment_source(const ProgramKey& k) {
  const char* interpolation = k.flat ? "flat " : "";
  std::string s =
      "#version 300 es\n"
      "precision highp float;\n"
      "uniform sampler2D u_tex0;\n"
      "uniform sampler2D u_tex1;\n"
      "uniform float u_rgb_scale;\n"
      "uniform vec4 u_fog_colour;\n"
      "uniform vec3 u_fog;\n";  // start, end, density
  s += std::string(interpolation) + "in vec4 v_colour;\n";
  s += "in vec2 v_tex0;\nin vec2 v_tex1;\nin float v_fog;\n"
       "out vec4 o_colour;\n"
       "void main() {\n"
       "  vec4 c = v_colour;\n";
  if (k.unit0) {
    s += "  vec4 t0 = texture(u_tex0, v_tex0);\n";
    // With a coordinate of 0, u is 0 and w is 0.5, or 0.25 in all at a corner; from half a texel
    // inwards w is 1.
    if (k.unit0_border) {
      // GL_CLAMP: the filter's far taps fall on a transparent black border,
      // which scales the edge texel by the share of its taps inside.
      s += "  vec2 size = vec2(textureSize(u_tex0, 0));\n"
           "  vec2 u = clamp(v_tex0, 0.0, 1.0) * size;\n"
           "  vec2 w = clamp(min(u + 0.5, size + 0.5 - u), 0.0, 1.0);\n"
           "  t0 *= w.x * w.y;\n";
    }
    s += k.unit0 == 2 ? "  c.a *= t0.a;\n" : "  c *= t0;\n";
  }
  if (k.unit1 == 1) s += "  c *= texture(u_tex1, v_tex1);\n";
  // The clamp follows the scale: 0.75 less 0.5 at scale 2 gives 0.5.
  if (k.unit1 == 2)
    s += "  vec4 t1 = texture(u_tex1, v_tex1);\n"
         "  c = vec4(clamp((c.rgb - t1.rgb) * u_rgb_scale, 0.0, 1.0), c.a * t1.a);\n";
  // f is the share of the fragment's own colour: start 10, end 30 and depth 15 give 0.75. Any
  // nonzero fog mode must declare f for the mix below.
  if (k.fog == 1) s += "  float f = clamp((u_fog.y - v_fog) / (u_fog.y - u_fog.x), 0.0, 1.0);\n";
  if (k.fog == 2) s += "  float f = clamp(exp(-u_fog.z * v_fog), 0.0, 1.0);\n";
  if (k.fog) s += "  c.rgb = mix(u_fog_colour.rgb, c.rgb, f);\n";
  s += "  o_colour = c;\n}\n";
  return s;
}
