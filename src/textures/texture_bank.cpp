#include "textures/texture_bank.h"

#include <cstdint>
#include <vector>

#include "display/framebuffer.h"
#include "display/window_views.h"
#include "platform/gl.h"
#include "textures/sign_textures.h"
#include "textures/sky_textures.h"
#include "textures/sprite_textures.h"
#include "textures/window_textures.h"

namespace {

struct TextureRecipe {
  TextureKind kind;
  int size;
  bool mipmapped;
  bool clamped;
  bool transparent;
};

// Creation order; each entry goes to the front of the bank, so the bank (and
// build) order is the reverse: Bloom first, then the windows, and SoftCircle
// before the Clouds painter that draws with it.
const TextureRecipe CreationOrder[] = {
    {TextureKind::SkyBackdrop, 512, true, false, false},
    {TextureKind::Clouds, 256, true, false, true},
    {TextureKind::Lattice, 128, true, true, true},
    {TextureKind::LightSprite, 128, false, false, true},
    {TextureKind::SoftCircle, 128, false, false, true},
    {TextureKind::Headlights, 128, false, false, true},
    {TextureKind::LightStrips, 256, true, false, false},
    {TextureKind::Signs, 512, true, false, true},
    {TextureKind::WindowsPlain, 512, true, false, false},
    {TextureKind::WindowsNarrow, 512, true, false, false},
    {TextureKind::WindowsPaired, 512, true, false, false},
    {TextureKind::WindowsShaded, 512, true, false, false},
    {TextureKind::WindowsPaned, 512, true, false, false},
    {TextureKind::WindowsShort, 512, true, false, false},
    {TextureKind::WindowsCross, 512, true, false, false},
    {TextureKind::WindowsSlit, 512, true, false, false},
    {TextureKind::WindowsLow, 512, true, false, false},
    {TextureKind::Bloom, 512, true, false, false},
};
constexpr int EntryCount = sizeof CreationOrder / sizeof CreationOrder[0];

// The entries in creation order, the chain through them in build order, and
// whether every one is painted.
struct Bank {
  TextureEntry entries[EntryCount];
  TextureEntry* first = nullptr;
  bool ready = false;
};
Bank bank;

constexpr int FirstWindowKind = static_cast<int>(TextureKind::WindowsPlain);
constexpr int WindowKindCount = static_cast<int>(TextureKind::WindowsLow) - FirstWindowKind + 1;

void SetSizes(TextureEntry& entry, int size) {
  entry.builtSize = size;
  entry.halfSize = size / 2;
  entry.cellSize = size / 64;
}

void Paint(const TextureEntry& entry) {
  switch (entry.kind) {
    case TextureKind::LightSprite: PaintLightSprite(entry); break;
    case TextureKind::SoftCircle: PaintSoftCircle(entry); break;
    case TextureKind::SkyBackdrop: PaintSkyBackdrop(entry); break;
    case TextureKind::Clouds: PaintClouds(entry); break;
    case TextureKind::Signs: PaintSigns(entry); break;
    case TextureKind::LightStrips: PaintLightStrips(entry); break;
    case TextureKind::Headlights: PaintHeadlights(entry); break;
    case TextureKind::Lattice: PaintLattice(entry); break;
    case TextureKind::Bloom: break;  // a capture, not a painting: the first image stays black
    default: WindowGrid(entry); break;
  }
}

// The off-screen canvas. Transparent textures take their alpha from the
// framebuffer they are painted in; a window without an alpha channel (the
// visual a screen-saver daemon chose, say) would make them opaque. The bank
// then paints into a framebuffer object of its own with 8 alpha bits, with
// the same size rule, so the images come out the same; without framebuffer
// objects it paints in the window.
struct OffscreenCanvas {
  bool usable = true;  // until the GL turns the framebuffer down
  unsigned framebuffer = 0;
  GLuint image = 0;  // the colour texture painted into
  int size = 0;      // edge of the image; grows to the largest texture built
};
OffscreenCanvas canvas;

// When the framebuffer in use has no alpha channel, makes the off-screen
// canvas (at least size × size) the one painted into and returns true;
// previous is then the framebuffer to go back to.
bool BeginOffscreenCanvas(int size, unsigned& previous) {
  GLint alphaBits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  if (alphaBits > 0 || !canvas.usable || !FramebuffersAvailable()) return false;

  previous = CurrentFramebuffer();
  if (canvas.framebuffer == 0) {
    canvas.framebuffer = CreateFramebuffer();
    glGenTextures(1, &canvas.image);
  }
  if (size > canvas.size) {
    glBindTexture(GL_TEXTURE_2D, canvas.image);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);  // one level, complete
    canvas.size = size;
  }
  if (!DrawIntoTexture(canvas.framebuffer, canvas.image)) {
    BindFramebuffer(previous);
    canvas.usable = false;  // paint in the window from now on
    return false;
  }
  return true;
}

// Gives the entry's texture an empty size × size image, linear filters and,
// if it is clamped, edge clamping.
void MakeTextureImage(const TextureEntry& entry, int size) {
  glBindTexture(GL_TEXTURE_2D, entry.glName);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (entry.clamped) {
    GLint wrap = EdgeClampWrapMode();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
}

// Sets up the canvas's lower-left size × size square for a painter and
// clears it; the painter's modelview matrix is pushed.
void BeginPainting(const TextureEntry& entry, int size) {
  // Image coordinates: texels, y downward.
  glViewport(0, 0, size, size);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, size, size, 0, 0.1, 2048);
  // The additive-scene effect leaves a shift in the texture matrix; painters
  // that draw with other textures must sample them unshifted.
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  // Every primitive of a painter lies at one depth and must cover the earlier
  // ones, so depth testing stays out of the way.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_FOG);
  glBindTexture(GL_TEXTURE_2D, 0);
  glTranslatef(0, 0, -10);

  glClearColor(0, 0, 0, entry.transparent ? 0.0f : 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// The filters of the copied image: mipmaps built from it, or one level
// magnified nearest.
void FilterCopiedImage(const TextureEntry& entry, int size) {
  if (entry.mipmapped) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
}

}  // namespace

// A second call (a host or tool starting up again in the same process)
// starts the bank over with the names it already has.
void CreateTextureBank() {
  bank.first = nullptr;
  bank.ready = false;
  for (int i = 0; i < EntryCount; ++i) {
    const TextureRecipe& recipe = CreationOrder[i];
    TextureEntry& entry = bank.entries[i];
    entry.kind = recipe.kind;
    if (entry.glName == 0) glGenTextures(1, &entry.glName);
    entry.requestedSize = recipe.size;
    SetSizes(entry, recipe.size);
    entry.built = false;
    entry.transparent = recipe.transparent;
    entry.mipmapped = recipe.mipmapped;
    entry.clamped = recipe.clamped;
    entry.next = bank.first;
    bank.first = &entry;
  }
}

// The canvas is the lower-left square of the back buffer, so it must fit in
// the render area; the off-screen canvas keeps the same rule, so the images
// are the same.
int FittedTextureSize(const TextureEntry& entry) {
  int size = entry.requestedSize;
  while (size > TextureImageSize()) size /= 2;
  return size;
}

TextureEntry* FirstTextureEntry() { return bank.first; }

TextureEntry* FindTextureEntry(TextureKind kind) {
  for (TextureEntry* entry = bank.first; entry != nullptr; entry = entry->next)
    if (entry->kind == kind) return entry;
  return nullptr;
}

unsigned TextureLookup(TextureKind kind) {
  const TextureEntry* entry = FindTextureEntry(kind);
  return entry != nullptr ? entry->glName : 0;
}

unsigned WindowTexture(int seed) {
  // The magnitude taken as unsigned, so INT_MIN has one too.
  uint32_t magnitude = seed < 0 ? 0u - static_cast<uint32_t>(seed) : static_cast<uint32_t>(seed);
  return TextureLookup(
      static_cast<TextureKind>(FirstWindowKind + static_cast<int>(magnitude % WindowKindCount)));
}

void ResetTextureBank() {
  bank.ready = false;
  for (TextureEntry* entry = bank.first; entry != nullptr; entry = entry->next)
    entry->built = false;
}

bool TextureBankReady() { return bank.ready; }

void TextureBankTick() {
  if (bank.ready) return;
  // A window without area (minimized) has no canvas: painting waits until it
  // has room again rather than leaving empty textures for the next city.
  if (TextureImageSize() < 1) return;
  for (TextureEntry* entry = bank.first; entry != nullptr; entry = entry->next) {
    if (!entry->built) {
      BuildTexture(*entry);
      return;
    }
  }
  bank.ready = true;
}

void BuildTexture(TextureEntry& entry) {
  int size = FittedTextureSize(entry);
  SetSizes(entry, size);
  unsigned windowFramebuffer = 0;
  bool offscreen = BeginOffscreenCanvas(size, windowFramebuffer);

  MakeTextureImage(entry, size);
  BeginPainting(entry, size);
  Paint(entry);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();

  glBindTexture(GL_TEXTURE_2D, entry.glName);
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, size, size, 0);
  if (offscreen) BindFramebuffer(windowFramebuffer);
  FilterCopiedImage(entry, size);

  ResizeView();
  entry.built = true;
}
