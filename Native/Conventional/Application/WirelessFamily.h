/*
 * Lets one family token stand for a whole set of panel classes, so that templates such as
 * TGeneratorT and TParserT can be written once over a traits type W. One macro declares the
 * classes, the other gives them family-neutral aliases, and the base struct supplies the constants
 * read as W::OrdinaryUsers or W::Transmitters. The forward macro has to come before the traits,
 * because an alias cannot name an undeclared class. A constant redeclared in a family's traits
 * reaches code that asks through W, while code inside the base struct keeps the base's value.
 */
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
// then declares each class by name with VFH_PANEL_FAMILY_CLASS_BODY. Its
// traits may derive from TVfhWirelessZoneSensorTraits, the numbers and codes
// these families share, and hide any of them.
#include "Native/Conventional/Application/PanelFamily.h"
#include "Native/Conventional/Application/Wireless.h"

// The token is pasted into each name: Gravet gives TVfhGravet, TVfhGravetZone and so on. Expand it
// in the namespace that later defines the classes, or it declares unrelated ones. Incomplete types
// are enough for the aliases. Keep this list and VFH_WIRELESS_FAMILY_TYPES in step: a class added
// only here cannot be reached through W, and an alias added only there does not compile. Some
// aliases differ from the class suffix, such as Transmitter for ExpansionTavrik and SensorValve
// for ExpansionSensorPentwick. Classes that not every family has, such as W::KeyboardGroup or
// W::ExpansionVesprin, are left to the family's own traits.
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

namespace Vek {

// What the families whose zones are bound to radio sensors share: no inputs
// or relays on the panel, outputs numbered three per radio sensor through
// the panel, sixteen ordinary users (the first four with a phone number) and
// the special users 17 to 21, their default codes, and the kinds of radio
// devices and their numbers.
struct TVfhWirelessZoneSensorTraits : TVfhWirelessTables {
    static constexpr bool ZonesOnPanel = true;
    static constexpr std::int32_t PanelInputs = 0;
    static constexpr std::int32_t PanelRelays = 0;
    // The stride of the numbering through the sensors: ReadSensorOutputs computes 3 * (sensor Id -
    // 1) + output Id, so output 1 of sensor 2 is number 4 and output 3 of sensor 5 is number 15.
    // An arm-confirmation sensor has one output but still takes up three numbers. Another value
    // would move the output records, names and list bits in the image, and the layout's
    // SensorFields(3) and the three names in a SensorRelays row would have to follow.
    static constexpr std::int32_t OutputsPerDevice = 3;
    // The border between two treatments in the image code. ReadUsers skips a slot up to this
    // number unless its in-use byte is 1, but reads or creates the users above it whatever that
    // byte holds, and WriteUsers fills in those the configuration lacks. SpecialUserCaption
    // subtracts this number and 1, so user 17 takes caption 0 and user 21 caption 4; it must not
    // be called for an ordinary user, since the unsigned subtraction would wrap.
    static constexpr std::int32_t OrdinaryUsers = 16;  // special users 17 to 21 follow
    // The image generator and parser bound the phones by the layout's UserPhones table, not by
    // this number, so the two have to change together.
    static constexpr std::int32_t UsersWithPhones = 4;
    static constexpr bool GroupAutomatic = false;
    static constexpr TVfhOutputRules OutputRules = vfhOutputRulesAll;
    static constexpr bool OrdinaryUserRights = true;
    // The image carries no choice per user here: WriteUser stores the same remote rights byte for
    // each user, and ReadUserRights calls GrantRemoteRights instead of reading it.
    static constexpr bool OrdinaryUserRemoteRights = true;
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "640259";
    static constexpr const char* SmsUsersCode = "213046";

    static constexpr std::int32_t Keypads = 2;
    static constexpr std::int32_t Pendants = 16;
    // Repeaters have no record table of their own in the image, only an expansion slot, so
    // CheckZoneSensorNumbers checks their numbers against this constant, where keypads and key
    // fobs are checked against a layout table's count. Numbers 1 to 3 are stored as 0 to 2, and a
    // repeater numbered 4 fails the check.
    static constexpr std::int32_t Transmitters = 3;
    // Type ids are 16 bits wide in the model, but WriteEntry keeps only the low byte in the
    // expansion slot and ReadExpansions finds the kind again from that byte. An id therefore has
    // to fit in 8 bits and differ from the other kinds' ids.
    static constexpr std::uint16_t TransmitterTypeId = 139;
    // SensorRelays below repeats this id as a literal, so change both. ReadSensorOutputs reads all
    // three outputs of such a sensor, hence the three names in its row.
    static constexpr std::uint16_t ValveSensorType = 140;
    // Also repeated as a literal in SensorRelays. Only output 1 of such a sensor is read, so the
    // other two names in its row are null and must not be used as text.
    static constexpr std::uint16_t ArmConfirmationSensorType = 145;
    // The default names of the sensors' outputs.
    static constexpr TVfhWirelessSensorRelays SensorRelays[] = {
        {140, {"Реле 1", "Реле 2", "Клапан"}},
        {145, {"LED", nullptr, nullptr}},
    };

    // True for 17, 18 and 19; false for 16, 20 and 21. The bounds are literals and do not follow
    // OrdinaryUsers, so a family that hides that constant has to hide this function too. It is
    // static, not virtual: the family's version is found only when called through its traits. The
    // image code does not consult it, and WriteUser and ReadUserRights carry the seven rights bits
    // of a special user just as they do an ordinary user's.
    static bool UserRightsFixed(std::int32_t id) noexcept { return id >= 17 && id <= 19; }
};

} // namespace Vek
