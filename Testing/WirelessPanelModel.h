#pragma once
// A pane-like store over one new radio panel of the family W, and the cases
// the radio families' model tests share: the panel's own items, what a radio
// address names, and live announcements.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Conventional/Application/Wireless.h"

namespace Vek::Testing {

template <class W, void (*Register)(TVfcMetadataCatalogue&)>
class TWirelessPanelModel : public TPanelModel {
public:
    using Traits = W;
    explicit TWirelessPanelModel(bool caching = false) : TPanelModel(caching, Register)
    {
        Panel = InTransaction([&] { return W::Panel::Create(Client); });
    }

    template <class T>
    T* NewExpansion(std::int32_t id, std::uint16_t typeId)
    {
        return InTransaction([&] { return W::Expansion::template Create<T>(Client, id, Panel, typeId); });
    }
    template <class T>
    T* NewExpansion(std::int32_t id)
    {
        return InTransaction([&] { return W::Expansion::template Create<T>(Client, id, Panel); });
    }
    // The item of class T (a relay, an input, a button, an output) of the
    // device.
    template <class T>
    T* Item(const TVfhNativeDevice* device, std::int32_t id)
    {
        for (TObject* instance : Client->GetInstances(T::StaticClassInfo())) {
            auto* item = static_cast<T*>(instance);
            if (instance->InheritsFrom(T::StaticClassInfo()) && item->Device == device && item->Id == id) return item;
        }
        return nullptr;
    }
    // The ids of the items of exactly class T on the device, in id order.
    template <class T>
    std::vector<std::int32_t> Ids(const TVfhNativeDevice* device)
    {
        std::vector<std::int32_t> ids;
        for (T* item : All<T>())
            if (item->Device == device) ids.push_back(item->Id);
        return ids;
    }
    typename W::Group* Group(std::int32_t id) { return ById<typename W::Group>(id); }
    typename W::Zone* Zone(std::int32_t id) { return ById<typename W::Zone>(id); }
    typename W::Output* Output(std::int32_t id) { return ById<typename W::Output>(id); }
    typename W::User* User(std::int32_t id) { return ById<typename W::User>(id); }

    // The panel enters (on) or leaves the registration of radio devices.
    void Registering(bool on)
    {
        InTransaction([&] {
            Panel->ChangeStates(Client, on ? 0 : VfhStateMask({VfhStateRegistering}),
                                on ? VfhStateMask({VfhStateRegistering}) : 0);
        });
    }
    // A radio device at the address announces itself, with its states if any.
    void Announce(std::array<std::uint8_t, 6> address, std::vector<TVfhNativeMcSourceState> states = {})
    {
        TVfhNativeMcDeviceAnnouncement announcement;
        announcement.SetSerial(address);
        if (!states.empty()) {
            announcement.Flags |= TVfhNativeMcDeviceAnnouncement::HasStates;
            announcement.States = states;
        }
        Panel->ApplyDeviceAnnounce(Client, announcement);
    }
    // A report of one source with one bit of its states set.
    static TVfhNativeMcSourceState Report(std::uint8_t kind, std::uint32_t number, std::uint8_t bit)
    {
        TVfhNativeMcSourceState state;
        state.Init(kind, number);
        state.Flags |= TVfhNativeMcSourceState::HasStates;
        state.SetState(bit, true);
        return state;
    }
    // The report bits of an open tamper and of a pressed key-fob button.
    static constexpr std::uint8_t TamperBit = 6;
    static constexpr std::uint8_t PressedBit = 30;
    // A device's report with its tamper open.
    static TVfhNativeMcSourceState Tamper() { return Report(6, 1, TamperBit); }
    // How many radio devices the panel has.
    std::size_t Expansions() { return VfhWirelessExpansionsOf<W>(Client, Panel).size(); }

    TPanelModel& M = *this;
    typename W::Panel* Panel = nullptr;
};

// A test over one new radio panel of the store type Model, as M.
template <class Model>
class TWirelessModelTest : public ::testing::Test {
public:
    Model M;
};

inline TVfcDataContainer WirelessText(const std::string& text) { return TVfcDataAccessorString::FromValue(text); }

inline bool HasMessage(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// Whether the attribute's editor admits the text for the instance as a user
// would type it: its mask (a masked editor's controls take nothing else) and
// its own validation.
inline bool EditorAdmits(TPanelModel& m, TObject* instance, const char* attribute, const std::string& text)
{
    auto editor = m.Editor(instance, attribute);
    if (!editor) return true;
    if (auto* masked = dynamic_cast<TVfcEditorStringMasked*>(editor.Get()); masked && !masked->MatchesMask(text))
        return false;
    std::string error;
    editor->Validate(TVfcDataAccessorString::FromValue(text), error);
    return error.empty();
}

// A panel attribute set from its text and the message validation gives it.
struct TWirelessTextCase {
    const char* Attribute;
    const char* Value;
    const char* Message;  // empty: valid
};

// Each case's text set on the model's panel shows its message, or none.
template <class Model>
void ExpectPanelTextMessages(Model& m, std::initializer_list<TWirelessTextCase> cases)
{
    for (const TWirelessTextCase& c : cases) {
        m.Set(m.Panel, c.Attribute, WirelessText(c.Value));
        const auto messages = m.Messages(m.Panel, c.Attribute);
        if (*c.Message) {
            EXPECT_TRUE(HasMessage(messages, c.Message)) << c.Attribute << " '" << c.Value << "'";
        } else {
            EXPECT_TRUE(messages.empty()) << c.Attribute << " '" << c.Value << "'";
        }
    }
}

// A duration stored on the instance passes validation or not.
template <class Model>
void ExpectDurationValid(Model& m, TObject* instance, TVfcDuration& field, const char* attribute, TVfcDuration value,
                         bool valid)
{
    m.InTransaction([&] {
        field = value;
        m.Client->UpdateInstance(instance);
    });
    EXPECT_EQ(m.Messages(instance, attribute).empty(), valid)
        << attribute << " " << value.ToInt64(TVfcDurationUnits::Seconds) << " s";
}

// The items every radio panel has of its own: battery, power, tamper and GSM
// communicator, each number 1 on the panel.
template <class P>
void ExpectOwnPanelItems(P* panel)
{
    for (TVfhNativeDeviceItem* item : std::initializer_list<TVfhNativeDeviceItem*>{
             panel->Battery, panel->Power, panel->Tamper, panel->CommunicatorGsm}) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Id, 1);
        EXPECT_EQ(item->Device, panel);
    }
}

// Every special user may be left without a code, the administrator and the
// engineer too, as a blank panel holds none for them: an empty code (and no
// card) raises nothing, while a code they do hold is still six characters.
template <class Model>
void ExpectSpecialUsersMayHaveNoCode(Model& m)
{
    using W = typename Model::Traits;
    for (std::int32_t id = W::OrdinaryUsers + 1; id <= W::OrdinaryUsers + 5; ++id) {
        auto* special = m.User(id);
        ASSERT_NE(special, nullptr) << id;
        m.Set(special, "CardCode", WirelessText(""));
        m.Set(special, "Code", WirelessText(""));
        EXPECT_EQ(m.Messages(special, "Code"), std::vector<std::string>{}) << id;
    }
    for (std::int32_t id : {W::User::Admin, W::User::Engineer}) {
        m.Set(m.User(id), "Code", WirelessText("1234"));
        EXPECT_TRUE(HasMessage(m.Messages(m.User(id), "Code"), "Введите 6 символов")) << id;
    }
}

// What a radio panel keeps in fixed slots, or not at all, offers no editor:
// the special users' numbers (and no ordinary user takes one), every user's
// remote-control rights (written granted), the phone fields of a user past
// the first ones (a user renumbered there keeps them in the file alone) and a
// radio device's account.
template <class Model>
void ExpectRadioPanelFixedValues(Model& m, TVfhNativeDevice* radioDevice)
{
    using W = typename Model::Traits;
    for (std::int32_t id = W::OrdinaryUsers + 1; id <= W::OrdinaryUsers + 5; ++id) {
        auto* special = m.User(id);
        ASSERT_NE(special, nullptr) << id;
        EXPECT_FALSE(m.Editor(special, "Id")) << id;
    }
    auto* user = m.InTransaction([&] { return W::User::Create(m.Client, m.Panel, 1); });
    EXPECT_EQ(TPanelModel::Admitted(m.Editor(user, "Id").Get(), 0, 300).back(), W::OrdinaryUsers);
    for (auto* each : m.template All<typename W::User>())
        EXPECT_EQ(m.Offered(each, {"AllowRCArm", "AllowRCDisarm", "AllowRCOutputManagement"}),
                  std::vector<std::string>{})
            << each->Id;
    EXPECT_EQ(m.Offered(user, {"AllowArm"}), std::vector<std::string>{"AllowArm"});

    ASSERT_NE(user->PhoneNumber, nullptr);
    const std::initializer_list<const char*> phone = {"Number", "AlarmCallBreak", "SendEventsSystem", "SmsArmAllowed"};
    EXPECT_EQ(m.Offered(user->PhoneNumber, phone).size(), phone.size());
    // A user past them with a phone number (as a file may hold one) keeps
    // it, read-only.
    m.InTransaction([&] {
        user->PhoneNumber->Number = "79001112233";
        m.Client->UpdateInstance(user->PhoneNumber);
    });
    m.SetInt(user, "Id", W::UsersWithPhones + 1);
    ASSERT_EQ(user->Id, W::UsersWithPhones + 1);
    ASSERT_NE(user->PhoneNumber, nullptr);
    EXPECT_EQ(m.Offered(user->PhoneNumber, phone), std::vector<std::string>{});
    m.SetInt(user, "Id", W::UsersWithPhones);
    EXPECT_EQ(m.Offered(user->PhoneNumber, phone).size(), phone.size());

    ASSERT_NE(radioDevice, nullptr);
    EXPECT_FALSE(m.Editor(radioDevice, "Account"));
    EXPECT_TRUE(m.Editor(m.Panel, "Account"));
}

// The panel holds a phone record for each of its first users and none for
// the others, so a renumbering neither loses a phone number nor leaves a user
// with a phone the panel does not hold, or without one it does: a user whose
// phone holds anything takes only the numbers with phones, an empty phone
// goes with a user renumbered past them, and a user renumbered into them gets
// one, as a new user there has.
template <class Model>
void ExpectRenumberedUsersHoldThePhoneThePanelHolds(Model& m)
{
    using W = typename Model::Traits;
    const auto admitted = [&](TObject* user) { return TPanelModel::Admitted(m.Editor(user, "Id").Get(), 0, 300); };
    auto* user = m.InTransaction([&] { return W::User::Create(m.Client, m.Panel, 2); });
    ASSERT_NE(user->PhoneNumber, nullptr);
    EXPECT_EQ(admitted(user).back(), W::OrdinaryUsers);
    // A number, or a right without one.
    for (const bool number : {true, false}) {
        m.InTransaction([&] {
            if (number) user->PhoneNumber->Number = "79001112233";
            else user->PhoneNumber->SmsArmAllowed = true;
            m.Client->UpdateInstance(user->PhoneNumber);
        });
        EXPECT_EQ(admitted(user).back(), W::UsersWithPhones) << number;
        m.InTransaction([&] {
            user->PhoneNumber->Number.clear();
            user->PhoneNumber->SmsArmAllowed = false;
            m.Client->UpdateInstance(user->PhoneNumber);
        });
        EXPECT_EQ(admitted(user).back(), W::OrdinaryUsers) << number;
    }
    const std::size_t phones = m.Client->GetInstances(W::UserPhoneNumber::StaticClassInfo()).size();
    m.SetInt(user, "Id", W::UsersWithPhones + 1);
    EXPECT_EQ(user->PhoneNumber, nullptr);
    EXPECT_EQ(m.Client->GetInstances(W::UserPhoneNumber::StaticClassInfo()).size(), phones - 1);
    m.SetInt(user, "Id", 1);
    ASSERT_NE(user->PhoneNumber, nullptr);
    EXPECT_TRUE(user->PhoneNumber->HoldsNothing());
}

// What a radio address names: the class (nil: none the panel knows) and the
// type code read from it.
struct TRadioAddressCase {
    std::array<std::uint8_t, 6> Address;
    const ClassInfo* Class;
    std::uint8_t Type;
};

// The family's lookup of an address's class (GetXxxExpansionClass) over the
// cases.
template <class Lookup>
void ExpectRadioAddressClasses(Lookup lookup, std::span<const TRadioAddressCase> cases)
{
    for (const TRadioAddressCase& c : cases) {
        std::uint8_t type = 0xEE;
        const ClassInfo* cls = nullptr;
        EXPECT_EQ(lookup(c.Address, type, cls), c.Class != nullptr) << int(c.Address[2]);
        EXPECT_EQ(cls, c.Class) << int(c.Address[2]);
        EXPECT_EQ(type, c.Type) << int(c.Address[2]);
    }
}

// A valve sensor's first output lists the zone its sensor is bound to in
// whichever order the technician goes: the sensor registered, bound to a zone,
// and only then its first output given a reaction that keeps zones (a new
// sensor's outputs are "Отключен", which keeps none).
template <class Model>
void ExpectValveOutputListsTheZoneBoundBeforeItsReaction(Model& m)
{
    using W = typename Model::Traits;
    using Output = typename W::Output;
    m.Registering(true);
    m.Announce({0, 8, 0x8C, 1, 2, 3});
    m.Registering(false);
    auto* sensor = m.template ById<typename W::SensorValve>(1);
    ASSERT_NE(sensor, nullptr);
    Output* first = m.template Item<Output>(sensor, 1);
    Output* second = m.template Item<Output>(sensor, 2);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->ReactionType, 14);
    // The list kind, then the zones listed.
    auto listed = [&](Output* output) {
        std::string text = "k" + std::to_string(output->ReactionZonesType) + ":";
        for (auto* r : m.template All<typename W::OutputReactionZone>())
            if (r->Output == output) text += " " + std::to_string(r->Zone->Id);
        return text;
    };
    auto bind = [&](std::int32_t zone) {
        m.Set(sensor, "Zone", TVfcDataAccessorInstance::FromValue(zone ? m.Zone(zone) : nullptr));
    };
    bind(3);
    EXPECT_EQ(listed(first), "k3:") << "\"Отключен\" keeps no zones";
    m.SetInt(first, "ReactionType", 2);
    EXPECT_EQ(listed(first), "k1: 3") << "the reaction chosen after the zone";
    // A list the reaction kept already is the technician's.
    m.SetInt(first, "ReactionType", 1);
    EXPECT_EQ(listed(first), "k1: 3");
    bind(5);
    EXPECT_EQ(listed(first), "k1: 5");
    m.SetInt(first, "ReactionType", 14);
    EXPECT_EQ(listed(first), "k3:");
    m.SetInt(first, "ReactionType", 4);
    EXPECT_EQ(listed(first), "k1: 5") << "a reaction keeping zones chosen again";
    m.SetInt(second, "ReactionType", 1);
    EXPECT_EQ(listed(second), "k3:") << "only the first output follows the zone";
    bind(0);
    m.SetInt(first, "ReactionType", 14);
    m.SetInt(first, "ReactionType", 1);
    EXPECT_EQ(listed(first), "k3:") << "an unbound sensor lists nothing";
}

} // namespace Vek::Testing
