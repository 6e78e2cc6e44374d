#pragma once
// The domain model of the Zeltan control panel family (unit
// Vek.Hardware.Native.Zeltan.Application): the twin of the Cordane model with
// the Zeltan capacities and defaults of TVfhZeltanTraits. Nothing in the program
// makes these objects yet; the classes exist so the family can be completed
// on the Cordane pattern.
#include "Native/Conventional/Application/PanelFamily.h"

namespace Vek {

VFH_PANEL_FAMILY_FORWARD(Zeltan)

struct TVfhZeltanTraits {
    VFH_PANEL_FAMILY_TYPES(Zeltan)
    // No schedule: the panel's Schedule stays empty and is not an attribute.
    using Schedule = TVfaObject;
    using Holiday = TVfaObject;

    static constexpr const char* Unit = "Vek.Hardware.Native.Zeltan.Application";
    // The family has no device type code of its own in the descriptor table.
    static constexpr std::uint16_t PanelTypeId = 0;
    static constexpr std::int32_t PanelZones = 8;  // wired-zone module n: 8n+1 to 8n+8
    static constexpr std::int32_t LastZoneId = 64;
    static constexpr std::int32_t Groups = 16;
    static constexpr std::int32_t OrdinaryUsers = 250;          // special users 251 to 255 follow
    static constexpr std::int32_t RelayOutputOffset = 1;        // relay module n: 4n+1 to 4n+4
    static constexpr std::int32_t TransistorOutputOffset = 13;  // transistor module n: 8n+13 to 8n+20
    static constexpr bool HasSchedule = false;
    static constexpr bool GroupAutomatic = false;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesNone;
    static constexpr bool Sim2Installed = true;
    static constexpr bool KeypadFlags = false;
    static constexpr bool Zone2ForcedArm = false;
    static constexpr bool OrdinaryUserRights = false;
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "740318";
    static constexpr const char* SmsUsersCode = "213046";
    static constexpr TVfhPanelDefaultOutput DefaultOutputs[] = {
        {1, "", 13, false, false, 0, 0},
        {2, "", 4, false, false, 0, 0},
        {3, "", 7, false, false, 0, 0},
        {4, "", 2, false, false, 0, 0},
    };
};

VFH_PANEL_FAMILY_CLASSES(Zeltan)
VFH_PANEL_FAMILY_PANEL(Zeltan)

// Registers the metadata of every Zeltan class in a catalogue (the device model
// classes must be registered before). No pane does so yet.
void RegisterZeltanMetadata(TVfcMetadataCatalogue& catalogue);

} // namespace Vek
