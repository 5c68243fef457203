// PLACEHOLDER: to be replaced by its owner.
#include "textures/sign_textures.h"
void PaintSigns(const TextureEntry&) {}
