// The settings dialog that the Settings button of Windows' screen-saver panel
// opens (/c): the display settings that the keys change while the saver
// runs, stored for its next start.
#include <cstdio>

#include "hosts/win32/profile_settings.h"
#include "hosts/win32/resources.h"
#include "hosts/win32/screen_saver.h"
#include "shell/app.h"
// After <windows.h>, which it needs.
#include <commctrl.h>

namespace {

struct CheckBox {
  int control;
  bool DisplaySettings::*setting;
  bool checkedWhenOff;  // "Textures" shows the Flat setting the other way round
};

const CheckBox CheckBoxes[] = {
    {IDC_FOG, &DisplaySettings::showFog, false},
    {IDC_TEXTURES, &DisplaySettings::flat, true},
    {IDC_LETTERBOX, &DisplaySettings::letterbox, false},
    {IDC_WIREFRAME, &DisplaySettings::wireframe, false},
    {IDC_FRAME_COUNTER, &DisplaySettings::showFps, false},
};

LRESULT AddEffect(HWND list, int number, const char* name) {
  LRESULT index = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(number));
  return index;
}

// The effects that dialogs offer; a stored effect without a place among
// them is added as it is, so that OK keeps it.
void ShowLook(HWND dialog, const DisplaySettings& look) {
  HWND list = GetDlgItem(dialog, IDC_EFFECT);
  LRESULT selected = CB_ERR;
  for (const EffectEntry& effect : EffectTable) {
    if (!effect.inDialogs) continue;
    LRESULT index = AddEffect(list, effect.number, EffectLabel(effect).c_str());
    if (effect.number == static_cast<int>(look.effect)) selected = index;
  }
  if (selected == CB_ERR) {
    char name[48];
    std::snprintf(name, sizeof name, "Other (%d, as stored)", static_cast<int>(look.effect));
    selected = AddEffect(list, static_cast<int>(look.effect), name);
  }
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  for (const CheckBox& box : CheckBoxes) {
    bool checked = look.*box.setting != box.checkedWhenOff;
    CheckDlgButton(dialog, box.control, checked ? BST_CHECKED : BST_UNCHECKED);
  }
  CheckRadioButton(dialog, IDC_ONE_VIEW, IDC_SAME_VIEW, look.sameView ? IDC_SAME_VIEW : IDC_ONE_VIEW);
}

DisplaySettings ChosenLook(HWND dialog) {
  DisplaySettings look;
  HWND list = GetDlgItem(dialog, IDC_EFFECT);
  LRESULT selected = SendMessageA(list, CB_GETCURSEL, 0, 0);
  look.effect = static_cast<Effect>(
      static_cast<int>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0)));
  for (const CheckBox& box : CheckBoxes) {
    bool checked = IsDlgButtonChecked(dialog, box.control) == BST_CHECKED;
    look.*box.setting = checked != box.checkedWhenOff;
  }
  look.sameView = IsDlgButtonChecked(dialog, IDC_SAME_VIEW) == BST_CHECKED;
  return look;
}

// Where the settings could not be saved, why, and what to do about it.
std::wstring SaveFailureText() {
  const std::wstring& folder = SettingsFolderPath();
  return L"The settings could not be saved to " + SettingsFilePath() + L".\n\nWindows says: " +
         LastSettingsWriteFailure() + L"\n\nCheck that " +
         (folder.empty() ? std::wstring(L"the folder") : L"the folder " + folder) +
         L" exists and can be written to, that lumenvale.ini in it is not read-only, and that "
         L"the disk is not full. Then click OK again, or Cancel to close without saving.";
}

// The saver's icon in the title bar and the task bar, at the size each wants.
void ShowIcon(HWND dialog, WPARAM which, int sizeMetric) {
  int pixels = GetSystemMetrics(sizeMetric);
  HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ID_APP), IMAGE_ICON, pixels,
                           pixels, 0);
  SendMessageA(dialog, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
}

}  // namespace

WINBOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ShowIcon(dialog, ICON_SMALL, SM_CXSMICON);
      ShowIcon(dialog, ICON_BIG, SM_CXICON);
      ShowLook(dialog, AppStoredLook());
      return TRUE;  // the focus goes to the first control
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (!AppStoreLook(ChosenLook(dialog))) {
            // The dialog stays open: the choice is not lost, and Cancel leaves.
            MessageBoxW(dialog, SaveFailureText().c_str(), L"Lumenvale", MB_OK | MB_ICONERROR);
            return TRUE;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

WINBOOL WINAPI RegisterDialogClasses(HANDLE) {
  // The manifest asks for the themed controls of Common Controls 6, which
  // live in comctl32.dll: it must be loaded before the dialog is made.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  return InitCommonControlsEx(&controls);
}
