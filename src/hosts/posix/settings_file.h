// Where the settings live on POSIX hosts: a file path, or (for tools and tests
// that must not touch a user's file) a store in memory.
#pragma once

#include <cstddef>
#include <string>

// The largest file read as a settings file, far above any real one (a few
// hundred bytes). A larger file, like one of nothing but NUL bytes, is no
// settings file: it is left as it is and the changes are kept in memory.
constexpr size_t SettingsFileSizeLimit = 16u << 20;

// The per-user file: $XDG_CONFIG_HOME/lumenvale/lumenvale.ini, or
// ~/.config/lumenvale/lumenvale.ini. Empty when neither variable is set.
std::string DefaultSettingsPath();

// Use this file from now on (following symbolic links to the file they name);
// an empty path keeps the settings in memory. Removes what an earlier write
// that was cut short left beside the file.
void UseSettingsFile(const std::string& path);
// Use an in-memory store holding text.
void UseSettingsInMemory(const std::string& text);
// The current content of the in-memory store (tests).
const std::string& SettingsInMemory();
