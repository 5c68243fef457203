// Screen-space drawing after the 3-D scene: effect quads, fade, the loading
// screen with its progress ring, the frame counter and the help text.
#pragma once

// Counts one frame; takes the shown value once a second.
void UpdateFps();
void DrawOverlay(int type);
void DrawProgressRing(float cx, float cy, float r, float alpha, float progress);
// The frame counter line (HUD line 1).
void DrawFrameCounter();
void DrawHelp();
void ToggleHelp();
bool HelpShown();
int ShownFps();
