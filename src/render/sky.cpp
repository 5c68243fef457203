#include "render/sky.h"

#include <cmath>

#include "camera/camera.h"
#include "display/display_settings.h"
#include "display/window_views.h"
#include "platform/gl.h"
#include "textures/texture_bank.h"

namespace {

// Display list of the band; 0 until BuildSky has run.
unsigned currentSky = 0;

// The band: an open cylinder of this radius around the eye, 24 points around
// (the last one closing on the first), the texture running five times round.
constexpr int BandPoints = 24;
constexpr float BandStep = 0.04347826f;  // 1/23
constexpr float BandRadius = 10;
constexpr float BandBottom = 0.1f;
constexpr float BandTop = 2.857143f;  // 20/7
constexpr float TextureTurns = 5;
// How much the camera's height lowers the band: the horizon sinks a little as
// the camera climbs.
constexpr float HeightShift = -0.01f;

}  // namespace

void BuildSky() {
  unsigned list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glColor3f(1, 1, 1);
  glBegin(GL_QUAD_STRIP);
  for (int i = 0; i < BandPoints; ++i) {
    float f = static_cast<float>(i) * BandStep;
    float angle = f * 360.0f * DegreesToRadians;
    float x = BandRadius * std::sin(angle);
    float z = BandRadius * std::cos(angle);
    float s = f * TextureTurns;
    glTexCoord2f(s, 0);
    glVertex3f(x, BandBottom, z);
    glTexCoord2f(s, 1);
    glVertex3f(x, BandTop, z);
  }
  glEnd();
  glEndList();
  currentSky = list;
}

void DrawSky(SkyPlace place) {
  if (currentSky == 0 || IsFlat() || !TextureBankReady()) return;
  // At the far value the band passes the depth test only where nothing has
  // been drawn yet.
  if (place == SkyPlace::BehindOpaqueScene) glDepthRange(1, 1);
  glDepthMask(GL_FALSE);
  glPushAttrib(GL_FOG_BIT | GL_POLYGON_BIT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // The eye is inside the band.
  glDisable(GL_CULL_FACE);
  glDisable(GL_FOG);

  glPushMatrix();
  LoadViewOrientation();
  Vector3 angles = GetCameraAngles();
  Vector3 position = GetCameraPosition();
  glRotatef(angles.x, 1, 0, 0);
  glRotatef(angles.y, 0, 1, 0);
  glRotatef(angles.z, 0, 0, 1);
  glTranslatef(0, HeightShift * position.y, 0);

  // Both layers blend by their alpha: the backdrop over the cleared window,
  // the clouds over the backdrop.
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindTexture(GL_TEXTURE_2D, TextureLookup(TextureKind::SkyBackdrop));
  glCallList(currentSky);
  glBindTexture(GL_TEXTURE_2D, TextureLookup(TextureKind::Clouds));
  glCallList(currentSky);

  glPopMatrix();
  glPopAttrib();
  glDepthMask(GL_TRUE);
  if (place == SkyPlace::BehindOpaqueScene) glDepthRange(0, SceneDepthFar);
}
