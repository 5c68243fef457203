#include "decorations/lights.h"

#include <cmath>
#include <cstdint>

#include "camera/camera.h"
#include "foundations/random.h"
#include "foundations/world.h"
#include "geometry/entity.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "display/gl_context.h"
#include "render/visibility.h"
#include "textures/texture_bank.h"

namespace {

constexpr int MaxSize = 4;
constexpr int SizeClasses = MaxSize + 1;
constexpr uint32_t BlinkOnMilliseconds = 200;

Light* firstLight = nullptr;
int lightCount = 0;

// Horizontal half-edge of a camera-facing square, per size class and whole
// degree of camera yaw.
float lightOffsets[SizeClasses][360][2];
bool offsetsReady = false;

void ComputeLightOffsets() {
  for (int size = 0; size < SizeClasses; ++size) {
    for (int a = 0; a < 360; ++a) {
      float radians = static_cast<float>(a) * DegreesToRadians;
      lightOffsets[size][a][0] = static_cast<float>((size + 0.5) * std::cos(radians));
      lightOffsets[size][a][1] = static_cast<float>((size + 0.5) * std::sin(radians));
    }
  }
  offsetsReady = true;
}

// Adds the light's quad to the open glBegin(GL_QUADS), or nothing when the
// light is culled or in the dark part of its blink.
void DrawLight(const Light& light, Vector3 camera, int yawIndex, float fogDistance, uint32_t now) {
  if (!IsBlockVisible(light.blockX, light.blockZ)) return;
  if (std::fabs(camera.x - light.position.x) > fogDistance) return;
  if (std::fabs(camera.z - light.position.z) > fogDistance) return;
  if (light.blinking && now % static_cast<uint32_t>(light.blinkPeriod) > BlinkOnMilliseconds) return;

  float dx = lightOffsets[light.size][yawIndex][0];
  float dz = lightOffsets[light.size][yawIndex][1];
  float h = light.halfSize;
  const Vector3& p = light.position;
  glColor4fv(light.colour.data());
  glTexCoord2f(0, 0);
  glVertex3f(p.x + dx, p.y - h, p.z + dz);
  glTexCoord2f(0, 1);
  glVertex3f(p.x - dx, p.y - h, p.z - dz);
  glTexCoord2f(1, 1);
  glVertex3f(p.x - dx, p.y + h, p.z - dz);
  glTexCoord2f(1, 0);
  glVertex3f(p.x + dx, p.y + h, p.z + dz);
}

}  // namespace

Light* CreateLight(Vector3 position, ColorRgba colour, int size) {
  Light* light = new Light;
  light->position = position;
  light->colour = colour;
  light->size = size < 0 ? 0 : (size > MaxSize ? MaxSize : size);
  light->halfSize = static_cast<float>(light->size) + 0.5f;
  light->blinking = false;
  light->blinkPeriod = 0;
  light->blockX = BlockIndexOf(position.x);
  light->blockZ = BlockIndexOf(position.z);
  light->next = firstLight;
  firstLight = light;
  ++lightCount;
  return light;
}

void SetBlinking(Light* light) {
  light->blinking = true;
  light->blinkPeriod = 1500 + static_cast<int>(RandomBelow(500));
}

void ClearLights() {
  while (firstLight) {
    Light* next = firstLight->next;
    delete firstLight;
    firstLight = next;
  }
  lightCount = 0;
}

int LightCount() { return lightCount; }

const Light* FirstLight() { return firstLight; }

int YawIndex(float yaw) {
  int index = static_cast<int>(WrapDegrees(yaw));
  return index >= 360 ? 0 : index;
}

void DrawLights() {
  if (!EntitiesReady()) return;
  if (!offsetsReady) ComputeLightOffsets();

  // Everything a light needs from the camera and the clock is the same for
  // the whole frame.
  Vector3 camera = GetCameraPosition();
  int yawIndex = YawIndex(GetCameraAngles().y);
  float fogDistance = FogDistance();
  uint32_t now = PlatformTickCount();

  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, TextureLookup(LightSprite));
  glBegin(GL_QUADS);
  for (const Light* light = firstLight; light; light = light->next)
    DrawLight(*light, camera, yawIndex, fogDistance, now);
  glEnd();
  glDepthMask(GL_TRUE);
}
