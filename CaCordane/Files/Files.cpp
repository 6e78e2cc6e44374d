/*
 * Defines which settings each version of the panel's device record holds and registers the Cordane
 * blocks with the file reader. The three settings versions are growing prefixes of one table, so a
 * field's place is the same in each version that has it. Registration ties a block class to a
 * block number, the device type and a version, and for blocks of repeated records also to the most
 * records allowed. It has to run before Cordane files can be handled, and repeated calls are
 * harmless to the list because the work is done once.
 */
#include "CaCordane/Files/Files.h"

#include <mutex>

#include "Application/Files/PanelOrigin.h"
#include "CaCordane/Files/Expansions.h"
#include "CaCordane/Files/Groups.h"
#include "CaCordane/Files/Outputs.h"
#include "CaCordane/Files/Phones.h"
#include "CaCordane/Files/Schedule.h"
#include "CaCordane/Files/Users.h"
#include "CaCordane/Files/Zones.h"
#include "CaCordane/IO.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// The shared 29 panel settings, then 30 to 35 on the panel's line. Version 2
// appends three more line settings.
constexpr TVfhCaFileField kSettings[] = {
    VFH_PANEL_FILE_SETTINGS_FIELDS,
    VfhField("Enabled", "Line"),
    VfhField("TestPeriod", "Line"),
    VfhField("DialType", "Line"),
    VfhField("LineControl", "Line"),
    VfhField("AlarmProtocol", "Line"),
    VfhField("NonAlarmProtocol", "Line"),
    VfhField("SendSerialNumber", "Line"),
    VfhField("SystemEventsByGsmOnly", "Line"),
    VfhField("PstnAfterGsm", "Line"),
    VFH_PANEL_FILE_DELIVERY_FIELDS,
};

} // namespace

// 35 is the 29 shared settings plus the first six line settings, up to NonAlarmProtocol. Adding a
// field to the shared part would move this boundary and change what version 1 files are taken to
// contain.
TVfhCaFileFields TVfhCaCordaneFileBlockDeviceSettings::GetFields() const
{
    return TVfhCaFileFields(kSettings).first(35);
}

// 35 and the three line settings SendSerialNumber, SystemEventsByGsmOnly and PstnAfterGsm. The
// delivery fields after them stay out.
TVfhCaFileFields TVfhCaCordaneFileBlockDeviceSettings2::GetFields() const { return TVfhCaFileFields(kSettings).first(38); }

// Takes the whole table, so a field appended to it would become part of version 3 at once; a
// further version would first need a fixed count here.
TVfhCaFileFields TVfhCaCordaneFileBlockDeviceSettings3::GetFields() const { return kSettings; }

void RegisterCordaneFileBlocks()
{
    // With call_once, threads that arrive during the first call wait until it has finished. If the
    // registration throws, the flag stays unset and the next call starts again from the top.
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::uint16_t type = VfhCordaneFileTypeId;
        // Which panel the configuration came from.
        VfhRegisterPanelOriginBlock(type, &VfhCordanePanelLayout());
        // The last column is the most records a Cordane panel holds in the
        // block: the numbers its zones, groups, users, outputs, modules and
        // devices can take (as many as its memory image has room for); a
        // link block holds at most every pair.
        constexpr std::uint32_t zones = TVfhCordaneTraits::LastZoneId, groups = TVfhCordaneTraits::Groups,
                                users = TVfhCordaneUser::System;
        // Bounds the remote controls directly and, multiplied by the keys on each, the key block.
        constexpr std::uint32_t remotes = TVfhCordaneRemoteControl::MaxRemoteControls;
        // Outputs run up to the last of the last transistor module.
        const auto outputs = static_cast<std::uint32_t>(
            TVfhCordaneExpansionMirvane::LastOutput(TVfhCordaneExpansionMirvane::MaxModuleId));
        using P = TVfhCaFile;
        // Arguments are the block number, the device type and the version. The settings describe
        // the panel itself, one record per file, so no record limit is given. All three versions
        // stay registered under number 36, so older files can still be read.
        P::RegisterBlock<TVfhCaCordaneFileBlockDeviceSettings>(36, type, 1);
        P::RegisterBlock<TVfhCaCordaneFileBlockDeviceSettings2>(36, type, 2);
        P::RegisterBlock<TVfhCaCordaneFileBlockDeviceSettings3>(36, type, 3);
        // Each kind of module has its own block number, and its limit is its own highest module
        // number: numbers start at 1, so there can't be more modules than that.
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsJorral3>(4, type, 3, TVfhCordaneExpansionJorral::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsLormand2>(6, type, 2, TVfhCordaneExpansionLormand::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsMirvane2>(7, type, 2, TVfhCordaneExpansionMirvane::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsKalvet3>(5, type, 3, TVfhCordaneExpansionKalvet::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsIstrin2>(8, type, 2, TVfhCordaneExpansionIstrin::MaxModuleId);
        // The three versions share number 35 and one limit, and differ only in how many fields a
        // record has.
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsNorvath>(35, type, 1, TVfhCordaneExpansionNorvath::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsNorvath2>(35, type, 2,
                                                                   TVfhCordaneExpansionNorvath::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsNorvath3>(35, type, 3,
                                                                   TVfhCordaneExpansionNorvath::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsPardel2>(10, type, 2, TVfhCordaneExpansionPardel::MaxModuleId);
        // From here on come the later module versions, whose classes are produced by
        // VFH_PANEL_FILE_KEPT_MODULES in Expansions.h. The versions here must agree with the ones
        // listed there: 4 for Jorral, Kalvet and Norvath, 3 for the other four.
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsJorral4>(4, type, 4, TVfhCordaneExpansionJorral::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsLormand3>(6, type, 3, TVfhCordaneExpansionLormand::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsMirvane3>(7, type, 3, TVfhCordaneExpansionMirvane::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsKalvet4>(5, type, 4, TVfhCordaneExpansionKalvet::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsIstrin3>(8, type, 3, TVfhCordaneExpansionIstrin::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsNorvath4>(35, type, 4,
                                                                   TVfhCordaneExpansionNorvath::MaxModuleId);
        P::RegisterBlock<TVfhCaCordaneFileBlockExtensionsPardel3>(10, type, 3, TVfhCordaneExpansionPardel::MaxModuleId);
        // One record per key, so the limit is every key of every remote control: 10 controls with
        // 4 keys each, say, would allow 40.
        P::RegisterBlock<TVfhCaCordaneFileBlockRemoteControlKeys>(18, type, 1,
                                                                  remotes * TVfhCordaneRemoteControl::KeyCount);
        P::RegisterBlock<TVfhCaCordaneFileBlockRemoteControls>(19, type, 1, remotes);
        P::RegisterBlock<TVfhCaCordaneFileBlockSensors>(20, type, 1, TVfhCordaneSensor::MaxSensors);
        P::RegisterBlock<TVfhCaCordaneFileBlockGroups2>(11, type, 2, groups);
        P::RegisterBlock<TVfhCaCordaneFileBlockGroups4>(11, type, 4, groups);
        // A link between two groups, so the limit is the number of ordered pairs, a group paired
        // with itself included.
        P::RegisterBlock<TVfhCaCordaneFileBlockMasterGroups>(12, type, 1, groups * groups);
        P::RegisterBlock<TVfhCaCordaneFileBlockOutputs2>(13, type, 2, outputs);
        P::RegisterBlock<TVfhCaCordaneFileBlockOutputs3>(13, type, 3, outputs);
        P::RegisterBlock<TVfhCaCordaneFileBlockOutputParametersCustom>(14, type, 1, outputs);
        // One record per output and trouble type; the two blocks after it pair outputs with groups
        // and with zones in the same way.
        P::RegisterBlock<TVfhCaCordaneFileBlockOutputReactionTroubles2>(15, type, 2, outputs * VfhTroubleTypeCount);
        P::RegisterBlock<TVfhCaCordaneFileBlockOutputReactionGroups>(16, type, 1, outputs * groups);
        P::RegisterBlock<TVfhCaCordaneFileBlockOutputReactionZones>(17, type, 1, outputs * zones);
        // Each kind of phone number has its own block and its own highest number. The second
        // versions further down repeat these limits.
        P::RegisterBlock<TVfhCaCordaneFileBlockPhonesGsm>(28, type, 1, TVfhCordanePhoneNumberGsm::MaxNumberId);
        P::RegisterBlock<TVfhCaCordaneFileBlockPhonesCallback>(30, type, 1,
                                                               TVfhCordanePhoneNumberCallback::MaxNumberId);
        P::RegisterBlock<TVfhCaCordaneFileBlockPhonesSms2>(31, type, 2, TVfhCordanePhoneNumberSms::MaxNumberId);
        P::RegisterBlock<TVfhCaCordaneFileBlockPhonesLine>(29, type, 1, TVfhCordanePhoneNumberLine::MaxNumberId);
        P::RegisterBlock<TVfhCaCordaneFileBlockPhonesGsm2>(28, type, 2, TVfhCordanePhoneNumberGsm::MaxNumberId);
        P::RegisterBlock<TVfhCaCordaneFileBlockPhonesCallback2>(30, type, 2,
                                                                TVfhCordanePhoneNumberCallback::MaxNumberId);
        P::RegisterBlock<TVfhCaCordaneFileBlockPhonesSms3>(31, type, 3, TVfhCordanePhoneNumberSms::MaxNumberId);
        P::RegisterBlock<TVfhCaCordaneFileBlockPhonesLine2>(29, type, 2, TVfhCordanePhoneNumberLine::MaxNumberId);
        P::RegisterBlock<TVfhCaCordaneFileBlockUsers4>(21, type, 4, users);
        // Controls are links too: a user paired with an output here, and with a group in the next
        // block.
        P::RegisterBlock<TVfhCaCordaneFileBlockUserOutputControls>(22, type, 1, users * outputs);
        P::RegisterBlock<TVfhCaCordaneFileBlockUserGroupControls>(23, type, 1, users * groups);
        P::RegisterBlock<TVfhCaCordaneFileBlockZones2>(24, type, 2, zones);
        // Parameter blocks add to a zone and so can't hold more records than there are zones.
        P::RegisterBlock<TVfhCaCordaneFileBlockZoneParametersArm>(25, type, 1, zones);
        P::RegisterBlock<TVfhCaCordaneFileBlockZoneParametersGeneric>(26, type, 1, zones);
        P::RegisterBlock<TVfhCaCordaneFileBlockScheduleHolidays>(42, type, 1,
                                                                  TVfhCordaneScheduleHoliday::MaxHolidays);
        // Neither schedule version is given a record limit, unlike the holidays above, which are
        // separate numbered entries.
        P::RegisterBlock<TVfhCaCordaneFileBlockSchedule>(41, type, 1);
        P::RegisterBlock<TVfhCaCordaneFileBlockSchedule2>(41, type, 2);
    });
}

} // namespace Vek
