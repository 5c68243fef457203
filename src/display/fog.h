// How far the camera sees: the distance at which the fog is complete. The
// frame's fog and the glow capture's end there; lights beyond it are not
// drawn and cars beyond it retire.
#pragma once

// World distance at which fog is complete (512 once the graphics are up).
float FogDistance();
void SetFogDistance(float distance);
