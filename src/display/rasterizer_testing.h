// Hook into the hand-overs for tests: a GL without fences.
#pragma once

// While on, RasterizerFences() is false and hand-overs wait for everything.
void IgnoreRasterizerFencesForTests(bool ignore);
