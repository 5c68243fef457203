// Bitmap fonts for GL display lists from FreeType, the faces found through
// fontconfig: the named face where installed, else a look-alike, rendered
// bold with a 28-pixel cell height as the saver's fonts are on Windows.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gl.h"
#include "platform/platform.h"

namespace {

constexpr int CellHeight = 28;

// Free faces that stand in for the Windows ones when those are missing.
struct Substitute {
  const char* face;
  const char* family;
};

const Substitute substitutes[] = {
    {"Courier New", "Liberation Mono"},     {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Arial Black", "DejaVu Sans"},
    {"Impact", "DejaVu Sans Condensed"},    {"Agency FB", "Liberation Sans Narrow"},
    {"Book Antiqua", "DejaVu Serif"},
};

FT_Library library = nullptr;

// Path and face index of the best installed match for the face name.
bool FindFontFile(const char* faceName, std::vector<char>& path, int& index) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
  for (const Substitute& s : substitutes) {
    if (std::strcmp(s.face, faceName) == 0)
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(s.family));
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, CellHeight);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  FcChar8* file = nullptr;
  bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (found) {
    size_t n = std::strlen(reinterpret_cast<char*>(file));
    path.assign(reinterpret_cast<char*>(file), reinterpret_cast<char*>(file) + n + 1);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(match);
  return found;
}

// One glyph as a glBitmap: rows bottom-up, one bit per pixel, byte-aligned.
void RecordGlyph(FT_Face face, unsigned list, char code, bool embolden) {
  glNewList(list, GL_COMPILE);
  if (FT_Load_Char(face, static_cast<unsigned char>(code), FT_LOAD_DEFAULT) == 0) {
    if (embolden) FT_GlyphSlot_Embolden(face->glyph);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    int width = static_cast<int>(bitmap.width);
    int rows = static_cast<int>(bitmap.rows);
    int stride = (width + 7) / 8;
    std::vector<GLubyte> bits(static_cast<size_t>(stride) * rows + 1, 0);
    for (int r = 0; r < rows; ++r) {
      const unsigned char* source = bitmap.buffer + r * bitmap.pitch;
      std::memcpy(&bits[static_cast<size_t>(rows - 1 - r) * stride], source, stride);
    }
    float xorig = static_cast<float>(-face->glyph->bitmap_left);
    float yorig = static_cast<float>(rows - face->glyph->bitmap_top);
    float advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    glBitmap(width, rows, xorig, yorig, advance, 0, bits.data());
  }
  glEndList();
}

// Said once per run: every face falls back to the same installed fonts, so
// one missing face usually means all are missing.
void WarnNoFont(const char* faceName) {
  static bool warned = false;
  if (warned) return;
  warned = true;
  std::fprintf(stderr,
               "lumenvale: warning: no font found for \"%s\" (install fonts-liberation2 or "
               "fonts-dejavu-core); text in that face is not shown\n",
               faceName);
}

}  // namespace

bool PlatformBuildFont(const char* faceName, unsigned listBase) {
  if (library == nullptr && FT_Init_FreeType(&library) != 0) {
    library = nullptr;
    WarnNoFont(faceName);
    return false;
  }
  std::vector<char> path;
  int index = 0;
  FT_Face face = nullptr;
  if (!FindFontFile(faceName, path, index) || FT_New_Face(library, path.data(), index, &face) != 0) {
    WarnNoFont(faceName);
    return false;
  }
  FT_Size_RequestRec request = {FT_SIZE_REQUEST_TYPE_CELL, 0, CellHeight * 64, 0, 0};
  FT_Request_Size(face, &request);
  bool embolden = (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;

  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int code = 32; code < 128; ++code) RecordGlyph(face, listBase + code - 32, static_cast<char>(code), embolden);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  FT_Done_Face(face);
  return true;
}
