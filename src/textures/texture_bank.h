// The bank of run-time painted textures: one entry per kind, painted one per
// tick into the back buffer and copied out, handed out by kind. One kind,
// Bloom, is no painting: the frame refreshes it with a capture of the scene.
#pragma once

enum class TextureKind {
  LightSprite = 1,
  SoftCircle = 2,
  SkyBackdrop = 3,
  Clouds = 4,
  Signs = 5,
  LightStrips = 6,
  Bloom = 7,
  Headlights = 8,
  Lattice = 9,
  WindowsPlain = 10,
  WindowsNarrow = 11,
  WindowsPaired = 12,
  WindowsShaded = 13,
  WindowsPaned = 14,
  WindowsShort = 15,
  WindowsCross = 16,
  WindowsSlit = 17,
  WindowsLow = 18,
};

struct TextureEntry {
  TextureKind kind = TextureKind::LightSprite;
  unsigned glName = 0;
  int requestedSize = 0;
  int builtSize = 0;
  int halfSize = 0;
  int cellSize = 0;
  bool built = false;
  bool transparent = false;
  bool mipmapped = false;
  bool clamped = false;
  TextureEntry* next = nullptr;
};

void CreateTextureBank();
// GL texture name of the kind; 0 when the bank holds no such kind.
unsigned TextureLookup(TextureKind kind);
// The window texture of kind 10 + (|seed| mod 9).
unsigned WindowTexture(int seed);
void ResetTextureBank();
bool TextureBankReady();
void TextureBankTick();
void BuildTexture(TextureEntry& entry);
// The edge the entry is built with in the current render area: its requested
// size halved until it fits.
int FittedTextureSize(const TextureEntry& entry);

// The bank's entries in bank order (build order); nullptr before creation.
TextureEntry* FirstTextureEntry();
TextureEntry* FindTextureEntry(TextureKind kind);
