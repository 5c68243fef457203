// The city's buildings and decorations, played back from the recorded lists
// of the ground blocks visible this tick.
#pragma once

// The three passes: textured surfaces, flat surfaces, then the blended ones.
// In the line view the flat surfaces take their own colours; in the
// untextured view texturing is turned off and stays off.
void EntityDraw();
