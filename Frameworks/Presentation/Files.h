#pragma once
// Reading a whole file for the model objects that carry one (added icons and
// sounds, opened files).
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"

namespace Vek {

// The whole file, opened read-only; a failure raises EOSError with the
// system's error code and a text for the user that names the file and says
// why ("Невозможно открыть файл ...").
TVfcByteDynArray VfpReadWholeFile(const std::string& path);

// The same for a file that may be too large to be what the caller wants:
// one larger than maxSize is not read at all (its size is asked first) and
// leaves bytes empty and false.
bool VfpReadWholeFile(const std::string& path, std::uint64_t maxSize, TVfcByteDynArray& bytes);

} // namespace Vek
