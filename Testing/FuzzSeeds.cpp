/*
 * Compares a seed that a test has built with the stored file, or stores it when the environment
 * asks for that. The form with a selector puts that byte in front and passes the result on, so
 * path, mode and comparison are settled in one place.
 */
#include "Testing/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace Vek::Testing {

void CheckSeed(const std::filesystem::path& corpus, const std::string& name, uint8_t selector,
               const std::vector<uint8_t>& input)
{
    std::vector<uint8_t> seed{selector};
    seed.insert(seed.end(), input.begin(), input.end());
    CheckSeedFile(corpus, name, seed);
}

void CheckSeedFile(const std::filesystem::path& corpus, const std::string& name, const std::vector<uint8_t>& seed)
{
    const std::filesystem::path folder = std::filesystem::path(VEK_SOURCE_DIR) / corpus;
    const std::filesystem::path file = folder / name;
    // Only the presence of the variable counts, so VEK_WRITE_SEEDS=0 writes too.
    if (std::getenv("VEK_WRITE_SEEDS")) {
        std::filesystem::create_directories(folder);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        ASSERT_TRUE(out.good()) << file;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good()) << file << " is missing; VEK_WRITE_SEEDS=1 writes it";
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, seed) << file << " differs from what the devices send now; VEK_WRITE_SEEDS=1 rewrites it";
}

} // namespace Vek::Testing
