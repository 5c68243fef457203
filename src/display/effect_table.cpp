#include "display/effect_table.h"

#include <cctype>

namespace {

constexpr int RowCount = static_cast<int>(sizeof EffectTable / sizeof EffectTable[0]);

// Rows stand at their own numbers, so that a number finds its row at once.
constexpr bool RowsStandAtTheirNumbers() {
  for (int i = 0; i < RowCount; ++i)
    if (EffectTable[i].number != i) return false;
  return true;
}
static_assert(RowsStandAtTheirNumbers(), "the effect table lists 0, 1, 2 ... in order");

// The key steps with a remainder, so the effects it reaches lead the table.
constexpr int CountOnKey() {
  int count = 0;
  while (count < RowCount && EffectTable[count].onKey) ++count;
  for (int i = count; i < RowCount; ++i)
    if (EffectTable[i].onKey) return -1;
  return count;
}
static_assert(CountOnKey() > 0, "the effects on the E key lead the effect table");

// What a number without a row draws: nothing.
constexpr EffectEntry NoRow = {-1, "none", false, false, EffectCapture::Never, EffectPass::Nothing};

}  // namespace

const EffectEntry& EffectEntryOf(Effect effect) {
  const int number = static_cast<int>(effect);
  return number >= 0 && number < RowCount ? EffectTable[number] : NoRow;
}

int EffectsOnKey() { return CountOnKey(); }

int HighestEffect() { return RowCount - 1; }

std::string EffectLabel(const EffectEntry& entry) {
  std::string label = entry.name;
  if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  return label;
}
