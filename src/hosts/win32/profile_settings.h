// Where the Windows host keeps the settings file.
#pragma once

#include <string>

// %APPDATA%\Lumenvale\lumenvale.ini as the system names the folder, in any
// characters; .\lumenvale.ini when the system names none.
const std::wstring& SettingsFilePath();
// The folder that holds it (empty when the file has none of its own).
const std::wstring& SettingsFolderPath();
// Why the last write that failed failed, in the system's words with the
// error's number ("error 5: Access is denied.").
std::wstring LastSettingsWriteFailure();
