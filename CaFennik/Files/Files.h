#pragma once
// Configuration files of the Fennik panel (device type 144): the block
// versions a .dlc file holds, over the shapes the panel families share
// (Application/Files/PanelBlocks.h) and those of the radio panels
// (Application/Files/WirelessBlocks.h), with the Fennik code tables, and
// their registration with the file reader.
#include "Application/Files/WirelessBlocks.h"
#include "Native/Fennik/Application/Fennik.h"

namespace Vek {

inline constexpr std::uint16_t VfhFennikFileTypeId = 144;

// The Fennik reading of the radio panels' numbering: no status output (a
// status code reads as "Отключен"), and a trouble or reaction code past the
// tables refuses the file. Protocols are the four-protocol list, calls and
// GSM flags the panel families'. A group past the panel's one refuses the
// file.
template <>
struct TVfhPanelFileCodesOf<TVfhFennikTraits> {
    static constexpr TVfhPanelFileCodes Codes{
        .Troubles = &kVfhWirelessTroubles,
        .ReactionTypes = &kVfhWirelessReactionTypesNoStatus,
        .RadioSlots = TVfhFennikTraits::SensorsWireless,
    };
};

#define VFH_FENNIK_FILES "Vek.Hardware.CaFennik.Files"
#define VFH_FENNIK_OUTPUTS "Vek.Hardware.CaFennik.Files.Outputs"

// ---- settings

// The panel's settings, events delivery, GSM communicator and SIM cards; each
// version appends to the one before: the firmware download and the cloud
// server, the internet protocol, the alarm cancel, SMS limit and the group and
// output that calls arm and trigger, the arm-confirmation output, the code
// page.
class TVfhCaFennikFileBlockDeviceSettings : public TVfhCaWirelessFileBlockDeviceSettingsT<TVfhFennikTraits> {
    VEK_CLASS_IN(TVfhCaFennikFileBlockDeviceSettings, TVfhCaFileBlock, VFH_FENNIK_FILES)
public:
    using TVfhCaWirelessFileBlockDeviceSettingsT::TVfhCaWirelessFileBlockDeviceSettingsT;

protected:
    TVfhCaFileFields GetFields() const override;
    // The download address as the panel takes it ("ftp://").
    void ReadHeld(const TVfhCaFileField& field, const TVfcDataContainer& value) override;
};

#define VFH_FENNIK_SETTINGS(Name, Base)                                                                              \
    class Name : public Base {                                                                                       \
        VEK_CLASS_IN(Name, Base, VFH_FENNIK_FILES)                                                                   \
    public:                                                                                                          \
        using Base::Base;                                                                                            \
                                                                                                                     \
    protected:                                                                                                       \
        TVfhCaFileFields GetFields() const override;                                                                 \
    };
VFH_FENNIK_SETTINGS(TVfhCaFennikFileBlockDeviceSettings2, TVfhCaFennikFileBlockDeviceSettings)
VFH_FENNIK_SETTINGS(TVfhCaFennikFileBlockDeviceSettings3, TVfhCaFennikFileBlockDeviceSettings2)
VFH_FENNIK_SETTINGS(TVfhCaFennikFileBlockDeviceSettings4, TVfhCaFennikFileBlockDeviceSettings3)
VFH_FENNIK_SETTINGS(TVfhCaFennikFileBlockDeviceSettings5, TVfhCaFennikFileBlockDeviceSettings4)
VFH_FENNIK_SETTINGS(TVfhCaFennikFileBlockDeviceSettings6, TVfhCaFennikFileBlockDeviceSettings5)
#undef VFH_FENNIK_SETTINGS

// ---- radio devices

// A keypad's three flags, its group and indication time; the second Corvand
// version adds the panic and fire buttons.
inline constexpr TVfhCaFileField kVfhFennikKeypadFields[] = {
    VfhField("AlarmBuzzerEnabled"), VfhField("ConnectionControlEnabled"), VfhField("ExitBuzzerEnabled"),
    VfhKey("Group"),                VfhField("IndicationTimeout"),        VfhField("ButtonPanicEnabled"),
    VfhField("ButtonFireEnabled"),
};

template <class T, TVfhWirelessKind Kind, std::int32_t Max, std::size_t Count = 0>
using TVfhCaFennikFileBlockExtensions =
    TVfhCaWirelessFileBlockExtensionsT<TVfhFennikTraits, T, Kind, Max, kVfhFennikKeypadFields, Count>;
template <class T, TVfhWirelessKind Kind>
using TVfhCaFennikFileBlockExtensionsSensor = TVfhCaWirelessFileBlockExtensionsSensorT<TVfhFennikTraits, T, Kind>;

#define VFH_FENNIK_EXPANSIONS(Name, Class, Kind, Max, Count)                                                         \
    VFH_CA_FILE_BLOCK_CLASS(Name, TVfhCaFileBlockCycleWithReplace, VFH_FENNIK_FILES,                                 \
                            TVfhCaFennikFileBlockExtensions<Class, TVfhWirelessKind::Kind, Max, Count>)
VFH_FENNIK_EXPANSIONS(TVfhCaFennikFileBlockExtensionsTavrik, TVfhFennikExpansionTavrik, Transmitter,
                      TVfhFennikTraits::Transmitters, 0)
VFH_FENNIK_EXPANSIONS(TVfhCaFennikFileBlockExtensionsPendant, TVfhFennikExpansionPendant, Pendant,
                      TVfhFennikTraits::Pendants, 0)
VFH_FENNIK_EXPANSIONS(TVfhCaFennikFileBlockExtensionsMildrew, TVfhFennikExpansionKeyboardMildrew, KeyboardMildrew,
                      TVfhFennikTraits::Keypads, 5)
VFH_FENNIK_EXPANSIONS(TVfhCaFennikFileBlockExtensionsCorvand, TVfhFennikExpansionKeyboardCorvand, KeyboardCorvand,
                      TVfhFennikTraits::Keypads, 5)
#undef VFH_FENNIK_EXPANSIONS

// The first version lost the panic and fire buttons: the second keeps them.
class TVfhCaFennikFileBlockExtensionsCorvand2 : public TVfhCaFennikFileBlockExtensionsCorvand {
    VEK_CLASS_IN(TVfhCaFennikFileBlockExtensionsCorvand2, TVfhCaFennikFileBlockExtensionsCorvand, VFH_FENNIK_FILES)
public:
    using TVfhCaFennikFileBlockExtensionsCorvand::TVfhCaFennikFileBlockExtensionsCorvand;

protected:
    TVfhCaFileFields GetExpansionFields() const override { return kVfhFennikKeypadFields; }
};

#define VFH_FENNIK_SENSORS(Name, Class, Kind)                                                                        \
    VFH_CA_FILE_BLOCK_CLASS(Name, TVfhCaFileBlockCycleWithReplace, VFH_FENNIK_FILES,                                 \
                            TVfhCaFennikFileBlockExtensionsSensor<Class, TVfhWirelessKind::Kind>)
VFH_FENNIK_SENSORS(TVfhCaFennikFileBlockExtensionsSensorGeneric, TVfhFennikExpansionSensorGeneric, Sensor)
VFH_FENNIK_SENSORS(TVfhCaFennikFileBlockExtensionsSensorPentwick, TVfhFennikExpansionSensorPentwick, SensorValve)
VFH_FENNIK_SENSORS(TVfhCaFennikFileBlockExtensionsSensorRundell, TVfhFennikExpansionSensorRundell,
                   SensorArmConfirmation)
#undef VFH_FENNIK_SENSORS

VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockExtensionsPendantButton, TVfhCaFileBlockCycle, VFH_FENNIK_FILES,
                        TVfhCaWirelessFileBlockPendantButtonsT<TVfhFennikTraits>)
// The second names an output target by its sensor and Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockExtensionsPendantButton2, TVfhCaFileBlockCycle, VFH_FENNIK_FILES,
                        TVfhCaWirelessFileBlockPendantButtons2T<TVfhFennikTraits>)

// ---- groups

class TVfhCaFennikFileBlockGroups : public TVfhCaWirelessFileBlockGroupsT<TVfhFennikTraits> {
    VEK_CLASS_IN(TVfhCaFennikFileBlockGroups, TVfhCaFileBlockCycleWithReplace, VFH_FENNIK_FILES)
public:
    using TVfhCaWirelessFileBlockGroupsT::TVfhCaWirelessFileBlockGroupsT;
};

VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockMasterGroups, TVfhCaFileBlockCycle, VFH_FENNIK_FILES,
                        TVfhCaPanelFileBlockMasterGroupsT<TVfhFennikTraits>)

// ---- outputs: the first versions name an output by its Id alone, which the
// sensors repeat (the lowest through number of that Id is taken back); the
// second by its sensor's Id (-1: the panel's own) and Id.

#define VFH_FENNIK_KEYED(Name, Meta, Key, ...) VFH_CA_FILE_BLOCK_CLASS(Name, Meta, VFH_FENNIK_OUTPUTS, __VA_ARGS__)
#define VFH_FENNIK_OUTPUT_BLOCKS(Suffix, Key)                                                                        \
    VFH_FENNIK_KEYED(TVfhCaFennikFileBlockOutputs##Suffix, TVfhCaFileBlockCycle, Key,                               \
                     TVfhCaWirelessFileBlockOutputsT<TVfhFennikTraits, Key>)                                         \
    VFH_FENNIK_KEYED(TVfhCaFennikFileBlockOutputParametersCustom##Suffix, TVfhCaFileBlockCycle, Key,                \
                     TVfhCaWirelessFileBlockOutputParametersT<TVfhFennikTraits, Key>)                                \
    VFH_FENNIK_KEYED(TVfhCaFennikFileBlockOutputReactionTroubles##Suffix, TVfhCaFileBlockCycleWithReplace, Key,     \
                     TVfhCaWirelessFileBlockOutputReactionTroublesT<TVfhFennikTraits, Key>)                          \
    VFH_FENNIK_KEYED(TVfhCaFennikFileBlockOutputReactionGroups##Suffix, TVfhCaFileBlockCycleWithReplace, Key,       \
                     TVfhCaWirelessFileBlockOutputReactionsT<TVfhFennikTraits, Key, TVfhFennikOutputReactionGroup,   \
                                                             TVfhFennikGroup>)                                       \
    VFH_FENNIK_KEYED(TVfhCaFennikFileBlockOutputReactionZones##Suffix, TVfhCaFileBlockCycleWithReplace, Key,        \
                     TVfhCaWirelessFileBlockOutputReactionsT<TVfhFennikTraits, Key, TVfhFennikOutputReactionZone,    \
                                                             TVfhFennikZone>)
VFH_FENNIK_OUTPUT_BLOCKS(, TVfhWirelessOutputKey::Id)
VFH_FENNIK_OUTPUT_BLOCKS(2, TVfhWirelessOutputKey::OwnerAndId)
#undef VFH_FENNIK_OUTPUT_BLOCKS
#undef VFH_FENNIK_KEYED

// ---- phone numbers

VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockPhonesGsm, TVfhCaFileBlockCycleWithReplace, VFH_FENNIK_FILES,
                        TVfhCaPanelFileBlockPhonesT<TVfhFennikPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, false>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockPhonesCallback, TVfhCaFileBlockCycleWithReplace, VFH_FENNIK_FILES,
                        TVfhCaPanelFileBlockPhonesT<TVfhFennikPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, false>)

// The forms that keep each number's Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockPhonesGsm2, TVfhCaFileBlockCycleWithReplace, VFH_FENNIK_FILES,
                        TVfhCaPanelFileBlockPhonesT<TVfhFennikPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, true>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockPhonesCallback2, TVfhCaFileBlockCycleWithReplace, VFH_FENNIK_FILES,
                        TVfhCaPanelFileBlockPhonesT<TVfhFennikPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, true>)

// The SMS numbers of older files, read only: record n is the phone number of
// user n (one without a user or a phone number is read and dropped). Nothing
// is written: the users block holds the numbers now.
class TVfhCaFennikFileBlockPhonesSms : public TVfhCaFileBlockCycle {
    VEK_CLASS_IN(TVfhCaFennikFileBlockPhonesSms, TVfhCaFileBlockCycle, VFH_FENNIK_FILES)
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;

private:
    std::int32_t FNextUser = 1;
};

// Written empty, so that a file of this program has its older SMS block
// passed over.
class TVfhCaFennikFileBlockPhonesSms2 : public TVfhCaFileBlock {
    VEK_CLASS_IN(TVfhCaFennikFileBlockPhonesSms2, TVfhCaFileBlock, VFH_FENNIK_FILES)
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    void WriteBody(TVfhCaFileBytes&, size_t&) override {}
    void ReadBody(const TVfhCaFileBytes&, size_t&, size_t) override {}
};

// ---- users and zones

// The panel's users: the second version adds the card code, the third the
// phone numbers of users 1 to 4.
class TVfhCaFennikFileBlockUsers : public TVfhCaWirelessFileBlockUsersT<TVfhFennikTraits> {
    VEK_CLASS_IN(TVfhCaFennikFileBlockUsers, TVfhCaFileBlockCycleWithReplace, VFH_FENNIK_FILES)
public:
    using TVfhCaWirelessFileBlockUsersT::TVfhCaWirelessFileBlockUsersT;

protected:
    TVfhCaFileFields GetUserFields() const override;
    TVfhCaFileFields GetPhoneFields() const override { return {}; }
};

class TVfhCaFennikFileBlockUsers2 : public TVfhCaFennikFileBlockUsers {
    VEK_CLASS_IN(TVfhCaFennikFileBlockUsers2, TVfhCaFennikFileBlockUsers, VFH_FENNIK_FILES)
public:
    using TVfhCaFennikFileBlockUsers::TVfhCaFennikFileBlockUsers;

protected:
    TVfhCaFileFields GetUserFields() const override;
};

class TVfhCaFennikFileBlockUsers3 : public TVfhCaFennikFileBlockUsers2 {
    VEK_CLASS_IN(TVfhCaFennikFileBlockUsers3, TVfhCaFennikFileBlockUsers2, VFH_FENNIK_FILES)
public:
    using TVfhCaFennikFileBlockUsers2::TVfhCaFennikFileBlockUsers2;

protected:
    TVfhCaFileFields GetPhoneFields() const override { return kVfhWirelessUserPhoneFields; }
};

// The fourth keeps the phone number of any user that has one, and the
// outputs' kind of control and the remote-control right, which the earlier
// versions lost (a user who controls no output opened as one of every
// output).
class TVfhCaFennikFileBlockUsers4 : public TVfhCaFennikFileBlockUsers3 {
    VEK_CLASS_IN(TVfhCaFennikFileBlockUsers4, TVfhCaFennikFileBlockUsers3, VFH_FENNIK_FILES)
public:
    using TVfhCaFennikFileBlockUsers3::TVfhCaFennikFileBlockUsers3;

protected:
    bool FlagsPhone() const override { return true; }
    TVfhCaFileFields GetTailFields() const override { return kVfhWirelessUserOutputsTail; }
};

VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockUserOutputControls, TVfhCaFileBlockCycle, VFH_FENNIK_FILES,
                        TVfhCaWirelessFileBlockUserOutputControlsT<TVfhFennikTraits>)
// The second names each output by its sensor and Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockUserOutputControls2, TVfhCaFileBlockCycle, VFH_FENNIK_FILES,
                        TVfhCaWirelessFileBlockUserOutputControls2T<TVfhFennikTraits>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockUserGroupControls, TVfhCaFileBlockCycle, VFH_FENNIK_FILES,
                        TVfhCaPanelFileBlockUserControlsT<TVfhFennikTraits, TVfhFennikUserGroupControl, TVfhFennikGroup, kVfhPanelUserGroupControlFields>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockZones, TVfhCaFileBlockCycleWithReplace, VFH_FENNIK_FILES,
                        TVfhCaPanelFileBlockZonesT<TVfhFennikTraits>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockZoneParametersArm, TVfhCaFileBlockCycle, VFH_FENNIK_FILES,
                        TVfhCaPanelFileBlockZoneParametersT<TVfhFennikTraits, TVfhFennikZoneAttributesArm, kVfhPanelZoneArmFields, 6>)

VFH_CA_FILE_BLOCK_CLASS(TVfhCaFennikFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle, VFH_FENNIK_FILES,
                        TVfhCaPanelFileBlockZoneParametersT<TVfhFennikTraits, TVfhFennikZoneAttributesCommon, kVfhPanelZoneCommonFields, 3>)

#undef VFH_FENNIK_OUTPUTS
#undef VFH_FENNIK_FILES

// Registers the 44 Fennik block versions with the file reader for device
// type 144, in the order of the family's catalogue. Later calls do nothing.
void RegisterFennikFileBlocks();

} // namespace Vek
