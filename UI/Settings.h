#pragma once
// The program's per-user values kept in an INI file of the user's settings
// folder (organisation "Halvex", application "Delmaro"; the folder follows
// XDG_CONFIG_HOME). Every use opens the file anew.
#include <memory>

#include "Presentation/So/Settings.h"

namespace Vek {

// Opens the program's settings for one use; nil when they cannot be opened
// (reading: no settings file yet or one that cannot be read; writing: a file
// that cannot be written).
std::unique_ptr<TVfhSettingsKey> VfhOpenProgramSettings(bool create);

} // namespace Vek
