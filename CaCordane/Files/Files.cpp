#include "CaCordane/Files/Files.h"

#include <mutex>

#include "CaCordane/Files/Expansions.h"
#include "CaCordane/Files/Groups.h"
#include "CaCordane/Files/Outputs.h"
#include "CaCordane/Files/Phones.h"
#include "CaCordane/Files/Schedule.h"
#include "CaCordane/Files/Users.h"
#include "CaCordane/Files/Zones.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// Fields 1 to 29 on the panel, 30 to 35 on its line; the alarm-event counter
// reset time is held twice (field 18), as the format has always had it.
// Version 2 appends three more line settings.
constexpr TVfhCaFileField kSettings[] = {
    VfhField("Ac220LossTimeout"),
    VfhField("Account"),
    VfhField("AlarmEventCounterResetTime"),
    VfhField("AllowUserCodeChange"),
    VfhField("ArmConfirmationType"),
    VfhField("BellControl"),
    VfhField("ButtonFireEnabled"),
    VfhField("ButtonPanicEnabled"),
    VfhField("CardReaderEnabled"),
    VfhField("EventOverflowCounter"),
    VfhField("FastExitAllowed"),
    VfhField("FullExitTimeout"),
    VfhField("InputTerminalResistanceType"),
    VfhField("InputSensivity"),
    VfhField("KeyboardAlarmSoundDuration"),
    VfhField("NearAlarmEventEnabled"),
    VfhField("PowerCheckMode"),
    VfhField("AlarmEventCounterResetTime"),
    VfhField("RearmAfterRemoteControlDisarm"),
    VfhField("RestoreEventsOnAlarmCancelEnabled"),
    VfhField("SensorTroublesSendDelay"),
    VfhField("SmsEnabled"),
    VfhField("SmsDisarmProtected"),
    VfhField("SmsLanguage"),
    VfhField("SmsUsersCode"),
    VfhField("SystemEventCounterEnabled"),
    VfhField("SystemEventCounterResetTime"),
    VfhField("TestAlarmConfirmationType"),
    VfhField("TestAlarmTimeout"),
    VfhField("Enabled", "Line"),
    VfhField("TestPeriod", "Line"),
    VfhField("DialType", "Line"),
    VfhField("LineControl", "Line"),
    VfhField("AlarmProtocol", "Line"),
    VfhField("NonAlarmProtocol", "Line"),
    VfhField("SendSerialNumber", "Line"),
    VfhField("SystemEventsByGsmOnly", "Line"),
    VfhField("PstnAfterGsm", "Line"),
};

} // namespace

bool VfhCordaneOfPanelOrModules(const TVfhNativeDevice* device, const TVfhNativeDevice* panel)
{
    if (!device || !panel) return false;
    if (device == panel) return true;
    return device->InheritsFrom(TVfhCordaneExpansion::StaticClassInfo()) &&
           static_cast<const TVfhCordaneExpansion*>(device)->Master == panel;
}

TVfhCordane& VfhCordaneFilePanel(TVfhNativeDevice& device)
{
    VFC_ASSERT(device.InheritsFrom(TVfhCordane::StaticClassInfo()));
    return static_cast<TVfhCordane&>(device);
}

bool VfhCordaneOwns(const TVfhNativeDevice* panel, const TVfhCordaneGroup* group) { return group->Device == panel; }

bool VfhCordaneOwns(const TVfhNativeDevice* panel, const TVfhCordaneOutput* output)
{
    return VfhCordaneOfPanelOrModules(output->Device, panel);
}

bool VfhCordaneOwns(const TVfhNativeDevice* panel, const TVfhCordaneUser* user) { return user->Device == panel; }

bool VfhCordaneOwns(const TVfhNativeDevice* panel, const TVfhCordaneZone* zone)
{
    return VfhCordaneOfPanelOrModules(zone->Device, panel);
}

TVfhCaFileFields TVfhCaCordaneFileBlockDeviceSettings::GetFields() const
{
    return TVfhCaFileFields(kSettings).first(35);
}

TVfhCaFileFields TVfhCaCordaneFileBlockDeviceSettings2::GetFields() const { return kSettings; }

void RegisterCordaneFileBlocks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::uint16_t type = VfhCordaneFileTypeId;
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockDeviceSettings>(36, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockDeviceSettings2>(36, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockExtensionsJorral3>(4, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockExtensionsLormand2>(6, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockExtensionsMirvane2>(7, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockExtensionsKalvet3>(5, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockExtensionsIstrin2>(8, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockExtensionsNorvath>(35, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockExtensionsNorvath2>(35, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockExtensionsNorvath3>(35, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockExtensionsPardel2>(10, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockRemoteControlKeys>(18, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockRemoteControls>(19, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockSensors>(20, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockGroups2>(11, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockGroups4>(11, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockMasterGroups>(12, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockOutputs2>(13, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockOutputParametersCustom>(14, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockOutputReactionTroubles2>(15, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockOutputReactionGroups>(16, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockOutputReactionZones>(17, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockPhonesGsm>(28, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockPhonesCallback>(30, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockPhonesSms2>(31, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockPhonesLine>(29, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockPhonesGsm2>(28, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockPhonesCallback2>(30, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockPhonesSms3>(31, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockPhonesLine2>(29, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockUsers4>(21, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockUserOutputControls>(22, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockUserGroupControls>(23, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockZones2>(24, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockZoneParametersArm>(25, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockZoneParametersGeneric>(26, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockScheduleHolidays>(42, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockSchedule>(41, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCordaneFileBlockSchedule2>(41, type, 2);
    });
}

} // namespace Vek
