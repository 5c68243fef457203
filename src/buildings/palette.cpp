#include "buildings/palette.h"

namespace {

// (hue, saturation, lightness); entries 8 and 9 are the same on purpose, so
// that colour comes up twice as often.
const float Palette[PaletteSize][3] = {
    {0.04f, 0.9f, 0.93f}, {0.055f, 0.95f, 0.93f}, {0.08f, 0.7f, 0.93f}, {0.07f, 0.9f, 0.93f},
    {0.1f, 0.9f, 0.85f},  {0.13f, 0.9f, 0.93f},   {0.15f, 0.9f, 0.93f}, {0.17f, 1.0f, 0.85f},
    {0.55f, 0.9f, 0.93f}, {0.55f, 0.9f, 0.93f},   {0.6f, 0.9f, 0.93f},  {0.65f, 0.9f, 0.93f},
    {0.65f, 0.4f, 0.99f}, {0.65f, 0.0f, 0.8f},    {0.65f, 0.0f, 0.6f},
};

}  // namespace

Vector3 BuildingPalette(int index) {
  const float* entry = Palette[index];
  return Vector3(entry[0], entry[1], entry[2]);
}

ColorRgba PaletteColor(uint32_t n) {
  Vector3 hsl = BuildingPalette(static_cast<int>(n % PaletteSize));
  return ColorFromHsl(hsl.x, hsl.y, hsl.z);
}
