// The building palette: fifteen (hue, saturation, lightness) entries that
// the buildings' colours and trims, and the city's horizon, are drawn from.
#pragma once

#include <cstdint>

#include "foundations/vector_math.h"

constexpr int PaletteSize = 15;
// (hue, saturation, lightness) of palette entry i.
Vector3 BuildingPalette(int index);
// The colour of entry n mod PaletteSize.
ColorRgba PaletteColor(uint32_t n);
