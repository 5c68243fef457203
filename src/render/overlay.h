// Screen-space drawing after the 3-D scene: effect quads, fade, the loading
// screen with its progress ring, the frame counter and the help text.
#pragma once

#include <string>
#include <vector>

#include "display/display_settings.h"

// Counts one frame; takes the shown value once a second.
void UpdateFps();
// The effect's quads, the fade at fade (0 … 1) and, while the blocks are
// being recorded, the loading screen (drawn with Effect::Off).
void DrawOverlay(Effect effect, float fade);
void DrawProgressRing(float cx, float cy, float r, float alpha, float progress);
// The frame counter line (HUD line 1).
void DrawFrameCounter();
// The help screen: its lines from HUD line 2 down, as SetHelpLines gave them.
void DrawHelp();
void SetHelpLines(std::vector<std::string> lines);
void ToggleHelp();
bool HelpShown();
