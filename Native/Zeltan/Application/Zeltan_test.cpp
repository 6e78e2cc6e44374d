/*
 * Checks what the shared panel templates produce for particular families. Each model test creates
 * a panel in a fresh TPanelModel, inside a transaction, and compares the stored instances with the
 * family's numbers and defaults. The Zeltan test goes on to add modules and links to the same
 * panel, so its later steps depend on the earlier ones. The last test looks at class information
 * instead, since names, parents and units come from a macro.
 */
#include "Native/Zeltan/Application/Zeltan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Morvid/Application/Morvid.h"

namespace Vek {
namespace {

using Testing::TPanelModel;

// Sorting makes the result independent of storage order. Duplicates are kept, so a comparison with
// Range fails on a repeated number as well as on a missing or extra one.
template <class T>
std::vector<std::int32_t> Ids(TPanelModel& m)
{
    std::vector<std::int32_t> ids;
    for (T* item : m.All<T>()) ids.push_back(item->Id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Both ends are included: Range(5, 8) gives 5, 6, 7, 8, and a low above high gives an empty list.
std::vector<std::int32_t> Range(std::int32_t low, std::int32_t high)
{
    std::vector<std::int32_t> values;
    for (std::int32_t v = low; v <= high; ++v) values.push_back(v);
    return values;
}

// Runs from the state of a new panel, through module numbering and zone lookup, to the free
// editing of an output's lists.
TEST(ZeltanModel, ANewPanelHasItsOwnCapacitiesAndNoSchedule)
{
    TPanelModel m;
    TVfhZeltan* panel = m.InTransaction([&] { return TVfhZeltan::Create(m.Client); });

    EXPECT_EQ(Ids<TVfhZeltanGroup>(m), Range(1, 16));
    EXPECT_EQ(Ids<TVfhZeltanOutput>(m), Range(1, 4));
    // Indexed by output number less one: output 3 reads types[2], which is 7. The table needs one
    // entry for each output the panel has of its own.
    const std::uint8_t types[] = {13, 4, 7, 2};
    for (auto* output : m.All<TVfhZeltanOutput>()) {
        EXPECT_EQ(output->Name, "Выход " + std::to_string(output->Id));
        EXPECT_EQ(output->ReactionType, types[output->Id - 1]);
    }
    // Has to be checked before the end of the test, where one such link is added by hand.
    EXPECT_EQ(m.All<TVfhZeltanOutputReactionGroup>().size(), 0u);
    // No ordinary user is expected, since the list must match the special users exactly.
    EXPECT_EQ(Ids<TVfhZeltanUser>(m), Range(251, 255));
    EXPECT_EQ(m.ById<TVfhZeltanUser>(251)->Code, "905162");
    EXPECT_EQ(m.ById<TVfhZeltanUser>(251)->Name, "Админ.");
    EXPECT_TRUE(m.ById<TVfhZeltanUser>(251)->AllowZonesBypass);
    const std::string engineer = m.ById<TVfhZeltanUser>(253)->Code;
    EXPECT_EQ(engineer.size(), 6u);
    EXPECT_NE(engineer, "519364");
    EXPECT_EQ(m.ById<TVfhZeltanUser>(253)->OutputsControlType, vfhListNone);

    EXPECT_EQ(Ids<TVfhZeltanZone>(m), Range(1, 8));
    // Indexed by zone number less one, so zone 1 expects 10 and zone 8 expects 4.
    const std::uint8_t zoneTypes[] = {10, 15, 12, 12, 12, 12, 12, 4};
    for (auto* zone : m.All<TVfhZeltanZone>()) {
        EXPECT_EQ(zone->ZoneType, zoneTypes[zone->Id - 1]) << zone->Id;
        EXPECT_EQ(zone->Device, panel);
        // Attributes is held as the base type; the cast proves that a new zone carries the common
        // set. The assertion ends the test on a null result, before the pointer is used.
        auto* attributes = dynamic_cast<TVfhZeltanZoneAttributesCommon*>(zone->Attributes);
        ASSERT_TRUE(attributes);
        EXPECT_FALSE(attributes->AllowForcedArm) << zone->Id;
    }
    // The family has no schedule class, so the pointer must stay null.
    EXPECT_EQ(panel->Schedule, nullptr);
    ASSERT_TRUE(panel->Line);
    EXPECT_EQ(panel->SmsUsersCode, "213046");

    auto* keypad = m.All<TVfhZeltanExpansionJorral>().front();
    // One check covers three flags: it fails if any of them is on.
    EXPECT_FALSE(keypad->AlarmBuzzerEnabled || keypad->ConnectionControlEnabled || keypad->ExitBuzzerEnabled);
    auto* gsm = m.All<TVfhZeltanExpansionNorvath>().front();
    EXPECT_EQ(gsm->Caption, "Модуль GSM/GPRS №1(Встроенный)");
    EXPECT_TRUE(gsm->Sim2->Enabled && gsm->Sim2->GprsAllowed);

    // Numbering of the modules' outputs and zones.
    auto* relay =
        m.InTransaction([&] { return TVfhZeltanExpansion::Create<TVfhZeltanExpansionPardel>(m.Client, panel, 1); });
    auto* transistor =
        m.InTransaction([&] { return TVfhZeltanExpansion::Create<TVfhZeltanExpansionMirvane>(m.Client, panel, 1); });
    // Outputs are told apart by their Device. The panel's own four match neither module and land
    // in no list.
    std::vector<std::int32_t> relayOutputs, transistorOutputs;
    for (auto* output : m.All<TVfhZeltanOutput>()) {
        if (output->Device == relay) relayOutputs.push_back(output->Id);
        if (output->Device == transistor) transistorOutputs.push_back(output->Id);
    }
    std::sort(relayOutputs.begin(), relayOutputs.end());
    std::sort(transistorOutputs.begin(), transistorOutputs.end());
    // Relay module 1 starts at 4*1+1 = 5 and transistor module 1 at 8*1+13 = 21; a wrong offset in
    // the traits shows up here.
    EXPECT_EQ(relayOutputs, Range(5, 8));
    EXPECT_EQ(transistorOutputs, Range(21, 28));

    auto* wired =
        m.InTransaction([&] { return TVfhZeltanExpansion::Create<TVfhZeltanExpansionLormand>(m.Client, panel, 1); });
    TVfhNativeDevice* device = nullptr;
    // Zones 9 and 8 are the two sides of the border between module 1 and the panel. The same
    // variable receives both answers, so the second check also shows that it is overwritten.
    EXPECT_TRUE(TVfhZeltanZone::FindManagingDevice(m.Client, panel, 9, device));
    EXPECT_EQ(device, wired);
    EXPECT_TRUE(TVfhZeltanZone::FindManagingDevice(m.Client, panel, 8, device));
    EXPECT_EQ(device, panel);
    // Zone 17 is the first of module 2 (8*2+1), which was not created.
    EXPECT_FALSE(TVfhZeltanZone::HasManagingDevice(m.Client, panel, 17));
    EXPECT_THROW(TVfhZeltanZone::GetManagingDevice(m.Client, panel, 17), EAssertionFailed);
    // The panel is no zone's device in this call: asking for the zone panel of the panel itself
    // raises.
    EXPECT_THROW(TVfhZeltanZone::GetZonePanel(panel), EAssertionFailed);

    // Outputs have no rules: the list kinds are plain values.
    TVfhZeltanOutput* first = m.ById<TVfhZeltanOutput>(1);
    // The storage takes ownership of the link through the unique_ptr. It is added first, so that
    // the edits below have something they could wrongly remove.
    m.InTransaction([&] {
        m.Client->AddInstance(std::make_unique<TVfhZeltanOutputReactionGroup>(first, m.ById<TVfhZeltanGroup>(1)));
    });
    m.SetInt(first, "ReactionGroupsType", vfhListAll);
    m.SetInt(first, "ReactionType", 7);
    EXPECT_EQ(first->ReactionType, 7);
    EXPECT_EQ(first->ReactionGroupsType, vfhListAll);
    // The link survives both the new list kind and the change of type from 13 to 7.
    EXPECT_EQ(m.All<TVfhZeltanOutputReactionGroup>().size(), 1u);
}

// Both panels live in one model. The counts do not mix, because All and ById select by class and
// each family has its own.
TEST(MorvidModel, ANewPanelDiffersFromTheCordaneOneOnlyWhereItShould)
{
    TPanelModel m;
    TVfhMorvid* panel = m.InTransaction([&] { return TVfhMorvid::Create(m.Client); });
    TVfhCordane* cordane = m.InTransaction([&] { return TVfhCordane::Create(m.Client); });

    EXPECT_EQ(panel->AdditionalText, "");
    EXPECT_EQ(panel->AdditionalNumber, 32001);
    EXPECT_EQ(panel->AdditionalFlag, 1);
    // Reads the same value through the metadata attribute, which shows that the attribute is bound
    // to the field.
    EXPECT_EQ(m.Attribute(panel, "AdditionalNumber")->ReadFor(m.Client, panel).ToInteger(), 32001);
    EXPECT_EQ(Ids<TVfhMorvidGroup>(m), Range(1, 8));
    EXPECT_EQ(Ids<TVfhMorvidOutput>(m), Range(1, 6));
    EXPECT_EQ(m.All<TVfhMorvidOutputReactionGroup>().size(), 5u);
    EXPECT_EQ(Ids<TVfhMorvidUser>(m), Range(61, 65));
    // Compared with the Cordane user and not with a literal, so the test holds that the two
    // families agree, whatever the value is.
    EXPECT_EQ(m.ById<TVfhMorvidUser>(63)->Code, m.ById<TVfhCordaneUser>(63)->Code);
    ASSERT_TRUE(panel->Schedule);
    EXPECT_EQ(panel->Schedule->ExitTimeoutBeforeAutoArm, cordane->Schedule->ExitTimeoutBeforeAutoArm);

    auto* zone2 = m.ById<TVfhMorvidZone>(2);
    // The cast is unchecked and relies on zone 2 carrying the common set, as new zones do.
    EXPECT_TRUE(static_cast<TVfhMorvidZoneAttributesCommon*>(zone2->Attributes)->AllowForcedArm);
    auto* keypad = m.All<TVfhMorvidExpansionJorral>().front();
    EXPECT_FALSE(keypad->AlarmBuzzerEnabled || keypad->ConnectionControlEnabled || keypad->ExitBuzzerEnabled);
    auto* gsm = m.All<TVfhMorvidExpansionNorvath>().front();
    EXPECT_TRUE(gsm->Sim2->Enabled && gsm->Sim2->GprsAllowed);
    // The second SIM is one of the intended differences: on for Morvid, off for Cordane.
    EXPECT_FALSE(m.All<TVfhCordaneExpansionNorvath>().front()->Sim2->Enabled);

    // Only the groups list kind keeps its rule.
    TVfhMorvidOutput* relay = m.ById<TVfhMorvidOutput>(1);
    // Gives output 1 a zone link, so that the type change below can be seen to leave zone lists
    // alone.
    m.InTransaction([&] { m.Client->AddInstance(std::make_unique<TVfhMorvidOutputReactionZone>(relay, zone2)); });
    m.SetInt(relay, "ReactionType", 7);
    EXPECT_EQ(relay->ReactionZonesType, vfhListAll);
    EXPECT_EQ(m.All<TVfhMorvidOutputReactionZone>().size(), 1u);
    // Setting the groups list to none removes the output's group links: five existed in the new
    // panel, and the one belonging to output 1 goes, leaving four.
    m.SetInt(relay, "ReactionGroupsType", vfhListNone);
    EXPECT_EQ(m.All<TVfhMorvidOutputReactionGroup>().size(), 4u);
}

// The family classes are generated from one declaration: each must still carry
// its own name, its place in the class tree and its family's unit.
TEST(PanelFamilies, EveryClassCarriesItsNameParentAndUnit)
{
    // A sample across three families, chosen to cover different kinds of parent: a device, a
    // module, a phone number, an attribute set and plain objects.
    const struct {
        const ClassInfo& Class;
        const char* Name;
        const char* Parent;
        const char* Unit;
    } classes[] = {
        {TVfhZeltan::StaticClassInfo(), "TVfhZeltan", "TVfhNativeDevice", TVfhZeltanTraits::Unit},
        {TVfhZeltanExpansionJorral::StaticClassInfo(), "TVfhZeltanExpansionJorral", "TVfhZeltanExpansion",
         TVfhZeltanTraits::Unit},
        {TVfhZeltanExpansionNorvathSim::StaticClassInfo(), "TVfhZeltanExpansionNorvathSim", "TVfaDomainObject",
         TVfhZeltanTraits::Unit},
        {TVfhZeltanPhoneNumberSms::StaticClassInfo(), "TVfhZeltanPhoneNumberSms", "TVfhNativeDevicePhoneNumber",
         TVfhZeltanTraits::Unit},
        {TVfhZeltanZoneAttributesArm::StaticClassInfo(), "TVfhZeltanZoneAttributesArm", "TVfhZeltanZoneAttributes",
         TVfhZeltanTraits::Unit},
        {TVfhMorvid::StaticClassInfo(), "TVfhMorvid", "TVfhNativeDevice", TVfhMorvidTraits::Unit},
        {TVfhMorvidScheduleHoliday::StaticClassInfo(), "TVfhMorvidScheduleHoliday", "TVfaObject",
         TVfhMorvidTraits::Unit},
        {TVfhMorvidUserOutputControl::StaticClassInfo(), "TVfhMorvidUserOutputControl", "TVfaObject",
         TVfhMorvidTraits::Unit},
        {TVfhCordaneExpansionMirvane::StaticClassInfo(), "TVfhCordaneExpansionMirvane", "TVfhCordaneExpansion",
         TVfhCordaneTraits::Unit},
        {TVfhCordaneZone::StaticClassInfo(), "TVfhCordaneZone", "TVfhNativeDeviceItem", TVfhCordaneTraits::Unit},
    };
    for (const auto& c : classes) {
        EXPECT_STREQ(c.Class.Name(), c.Name);
        // A missing parent ends the test here, before the next line calls Name on it.
        ASSERT_TRUE(c.Class.Parent()) << c.Name;
        EXPECT_STREQ(c.Class.Parent()->Name(), c.Parent) << c.Name;
        EXPECT_STREQ(c.Class.UnitName(), c.Unit) << c.Name;
    }
    // The table takes its expected units from the traits, so a wrong text there would match
    // itself; these literals pin it for two families.
    EXPECT_STREQ(TVfhZeltanTraits::Unit, "Vek.Hardware.Native.Zeltan.Application");
    EXPECT_STREQ(TVfhMorvidTraits::Unit, "Vek.Hardware.Native.Morvid.Application");

    // A module made from a family class still takes the shape's constructors.
    TPanelModel m;
    TVfhMorvid* panel = m.InTransaction([&] { return TVfhMorvid::Create(m.Client); });
    auto* relay =
        m.InTransaction([&] { return TVfhMorvidExpansion::Create<TVfhMorvidExpansionPardel>(m.Client, panel, 1); });
    // Asks the object for its own class, not the static type. The std::string makes this a
    // comparison of text; two char pointers would be compared by address.
    EXPECT_EQ(relay->GetClassInfo().Name(), std::string("TVfhMorvidExpansionPardel"));
}

} // namespace
} // namespace Vek
