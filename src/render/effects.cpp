// PLACEHOLDER: to be replaced by its owner.
#include "render/effects.h"
bool EffectUsesCapture() { return false; }
void DrawEffectQuads(int) {}
