// The wrap mode for edge-clamped textures follows what the GL offers.
#include <gtest/gtest.h>

#include "platform/gl.h"

namespace {

struct ClampCase {
  const char* version;
  const char* extensions;
  GLint expected;
};

TEST(EdgeClampWrapMode, FollowsVersionAndExtensions) {
  const ClampCase cases[] = {
      // Windows' generic implementation: 1.1 without the extension.
      {"1.1.0", "GL_WIN_swap_hint GL_EXT_bgra GL_EXT_paletted_texture", GL_CLAMP},
      {"1.1.0", "", GL_CLAMP},
      {"1.1.0", nullptr, GL_CLAMP},
      {"1.1", "GL_EXT_bgra", GL_CLAMP},
      // An extension anywhere in the list, as a whole name only.
      {"1.1.0", "GL_EXT_texture_edge_clamp", GL_CLAMP_TO_EDGE},
      {"1.1.0", "GL_EXT_bgra GL_SGIS_texture_edge_clamp GL_WIN_swap_hint", GL_CLAMP_TO_EDGE},
      {"1.1.0", "GL_EXT_bgra GL_EXT_texture_edge_clamp", GL_CLAMP_TO_EDGE},
      {"1.1.0", "GL_EXT_texture_edge_clamp_more", GL_CLAMP},
      {"1.1.0", "XGL_EXT_texture_edge_clamp", GL_CLAMP},
      {"1.1.0", "GL_EXT_texture_edge_clampX GL_EXT_texture_edge_clamp", GL_CLAMP_TO_EDGE},
      // 1.2 and later have it built in, whatever follows the number.
      {"1.2", "", GL_CLAMP_TO_EDGE},
      {"1.2.1 Vendor 3.0", "", GL_CLAMP_TO_EDGE},
      {"1.10", "", GL_CLAMP_TO_EDGE},
      {"2.1", "", GL_CLAMP_TO_EDGE},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", "", GL_CLAMP_TO_EDGE},
      {"1", "", GL_CLAMP},
      // No context to ask: the normal mode.
      {nullptr, nullptr, GL_CLAMP_TO_EDGE},
  };
  for (const ClampCase& c : cases) {
    EXPECT_EQ(EdgeClampWrapModeFor(c.version, c.extensions), c.expected)
        << "version " << (c.version ? c.version : "(none)") << ", extensions "
        << (c.extensions ? c.extensions : "(none)");
  }
}

TEST(EdgeClampWrapMode, IsAcceptedByTheCurrentContext) {
  GLint mode = EdgeClampWrapMode();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
  GLint stored = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &stored);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(stored, mode);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
}

}  // namespace
