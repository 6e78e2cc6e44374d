#pragma once
// The domain model of the Morvid control panel family (unit
// Vek.Hardware.Native.Morvid.Application): the twin of the Cordane model with
// the Morvid capacities and defaults of TVfhMorvidTraits. Nothing in the program
// makes these objects yet; the classes exist so the family can be completed
// on the Cordane pattern.
#include "Native/Conventional/Application/PanelFamily.h"

namespace Vek {

VFH_PANEL_FAMILY_FORWARD(Morvid)
VFH_PANEL_FAMILY_SCHEDULE_FORWARD(Morvid)

struct TVfhMorvidTraits {
    VFH_PANEL_FAMILY_TYPES(Morvid)
    VFH_PANEL_FAMILY_SCHEDULE_TYPES(Morvid)

    static constexpr const char* Unit = "Vek.Hardware.Native.Morvid.Application";
    // The family has no device type code of its own in the descriptor table.
    static constexpr std::uint16_t PanelTypeId = 0;
    static constexpr std::int32_t PanelZones = 4;  // wired-zone module n: 8n-3 to 8n+4
    static constexpr std::int32_t LastZoneId = 64;
    static constexpr std::int32_t Groups = 8;
    static constexpr std::int32_t OrdinaryUsers = 60;          // special users 61 to 65 follow
    static constexpr std::int32_t RelayOutputOffset = 3;       // relay module n: 4n+3 to 4n+6
    static constexpr std::int32_t TransistorOutputOffset = 7;  // transistor module n: 8n+7 to 8n+14
    static constexpr bool HasSchedule = true;
    static constexpr bool GroupAutomatic = true;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesGroups;
    static constexpr bool Sim2Installed = true;
    static constexpr bool KeypadFlags = false;
    static constexpr bool Zone2ForcedArm = true;
    static constexpr bool OrdinaryUserRights = true;
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "519364";
    static constexpr const char* SmsUsersCode = "213046";
    static constexpr TVfhPanelDefaultOutput DefaultOutputs[] = {
        {1, "Реле", 13, true, false, 0, 0}, {2, "ОК 1", 8, true, true, 120, 0},  {3, "ОК 2", 7, false, true, 120, 0},
        {4, "ОК 3", 13, true, false, 0, 0}, {5, "Сирена", 4, true, false, 0, 2}, {6, "LED", 13, true, false, 0, 0},
    };
};

VFH_PANEL_FAMILY_CLASSES(Morvid)
VFH_PANEL_FAMILY_SCHEDULE_CLASSES(Morvid)

class TVfhMorvid : public TVfhPanelT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvid, TVfhNativeDevice, TVfhMorvidTraits::Unit)
public:
    using TVfhPanelT::TVfhPanelT;

    // Three settings the panel carries beyond the Cordane ones; the program
    // only gives them their defaults.
    std::string AdditionalText;
    std::uint16_t AdditionalNumber = 32001;
    std::uint8_t AdditionalFlag = 1;

    static void RegisterAttributes(TVfcMetadataClass* c);
};

// Registers the metadata of every Morvid class in a catalogue (the device model
// classes must be registered before). No pane does so yet.
void RegisterMorvidMetadata(TVfcMetadataCatalogue& catalogue);

} // namespace Vek
