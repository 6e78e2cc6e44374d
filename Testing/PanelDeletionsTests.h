#pragma once
// What a configuration no longer holds leaves the panel, for a panel family
// on the shared image generator: an item configured on a panel, read into a
// pane (or made in a new configuration) and deleted there, is written as a
// new panel has it, whatever image the write starts from. One suite of typed
// tests; each family instantiates it with its data (Family):
//
//   Model (its image model fixture), Traits (its model traits), Map (its
//   image declaration) and Factory() (its factory image).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Conventional/Application/PanelImage.h"
#include "Testing/PanelImageModel.h"

namespace Vek::Testing {

template <class Family>
class PanelDeletions : public ::testing::Test {
public:
    using Model = typename Family::Model;
    using F = typename Family::Traits;
    static constexpr const VfhPanelImage::TPanelImageMap& M = Family::Map;

    // A case: what the panel was given, what the pane deletes, and what the
    // written image must say ("" when it does).
    struct TCase {
        const char* Name;
        std::function<void(Model&)> Add;
        std::function<void(Model&)> Remove;
        std::function<std::string(const TImage&, Model&)> Check;
    };

    template <class T>
    static void Delete(Model& m, T* item)
    {
        ASSERT_NE(item, nullptr);
        m.M.InTransaction([&] { m.M.Client->DeleteInstance(item); });
    }
    template <class T>
    static void DeleteAll(Model& m)
    {
        m.M.InTransaction([&] {
            for (T* item : m.M.template All<T>()) m.M.Client->DeleteInstance(item);
        });
    }

    static TImage Record(const TImage& image, const TVfhImageField& field)
    {
        return Slice(image, field.Offset, field.Width);
    }
    static std::uint32_t Get(const TImage& image, const TVfhImageField& field)
    {
        return TVfhImageReader(image).Get(field);
    }
    // "" when the field holds what the factory image holds there.
    static std::string AsFactory(const TImage& image, const TVfhImageField& field, const std::string& what)
    {
        if (Record(image, field) == Record(Family::Factory(), field)) return {};
        return what + " differs from a new panel's";
    }

    // Each case twice: over the image a pane read from the panel the items
    // were configured on, and over the factory image in a new configuration
    // that made them itself.
    void Run(const std::vector<TCase>& cases)
    {
        for (const TCase& c : cases)
            for (const bool read : {true, false}) {
                SCOPED_TRACE(std::string(c.Name) + (read ? ", over the read image" : ", over the factory image"));
                Model elsewhere;
                c.Add(elsewhere);
                Model pane;
                if (read)
                    pane.ReadFromPanel(elsewhere.Generate());
                else
                    c.Add(pane);
                c.Remove(pane);
                const TImage written = pane.Generate();
                Model fresh;
                fresh.Parse(written);
                EXPECT_EQ(c.Check(written, fresh), "");
            }
    }

    static constexpr std::int32_t ModuleZone = F::PanelZones + 1;
};

TYPED_TEST_SUITE_P(PanelDeletions);

TYPED_TEST_P(PanelDeletions, ADeletedUserLeavesNoCodeOnThePanel)
{
    using T = TestFixture;
    using F = typename T::F;
    using User = typename F::User;
    const std::int32_t special = User::Admin2;
    this->Run({
        {"ordinary user 3",
         [](auto& m) {
             m.M.InTransaction([&] {
                 auto* user = User::Create(m.M.Client, m.Panel, 3, "Иванов");
                 user->Code = "482916";
                 m.M.Client->UpdateInstance(user);
             });
         },
         [](auto& m) { T::Delete(m, m.User(3)); },
         [](const TImage& image, auto& fresh) {
             if (fresh.User(3)) return std::string("user 3 reads back");
             return T::AsFactory(image, T::M.Users.Whole(3), "user 3's record") +
                    T::AsFactory(image, T::M.UserNames.Whole(3), "user 3's name");
         }},
        {"special user's slot",
         [&](auto& m) {
             m.M.InTransaction([&] {
                 m.User(special)->Code = "135790";
                 m.M.Client->UpdateInstance(m.User(special));
             });
         },
         [&](auto& m) { T::Delete(m, m.User(special)); },
         [&](const TImage& image, auto&) {
             return T::AsFactory(image, T::M.Users.Whole(std::uint32_t(special)), "the special user's record");
         }},
    });
}

TYPED_TEST_P(PanelDeletions, AModuleSlotTheModelLacksIsWrittenAbsent)
{
    using T = TestFixture;
    using F = typename T::F;
    using Keypad = typename F::ExpansionJorral;
    auto keypads = [](auto& fresh) { return fresh.template Ids<Keypad>(); };
    // Keypad 1 as a new panel of the family has it, or added.
    auto keypad1 = [](auto& m) {
        if (!m.template ById<Keypad>(1)) m.template NewModule<Keypad>(1);
    };
    this->Run({
        {"keypad 1 deleted", keypad1, [](auto& m) { T::Delete(m, m.template ById<Keypad>(1)); },
         [&](const TImage&, auto& fresh) {
             return keypads(fresh).empty() ? std::string() : std::string("a keypad reads back");
         }},
        {"keypad 1 renumbered 2", keypad1, [](auto& m) { m.M.SetInt(m.template ById<Keypad>(1), "Id", 2); },
         [&](const TImage&, auto& fresh) {
             return keypads(fresh) == std::vector<std::int32_t>{2} ? std::string() : std::string("not keypad 2 alone");
         }},
        {"relay module 1 deleted", [](auto& m) { m.template NewModule<typename F::ExpansionPardel>(1); },
         [](auto& m) { T::template DeleteAll<typename F::ExpansionPardel>(m); },
         [](const TImage&, auto& fresh) {
             return fresh.template Ids<typename F::ExpansionPardel>().empty() ? std::string()
                                                                             : std::string("a relay module reads back");
         }},
    });
}

// A module's serial cleared in the configuration reads back empty, and the
// bytes a new panel has there come back as they were. A new module without
// one in the slot of one deleted holds none in the configuration: the slot
// keeps the serial the panel holds there (over the read image), never
// another's.
TYPED_TEST_P(PanelDeletions, AModuleSerialTheModelLacksReadsBackEmpty)
{
    using T = TestFixture;
    using F = typename T::F;
    using Keypad = typename F::ExpansionJorral;
    using Relay = typename F::ExpansionPardel;
    auto given = []<class Module>(auto& m, std::int32_t id, Module*) {
        auto* module = m.template ById<Module>(id);
        if (!module) module = m.template NewModule<Module>(id);
        m.M.InTransaction([&] {
            module->Serial = "00:01:0A:3C:12:FB";
            m.M.Client->UpdateInstance(module);
        });
    };
    auto cleared = []<class Module>(auto& m, std::int32_t id, Module*) {
        auto* module = m.template ById<Module>(id);
        ASSERT_NE(module, nullptr);
        m.M.InTransaction([&] {
            module->Serial.clear();
            m.M.Client->UpdateInstance(module);
        });
    };
    auto empty = []<class Module>(auto& fresh, std::int32_t id, Module*) -> std::string {
        auto* module = fresh.template ById<Module>(id);
        if (!module) return "module " + std::to_string(id) + " does not read back";
        return module->Serial.empty() ? std::string() : "its serial reads back " + module->Serial;
    };
    this->Run({
        {"keypad 2's serial cleared", [&](auto& m) { given(m, 2, (Keypad*)nullptr); },
         [&](auto& m) { cleared(m, 2, (Keypad*)nullptr); },
         [&](const TImage&, auto& fresh) { return empty(fresh, 2, (Keypad*)nullptr); }},
        {"relay module 1 deleted, a new one without a serial added", [&](auto& m) { given(m, 1, (Relay*)nullptr); },
         [](auto& m) {
             T::template DeleteAll<Relay>(m);
             m.template NewModule<Relay>(1);
         },
         [&](const TImage&, auto& fresh) {
             const std::string shown = empty(fresh, 1, (Relay*)nullptr);
             return shown == "its serial reads back 00:01:0A:3C:12:FB" ? std::string() : shown;
         }},
    });
}

TYPED_TEST_P(PanelDeletions, ADeletedZoneModuleLeavesItsZonesSwitchedOff)
{
    using T = TestFixture;
    using F = typename T::F;
    using namespace VfhPanelImage;
    constexpr std::int32_t zone = T::ModuleZone;
    auto off = [](const TImage& image, std::uint32_t n) {
        return T::Get(image, T::M.Zones.Field(n, ZoneRecord::Type)) == 0
                   ? std::string()
                   : "zone " + std::to_string(n) + " keeps its type";
    };
    this->Run({
        {"wired-zone module 1",
         [](auto& m) {
             m.template NewModule<typename F::ExpansionLormand>(1);
             m.NewZone(zone, VfhZoneTypeNoDelay, 1);
         },
         [](auto& m) {
             T::Delete(m, m.Zone(zone));
             T::template DeleteAll<typename F::ExpansionLormand>(m);
         },
         [&](const TImage& image, auto&) { return off(image, std::uint32_t(zone)); }},
        {"wireless-zone module 1",
         [](auto& m) {
             m.NewWireless(1, zone, zone + 1);
             m.NewZone(zone + 1, VfhZoneTypeNoDelay, 1);
         },
         [](auto& m) {
             T::Delete(m, m.Zone(zone + 1));
             T::template DeleteAll<typename F::ExpansionIstrin>(m);
         },
         [&](const TImage& image, auto&) { return off(image, std::uint32_t(zone + 1)); }},
    });
}

// Numbers, radio sensors and key fobs a pane deletes are gone from the
// panel's next read.
TYPED_TEST_P(PanelDeletions, DeletedNumbersSensorsAndKeyFobsLeaveThePanel)
{
    using T = TestFixture;
    using F = typename T::F;
    this->Run({
        {"numbers",
         [](auto& m) {
             m.M.InTransaction([&] {
                 auto add = [&]<class N>(N*, const char* number) {
                     auto item = TVfhNativeDeviceItem::Create<N>(m.M.Client, 2, m.Panel);
                     item->Number = number;
                     m.M.Client->AddInstance(std::move(item));
                 };
                 add(static_cast<typename F::PhoneNumberCallback*>(nullptr), "4951234567");
                 add(static_cast<typename F::PhoneNumberGsm*>(nullptr), "79031234567");
                 add(static_cast<typename F::PhoneNumberSms*>(nullptr), "79057654321");
             });
         },
         [](auto& m) {
             T::template DeleteAll<typename F::PhoneNumberCallback>(m);
             T::template DeleteAll<typename F::PhoneNumberGsm>(m);
             T::template DeleteAll<typename F::PhoneNumberSms>(m);
         },
         [](const TImage&, auto& fresh) {
             return fresh.M.template All<typename F::PhoneNumberCallback>().empty() &&
                            fresh.M.template All<typename F::PhoneNumberGsm>().empty() &&
                            fresh.M.template All<typename F::PhoneNumberSms>().empty()
                        ? std::string()
                        : std::string("a number reads back");
         }},
        {"radio sensor and key fob",
         [](auto& m) {
             m.NewWireless(1, T::ModuleZone, T::ModuleZone);
             m.NewSensor(1, m.NewZone(T::ModuleZone, VfhZoneTypeNoDelay, 1), "00:00:80:00:00:01");
             m.M.InTransaction([&] {
                 auto* fob = F::RemoteControl::Create(m.M.Client, 1, 131, m.Panel);
                 fob->Serial = "00:00:83:00:00:02";
                 m.M.Client->UpdateInstance(fob);
             });
         },
         [](auto& m) {
             T::template DeleteAll<typename F::Sensor>(m);
             T::template DeleteAll<typename F::RemoteControl>(m);
         },
         [](const TImage&, auto& fresh) {
             return fresh.M.template All<typename F::Sensor>().empty() &&
                            fresh.M.template All<typename F::RemoteControl>().empty()
                        ? std::string()
                        : std::string("a radio device reads back");
         }},
    });
}

// A name cleared in the configuration is written as an empty field and
// reads back empty, not as the default name a new item is given; read and
// written back, the image keeps its bytes.
TYPED_TEST_P(PanelDeletions, AClearedNameReadsBackEmptyAndKeepsItsBytes)
{
    using T = TestFixture;
    using F = typename T::F;
    using User = typename F::User;
    typename T::Model written;
    auto* zone = written.Zone(1) ? written.Zone(1) : written.NewZone(1);
    written.M.InTransaction([&] {
        auto* user = User::Create(written.M.Client, written.Panel, 3);
        user->Code = "482916";
        user->Name.clear();
        zone->Name.clear();
        written.Output(1)->Name.clear();
        written.M.Client->UpdateInstance(user);
        written.M.Client->UpdateInstance(zone);
        written.M.Client->UpdateInstance(written.Output(1));
    });
    const TImage image = written.Generate();
    ASSERT_EQ(Slice(image, T::M.UserNames.Field(3, VfhPanelImage::NameField).Offset, 1), TImage{0});

    typename T::Model fresh;
    fresh.ReadFromPanel(image);
    ASSERT_NE(fresh.User(3), nullptr);
    ASSERT_NE(fresh.Zone(1), nullptr);
    EXPECT_EQ(fresh.User(3)->Name, "");
    EXPECT_EQ(fresh.Zone(1)->Name, "");
    EXPECT_EQ(fresh.Output(1)->Name, "");
    EXPECT_EQ(DifferencesAfterCodes(fresh.Generate(), image, T::M.Users), std::vector<std::uint32_t>{});
}

// A special user that may be without a code, given one on the panel: the
// code cleared in the pane is no code on the panel, whichever image the write
// starts from, and reads back empty.
TYPED_TEST_P(PanelDeletions, AClearedCodeOfASpecialUserLeavesNoneOnThePanel)
{
    using T = TestFixture;
    using F = typename T::F;
    using User = typename F::User;
    std::vector<typename T::TCase> cases;
    for (const std::int32_t id : {User::Admin2, User::Remote, User::System})
        cases.push_back({"a special user's code",
                         [id](auto& m) {
                             m.M.InTransaction([&] {
                                 m.User(id)->Code = "482916";
                                 m.M.Client->UpdateInstance(m.User(id));
                             });
                         },
                         [id](auto& m) { m.M.Set(m.User(id), "Code", TVfcDataAccessorString::FromValue(std::string())); },
                         [id](const TImage& image, auto& fresh) {
                             const TImage code =
                                 T::Record(image, T::M.Users.Field(std::uint32_t(id), VfhPanelImage::UserRecord::Code));
                             if (code != TImage(3, 0xFF)) return "user " + std::to_string(id) + " keeps a code";
                             if (!fresh.User(id) || fresh.User(id)->Code != "")
                                 return "user " + std::to_string(id) + " reads back with a code";
                             return std::string();
                         }});
    this->Run(cases);
}

// A read shows a write-only code only as whether the panel holds one.
TYPED_TEST_P(PanelDeletions, ACodeReadsBackAsWhetherThePanelHoldsOne)
{
    using T = TestFixture;
    using F = typename T::F;
    using User = typename F::User;
    typename T::Model written;
    written.M.InTransaction([&] {
        auto* user = User::Create(written.M.Client, written.Panel, 3);
        user->Code = "000000";
        written.M.Client->UpdateInstance(user);
        written.User(User::Admin2)->Code = "";
        written.M.Client->UpdateInstance(written.User(User::Admin2));
    });
    typename T::Model fresh;
    fresh.ReadFromPanel(written.Generate());
    ASSERT_NE(fresh.User(3), nullptr);
    EXPECT_EQ(fresh.User(3)->Code, "******");
    EXPECT_EQ(fresh.User(User::Admin)->Code, "******");
    EXPECT_EQ(fresh.User(User::Admin2)->Code, "");
}

REGISTER_TYPED_TEST_SUITE_P(PanelDeletions, ADeletedUserLeavesNoCodeOnThePanel,
                            AClearedCodeOfASpecialUserLeavesNoneOnThePanel, ACodeReadsBackAsWhetherThePanelHoldsOne,
                            AModuleSlotTheModelLacksIsWrittenAbsent, AModuleSerialTheModelLacksReadsBackEmpty,
                            ADeletedZoneModuleLeavesItsZonesSwitchedOff,
                            DeletedNumbersSensorsAndKeyFobsLeaveThePanel, AClearedNameReadsBackEmptyAndKeepsItsBytes);

} // namespace Vek::Testing
