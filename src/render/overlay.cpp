// PLACEHOLDER: to be replaced by the overlay work.
#include "render/overlay.h"

namespace {
bool helpShown = false;
}

void UpdateFps() {}
void DrawOverlay(int) {}
void DrawProgressRing(float, float, float, float, float) {}
void DrawFrameCounter() {}
void DrawHelp() {}
void ToggleHelp() { helpShown = !helpShown; }
bool HelpShown() { return helpShown; }
int ShownFps() { return 0; }
