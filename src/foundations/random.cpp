/*
 * Deals out one shared sequence of 32-bit values from a block of 624 words, which RandomNext reads
 * in order and Regenerate rewrites in place once it is used up. Call RandomSeed before drawing:
 * the words start as zeros, and zeros yield only zeros.
 */
#include "foundations/random.h"

namespace {

constexpr int N = 624;
constexpr int M = 397;
constexpr uint32_t MatrixA = 0x9908B0DFu;
constexpr uint32_t UpperMask = 0x80000000u;
constexpr uint32_t LowerMask = 0x7FFFFFFFu;

// The generator's words, the next one to hand out, and the draws so far.
struct Generator {
  uint32_t state[N];
  int position = 1;
  // RandomSeed leaves this alone, so the count runs on across seedings.
  uint64_t drawCount = 0;
};
Generator generator;

uint32_t Twisted(uint32_t upper, uint32_t lower, uint32_t far) {
  uint32_t y = (upper & UpperMask) | (lower & LowerMask);
  return far ^ (y >> 1) ^ ((y & 1u) ? MatrixA : 0u);
}

void Regenerate() {
  uint32_t* state = generator.state;
  int i = 0;
  for (; i < N - M; ++i) state[i] = Twisted(state[i], state[i + 1], state[i + M]);
  // From i = 227 the far word wraps round to index 0, already rewritten in this pass, so the loops
  // must run upwards.
  for (; i < N - 1; ++i) state[i] = Twisted(state[i], state[i + 1], state[i + M - N]);
  state[N - 1] = Twisted(state[N - 1], state[0], state[M - 1]);
  generator.position = 0;
}

}  // namespace

void RandomSeed(uint32_t seed) {
  uint32_t* state = generator.state;
  state[0] = seed;
  // Wraps modulo 2^32. Seed 1 makes state[1] 69069, the word that the first draw tempers.
  for (int i = 1; i < N; ++i) state[i] = state[i - 1] * 69069u;
  generator.position = 1;
}

uint32_t RandomNext() {
  if (generator.position == N) Regenerate();
  uint32_t y = generator.state[generator.position++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  ++generator.drawCount;
  return y;
}

uint32_t RandomBelow(uint32_t n) { return n == 0 ? 0 : RandomNext() % n; }

uint64_t RandomDrawCount() { return generator.drawCount; }
