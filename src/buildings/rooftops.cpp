/*
 * Builds a roof upward from a given height as a stack of shrinking flat slabs, then puts machinery
 * and perhaps an antenna on the last one. High slabs may also draw a random feature, made either
 * as separate decoration entities or as lights. The building itself carries the state: a tier
 * counter that sets slab thickness, and flags that limit signs and corner lights to one set each.
 */
#include "buildings/rooftops.h"

#include "buildings/geometry_ops.h"
#include "decorations/decoration.h"
#include "decorations/lights.h"
#include "foundations/random.h"

namespace {

enum RoofFeature { FeatureNone = 0, FeatureSign = 1, FeatureLightBand = 2, FeatureCornerLights = 3 };

// Features are only put on slabs above this height.
constexpr float FeatureMinHeight = 35.0f;
constexpr float SignStandOff = 0.2f;

// A sign along one of the two longer edges of the slab, just outside it.
void AddRoofSign(Building& building, float x1, float x2, float z1, float z2, float y, int spanX,
                 int spanZ) {
  Decoration& sign = CreateEntity<Decoration>();
  int side;
  // Sides 0 and 2 run along x, 1 and 3 along z; a square slab counts as longer in z.
  if (spanX > spanZ)
    side = RandomBelow(2) != 0 ? 2 : 0;
  else
    side = RandomBelow(2) != 0 ? 3 : 1;
  Vector2 start, end;
  // Start and end are ordered so that, going from one to the other, the slab's outside is on the
  // right on all four sides.
  switch (side) {
    case 0: start = Vector2(x1, z2 + SignStandOff); end = Vector2(x2, z2 + SignStandOff); break;
    case 1: start = Vector2(x2 + SignStandOff, z2); end = Vector2(x2 + SignStandOff, z1); break;
    case 2: start = Vector2(x2, z1 - SignStandOff); end = Vector2(x1, z1 - SignStandOff); break;
    default: start = Vector2(x1 - SignStandOff, z1); end = Vector2(x1 - SignStandOff, z2); break;
  }
  BuildSign(sign, start, end, y, NextDecorationId(), building.trimColor);
  building.hasSign = true;
}

// Sets no flag, so several slabs of one roof can each carry a band.
void AddRoofLightBand(Building& building, float x1, float x2, float z1, float z2, float y) {
  Decoration& band = CreateEntity<Decoration>();
  const Vector3 corners[4] = {Vector3(x1, y, z2), Vector3(x1, y, z1), Vector3(x2, y, z1),
                              Vector3(x2, y, z2)};
  const float bandHeight = static_cast<float>(1 + RandomBelow(2));
  BuildLightBand(band, corners, 4, bandHeight, static_cast<int>(building.styleSeed),
                 building.trimColor);
}

void AddCornerLights(Building& building, float x1, float x2, float z1, float z2, float y) {
  // Measured from the slab's base: halfway up a first slab 4 thick, level with the top of a third
  // slab 2 thick.
  const float lightY = y + 2.0f;
  CreateLight(Vector3(x1, lightY, z1), building.trimColor, 2);
  CreateLight(Vector3(x2, lightY, z1), building.trimColor, 2);
  CreateLight(Vector3(x2, lightY, z2), building.trimColor, 2);
  CreateLight(Vector3(x1, lightY, z2), building.trimColor, 2);
  building.hasLights = true;
}

}  // namespace

void AddRoof(Building& building, float x1, float x2, float z1, float z2, float y) {
  const int tierLimit = building.height / 10;
  int spanX, spanZ;
  // Slabs stepping inward, each one unit thinner than the one below.
  for (;;) {
    // Counts on from the building's stored value, so a second call for the same building would
    // start with thinner slabs. At height 45 the limit is 4, and slabs of 4, 3, 2 and 1 add 10
    // units.
    building.roofTier += 1;
    spanX = static_cast<int>(x2 - x1);
    spanZ = static_cast<int>(z2 - z1);
    int feature = FeatureNone;
    // Tested against the slab's base, so a low roof can gain features only on its upper slabs.
    if (y > FeatureMinHeight) feature = static_cast<int>(RandomBelow(4));
    const float top = y + static_cast<float>(5 - building.roofTier);
    AddFlatBox(building, x1, x2, z1, z2, y, top);
    if (feature == FeatureSign && !building.hasSign)
      AddRoofSign(building, x1, x2, z1, z2, y, spanX, spanZ);
    if (feature == FeatureLightBand) AddRoofLightBand(building, x1, x2, z1, z2, y);
    if (feature == FeatureCornerLights && !building.hasLights)
      AddCornerLights(building, x1, x2, z1, z2, y);
    y = top;
    // Leaving before the inset keeps the bounds and spans those of the top slab, which the
    // machinery and antenna rely on. The test comes after a slab is added, so even a height under
    // 10 gets one.
    if (spanX <= 7 || spanZ <= 7 || building.roofTier >= tierLimit) break;
    x1 += 1.0f;
    x2 -= 1.0f;
    z1 += 1.0f;
    z2 -= 1.0f;
  }

  // Machinery on the top slab, pulled back inside where it would overhang x2 or z2.
  for (int i = 0; i < building.height / 15; ++i) {
    const float size = static_cast<float>(10 + RandomBelow(30)) * 0.1f;
    const float boxHeight = 1.0f + static_cast<float>(RandomBelow(20)) * 0.1f;
    float bx = x1 + static_cast<float>(RandomBelow(static_cast<uint32_t>(spanX)));
    float bz = z1 + static_cast<float>(RandomBelow(static_cast<uint32_t>(spanZ)));
    // With x2 at 17, a box of size 3 placed at 16 moves back to 14.
    if (bx + size > x2) bx = x2 - size;
    if (bz + size > z2) bz = z2 - size;
    AddFlatBox(building, bx, bx + size, bz, bz + size, y, y + boxHeight);
  }

  if (building.height > 45) {
    Decoration& antenna = CreateEntity<Decoration>();
    BuildAntenna(antenna, Vector3((x1 + x2) * 0.5f, y, (z1 + z2) * 0.5f), 15.0f);
  }
}
