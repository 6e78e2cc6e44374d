#pragma once
// Configuration files of the Tesolin panel (device type 147): the block
// versions a .dlc file holds, over the shapes the panel families share
// (Application/Files/PanelBlocks.h) and those of the radio panels
// (Application/Files/WirelessBlocks.h), with the Tesolin code tables, and
// their registration with the file reader.
#include "Application/Files/KeptBlocks.h"
#include "Application/Files/WirelessBlocks.h"
#include "Native/Tesolin/Application/Tesolin.h"

#include <array>

namespace Vek {

inline constexpr std::uint16_t VfhTesolinFileTypeId = 147;

using TVfhTesolinFamily = TVfhTesolinTraits;

// The radio panels' code numbering: protocols 0/4/5, reactions with the
// status type, and troubles (a code without a trouble, or past 17, drops the
// record).
inline constexpr const TVfhCaFileCodeTable& kVfhTesolinProtocols = kVfhWirelessProtocols;
inline constexpr const TVfhCaFileCodeTable& kVfhTesolinReactionTypes = kVfhWirelessReactionTypes;
inline constexpr TVfhCaFileCodeTable kVfhTesolinTroubles{kVfhWirelessTroubleCodes, kVfhWirelessTroubleValues, -1};

inline constexpr TVfhCaFileField kVfhTesolinTroubleReactionFields[] = {
    VfhKey("Output"), VfhCode("TroubleType", kVfhTesolinTroubles, true)};

template <>
struct TVfhPanelFileCodesOf<TVfhTesolinTraits> {
    static constexpr TVfhPanelFileCodes Codes{
        .TroubleReactionFields = kVfhTesolinTroubleReactionFields,
        .Troubles = &kVfhTesolinTroubles,
    };
};

#define VFH_TESOLIN_FILES "Vek.Hardware.CaTesolin.Files"

// The panel's settings, events delivery, GSM communicator and SIM cards, and
// the group and outputs that calls arm and trigger. Each version appends a
// field to the one before.
class TVfhCaTesolinFileBlockDeviceSettings : public TVfhCaWirelessFileBlockDeviceSettingsT<TVfhTesolinTraits> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockDeviceSettings, TVfhCaFileBlock, VFH_TESOLIN_FILES)
public:
    using TVfhCaWirelessFileBlockDeviceSettingsT::TVfhCaWirelessFileBlockDeviceSettingsT;

protected:
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaTesolinFileBlockDeviceSettings2 : public TVfhCaTesolinFileBlockDeviceSettings {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockDeviceSettings2, TVfhCaTesolinFileBlockDeviceSettings, VFH_TESOLIN_FILES)
public:
    using TVfhCaTesolinFileBlockDeviceSettings::TVfhCaTesolinFileBlockDeviceSettings;

protected:
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaTesolinFileBlockDeviceSettings3 : public TVfhCaTesolinFileBlockDeviceSettings2 {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockDeviceSettings3, TVfhCaTesolinFileBlockDeviceSettings2, VFH_TESOLIN_FILES)
public:
    using TVfhCaTesolinFileBlockDeviceSettings2::TVfhCaTesolinFileBlockDeviceSettings2;

protected:
    TVfhCaFileFields GetFields() const override;
};

// ---- radio devices

#define VFH_TESOLIN_EXPANSIONS(Name, Class, Kind, Max, ...)                                                         \
    class Name : public TVfhCaWirelessFileBlockExtensionsT<TVfhTesolinTraits, Class, TVfhWirelessKind::Kind, Max __VA_OPT__(,) __VA_ARGS__> { \
        VEK_CLASS_IN(Name, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES)                                       \
    public:                                                                                                          \
        using TVfhCaWirelessFileBlockExtensionsT::TVfhCaWirelessFileBlockExtensionsT;                                \
    };

VFH_TESOLIN_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsTavrik, TVfhTesolinExpansionTransmitterTavrik, Transmitter,
                       TVfhTesolinTraits::Transmitters)
VFH_TESOLIN_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsCorvand, TVfhTesolinExpansionKeyboardCorvand, KeyboardCorvand,
                       TVfhTesolinTraits::Keypads, kVfhWirelessCorvandFields, std::size(kVfhWirelessCorvandFields))
VFH_TESOLIN_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsMildrew, TVfhTesolinExpansionKeyboardMildrew, KeyboardMildrew,
                       TVfhTesolinTraits::Keypads, kVfhWirelessMildrewFields, std::size(kVfhWirelessMildrewFields))
VFH_TESOLIN_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsVesprin, TVfhTesolinExpansionVesprin, Ethernet,
                       TVfhTesolinTraits::EthernetModules, kVfhWirelessEthernetFields, 4)
VFH_TESOLIN_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsQuilmet, TVfhTesolinExpansionQuilmet, Wifi,
                       TVfhTesolinTraits::WifiModules, kVfhWirelessEthernetFields, std::size(kVfhWirelessEthernetFields))
VFH_TESOLIN_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsPendant, TVfhTesolinExpansionPendant, Pendant,
                       TVfhTesolinTraits::Pendants)
VFH_TESOLIN_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsSensorWireless, TVfhTesolinExpansionSensorWireless, Sensor,
                       TVfhTesolinTraits::SensorsWireless)
#undef VFH_TESOLIN_EXPANSIONS

// The later forms of the radio devices' blocks: each record, then the
// device's own account and factory-settings mark, which the first forms lost
// (a record begins with the device's type code, then its Id).
#define VFH_TESOLIN_KEPT_EXPANSIONS(Name, First, Class)                                                              \
    VFH_CA_FILE_BLOCK_CLASS(Name, First, VFH_TESOLIN_FILES, TVfhCaFileBlockModulesKeptOf<First, Class, 2>)
VFH_TESOLIN_KEPT_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsTavrik2, TVfhCaTesolinFileBlockExtensionsTavrik,
                            TVfhTesolinExpansionTransmitterTavrik)
VFH_TESOLIN_KEPT_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsCorvand2, TVfhCaTesolinFileBlockExtensionsCorvand,
                            TVfhTesolinExpansionKeyboardCorvand)
VFH_TESOLIN_KEPT_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsMildrew2, TVfhCaTesolinFileBlockExtensionsMildrew,
                            TVfhTesolinExpansionKeyboardMildrew)
VFH_TESOLIN_KEPT_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsVesprin2, TVfhCaTesolinFileBlockExtensionsVesprin,
                            TVfhTesolinExpansionVesprin)
VFH_TESOLIN_KEPT_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsQuilmet2, TVfhCaTesolinFileBlockExtensionsQuilmet,
                            TVfhTesolinExpansionQuilmet)
VFH_TESOLIN_KEPT_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsPendant2, TVfhCaTesolinFileBlockExtensionsPendant,
                            TVfhTesolinExpansionPendant)
VFH_TESOLIN_KEPT_EXPANSIONS(TVfhCaTesolinFileBlockExtensionsSensorWireless2,
                            TVfhCaTesolinFileBlockExtensionsSensorWireless, TVfhTesolinExpansionSensorWireless)
#undef VFH_TESOLIN_KEPT_EXPANSIONS

class TVfhCaTesolinFileBlockExtensionsPendantButton : public TVfhCaWirelessFileBlockPendantButtonsT<TVfhTesolinTraits> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockExtensionsPendantButton, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaWirelessFileBlockPendantButtonsT::TVfhCaWirelessFileBlockPendantButtonsT;
};

class TVfhCaTesolinFileBlockExtensionsKeyboardGroup : public TVfhCaWirelessFileBlockKeyboardGroupsT<TVfhTesolinTraits> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockExtensionsKeyboardGroup, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaWirelessFileBlockKeyboardGroupsT::TVfhCaWirelessFileBlockKeyboardGroupsT;
};

class TVfhCaTesolinFileBlockExtensionsSensorInputs
    : public TVfhCaWirelessFileBlockSensorItemsT<TVfhTesolinTraits, TVfhNativeDeviceItemInput, TVfhTesolinZone> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockExtensionsSensorInputs, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaWirelessFileBlockSensorItemsT::TVfhCaWirelessFileBlockSensorItemsT;
};

// The later forms: every zone's input and every output's relay, the panel's
// own and the sensors', by owner and Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaTesolinFileBlockExtensionsSensorInputs2, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES,
                        TVfhCaWirelessFileBlockBoundItemsT<TVfhTesolinTraits, TVfhNativeDeviceItemInput,
                                                           TVfhTesolinZone>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaTesolinFileBlockExtensionsSensorRelays2, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES,
                        TVfhCaWirelessFileBlockBoundItemsT<TVfhTesolinTraits, TVfhNativeDeviceItemRelay,
                                                           TVfhTesolinOutput>)

class TVfhCaTesolinFileBlockExtensionsSensorRelays
    : public TVfhCaWirelessFileBlockSensorItemsT<TVfhTesolinTraits, TVfhNativeDeviceItemRelay, TVfhTesolinOutput> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockExtensionsSensorRelays, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaWirelessFileBlockSensorItemsT::TVfhCaWirelessFileBlockSensorItemsT;
};

// ---- groups, outputs, phone numbers

class TVfhCaTesolinFileBlockGroups : public TVfhCaWirelessFileBlockGroupsT<TVfhTesolinTraits> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockGroups, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES)
public:
    using TVfhCaWirelessFileBlockGroupsT::TVfhCaWirelessFileBlockGroupsT;
};

class TVfhCaTesolinFileBlockMasterGroups : public TVfhCaPanelFileBlockMasterGroupsT<TVfhTesolinTraits> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockMasterGroups, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockMasterGroupsT::TVfhCaPanelFileBlockMasterGroupsT;
};

// The panel's outputs, found by Id or made: the block never deletes one.
class TVfhCaTesolinFileBlockOutputs : public TVfhCaFileBlockCycle {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockOutputs, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

// The later form of the outputs block: the same records, and the panel's
// outputs that no record names are deleted, as the user deleted them (the
// first form made every output of a new panel come back).
VFH_CA_FILE_BLOCK_CLASS(TVfhCaTesolinFileBlockOutputs2, TVfhCaTesolinFileBlockOutputs, VFH_TESOLIN_FILES,
                        TVfhCaFileBlockCollectedT<TVfhCaTesolinFileBlockOutputs, TVfhTesolinOutput>)

// Timing and signal of every output; a record naming no output of the panel
// refuses the file.
class TVfhCaTesolinFileBlockOutputParametersCustom
    : public TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, TVfhTesolinOutput> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockOutputParametersCustom, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaFileBlockRecordsOf::TVfhCaFileBlockRecordsOf;

protected:
    TVfhCaFileFields GetFields() const override { return kVfhPanelOutputParameterFields; }
    bool Has(TVfhTesolinOutput* output) const override { return output->Device == &GetDevice(); }
};

class TVfhCaTesolinFileBlockOutputReactionTroubles : public TVfhCaPanelFileBlockOutputReactionTroublesT<TVfhTesolinTraits> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockOutputReactionTroubles, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockOutputReactionTroublesT::TVfhCaPanelFileBlockOutputReactionTroublesT;
};

class TVfhCaTesolinFileBlockOutputReactionGroups
    : public TVfhCaPanelFileBlockOutputReactionsT<TVfhTesolinTraits, TVfhTesolinOutputReactionGroup, TVfhTesolinGroup,
                                                  kVfhPanelGroupReactionFields> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockOutputReactionGroups, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockOutputReactionsT::TVfhCaPanelFileBlockOutputReactionsT;
};

class TVfhCaTesolinFileBlockOutputReactionZones
    : public TVfhCaPanelFileBlockOutputReactionsT<TVfhTesolinTraits, TVfhTesolinOutputReactionZone, TVfhTesolinZone,
                                                  kVfhPanelZoneReactionFields> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockOutputReactionZones, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockOutputReactionsT::TVfhCaPanelFileBlockOutputReactionsT;
};

class TVfhCaTesolinFileBlockPhonesGsm
    : public TVfhCaPanelFileBlockPhonesT<TVfhTesolinPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, false> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockPhonesGsm, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

class TVfhCaTesolinFileBlockPhonesCallback
    : public TVfhCaPanelFileBlockPhonesT<TVfhTesolinPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, false> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockPhonesCallback, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

// The forms that keep each number's Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaTesolinFileBlockPhonesGsm2, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES,
                        TVfhCaPanelFileBlockPhonesT<TVfhTesolinPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, true>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaTesolinFileBlockPhonesCallback2, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES,
                        TVfhCaPanelFileBlockPhonesT<TVfhTesolinPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, true>)

// ---- users and zones

// The panel's users, replaced by the file's, with the phone rights of the
// users that have a phone number.
class TVfhCaTesolinFileBlockUsers : public TVfhCaWirelessFileBlockUsersT<TVfhTesolinTraits> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockUsers, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES)
public:
    using TVfhCaWirelessFileBlockUsersT::TVfhCaWirelessFileBlockUsersT;

protected:
    TVfhCaFileFields GetUserFields() const override;
};

// The first version lost which outputs a user controls: the second appends
// the outputs' control kind and the remote-control right.
class TVfhCaTesolinFileBlockUsers2 : public TVfhCaTesolinFileBlockUsers {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockUsers2, TVfhCaTesolinFileBlockUsers, VFH_TESOLIN_FILES)
public:
    using TVfhCaTesolinFileBlockUsers::TVfhCaTesolinFileBlockUsers;

protected:
    TVfhCaFileFields GetTailFields() const override;
};

// The third keeps the phone number of any user that has one (a user
// renumbered into or out of the first four places).
class TVfhCaTesolinFileBlockUsers3 : public TVfhCaTesolinFileBlockUsers2 {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockUsers3, TVfhCaTesolinFileBlockUsers2, VFH_TESOLIN_FILES)
public:
    using TVfhCaTesolinFileBlockUsers2::TVfhCaTesolinFileBlockUsers2;

protected:
    bool FlagsPhone() const override { return true; }
};

class TVfhCaTesolinFileBlockUserOutputControls
    : public TVfhCaPanelFileBlockUserControlsT<TVfhTesolinTraits, TVfhTesolinUserOutputControl, TVfhTesolinOutput,
                                               kVfhPanelUserOutputControlFields> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockUserOutputControls, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockUserControlsT::TVfhCaPanelFileBlockUserControlsT;
};

class TVfhCaTesolinFileBlockUserGroupControls
    : public TVfhCaPanelFileBlockUserControlsT<TVfhTesolinTraits, TVfhTesolinUserGroupControl, TVfhTesolinGroup,
                                               kVfhPanelUserGroupControlFields> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockUserGroupControls, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockUserControlsT::TVfhCaPanelFileBlockUserControlsT;
};

class TVfhCaTesolinFileBlockZones : public TVfhCaPanelFileBlockZonesT<TVfhTesolinTraits> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockZones, TVfhCaFileBlockCycleWithReplace, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockZonesT::TVfhCaPanelFileBlockZonesT;
};

class TVfhCaTesolinFileBlockZoneParametersArm
    : public TVfhCaPanelFileBlockZoneParametersT<TVfhTesolinTraits, TVfhTesolinZoneAttributesArm,
                                                 kVfhPanelZoneArmFields, 6> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockZoneParametersArm, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockZoneParametersT::TVfhCaPanelFileBlockZoneParametersT;
};

class TVfhCaTesolinFileBlockZoneParametersGeneric
    : public TVfhCaPanelFileBlockZoneParametersT<TVfhTesolinTraits, TVfhTesolinZoneAttributesCommon,
                                                 kVfhPanelZoneCommonFields, 3> {
    VEK_CLASS_IN(TVfhCaTesolinFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle, VFH_TESOLIN_FILES)
public:
    using TVfhCaPanelFileBlockZoneParametersT::TVfhCaPanelFileBlockZoneParametersT;
};

#undef VFH_TESOLIN_FILES

// Registers the 35 Tesolin block versions with the file reader for device
// type 147, in the order of the family's catalogue. Later calls do nothing.
void RegisterTesolinFileBlocks();

} // namespace Vek
