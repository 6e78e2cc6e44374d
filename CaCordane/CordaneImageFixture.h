#pragma once
// A Cordane panel model in a pane-like store, with the image generator and
// parser at hand, for the family's image and job tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CaCordane/IO.h"
#include "CaCordane/Memorymap.h"
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Testing/PanelImageModel.h"

namespace Vek::Testing {

struct TCordaneImageFamily {
    using Traits = TVfhCordaneTraits;
    static constexpr std::uint32_t ImageSize = VfhCordaneImage::ImageSize;
    static constexpr auto Generate = &TVfhCordaneIOMemorymapGenerator::Generate;
    static constexpr auto Parse = &TVfhCordaneIOMemorymapParser::Parse;
    template <class T>
    static T* NewModule(TPanelModel& m, TVfhCordane* panel, std::int32_t id)
    {
        return NewCordaneModule<T>(m, panel, id);
    }
    static constexpr auto NewWireless = &NewCordaneWireless;
};

class TCordaneImageModel : public TPanelImageModelT<TCordaneImageFamily> {
public:
    // A caching client applies at the end of each transaction, as the pane's does.
    explicit TCordaneImageModel(bool caching = false)
        : TPanelImageModelT((RegisterCordaneModel(), RegisterCordaneIO(), caching))
    {
    }

    TVfhCordaneZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay, std::int32_t group = 1)
    {
        return M.InTransaction(
            [&] { return TVfhCordaneZone::Create(M.Client, ById<TVfhCordaneGroup>(group), id, type); });
    }
};

// Testing/data/cordane of the source tree.
inline std::filesystem::path CordaneDataDir()
{
    return std::filesystem::path(VEK_TEST_DATA_DIR) / "cordane";
}

inline TImage ReadImageFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return TImage(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares an image with its stored sample; VEK_UPDATE_TEST_DATA=1 rewrites the sample.
inline void ExpectSampleImage(const std::string& name, const TImage& image)
{
    const auto path = CordaneDataDir() / name;
    if (const char* update = std::getenv("VEK_UPDATE_TEST_DATA"); update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    const TImage stored = ReadImageFile(path);
    EXPECT_EQ(stored.size(), image.size()) << path;
    EXPECT_TRUE(stored == image) << "the image differs from " << path;
}

} // namespace Vek::Testing
