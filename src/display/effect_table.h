// The full-scene effects, one row each: the key step, --help, the settings
// dialogs and the frame all read this table, so an effect is added here.
#pragma once

#include <string>

// The full-scene effect over the frame. The setting is stored as a number and
// read without a range check: 5, and any value without a row, shows none.
enum class Effect : int {
  Off = 0,
  Glow = 1,
  ZoomGlow = 2,
  ColorCycle = 3,
  AdditiveScene = 4,
  SignTexture = 6,
  WideGlow = 7,
};

// How an effect draws.
enum class EffectPass {
  Nothing,
  Glow,           // shifted copies of the Bloom capture over the frame
  ZoomGlow,       // enlarged copies of the Bloom capture
  WideGlow,       // a wide square of shifted copies, fainter
  ColorCycle,     // a slowly turning four-corner tint
  AdditiveScene,  // the city drawn additively, see-through
  SignTexture,    // the Signs texture in the top-left corner
};

// When the Bloom capture is refreshed for an effect: never, every tick, or
// only on the direct way (the colour cycle's quad samples no texture; the
// direct way keeps the capture running for it all the same).
enum class EffectCapture { Never, EveryTick, DirectWayOnly };

struct EffectEntry {
  int number;        // as stored in the settings file and given with --effect
  const char* name;  // as users read it: --help, the manual page, the dialogs
  bool onKey;        // the E key steps through it
  bool inDialogs;    // the settings dialogs offer it
  EffectCapture capture;
  EffectPass pass;
};

// Every effect with a row, by number. The E key steps through the rows from
// 0 on that have onKey, so those come first. 5 (none again) and 6 (a look at
// one texture) are left out of the dialogs; a settings file that holds them
// keeps them until another effect is picked.
inline constexpr EffectEntry EffectTable[] = {
    {0, "none", true, true, EffectCapture::Never, EffectPass::Nothing},
    {1, "glow", true, true, EffectCapture::EveryTick, EffectPass::Glow},
    {2, "zoom glow", true, true, EffectCapture::EveryTick, EffectPass::ZoomGlow},
    {3, "colour cycle", true, true, EffectCapture::DirectWayOnly, EffectPass::ColorCycle},
    {4, "additive scene", true, true, EffectCapture::Never, EffectPass::AdditiveScene},
    {5, "none", false, false, EffectCapture::Never, EffectPass::Nothing},
    {6, "sign texture", false, false, EffectCapture::Never, EffectPass::SignTexture},
    {7, "wide glow", false, true, EffectCapture::EveryTick, EffectPass::WideGlow},
};

// The row of an effect; a value without one draws nothing and is offered
// nowhere, like effect 5.
const EffectEntry& EffectEntryOf(Effect effect);
// How many effects the E key steps through: 0 up to this count less one.
int EffectsOnKey();
// The largest effect number with a row: the highest that --effect takes.
int HighestEffect();
// The name as a dialog lists it: with a capital.
std::string EffectLabel(const EffectEntry& entry);
