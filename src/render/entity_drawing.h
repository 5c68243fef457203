// The city's buildings and decorations, played back from the recorded lists
// of the ground blocks visible this tick.
#pragma once

// What the passes do with blocks that lie wholly beyond the fog end, where
// fog turns every fragment black. The direct way draws them all as they are.
enum class BeyondFog {
  Draw,         // there is no fog
  Silhouettes,  // opaque passes untextured: still black, still hiding the sky
  Skip,         // nothing: what is drawn adds its colour, or the background is black
};

// The three passes: textured surfaces, flat surfaces, then the blended ones.
// In the line view the flat surfaces take their own colours; in the
// untextured view texturing is turned off and stays off. Unless the frame is
// drawn the direct way, blocks outside the view are left out.
void EntityDraw(BeyondFog beyondFog);
// The same in two halves, for a frame that draws something between them: the
// opaque passes (textured and flat), which plan the blocks, then the blended
// pass over the blocks that plan chose.
void EntityDrawOpaque(BeyondFog beyondFog);
void EntityDrawBlended();
