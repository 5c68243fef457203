// Where the Windows host keeps the settings file.
#pragma once

#include <string>

// %APPDATA%\Lumenvale\lumenvale.ini as the system names the folder, in any
// characters; .\lumenvale.ini when the system names none.
const std::wstring& SettingsFilePath();
