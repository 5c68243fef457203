// PLACEHOLDER: to be replaced by its owner.
#include "decorations/decoration.h"
Decoration::Decoration() : mesh(nullptr) {}
Decoration::~Decoration() {}
void Decoration::Draw() {}
void Decoration::DrawFlat(bool) {}
unsigned Decoration::TextureId() { return 0; }
void Decoration::Tick() {}
bool Decoration::UsesAlpha() { return false; }
int Decoration::PolygonCount() { return 0; }
void BuildAntenna(Decoration&, Vector3, float) {}
void BuildSign(Decoration&, Vector2, Vector2, float, int, ColorRgba) {}
void BuildStreetLightStrip(Decoration&, float, float, float, float, float, ColorRgba) {}
void BuildLightBand(Decoration&, const Vector3*, int, float, int, ColorRgba) {}
