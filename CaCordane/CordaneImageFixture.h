#pragma once
// A Cordane panel model in a pane-like store, with the image generator and
// parser at hand, for the family's image and job tests.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

class TCordaneImageModel {
public:
    // A caching client applies at the end of each transaction, as the pane's does.
    explicit TCordaneImageModel(bool caching = false) : M((RegisterCordaneModel(), RegisterCordaneIO(), caching))
    {
        Panel = M.InTransaction([&] { return TVfhCordane::Create(M.Client); });
    }

    TImage Generate()
    {
        TImage image(VfhCordaneImage::ImageSize);
        TVfhCordaneIOMemorymapGenerator::Generate(M.Client, Panel, image);
        return image;
    }
    void Parse(const TImage& image)
    {
        M.InTransaction([&] { TVfhCordaneIOMemorymapParser::Parse(M.Client, Panel, image); });
    }

    template <class T>
    T* ById(std::int32_t id)
    {
        return M.ById<T>(id);
    }
    TVfhCordaneOutput* Output(std::int32_t id) { return ById<TVfhCordaneOutput>(id); }
    TVfhCordaneGroup* Group(std::int32_t id) { return ById<TVfhCordaneGroup>(id); }
    TVfhCordaneZone* Zone(std::int32_t id) { return ById<TVfhCordaneZone>(id); }
    TVfhCordaneUser* User(std::int32_t id) { return ById<TVfhCordaneUser>(id); }

    template <class T>
    std::vector<std::int32_t> Ids()
    {
        std::vector<std::int32_t> ids;
        for (T* item : M.All<T>()) ids.push_back(item->Id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    template <class T>
    T* NewModule(std::int32_t id)
    {
        return NewCordaneModule<T>(M, Panel, id);
    }
    TVfhCordaneExpansionIstrin* NewWireless(std::int32_t id, std::int32_t first, std::int32_t last)
    {
        return NewCordaneWireless(M, Panel, id, first, last);
    }
    TVfhCordaneZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay, std::int32_t group = 1)
    {
        return M.InTransaction(
            [&] { return TVfhCordaneZone::Create(M.Client, ById<TVfhCordaneGroup>(group), id, type); });
    }

    TPanelModel M;
    TVfhCordane* Panel = nullptr;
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
