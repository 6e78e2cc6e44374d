#pragma once
// A radio panel's group that no zone belongs to, written and read back
// through the family's generator and parser: the panel keeps its record and
// name, so a read keeps the group with its settings and every list and
// setting that names it, and writes the same image back. A group whose
// record and name are blank and that no zone names is none of the panel's.
// Model is the family's image model fixture (Generate, Parse, Group, User,
// All, InTransaction), W its traits.
#include <gtest/gtest.h>

#include <memory>

#include "Frameworks/Core/Rtl/Durations.h"
#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Conventional/Application/PanelImage.h"

namespace Vek::Testing {

inline TVfcDuration GroupSeconds(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Seconds); }

template <class Model, class W>
void ExpectAGroupWithoutZonesReadWhole(const TVfhImageTable& groups, const TVfhImageTable& names, std::int32_t id)
{
    Model m;
    m.InTransaction([&] {
        auto* c = m.Client;
        auto* group = m.Group(id);
        if (!group) group = W::Group::Create(c, m.Panel, id);
        group->Account = 4321;
        group->EnterTimeout = GroupSeconds(40);
        group->ExitTimeout = GroupSeconds(140);
        group->FireDelayedZoneTimeout = GroupSeconds(90);
        group->Name = "Store";
        c->UpdateInstance(group);
        auto* user = W::User::Create(c, m.Panel, 5);
        user->Code = "514273";
        user->SetGroupsControlType(c, vfhListOnlyListed);
        c->AddInstance(std::make_unique<typename W::UserGroupControl>(user, group));
        c->UpdateInstance(user);
        m.Panel->ArmGroupByCall = group;
        c->UpdateInstance(m.Panel);
    });
    for (auto* zone : m.template All<typename W::Zone>()) ASSERT_NE(zone->Group, m.Group(id));
    const auto image = m.Generate();

    Model back;
    back.Parse(image);
    auto* group = back.Group(id);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Account, 4321);
    EXPECT_EQ(group->EnterTimeout, GroupSeconds(40));
    EXPECT_EQ(group->ExitTimeout, GroupSeconds(140));
    EXPECT_EQ(group->FireDelayedZoneTimeout, GroupSeconds(90));
    EXPECT_EQ(group->Name, "Store");
    EXPECT_EQ(back.Panel->ArmGroupByCall, group);
    EXPECT_EQ(back.User(5)->GroupsControlType, vfhListOnlyListed);
    const auto listed = back.template All<typename W::UserGroupControl>();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->Group, group);
    EXPECT_EQ(back.Generate(), image);

    // Blank, with no zone of it: no group of the panel.
    auto blank = image;
    std::fill_n(blank.begin() + groups.Record(std::uint32_t(id)), groups.RecordSize, 0);
    std::fill_n(blank.begin() + names.Record(std::uint32_t(id)), names.RecordSize, 0);
    back.Parse(blank);
    EXPECT_EQ(back.Group(id), nullptr);
    EXPECT_EQ(back.Panel->ArmGroupByCall, nullptr);
}

} // namespace Vek::Testing
