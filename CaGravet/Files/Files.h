#pragma once
// Configuration files of the Gravet panel (device type 148): the block
// versions a .dlc file holds, over the shapes the panel families share
// (Application/Files/PanelBlocks.h) and those of the radio panels
// (Application/Files/WirelessBlocks.h), with the Gravet code tables, and
// their registration with the file reader.
#include "Application/Files/WirelessBlocks.h"
#include "Native/Gravet/Application/Gravet.h"

namespace Vek {

inline constexpr std::uint16_t VfhGravetFileTypeId = 148;

// The Gravet reading of the radio panels' numbering: the status output, code
// bytes read without their high bit, and a trouble or reaction code past the
// tables refusing the file. Protocols are the three-protocol list, calls and
// GSM flags the panel families'. A group past the panel's two refuses the
// file.
template <>
struct TVfhPanelFileCodesOf<TVfhGravetTraits> {
    static constexpr TVfhPanelFileCodes Codes{
        .Troubles = &kVfhWirelessTroubles,
        .ReactionTypes = &kVfhWirelessReactionTypes,
        .CodeMask = 0x7F,
        .RadioSlots = TVfhGravetTraits::SensorsWireless,
    };
};

#define VFH_GRAVET_FILES "Vek.Hardware.CaGravet.Files"

// ---- settings

// The panel's settings, events delivery, GSM communicator and SIM cards, and
// the group and outputs that calls arm and trigger (outputs by their through
// number); the second version appends the code page.
class TVfhCaGravetFileBlockDeviceSettings : public TVfhCaWirelessFileBlockDeviceSettingsT<TVfhGravetTraits> {
    VEK_CLASS_IN(TVfhCaGravetFileBlockDeviceSettings, TVfhCaFileBlock, VFH_GRAVET_FILES)
public:
    using TVfhCaWirelessFileBlockDeviceSettingsT::TVfhCaWirelessFileBlockDeviceSettingsT;

protected:
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaGravetFileBlockDeviceSettings2 : public TVfhCaGravetFileBlockDeviceSettings {
    VEK_CLASS_IN(TVfhCaGravetFileBlockDeviceSettings2, TVfhCaGravetFileBlockDeviceSettings, VFH_GRAVET_FILES)
public:
    using TVfhCaGravetFileBlockDeviceSettings::TVfhCaGravetFileBlockDeviceSettings;

protected:
    TVfhCaFileFields GetFields() const override;
};

// ---- radio devices: each record carries the device's firmware version

#define VFH_GRAVET_EXPANSIONS(Name, Class, Kind, Max, ...)                                                           \
    VFH_CA_FILE_BLOCK_CLASS(                                                                                         \
        Name, TVfhCaFileBlockCycleWithReplace, VFH_GRAVET_FILES,                                                     \
        TVfhCaWirelessFileBlockExtensionsT<TVfhGravetTraits, Class, TVfhWirelessKind::Kind, Max, __VA_ARGS__, true>)
VFH_GRAVET_EXPANSIONS(TVfhCaGravetFileBlockExtensionsTavrik, TVfhGravetExpansionTavrik, Transmitter,
                      TVfhGravetTraits::Transmitters, nullptr, 0)
VFH_GRAVET_EXPANSIONS(TVfhCaGravetFileBlockExtensionsPendant, TVfhGravetExpansionPendant, Pendant,
                      TVfhGravetTraits::Pendants, nullptr, 0)
VFH_GRAVET_EXPANSIONS(TVfhCaGravetFileBlockExtensionsVesprin, TVfhGravetExpansionVesprin, Ethernet,
                      TVfhGravetTraits::EthernetModules, kVfhWirelessEthernetFields, 4)
VFH_GRAVET_EXPANSIONS(TVfhCaGravetFileBlockExtensionsMildrew, TVfhGravetExpansionKeyboardMildrew, KeyboardMildrew,
                      TVfhGravetTraits::Keypads, kVfhWirelessMildrewFields, std::size(kVfhWirelessMildrewFields))
VFH_GRAVET_EXPANSIONS(TVfhCaGravetFileBlockExtensionsCorvand, TVfhGravetExpansionKeyboardCorvand, KeyboardCorvand,
                      TVfhGravetTraits::Keypads, kVfhWirelessCorvandFields, std::size(kVfhWirelessCorvandFields))
#undef VFH_GRAVET_EXPANSIONS

#define VFH_GRAVET_SENSORS(Name, Class, Kind)                                                                        \
    VFH_CA_FILE_BLOCK_CLASS(Name, TVfhCaFileBlockCycleWithReplace, VFH_GRAVET_FILES,                                 \
                            TVfhCaWirelessFileBlockExtensionsSensorT<TVfhGravetTraits, Class, TVfhWirelessKind::Kind, true>)
VFH_GRAVET_SENSORS(TVfhCaGravetFileBlockExtensionsSensorGeneric, TVfhGravetExpansionSensorGeneric, Sensor)
VFH_GRAVET_SENSORS(TVfhCaGravetFileBlockExtensionsSensorPentwick, TVfhGravetExpansionSensorPentwick, SensorValve)
VFH_GRAVET_SENSORS(TVfhCaGravetFileBlockExtensionsSensorRundell, TVfhGravetExpansionSensorRundell,
                   SensorArmConfirmation)
#undef VFH_GRAVET_SENSORS

VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockExtensionsPendantButton, TVfhCaFileBlockCycle, VFH_GRAVET_FILES,
                        TVfhCaWirelessFileBlockPendantButtonsT<TVfhGravetTraits>)
// The second names an output target by its sensor and Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockExtensionsPendantButton2, TVfhCaFileBlockCycle, VFH_GRAVET_FILES,
                        TVfhCaWirelessFileBlockPendantButtons2T<TVfhGravetTraits>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockExtensionsKeyboardGroup, TVfhCaFileBlockCycle, VFH_GRAVET_FILES,
                        TVfhCaWirelessFileBlockKeyboardGroupsT<TVfhGravetTraits>)

// ---- groups

class TVfhCaGravetFileBlockGroups : public TVfhCaWirelessFileBlockGroupsT<TVfhGravetTraits> {
    VEK_CLASS_IN(TVfhCaGravetFileBlockGroups, TVfhCaFileBlockCycleWithReplace, VFH_GRAVET_FILES)
public:
    using TVfhCaWirelessFileBlockGroupsT::TVfhCaWirelessFileBlockGroupsT;
};

VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockMasterGroups, TVfhCaFileBlockCycle, VFH_GRAVET_FILES,
                        TVfhCaPanelFileBlockMasterGroupsT<TVfhGravetTraits>)

// ---- outputs, named by their sensor's Id (-1: the panel's own) and Id

#define VFH_GRAVET_KEYED(Name, Meta, ...) VFH_CA_FILE_BLOCK_CLASS(Name, Meta, "Vek.Hardware.CaGravet.Files.Outputs", __VA_ARGS__)
VFH_GRAVET_KEYED(TVfhCaGravetFileBlockOutputs, TVfhCaFileBlockCycle,
                 TVfhCaWirelessFileBlockOutputsT<TVfhGravetTraits, TVfhWirelessOutputKey::OwnerAndId>)
VFH_GRAVET_KEYED(TVfhCaGravetFileBlockOutputParametersCustom, TVfhCaFileBlockCycle,
                 TVfhCaWirelessFileBlockOutputParametersT<TVfhGravetTraits, TVfhWirelessOutputKey::OwnerAndId>)
VFH_GRAVET_KEYED(TVfhCaGravetFileBlockOutputReactionTroubles, TVfhCaFileBlockCycleWithReplace,
                 TVfhCaWirelessFileBlockOutputReactionTroublesT<TVfhGravetTraits, TVfhWirelessOutputKey::OwnerAndId>)
VFH_GRAVET_KEYED(TVfhCaGravetFileBlockOutputReactionGroups, TVfhCaFileBlockCycleWithReplace,
                 TVfhCaWirelessFileBlockOutputReactionsT<TVfhGravetTraits, TVfhWirelessOutputKey::OwnerAndId,
                                                         TVfhGravetOutputReactionGroup, TVfhGravetGroup>)
VFH_GRAVET_KEYED(TVfhCaGravetFileBlockOutputReactionZones, TVfhCaFileBlockCycleWithReplace,
                 TVfhCaWirelessFileBlockOutputReactionsT<TVfhGravetTraits, TVfhWirelessOutputKey::OwnerAndId,
                                                         TVfhGravetOutputReactionZone, TVfhGravetZone>)
#undef VFH_GRAVET_KEYED

// ---- phone numbers

VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockPhonesGsm, TVfhCaFileBlockCycleWithReplace, VFH_GRAVET_FILES,
                        TVfhCaPanelFileBlockPhonesT<TVfhGravetPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, false>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockPhonesCallback, TVfhCaFileBlockCycleWithReplace, VFH_GRAVET_FILES,
                        TVfhCaPanelFileBlockPhonesT<TVfhGravetPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, false>)

// The forms that keep each number's Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockPhonesGsm2, TVfhCaFileBlockCycleWithReplace, VFH_GRAVET_FILES,
                        TVfhCaPanelFileBlockPhonesT<TVfhGravetPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, true>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockPhonesCallback2, TVfhCaFileBlockCycleWithReplace, VFH_GRAVET_FILES,
                        TVfhCaPanelFileBlockPhonesT<TVfhGravetPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, true>)


// ---- users and zones

// The panel's users with their cards and, for users 1 to 4, their phones.
class TVfhCaGravetFileBlockUsers : public TVfhCaWirelessFileBlockUsersT<TVfhGravetTraits> {
    VEK_CLASS_IN(TVfhCaGravetFileBlockUsers, TVfhCaFileBlockCycleWithReplace, VFH_GRAVET_FILES)
public:
    using TVfhCaWirelessFileBlockUsersT::TVfhCaWirelessFileBlockUsersT;

protected:
    TVfhCaFileFields GetUserFields() const override { return kVfhWirelessUserFields; }
};

// The second keeps the phone number of any user that has one, and the
// outputs' kind of control and the remote-control right, which the first
// lost.
class TVfhCaGravetFileBlockUsers2 : public TVfhCaGravetFileBlockUsers {
    VEK_CLASS_IN(TVfhCaGravetFileBlockUsers2, TVfhCaGravetFileBlockUsers, VFH_GRAVET_FILES)
public:
    using TVfhCaGravetFileBlockUsers::TVfhCaGravetFileBlockUsers;

protected:
    bool FlagsPhone() const override { return true; }
    TVfhCaFileFields GetTailFields() const override { return kVfhWirelessUserOutputsTail; }
};

VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockUserOutputControls, TVfhCaFileBlockCycle, VFH_GRAVET_FILES,
                        TVfhCaWirelessFileBlockUserOutputControlsT<TVfhGravetTraits>)
// The second names each output by its sensor and Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockUserOutputControls2, TVfhCaFileBlockCycle, VFH_GRAVET_FILES,
                        TVfhCaWirelessFileBlockUserOutputControls2T<TVfhGravetTraits>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockUserGroupControls, TVfhCaFileBlockCycle, VFH_GRAVET_FILES,
                        TVfhCaPanelFileBlockUserControlsT<TVfhGravetTraits, TVfhGravetUserGroupControl, TVfhGravetGroup, kVfhPanelUserGroupControlFields>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockZones, TVfhCaFileBlockCycleWithReplace, VFH_GRAVET_FILES,
                        TVfhCaPanelFileBlockZonesT<TVfhGravetTraits>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockZoneParametersArm, TVfhCaFileBlockCycle, VFH_GRAVET_FILES,
                        TVfhCaPanelFileBlockZoneParametersT<TVfhGravetTraits, TVfhGravetZoneAttributesArm, kVfhPanelZoneArmFields, 6>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaGravetFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle, VFH_GRAVET_FILES,
                        TVfhCaPanelFileBlockZoneParametersT<TVfhGravetTraits, TVfhGravetZoneAttributesCommon, kVfhPanelZoneCommonFields, 3>)

#undef VFH_GRAVET_FILES

// Registers the 32 Gravet block versions with the file reader for device
// type 148, in the order of the family's catalogue. Later calls do nothing.
void RegisterGravetFileBlocks();

} // namespace Vek
