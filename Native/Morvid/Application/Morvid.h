#pragma once
// The domain model of the Morvid control panel family (unit
// Vek.Hardware.Native.Morvid.Application): the twin of the Cordane model with
// the Morvid capacities and defaults of TVfhMorvidTraits. Nothing in the program
// makes these objects yet; the classes exist so the family can be completed
// on the Cordane pattern.
#include "Native/Conventional/Application/Panels.h"

namespace Vek {

class TVfhMorvid;
class TVfhMorvidEventsDelivery;
class TVfhMorvidExpansion;
class TVfhMorvidExpansionJorral;
class TVfhMorvidExpansionLormand;
class TVfhMorvidExpansionMirvane;
class TVfhMorvidExpansionKalvet;
class TVfhMorvidExpansionIstrin;
class TVfhMorvidExpansionNorvath;
class TVfhMorvidExpansionNorvathSim;
class TVfhMorvidExpansionPardel;
class TVfhMorvidGroup;
class TVfhMorvidGroupsLinkage;
class TVfhMorvidLine;
class TVfhMorvidOutput;
class TVfhMorvidOutputReactionGroup;
class TVfhMorvidOutputReactionTrouble;
class TVfhMorvidOutputReactionZone;
class TVfhMorvidPhoneNumberCallback;
class TVfhMorvidPhoneNumberGsm;
class TVfhMorvidPhoneNumberSms;
class TVfhMorvidPhoneNumberLine;
class TVfhMorvidSensor;
class TVfhMorvidRemoteControl;
class TVfhMorvidRemoteControlKey;
class TVfhMorvidUser;
class TVfhMorvidUserGroupControl;
class TVfhMorvidUserOutputControl;
class TVfhMorvidZone;
class TVfhMorvidZoneAttributes;
class TVfhMorvidZoneAttributesArm;
class TVfhMorvidZoneAttributesCommon;
class TVfhMorvidSchedule;
class TVfhMorvidScheduleHoliday;

struct TVfhMorvidTraits {
    using Panel = TVfhMorvid;
    using EventsDelivery = TVfhMorvidEventsDelivery;
    using Expansion = TVfhMorvidExpansion;
    using ExpansionJorral = TVfhMorvidExpansionJorral;
    using ExpansionLormand = TVfhMorvidExpansionLormand;
    using ExpansionMirvane = TVfhMorvidExpansionMirvane;
    using ExpansionKalvet = TVfhMorvidExpansionKalvet;
    using ExpansionIstrin = TVfhMorvidExpansionIstrin;
    using ExpansionNorvath = TVfhMorvidExpansionNorvath;
    using ExpansionNorvathSim = TVfhMorvidExpansionNorvathSim;
    using ExpansionPardel = TVfhMorvidExpansionPardel;
    using Group = TVfhMorvidGroup;
    using GroupsLinkage = TVfhMorvidGroupsLinkage;
    using Line = TVfhMorvidLine;
    using Output = TVfhMorvidOutput;
    using OutputReactionGroup = TVfhMorvidOutputReactionGroup;
    using OutputReactionTrouble = TVfhMorvidOutputReactionTrouble;
    using OutputReactionZone = TVfhMorvidOutputReactionZone;
    using PhoneNumberCallback = TVfhMorvidPhoneNumberCallback;
    using PhoneNumberGsm = TVfhMorvidPhoneNumberGsm;
    using PhoneNumberSms = TVfhMorvidPhoneNumberSms;
    using PhoneNumberLine = TVfhMorvidPhoneNumberLine;
    using Sensor = TVfhMorvidSensor;
    using RemoteControl = TVfhMorvidRemoteControl;
    using RemoteControlKey = TVfhMorvidRemoteControlKey;
    using User = TVfhMorvidUser;
    using UserGroupControl = TVfhMorvidUserGroupControl;
    using UserOutputControl = TVfhMorvidUserOutputControl;
    using Zone = TVfhMorvidZone;
    using ZoneAttributes = TVfhMorvidZoneAttributes;
    using ZoneAttributesArm = TVfhMorvidZoneAttributesArm;
    using ZoneAttributesCommon = TVfhMorvidZoneAttributesCommon;
    using Schedule = TVfhMorvidSchedule;
    using Holiday = TVfhMorvidScheduleHoliday;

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

#define VFH_MORVID_UNIT "Vek.Hardware.Native.Morvid.Application"

class TVfhMorvidEventsDelivery : public TVfhPanelEventsDeliveryBase {
    VEK_CLASS_IN(TVfhMorvidEventsDelivery, TVfaObject, VFH_MORVID_UNIT)
};

class TVfhMorvidLine : public TVfhPanelLineBase {
    VEK_CLASS_IN(TVfhMorvidLine, TVfaObject, VFH_MORVID_UNIT)
};

class TVfhMorvidSchedule : public TVfhPanelScheduleBase {
    VEK_CLASS_IN(TVfhMorvidSchedule, TVfaObject, VFH_MORVID_UNIT)
};

class TVfhMorvid : public TVfhPanelT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvid, TVfhNativeDevice, VFH_MORVID_UNIT)
public:
    using TVfhPanelT::TVfhPanelT;

    // Three settings the panel carries beyond the Cordane ones; the program
    // only gives them their defaults.
    std::string AdditionalText;
    std::uint16_t AdditionalNumber = 32001;
    std::uint8_t AdditionalFlag = 1;

    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhMorvidExpansion : public TVfhPanelExpansionT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidExpansion, TVfhNativeDevice, VFH_MORVID_UNIT)
public:
    using TVfhPanelExpansionT::TVfhPanelExpansionT;
};

class TVfhMorvidExpansionJorral : public TVfhPanelExpansionJorralT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidExpansionJorral, TVfhMorvidExpansion, VFH_MORVID_UNIT)
public:
    using TVfhPanelExpansionJorralT::TVfhPanelExpansionJorralT;
};

class TVfhMorvidExpansionLormand : public TVfhPanelExpansionLormandT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidExpansionLormand, TVfhMorvidExpansion, VFH_MORVID_UNIT)
public:
    using TVfhPanelExpansionLormandT::TVfhPanelExpansionLormandT;
};

class TVfhMorvidExpansionMirvane : public TVfhPanelExpansionMirvaneT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidExpansionMirvane, TVfhMorvidExpansion, VFH_MORVID_UNIT)
public:
    using TVfhPanelExpansionOutputsT::TVfhPanelExpansionOutputsT;
};

class TVfhMorvidExpansionKalvet : public TVfhPanelExpansionKalvetT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidExpansionKalvet, TVfhMorvidExpansion, VFH_MORVID_UNIT)
public:
    using TVfhPanelExpansionKalvetT::TVfhPanelExpansionKalvetT;
};

class TVfhMorvidExpansionIstrin : public TVfhPanelExpansionIstrinT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidExpansionIstrin, TVfhMorvidExpansion, VFH_MORVID_UNIT)
public:
    using TVfhPanelExpansionIstrinT::TVfhPanelExpansionIstrinT;
};

class TVfhMorvidExpansionNorvath : public TVfhPanelExpansionNorvathT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidExpansionNorvath, TVfhMorvidExpansion, VFH_MORVID_UNIT)
public:
    using TVfhPanelExpansionNorvathT::TVfhPanelExpansionNorvathT;
};

class TVfhMorvidExpansionNorvathSim : public TVfhPanelExpansionNorvathSimBase {
    VEK_CLASS_IN(TVfhMorvidExpansionNorvathSim, TVfaDomainObject, VFH_MORVID_UNIT)
public:
    using TVfhPanelExpansionNorvathSimBase::TVfhPanelExpansionNorvathSimBase;
};

class TVfhMorvidExpansionPardel : public TVfhPanelExpansionPardelT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidExpansionPardel, TVfhMorvidExpansion, VFH_MORVID_UNIT)
public:
    using TVfhPanelExpansionOutputsT::TVfhPanelExpansionOutputsT;
};

class TVfhMorvidGroup : public TVfhPanelGroupT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidGroup, TVfhNativeDeviceItem, VFH_MORVID_UNIT)
public:
    using TVfhPanelGroupT::TVfhPanelGroupT;
};

class TVfhMorvidGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidGroupsLinkage, TVfaObject, VFH_MORVID_UNIT)
public:
    using TVfhPanelGroupsLinkageBase::TVfhPanelGroupsLinkageBase;
};

class TVfhMorvidOutput : public TVfhPanelOutputT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidOutput, TVfhNativeDeviceItem, VFH_MORVID_UNIT)
public:
    using TVfhPanelOutputT::TVfhPanelOutputT;
};

class TVfhMorvidOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidOutputReactionGroup, TVfaObject, VFH_MORVID_UNIT)
public:
    using TVfhPanelOutputReactionGroupBase::TVfhPanelOutputReactionGroupBase;
};

class TVfhMorvidOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidOutputReactionTrouble, TVfaObject, VFH_MORVID_UNIT)
public:
    using TVfhPanelOutputReactionTroubleBase::TVfhPanelOutputReactionTroubleBase;
};

class TVfhMorvidOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidOutputReactionZone, TVfaObject, VFH_MORVID_UNIT)
public:
    using TVfhPanelOutputReactionZoneBase::TVfhPanelOutputReactionZoneBase;
};

class TVfhMorvidPhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidPhoneNumberCallback, TVfhNativeDevicePhoneNumber, VFH_MORVID_UNIT)
public:
    using TVfhPanelPhoneNumberCallbackT::TVfhPanelPhoneNumberCallbackT;
};

class TVfhMorvidPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidPhoneNumberGsm, TVfhNativeDevicePhoneNumber, VFH_MORVID_UNIT)
public:
    using TVfhPanelPhoneNumberGsmT::TVfhPanelPhoneNumberGsmT;
};

class TVfhMorvidPhoneNumberSms : public TVfhPanelPhoneNumberSmsT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidPhoneNumberSms, TVfhNativeDevicePhoneNumber, VFH_MORVID_UNIT)
public:
    using TVfhPanelPhoneNumberSmsT::TVfhPanelPhoneNumberSmsT;
};

class TVfhMorvidPhoneNumberLine : public TVfhPanelPhoneNumberLineT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidPhoneNumberLine, TVfhNativeDevicePhoneNumber, VFH_MORVID_UNIT)
public:
    using TVfhPanelPhoneNumberLineT::TVfhPanelPhoneNumberLineT;
};

class TVfhMorvidSensor : public TVfhPanelSensorT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidSensor, TVfhNativeDevice, VFH_MORVID_UNIT)
public:
    using TVfhPanelSensorT::TVfhPanelSensorT;
};

class TVfhMorvidRemoteControl : public TVfhPanelRemoteControlT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidRemoteControl, TVfhNativeDevice, VFH_MORVID_UNIT)
public:
    using TVfhPanelRemoteControlT::TVfhPanelRemoteControlT;
};

class TVfhMorvidRemoteControlKey : public TVfhPanelRemoteControlKeyT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidRemoteControlKey, TVfhNativeDeviceItem, VFH_MORVID_UNIT)
public:
    using TVfhPanelRemoteControlKeyT::TVfhPanelRemoteControlKeyT;
};

class TVfhMorvidUser : public TVfhPanelUserT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidUser, TVfhNativeDeviceItem, VFH_MORVID_UNIT)
public:
    using TVfhPanelUserT::TVfhPanelUserT;
};

class TVfhMorvidUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidUserGroupControl, TVfaObject, VFH_MORVID_UNIT)
public:
    using TVfhPanelUserGroupControlBase::TVfhPanelUserGroupControlBase;
};

class TVfhMorvidUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidUserOutputControl, TVfaObject, VFH_MORVID_UNIT)
public:
    using TVfhPanelUserOutputControlBase::TVfhPanelUserOutputControlBase;
};

class TVfhMorvidZone : public TVfhPanelZoneT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidZone, TVfhNativeDeviceItem, VFH_MORVID_UNIT)
public:
    using TVfhPanelZoneT::TVfhPanelZoneT;
};

class TVfhMorvidZoneAttributes : public TVfaObject {
    VEK_CLASS_IN(TVfhMorvidZoneAttributes, TVfaObject, VFH_MORVID_UNIT)
};

class TVfhMorvidZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhMorvidZoneAttributes> {
    VEK_CLASS_IN(TVfhMorvidZoneAttributesArm, TVfhMorvidZoneAttributes, VFH_MORVID_UNIT)
};

class TVfhMorvidZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhMorvidZoneAttributes> {
    VEK_CLASS_IN(TVfhMorvidZoneAttributesCommon, TVfhMorvidZoneAttributes, VFH_MORVID_UNIT)
};

class TVfhMorvidScheduleHoliday : public TVfhPanelScheduleHolidayT<TVfhMorvidTraits> {
    VEK_CLASS_IN(TVfhMorvidScheduleHoliday, TVfaObject, VFH_MORVID_UNIT)
public:
    using TVfhPanelScheduleHolidayT::TVfhPanelScheduleHolidayT;
};

#undef VFH_MORVID_UNIT

// Registers the metadata of every Morvid class in a catalogue (the device model
// classes must be registered before). No pane does so yet.
void RegisterMorvidMetadata(TVfcMetadataCatalogue& catalogue);

} // namespace Vek
