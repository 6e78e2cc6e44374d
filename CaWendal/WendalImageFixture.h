#pragma once
// A Wendal panel model in a plain store, with the image generator and parser
// at hand, for the family's image and job tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "CaWendal/IO.h"
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Testing/PanelConnected.h"

namespace Vek::Testing {

// A new Wendal panel in a plain store, and the image the generator makes of it.
struct TWendalModel {
    TWendalModel() : M((RegisterWendalModel(), RegisterWendalIO(), false), &RegisterWendalMetadata)
    {
        Panel = M.InTransaction([&] { return TVfhWendal::Create(M.Client); });
    }
    void Parse(std::span<const std::uint8_t> image)
    {
        M.InTransaction([&] { TVfhCaWendalIOMemorymapParser::Parse(M.Client, Panel, image); });
    }
    // As a pane connected to the panel reads it: the next image starts from it.
    void ReadFromPanel(std::span<const std::uint8_t> image)
    {
        ConnectToPanel(Panel);
        Parse(image);
    }
    std::vector<std::uint8_t> Generate()
    {
        std::vector<std::uint8_t> image(VfhWendalImage::ImageSize);
        TVfhCaWendalIOMemorymapGenerator::Generate(M.Client, Panel, image);
        return image;
    }
    static std::vector<std::uint8_t> Factory()
    {
        RegisterWendalIO();
        const auto bytes = VfhWendalImage::FactoryImage();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    static std::vector<std::uint8_t> At(const std::vector<std::uint8_t>& image, std::uint32_t offset,
                                        std::uint32_t count)
    {
        return std::vector<std::uint8_t>(image.begin() + offset, image.begin() + offset + count);
    }
    std::uint32_t Block(std::uint32_t k) const { return VfhWendalImage::Map.Communicators.Record(k); }

    TPanelModel M;
    TVfhWendal* Panel = nullptr;
};

} // namespace Vek::Testing
