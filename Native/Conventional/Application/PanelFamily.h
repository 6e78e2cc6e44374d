/*
 * Builds, from one family name, the class names and aliases that tie a family's classes to its
 * traits. The two sides need each other: the traits name the classes, while each class derives
 * from a template that takes the traits as its argument. The forward declarations break that
 * circle, so the order is fixed: forward macros, then the traits struct with the alias macros
 * inside it, then the class definitions. An alias to a class that is still incomplete is enough
 * for the traits to compile. The class body reads Unit from the traits, which must therefore be
 * complete by then, and inherits the shape's constructors.
 */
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
//     class TVfhCordaneZone : public TVfhPanelZoneT<TVfhCordaneTraits> {
//         VFH_PANEL_FAMILY_CLASS_BODY(TVfhCordaneZone, TVfhPanelZoneT<TVfhCordaneTraits>,
//                                     TVfhNativeDeviceItem, TVfhCordaneTraits)
//     };
//     ... one such declaration per class the traits name ...
//
// Each class is written out so that its name can be found where it is
// declared; only its body is shared. A family whose panel carries settings of
// its own gives its panel class more than that body, deriving from
// TVfhPanelT<its traits>.
#include "Native/Conventional/Application/Panels.h"

// The body of one family class Cls: the class info under the family's unit
// with the class-info parent Parent, and the constructors of the shape it
// instantiates.
#define VFH_PANEL_FAMILY_CLASS_BODY(Cls, Shape, Parent, Traits)                                                       \
    VEK_CLASS_IN(Cls, Parent, Traits::Unit)                                                                            \
public:                                                                                                                \
    using TShape = Shape;                                                                                              \
    using TShape::TShape;

// F is pasted as written: Cordane turns TVfh##F##Zone into TVfhCordaneZone, and bare TVfh##F into
// the panel class TVfhCordane. A macro name given as F would not be expanded first, because ##
// takes its operand unexpanded. Use it in the namespace that defines the classes, or it declares
// different ones. Each class here has its alias in VFH_PANEL_FAMILY_TYPES, so add a new class to
// both lists: an alias to an undeclared name does not compile. Every line but the last needs its
// trailing backslash, and a line comment inside the list would swallow the lines after it.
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

// Kept apart from the main list so that a family without a schedule does not declare two classes
// it never defines. For Cordane it declares TVfhCordaneSchedule and TVfhCordaneScheduleHoliday. It
// has to come before the traits struct when that struct uses VFH_PANEL_FAMILY_SCHEDULE_TYPES,
// whose aliases need both names declared. The declarations alone give incomplete types: code that
// creates such an object or asks for its size must come after the full class definition. The macro
// supplies its own semicolons, so it is used without one.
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

// Goes inside the traits struct, beside VFH_PANEL_FAMILY_TYPES, which leaves these two names out.
// A family takes either this macro or its own two aliases, not both: a second alias of the same
// name for another type in one struct is an error. Either way the traits end up with a Schedule
// and a Holiday, so code written over the traits can name them for any family. The alias is
// shorter than the class it stands for: with Cordane, Holiday means TVfhCordaneScheduleHoliday,
// just as Panel in the main list means plain TVfhCordane. Being in a struct, the aliases are
// public unless an access label precedes them.
#define VFH_PANEL_FAMILY_SCHEDULE_TYPES(F)                                                                             \
    using Schedule = TVfh##F##Schedule;                                                                                \
    using Holiday = TVfh##F##ScheduleHoliday;
