// Painter of the Signs texture: rows of invented company names.
#pragma once

#include "textures/texture_bank.h"

void PaintSigns(const TextureEntry& entry);
