// PLACEHOLDER: to be replaced by its owner.
#include "buildings/building.h"
Building::Building(int, int, int, int, int, int, uint32_t, ColorRgba)
    : kind(0), footprintX(0), footprintZ(0), footprintWidth(0), footprintDepth(0), height(0),
      textureSeed(0), styleSeed(0), texturedMesh(nullptr), flatMesh(nullptr) {}
Building::~Building() {}
void Building::Draw() {}
void Building::DrawFlat(bool) {}
unsigned Building::TextureId() { return 0; }
void Building::Tick() {}
bool Building::UsesAlpha() { return false; }
int Building::PolygonCount() { return 0; }
