// A building: a window-textured mesh and a flat mesh built once by its style.
#pragma once

#include <cstdint>

#include "foundations/vector_math.h"
#include "geometry/entity.h"
#include "geometry/mesh.h"

// The style a building is built in.
enum class BuildingKind {
  PlainBlock = 0,
  BlockCluster = 1,
  RoundTower = 2,
  SetbackTower = 3,
};

class Building : public Entity {
 public:
  Building(BuildingKind kind, int x, int z, int height, int width, int depth, uint32_t styleSeed,
           ColorRgba color);
  ~Building() override;
  void Draw() override;
  void DrawFlat(bool setColor) override;
  unsigned TextureId() override;
  bool UsesAlpha() override;
  int PolygonCount() override;

  BuildingKind kind;
  int footprintX, footprintZ;
  int footprintWidth, footprintDepth;
  int height;
  uint32_t textureSeed;
  uint32_t styleSeed;
  int roofTier = 0;
  ColorRgba color;
  ColorRgba trimColor;
  Mesh* texturedMesh;
  Mesh* flatMesh;
  bool hasLights = false;
  bool hasSign = false;
};
