// The Bloom texture's content: a small render of the lit scene (no sky, fog
// from half the fog distance) that the glow effects lay over the frame.
#pragma once

struct TextureEntry;

// Renders the scene with the modelview and projection in force (a single
// view's: the last frame's) into the lower-left square of the selected
// view's monitor in the back buffer and copies it into the entry's level 0.
// The texture is first rebuilt (black) when the render area no longer fits
// its size; a window without area captures nothing.
void CaptureBloom(TextureEntry& entry);
// Captures the Bloom texture when the effect in force uses it; called with a
// ready texture bank, before the frame that shows the effect.
void RefreshBloom();
