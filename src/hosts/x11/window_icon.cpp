/*
 * Decodes embedded PNGs to RGBA with libpng's simplified API and packs them into one array of
 * longs.
 */
#include "hosts/x11/window_icon.h"

#include <png.h>

#include <cstring>

std::vector<unsigned long> NetWmIconData(const EmbeddedFile* pngs, size_t count) {
  std::vector<unsigned long> data;
  for (size_t i = 0; i < count; ++i) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, pngs[i].bytes, pngs[i].size)) continue;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
      png_image_free(&image);
      continue;
    }
    // Written only once decoding has succeeded, so a failed image leaves no partial entry.
    data.push_back(image.width);
    data.push_back(image.height);
    for (size_t p = 0; p + 3 < rgba.size(); p += 4) {
      // Bytes 10 20 30 FF (hex) give 0xFF102030; without the cast, alpha above 127 would overflow
      // int.
      data.push_back(static_cast<unsigned long>(rgba[p + 3]) << 24 |
                     static_cast<unsigned long>(rgba[p]) << 16 |
                     static_cast<unsigned long>(rgba[p + 1]) << 8 | rgba[p + 2]);
    }
  }
  return data;
}
