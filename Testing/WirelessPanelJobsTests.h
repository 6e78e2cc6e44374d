#pragma once
// The connection and write jobs of a radio panel family end to end against a
// simulated panel on a pseudo-terminal. Radio panels keep the connection
// after a write, unlike the wired families of PanelJobsTests.h. One suite of
// typed tests; each family instantiates it with its own data (Family):
//
//   W (its traits), Model (its image model fixture, with BuildRich()),
//   Connection and SetSettings (its jobs), TypeId and ImageSize,
//   CheckRead(model) (what the rich model read back holds), BeyondTable(model)
//   (adds a radio device numbered beyond its table), and EveryCodeSixDigits
//   when given (the family takes no shorter user code).
#include "Testing/PanelJobsTests.h"

namespace Vek::Testing {

template <class Family>
class WirelessPanelJobs : public ::testing::Test, public Family::Model, public TPanelJobsBench {
public:
    void SetUp() override
    {
        StartBench(std::make_unique<TSimulatedPanelLine>(Family::TypeId, Family::ImageSize), this->M.Client,
                   this->Panel);
    }
    void TearDown() override { StopBench(); }
    // Connected to the panel the model's configuration came from, its image
    // the configuration's base: the write weighs the model against an
    // unchanged panel and sends its whole image. An origin known without its
    // base is a file that lost it, and the write asks before sending.
    typename Family::Connection* Connected()
    {
        auto* connection = ConnectedBy<typename Family::Connection>();
        VfhRememberDeviceImage(this->Panel, Line->Panel.Image());
        return connection;
    }
    // The 0x91 memory writes the panel received.
    std::vector<TImage> Writes() const
    {
        std::vector<TImage> writes;
        for (const TImage& r : Line->Panel.Requests())
            if (r.size() >= 8 && r[0] == 0x91 && r[3] == 0x09) writes.push_back(r);
        return writes;
    }
    void Disconnect(TVfhCaDeviceIOControllerJobConnection* connection)
    {
        using namespace std::chrono_literals;
        connection->Free();
        ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }, 30s));
    }
};

TYPED_TEST_SUITE_P(WirelessPanelJobs);

TYPED_TEST_P(WirelessPanelJobs, TheReadJobBringsTheImageThatTheParserLoads)
{
    using namespace std::chrono_literals;
    using Family = TypeParam;
    typename Family::Model elsewhere;
    elsewhere.BuildRich();
    const TImage configured = elsewhere.Generate();
    this->Line->Panel.SetImage(configured);

    auto* connection = this->Connected();
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(this->Controller.get());
    ASSERT_TRUE(this->Pump.PumpUntil([&] { return this->HasNote(job, vfhNotifyFinished); }, 30s));
    ASSERT_EQ(this->Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    const auto* image = this->Note(job, vfhNotifyImage);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Image, configured);
    this->Parse(image->Image);
    Family::CheckRead(*this);
    EXPECT_EQ(this->Generate(), configured);
    this->Disconnect(connection);
}

TYPED_TEST_P(WirelessPanelJobs, TheWriteJobLeavesTheGeneratedImageInThePanelAndKeepsTheConnection)
{
    using namespace std::chrono_literals;
    using Family = TypeParam;
    this->BuildRich();
    const TImage expected = this->Generate();
    auto* connection = this->Connected();
    auto* job = Family::SetSettings::Create(this->Controller.get());
    // The panel's image is read first: what the write changes there is
    // weighed against it.
    EXPECT_TRUE(job->ReadingBeforeWrite());
    ASSERT_TRUE(this->Pump.PumpUntil([&] { return this->HasNote(job, vfhNotifyFinished); }, 60s));

    EXPECT_EQ(this->Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(this->Controller->ConnectionJob(), connection);
    EXPECT_FALSE(this->HasNote(connection, vfhNotifyFinished));
    EXPECT_EQ(this->Line->Panel.Image(), expected);
    // Chunks of the transport's payload less the request header from address
    // 0, every one flagged 1 but the last, which carries the rest flagged 0.
    const std::vector<TImage> writes = this->Writes();
    ASSERT_GE(writes.size(), 2u);
    const std::uint32_t chunk = writes[0][7];
    EXPECT_EQ(writes.size(), (Family::ImageSize + chunk - 1) / chunk);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const TImage& w = writes[i];
        const bool last = i + 1 == writes.size();
        EXPECT_EQ(w[4], last ? 0 : 1) << i;
        EXPECT_EQ(std::uint32_t(w[5] | w[6] << 8), next) << i;
        EXPECT_EQ(w[7], last ? Family::ImageSize - next : chunk) << i;
        next += w[7];
    }
    EXPECT_EQ(next, Family::ImageSize);
    this->Disconnect(connection);
}

TYPED_TEST_P(WirelessPanelJobs, ARefusedWriteFailsAndKeepsTheModelAndARefusedModelMakesNoJob)
{
    using namespace std::chrono_literals;
    using Family = TypeParam;
    this->BuildRich();
    const TImage model = this->Generate();
    this->Line->Panel.FaultAfter = 3;
    this->Line->Panel.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
    auto* connection = this->Connected();
    auto* job = Family::SetSettings::Create(this->Controller.get());
    ASSERT_TRUE(this->Pump.PumpUntil([&] { return this->HasNote(job, vfhNotifyFinished); }, 60s));
    EXPECT_EQ(this->Note(job, vfhNotifyFinished)->Number, vfhTaskFailed);
    EXPECT_EQ(this->Controller->ConnectionJob(), connection);
    EXPECT_EQ(this->Generate(), model);

    // A radio device beyond its table: the generator refuses before anything
    // is sent.
    Family::BeyondTable(*this);
    const std::size_t notes = this->Notes.size();
    const std::size_t writes = this->Writes().size();
    EXPECT_THROW(Family::SetSettings::Create(this->Controller.get()), EAssertionFailed);
    EXPECT_EQ(this->Notes.size(), notes);
    EXPECT_EQ(this->Writes().size(), writes);
    this->Disconnect(connection);
}

// Links the model held under whole lists (as a file may bring them) go with
// a read whose lists are whole, though the kinds do not change and their
// setters do nothing; so do those of a list the output's reaction type does
// not use. Else, switched to "Кроме тех, что в списке", an output would leave
// out a zone or group the panel reacts to, a user a group he controls.
TYPED_TEST_P(WirelessPanelJobs, AReadOfWholeListsLeavesNoLinksTheModelHeldBefore)
{
    using namespace std::chrono_literals;
    using Family = TypeParam;
    using W = typename Family::W;
    using Output = typename W::Output;
    using G = typename W::OutputReactionGroup;
    using Z = typename W::OutputReactionZone;
    using T = typename W::OutputReactionTrouble;
    using UG = typename W::UserGroupControl;
    using UO = typename W::UserOutputControl;
    this->BuildRich();
    const std::vector<Output*> outputs = this->template All<Output>();
    const auto zones = this->template All<typename W::Zone>();
    const auto groups = this->template All<typename W::Group>();
    ASSERT_GE(outputs.size(), 3u);
    ASSERT_FALSE(zones.empty());
    Output* zonal = outputs[0];    // zones and groups, both "Все"
    Output* quiet = outputs[1];    // troubles "Исключить все"
    Output* alarmed = outputs[2];  // troubles "Все"
    auto* user = this->User(7);    // groups "Все", outputs "Исключить все"
    ASSERT_TRUE(user);
    this->M.InTransaction([&] {
        auto* c = this->M.Client;
        zonal->SetReactionType(c, 2);
        zonal->SetReactionGroupsType(c, vfhListAll);
        zonal->SetReactionZonesType(c, vfhListAll);
        for (Output* o : {quiet, alarmed}) o->SetReactionType(c, 7);
        quiet->SetReactionTroublesType(c, vfhListNone);
        alarmed->SetReactionTroublesType(c, vfhListAll);
        user->SetGroupsControlType(c, vfhListAll);
        user->SetOutputsControlType(c, vfhListNone);
    });
    this->Line->Panel.SetImage(this->Generate());

    this->M.InTransaction([&] {
        auto* c = this->M.Client;
        c->AddInstance(std::make_unique<G>(zonal, groups.front()));
        c->AddInstance(std::make_unique<Z>(zonal, zones.front()));
        c->AddInstance(std::make_unique<T>(zonal, std::uint8_t(3)));
        c->AddInstance(std::make_unique<T>(quiet, std::uint8_t(2)));
        c->AddInstance(std::make_unique<T>(alarmed, std::uint8_t(2)));
        c->AddInstance(std::make_unique<UG>(user, groups.front()));
        c->AddInstance(std::make_unique<UO>(user, zonal));
    });
    auto owned = [&]<class Assoc>(auto* owner, auto ownerOf) {
        std::size_t n = 0;
        for (Assoc* a : this->template All<Assoc>()) n += a->*ownerOf == owner;
        return n;
    };

    auto* connection = this->Connected();
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(this->Controller.get());
    ASSERT_TRUE(this->Pump.PumpUntil([&] { return this->HasNote(job, vfhNotifyFinished); }, 30s));
    ASSERT_EQ(this->Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    const auto* read = this->Note(job, vfhNotifyImage);
    ASSERT_TRUE(read);
    this->Parse(read->Image);
    EXPECT_EQ(zonal->ReactionGroupsType, vfhListAll);
    EXPECT_EQ(zonal->ReactionZonesType, vfhListAll);
    EXPECT_EQ(quiet->ReactionTroublesType, vfhListNone);
    EXPECT_EQ(alarmed->ReactionTroublesType, vfhListAll);
    EXPECT_EQ(user->GroupsControlType, vfhListAll);
    EXPECT_EQ(user->OutputsControlType, vfhListNone);
    EXPECT_EQ(owned.template operator()<G>(zonal, &G::Output), 0u);
    EXPECT_EQ(owned.template operator()<Z>(zonal, &Z::Output), 0u);
    EXPECT_EQ(owned.template operator()<T>(zonal, &T::Output), 0u);
    EXPECT_EQ(owned.template operator()<T>(quiet, &T::Output), 0u);
    EXPECT_EQ(owned.template operator()<T>(alarmed, &T::Output), 0u);
    EXPECT_EQ(owned.template operator()<UG>(user, &UG::User), 0u);
    EXPECT_EQ(owned.template operator()<UO>(user, &UO::User), 0u);

    // Switched to "Кроме тех, что в списке" with nothing listed, the lists
    // go to the panel whole and read back whole.
    this->M.InTransaction([&] {
        auto* c = this->M.Client;
        zonal->SetReactionGroupsType(c, vfhListAllButListed);
        zonal->SetReactionZonesType(c, vfhListAllButListed);
        user->SetGroupsControlType(c, vfhListAllButListed);
    });
    this->Parse(this->Generate());
    auto whole = [&](std::uint8_t kind, std::size_t links, std::size_t targets) {
        return kind == vfhListAll || (kind == vfhListOnlyListed && links == targets);
    };
    EXPECT_TRUE(whole(zonal->ReactionGroupsType, owned.template operator()<G>(zonal, &G::Output), groups.size()));
    EXPECT_TRUE(whole(zonal->ReactionZonesType, owned.template operator()<Z>(zonal, &Z::Output), zones.size()));
    EXPECT_TRUE(whole(user->GroupsControlType, owned.template operator()<UG>(user, &UG::User), groups.size()));
    this->Disconnect(connection);
}

// What a user types through the editors comes back from the panel as the
// editor left it: written by the write job, read by the read job into a new
// model. What the panel's memory cannot hold the editor refuses instead.
TYPED_TEST_P(WirelessPanelJobs, WhatTheEditorsAdmitComesBackFromThePanelAndTheRestTheyRefuse)
{
    using Family = TypeParam;
    using Model = typename Family::Model;
    using W = typename Model::Traits;
    auto& m = this->M;
    m.InTransaction([&] {
        // (Some families want a code or a card of every user.)
        auto* first = W::User::Create(m.Client, this->Panel, 1);
        first->Code = "135790";
        m.Client->UpdateInstance(first);
        W::User::Create(m.Client, this->Panel, 3);
        m.Client->AddInstance(TVfhNativeDeviceItem::Create<typename W::PhoneNumberGsm>(m.Client, 2, this->Panel));
        m.Client->AddInstance(
            TVfhNativeDeviceItem::Create<typename W::PhoneNumberCallback>(m.Client, 1, this->Panel));
    });
    using TFind = TObject* (*)(Model&);
    struct TCase {
        const char* What;
        TFind Find;
        const char* Attribute;
        const char* Typed;
    };
    const TFind user3 = [](Model& x) -> TObject* { return x.User(3); };
    const TFind phone1 = [](Model& x) -> TObject* { return x.User(1)->PhoneNumber; };
    const TFind gsm2 = [](Model& x) -> TObject* { return x.template ById<typename W::PhoneNumberGsm>(2); };
    const TFind callback1 = [](Model& x) -> TObject* { return x.template ById<typename W::PhoneNumberCallback>(1); };
    const TFind panel = [](Model& x) -> TObject* { return x.Panel; };
    const TFind zone1 = [](Model& x) -> TObject* { return x.Zone(1); };
    const TFind group1 = [](Model& x) -> TObject* { return x.Group(1); };
    const TFind special = [](Model& x) -> TObject* { return x.User(W::OrdinaryUsers + 4); };
    const TCase kept[] = {
        {"a short code", special, "Code", "95"},
        {"a card code in either case", user3, "CardCode", "00a1B2c3d4"},
        {"a user's number", phone1, "Number", "79001234567"},
        {"a GSM number", gsm2, "Number", "790012345678"},
        {"a call-back number", callback1, "Number", "9001234567"},
        {"a firmware address with its port", panel, "FirmwareUpdateUrl", "ftp://u:p@fw.example:2121/fw.bin"},
        {"a Cyrillic zone name", zone1, "Name", "Кухня"},
        {"a Cyrillic group name", group1, "Name", "Дом"},
        {"a Cyrillic user name", user3, "Name", "Иванов И.И."},
        {"a special user's own name", special, "Name", "Дежурный"},
    };
    auto text = [](TPanelModel& x, TObject* instance, const char* attribute) {
        return x.Attribute(instance, attribute)->Read(instance).ToText(vfcTextDisplay);
    };
    // What each editor left in the model; a case the family's own rule
    // refuses (a short code where codes have six digits) stays out.
    std::vector<std::string> entered;
    std::vector<bool> taken;
    for (const TCase& c : kept) {
        TObject* instance = c.Find(*this);
        ASSERT_NE(instance, nullptr) << c.What;
        ASSERT_TRUE(EditorAdmits(m, instance, c.Attribute, c.Typed)) << c.What;
        const std::string before = text(m, instance, c.Attribute);
        m.Set(instance, c.Attribute, TVfcDataAccessorString::FromValue(c.Typed));
        entered.push_back(text(m, instance, c.Attribute));
        // The editor may only have changed the case of hexadecimal digits.
        EXPECT_TRUE(VfcSameText(entered.back(), c.Typed)) << c.What << ": " << entered.back();
        taken.push_back(m.Messages(instance).empty());
        if (!taken.back()) m.Set(instance, c.Attribute, TVfcDataAccessorString::FromValue(before));
    }
    EXPECT_EQ(m.Messages(), std::vector<std::string>{});
    // The remote user's code has a length rule only where every code has
    // (Family::EveryCodeSixDigits).
    constexpr bool sixDigits = requires { Family::EveryCodeSixDigits; };
    EXPECT_EQ(taken[0], !sixDigits);

    using namespace std::chrono_literals;
    auto* connection = this->Connected();
    // Writes the model to the panel and reads the panel into a new model.
    auto throughThePanel = [&] {
        auto* write = Family::SetSettings::Create(this->Controller.get());
        EXPECT_TRUE(this->Finished(write, 60s));
        EXPECT_EQ(this->Note(write, vfhNotifyFinished)->Number, vfhTaskSucceeded);
        auto* read = TVfhCaDeviceIOControllerJobGetSettings::Create(this->Controller.get());
        EXPECT_TRUE(this->Finished(read, 60s));
        auto model = std::make_unique<Model>();
        const auto* image = this->Note(read, vfhNotifyImage);
        EXPECT_TRUE(image);
        if (image) model->Parse(image->Image);
        return model;
    };
    auto read = throughThePanel();
    Model& back = *read;
    for (std::size_t i = 0; i < std::size(kept); ++i) {
        const TCase& c = kept[i];
        if (!taken[i]) continue;
        TObject* instance = c.Find(back);
        ASSERT_NE(instance, nullptr) << c.What;
        EXPECT_EQ(text(back, instance, c.Attribute), entered[i]) << c.What;
    }
    EXPECT_EQ(back.M.Messages(), std::vector<std::string>{});

    // An address without a port comes back without one.
    const char* plain = "ftp://fw.example/dir/fw.bin";
    ASSERT_TRUE(EditorAdmits(m, this->Panel, "FirmwareUpdateUrl", plain));
    m.Set(this->Panel, "FirmwareUpdateUrl", TVfcDataAccessorString::FromValue(plain));
    EXPECT_EQ(throughThePanel()->Panel->FirmwareUpdateUrl, plain);
    // An address shows as the panel keeps it (no room for a port of 21 it
    // writes anyway, nor for a bare closing "/"), and comes back so: a path
    // without a document keeps its "/", a password without a user name too.
    const std::pair<const char*, const char*> addresses[] = {
        {"ftp://fw.example/dir/", "ftp://fw.example/dir/"},
        {"ftp://:pw@fw.example/fw.bin", "ftp://:pw@fw.example/fw.bin"},
        {"ftp://fw.example:21/dir/fw.bin", "ftp://fw.example/dir/fw.bin"},
        {"ftp://u:@fw.example/", "ftp://u@fw.example"},
    };
    for (const auto& [typed, shown] : addresses) {
        ASSERT_TRUE(EditorAdmits(m, this->Panel, "FirmwareUpdateUrl", typed)) << typed;
        m.Set(this->Panel, "FirmwareUpdateUrl", TVfcDataAccessorString::FromValue(typed));
        EXPECT_EQ(this->Panel->FirmwareUpdateUrl, shown) << typed;
        EXPECT_EQ(throughThePanel()->Panel->FirmwareUpdateUrl, shown) << typed;
    }

    // What the panel's memory has no room for: a '+' (the panel keeps the
    // digits only), a card code shorter than the ten digits the panel keeps
    // (the rest would come back as F digits), a name in letters the panel's
    // code page lacks.
    const TCase refused[] = {
        {"a user's number with '+'", phone1, "Number", "+79001234567"},
        {"a GSM number with '+'", gsm2, "Number", "+790012345678"},
        {"a call-back number with '+'", callback1, "Number", "+9001234567"},
        {"a short card code", user3, "CardCode", "bA5b"},
    };
    for (const TCase& c : refused) EXPECT_FALSE(EditorAdmits(m, c.Find(*this), c.Attribute, c.Typed)) << c.What;
    m.SetInt(this->Panel, "CodePage", 2);
    EXPECT_FALSE(EditorAdmits(m, zone1(*this), "Name", "Кухня"));
    this->Disconnect(connection);
}

REGISTER_TYPED_TEST_SUITE_P(WirelessPanelJobs, TheReadJobBringsTheImageThatTheParserLoads,
                            TheWriteJobLeavesTheGeneratedImageInThePanelAndKeepsTheConnection,
                            ARefusedWriteFailsAndKeepsTheModelAndARefusedModelMakesNoJob,
                            AReadOfWholeListsLeavesNoLinksTheModelHeldBefore,
                            WhatTheEditorsAdmitComesBackFromThePanelAndTheRestTheyRefuse);

} // namespace Vek::Testing
