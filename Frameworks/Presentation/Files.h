#pragma once
// Reading a whole file for the model objects that carry one (added icons and
// sounds, opened files).
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"

namespace Vek {

// The whole file, opened read-only; a failure raises EOSError with the
// system's error code.
TVfcByteDynArray VfpReadWholeFile(const std::string& path);

} // namespace Vek
