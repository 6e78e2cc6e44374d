#pragma once
#include <string>

namespace Vek {

// The folder shared data of the program lives under (plug-ins go to
// <folder>/Halvex/Vek/Plugins): $XDG_DATA_HOME, else $HOME/.local/share.
// Raises EOSError (ENOENT) when neither gives an absolute path.
std::string GetAllUsersProfileDir();

} // namespace Vek
