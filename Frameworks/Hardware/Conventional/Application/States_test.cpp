/*
 * Checks registration, flag transitions and descriptor lookup, on the communicator classes and on
 * item classes declared here. The communicator tests need the program's registrations in place,
 * while the siren and panel tests make their own through the Once helpers before they create
 * states or read captions. Because the registries are shared by the whole process, the test
 * classes are kept apart in ancestry: a key for a common base would collide with the others.
 */
#include "Frameworks/Hardware/Conventional/Application/States.h"
#include "Frameworks/Hardware/Registration.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Conventional/Application/Communicators.h"

namespace Vek {
namespace {

// Item classes of these tests only, so their keys do not meet the program's.
class TTestSiren : public TVfhDeviceItem {
    VEK_CLASS(TTestSiren, TVfhDeviceItem)
};
// Descends from a keyed class, to show both that a key of its own is refused and that lookup
// reaches the ancestor's key.
class TTestLoudSiren : public TTestSiren {
    VEK_CLASS(TTestLoudSiren, TTestSiren)
};
class TTestPanel : public TVfhDeviceItem {
    VEK_CLASS(TTestPanel, TVfhDeviceItem)
};
class TTestPanelPart : public TTestPanel {
    VEK_CLASS(TTestPanelPart, TTestPanel)
};
// Never given a state key.
class TTestUnkeyed : public TVfhDeviceItem {
    VEK_CLASS(TTestUnkeyed, TVfhDeviceItem)
};

// Differs from the fallback caption, so a test can tell which source answered.
class TTestCaption : public TVfhEquipmentDescriptorCaption {
    VEK_CLASS(TTestCaption, TVfhEquipmentDescriptorCaption)
public:
    std::string GetCaption() const override { return "Сирена"; }
};

TEST(HardwareStates, ANewCommunicatorStateStartsUnknown)
{
    RegisterHardware();  // made at start-up already: a second call adds nothing
    TVfhCommunicatorEthernet ethernet;
    auto state = ethernet.CreateState();
    EXPECT_EQ(state->Flags(), 1u);
    EXPECT_EQ(state->Item(), &ethernet);
    EXPECT_FALSE(state->Is<TVfhCommunicatorGsmState>());

    auto* id = static_cast<TVfhStateDescriptorId*>(
        FindStateDescriptor(TVfhStateDescriptorId::StaticClassInfo(), TVfhCommunicatorGsm::StaticClassInfo()));
    EXPECT_EQ(id->Count(), 7u);
    ASSERT_NE(id->FindEntry(8), nullptr);
    EXPECT_STREQ(id->FindEntry(8)->Caption, "Низкий уровень сиграла");
    EXPECT_EQ(id->FindEntry(16)->ExcludedBy, VfhStateBit(3) | VfhStateBit(4) | VfhStateBit(8));
    // Code 5 falls in the gap between rows 4 and 8.
    EXPECT_EQ(id->FindEntry(5), nullptr);
    EXPECT_EQ(ethernet.GetSpecification()->EquipmentClass().Name(), std::string("TVfhCommunicatorEthernet"));
    // RegisterCommunicatorStates adds no caption descriptor and this item has no parent, so the
    // fallback applies.
    EXPECT_EQ(ethernet.Caption, "Оборудование");
}

TEST(HardwareStates, AGsmStateForgetsItsLevelOnlyWhenLeavingTheSilencingStates)
{
    TVfhCommunicatorGsm gsm;
    auto state = gsm.CreateState();
    ASSERT_TRUE(state->Is<TVfhCommunicatorGsmState>());
    auto& gsmState = static_cast<TVfhCommunicatorGsmState&>(*state);
    EXPECT_EQ(gsmState.Level, -113);

    // The fifth row goes from 16 + 256 = 272 to 4 + 256 = 260: bit 4 is dropped while bit 8 stays,
    // so Level resets although one flag is unchanged. The last row shows that leaving bit 8 alone
    // does not reset it.
    struct {
        std::uint32_t From, To;
        bool Reset;
    } const cases[] = {
        {VfhStateBit(16), VfhStateBit(2), true},
        {VfhStateBit(2), VfhStateBit(3), false},
        {VfhStateBit(3), VfhStateBit(16), false},  // still silenced
        {VfhStateBit(1), VfhStateBit(8), true},
        {VfhStateBit(4) | VfhStateBit(8), VfhStateBit(2) | VfhStateBit(8), true},
        {VfhStateBit(8), VfhStateBit(2), false},
    };
    for (const auto& c : cases) {
        gsmState.SetFlags(c.From);
        // Set after the move to From, so that a reset during that move cannot affect the result.
        // The value differs from -113, which makes a reset visible.
        gsmState.Level = -70;
        gsmState.SetFlags(c.To);
        EXPECT_EQ(gsmState.Flags(), c.To);
        EXPECT_EQ(gsmState.Level, c.Reset ? -113 : -70) << c.From << " -> " << c.To;
    }
}

// Registrations last as long as the process: a repeated run of the tests
// (--gtest_repeat) finds them made.
void RegisterSirensOnce()
{
    // The initialiser of a local static runs once; running the registration again would assert in
    // TVfhStateDescriptorKey::Create.
    static const bool registered = [] {
        // Count 2 without a table selects the four-row default, and the initial value 4 sets bit
        // 2.
        RegisterStateClass(TTestSiren::StaticClassInfo(), 2, nullptr, 4);
        return true;
    }();
    (void)registered;
}

void RegisterPanelsOnce()
{
    static const bool registered = [] {
        // Count 1 selects the three-row default, and the initial value 2 sets bit 1.
        RegisterStateClass(TTestPanel::StaticClassInfo(), 1, nullptr, 2);
        TVfhEquipmentSpecification::Register(
            std::make_unique<TVfhDeviceItemSpecification>(TTestPanel::StaticClassInfo()))
            ->Descriptors.Add(std::make_unique<TTestCaption>());
        // Holds no descriptors but is still needed: the search in the parent's class starts from
        // the item's own specification.
        TVfhEquipmentSpecification::Register(
            std::make_unique<TVfhDeviceItemSpecification>(TTestSiren::StaticClassInfo()));
        return true;
    }();
    (void)registered;
}

TEST(HardwareStates, KeysOfRelatedClassesAreRefused)
{
    RegisterSirensOnce();
    // The three calls try a descendant, an ancestor and the keyed class itself.
    EXPECT_THROW(TVfhStateDescriptorKey::Create(TTestLoudSiren::StaticClassInfo()), EAssertionFailed);
    EXPECT_THROW(TVfhStateDescriptorKey::Create(TVfhDeviceItem::StaticClassInfo()), EAssertionFailed);
    EXPECT_THROW(TVfhStateDescriptorKey::Create(TTestSiren::StaticClassInfo()), EAssertionFailed);

    // A descendant finds its ancestor's key; the default table 2 has four entries.
    TTestLoudSiren loud;
    auto state = loud.CreateState();
    EXPECT_EQ(state->Flags(), 4u);
    auto* id = static_cast<TVfhStateDescriptorId*>(
        FindStateDescriptor(TVfhStateDescriptorId::StaticClassInfo(), TTestLoudSiren::StaticClassInfo()));
    EXPECT_EQ(id->Count(), 4u);
    EXPECT_STREQ(id->Table()[3].Caption, "Неисправность");

    // The key's list refuses a second id descriptor.
    auto* key = static_cast<TVfhStateDescriptorKey*>(
        TVfhDescriptorClassKey::Find(*TVfhStateDescriptorKeyList::Instance(), TTestSiren::StaticClassInfo()));
    ASSERT_NE(key, nullptr);
    // Count 1 without a table is valid by itself, so the exception comes from the id descriptor
    // already in the list.
    EXPECT_THROW(TVfhStateDescriptorId::Create(*key, 1, 1), EAssertionFailed);

    // An item class without a key is a programming error.
    TTestUnkeyed unkeyed;
    // Neither this class nor an ancestor of it has a key, so the lookup finds nothing.
    EXPECT_THROW(unkeyed.CreateState(), EAssertionFailed);
}

TEST(HardwareStates, AnItemReadsItsParentsStateAndDescriptors)
{
    // Sirens get a specification here but no state key, which is enough because this test creates
    // no siren state.
    RegisterPanelsOnce();

    TTestPanel panel;
    auto panelState = panel.CreateState();
    // CreateState does not set State. Without this line GetParentState would answer 0 for the
    // part.
    panel.State = panelState.get();
    TTestPanelPart part;  // finds the panel's specification as its ancestor's
    part.Parent = &panel;
    // Found in the part's own step through the ancestor's specification, before Parent is
    // consulted.
    EXPECT_EQ(part.GetDefaultCaption(), "Сирена");
    // A siren's own class has no caption; as part of the panel it takes the panel's.
    TTestSiren siren;
    EXPECT_EQ(siren.GetDefaultCaption(), "Оборудование");
    siren.Parent = &panel;
    EXPECT_EQ(siren.GetDefaultCaption(), "Сирена");
    auto* parentDescriptor = static_cast<TVfhStateDescriptorParent*>(
        FindStateDescriptor(TVfhStateDescriptorParent::StaticClassInfo(), TTestPanelPart::StaticClassInfo()));
    // Moves the panel off its initial value 2, so the next check shows that the current flags are
    // read.
    panelState->SetFlags(VfhStateBit(2));
    EXPECT_EQ(parentDescriptor->GetParentState(&part), VfhStateBit(2));
    // The panel has no parent, which reads as 0.
    EXPECT_EQ(parentDescriptor->GetParentState(&panel), 0u);
}

} // namespace
} // namespace Vek
