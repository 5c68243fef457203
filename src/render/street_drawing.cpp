/*
 * Walks the linked lists of lights and cars and adds one additively blended, textured quad for
 * each item that passes its culling tests. DrawLights and DrawCars set the GL state and open
 * glBegin, so the per-item helpers may issue only vertex attribute calls. Both take horizontal
 * corner offsets from one shared table, filled by whichever runs first: lights pick their row by
 * the view's yaw, cars by their own heading. UpdateVisibility has to run beforehand, since the
 * culling reads its grid.
 */
#include "render/street_drawing.h"

#include <cmath>
#include <cstdint>

#include "camera/camera.h"
#include "camera/visibility.h"
#include "decorations/lights.h"
#include "display/fog.h"
#include "display/window_views.h"
#include "geometry/entity.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "street/cars.h"
#include "textures/texture_bank.h"

namespace {

// One more than the largest size, because a light's size is used directly as an index, without a
// range check.
constexpr int SizeClasses = LightMaxSize + 1;
constexpr uint32_t BlinkOnMilliseconds = 200;
constexpr float CarQuadHalfWidth = 3;

// The quads' horizontal half-edges per whole degree of yaw, worked out once:
// a light's camera-facing square per size class, and a car's quad across
// its heading.
struct QuadOffsets {
  // Last index: 0 is the x offset, 1 the z offset. Size 2 at 0 degrees gives (2.5, 0).
  float light[SizeClasses][360][2];
  float car[360][2];
  bool ready = false;
};
QuadOffsets offsets;

void ComputeOffsets() {
  for (int size = 0; size < SizeClasses; ++size) {
    for (int a = 0; a < 360; ++a) {
      float radians = static_cast<float>(a) * DegreesToRadians;
      offsets.light[size][a][0] = static_cast<float>((size + 0.5) * std::cos(radians));
      offsets.light[size][a][1] = static_cast<float>((size + 0.5) * std::sin(radians));
    }
  }
  for (int a = 0; a < 360; ++a) {
    float radians = static_cast<float>(a) * DegreesToRadians;
    offsets.car[a][0] = CarQuadHalfWidth * std::cos(radians);
    offsets.car[a][1] = CarQuadHalfWidth * std::sin(radians);
  }
  offsets.ready = true;
}

// Adds the light's quad to the open glBegin(GL_QUADS), or nothing when the
// light is culled or in the dark part of its blink.
void DrawLight(const Light& light, Vector3 camera, int yawIndex, float fogDistance, uint32_t now) {
  if (!IsBlockVisible(light.blockX, light.blockZ)) return;
  // Tested per axis, so the limit is a square: a light in its corner is drawn at up to about 1.4
  // times the fog distance.
  if (std::fabs(camera.x - light.position.x) > fogDistance) return;
  if (std::fabs(camera.z - light.position.z) > fogDistance) return;
  // With a period of 1000 the light shows for remainders 0 to 200 and is dark from 201 to 999. A
  // blinking light needs a nonzero period; a steady one skips the division.
  if (light.blinking && now % static_cast<uint32_t>(light.blinkPeriod) > BlinkOnMilliseconds) return;

  float dx = offsets.light[light.size][yawIndex][0];
  float dz = offsets.light[light.size][yawIndex][1];
  float h = light.halfSize;
  const Vector3& p = light.position;
  glColor4fv(light.color.data());
  glTexCoord2f(0, 0);
  glVertex3f(p.x + dx, p.y - h, p.z + dz);
  glTexCoord2f(0, 1);
  glVertex3f(p.x - dx, p.y - h, p.z - dz);
  glTexCoord2f(1, 1);
  glVertex3f(p.x - dx, p.y + h, p.z - dz);
  glTexCoord2f(1, 0);
  glVertex3f(p.x + dx, p.y + h, p.z + dz);
}

void DrawCar(const Car& car) {
  if (!car.active || !IsPointVisible(car.smoothPosition)) return;
  float top;
  if (car.towardCamera) {
    glColor3f(1, 1, 0.8f);
    top = 3;
  } else {
    glColor3f(0.5f, 0.2f, 0);
    top = 0;
  }
  int heading = static_cast<int>(
      MathAngle(car.position.x, car.position.z, car.smoothPosition.x, car.smoothPosition.z));
  // Heading 90 reads row 270, offsets (0, -3); heading 0 gives 360, which the remainder brings
  // back to row 0.
  int across = (360 - heading) % 360;
  float dx = offsets.car[across][0];
  float dz = offsets.car[across][1];
  float cx = car.smoothPosition.x + 0.5f;
  float cz = car.smoothPosition.z + 0.5f;
  glTexCoord2f(0, 0);
  glVertex3f(cx + dx, -3, cz + dz);
  glTexCoord2f(1, 0);
  glVertex3f(cx - dx, -3, cz - dz);
  glTexCoord2f(1, 1);
  glVertex3f(cx - dx, top, cz - dz);
  glTexCoord2f(0, 1);
  glVertex3f(cx + dx, top, cz + dz);
}

}  // namespace

int YawIndex(float yaw) {
  // Truncates, so 359.7 gives 359.
  int index = static_cast<int>(WrapDegrees(yaw));
  return index >= 360 ? 0 : index;
}

void DrawLights() {
  if (!EntitiesReady()) return;
  if (!offsets.ready) ComputeOffsets();

  // Everything a light needs from the camera and the clock is the same for
  // the whole frame.
  Vector3 camera = GetCameraPosition();
  // Facing the view's own direction, which a turned monitor's view adds to.
  int yawIndex = YawIndex(GetCameraAngles().y + static_cast<float>(SelectedView().turn));
  float fogDistance = FogDistance();
  uint32_t now = PlatformTickCount();

  // Glows still test depth but don't write it, so overlapping quads can't hide each other; as
  // blending only adds, list order doesn't matter.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, TextureLookup(TextureKind::LightSprite));
  glBegin(GL_QUADS);
  for (const Light* light = FirstLight(); light; light = light->next)
    DrawLight(*light, camera, yawIndex, fogDistance, now);
  glEnd();
  glDepthMask(GL_TRUE);
}

void DrawCars() {
  if (!offsets.ready) ComputeOffsets();
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, TextureLookup(TextureKind::Headlights));
  glBegin(GL_QUADS);
  for (const Car* car = FirstCar(); car; car = car->next) DrawCar(*car);
  glEnd();
  // glClear obeys this mask too, so left off it would stop the next depth clear.
  glDepthMask(GL_TRUE);
}
