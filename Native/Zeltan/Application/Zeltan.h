#pragma once
// The domain model of the Zeltan control panel family (unit
// Vek.Hardware.Native.Zeltan.Application): the twin of the Cordane model with
// the Zeltan capacities and defaults of TVfhZeltanTraits. Nothing in the program
// makes these objects yet; the classes exist so the family can be completed
// on the Cordane pattern.
#include "Native/Conventional/Application/Panels.h"

namespace Vek {

class TVfhZeltan;
class TVfhZeltanEventsDelivery;
class TVfhZeltanExpansion;
class TVfhZeltanExpansionJorral;
class TVfhZeltanExpansionLormand;
class TVfhZeltanExpansionMirvane;
class TVfhZeltanExpansionKalvet;
class TVfhZeltanExpansionIstrin;
class TVfhZeltanExpansionNorvath;
class TVfhZeltanExpansionNorvathSim;
class TVfhZeltanExpansionPardel;
class TVfhZeltanGroup;
class TVfhZeltanGroupsLinkage;
class TVfhZeltanLine;
class TVfhZeltanOutput;
class TVfhZeltanOutputReactionGroup;
class TVfhZeltanOutputReactionTrouble;
class TVfhZeltanOutputReactionZone;
class TVfhZeltanPhoneNumberCallback;
class TVfhZeltanPhoneNumberGsm;
class TVfhZeltanPhoneNumberSms;
class TVfhZeltanPhoneNumberLine;
class TVfhZeltanSensor;
class TVfhZeltanRemoteControl;
class TVfhZeltanRemoteControlKey;
class TVfhZeltanUser;
class TVfhZeltanUserGroupControl;
class TVfhZeltanUserOutputControl;
class TVfhZeltanZone;
class TVfhZeltanZoneAttributes;
class TVfhZeltanZoneAttributesArm;
class TVfhZeltanZoneAttributesCommon;

struct TVfhZeltanTraits {
    using Panel = TVfhZeltan;
    using EventsDelivery = TVfhZeltanEventsDelivery;
    using Expansion = TVfhZeltanExpansion;
    using ExpansionJorral = TVfhZeltanExpansionJorral;
    using ExpansionLormand = TVfhZeltanExpansionLormand;
    using ExpansionMirvane = TVfhZeltanExpansionMirvane;
    using ExpansionKalvet = TVfhZeltanExpansionKalvet;
    using ExpansionIstrin = TVfhZeltanExpansionIstrin;
    using ExpansionNorvath = TVfhZeltanExpansionNorvath;
    using ExpansionNorvathSim = TVfhZeltanExpansionNorvathSim;
    using ExpansionPardel = TVfhZeltanExpansionPardel;
    using Group = TVfhZeltanGroup;
    using GroupsLinkage = TVfhZeltanGroupsLinkage;
    using Line = TVfhZeltanLine;
    using Output = TVfhZeltanOutput;
    using OutputReactionGroup = TVfhZeltanOutputReactionGroup;
    using OutputReactionTrouble = TVfhZeltanOutputReactionTrouble;
    using OutputReactionZone = TVfhZeltanOutputReactionZone;
    using PhoneNumberCallback = TVfhZeltanPhoneNumberCallback;
    using PhoneNumberGsm = TVfhZeltanPhoneNumberGsm;
    using PhoneNumberSms = TVfhZeltanPhoneNumberSms;
    using PhoneNumberLine = TVfhZeltanPhoneNumberLine;
    using Sensor = TVfhZeltanSensor;
    using RemoteControl = TVfhZeltanRemoteControl;
    using RemoteControlKey = TVfhZeltanRemoteControlKey;
    using User = TVfhZeltanUser;
    using UserGroupControl = TVfhZeltanUserGroupControl;
    using UserOutputControl = TVfhZeltanUserOutputControl;
    using Zone = TVfhZeltanZone;
    using ZoneAttributes = TVfhZeltanZoneAttributes;
    using ZoneAttributesArm = TVfhZeltanZoneAttributesArm;
    using ZoneAttributesCommon = TVfhZeltanZoneAttributesCommon;
    // No schedule: the panel's Schedule stays empty and is not an attribute.
    using Schedule = TVfaObject;
    using Holiday = TVfaObject;

    static constexpr const char* Unit = "Vek.Hardware.Native.Zeltan.Application";
    // The family has no device type code of its own in the descriptor table.
    static constexpr std::uint16_t PanelTypeId = 0;
    static constexpr std::int32_t PanelZones = 8;  // wired-zone module n: 8n+1 to 8n+8
    static constexpr std::int32_t LastZoneId = 64;
    static constexpr std::int32_t Groups = 16;
    static constexpr std::int32_t OrdinaryUsers = 250;          // special users 251 to 255 follow
    static constexpr std::int32_t RelayOutputOffset = 1;        // relay module n: 4n+1 to 4n+4
    static constexpr std::int32_t TransistorOutputOffset = 13;  // transistor module n: 8n+13 to 8n+20
    static constexpr bool HasSchedule = false;
    static constexpr bool GroupAutomatic = false;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesNone;
    static constexpr bool Sim2Installed = true;
    static constexpr bool KeypadFlags = false;
    static constexpr bool Zone2ForcedArm = false;
    static constexpr bool OrdinaryUserRights = false;
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "740318";
    static constexpr const char* SmsUsersCode = "213046";
    static constexpr TVfhPanelDefaultOutput DefaultOutputs[] = {
        {1, "", 13, false, false, 0, 0},
        {2, "", 4, false, false, 0, 0},
        {3, "", 7, false, false, 0, 0},
        {4, "", 2, false, false, 0, 0},
    };
};

#define VFH_ZELTAN_UNIT "Vek.Hardware.Native.Zeltan.Application"

class TVfhZeltanEventsDelivery : public TVfhPanelEventsDeliveryBase {
    VEK_CLASS_IN(TVfhZeltanEventsDelivery, TVfaObject, VFH_ZELTAN_UNIT)
};

class TVfhZeltanLine : public TVfhPanelLineBase {
    VEK_CLASS_IN(TVfhZeltanLine, TVfaObject, VFH_ZELTAN_UNIT)
};

class TVfhZeltan : public TVfhPanelT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltan, TVfhNativeDevice, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelT::TVfhPanelT;
};

class TVfhZeltanExpansion : public TVfhPanelExpansionT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanExpansion, TVfhNativeDevice, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelExpansionT::TVfhPanelExpansionT;
};

class TVfhZeltanExpansionJorral : public TVfhPanelExpansionJorralT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanExpansionJorral, TVfhZeltanExpansion, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelExpansionJorralT::TVfhPanelExpansionJorralT;
};

class TVfhZeltanExpansionLormand : public TVfhPanelExpansionLormandT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanExpansionLormand, TVfhZeltanExpansion, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelExpansionLormandT::TVfhPanelExpansionLormandT;
};

class TVfhZeltanExpansionMirvane : public TVfhPanelExpansionMirvaneT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanExpansionMirvane, TVfhZeltanExpansion, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelExpansionOutputsT::TVfhPanelExpansionOutputsT;
};

class TVfhZeltanExpansionKalvet : public TVfhPanelExpansionKalvetT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanExpansionKalvet, TVfhZeltanExpansion, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelExpansionKalvetT::TVfhPanelExpansionKalvetT;
};

class TVfhZeltanExpansionIstrin : public TVfhPanelExpansionIstrinT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanExpansionIstrin, TVfhZeltanExpansion, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelExpansionIstrinT::TVfhPanelExpansionIstrinT;
};

class TVfhZeltanExpansionNorvath : public TVfhPanelExpansionNorvathT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanExpansionNorvath, TVfhZeltanExpansion, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelExpansionNorvathT::TVfhPanelExpansionNorvathT;
};

class TVfhZeltanExpansionNorvathSim : public TVfhPanelExpansionNorvathSimBase {
    VEK_CLASS_IN(TVfhZeltanExpansionNorvathSim, TVfaDomainObject, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelExpansionNorvathSimBase::TVfhPanelExpansionNorvathSimBase;
};

class TVfhZeltanExpansionPardel : public TVfhPanelExpansionPardelT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanExpansionPardel, TVfhZeltanExpansion, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelExpansionOutputsT::TVfhPanelExpansionOutputsT;
};

class TVfhZeltanGroup : public TVfhPanelGroupT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanGroup, TVfhNativeDeviceItem, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelGroupT::TVfhPanelGroupT;
};

class TVfhZeltanGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanGroupsLinkage, TVfaObject, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelGroupsLinkageBase::TVfhPanelGroupsLinkageBase;
};

class TVfhZeltanOutput : public TVfhPanelOutputT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanOutput, TVfhNativeDeviceItem, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelOutputT::TVfhPanelOutputT;
};

class TVfhZeltanOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanOutputReactionGroup, TVfaObject, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelOutputReactionGroupBase::TVfhPanelOutputReactionGroupBase;
};

class TVfhZeltanOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanOutputReactionTrouble, TVfaObject, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelOutputReactionTroubleBase::TVfhPanelOutputReactionTroubleBase;
};

class TVfhZeltanOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanOutputReactionZone, TVfaObject, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelOutputReactionZoneBase::TVfhPanelOutputReactionZoneBase;
};

class TVfhZeltanPhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanPhoneNumberCallback, TVfhNativeDevicePhoneNumber, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelPhoneNumberCallbackT::TVfhPanelPhoneNumberCallbackT;
};

class TVfhZeltanPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanPhoneNumberGsm, TVfhNativeDevicePhoneNumber, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelPhoneNumberGsmT::TVfhPanelPhoneNumberGsmT;
};

class TVfhZeltanPhoneNumberSms : public TVfhPanelPhoneNumberSmsT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanPhoneNumberSms, TVfhNativeDevicePhoneNumber, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelPhoneNumberSmsT::TVfhPanelPhoneNumberSmsT;
};

class TVfhZeltanPhoneNumberLine : public TVfhPanelPhoneNumberLineT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanPhoneNumberLine, TVfhNativeDevicePhoneNumber, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelPhoneNumberLineT::TVfhPanelPhoneNumberLineT;
};

class TVfhZeltanSensor : public TVfhPanelSensorT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanSensor, TVfhNativeDevice, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelSensorT::TVfhPanelSensorT;
};

class TVfhZeltanRemoteControl : public TVfhPanelRemoteControlT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanRemoteControl, TVfhNativeDevice, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelRemoteControlT::TVfhPanelRemoteControlT;
};

class TVfhZeltanRemoteControlKey : public TVfhPanelRemoteControlKeyT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanRemoteControlKey, TVfhNativeDeviceItem, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelRemoteControlKeyT::TVfhPanelRemoteControlKeyT;
};

class TVfhZeltanUser : public TVfhPanelUserT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanUser, TVfhNativeDeviceItem, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelUserT::TVfhPanelUserT;
};

class TVfhZeltanUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanUserGroupControl, TVfaObject, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelUserGroupControlBase::TVfhPanelUserGroupControlBase;
};

class TVfhZeltanUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanUserOutputControl, TVfaObject, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelUserOutputControlBase::TVfhPanelUserOutputControlBase;
};

class TVfhZeltanZone : public TVfhPanelZoneT<TVfhZeltanTraits> {
    VEK_CLASS_IN(TVfhZeltanZone, TVfhNativeDeviceItem, VFH_ZELTAN_UNIT)
public:
    using TVfhPanelZoneT::TVfhPanelZoneT;
};

class TVfhZeltanZoneAttributes : public TVfaObject {
    VEK_CLASS_IN(TVfhZeltanZoneAttributes, TVfaObject, VFH_ZELTAN_UNIT)
};

class TVfhZeltanZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhZeltanZoneAttributes> {
    VEK_CLASS_IN(TVfhZeltanZoneAttributesArm, TVfhZeltanZoneAttributes, VFH_ZELTAN_UNIT)
};

class TVfhZeltanZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhZeltanZoneAttributes> {
    VEK_CLASS_IN(TVfhZeltanZoneAttributesCommon, TVfhZeltanZoneAttributes, VFH_ZELTAN_UNIT)
};

#undef VFH_ZELTAN_UNIT

// Registers the metadata of every Zeltan class in a catalogue (the device model
// classes must be registered before). No pane does so yet.
void RegisterZeltanMetadata(TVfcMetadataCatalogue& catalogue);

} // namespace Vek
