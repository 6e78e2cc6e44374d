/*
 * Gives each block version of a Delvan file a class of its own. Nearly all are thin shells: they
 * bind a shared template to the Delvan traits, an object class, a field table and sometimes a
 * number, then inherit the constructors. The settings and group blocks differ in that they supply
 * field lists through virtual methods defined in Files.cpp. Where a block has several versions,
 * the later one stores something the earlier one drops, and both are written, so an earlier class
 * cannot be removed when a later one appears. RegisterDelvanFileBlocks has to run before a Delvan
 * file is saved or opened.
 */
#pragma once
// Configuration files of the Delvan panel (device type 84): the 42 block
// versions a .dlc file holds, over the shapes every family of the first
// panel shapes shares (Application/Files/PanelBlocks.h), and their
// registration with the file reader.
#include "Application/Files/PanelBlocks.h"
#include "Native/Delvan/Application/Delvan.h"

namespace Vek {

// Used both when the blocks are registered and when a file is sealed, so the two agree on whose
// blocks a file holds. Changing it would cut existing files off from their block classes.
inline constexpr std::uint16_t VfhDelvanFileTypeId = 84;

using TVfhDelvanFamily = TVfhDelvanTraits;

// These macros exist for the class declarations below and are undefined at the end of the header,
// so they do not reach files that include it. A new block class must be declared above the undefs.
#define VFH_DELVAN_FILES "Vek.Hardware.CaDelvan.Files"
// Covers more than the modules: sensors, remote controls and their keys are placed here too.
#define VFH_DELVAN_FILES_EXPANSIONS "Vek.Hardware.CaDelvan.Files.Expansions"
#define VFH_DELVAN_FILES_GROUPS "Vek.Hardware.CaDelvan.Files.Groups"
// Shared by the zone list and both kinds of zone parameters.
#define VFH_DELVAN_FILES_ZONES "Vek.Hardware.CaDelvan.Files.Zones"
// Shared by the outputs, their parameters and the three reaction blocks.
#define VFH_DELVAN_FILES_OUTPUTS "Vek.Hardware.CaDelvan.Files.Outputs"
#define VFH_DELVAN_FILES_USERS "Vek.Hardware.CaDelvan.Files.Users"
#define VFH_DELVAN_FILES_PHONES "Vek.Hardware.CaDelvan.Files.Phones"

// Panel settings (block 34): version 1 the shared 29 fields, version 2 the
// communicator mode after them.
class TVfhCaDelvanFileBlockDeviceSettings : public TVfhCaFileBlockDeviceRecord {
    // The second argument is TVfhCaFileBlock, although the C++ base is
    // TVfhCaFileBlockDeviceRecord. The module and list blocks below likewise name a general block
    // class here instead of the template they derive from.
    VEK_CLASS_IN(TVfhCaDelvanFileBlockDeviceSettings, TVfhCaFileBlock, VFH_DELVAN_FILES)
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    // The field list is what sets the settings versions apart; reading and writing are inherited.
    // An override must return the complete list for its version, not just the fields it adds.
    TVfhCaFileFields GetFields() const override;
};

// Derives from version 1 but replaces its list with a longer one. The body therefore begins with
// exactly the bytes of version 1 and is one byte longer, which Files_test.cpp checks.
class TVfhCaDelvanFileBlockDeviceSettings2 : public TVfhCaDelvanFileBlockDeviceSettings {
    // Here the second argument is the direct C++ base, so the class information follows the chain
    // of versions.
    VEK_CLASS_IN(TVfhCaDelvanFileBlockDeviceSettings2, TVfhCaDelvanFileBlockDeviceSettings, VFH_DELVAN_FILES)
public:
    using TVfhCaDelvanFileBlockDeviceSettings::TVfhCaDelvanFileBlockDeviceSettings;

protected:
    TVfhCaFileFields GetFields() const override;
};

// Version 3: version 2, the GSM test period and the events delivery.
class TVfhCaDelvanFileBlockDeviceSettings3 : public TVfhCaDelvanFileBlockDeviceSettings2 {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockDeviceSettings3, TVfhCaDelvanFileBlockDeviceSettings2, VFH_DELVAN_FILES)
public:
    using TVfhCaDelvanFileBlockDeviceSettings2::TVfhCaDelvanFileBlockDeviceSettings2;

protected:
    // Carries the delivery settings with the panel itself, so they survive in a file from a panel
    // that has no GSM module 1.
    TVfhCaFileFields GetFields() const override;
};

// Does not keep the module's account: read without version 4 of the same block, a keypad saved
// with account 0x1234 comes back with 0.
class TVfhCaDelvanFileBlockExtensionsJorral3 : public TVfhCaPanelFileBlockExtensionsT<TVfhDelvanTraits, TVfhDelvanExpansionJorral, kVfhPanelJorralFields, 4> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockExtensionsJorral3, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// Gives no field table and no number, so the template's defaults apply. The Mirvane and Pardel
// blocks do the same.
class TVfhCaDelvanFileBlockExtensionsLormand2 : public TVfhCaPanelFileBlockExtensionsT<TVfhDelvanTraits, TVfhDelvanExpansionLormand> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockExtensionsLormand2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

class TVfhCaDelvanFileBlockExtensionsMirvane2 : public TVfhCaPanelFileBlockExtensionsT<TVfhDelvanTraits, TVfhDelvanExpansionMirvane> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockExtensionsMirvane2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// The same template as the other modules, with the Kalvet table and the number 14. Table and
// number belong together and have to be changed together.
class TVfhCaDelvanFileBlockExtensionsKalvet3 : public TVfhCaPanelFileBlockExtensionsT<TVfhDelvanTraits, TVfhDelvanExpansionKalvet, kVfhPanelKalvetFields, 14> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockExtensionsKalvet3, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// The radio expander: reading its zone range sets its use option.
class TVfhCaDelvanFileBlockExtensionsIstrin2
    : public TVfhCaPanelFileBlockExtensionsT<TVfhDelvanTraits, TVfhDelvanExpansionIstrin, kVfhPanelIstrinFields, 2> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockExtensionsIstrin2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// GSM/GPRS modules; each record also carries the panel's GSM test period and
// event-delivery settings, which only the built-in module's record sets.
class TVfhCaDelvanFileBlockExtensionsNorvath : public TVfhCaPanelFileBlockExtensionsT<TVfhDelvanTraits, TVfhDelvanExpansionNorvath, kVfhPanelNorvathFields, 26> {
    // Versions 1, 2 and 3 use one field table and differ in the last template argument alone: 26,
    // 28 and 29. A change to the early part of that table reaches all three.
    VEK_CLASS_IN(TVfhCaDelvanFileBlockExtensionsNorvath, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

class TVfhCaDelvanFileBlockExtensionsNorvath2 : public TVfhCaPanelFileBlockExtensionsT<TVfhDelvanTraits, TVfhDelvanExpansionNorvath, kVfhPanelNorvathFields, 28> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockExtensionsNorvath2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// In a saved file this version stands ahead of version 2, and version 2 ahead of version 1.
class TVfhCaDelvanFileBlockExtensionsNorvath3 : public TVfhCaPanelFileBlockExtensionsT<TVfhDelvanTraits, TVfhDelvanExpansionNorvath, kVfhPanelNorvathFields, 29> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockExtensionsNorvath3, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

class TVfhCaDelvanFileBlockExtensionsPardel2 : public TVfhCaPanelFileBlockExtensionsT<TVfhDelvanTraits, TVfhDelvanExpansionPardel> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockExtensionsPardel2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// Needs no field table of its own; the traits alone tell the shared template which sensor class to
// use.
class TVfhCaDelvanFileBlockSensors : public TVfhCaPanelFileBlockSensorsT<TVfhDelvanTraits> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockSensors, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockSensorsT::TVfhCaPanelFileBlockSensorsT;
};

class TVfhCaDelvanFileBlockRemoteControls : public TVfhCaPanelFileBlockRemoteControlsT<TVfhDelvanTraits> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockRemoteControls, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockRemoteControlsT::TVfhCaPanelFileBlockRemoteControlsT;
};

class TVfhCaDelvanFileBlockRemoteControlKeys : public TVfhCaPanelFileBlockRemoteControlKeysT<TVfhDelvanTraits> {
    // Names TVfhCaFileBlockCycle, where the remote controls name TVfhCaFileBlockCycleWithReplace.
    // The same split runs through the header: zone parameters, outputs and user controls are on
    // this side, while zones, users, phones and modules are on the other.
    VEK_CLASS_IN(TVfhCaDelvanFileBlockRemoteControlKeys, TVfhCaFileBlockCycle, VFH_DELVAN_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockRemoteControlKeysT::TVfhCaPanelFileBlockRemoteControlKeysT;
};

// Groups: Id, name, then account and the three delays.
class TVfhCaDelvanFileBlockGroups2 : public TVfhCaPanelFileBlockGroupsT<TVfhDelvanTraits> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockGroups2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_GROUPS)
public:
    using TVfhCaPanelFileBlockGroupsT::TVfhCaPanelFileBlockGroupsT;

protected:
    // Returns just the fields that follow the Id and the name, so neither of those may be added to
    // the list.
    TVfhCaFileFields GetGroupFields() const override;
};

class TVfhCaDelvanFileBlockMasterGroups : public TVfhCaPanelFileBlockMasterGroupsT<TVfhDelvanTraits> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockMasterGroups, TVfhCaFileBlockCycle, VFH_DELVAN_FILES_GROUPS)
public:
    using TVfhCaPanelFileBlockMasterGroupsT::TVfhCaPanelFileBlockMasterGroupsT;
};

// A record is the zone Id, its name, the group Id and two bytes that together code the zone type.
// The pair (2, 0) is accepted as a form, while (20, 0) or (0, 1) names no type and the file is
// refused. A group that does not exist, or a zone number no device carries, has the same result.
class TVfhCaDelvanFileBlockZones2 : public TVfhCaPanelFileBlockZonesT<TVfhDelvanTraits> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockZones2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZonesT::TVfhCaPanelFileBlockZonesT;
};

// Zone parameters come in two blocks because a zone has one of two attribute classes, depending on
// its type. This one handles the arm kind.
class TVfhCaDelvanFileBlockZoneParametersArm : public TVfhCaPanelFileBlockZoneParametersT<TVfhDelvanTraits, TVfhDelvanZoneAttributesArm, kVfhPanelZoneArmFields, 6> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockZoneParametersArm, TVfhCaFileBlockCycle, VFH_DELVAN_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZoneParametersT::TVfhCaPanelFileBlockZoneParametersT;
};

// A record is the zone Id followed by three one-byte fields, which is the 3 in the template
// arguments. A record for a missing zone, or for a zone of the arm kind, makes the whole file
// refused.
class TVfhCaDelvanFileBlockZoneParametersGeneric : public TVfhCaPanelFileBlockZoneParametersT<TVfhDelvanTraits, TVfhDelvanZoneAttributesCommon, kVfhPanelZoneCommonFields, 3> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle, VFH_DELVAN_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZoneParametersT::TVfhCaPanelFileBlockZoneParametersT;
};

// Version 3 of this block exists because the earlier blocks lose the parameters of an output whose
// reaction shows status.
class TVfhCaDelvanFileBlockOutputs2 : public TVfhCaPanelFileBlockOutputsT<TVfhDelvanTraits> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockOutputs2, TVfhCaFileBlockCycle, VFH_DELVAN_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputsT::TVfhCaPanelFileBlockOutputsT;
};

class TVfhCaDelvanFileBlockOutputParametersCustom : public TVfhCaPanelFileBlockOutputParametersT<TVfhDelvanTraits> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockOutputParametersCustom, TVfhCaFileBlockCycle, VFH_DELVAN_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputParametersT::TVfhCaPanelFileBlockOutputParametersT;
};

// A record is the output Id and a one-byte trouble code. Codes above 17 are refused.
class TVfhCaDelvanFileBlockOutputReactionTroubles2 : public TVfhCaPanelFileBlockOutputReactionTroublesT<TVfhDelvanTraits> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockOutputReactionTroubles2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionTroublesT::TVfhCaPanelFileBlockOutputReactionTroublesT;
};

// Group and zone reactions share one template. The arguments are the reaction class, the class it
// points at and the field table, and these three must match each other.
class TVfhCaDelvanFileBlockOutputReactionGroups : public TVfhCaPanelFileBlockOutputReactionsT<TVfhDelvanTraits, TVfhDelvanOutputReactionGroup, TVfhDelvanGroup, kVfhPanelGroupReactionFields> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockOutputReactionGroups, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionsT::TVfhCaPanelFileBlockOutputReactionsT;
};

class TVfhCaDelvanFileBlockOutputReactionZones : public TVfhCaPanelFileBlockOutputReactionsT<TVfhDelvanTraits, TVfhDelvanOutputReactionZone, TVfhDelvanZone, kVfhPanelZoneReactionFields> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockOutputReactionZones, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionsT::TVfhCaPanelFileBlockOutputReactionsT;
};

class TVfhCaDelvanFileBlockUsers4 : public TVfhCaPanelFileBlockUsersT<TVfhDelvanTraits> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockUsers4, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_USERS)
public:
    using TVfhCaPanelFileBlockUsersT::TVfhCaPanelFileBlockUsersT;
};

// Output and group controls of a user are built alike: the control class, the class it refers to,
// then the fields.
class TVfhCaDelvanFileBlockUserOutputControls : public TVfhCaPanelFileBlockUserControlsT<TVfhDelvanTraits, TVfhDelvanUserOutputControl, TVfhDelvanOutput, kVfhPanelUserOutputControlFields> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockUserOutputControls, TVfhCaFileBlockCycle, VFH_DELVAN_FILES_USERS)
public:
    using TVfhCaPanelFileBlockUserControlsT::TVfhCaPanelFileBlockUserControlsT;
};

class TVfhCaDelvanFileBlockUserGroupControls : public TVfhCaPanelFileBlockUserControlsT<TVfhDelvanTraits, TVfhDelvanUserGroupControl, TVfhDelvanGroup, kVfhPanelUserGroupControlFields> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockUserGroupControls, TVfhCaFileBlockCycle, VFH_DELVAN_FILES_USERS)
public:
    using TVfhCaPanelFileBlockUserControlsT::TVfhCaPanelFileBlockUserControlsT;
};

// The closing false means that the numbers' Ids are not kept: on reading they are numbered from 1,
// so numbers saved at 2 and 5 come back at 1 and 2. Version 2 passes true and keeps the places.
class TVfhCaDelvanFileBlockPhonesGsm : public TVfhCaPanelFileBlockPhonesT<TVfhDelvanPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, false> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockPhonesGsm, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

class TVfhCaDelvanFileBlockPhonesCallback : public TVfhCaPanelFileBlockPhonesT<TVfhDelvanPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, false> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockPhonesCallback, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

// Shares its field table and the number 10 with version 3; the two differ only in the flag for
// keeping Ids.
class TVfhCaDelvanFileBlockPhonesSms2 : public TVfhCaPanelFileBlockPhonesT<TVfhDelvanPhoneNumberSms, kVfhPanelPhoneSmsFields, 10, false> {
    VEK_CLASS_IN(TVfhCaDelvanFileBlockPhonesSms2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

// The later module blocks: each record adds the module's account and
// factory-settings mark.
VFH_PANEL_FILE_KEPT_MODULES(Delvan, TVfhDelvanTraits, VFH_DELVAN_FILES_EXPANSIONS, kVfhPanelJorralFields, 4, 4, 3, 3, 4,
                            3, 4, 3)

// The outputs with their parameters, whatever their reaction type.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaDelvanFileBlockOutputs3, TVfhCaFileBlockCycle, VFH_DELVAN_FILES_OUTPUTS,
                        TVfhCaPanelFileBlockOutputsKeptT<TVfhDelvanTraits>)

// The forms that keep each number's Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaDelvanFileBlockPhonesGsm2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_PHONES,
                        TVfhCaPanelFileBlockPhonesT<TVfhDelvanPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, true>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaDelvanFileBlockPhonesCallback2, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_PHONES,
                        TVfhCaPanelFileBlockPhonesT<TVfhDelvanPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, true>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaDelvanFileBlockPhonesSms3, TVfhCaFileBlockCycleWithReplace, VFH_DELVAN_FILES_PHONES,
                        TVfhCaPanelFileBlockPhonesT<TVfhDelvanPhoneNumberSms, kVfhPanelPhoneSmsFields, 10, true>)

#undef VFH_DELVAN_FILES
#undef VFH_DELVAN_FILES_EXPANSIONS
#undef VFH_DELVAN_FILES_GROUPS
#undef VFH_DELVAN_FILES_ZONES
#undef VFH_DELVAN_FILES_OUTPUTS
#undef VFH_DELVAN_FILES_USERS
#undef VFH_DELVAN_FILES_PHONES

// Registers the 42 Delvan block versions with the file reader for device type
// 84, in the order the family's files are written from. Later calls do
// nothing.
void RegisterDelvanFileBlocks();

} // namespace Vek
