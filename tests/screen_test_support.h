// Helpers of the overlay and effect tests: the saver started on the manual
// clock and ticked until its city is shown, frames from a fixed camera, and
// pictures kept as a person sees them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "display/window_views.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "render/bloom.h"
#include "render/effects.h"
#include "render/frame.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "support/test_support.h"
#include "textures/texture_bank.h"

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 720;

inline int Brightness(const uint8_t* p) { return std::max({p[0], p[1], p[2]}); }
inline bool IsWhite(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }
inline bool IsBlack(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

inline Image ReadWindow() { return ReadFramebuffer(0, 0, GetWindowWidth(), GetWindowHeight()); }

// The window shows no alpha, so the picture is kept opaque.
inline void KeepPicture(Image image, const std::string& name) {
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  SaveImage(image, name);
}

inline DisplaySettings Look(int effect) {
  DisplaySettings settings;
  settings.effect = static_cast<Effect>(effect);
  settings.showFog = true;
  return settings;
}

// Start-up as the host does it, without an effect so that ticks stay cheap.
inline void StartSaver() {
  HeadlessSetCalendarTime(1700000000);
  HeadlessSetTickCount(10000000);
  AppStartUp();
  HeadlessSetWindowSize(ScreenWidth, ScreenHeight);
  SetDisplaySettings(Look(0));
}

inline void Tick(uint32_t milliseconds) {
  HeadlessAdvanceTicks(milliseconds);
  AppTick();
}

inline bool CityShown() { return CityState() == Idle && EntitiesReady() && CityFade() == 0.0f; }

// Ticks until the city (rebuilt if a test left it fading) is fully shown.
inline void ShowCity() {
  SetDisplaySettings(Look(0));
  for (int i = 0; i < 1000 && !CityShown(); ++i) Tick(250);
  ASSERT_TRUE(CityShown()) << "the city never faded in";
}

// One frame from a fixed camera above the southern edge, looking north across
// the city and slightly down. Effects that use the Bloom capture get it
// refreshed from this camera first, as the tick before the frame would.
inline Image FrameFromSouth(const DisplaySettings& settings) {
  SetDisplaySettings(settings);
  SetCameraPose(Vector3(512, 70, 1000), Vector3(8, 0, 0));
  UpdateVisibility();
  RenderFrame(CityFade());
  if (EffectUsesCapture()) {
    RefreshBloom();
    RenderFrame(CityFade());
  }
  return ReadWindow();
}
