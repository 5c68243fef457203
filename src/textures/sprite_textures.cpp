// PLACEHOLDER: to be replaced by its owner.
#include "textures/sprite_textures.h"
void FillRect(int, int, int, int, ColorRgba) {}
void GradientRect(int, int, int, int, ColorRgba, ColorRgba) {}
void PaintLightSprite(const TextureEntry&) {}
void PaintSoftCircle(const TextureEntry&) {}
void PaintHeadlights(const TextureEntry&) {}
void PaintLightStrips(const TextureEntry&) {}
void PaintLattice(const TextureEntry&) {}
