#include "scenes/town/town_view.h"

#include "runtime/fmath.h"

#include <cmath>

namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;
// The renderer works in single precision on coordinates of up to a few
// thousand units; these margins are far wider than its rounding.
constexpr double kMarginUnits = 2.0;
constexpr double kMarginScale = 1.01;

// The six faces of the view volume as eye-space planes n . p + d, positive
// outside; the side normals are left unnormalised and scaled at the test.
struct Face {
  double n[3], d, length;
};

void view_faces(const TownView& v, Face faces[6]) {
  const double lx = std::sqrt(1 + v.tan_x * v.tan_x), ly = std::sqrt(1 + v.tan_y * v.tan_y);
  faces[0] = {{1, 0, v.tan_x}, 0, lx};    // right: x > -z tan_x
  faces[1] = {{-1, 0, v.tan_x}, 0, lx};   // left
  faces[2] = {{0, 1, v.tan_y}, 0, ly};    // top
  faces[3] = {{0, -1, v.tan_y}, 0, ly};   // bottom
  faces[4] = {{0, 0, 1}, v.near_plane, 1};  // nearer than the near plane: z > -near
  faces[5] = {{0, 0, -1}, -v.far_plane, 1};  // beyond the far plane: -z > far
}

double outside_by(const Face& f, const double e[3]) {
  return (f.n[0] * e[0] + f.n[1] * e[1] + f.n[2] * e[2] + f.d) / f.length;
}

}  // namespace

TownView town_view(const TownCamera& c, double fovy, double aspect, double near_plane, double far_plane) {
  TownView v;
  const double cp = fm_cos(c.pitch * kRadians), sp = fm_sin(c.pitch * kRadians);
  const double cy = fm_cos(c.yaw * kRadians), sy = fm_sin(c.yaw * kRadians);
  // Rx(pitch) * Ry(yaw), as glRotated builds them.
  const double r[3][3] = {{cy, 0, sy}, {sp * sy, cp, -sp * cy}, {-cp * sy, sp, cp * cy}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) v.rotation[i][k] = r[i][k];
  v.translation[0] = 5 * c.cam_x - 640;
  v.translation[1] = 5 * c.cam_y;
  v.translation[2] = 5 * c.cam_z - 640;
  v.tan_y = fm_tan(fovy * 0.5 * kRadians);
  v.tan_x = v.tan_y * aspect;
  v.near_plane = near_plane;
  v.far_plane = far_plane;
  return v;
}

void town_view_eye(const TownView& v, const double w[3], double e[3]) {
  const double p[3] = {w[0] + v.translation[0], w[1] + v.translation[1], w[2] + v.translation[2]};
  for (int i = 0; i < 3; ++i) e[i] = v.rotation[i][0] * p[0] + v.rotation[i][1] * p[1] + v.rotation[i][2] * p[2];
}

int town_view_sees_sphere(const TownView& v, double x, double y, double z, double r) {
  const double w[3] = {x, y, z};
  double e[3];
  town_view_eye(v, w, e);
  const double reach = r * kMarginScale + kMarginUnits + 0.001 * std::fabs(e[2]);
  Face faces[6];
  view_faces(v, faces);
  for (const Face& f : faces)
    if (outside_by(f, e) > reach) return 0;
  return 1;
}

int town_view_sees_box(const TownView& v, const double lo[3], const double hi[3]) {
  double corners[8][3];
  for (int k = 0; k < 8; ++k) {
    const double w[3] = {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]};
    town_view_eye(v, w, corners[k]);
  }
  Face faces[6];
  view_faces(v, faces);
  for (const Face& f : faces) {
    int out = 0;
    for (const double* e : corners)
      if (outside_by(f, e) > kMarginUnits + 0.001 * std::fabs(e[2])) ++out;
    if (out == 8) return 0;
  }
  return 1;
}
