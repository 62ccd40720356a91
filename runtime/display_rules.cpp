/*
 * Integer arithmetic places a 4:3 picture in a drawable and picks window size, full-screen form
 * and filter. present_plan builds on picture_rect, then asks whole_multiple whether the result is
 * an exact enlargement.
 */
#include "runtime/display_rules.h"

#include <algorithm>

PictureRect picture_rect(int width, int height) {
  if (width <= 0 || height <= 0) return {0, 0, 0, 0};
  PictureRect r;
  // Compared in whole numbers: width / height against 4 / 3.
  if (static_cast<long long>(width) * 3 >= static_cast<long long>(height) * 4) {
    r.height = height;  // wide (or exactly 4:3): bars left and right
    // Adding 1 before dividing by 3 rounds to the nearest pixel: height 1001 gives 4005 / 3 =
    // 1335.
    r.width = static_cast<int>((static_cast<long long>(height) * 4 + 1) / 3);
  } else {
    r.width = width;  // tall: bars top and bottom
    r.height = static_cast<int>((static_cast<long long>(width) * 3 + 2) / 4);
  }
  r.width = std::min(r.width, width);
  r.height = std::min(r.height, height);
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

int whole_multiple(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return std::min(width / kPictureWidth, height / kPictureHeight);
}

int window_multiple(int usable_width, int usable_height) {
  // A desktop smaller than the decorations goes negative, which whole_multiple turns into 0 and
  // max into 1. 1920 x 1080 leaves 1888 x 1016, so 2.
  return std::max(1, whole_multiple(usable_width - kDecorationWidth, usable_height - kDecorationHeight));
}

FullscreenForm fullscreen_form(const DisplayMode& desktop, const DisplayMode* offered, int offered_count,
                               bool can_switch, bool force_switch) {
  if (!can_switch) return FullscreenForm::desktop;
  // The width test keeps a 0 x 0 desktop from passing as 4:3.
  const bool four_by_three = desktop.width > 0 && desktop.width * 3 == desktop.height * 4;
  if (!four_by_three && !force_switch) return FullscreenForm::desktop;
  for (int i = 0; i < offered_count; ++i)
    if (offered[i].width == kPictureWidth && offered[i].height == kPictureHeight && offered[i].bits >= 32)
      return FullscreenForm::mode_switch;
  return FullscreenForm::desktop;
}

PresentPlan present_plan(int drawable_width, int drawable_height) {
  PresentPlan plan{picture_rect(drawable_width, drawable_height), true};
  // A 1920 x 1080 drawable holds a 1440 x 1080 picture: n is 2, but 1280 differs from 1440, so
  // linear stays.
  const int n = whole_multiple(plan.picture.width, plan.picture.height);
  if (n >= 1 && plan.picture.width == n * kPictureWidth && plan.picture.height == n * kPictureHeight)
    plan.linear = false;
  return plan;
}
