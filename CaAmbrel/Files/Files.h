/*
 * Binds the shared panel block templates to the Ambrel model: code tables turn stored codes into
 * model values, and one small class per block version picks the object type, the field table and
 * how much of that table its record holds. The shared code takes the Ambrel tables from the
 * TVfhPanelFileCodesOf specialization, while the settings and group blocks supply their fields
 * through virtual overrides defined in Files.cpp. Older versions stay beside the newer ones,
 * because a saved file carries them together and a reader may find just the old ones.
 * RegisterAmbrelFileBlocks must run before the classes can take part in saving or opening.
 */
#pragma once
// Configuration files of the Ambrel panel (device type 97): the 31 block
// versions a .dlc file holds, over the shapes every family of the first
// panel shapes shares (Application/Files/PanelBlocks.h) with the Ambrel code
// tables and checks, and their registration with the file reader.
#include "Application/Files/PanelBlocks.h"
#include "Native/Ambrel/Application/Ambrel.h"

namespace Vek {

// Blocks are registered under this number, and the panel's pane is created by the same number, so
// the two must stay equal.
inline constexpr std::uint16_t VfhAmbrelFileTypeId = 97;

using TVfhAmbrelFamily = TVfhAmbrelTraits;

// The keypad has no settings of its own in the file: three reserved flags and
// a reserved int32.
inline constexpr TVfhCaFileField kVfhAmbrelJorralFields[] = {VfhReserved(), VfhReserved(), VfhReserved(),
                                                              VfhReserved(), VfhReserved(), VfhReserved(),
                                                              VfhReserved()};

// Reaction types 0 to 5 as the codes 5, 7, 8, 9, 0, 13; any other code names
// no type and the output keeps its own.
inline constexpr std::int16_t kVfhAmbrelReactionCodes[] = {5, 7, 8, 9, 0, 13};
// The inverse of the table above, indexed by code. Type 0 is written as code 5, and entry 5 here
// holds 0; code 1 finds -1, no type. A change to one table needs the matching change in the other.
inline constexpr std::int16_t kVfhAmbrelReactionValues[] = {4, -1, -1, -1, -1, 0, -1, 1, 2, 3, -1, -1, -1, 5};
// The last argument is the answer for codes past the end of the table: code 200 gives -1 instead
// of refusing the file.
inline constexpr TVfhCaFileCodeTable kVfhAmbrelReactionTypes{kVfhAmbrelReactionCodes, kVfhAmbrelReactionValues, -1};

// Trouble types 0 to 12 and their codes; codes past 17 refuse the file.
inline constexpr std::int16_t kVfhAmbrelTroubleCodes[] = {0, 1, 14, 16, 2, 12, 3, 4, 7, 8, 9, 10, 13};
// Indexed by code, with 18 entries for codes 0 to 17. Type 2 is written as 14, and entry 14 gives
// 2 back. Codes 5, 6, 11, 15 and 17 hold -1 because they name no trouble.
inline constexpr std::int16_t kVfhAmbrelTroubleValues[] = {0, 1, 4, 6, 7, -1, -1, 8, 9,
                                                           10, 11, -1, 5, 12, 2, -1, 3, -1};
// No fallback is given here, so a code past the table throws EVfhCaFileUnknownFormat: 17 still
// gives -1, but 18 refuses the file.
inline constexpr TVfhCaFileCodeTable kVfhAmbrelTroubles{kVfhAmbrelTroubleCodes, kVfhAmbrelTroubleValues};

// These follow the output's int32 Id in the record: four single bytes, then the name. When the
// reaction code names no type, the remaining fields are still applied.
inline constexpr TVfhCaFileField kVfhAmbrelOutputFields[] = {
    VfhCode("ReactionType", kVfhAmbrelReactionTypes, false),
    VfhField("ReactionTroublesType"),
    VfhField("ReactionGroupsType"),
    VfhField("ReactionZonesType"),
    VfhField("Name"),
};
// A record is the int32 Id of the output and one byte of trouble code, so output 1 with trouble
// type 2 is stored as 1 and then 14.
inline constexpr TVfhCaFileField kVfhAmbrelTroubleReactionFields[] = {
    VfhKey("Output"), VfhCode("TroubleType", kVfhAmbrelTroubles, true)};

// The shared zone-type pairs, but (18, any) names no type: types 21 and 22,
// which the panel does not offer, are written as pairs no file reads back.
inline constexpr TVfhPanelZoneTypeTable kVfhAmbrelZoneTypes = {
    {16, -1, -1, -1}, {5, 5, 5, 5},     {0, 3, 0, 0},     {6, 6, 6, 6},     {12, 12, 15, 12},
    {17, 17, 18, 17}, {4, 4, 4, 4},     {10, 10, 10, 10}, {19, 19, 19, 20}, {1, 1, 1, 1},
    {8, 8, 8, 8},     {9, 9, 9, 9},     {2, 2, 2, 2},     {7, 7, 7, 7},     {11, 11, 11, 11},
    {19, 19, 19, 19}, {13, 13, 13, 13}, {14, 14, 14, 14}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
};

// The shared templates find the family's tables by its traits type. The specialization has to
// stand before the block classes below, since using the primary template for these traits first
// would make it ill-formed.
template <>
struct TVfhPanelFileCodesOf<TVfhAmbrelTraits> {
    // The zone table is read by row for the first byte of a pair and by column for the second: (2,
    // 1) gives type 3, (8, 0) gives 19 and (8, 3) gives 20. RadioSlots bounds the sensor numbers,
    // so sensor 49 refuses the file. Designated initializers must keep the order in which the
    // struct declares its members.
    static constexpr TVfhPanelFileCodes Codes{.ZoneTypes = &kVfhAmbrelZoneTypes,
                                              .OutputFields = kVfhAmbrelOutputFields,
                                              .TroubleReactionFields = kVfhAmbrelTroubleReactionFields,
                                              .Troubles = &kVfhAmbrelTroubles,
                                              .KeyGroupTargets = false,
                                              .RadioSlots = 48};
};

// Group names for the class declarations below. They are undefined again at the end of the header,
// so files that include it do not see them.
#define VFH_AMBREL_FILES "Vek.Hardware.CaAmbrel.Files"
#define VFH_AMBREL_FILES_EXPANSIONS "Vek.Hardware.CaAmbrel.Files.Expansions"
#define VFH_AMBREL_FILES_GROUPS "Vek.Hardware.CaAmbrel.Files.Groups"
#define VFH_AMBREL_FILES_ZONES "Vek.Hardware.CaAmbrel.Files.Zones"
#define VFH_AMBREL_FILES_OUTPUTS "Vek.Hardware.CaAmbrel.Files.Outputs"
#define VFH_AMBREL_FILES_USERS "Vek.Hardware.CaAmbrel.Files.Users"
#define VFH_AMBREL_FILES_PHONES "Vek.Hardware.CaAmbrel.Files.Phones"

// Panel settings (block 39): version 1 the 29 shared fields (the sixth
// reserved) and a reserved tail with the save time; version 2 the 29 fields
// and the pairing channel; version 3 also the system-account flag, after the
// SMS users code.
class TVfhCaAmbrelFileBlockDeviceSettings : public TVfhCaFileBlockDeviceRecord {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockDeviceSettings, TVfhCaFileBlock, VFH_AMBREL_FILES)
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    // Returns the whole record layout, unlike GetGroupFields of the group block, which returns
    // just the part after Id and name.
    TVfhCaFileFields GetFields() const override;
};

// Nine bytes longer than the shared fields: one for the bridge protocol and eight for the
// handshake. A file without this version or a later one leaves the bridge of the new panel as it
// is.
class TVfhCaAmbrelFileBlockDeviceSettings2 : public TVfhCaFileBlockDeviceRecord {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockDeviceSettings2, TVfhCaFileBlock, VFH_AMBREL_FILES)
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    TVfhCaFileFields GetFields() const override;
};

// The flag byte sits inside the shared fields, not after them, so what follows it lies one byte
// further on than in version 2. The record is ten bytes longer than the shared fields.
class TVfhCaAmbrelFileBlockDeviceSettings3 : public TVfhCaFileBlockDeviceRecord {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockDeviceSettings3, TVfhCaFileBlock, VFH_AMBREL_FILES)
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    TVfhCaFileFields GetFields() const override;
};

// Version 4: version 3, the GSM test period and the events delivery.
class TVfhCaAmbrelFileBlockDeviceSettings4 : public TVfhCaAmbrelFileBlockDeviceSettings3 {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockDeviceSettings4, TVfhCaAmbrelFileBlockDeviceSettings3, VFH_AMBREL_FILES)
public:
    using TVfhCaAmbrelFileBlockDeviceSettings3::TVfhCaAmbrelFileBlockDeviceSettings3;

protected:
    // Replaces the shortened view inherited from version 3 with the full table.
    TVfhCaFileFields GetFields() const override;
};

// The last two template arguments are a field table and the number of its leading entries that the
// record holds, here all seven reserved ones.
class TVfhCaAmbrelFileBlockExtensionsJorral3 : public TVfhCaPanelFileBlockExtensionsT<TVfhAmbrelTraits, TVfhAmbrelExpansionJorral, kVfhAmbrelJorralFields, 7> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockExtensionsJorral3, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// Without a field table the record is just the module's int32 number and its name. The same number
// twice in the block refuses the file.
class TVfhCaAmbrelFileBlockExtensionsLormand2 : public TVfhCaPanelFileBlockExtensionsT<TVfhAmbrelTraits, TVfhAmbrelExpansionLormand> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockExtensionsLormand2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// Same shape as the block above, for another module class.
class TVfhCaAmbrelFileBlockExtensionsMirvane2 : public TVfhCaPanelFileBlockExtensionsT<TVfhAmbrelTraits, TVfhAmbrelExpansionMirvane> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockExtensionsMirvane2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// Fourteen fields of the shared table follow the number and name. The port among them is stored as
// an int32, so 65535 is written as FF FF 00 00 and comes back unchanged.
class TVfhCaAmbrelFileBlockExtensionsKalvet3 : public TVfhCaPanelFileBlockExtensionsT<TVfhAmbrelTraits, TVfhAmbrelExpansionKalvet, kVfhPanelKalvetFields, 14> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockExtensionsKalvet3, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// The radio expander: reading its zone range sets its use option.
class TVfhCaAmbrelFileBlockExtensionsIstrin2
    : public TVfhCaPanelFileBlockExtensionsT<TVfhAmbrelTraits, TVfhAmbrelExpansionIstrin, kVfhPanelIstrinFields, 2> {
    // The two fields are the first and last zone. A range from 256 to 256 is read back as use
    // option 0.
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockExtensionsIstrin2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// GSM/GPRS modules; each record also carries the panel's GSM test period and
// event-delivery settings, which only the built-in module's record sets.
class TVfhCaAmbrelFileBlockExtensionsNorvath : public TVfhCaPanelFileBlockExtensionsT<TVfhAmbrelTraits, TVfhAmbrelExpansionNorvath, kVfhPanelNorvathFields, 26> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockExtensionsNorvath, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// The three early versions share one table and take 26, 28 and 29 entries of it. An entry put
// anywhere but at the end of that table would shift the layout of the older versions.
class TVfhCaAmbrelFileBlockExtensionsNorvath2 : public TVfhCaPanelFileBlockExtensionsT<TVfhAmbrelTraits, TVfhAmbrelExpansionNorvath, kVfhPanelNorvathFields, 28> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockExtensionsNorvath2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// One entry more than version 2.
class TVfhCaAmbrelFileBlockExtensionsNorvath3 : public TVfhCaPanelFileBlockExtensionsT<TVfhAmbrelTraits, TVfhAmbrelExpansionNorvath, kVfhPanelNorvathFields, 29> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockExtensionsNorvath3, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// Number and name alone, as for Lormand. A record numbered 2 refuses the file, because the panel
// has room for just one module of this kind.
class TVfhCaAmbrelFileBlockExtensionsPardel2 : public TVfhCaPanelFileBlockExtensionsT<TVfhAmbrelTraits, TVfhAmbrelExpansionPardel> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockExtensionsPardel2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// A record holds a 16-bit value, the sensor number, its zone, its place and six more bytes. Number
// 49 is past the 48 radio slots and place 5 is past the last place, and either one refuses the
// file.
class TVfhCaAmbrelFileBlockSensors : public TVfhCaPanelFileBlockSensorsT<TVfhAmbrelTraits> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockSensors, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockSensorsT::TVfhCaPanelFileBlockSensorsT;
};

// A record holds a 16-bit value, the number and six bytes of serial. Number 17 refuses the file. A
// serial text that cannot be parsed is written as zeros and comes back as 00:00:00:00:00:00.
class TVfhCaAmbrelFileBlockRemoteControls : public TVfhCaPanelFileBlockRemoteControlsT<TVfhAmbrelTraits> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockRemoteControls, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockRemoteControlsT::TVfhCaPanelFileBlockRemoteControlsT;
};

// Records are 13 bytes long, and a fob has four of them. The last four bytes hold the Id of what
// the key acts on, or 0 when its action needs no source.
class TVfhCaAmbrelFileBlockRemoteControlKeys : public TVfhCaPanelFileBlockRemoteControlKeysT<TVfhAmbrelTraits> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockRemoteControlKeys, TVfhCaFileBlockCycle, VFH_AMBREL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockRemoteControlKeysT::TVfhCaPanelFileBlockRemoteControlKeysT;
};

// Groups: Id, name, then account and the three delays.
class TVfhCaAmbrelFileBlockGroups2 : public TVfhCaPanelFileBlockGroupsT<TVfhAmbrelTraits> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockGroups2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_GROUPS)
public:
    using TVfhCaPanelFileBlockGroupsT::TVfhCaPanelFileBlockGroupsT;

protected:
    // Lists just the fields after Id and name. A group numbered 3 refuses the file.
    TVfhCaFileFields GetGroupFields() const override;
};

class TVfhCaAmbrelFileBlockMasterGroups : public TVfhCaPanelFileBlockMasterGroupsT<TVfhAmbrelTraits> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockMasterGroups, TVfhCaFileBlockCycle, VFH_AMBREL_FILES_GROUPS)
public:
    using TVfhCaPanelFileBlockMasterGroupsT::TVfhCaPanelFileBlockMasterGroupsT;
};

// A record holds the zone Id, its name, the group Id and the type pair. The file is refused when
// the group does not exist, when no device of the panel carries the zone, or when the pair names
// no type, as (18, 0) does.
class TVfhCaAmbrelFileBlockZones2 : public TVfhCaPanelFileBlockZonesT<TVfhAmbrelTraits> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockZones2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZonesT::TVfhCaPanelFileBlockZonesT;
};

// A zone's type decides whether its parameters belong in this block or in the common one, so the
// zones must be in place first.
class TVfhCaAmbrelFileBlockZoneParametersArm : public TVfhCaPanelFileBlockZoneParametersT<TVfhAmbrelTraits, TVfhAmbrelZoneAttributesArm, kVfhPanelZoneArmFields, 6> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockZoneParametersArm, TVfhCaFileBlockCycle, VFH_AMBREL_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZoneParametersT::TVfhCaPanelFileBlockZoneParametersT;
};

// Three one-byte fields follow the zone Id. The record of a missing zone, or of a zone whose
// parameters are of the other kind, refuses the file.
class TVfhCaAmbrelFileBlockZoneParametersGeneric : public TVfhCaPanelFileBlockZoneParametersT<TVfhAmbrelTraits, TVfhAmbrelZoneAttributesCommon, kVfhPanelZoneCommonFields, 3> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle, VFH_AMBREL_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZoneParametersT::TVfhCaPanelFileBlockZoneParametersT;
};

// The panel's outputs already exist when this block is read, so a record changes the output it
// names; Id 77 names none and refuses the file.
class TVfhCaAmbrelFileBlockOutputs2 : public TVfhCaPanelFileBlockOutputsT<TVfhAmbrelTraits> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockOutputs2, TVfhCaFileBlockCycle, VFH_AMBREL_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputsT::TVfhCaPanelFileBlockOutputsT;
};

class TVfhCaAmbrelFileBlockOutputParametersCustom : public TVfhCaPanelFileBlockOutputParametersT<TVfhAmbrelTraits> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockOutputParametersCustom, TVfhCaFileBlockCycle, VFH_AMBREL_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputParametersT::TVfhCaPanelFileBlockOutputParametersT;
};

// Uses kVfhAmbrelTroubleReactionFields, so this is where a trouble code above 17 refuses the file.
class TVfhCaAmbrelFileBlockOutputReactionTroubles2 : public TVfhCaPanelFileBlockOutputReactionTroublesT<TVfhAmbrelTraits> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockOutputReactionTroubles2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionTroublesT::TVfhCaPanelFileBlockOutputReactionTroublesT;
};

// Group and zone reactions share one template; they differ in the link class, in the class the
// link points to and in the field table.
class TVfhCaAmbrelFileBlockOutputReactionGroups : public TVfhCaPanelFileBlockOutputReactionsT<TVfhAmbrelTraits, TVfhAmbrelOutputReactionGroup, TVfhAmbrelGroup, kVfhPanelGroupReactionFields> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockOutputReactionGroups, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionsT::TVfhCaPanelFileBlockOutputReactionsT;
};

class TVfhCaAmbrelFileBlockOutputReactionZones : public TVfhCaPanelFileBlockOutputReactionsT<TVfhAmbrelTraits, TVfhAmbrelOutputReactionZone, TVfhAmbrelZone, kVfhPanelZoneReactionFields> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockOutputReactionZones, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionsT::TVfhCaPanelFileBlockOutputReactionsT;
};

// A record is the user Id, a text and one byte. Id 22 refuses the file, as the panel has 21 users.
class TVfhCaAmbrelFileBlockUsers4 : public TVfhCaPanelFileBlockUsersT<TVfhAmbrelTraits> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockUsers4, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_USERS)
public:
    using TVfhCaPanelFileBlockUsersT::TVfhCaPanelFileBlockUsersT;
};

// The output list of a user. The group list below has the same shape, with another link class and
// target class.
class TVfhCaAmbrelFileBlockUserOutputControls : public TVfhCaPanelFileBlockUserControlsT<TVfhAmbrelTraits, TVfhAmbrelUserOutputControl, TVfhAmbrelOutput, kVfhPanelUserOutputControlFields> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockUserOutputControls, TVfhCaFileBlockCycle, VFH_AMBREL_FILES_USERS)
public:
    using TVfhCaPanelFileBlockUserControlsT::TVfhCaPanelFileBlockUserControlsT;
};

class TVfhCaAmbrelFileBlockUserGroupControls : public TVfhCaPanelFileBlockUserControlsT<TVfhAmbrelTraits, TVfhAmbrelUserGroupControl, TVfhAmbrelGroup, kVfhPanelUserGroupControlFields> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockUserGroupControls, TVfhCaFileBlockCycle, VFH_AMBREL_FILES_USERS)
public:
    using TVfhCaPanelFileBlockUserControlsT::TVfhCaPanelFileBlockUserControlsT;
};

// The count includes the Id that opens the field table, and false leaves that Id out of the
// record: text and two flags are stored. Numbers are therefore numbered from 1 on reading, and one
// set in place 2 alone comes back in place 1. Nine records refuse the file.
class TVfhCaAmbrelFileBlockPhonesGsm : public TVfhCaPanelFileBlockPhonesT<TVfhAmbrelPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, false> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockPhonesGsm, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

// Text and one flag per record, again without the Id. Seven records refuse the file.
class TVfhCaAmbrelFileBlockPhonesCallback : public TVfhCaPanelFileBlockPhonesT<TVfhAmbrelPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, false> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockPhonesCallback, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

// Text and eight flags per record, again without the Id. Five records refuse the file.
class TVfhCaAmbrelFileBlockPhonesSms2 : public TVfhCaPanelFileBlockPhonesT<TVfhAmbrelPhoneNumberSms, kVfhPanelPhoneSmsFields, 10, false> {
    VEK_CLASS_IN(TVfhCaAmbrelFileBlockPhonesSms2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

// The later module blocks: each record adds the module's account and
// factory-settings mark.
VFH_PANEL_FILE_KEPT_MODULES(Ambrel, TVfhAmbrelTraits, VFH_AMBREL_FILES_EXPANSIONS, kVfhAmbrelJorralFields, 7, 4, 3, 3, 4,
                            3, 4, 3)

// The outputs with their parameters, whatever their reaction type.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaAmbrelFileBlockOutputs3, TVfhCaFileBlockCycle, VFH_AMBREL_FILES_OUTPUTS,
                        TVfhCaPanelFileBlockOutputsKeptT<TVfhAmbrelTraits>)

// The forms that keep each number's Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaAmbrelFileBlockPhonesGsm2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_PHONES,
                        TVfhCaPanelFileBlockPhonesT<TVfhAmbrelPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, true>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaAmbrelFileBlockPhonesCallback2, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_PHONES,
                        TVfhCaPanelFileBlockPhonesT<TVfhAmbrelPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, true>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaAmbrelFileBlockPhonesSms3, TVfhCaFileBlockCycleWithReplace, VFH_AMBREL_FILES_PHONES,
                        TVfhCaPanelFileBlockPhonesT<TVfhAmbrelPhoneNumberSms, kVfhPanelPhoneSmsFields, 10, true>)

#undef VFH_AMBREL_FILES
#undef VFH_AMBREL_FILES_EXPANSIONS
#undef VFH_AMBREL_FILES_GROUPS
#undef VFH_AMBREL_FILES_ZONES
#undef VFH_AMBREL_FILES_OUTPUTS
#undef VFH_AMBREL_FILES_USERS
#undef VFH_AMBREL_FILES_PHONES

// Registers the 43 Ambrel block versions with the file reader for device type
// 97, in the order of the family's catalogue. Later calls do nothing.
void RegisterAmbrelFileBlocks();

} // namespace Vek
