#pragma once
// The class declarations the radio families whose sensors are bound to a
// zone repeat, written once (as PanelFamily.h does for the wired families).
//
// A family header reads:
//
//     VFH_WIRELESS_FAMILY_FORWARD(Gravet)
//     struct TVfhGravetTraits {
//         VFH_WIRELESS_FAMILY_TYPES(Gravet)
//         ... the classes only this family has, capacities and defaults ...
//     };
//
// then declares each class by name with VFH_PANEL_FAMILY_CLASS_BODY.
#include "Native/Conventional/Application/PanelFamily.h"
#include "Native/Conventional/Application/Wireless.h"

#define VFH_WIRELESS_FAMILY_FORWARD(F)                                                                                 \
    class TVfh##F;                                                                                                     \
    class TVfh##F##CommunicatorGsm;                                                                                    \
    class TVfh##F##CommunicatorGsmSimCard;                                                                             \
    class TVfh##F##EventsDelivery;                                                                                     \
    class TVfh##F##Expansion;                                                                                          \
    class TVfh##F##ExpansionWireless;                                                                                  \
    class TVfh##F##ExpansionTavrik;                                                                                    \
    class TVfh##F##ExpansionKeyboard;                                                                                  \
    class TVfh##F##ExpansionKeyboardCorvand;                                                                           \
    class TVfh##F##ExpansionKeyboardMildrew;                                                                           \
    class TVfh##F##ExpansionPendant;                                                                                   \
    class TVfh##F##ExpansionPendantButton;                                                                             \
    class TVfh##F##ExpansionSensorWireless;                                                                            \
    class TVfh##F##ExpansionSensorGeneric;                                                                             \
    class TVfh##F##ExpansionSensorPentwick;                                                                            \
    class TVfh##F##ExpansionSensorRundell;                                                                             \
    class TVfh##F##Group;                                                                                              \
    class TVfh##F##GroupsLinkage;                                                                                      \
    class TVfh##F##Output;                                                                                             \
    class TVfh##F##OutputReactionGroup;                                                                                \
    class TVfh##F##OutputReactionTrouble;                                                                              \
    class TVfh##F##OutputReactionZone;                                                                                 \
    class TVfh##F##PhoneNumberCallback;                                                                                \
    class TVfh##F##PhoneNumberGsm;                                                                                     \
    class TVfh##F##User;                                                                                               \
    class TVfh##F##UserGroupControl;                                                                                   \
    class TVfh##F##UserOutputControl;                                                                                  \
    class TVfh##F##UserPhoneNumber;                                                                                    \
    class TVfh##F##Zone;                                                                                               \
    class TVfh##F##ZoneAttributes;                                                                                     \
    class TVfh##F##ZoneAttributesArm;                                                                                  \
    class TVfh##F##ZoneAttributesCommon;

// The traits' class names.
#define VFH_WIRELESS_FAMILY_TYPES(F)                                                                                   \
    using Panel = TVfh##F;                                                                                             \
    using CommunicatorGsm = TVfh##F##CommunicatorGsm;                                                                  \
    using Sim = TVfh##F##CommunicatorGsmSimCard;                                                                       \
    using EventsDelivery = TVfh##F##EventsDelivery;                                                                    \
    using Expansion = TVfh##F##Expansion;                                                                              \
    using ExpansionWireless = TVfh##F##ExpansionWireless;                                                              \
    using Transmitter = TVfh##F##ExpansionTavrik;                                                                      \
    using Keyboard = TVfh##F##ExpansionKeyboard;                                                                       \
    using KeyboardCorvand = TVfh##F##ExpansionKeyboardCorvand;                                                         \
    using KeyboardMildrew = TVfh##F##ExpansionKeyboardMildrew;                                                         \
    using Pendant = TVfh##F##ExpansionPendant;                                                                         \
    using PendantButton = TVfh##F##ExpansionPendantButton;                                                             \
    using SensorWireless = TVfh##F##ExpansionSensorWireless;                                                           \
    using SensorGeneric = TVfh##F##ExpansionSensorGeneric;                                                             \
    using SensorValve = TVfh##F##ExpansionSensorPentwick;                                                              \
    using SensorArmConfirmation = TVfh##F##ExpansionSensorRundell;                                                     \
    using Group = TVfh##F##Group;                                                                                      \
    using GroupsLinkage = TVfh##F##GroupsLinkage;                                                                      \
    using Output = TVfh##F##Output;                                                                                    \
    using OutputReactionGroup = TVfh##F##OutputReactionGroup;                                                          \
    using OutputReactionTrouble = TVfh##F##OutputReactionTrouble;                                                      \
    using OutputReactionZone = TVfh##F##OutputReactionZone;                                                            \
    using PhoneNumberCallback = TVfh##F##PhoneNumberCallback;                                                          \
    using PhoneNumberGsm = TVfh##F##PhoneNumberGsm;                                                                    \
    using User = TVfh##F##User;                                                                                        \
    using UserGroupControl = TVfh##F##UserGroupControl;                                                                \
    using UserOutputControl = TVfh##F##UserOutputControl;                                                              \
    using UserPhoneNumber = TVfh##F##UserPhoneNumber;                                                                  \
    using Zone = TVfh##F##Zone;                                                                                        \
    using ZoneAttributes = TVfh##F##ZoneAttributes;                                                                    \
    using ZoneAttributesArm = TVfh##F##ZoneAttributesArm;                                                              \
    using ZoneAttributesCommon = TVfh##F##ZoneAttributesCommon;
