// PLACEHOLDER: to be replaced by its owner.
#include "textures/sky_textures.h"
void PaintSkyBackdrop(const TextureEntry&) {}
void PaintClouds(const TextureEntry&) {}
