#pragma once
// Configuration files of the Wendal communicator panel (device type 262): the
// ten block versions a .dlc file holds. They are the Delvan family's record
// shapes (Application/Files/PanelBlocks.h) with the fields a Wendal panel
// lacks (groups, user rights) written as zeros, the family's own code tables,
// and every record naming the panel's own objects: the panel has no zone or
// output modules.
#include "Application/Files/PanelBlocks.h"
#include "Native/Wendal/Application/Wendal.h"

namespace Vek {

inline constexpr std::uint16_t VfhWendalFileTypeId = TVfhWendalTraits::PanelTypeId;

// What the shared block bodies read of the family: its objects, all the
// panel's own, and the output that shows status (indication), which has no
// timing record. It has no keypads or radio expanders.
struct TVfhWendalFamily : TVfhWendalTraits {
    using Zone = TVfhWendalZone;
    using Output = TVfhWendalOutput;
    using OutputReactionTrouble = TVfhWendalOutputReactionTrouble;
    using OutputReactionZone = TVfhWendalOutputReactionZone;
    using User = TVfhWendalUser;
    using ExpansionKalvet = TVfhWendalExpansionKalvet;
    using ExpansionNorvath = TVfhWendalExpansionNorvath;
    using ExpansionJorral = void;
    using ExpansionIstrin = void;
    static constexpr bool HasExpansions = false;
    static constexpr std::uint8_t StatusReaction = vfhWendalReactionIndication;
};

// Reaction types 0 (zones), 1 (troubles), 2 (indication) as the codes of the
// matching Delvan types; any other code up to 17 leaves the output's type.
inline constexpr std::int16_t kVfhWendalReactionCodes[] = {5, 7, 13};
inline constexpr std::int16_t kVfhWendalReactionValues[] = {-1, -1, -1, -1, -1, 0,  -1, 1,  -1,
                                                            -1, -1, -1, -1, 2,  -1, -1, -1, -1};
inline constexpr TVfhCaFileCodeTable kVfhWendalReactionTypes{kVfhWendalReactionCodes, kVfhWendalReactionValues};

// The nine trouble types by the Delvan codes of the same troubles; codes past
// 17 refuse the file.
inline constexpr std::int16_t kVfhWendalTroubleCodes[] = {0, 2, 3, 4, 16, 1, 9, 7, 12};
inline constexpr std::int16_t kVfhWendalTroubleValues[] = {0,  5,  1,  2,  3,  -1, -1, 7, -1,
                                                           6,  -1, -1, 8,  -1, -1, -1, 4, -1};
inline constexpr TVfhCaFileCodeTable kVfhWendalTroubles{kVfhWendalTroubleCodes, kVfhWendalTroubleValues};

// The output record: the group-list byte of the Delvan record is a 0.
inline constexpr TVfhCaFileField kVfhWendalOutputFields[] = {
    VfhCode("ReactionType", kVfhWendalReactionTypes, false),
    VfhField("ReactionTroublesType"),
    VfhReserved(),
    VfhField("ReactionZonesType"),
    VfhField("Name"),
};
// Timing and signal; the user-editing flag of the Delvan record is always 1.
inline constexpr TVfhCaFileField kVfhWendalOutputParameterFields[] = {
    VfhField("Duration"),
    VfhField("Inversed"),
    VfhField("SignalType"),
    VfhReserved(1),
};
inline constexpr TVfhCaFileField kVfhWendalTroubleReactionFields[] = {
    VfhKey("Output"), VfhCode("TroubleType", kVfhWendalTroubles, true)};

// The pair written for each zone type 0..22: the offered types have their
// own, every other type A = 0 (22: A = 19) with the Delvan B.
inline constexpr TVfhPanelZoneTypeCode kVfhWendalZoneCodes[] = {
    {2, 0},  {9, 0},  {12, 0}, {0, 1}, {6, 0}, {0, 0},  {0, 0}, {13, 0}, {10, 0}, {11, 0}, {0, 0}, {0, 0},
    {0, 0},  {16, 0}, {17, 0}, {0, 2}, {0, 0}, {0, 0},  {0, 2}, {0, 0},  {8, 3},  {0, 0},  {19, 0},
};
// The zone type each pair reads as; -1: none, and the zone is not made.
inline constexpr TVfhPanelZoneTypeTable kVfhWendalZoneTypes = {
    {16, -1, -1, -1}, {-1, -1, -1, -1}, {0, -1, 0, 0},    {-1, -1, -1, -1}, {-1, -1, -1, -1},
    {-1, -1, -1, -1}, {4, 4, 4, 4},     {-1, -1, -1, -1}, {-1, -1, -1, 20}, {1, 1, 1, 1},
    {8, 8, 8, 8},     {9, 9, 9, 9},     {2, 2, 2, 2},     {7, 7, 7, 7},     {-1, -1, -1, -1},
    {-1, -1, -1, -1}, {13, 13, 13, 13}, {14, 14, 14, 14}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
};
inline constexpr TVfhPanelZonePairs kVfhWendalZonePairs{kVfhWendalZoneCodes, kVfhWendalZoneTypes};

template <>
struct TVfhPanelFileCodesOf<TVfhWendalFamily> {
    static constexpr TVfhPanelFileCodes Codes{.ZoneTypes = &kVfhWendalZoneTypes,
                                              .OutputFields = kVfhWendalOutputFields,
                                              .TroubleReactionFields = kVfhWendalTroubleReactionFields,
                                              .Troubles = &kVfhWendalTroubles,
                                              .KeyGroupTargets = false};
};

// The user kind byte: 1 the two administrators, 2 the engineer, 3 the remote
// user.
std::uint8_t VfhWendalUserKind(std::int32_t userId);

#define VFH_WENDAL_FILES "Vek.Hardware.CaWendal.Files"
#define VFH_WENDAL_FILES_EXPANSIONS "Vek.Hardware.CaWendal.Files.Expansions"
#define VFH_WENDAL_FILES_OUTPUTS "Vek.Hardware.CaWendal.Files.Outputs"
#define VFH_WENDAL_FILES_PHONES "Vek.Hardware.CaWendal.Files.Phones"
#define VFH_WENDAL_FILES_USERS "Vek.Hardware.CaWendal.Files.Users"
#define VFH_WENDAL_FILES_ZONES "Vek.Hardware.CaWendal.Files.Zones"

// Panel settings (block 45): the account and the power-check mode.
class TVfhCaWendalFileBlockDeviceSettings : public TVfhCaFileBlockDeviceRecord {
    VEK_CLASS_IN(TVfhCaWendalFileBlockDeviceSettings, TVfhCaFileBlock, VFH_WENDAL_FILES)
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    TVfhCaFileFields GetFields() const override;
};

// Version 2: the account, the power-check mode, the GSM test period and the
// events delivery.
class TVfhCaWendalFileBlockDeviceSettings2 : public TVfhCaWendalFileBlockDeviceSettings {
    VEK_CLASS_IN(TVfhCaWendalFileBlockDeviceSettings2, TVfhCaWendalFileBlockDeviceSettings, VFH_WENDAL_FILES)
public:
    using TVfhCaWendalFileBlockDeviceSettings::TVfhCaWendalFileBlockDeviceSettings;

protected:
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaWendalFileBlockExtensionsKalvet3
    : public TVfhCaPanelFileBlockExtensionsT<TVfhWendalFamily, TVfhWendalExpansionKalvet, kVfhPanelKalvetFields, 14> {
    VEK_CLASS_IN(TVfhCaWendalFileBlockExtensionsKalvet3, TVfhCaFileBlockCycleWithReplace, VFH_WENDAL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// GSM/GPRS modules; each record also carries the panel's GSM test period and
// event-delivery settings, which only the built-in module's record sets.
class TVfhCaWendalFileBlockExtensionsNorvath
    : public TVfhCaPanelFileBlockExtensionsT<TVfhWendalFamily, TVfhWendalExpansionNorvath, kVfhPanelNorvathFields, 26> {
    VEK_CLASS_IN(TVfhCaWendalFileBlockExtensionsNorvath, TVfhCaFileBlockCycleWithReplace, VFH_WENDAL_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// The later module blocks: each record adds the module's account and
// factory-settings mark.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaWendalFileBlockExtensionsKalvet4, TVfhCaFileBlockCycleWithReplace,
                        VFH_WENDAL_FILES_EXPANSIONS,
                        TVfhCaPanelFileBlockExtensionsKeptT<TVfhWendalFamily, TVfhWendalExpansionKalvet,
                                                            kVfhPanelKalvetFields, 14>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaWendalFileBlockExtensionsNorvath2, TVfhCaFileBlockCycleWithReplace,
                        VFH_WENDAL_FILES_EXPANSIONS,
                        TVfhCaPanelFileBlockExtensionsKeptT<TVfhWendalFamily, TVfhWendalExpansionNorvath,
                                                            kVfhPanelNorvathFields, 26>)

class TVfhCaWendalFileBlockOutputs2 : public TVfhCaPanelFileBlockOutputsT<TVfhWendalFamily> {
    VEK_CLASS_IN(TVfhCaWendalFileBlockOutputs2, TVfhCaFileBlockCycle, VFH_WENDAL_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputsT::TVfhCaPanelFileBlockOutputsT;
};

// The outputs with their timing, inversion and signal, whatever their
// reaction type.
inline constexpr TVfhCaFileField kVfhWendalOutputKeptFields[] = {
    VfhField("Duration"),
    VfhField("Inversed"),
    VfhField("SignalType"),
};
class TVfhCaWendalFileBlockOutputs3 : public TVfhCaPanelFileBlockOutputsKeptT<TVfhWendalFamily> {
    VEK_CLASS_IN(TVfhCaWendalFileBlockOutputs3, TVfhCaFileBlockCycle, VFH_WENDAL_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputsKeptT::TVfhCaPanelFileBlockOutputsKeptT;

protected:
    TVfhCaFileFields GetParameterFields() const override { return kVfhWendalOutputKeptFields; }
};

class TVfhCaWendalFileBlockOutputParametersCustom : public TVfhCaPanelFileBlockOutputParametersT<TVfhWendalFamily> {
    VEK_CLASS_IN(TVfhCaWendalFileBlockOutputParametersCustom, TVfhCaFileBlockCycle, VFH_WENDAL_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputParametersT::TVfhCaPanelFileBlockOutputParametersT;

protected:
    TVfhCaFileFields GetFields() const override { return kVfhWendalOutputParameterFields; }
};

class TVfhCaWendalFileBlockOutputReactionTroubles2
    : public TVfhCaPanelFileBlockOutputReactionTroublesT<TVfhWendalFamily> {
    VEK_CLASS_IN(TVfhCaWendalFileBlockOutputReactionTroubles2, TVfhCaFileBlockCycleWithReplace,
                 VFH_WENDAL_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionTroublesT::TVfhCaPanelFileBlockOutputReactionTroublesT;
};

class TVfhCaWendalFileBlockOutputReactionZones
    : public TVfhCaPanelFileBlockOutputReactionsT<TVfhWendalFamily, TVfhWendalOutputReactionZone, TVfhWendalZone,
                                                  kVfhPanelZoneReactionFields> {
    VEK_CLASS_IN(TVfhCaWendalFileBlockOutputReactionZones, TVfhCaFileBlockCycleWithReplace, VFH_WENDAL_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionsT::TVfhCaPanelFileBlockOutputReactionsT;
};

class TVfhCaWendalFileBlockPhonesGsm
    : public TVfhCaPanelFileBlockPhonesT<TVfhWendalPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, false> {
    VEK_CLASS_IN(TVfhCaWendalFileBlockPhonesGsm, TVfhCaFileBlockCycleWithReplace, VFH_WENDAL_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

// The forms that keep each number's Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaWendalFileBlockPhonesGsm2, TVfhCaFileBlockCycleWithReplace, VFH_WENDAL_FILES_PHONES,
                        TVfhCaPanelFileBlockPhonesT<TVfhWendalPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, true>)

// Zones: Id, name, a 0 where the Delvan record holds the group, the type pair.
// A pair that names no zone type makes no zone.
class TVfhCaWendalFileBlockZones2 : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaWendalFileBlockZones2, TVfhCaFileBlockCycleWithReplace, VFH_WENDAL_FILES_ZONES)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

// Users: the Delvan record's 18 fields with the rights all 0.
class TVfhCaWendalFileBlockUsers4 : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaWendalFileBlockUsers4, TVfhCaFileBlockCycleWithReplace, VFH_WENDAL_FILES_USERS)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

#undef VFH_WENDAL_FILES
#undef VFH_WENDAL_FILES_EXPANSIONS
#undef VFH_WENDAL_FILES_OUTPUTS
#undef VFH_WENDAL_FILES_PHONES
#undef VFH_WENDAL_FILES_USERS
#undef VFH_WENDAL_FILES_ZONES

// Registers the fifteen Wendal block versions with the file reader for device
// type 262. Later calls do nothing.
void RegisterWendalFileBlocks();

} // namespace Vek
