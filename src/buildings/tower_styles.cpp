#include "buildings/tower_styles.h"

#include <cmath>
#include <vector>

#include "buildings/geometry_ops.h"
#include "buildings/rooftops.h"
#include "decorations/decoration.h"
#include "foundations/random.h"

namespace {

// A fully saturated, light colour of random hue for a tower's sign or band.
ColorRgba RandomBrightColor() {
  return ColorFromHsl(static_cast<float>(RandomBelow(255)) * 0.003921569f, 1.0f, 0.75f);
}

}  // namespace

void SetbackTower(Building& building) {
  const float ledge = static_cast<float>(RandomBelow(3)) * 0.25f;
  const int tierGap = 1 + static_cast<int>(RandomBelow(4));
  const int period = 2 + static_cast<int>(RandomBelow(3));
  const bool blankEnds = RandomBelow(4) != 0;
  const int divisor = 2 + static_cast<int>(RandomBelow(4));
  const int stepEvery = 1 + static_cast<int>(RandomBelow(10));
  const int baseHeight = 2 + static_cast<int>(RandomBelow(3));

  int xL = building.footprintX, xR = building.footprintX + building.footprintWidth;
  int zL = building.footprintZ, zR = building.footprintZ + building.footprintDepth;
  auto addLedge = [&](int y1, int y2) {
    AddFlatBox(building, static_cast<float>(xL) - ledge, static_cast<float>(xR) + ledge,
               static_cast<float>(zL) - ledge, static_cast<float>(zR) + ledge,
               static_cast<float>(y1), static_cast<float>(y2));
  };
  addLedge(0, baseHeight);

  // Each tier takes a fixed share of the height still to go; with under 10 to
  // go a tier takes all of it.
  int y = baseHeight;
  int tiers = 0;
  for (;;) {
    const int spanX = xR - xL, spanZ = zR - zL;
    const int rest = building.height - y;
    int tierHeight = rest / divisor;
    if (tierHeight < 2) tierHeight = 2;
    if (rest < 10) tierHeight = rest;
    const float u = static_cast<float>(RandomBelow(64)) / 64.0f;
    AddWindowWallRing(building, xL, xR, zL, zR, y, tierHeight, period, u, blankEnds);
    const int top = y + tierHeight;
    const int ledgeTop = top + tierGap;
    if (ledgeTop > building.height) {
      AddRoof(building, static_cast<float>(xL), static_cast<float>(xR), static_cast<float>(zL),
              static_cast<float>(zR), static_cast<float>(top));
      break;
    }
    addLedge(top, ledgeTop);
    y = ledgeTop;
    tiers += 1;
    if (tiers % stepEvery == 0) {
      if (spanX > 7) {
        xL += 1;
        xR -= 1;
      }
      if (spanZ > 7) {
        zL += 1;
        zR -= 1;
      }
    }
  }
  Compile(*building.texturedMesh);
  Compile(*building.flatMesh);
}

void RoundTower(Building& building) {
  const int crownHeight = 1 + static_cast<int>(RandomBelow(5));
  const int runLength = 1 + static_cast<int>(RandomBelow(8));
  const int facadeStep = 30 * (1 + static_cast<int>(RandomBelow(2)));
  const bool wantsBand = building.height > 48 && RandomBelow(3) == 0;

  const int halfW = building.footprintWidth / 2, halfD = building.footprintDepth / 2;
  const float cx = static_cast<float>(building.footprintX + halfW);
  const float cz = static_cast<float>(building.footprintZ + halfD);
  const float rx = static_cast<float>(halfW), rz = static_cast<float>(halfD);
  const int bandLift = crownHeight / 4;
  const float height = static_cast<float>(building.height);
  const float crownTop = height + static_cast<float>(crownHeight);
  const float vTop = height / 64.0f;
  Mesh& wall = *building.texturedMesh;
  Mesh& crown = *building.flatMesh;

  // Runs of 10° arc steps alternate with straight facades that skip facadeStep
  // degrees; a jump never passes 360°, and the last point closes the ring.
  int angle = 0;
  int nextJump = facadeStep;
  int steps = 0;
  int u = 0;
  bool hasSign = false;
  Vector2 previous;
  std::vector<Vector3> outline;
  do {
    if (steps >= runLength && nextJump < 360) {
      angle += facadeStep;
      nextJump += facadeStep;
      steps = 0;
    }
    const double theta = static_cast<float>(angle) * DegreesToRadians;
    const Vector2 p(static_cast<float>(cx - std::sin(theta) * rx),
                    static_cast<float>(cz + std::cos(theta) * rz));
    if (angle > 0 && steps == 0) {
      const float d = MathDistance(previous.x, previous.y, p.x, p.y);
      u += static_cast<int>(d);
      if (d > 10.0f && !hasSign) {
        Decoration& sign = CreateEntity<Decoration>();
        const ColorRgba color = RandomBrightColor();
        BuildSign(sign, p, previous, height, NextDecorationId(), color);
        hasSign = true;
      }
    } else if (steps != 1) {
      // The arc step right after a facade (or the start) keeps its u: the
      // texture column stretches across it.
      u += 1;
    }
    const float tu = static_cast<float>(u) / 64.0f;
    AddVertex(wall, MeshVertex{Vector3(p.x, 0.0f, p.y), Vector2(tu, 0.0f)});
    AddVertex(wall, MeshVertex{Vector3(p.x, height, p.y), Vector2(tu, vTop)});
    AddVertex(crown, MeshVertex{Vector3(p.x, height, p.y), Vector2(tu, vTop)});
    AddVertex(crown, MeshVertex{Vector3(p.x, crownTop, p.y), Vector2(tu, vTop)});
    outline.push_back(Vector3(p.x, height + static_cast<float>(bandLift), p.y));
    previous = p;
    angle += 10;
    nextJump += 10;
    steps += 1;
  } while (angle <= 360);
  const int count = static_cast<int>(outline.size());

  if (!hasSign && wantsBand) {
    Decoration& band = CreateEntity<Decoration>();
    const ColorRgba color = RandomBrightColor();
    // The repeated last point and the one before it are left out, so the band
    // cuts straight across the final step.
    BuildLightBand(band, outline.data(), count - 2, static_cast<float>(crownHeight) * 0.5f,
                   static_cast<int>(building.styleSeed), color);
  }

  IndexList strip;
  for (int i = 0; i < 2 * count; ++i) strip.push_back(i);
  AddQuadStrip(wall, strip);
  AddQuadStrip(crown, strip);

  // Flat roof: a fan from the raised centre over the crown's top vertices, in reverse.
  AddVertex(crown, MeshVertex{Vector3(cx, crownTop, cz), Vector2()});
  IndexList fan;
  fan.push_back(2 * count);
  for (int i = 2 * count - 1; i >= 1; i -= 2) fan.push_back(i);
  AddFan(crown, fan);

  Compile(wall);
  Compile(crown);
}
