// Painters of the sky backdrop and the clouds, and the horizon colour they
// are tinted with: each city build chooses it, and the glow effects share it.
#pragma once

#include "foundations/vector_math.h"
#include "textures/texture_bank.h"

void SetHorizonColor(ColorRgba color);
ColorRgba HorizonColor();

void PaintSkyBackdrop(const TextureEntry& entry);
void PaintClouds(const TextureEntry& entry);
