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

// A round tower's random draws and the measures they give: an ellipse in the
// footprint, a wall up to the building's height and a crown above it.
struct RoundTowerPlan {
  int crownHeight;
  int runLength;   // arc steps in a run between facades
  int facadeStep;  // degrees a straight facade skips
  bool wantsBand;
  float cx, cz;  // the ellipse's centre
  float rx, rz;  // and radii
  float height;
  float crownTop;
  float vTop;  // the wall texture's v at the top
};

RoundTowerPlan PlanRoundTower(const Building& building) {
  RoundTowerPlan plan;
  plan.crownHeight = 1 + static_cast<int>(RandomBelow(5));
  plan.runLength = 1 + static_cast<int>(RandomBelow(8));
  plan.facadeStep = 30 * (1 + static_cast<int>(RandomBelow(2)));
  plan.wantsBand = building.height > 48 && RandomBelow(3) == 0;

  const int halfW = building.footprintWidth / 2, halfD = building.footprintDepth / 2;
  plan.cx = static_cast<float>(building.footprintX + halfW);
  plan.cz = static_cast<float>(building.footprintZ + halfD);
  plan.rx = static_cast<float>(halfW);
  plan.rz = static_cast<float>(halfD);
  plan.height = static_cast<float>(building.height);
  plan.crownTop = plan.height + static_cast<float>(plan.crownHeight);
  plan.vTop = plan.height / 64.0f;
  return plan;
}

// The point of the ellipse at angle degrees.
Vector2 RingPoint(const RoundTowerPlan& plan, int angle) {
  const double theta = static_cast<float>(angle) * DegreesToRadians;
  return Vector2(static_cast<float>(plan.cx - std::sin(theta) * plan.rx),
                 static_cast<float>(plan.cz + std::cos(theta) * plan.rz));
}

// One column of the ring at p: the wall from the ground to the height, the
// crown from there to its top, both at texture column u.
void AddRingColumn(Building& building, const RoundTowerPlan& plan, Vector2 p, int u) {
  const float tu = static_cast<float>(u) / 64.0f;
  Mesh& wall = *building.texturedMesh;
  Mesh& crown = *building.flatMesh;
  AddVertex(wall, MeshVertex{Vector3(p.x, 0.0f, p.y), Vector2(tu, 0.0f)});
  AddVertex(wall, MeshVertex{Vector3(p.x, plan.height, p.y), Vector2(tu, plan.vTop)});
  AddVertex(crown, MeshVertex{Vector3(p.x, plan.height, p.y), Vector2(tu, plan.vTop)});
  AddVertex(crown, MeshVertex{Vector3(p.x, plan.crownTop, p.y), Vector2(tu, plan.vTop)});
}

// A sign on the straight facade from previous to p.
void AddFacadeSign(Vector2 p, Vector2 previous, float height) {
  Decoration& sign = CreateEntity<Decoration>();
  const ColorRgba color = RandomBrightColor();
  BuildSign(sign, p, previous, height, NextDecorationId(), color);
}

// The ring's columns at the height of the crown's light band, and whether a
// facade took a sign.
struct Ring {
  std::vector<Vector3> outline;
  bool hasSign = false;
};

// Walks the ring laying its columns. Runs of 10° arc steps alternate with
// straight facades that skip facadeStep degrees; a jump never passes 360°,
// and the last point closes the ring. The first facade long enough takes a
// sign.
Ring WalkRing(Building& building, const RoundTowerPlan& plan) {
  const float bandHeight = plan.height + static_cast<float>(plan.crownHeight / 4);
  Ring ring;
  int angle = 0;
  int nextJump = plan.facadeStep;
  int steps = 0;
  int u = 0;
  Vector2 previous;
  do {
    if (steps >= plan.runLength && nextJump < 360) {
      angle += plan.facadeStep;
      nextJump += plan.facadeStep;
      steps = 0;
    }
    const Vector2 p = RingPoint(plan, angle);
    if (angle > 0 && steps == 0) {
      const float d = MathDistance(previous.x, previous.y, p.x, p.y);
      u += static_cast<int>(d);
      if (d > 10.0f && !ring.hasSign) {
        AddFacadeSign(p, previous, plan.height);
        ring.hasSign = true;
      }
    } else if (steps != 1) {
      // The arc step right after a facade (or the start) keeps its u: the
      // texture column stretches across it.
      u += 1;
    }
    AddRingColumn(building, plan, p, u);
    ring.outline.push_back(Vector3(p.x, bandHeight, p.y));
    previous = p;
    angle += 10;
    nextJump += 10;
    steps += 1;
  } while (angle <= 360);
  return ring;
}

// A light band round the crown. The repeated last point and the one before
// it are left out, so the band cuts straight across the final step.
void AddCrownBand(const Building& building, const RoundTowerPlan& plan,
                  const std::vector<Vector3>& outline) {
  Decoration& band = CreateEntity<Decoration>();
  const ColorRgba color = RandomBrightColor();
  BuildLightBand(band, outline.data(), static_cast<int>(outline.size()) - 2,
                 static_cast<float>(plan.crownHeight) * 0.5f, static_cast<int>(building.styleSeed),
                 color);
}

// Joins the count columns into the wall's and the crown's quad strips, and
// roofs the crown: a fan from the raised centre over the crown's top
// vertices, in reverse.
void CloseRing(Building& building, const RoundTowerPlan& plan, int count) {
  Mesh& wall = *building.texturedMesh;
  Mesh& crown = *building.flatMesh;
  IndexList strip;
  for (int i = 0; i < 2 * count; ++i) strip.push_back(i);
  AddQuadStrip(wall, strip);
  AddQuadStrip(crown, strip);

  AddVertex(crown, MeshVertex{Vector3(plan.cx, plan.crownTop, plan.cz), Vector2()});
  IndexList fan;
  fan.push_back(2 * count);
  for (int i = 2 * count - 1; i >= 1; i -= 2) fan.push_back(i);
  AddFan(crown, fan);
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
  const RoundTowerPlan plan = PlanRoundTower(building);
  const Ring ring = WalkRing(building, plan);
  if (!ring.hasSign && plan.wantsBand) AddCrownBand(building, plan, ring.outline);
  CloseRing(building, plan, static_cast<int>(ring.outline.size()));
  Compile(*building.texturedMesh);
  Compile(*building.flatMesh);
}
