// Helpers for tests of the city generators: choosing the random values a
// generator will see, finding what it registered, and drawing it flat in an
// orthographic view.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decorations/decoration.h"
#include "decorations/lights.h"
#include "foundations/random.h"
#include "geometry/entity.h"
#include "platform/gl.h"

// The first seed after which the generator's values satisfy `wanted` (which
// draws them); a test reseeds with it so the generator under test sees the
// random choices it needs.
template <typename Predicate>
uint32_t FindSeed(Predicate wanted) {
  for (uint32_t seed = 1; seed < (1u << 22); ++seed) {
    RandomSeed(seed);
    if (wanted()) return seed;
  }
  ADD_FAILURE() << "no seed gives the wanted random values";
  return 0;
}

inline std::vector<Decoration*> DecorationsOfType(DecorationType type) {
  std::vector<Decoration*> found;
  for (int i = 0; i < EntityCount(); ++i) {
    auto* decoration = dynamic_cast<Decoration*>(EntityAt(i));
    if (decoration && decoration->type == type) found.push_back(decoration);
  }
  return found;
}

inline std::vector<const Light*> AllLights() {
  std::vector<const Light*> lights;
  for (const Light* light = FirstLight(); light; light = light->next) lights.push_back(light);
  return lights;
}

// An orthographic view that fills the 1280 × 720 window: Front looks along −z
// with x to the right and y up; Top looks down −y with x to the right and z
// running down the screen. The ranges are in world units along the two screen
// axes.
enum class View { Front, Top };
struct OrthoView {
  View view;
  float left, right;  // world x
  float first, last;  // world y (Front, bottom to top) or z (Top, top to bottom)

  // Clears to black and sets the view with plain untextured, unblended filling.
  void Begin() const {
    glViewport(0, 0, 1280, 720);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (view == View::Front)
      glOrtho(left, right, first, last, -2000.0, 2000.0);
    else
      glOrtho(left, right, -last, -first, -2000.0, 2000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (view == View::Top) glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Pixel column and row (rows top-down) of a world point on the two screen axes.
  int Column(float x) const { return static_cast<int>((x - left) / (right - left) * 1280.0f); }
  int Row(float a) const {
    float t = (a - first) / (last - first);
    return static_cast<int>((view == View::Front ? 1.0f - t : t) * 720.0f);
  }
};
