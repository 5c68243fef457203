// PLACEHOLDER: to be replaced by the frame-rendering work.
#include "render/frame.h"

#include "platform/gl.h"
#include "platform/platform.h"
#include "shell/app.h"

namespace {
float fogDistance = 0.0f;
}

void RenderFrame() {
  glViewport(0, 0, GetWindowWidth(), GetWindowHeight());
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PlatformPresent();
}

float FogDistance() { return fogDistance; }
void SetFogDistance(float distance) { fogDistance = distance; }
