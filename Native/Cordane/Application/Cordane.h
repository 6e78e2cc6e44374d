#pragma once
// The domain model of the Cordane control panel (device type 85) and its
// expansion modules (unit Vek.Hardware.Native.Cordane.Application).
//
// The classes are the panel-family shapes of Panels.h with the Cordane
// capacities and defaults of TVfhCordaneTraits. Make objects with the classes'
// Create functions: they store the new object through the client and give it
// its defaults (a new panel carries the whole default configuration).
#include "Native/Conventional/Application/Panels.h"

namespace Vek {

class TVfhCordane;
class TVfhCordaneEventsDelivery;
class TVfhCordaneExpansion;
class TVfhCordaneExpansionJorral;
class TVfhCordaneExpansionLormand;
class TVfhCordaneExpansionMirvane;
class TVfhCordaneExpansionKalvet;
class TVfhCordaneExpansionIstrin;
class TVfhCordaneExpansionNorvath;
class TVfhCordaneExpansionNorvathSim;
class TVfhCordaneExpansionPardel;
class TVfhCordaneGroup;
class TVfhCordaneGroupsLinkage;
class TVfhCordaneLine;
class TVfhCordaneOutput;
class TVfhCordaneOutputReactionGroup;
class TVfhCordaneOutputReactionTrouble;
class TVfhCordaneOutputReactionZone;
class TVfhCordanePhoneNumberCallback;
class TVfhCordanePhoneNumberGsm;
class TVfhCordanePhoneNumberSms;
class TVfhCordanePhoneNumberLine;
class TVfhCordaneSensor;
class TVfhCordaneRemoteControl;
class TVfhCordaneRemoteControlKey;
class TVfhCordaneUser;
class TVfhCordaneUserGroupControl;
class TVfhCordaneUserOutputControl;
class TVfhCordaneZone;
class TVfhCordaneZoneAttributes;
class TVfhCordaneZoneAttributesArm;
class TVfhCordaneZoneAttributesCommon;
class TVfhCordaneSchedule;
class TVfhCordaneScheduleHoliday;

struct TVfhCordaneTraits {
    using Panel = TVfhCordane;
    using EventsDelivery = TVfhCordaneEventsDelivery;
    using Expansion = TVfhCordaneExpansion;
    using ExpansionJorral = TVfhCordaneExpansionJorral;
    using ExpansionLormand = TVfhCordaneExpansionLormand;
    using ExpansionMirvane = TVfhCordaneExpansionMirvane;
    using ExpansionKalvet = TVfhCordaneExpansionKalvet;
    using ExpansionIstrin = TVfhCordaneExpansionIstrin;
    using ExpansionNorvath = TVfhCordaneExpansionNorvath;
    using ExpansionNorvathSim = TVfhCordaneExpansionNorvathSim;
    using ExpansionPardel = TVfhCordaneExpansionPardel;
    using Group = TVfhCordaneGroup;
    using GroupsLinkage = TVfhCordaneGroupsLinkage;
    using Line = TVfhCordaneLine;
    using Output = TVfhCordaneOutput;
    using OutputReactionGroup = TVfhCordaneOutputReactionGroup;
    using OutputReactionTrouble = TVfhCordaneOutputReactionTrouble;
    using OutputReactionZone = TVfhCordaneOutputReactionZone;
    using PhoneNumberCallback = TVfhCordanePhoneNumberCallback;
    using PhoneNumberGsm = TVfhCordanePhoneNumberGsm;
    using PhoneNumberSms = TVfhCordanePhoneNumberSms;
    using PhoneNumberLine = TVfhCordanePhoneNumberLine;
    using Sensor = TVfhCordaneSensor;
    using RemoteControl = TVfhCordaneRemoteControl;
    using RemoteControlKey = TVfhCordaneRemoteControlKey;
    using User = TVfhCordaneUser;
    using UserGroupControl = TVfhCordaneUserGroupControl;
    using UserOutputControl = TVfhCordaneUserOutputControl;
    using Zone = TVfhCordaneZone;
    using ZoneAttributes = TVfhCordaneZoneAttributes;
    using ZoneAttributesArm = TVfhCordaneZoneAttributesArm;
    using ZoneAttributesCommon = TVfhCordaneZoneAttributesCommon;
    using Schedule = TVfhCordaneSchedule;
    using Holiday = TVfhCordaneScheduleHoliday;

    static constexpr const char* Unit = "Vek.Hardware.Native.Cordane.Application";
    static constexpr std::uint16_t PanelTypeId = 85;
    static constexpr std::int32_t PanelZones = 4;  // wired-zone module n: 8n-3 to 8n+4
    static constexpr std::int32_t LastZoneId = 64;
    static constexpr std::int32_t Groups = 4;
    static constexpr std::int32_t OrdinaryUsers = 60;          // special users 61 to 65 follow
    static constexpr std::int32_t RelayOutputOffset = 3;       // relay module n: 4n+3 to 4n+6
    static constexpr std::int32_t TransistorOutputOffset = 7;  // transistor module n: 8n+7 to 8n+14
    static constexpr bool HasSchedule = true;
    static constexpr bool GroupAutomatic = true;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesAll;
    static constexpr bool Sim2Installed = false;
    static constexpr bool KeypadFlags = true;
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

#define VFH_CORDANE_UNIT "Vek.Hardware.Native.Cordane.Application"

class TVfhCordaneEventsDelivery : public TVfhPanelEventsDeliveryBase {
    VEK_CLASS_IN(TVfhCordaneEventsDelivery, TVfaObject, VFH_CORDANE_UNIT)
};

class TVfhCordaneLine : public TVfhPanelLineBase {
    VEK_CLASS_IN(TVfhCordaneLine, TVfaObject, VFH_CORDANE_UNIT)
};

class TVfhCordaneSchedule : public TVfhPanelScheduleBase {
    VEK_CLASS_IN(TVfhCordaneSchedule, TVfaObject, VFH_CORDANE_UNIT)
};

class TVfhCordane : public TVfhPanelT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordane, TVfhNativeDevice, VFH_CORDANE_UNIT)
public:
    using TVfhPanelT::TVfhPanelT;
};

class TVfhCordaneExpansion : public TVfhPanelExpansionT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneExpansion, TVfhNativeDevice, VFH_CORDANE_UNIT)
public:
    using TVfhPanelExpansionT::TVfhPanelExpansionT;
};

class TVfhCordaneExpansionJorral : public TVfhPanelExpansionJorralT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneExpansionJorral, TVfhCordaneExpansion, VFH_CORDANE_UNIT)
public:
    using TVfhPanelExpansionJorralT::TVfhPanelExpansionJorralT;
};

class TVfhCordaneExpansionLormand : public TVfhPanelExpansionLormandT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneExpansionLormand, TVfhCordaneExpansion, VFH_CORDANE_UNIT)
public:
    using TVfhPanelExpansionLormandT::TVfhPanelExpansionLormandT;
};

class TVfhCordaneExpansionMirvane : public TVfhPanelExpansionMirvaneT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneExpansionMirvane, TVfhCordaneExpansion, VFH_CORDANE_UNIT)
public:
    using TVfhPanelExpansionOutputsT::TVfhPanelExpansionOutputsT;
};

class TVfhCordaneExpansionKalvet : public TVfhPanelExpansionKalvetT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneExpansionKalvet, TVfhCordaneExpansion, VFH_CORDANE_UNIT)
public:
    using TVfhPanelExpansionKalvetT::TVfhPanelExpansionKalvetT;
};

class TVfhCordaneExpansionIstrin : public TVfhPanelExpansionIstrinT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneExpansionIstrin, TVfhCordaneExpansion, VFH_CORDANE_UNIT)
public:
    using TVfhPanelExpansionIstrinT::TVfhPanelExpansionIstrinT;
};

class TVfhCordaneExpansionNorvath : public TVfhPanelExpansionNorvathT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneExpansionNorvath, TVfhCordaneExpansion, VFH_CORDANE_UNIT)
public:
    using TVfhPanelExpansionNorvathT::TVfhPanelExpansionNorvathT;
};

class TVfhCordaneExpansionNorvathSim : public TVfhPanelExpansionNorvathSimBase {
    VEK_CLASS_IN(TVfhCordaneExpansionNorvathSim, TVfaDomainObject, VFH_CORDANE_UNIT)
public:
    using TVfhPanelExpansionNorvathSimBase::TVfhPanelExpansionNorvathSimBase;
};

class TVfhCordaneExpansionPardel : public TVfhPanelExpansionPardelT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneExpansionPardel, TVfhCordaneExpansion, VFH_CORDANE_UNIT)
public:
    using TVfhPanelExpansionOutputsT::TVfhPanelExpansionOutputsT;
};

class TVfhCordaneGroup : public TVfhPanelGroupT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneGroup, TVfhNativeDeviceItem, VFH_CORDANE_UNIT)
public:
    using TVfhPanelGroupT::TVfhPanelGroupT;
};

class TVfhCordaneGroupsLinkage : public TVfhPanelGroupsLinkageBase<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneGroupsLinkage, TVfaObject, VFH_CORDANE_UNIT)
public:
    using TVfhPanelGroupsLinkageBase::TVfhPanelGroupsLinkageBase;
};

class TVfhCordaneOutput : public TVfhPanelOutputT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneOutput, TVfhNativeDeviceItem, VFH_CORDANE_UNIT)
public:
    using TVfhPanelOutputT::TVfhPanelOutputT;
};

class TVfhCordaneOutputReactionGroup : public TVfhPanelOutputReactionGroupBase<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneOutputReactionGroup, TVfaObject, VFH_CORDANE_UNIT)
public:
    using TVfhPanelOutputReactionGroupBase::TVfhPanelOutputReactionGroupBase;
};

class TVfhCordaneOutputReactionTrouble : public TVfhPanelOutputReactionTroubleBase<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneOutputReactionTrouble, TVfaObject, VFH_CORDANE_UNIT)
public:
    using TVfhPanelOutputReactionTroubleBase::TVfhPanelOutputReactionTroubleBase;
};

class TVfhCordaneOutputReactionZone : public TVfhPanelOutputReactionZoneBase<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneOutputReactionZone, TVfaObject, VFH_CORDANE_UNIT)
public:
    using TVfhPanelOutputReactionZoneBase::TVfhPanelOutputReactionZoneBase;
};

class TVfhCordanePhoneNumberCallback : public TVfhPanelPhoneNumberCallbackT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordanePhoneNumberCallback, TVfhNativeDevicePhoneNumber, VFH_CORDANE_UNIT)
public:
    using TVfhPanelPhoneNumberCallbackT::TVfhPanelPhoneNumberCallbackT;
};

class TVfhCordanePhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordanePhoneNumberGsm, TVfhNativeDevicePhoneNumber, VFH_CORDANE_UNIT)
public:
    using TVfhPanelPhoneNumberGsmT::TVfhPanelPhoneNumberGsmT;
};

class TVfhCordanePhoneNumberSms : public TVfhPanelPhoneNumberSmsT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordanePhoneNumberSms, TVfhNativeDevicePhoneNumber, VFH_CORDANE_UNIT)
public:
    using TVfhPanelPhoneNumberSmsT::TVfhPanelPhoneNumberSmsT;
};

class TVfhCordanePhoneNumberLine : public TVfhPanelPhoneNumberLineT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordanePhoneNumberLine, TVfhNativeDevicePhoneNumber, VFH_CORDANE_UNIT)
public:
    using TVfhPanelPhoneNumberLineT::TVfhPanelPhoneNumberLineT;
};

class TVfhCordaneSensor : public TVfhPanelSensorT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneSensor, TVfhNativeDevice, VFH_CORDANE_UNIT)
public:
    using TVfhPanelSensorT::TVfhPanelSensorT;
};

class TVfhCordaneRemoteControl : public TVfhPanelRemoteControlT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneRemoteControl, TVfhNativeDevice, VFH_CORDANE_UNIT)
public:
    using TVfhPanelRemoteControlT::TVfhPanelRemoteControlT;
};

class TVfhCordaneRemoteControlKey : public TVfhPanelRemoteControlKeyT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneRemoteControlKey, TVfhNativeDeviceItem, VFH_CORDANE_UNIT)
public:
    using TVfhPanelRemoteControlKeyT::TVfhPanelRemoteControlKeyT;
};

class TVfhCordaneUser : public TVfhPanelUserT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneUser, TVfhNativeDeviceItem, VFH_CORDANE_UNIT)
public:
    using TVfhPanelUserT::TVfhPanelUserT;
};

class TVfhCordaneUserGroupControl : public TVfhPanelUserGroupControlBase<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneUserGroupControl, TVfaObject, VFH_CORDANE_UNIT)
public:
    using TVfhPanelUserGroupControlBase::TVfhPanelUserGroupControlBase;
};

class TVfhCordaneUserOutputControl : public TVfhPanelUserOutputControlBase<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneUserOutputControl, TVfaObject, VFH_CORDANE_UNIT)
public:
    using TVfhPanelUserOutputControlBase::TVfhPanelUserOutputControlBase;
};

class TVfhCordaneZone : public TVfhPanelZoneT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneZone, TVfhNativeDeviceItem, VFH_CORDANE_UNIT)
public:
    using TVfhPanelZoneT::TVfhPanelZoneT;
};

class TVfhCordaneZoneAttributes : public TVfaObject {
    VEK_CLASS_IN(TVfhCordaneZoneAttributes, TVfaObject, VFH_CORDANE_UNIT)
};

class TVfhCordaneZoneAttributesArm : public TVfhPanelZoneAttributesArmT<TVfhCordaneZoneAttributes> {
    VEK_CLASS_IN(TVfhCordaneZoneAttributesArm, TVfhCordaneZoneAttributes, VFH_CORDANE_UNIT)
};

class TVfhCordaneZoneAttributesCommon : public TVfhPanelZoneAttributesCommonT<TVfhCordaneZoneAttributes> {
    VEK_CLASS_IN(TVfhCordaneZoneAttributesCommon, TVfhCordaneZoneAttributes, VFH_CORDANE_UNIT)
};

class TVfhCordaneScheduleHoliday : public TVfhPanelScheduleHolidayT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCordaneScheduleHoliday, TVfaObject, VFH_CORDANE_UNIT)
public:
    using TVfhPanelScheduleHolidayT::TVfhPanelScheduleHolidayT;
};

#undef VFH_CORDANE_UNIT

// The editors of the family, by the names the forms use.
using TVfhEditorCordaneExpansionId = TVfhEditorPanelExpansionIdT<TVfhCordaneTraits>;
using TVfhEditorCordaneExpansionLormandId = TVfhEditorPanelExpansionLormandIdT<TVfhCordaneTraits>;
using TVfhEditorCordaneExpansionIstrinZoneId = TVfhEditorPanelExpansionIstrinZoneIdT<TVfhCordaneTraits>;
using TVfhEditorCordaneExpansionIstrinUseOption = TVfhEditorPanelExpansionIstrinUseOptionT<TVfhCordaneTraits>;
using TVfhEditorCordaneExpansionJorralGroup = TVfhEditorPanelGroupChoiceT<TVfhCordaneTraits>;
using TVfhEditorCordaneZoneGroup = TVfhEditorPanelGroupChoiceT<TVfhCordaneTraits>;
using TVfhEditorCordaneZoneId = TVfhEditorPanelZoneIdT<TVfhCordaneTraits>;
using TVfhEditorCordaneSensorId = TVfhEditorPanelMasterIdT<TVfhCordaneTraits, TVfhCordaneSensor>;
using TVfhEditorCordaneRemoteControlId = TVfhEditorPanelMasterIdT<TVfhCordaneTraits, TVfhCordaneRemoteControl>;
using TVfhEditorCordaneSensorZone = TVfhEditorPanelSensorZoneT<TVfhCordaneTraits>;
using TVfhEditorNativeDeviceRemoteControlKeyActionSource = TVfhEditorPanelKeyActionSourceT<TVfhCordaneTraits>;
using TVfhEditorCordaneScheduleHolidayDay = TVfhEditorPanelScheduleHolidayDayT<TVfhCordaneTraits>;
using TVfhEditorLookupCordaneOutputReactionTroubleItem =
    TVfhEditorLookupPanelOutputReactionTroubleItemT<TVfhCordaneTraits>;
using TVfhEditorLookupAssociationCordaneOutputReactionGroup =
    TVfhEditorLookupAssociationPanelT<TVfhCordaneTraits, vfhAssociationOutputGroup>;
using TVfhEditorLookupAssociationCordaneOutputReactionZone =
    TVfhEditorLookupAssociationPanelT<TVfhCordaneTraits, vfhAssociationOutputZone>;
using TVfhEditorLookupAssociationCordaneUserGroupControl =
    TVfhEditorLookupAssociationPanelT<TVfhCordaneTraits, vfhAssociationUserGroup>;
using TVfhEditorLookupAssociationCordaneUserOutputControl =
    TVfhEditorLookupAssociationPanelT<TVfhCordaneTraits, vfhAssociationUserOutput>;

// Registers the metadata of every Cordane class in a pane's catalogue (the
// device model classes must be registered before).
void RegisterCordaneMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registrations of the Cordane, Zeltan and Morvid model units (the
// workbench's first): the class icon ids of the three families. Later calls
// do nothing.
void RegisterCordaneModel();

} // namespace Vek
