#pragma once
// The default-value routines the Farrin model shares with the model-only
// Brenvic classes, which mirror it: a user's rights by number, a zone's
// attributes object by type, and the outputs, users and zones of a new panel.
#include <cstdint>
#include <memory>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Panels.h"

namespace Vek::VfhFarrinDefaults {

inline constexpr std::int32_t Admin = 9;
inline constexpr std::int32_t Engineer = 10;
// The codes a new panel's administrator and engineer are given.
inline constexpr const char* AdminCode = "905162";
inline constexpr const char* EngineerCode = "640259";

// Captions and rights by number: the administrator (9) has every right and
// controls every output, the engineer (10) none; the others the ordinary
// rights and no outputs. A user class without a zone-bypass right has none.
template <class User>
void ApplyUserDefaults(User& user)
{
    const bool admin = user.Id == Admin;
    const bool engineer = user.Id == Engineer;
    if (admin) user.Caption = "Админ.";
    if (engineer) user.Caption = "Инженер";
    user.AllowArm = user.AllowBurglaryAlarmCancel = user.AllowDisarm = user.AllowFireAlarmCancel = user.GroupControl =
        !engineer;
    user.AllowCommandMode = user.AllowSystemAlarmCancel = user.AllowUnderDuressCode = admin;
    if constexpr (requires { user.AllowZonesBypass; }) user.AllowZonesBypass = admin;
    user.OutputsControlType = admin ? vfhListAll : vfhListNone;
    user.Code.clear();
    user.CardCode.clear();
}

// Gives the zone a new attributes object of its type's class (arm zones their
// own, every other type the common one with the type's flags) and deletes the
// old one; a zone that has one and keeps its type is left alone.
template <class Zone, class Arm, class Common>
void SetZoneType(TVfcStorageAbstractClient* client, Zone& zone, std::uint8_t value)
{
    if (value == zone.ZoneType && zone.Attributes) return;
    zone.ZoneType = value;
    auto* old = zone.Attributes;
    if (value == VfhZoneTypeArm) {
        zone.Attributes = client->AddInstance(std::make_unique<Arm>());
    } else {
        auto common = std::make_unique<Common>();
        common->AllowForcedArm = value == VfhZoneTypeCorridor;
        common->EnableAlarmsOverflowCounter = value != VfhZoneTypePanicButton;
        zone.Attributes = client->AddInstance(std::move(common));
    }
    client->UpdateInstance(&zone);
    if (old) client->DeleteInstance(old);
}

// Outputs 1-3 (beacon, alarm in zones, trouble) reacting to the group, the
// administrator and the engineer with their codes, and zones 1-3 (entry/exit,
// corridor, 24-hour).
template <class Output, class User, class Zone, class Panel>
void CreateDefaultItems(TVfcStorageAbstractClient* client, Panel* panel)
{
    constexpr std::uint8_t outputTypes[] = {3, 0, 1};
    for (std::int32_t id = 1; id <= 3; ++id) {
        Output* output = Output::Create(client, panel, id, outputTypes[id - 1]);
        output->ReactionGroupType = true;
        // "Неисправность" keeps no group flag on the panel.
        if constexpr (requires { Output::Kept(std::uint8_t{}); }) VfhSettleUnkept(client, *output);
        client->UpdateInstance(output);
    }
    for (std::int32_t id : {Admin, Engineer}) {
        User* user = User::Create(client, panel, id);
        user->Code = id == Admin ? AdminCode : EngineerCode;
        client->UpdateInstance(user);
    }
    constexpr std::uint8_t zoneTypes[] = {10, VfhZoneTypeCorridor, 4};
    for (std::int32_t id = 1; id <= 3; ++id) Zone::Create(client, panel, id, zoneTypes[id - 1]);
}

} // namespace Vek::VfhFarrinDefaults
