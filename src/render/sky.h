// The night-sky band around the camera.
#pragma once

// Records the band's display list once and makes it the current sky.
void BuildSky();
// Where the band is drawn: over the cleared window before anything else, or
// after the opaque scene, only on the pixels that it left empty (those whose
// depth is still the cleared far value). Both give the same picture where
// the opaque scene overwrites what lies behind it; the second spends nothing
// on the sky hidden behind the city.
enum class SkyPlace { First, BehindOpaqueScene };

// The far end of the depth range that the scene is drawn in, whichever way:
// two steps of a 16-bit depth buffer short of the far value, so that only
// pixels left empty keep the cleared far value. Over the whole range a
// 16-bit buffer rounds every fragment beyond about 1,166 units to it, and
// the sky behind the opaque scene would cover the far skyline there.
constexpr double SceneDepthFar = 1.0 - 2.0 / 65535.0;

// Draws the current sky for the current camera (skipped in the untextured view
// and while textures are being painted).
void DrawSky(SkyPlace place);
