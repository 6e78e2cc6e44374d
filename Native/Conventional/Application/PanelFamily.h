#pragma once
// The class declarations every control-panel family repeats, written once.
//
// A family header names its classes TVfh<Family>Zone, TVfh<Family>User ...
// (the names stored files, forms and scripts know them by); each is the
// family's instantiation of a Panels.h shape with the class info of the
// family's unit (its traits' Unit). A family header reads:
//
//     VFH_PANEL_FAMILY_FORWARD(Cordane)
//     VFH_PANEL_FAMILY_SCHEDULE_FORWARD(Cordane)      // families with a schedule
//     struct TVfhCordaneTraits {
//         VFH_PANEL_FAMILY_TYPES(Cordane)
//         VFH_PANEL_FAMILY_SCHEDULE_TYPES(Cordane)    // or Schedule/Holiday = TVfaObject
//         ... capacities, numbering and defaults ...
//     };
//     VFH_PANEL_FAMILY_CLASSES(Cordane)
//     VFH_PANEL_FAMILY_SCHEDULE_CLASSES(Cordane)
//     VFH_PANEL_FAMILY_PANEL(Cordane)                 // or its own panel class
//
// A family whose panel carries settings of its own writes its panel class by
// hand, deriving from TVfhPanelT<its traits>.
#include "Native/Conventional/Application/Panels.h"

// One family class: Cls is the shape Shape registered under the class-info
// parent Parent, taking the shape's constructors.
#define VFH_PANEL_FAMILY_CLASS_(F, Cls, Shape, Parent)                                                                 \
    class Cls : public Shape {                                                                                         \
        VEK_CLASS_IN(Cls, Parent, TVfh##F##Traits::Unit)                                                               \
    public:                                                                                                            \
        using TShape = Shape;                                                                                          \
        using TShape::TShape;                                                                                          \
    };

#define VFH_PANEL_FAMILY_FORWARD(F)                                                                                    \
    class TVfh##F;                                                                                                     \
    class TVfh##F##EventsDelivery;                                                                                     \
    class TVfh##F##Expansion;                                                                                          \
    class TVfh##F##ExpansionJorral;                                                                                    \
    class TVfh##F##ExpansionLormand;                                                                                   \
    class TVfh##F##ExpansionMirvane;                                                                                   \
    class TVfh##F##ExpansionKalvet;                                                                                    \
    class TVfh##F##ExpansionIstrin;                                                                                    \
    class TVfh##F##ExpansionNorvath;                                                                                   \
    class TVfh##F##ExpansionNorvathSim;                                                                                \
    class TVfh##F##ExpansionPardel;                                                                                    \
    class TVfh##F##Group;                                                                                              \
    class TVfh##F##GroupsLinkage;                                                                                      \
    class TVfh##F##Line;                                                                                               \
    class TVfh##F##Output;                                                                                             \
    class TVfh##F##OutputReactionGroup;                                                                                \
    class TVfh##F##OutputReactionTrouble;                                                                              \
    class TVfh##F##OutputReactionZone;                                                                                 \
    class TVfh##F##PhoneNumberCallback;                                                                                \
    class TVfh##F##PhoneNumberGsm;                                                                                     \
    class TVfh##F##PhoneNumberSms;                                                                                     \
    class TVfh##F##PhoneNumberLine;                                                                                    \
    class TVfh##F##Sensor;                                                                                             \
    class TVfh##F##RemoteControl;                                                                                      \
    class TVfh##F##RemoteControlKey;                                                                                   \
    class TVfh##F##User;                                                                                               \
    class TVfh##F##UserGroupControl;                                                                                   \
    class TVfh##F##UserOutputControl;                                                                                  \
    class TVfh##F##Zone;                                                                                               \
    class TVfh##F##ZoneAttributes;                                                                                     \
    class TVfh##F##ZoneAttributesArm;                                                                                  \
    class TVfh##F##ZoneAttributesCommon;

#define VFH_PANEL_FAMILY_SCHEDULE_FORWARD(F)                                                                           \
    class TVfh##F##Schedule;                                                                                           \
    class TVfh##F##ScheduleHoliday;

// The traits' class names (all but Schedule and Holiday).
#define VFH_PANEL_FAMILY_TYPES(F)                                                                                      \
    using Panel = TVfh##F;                                                                                             \
    using EventsDelivery = TVfh##F##EventsDelivery;                                                                    \
    using Expansion = TVfh##F##Expansion;                                                                              \
    using ExpansionJorral = TVfh##F##ExpansionJorral;                                                                  \
    using ExpansionLormand = TVfh##F##ExpansionLormand;                                                                \
    using ExpansionMirvane = TVfh##F##ExpansionMirvane;                                                                \
    using ExpansionKalvet = TVfh##F##ExpansionKalvet;                                                                  \
    using ExpansionIstrin = TVfh##F##ExpansionIstrin;                                                                  \
    using ExpansionNorvath = TVfh##F##ExpansionNorvath;                                                                \
    using ExpansionNorvathSim = TVfh##F##ExpansionNorvathSim;                                                          \
    using ExpansionPardel = TVfh##F##ExpansionPardel;                                                                  \
    using Group = TVfh##F##Group;                                                                                      \
    using GroupsLinkage = TVfh##F##GroupsLinkage;                                                                      \
    using Line = TVfh##F##Line;                                                                                        \
    using Output = TVfh##F##Output;                                                                                    \
    using OutputReactionGroup = TVfh##F##OutputReactionGroup;                                                          \
    using OutputReactionTrouble = TVfh##F##OutputReactionTrouble;                                                      \
    using OutputReactionZone = TVfh##F##OutputReactionZone;                                                            \
    using PhoneNumberCallback = TVfh##F##PhoneNumberCallback;                                                          \
    using PhoneNumberGsm = TVfh##F##PhoneNumberGsm;                                                                    \
    using PhoneNumberSms = TVfh##F##PhoneNumberSms;                                                                    \
    using PhoneNumberLine = TVfh##F##PhoneNumberLine;                                                                  \
    using Sensor = TVfh##F##Sensor;                                                                                    \
    using RemoteControl = TVfh##F##RemoteControl;                                                                      \
    using RemoteControlKey = TVfh##F##RemoteControlKey;                                                                \
    using User = TVfh##F##User;                                                                                        \
    using UserGroupControl = TVfh##F##UserGroupControl;                                                                \
    using UserOutputControl = TVfh##F##UserOutputControl;                                                              \
    using Zone = TVfh##F##Zone;                                                                                        \
    using ZoneAttributes = TVfh##F##ZoneAttributes;                                                                    \
    using ZoneAttributesArm = TVfh##F##ZoneAttributesArm;                                                              \
    using ZoneAttributesCommon = TVfh##F##ZoneAttributesCommon;

#define VFH_PANEL_FAMILY_SCHEDULE_TYPES(F)                                                                             \
    using Schedule = TVfh##F##Schedule;                                                                                \
    using Holiday = TVfh##F##ScheduleHoliday;

// Every family class but the panel and the schedule ones.
#define VFH_PANEL_FAMILY_CLASSES(F)                                                                                    \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##EventsDelivery, TVfhPanelEventsDeliveryBase, TVfaObject)                       \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##Line, TVfhPanelLineBase, TVfaObject)                                           \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##Expansion, TVfhPanelExpansionT<TVfh##F##Traits>, TVfhNativeDevice)             \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ExpansionJorral, TVfhPanelExpansionJorralT<TVfh##F##Traits>,                   \
                            TVfh##F##Expansion)                                                                        \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ExpansionLormand, TVfhPanelExpansionLormandT<TVfh##F##Traits>,                 \
                            TVfh##F##Expansion)                                                                        \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ExpansionMirvane, TVfhPanelExpansionMirvaneT<TVfh##F##Traits>,                 \
                            TVfh##F##Expansion)                                                                        \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ExpansionKalvet, TVfhPanelExpansionKalvetT<TVfh##F##Traits>,                   \
                            TVfh##F##Expansion)                                                                        \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ExpansionIstrin, TVfhPanelExpansionIstrinT<TVfh##F##Traits>,                   \
                            TVfh##F##Expansion)                                                                        \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ExpansionNorvath, TVfhPanelExpansionNorvathT<TVfh##F##Traits>,                 \
                            TVfh##F##Expansion)                                                                        \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ExpansionNorvathSim, TVfhPanelExpansionNorvathSimBase, TVfaDomainObject)       \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ExpansionPardel, TVfhPanelExpansionPardelT<TVfh##F##Traits>,                   \
                            TVfh##F##Expansion)                                                                        \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##Group, TVfhPanelGroupT<TVfh##F##Traits>, TVfhNativeDeviceItem)                 \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##GroupsLinkage, TVfhPanelGroupsLinkageBase<TVfh##F##Traits>, TVfaObject)        \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##Output, TVfhPanelOutputT<TVfh##F##Traits>, TVfhNativeDeviceItem)               \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##OutputReactionGroup, TVfhPanelOutputReactionGroupBase<TVfh##F##Traits>,        \
                            TVfaObject)                                                                                \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##OutputReactionTrouble, TVfhPanelOutputReactionTroubleBase<TVfh##F##Traits>,    \
                            TVfaObject)                                                                                \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##OutputReactionZone, TVfhPanelOutputReactionZoneBase<TVfh##F##Traits>,          \
                            TVfaObject)                                                                                \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##PhoneNumberCallback, TVfhPanelPhoneNumberCallbackT<TVfh##F##Traits>,           \
                            TVfhNativeDevicePhoneNumber)                                                               \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##PhoneNumberGsm, TVfhPanelPhoneNumberGsmT<TVfh##F##Traits>,                     \
                            TVfhNativeDevicePhoneNumber)                                                               \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##PhoneNumberSms, TVfhPanelPhoneNumberSmsT<TVfh##F##Traits>,                     \
                            TVfhNativeDevicePhoneNumber)                                                               \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##PhoneNumberLine, TVfhPanelPhoneNumberLineT<TVfh##F##Traits>,                   \
                            TVfhNativeDevicePhoneNumber)                                                               \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##Sensor, TVfhPanelSensorT<TVfh##F##Traits>, TVfhNativeDevice)                   \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##RemoteControl, TVfhPanelRemoteControlT<TVfh##F##Traits>, TVfhNativeDevice)     \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##RemoteControlKey, TVfhPanelRemoteControlKeyT<TVfh##F##Traits>,                 \
                            TVfhNativeDeviceItem)                                                                      \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##User, TVfhPanelUserT<TVfh##F##Traits>, TVfhNativeDeviceItem)                   \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##UserGroupControl, TVfhPanelUserGroupControlBase<TVfh##F##Traits>, TVfaObject)  \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##UserOutputControl, TVfhPanelUserOutputControlBase<TVfh##F##Traits>,            \
                            TVfaObject)                                                                                \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##Zone, TVfhPanelZoneT<TVfh##F##Traits>, TVfhNativeDeviceItem)                   \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ZoneAttributes, TVfaObject, TVfaObject)                                        \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ZoneAttributesArm, TVfhPanelZoneAttributesArmT<TVfh##F##ZoneAttributes>,       \
                            TVfh##F##ZoneAttributes)                                                                   \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ZoneAttributesCommon,                                                          \
                            TVfhPanelZoneAttributesCommonT<TVfh##F##ZoneAttributes>, TVfh##F##ZoneAttributes)

#define VFH_PANEL_FAMILY_SCHEDULE_CLASSES(F)                                                                           \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##Schedule, TVfhPanelScheduleBase, TVfaObject)                                   \
    VFH_PANEL_FAMILY_CLASS_(F, TVfh##F##ScheduleHoliday, TVfhPanelScheduleHolidayT<TVfh##F##Traits>, TVfaObject)

// The panel class of a family with no settings beyond the shared ones.
#define VFH_PANEL_FAMILY_PANEL(F) VFH_PANEL_FAMILY_CLASS_(F, TVfh##F, TVfhPanelT<TVfh##F##Traits>, TVfhNativeDevice)
