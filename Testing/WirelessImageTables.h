/*
 * Each step changes one coded field in a shared model, generates an image and checks the stored
 * bits, then parses that image into a fresh model and checks the field there. Testing both ends
 * matters: a generator and parser with the same wrong table would pass a plain round trip. Changes
 * accumulate in the shared model, so each step sets up whatever state it relies on.
 */
#pragma once
// Every code table of a radio panel's image written and read back through
// the family's generator and parser: zone types, output reactions (a code of
// no reaction reads as "Охранно-пожарная тревога"), trouble bits, call types
// and power-check modes. Model is the family's image model fixture (Generate,
// Parse, Zone, All, InTransaction), W its traits; outputOf finds, in a model,
// the output the reactions are tried on.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <utility>

#include "Native/Conventional/Application/WirelessImageIO.h"

namespace Vek::Testing {

// The pairs in reactions are (model type, image code). outputOf runs on the source model and on
// each parsed one, so it must find the same output in both. The fixture must also provide zone 7.
template <class Model, class W>
void ExpectCodeTablesBothWays(const VfhWirelessImage::TImageLayout& layout,
                              const std::function<typename W::Output*(Model&)>& outputOf,
                              std::span<const std::pair<int, int>> reactions)
{
    Model m;
    auto* output = outputOf(m);
    const std::uint32_t record = layout.Outputs.Record(VfhWirelessImage::OutputNumber<W>(output));
    // A new model for each pass means a value the parser failed to set cannot be hidden by one
    // left from an earlier pass.
    auto roundTrip = [&](auto&& check) {
        const auto image = m.Generate();
        Model other;
        other.Parse(image);
        check(image, other);
    };
    // Pairs of model type and image code: type 0 is stored as 17. The highest code, 21, fits the
    // five bits kept by the 0x1F mask.
    const std::pair<int, int> zones[] = {{0, 17}, {1, 9},  {2, 10},  {3, 18},  {4, 7},   {5, 12},  {6, 13},
                                         {7, 15}, {8, 11}, {9, 14},  {10, 1},  {11, 6},  {12, 2},  {13, 19},
                                         {14, 20}, {15, 3}, {17, 4}, {18, 5},  {19, 8},  {20, 21}};
    for (const auto& zone : zones) {
        const int type = zone.first, code = zone.second;
        m.InTransaction([&] { m.Zone(7)->SetZoneType(m.Client, std::uint8_t(type)); });
        roundTrip([&](const auto& image, Model& other) {
            EXPECT_EQ(image[layout.Zones.Record(7)] & 0x1F, code) << type;
            EXPECT_EQ(other.Zone(7)->ZoneType, type);
        });
    }
    for (const auto& reaction : reactions) {
        const int type = reaction.first, code = reaction.second;
        m.InTransaction([&] { output->SetReactionType(m.Client, std::uint8_t(type)); });
        roundTrip([&](const auto& image, Model& other) {
            EXPECT_EQ(image[record] & 0x1F, code) << type;
            EXPECT_EQ(outputOf(other)->ReactionType, type);
        });
    }
    auto unknown = m.Generate();
    // Replaces the whole byte, so the upper three bits become zero as well.
    unknown[record] = 14;
    Model read;
    read.Parse(unknown);
    EXPECT_EQ(outputOf(read)->ReactionType, 1);

    using Trouble = typename W::OutputReactionTrouble;
    // The loop above left the output on the last reaction tried; trouble links are tested under
    // type 7 with a listed-only list.
    m.InTransaction([&] {
        output->SetReactionType(m.Client, 7);
        output->SetReactionTroublesType(m.Client, vfhListOnlyListed);
    });
    for (std::uint8_t type = 0; type < 11; ++type) {
        m.InTransaction([&] {
            // Without this, earlier links would add their bits and the single-bit comparison would
            // fail.
            VfhDeleteAll(m.Client, m.template All<Trouble>());
            m.Client->AddInstance(std::make_unique<Trouble>(output, type));
        });
        roundTrip([&](const auto& image, Model& other) {
            // The mask is 16 bits, low byte first: bit 9 would appear as bytes 0x00, 0x02.
            EXPECT_EQ(image[record + 2] | image[record + 3] << 8, 1 << VfhWirelessImage::TroubleBits[type])
                << int(type);
            const auto troubles = other.template All<Trouble>();
            // A failure here leaves only this lambda, before the index below; the loop goes on.
            ASSERT_EQ(troubles.size(), 1u);
            EXPECT_EQ(troubles[0]->TroubleType, type);
        });
    }
    using Callback = typename W::PhoneNumberCallback;
    const std::pair<int, int> calls[] = {{0, 2}, {1, 0}, {2, 1}, {3, 3}};
    for (const auto& call : calls) {
        const int type = call.first, code = call.second;
        m.InTransaction([&] {
            VfhDeleteAll(m.Client, m.template All<Callback>());
            auto* number = m.Client->AddInstance(TVfhNativeDeviceItem::Create<Callback>(m.Client, 1, m.Panel));
            number->Number = "123";
            number->CallType = std::uint8_t(type);
        });
        roundTrip([&](const auto& image, Model& other) {
            // The code is in the low four bits and the upper four must be set, so type 0 gives
            // 0xF2.
            EXPECT_EQ(image[layout.CallbackNumbers().Record(1) + 5], 0xF0 | code) << type;
            EXPECT_EQ(other.template All<Callback>().at(0)->CallType, type);
        });
    }
    const std::pair<int, int> powers[] = {{0, 0x00}, {1, 0x02}, {2, 0x04}};
    for (const auto& power : powers) {
        const int mode = power.first, bits = power.second;
        m.InTransaction([&] {
            m.Panel->PowerCheckMode = std::uint8_t(mode);
            m.Client->UpdateInstance(m.Panel);
        });
        roundTrip([&](const auto& image, Model& other) {
            // Only bits 1 and 2 are compared; the rest of this byte is ignored.
            EXPECT_EQ(image[5] & 0x06, bits) << mode;
            EXPECT_EQ(other.Panel->PowerCheckMode, mode);
        });
    }
}

} // namespace Vek::Testing
