#pragma once
// A configuration file's bytes as its reader sees them: the header unmasked
// and the body deciphered, each checked against its checksum.
#include "Application/Files/Template.h"

namespace Vek {

// Restores the bytes in place; false when they are no configuration file.
bool VfhCaFileRestore(TVfhCaFileBytes& bytes);

} // namespace Vek
