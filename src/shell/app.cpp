#include "shell/app.h"

#include <cstdio>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "camera/visibility.h"
#include "decorations/lights.h"
#include "display/gl_context.h"
#include "display/window_views.h"
#include "foundations/random.h"
#include "geometry/entity.h"
#include "platform/platform.h"
#include "render/bloom.h"
#include "render/frame.h"
#include "render/overlay.h"
#include "render/sky.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "street/cars.h"
#include "textures/texture_bank.h"

namespace {

// A drag with either button: while one is held the cursor is kept at the
// window's centre, and on release it goes back to where the drag began.
struct PointerDrag {
  bool leftHeld = false;
  bool rightHeld = false;
  bool skipNextMove = false;  // the move our own cursor warp causes
  unsigned startX = 0;  // the pointer's last place with no button held
  unsigned startY = 0;
};
PointerDrag drag;

// Frames drawn at a window made smaller before the heap's free pages go back
// to the system: the GL driver lets go of the larger window's buffers only
// as the frames that drew into them retire.
constexpr int FramesBeforeReleaseAfterShrink = 4;
int framesUntilRelease = 0;

void CenterCursor() {
  PlatformHideCursor();
  drag.skipNextMove = true;
  PlatformRect r = PlatformWindowRect();
  PlatformSetCursorPos(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
}

// The update half of a tick. The glow effects' capture of the lit scene is
// made here, before visibility and cars move on, for the frame that follows;
// a tick without a frame leaves it out.
void UpdateTick(bool frameFollows) {
  CameraUpdate();
  EntityTick();
  CityTick();
  if (!TextureBankReady()) {
    TextureBankTick();
  } else if (frameFollows && ViewCount() == 1) {
    // Several monitors' views are captured each just before it is drawn.
    RefreshBloom();
  }
  UpdateVisibility();
  UpdateCars();
}

// The views of the window's monitors, after a change of the window, its
// monitors or the look; the blocks drawn and the camera follow them.
void UpdateViews() {
  ResizeView();
  const ViewDirections directions = DirectionsOf(CurrentViewLayout().slices);
  SetViewDirections(static_cast<float>(directions.first), static_cast<float>(directions.last));
  SetCameraSweepFromClock(CurrentViewLayout().partOfWider);
}

void RestoreCursor() {
  PlatformHideCursor();
  drag.skipNextMove = true;
  PlatformRect r = PlatformWindowRect();
  PlatformSetCursorPos(r.left + static_cast<int>(drag.startX),
                       r.top + static_cast<int>(drag.startY));
}

// The keys the saver answers to, in the order the help screen lists them.
struct KeyBinding {
  unsigned virtualKey;
  const char* name;     // as the help screen writes the key
  const char* meaning;  // the help screen's words for it
  void (*action)();     // none: the host's own handling, which ends the saver
};

const KeyBinding KeyTable[] = {
    {KeyEscape, "ESC", "Exit!", nullptr},
    {KeyF1, "F1", "Show this help screen", ToggleHelp},
    {KeyR, "R", "Rebuild city", RequestRebuild},
    {KeyL, "L", "Toggle 'letterbox' mode", [] { FlipLetterbox(); UpdateViews(); }},
    {KeyF, "F", "Show Framecounter", FlipShowFps},
    {KeyW, "W", "Toggle Wireframe", FlipWireframe},
    {KeyE, "E", "Change full-scene effects", StepEffect},
    {KeyT, "T", "Toggle Textures", FlipFlat},
    {KeyG, "G", "Toggle Fog", FlipShowFog},
};

const KeyBinding* BindingFor(unsigned virtualKey) {
  for (const KeyBinding& binding : KeyTable)
    if (binding.virtualKey == virtualKey) return &binding;
  return nullptr;
}

// One line per key: its name padded to three characters, a dash, its meaning.
std::vector<std::string> HelpScreenLines() {
  std::vector<std::string> lines;
  for (const KeyBinding& binding : KeyTable) {
    char line[80];
    std::snprintf(line, sizeof line, "%-3s - %s", binding.name, binding.meaning);
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace

void AppStartUp() {
  RandomSeed(static_cast<uint32_t>(PlatformCalendarTime()));
  SetHelpLines(HelpScreenLines());
  AppStartGraphics();
  CreateTextureBank();
  CityInit();
  BuildSky();
}

void AppShutDown() {
  EntityClear();
  ClearLights();
}

void AppStartGraphics() {
  if (!InitGraphics()) return;
  LoadDisplaySettings();
  ShowFirstView();
}

void AppTick() {
  UpdateTick(true);
  AppDrawFrame();
}

void AppTickWithoutFrame() { UpdateTick(false); }

void AppDrawFrame() {
  RenderFrame(CityFade());
  if (framesUntilRelease > 0 && --framesUntilRelease == 0) PlatformReleaseFreeMemory();
}

bool AppNextTickPaints() { return !TextureBankReady() || BuildPending(); }

void AppWindowMoved(int clientWidth, int clientHeight) {
  SetWindowSize(clientWidth, clientHeight);
  WriteSettingInt("WindowX", 0);
  WriteSettingInt("WindowY", 0);
  WriteSettingInt("WindowWidth", clientWidth);
  WriteSettingInt("WindowHeight", clientHeight);
}

void AppWindowSized(int width, int height, bool maximized) {
  const long before = static_cast<long>(GetWindowWidth()) * GetWindowHeight();
  if (static_cast<long>(width) * height < before) framesUntilRelease = FramesBeforeReleaseAfterShrink;
  SetWindowSize(width, height);
  const PlatformMonitors monitors = PlatformListMonitors();
  SetWindowMonitors(MonitorLayout{monitors.rects, monitors.primary, PlatformWindowRect()});
  if (maximized) {
    WriteSettingInt("WindowMaximized", 1);
  } else {
    WriteSettingInt("WindowWidth", width);
    WriteSettingInt("WindowHeight", height);
    WriteSettingInt("WindowMaximized", 0);
  }
  UpdateViews();
}

bool AppDrawsPartOfWiderPicture() { return CurrentViewLayout().partOfWider; }

bool AppKeyDown(unsigned virtualKey) {
  const KeyBinding* binding = BindingFor(virtualKey);
  if (binding == nullptr || binding->action == nullptr) return false;
  binding->action();
  return true;
}

void AppButtonDown(PointerButton button) {
  (button == PointerLeft ? drag.leftHeld : drag.rightHeld) = true;
  PlatformCapturePointer();
}

void AppButtonUp(PointerButton button) {
  (button == PointerLeft ? drag.leftHeld : drag.rightHeld) = false;
  bool otherHeld = button == PointerLeft ? drag.rightHeld : drag.leftHeld;
  if (!otherHeld) {
    PlatformReleasePointer();
    RestoreCursor();
  }
}

void AppPointerMove(unsigned x, unsigned y) {
  x &= 0xFFFFu;
  y &= 0xFFFFu;
  if (x > static_cast<unsigned>(GetWindowWidth()) || y > static_cast<unsigned>(GetWindowHeight()))
    return;
  if (drag.skipNextMove) {
    drag.skipNextMove = false;
  } else if (!drag.leftHeld && !drag.rightHeld) {
    drag.startX = x;
    drag.startY = y;
  } else {
    CenterCursor();
  }
}

const DisplaySettings& AppLook() { return CurrentDisplaySettings(); }

void AppUseLook(const DisplaySettings& look) {
  SetDisplaySettings(look);
  UpdateViews();
}

DisplaySettings AppStoredLook() { return StoredDisplaySettings(); }

bool AppStoreLook(const DisplaySettings& look) { return StoreDisplaySettings(look); }
