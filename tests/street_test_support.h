// Shared by the light and car tests: a city whose blocks are recorded, and a
// capture of the quads that a drawing call sends to GL.
#pragma once

#include <cmath>
#include <vector>

#include "foundations/vector_math.h"
#include "geometry/entity.h"
#include "platform/gl.h"
#include "textures/texture_bank.h"

// Paints the texture bank (created on first use) and records every ground
// block of the entities registered now, so that EntitiesReady() holds.
inline void MakeBlocksReady() {
  static bool bankCreated = false;
  if (!bankCreated) {
    CreateTextureBank();
    bankCreated = true;
  }
  for (int i = 0; i < 100 && !TextureBankReady(); ++i) TextureBankTick();
  for (int i = 0; i < 100000 && !EntitiesReady(); ++i) EntityTick();
}

// Quads are returned in world coordinates with their colours and texture
// coordinates (GL feedback mode through an orthographic projection that maps
// world units one to one onto window units).

struct CapturedVertex {
  Vector3 position;
  ColorRgba color;
  float s = 0, t = 0;
};

struct CapturedQuad {
  std::vector<CapturedVertex> corners;

  // The corner with texture coordinate (s, t); nullptr when there is none.
  const CapturedVertex* Corner(float s, float t) const {
    for (const CapturedVertex& v : corners)
      if (std::fabs(v.s - s) < 1e-4f && std::fabs(v.t - t) < 1e-4f) return &v;
    return nullptr;
  }
};

namespace quad_capture {

constexpr float Half = 2048;  // the captured world spans −Half … Half on every axis

inline bool SameVertex(const CapturedVertex& a, const CapturedVertex& b) {
  return std::fabs(a.position.x - b.position.x) < 1e-3f && std::fabs(a.position.y - b.position.y) < 1e-3f &&
         std::fabs(a.position.z - b.position.z) < 1e-3f && a.s == b.s && a.t == b.t;
}

// A quad may come back whole or as two triangles sharing an edge.
inline void AddPolygon(std::vector<CapturedQuad>& quads, std::vector<CapturedVertex>& pending,
                       const std::vector<CapturedVertex>& polygon) {
  if (polygon.size() == 4) {
    quads.push_back(CapturedQuad{polygon});
    return;
  }
  for (const CapturedVertex& v : polygon) {
    bool known = false;
    for (const CapturedVertex& p : pending) known = known || SameVertex(p, v);
    if (!known) pending.push_back(v);
  }
  if (pending.size() >= 4) {
    quads.push_back(CapturedQuad{pending});
    pending.clear();
  }
}

}  // namespace quad_capture

template <typename Draw>
std::vector<CapturedQuad> CaptureQuads(Draw draw) {
  using quad_capture::Half;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-Half, Half, -Half, Half, -Half, Half);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, static_cast<GLsizei>(2 * Half), static_cast<GLsizei>(2 * Half));
  glEnable(GL_TEXTURE_2D);

  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  GLint used = glRenderMode(GL_RENDER);

  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();

  std::vector<CapturedQuad> quads;
  std::vector<CapturedVertex> pending;
  const int perVertex = 3 + 4 + 4;
  for (GLint i = 0; i < used;) {
    GLint token = static_cast<GLint>(buffer[i++]);
    if (token != GL_POLYGON_TOKEN) continue;  // nothing else is drawn by the callers
    GLint count = static_cast<GLint>(buffer[i++]);
    std::vector<CapturedVertex> polygon;
    for (GLint v = 0; v < count; ++v, i += perVertex) {
      const GLfloat* f = &buffer[i];
      CapturedVertex vertex;
      // Window x and y are world x and y shifted by Half; depth 0 … 1 runs
      // from eye z = Half to eye z = −Half.
      vertex.position = Vector3(f[0] - Half, f[1] - Half, Half * (1 - 2 * f[2]));
      vertex.color = ColorRgba(f[3], f[4], f[5], f[6]);
      vertex.s = f[7];
      vertex.t = f[8];
      polygon.push_back(vertex);
    }
    quad_capture::AddPolygon(quads, pending, polygon);
  }
  return quads;
}
