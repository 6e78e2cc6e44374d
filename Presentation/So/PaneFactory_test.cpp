/*
 * Exercises the pane factory against a fixed table of fifteen registrations: the order of its
 * list, lookup by image size and by device type, and creation of a pane. Each test builds its own
 * factory and fills it, mostly through the shared table, so no registration carries over between
 * tests. The creator registered for each type builds nothing; it notes the channel it was given in
 * a global vector, which the creation test reads back.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Presentation/So/CaDevicePanes.h"

namespace Vek::Testing {
namespace {

std::vector<std::uint8_t> MadeWithChannel;

// Returns null, so a test that reaches it can check the channel passed but not a pane.
std::unique_ptr<TVfhSoCaDevicePane> RecordCreate(TVpsApplication&, std::uint8_t channel)
{
    MadeWithChannel.push_back(channel);
    return nullptr;
}

// The program's registrations, in the order the start-up makes them: (device type, kind, order).
constexpr std::uint16_t Registrations[][3] = {
    {85, 1, 4},  {97, 1, 2},  {48, 1, 10}, {770, 3, 1}, {262, 1, 1}, {84, 1, 7},  {37, 0, 1},  {261, 0, 2},
    {263, 0, 3}, {264, 0, 4}, {81, 1, 6},  {144, 1, 8}, {265, 1, 3}, {148, 1, 9}, {147, 1, 12},
};

void RegisterAll(TVfhSoDevicePaneFactory& factory)
{
    for (const auto& r : Registrations)
        factory.RegisterPane(static_cast<std::uint8_t>(r[2]), {nullptr, &RecordCreate}, r[0],
                             static_cast<std::uint8_t>(r[1]));
}

TEST(PaneFactory, ListsTheRegistrationsByKindThenOrder)
{
    TVfhSoDevicePaneFactory factory;
    RegisterAll(factory);
    const auto& list = factory.GetDescriptors();
    std::vector<std::pair<std::uint16_t, int>> seen;
    // Kind and order fold into one number, so kind 1 with order 12 reads 112; this stays
    // unambiguous while orders are below 100.
    for (const TDevicePaneDescriptor& d : list) seen.emplace_back(d.Descriptor->GetTypeId(), d.Kind * 100 + d.Order);
    const std::vector<std::pair<std::uint16_t, int>> expected = {
        {37, 1},    {261, 2},   {263, 3},   {264, 4},   {262, 101}, {97, 102},  {265, 103}, {85, 104},
        {81, 106},  {84, 107},  {144, 108}, {148, 109}, {48, 110},  {147, 112}, {770, 301}};
    EXPECT_EQ(seen, expected);
    // Spare capacity left over from growing the list fails here, even when the contents are right.
    EXPECT_EQ(list.capacity(), list.size());
}

TEST(PaneFactory, FindsAPanelByItsImageSizeInTheListsOrder)
{
    for (bool sorted : {false, true}) {
        TVfhSoDevicePaneFactory factory;
        RegisterAll(factory);
        // Called for its effect on the factory, the result being dropped: the lookups must answer
        // alike before and after the list has been asked for.
        if (sorted) factory.GetDescriptors();
        TDevicePaneDescriptor entry;
        // Asserted rather than expected, because the next line dereferences the descriptor this
        // call fills in.
        ASSERT_TRUE(factory.FindPanelByMemorySize(2728, entry));
        EXPECT_EQ(entry.Descriptor->GetTypeId(), 262) << "sorted " << sorted;
        ASSERT_TRUE(factory.FindPanelByMemorySize(6882, entry));
        EXPECT_EQ(entry.Descriptor->GetTypeId(), 85);
        EXPECT_FALSE(factory.FindPanelByMemorySize(0, entry));
        EXPECT_FALSE(factory.FindPanelByMemorySize(1, entry));
    }
}

TEST(PaneFactory, AReceiverIsNeverFoundBySize)
{
    TVfhSoDevicePaneFactory factory;
    // The same type registered as a receiver is passed over; as a panel it is found.
    factory.RegisterPane(1, {nullptr, &RecordCreate}, 85, 0);
    TDevicePaneDescriptor entry;
    EXPECT_FALSE(factory.FindPanelByMemorySize(6882, entry));
    // The receiver's entry stays registered under the same type and order, so the kind checked
    // below tells which of the two was found.
    factory.RegisterPane(1, {nullptr, &RecordCreate}, 85, 1);
    EXPECT_TRUE(factory.FindPanelByMemorySize(6882, entry));
    EXPECT_EQ(entry.Kind, 1);
}

class PaneFactoryCreate : public ServerFixture {};

TEST_F(PaneFactoryCreate, CreatesOnlyRegisteredTypesWithNoChannelChosen)
{
    TVfhSoDevicePaneFactory factory;
    RegisterAll(factory);
    TVpsApplication* application = &Root();
    // 768 has a descriptor but no pane.
    EXPECT_NE(GetDeviceDescriptor(768).GetTypeId(), 0);
    try {
        factory.CreatePane(768, *application);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Неизвестный тип устройства");
    }
    TDevicePaneDescriptor entry;
    EXPECT_FALSE(factory.FindByDeviceType(768, entry));
    EXPECT_TRUE(factory.FindByDeviceType(147, entry));
    EXPECT_EQ(entry.Order, 12);

    // The vector outlives a single test, so it is emptied for the comparison below to see this one
    // call alone.
    MadeWithChannel.clear();
    factory.CreatePane(85, *application);
    EXPECT_EQ(MadeWithChannel, std::vector<std::uint8_t>{vfhChannelNone});
}

} // namespace
} // namespace Vek::Testing
