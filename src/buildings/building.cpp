/*
 * Construction does all the shaping: it settles the building's values, creates two empty meshes
 * and lets the chosen style fill them. Drawing afterwards only replays those meshes, each through
 * its own method. The building owns both meshes and frees them when destroyed.
 */
#include "buildings/building.h"

#include "buildings/block_styles.h"
#include "buildings/palette.h"
#include "buildings/tower_styles.h"
#include "foundations/random.h"
#include "platform/gl.h"
#include "textures/texture_bank.h"

Building::Building(BuildingKind kind_, int x, int z, int height_, int width, int depth,
                   uint32_t styleSeed_, ColorRgba color_)
    : kind(kind_),
      footprintX(x),
      footprintZ(z),
      footprintWidth(width),
      footprintDepth(depth),
      height(height_),
      textureSeed(0),
      styleSeed(styleSeed_),
      color(color_),
      texturedMesh(nullptr),
      flatMesh(nullptr) {
  // The halves are taken in integers so that the centre lands on a cell corner.
  position = Vector3(static_cast<float>(x + width / 2), 0.0f, static_cast<float>(z + depth / 2));
  // Drawn before the style runs, so moving it would shift the style's own random draws.
  textureSeed = RandomNext();
  trimColor = PaletteColor(styleSeed);
  // Both meshes and the trim colour must exist before the switch, as the styles write to the
  // meshes and roofs read the colour.
  texturedMesh = new Mesh();
  flatMesh = new Mesh();
  switch (kind) {
    case BuildingKind::PlainBlock: PlainBlock(*this); break;
    case BuildingKind::BlockCluster: BlockCluster(*this); break;
    case BuildingKind::RoundTower: RoundTower(*this); break;
    case BuildingKind::SetbackTower: SetbackTower(*this); break;
    default: break;  // an unknown kind stays empty
  }
}

Building::~Building() {
  delete texturedMesh;
  delete flatMesh;
}

void Building::Draw() {
  glColor3fv(color.data());
  Render(*texturedMesh);
}

void Building::DrawFlat(bool setColor) {
  // When false, the flat mesh takes whatever GL colour is current.
  if (setColor) glColor3fv(color.data());
  Render(*flatMesh);
}

unsigned Building::TextureId() { return WindowTexture(static_cast<int32_t>(textureSeed)); }

bool Building::UsesAlpha() { return false; }

int Building::PolygonCount() {
  // The :: is needed; a plain name would find this member instead of the mesh function.
  return ::PolygonCount(*texturedMesh) + ::PolygonCount(*flatMesh);
}
