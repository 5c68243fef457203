// Painters of the sky backdrop and the clouds.
#pragma once

#include "textures/texture_bank.h"

void PaintSkyBackdrop(const TextureEntry& entry);
void PaintClouds(const TextureEntry& entry);
