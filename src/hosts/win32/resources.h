// Numbers of the settings dialog's controls, shared by lumenvale.rc and the
// dialog's code. The dialog and the icon themselves have the numbers that
// <scrnsave.h> gives them (DLG_SCRNSAVECONFIGURE, ID_APP).
#pragma once

#define IDC_EFFECT 1001
#define IDC_FOG 1002
#define IDC_TEXTURES 1003
#define IDC_LETTERBOX 1004
#define IDC_WIREFRAME 1005
#define IDC_FRAME_COUNTER 1006
#define IDC_ONE_VIEW 1007
#define IDC_SAME_VIEW 1008
