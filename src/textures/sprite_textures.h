// Painters of the light, glow and pattern textures and their rectangle
// primitives.
#pragma once

#include "foundations/vector_math.h"
#include "textures/texture_bank.h"

void FillRect(int x1, int y1, int x2, int y2, ColorRgba color);
void GradientRect(int x1, int y1, int x2, int y2, ColorRgba centre, ColorRgba edge);

void PaintLightSprite(const TextureEntry& entry);
void PaintSoftCircle(const TextureEntry& entry);
void PaintHeadlights(const TextureEntry& entry);
void PaintLightStrips(const TextureEntry& entry);
void PaintLattice(const TextureEntry& entry);
