// A hook into the entity passes for tests: what the last one did with the
// blocks.
#pragma once

// How the blocks of the last EntityDraw went: visible this tick, left out
// entirely, and drawn as silhouettes.
struct BlockPlanCounts {
  int visible = 0;
  int leftOut = 0;
  int silhouettes = 0;
};
BlockPlanCounts LastBlockPlanCounts();
