#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Vek::Testing {

// The seed corpora of the fuzz targets hold what the simulated devices (and
// the encoders) really send. A test builds each seed and compares it with the
// committed file, so a change of the devices' formats shows; run with
// VEK_WRITE_SEEDS=1 it writes the files instead. A seed is the target's
// selector byte followed by the input; the corpus folder is given from the
// top of the source tree.
void CheckSeed(const std::filesystem::path& corpus, const std::string& name, uint8_t selector,
               const std::vector<uint8_t>& input);
// The same for a target that takes its input whole (an image parser's).
void CheckSeedFile(const std::filesystem::path& corpus, const std::string& name, const std::vector<uint8_t>& seed);

} // namespace Vek::Testing
