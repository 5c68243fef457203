// PLACEHOLDER: to be replaced by the texture bank work.
#include "textures/texture_bank.h"

void CreateTextureBank() {}
unsigned TextureLookup(int) { return 0; }
void ResetTextureBank() {}
bool TextureBankReady() { return false; }
void TextureBankTick() {}
unsigned WindowTexture(int) { return 0; }
void BuildTexture(TextureEntry&) {}
void CaptureBloom(TextureEntry&) {}
TextureEntry* FirstTextureEntry() { return nullptr; }
TextureEntry* FindTextureEntry(int) { return nullptr; }
