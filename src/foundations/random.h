// The one process-wide random generator: MT19937 with a multiplicative
// seeding whose read position starts at 1, so the first values after seeding
// are the tempered seeding words themselves.
#pragma once

#include <cstdint>

void RandomSeed(uint32_t seed);
uint32_t RandomNext();
// RandomNext() mod n; 0 without drawing when n is 0.
uint32_t RandomBelow(uint32_t n);
// How many values have been drawn since the process started (for reports).
uint64_t RandomDrawCount();
