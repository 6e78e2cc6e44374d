// Where the technician and the panel's keypad changed the same record since
// the configuration came from the panel, in every panel family with users
// and the Quendral where it has the record: the pane's own jobs to the
// project's simulated panel on a pseudo-terminal, the write answered with
// its default («Да») unless a case says otherwise, within one connection
// after a read and through the site's file opened in a new pane on another
// day:
//
// - a user the technician deletes, or whose code he clears, is off the panel
//   whatever code the keypad gave him since, and the question names him;
//   «Нет» writes the configuration over everything, «Отмена» sends nothing;
// - a zone renamed on both sides takes the technician's name, the question
//   giving both;
// - a number deleted while the panel took the next one: the one deleted is
//   gone, the panel's kept, each named by its own record;
// - a user moved to another number never takes the code the keypad gave
//   his old number's newcomer;
// - a file of the same panel that does not carry the image it came from
//   asks before writing; one whose image is damaged still opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application/Files/PanelOrigin.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/DeviceRoad.h"
#include "Testing/PanelFileTesting.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/PanelChangeRoad_test.h"

namespace Vek::Testing {
namespace {

// How the configuration reaches the write.
enum class TRoad {
    Connection, // read, edited and written on one connection
    File,       // read and saved; the file opened in a new pane, edited, connected and written
};
const char* RoadName(TRoad road) { return road == TRoad::Connection ? "one connection" : "the site's file"; }
constexpr TRoad kRoads[] = {TRoad::Connection, TRoad::File};

// The codes of a case, as the panels keep them (digits two to a byte).
constexpr const char* kMovedCode = "314159";
const TChangeBytes kMovedBytes = {0x31, 0x41, 0x59};
constexpr const char* kNewcomerCode = "271828";
const TChangeBytes kNewcomerBytes = {0x27, 0x18, 0x28};
// The zone's names: the technician's and the keypad's.
constexpr const char* kHereZoneName = "Коридор";
constexpr const char* kPanelZoneName = "Склад 2";
// The GSM numbers the configuration holds, and the one the panel takes.
constexpr const char* kNumbers[] = {"89160000101", "89160000202", "89160000303", "89160000404"};

constexpr std::uint8_t kDefault = 0xFF;

class PanelChangedOnBothSides : public PanelChangeRoad {
protected:
    // What the panel's keypad and the technician each do, over what the
    // panel holds first (the held configuration and `Held`).
    struct TCase {
        TPaneChange Held, Keypad, Here;
    };
    // What one road came to.
    struct TRun {
        bool Opened = false;
        // On opening the file: the pane held user 1 (where the family has
        // users), and a base.
        bool OpenedUser = false;
        bool OpenedBase = false;
        bool Asked = false;
        std::string Message;
        TVfhDeviceWriteNotes Notes;
        TChangeBytes Held, Changed, After;
        bool Written = false;
        std::string Status;
    };

    static TPaneChange Both(TPaneChange a, TPaneChange b)
    {
        return [a, b](TVfhSoCaDevicePane& pane) {
            if (a) a(pane);
            if (b) b(pane);
        };
    }

    // The panel holds the held configuration; on the road, the keypad
    // changes it and the technician edits; the write answered.
    // `file`, on the file road: what becomes of the saved file's bytes.
    void Run(TRoad road, const TCase& c, std::uint8_t answer, TRun& run,
             const std::function<TVfcByteDynArray(const TVfcByteDynArray&)>& file = {})
    {
        run.Held = ImageMade(c.Held);
        run.Changed = ImageMade(Both(c.Held, c.Keypad));
        std::unique_ptr<TDeviceRoadLine> line = LineHolding(run.Held);
        ASSERT_TRUE(line);
        TSimulatedGildoran& panel = line->PanelLine->Panel;
        DeviceRoadFixture::Drop(Pane);
        Pane = NewPane(F().Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        if (road == TRoad::File) {
            TVfcByteDynArray saved = Save(*Pane);
            ASSERT_FALSE(saved.empty());
            if (file) saved = file(saved);
            Steps().Disconnect(*Pane);
            DeviceRoadFixture::Drop(Pane);
            Pane = VfcInTransaction(Server, [&] {
                return TVfhSoCaDevicePane::OpenByContent(Root(), saved, "site.dlc", false);
            });
            run.Opened = Pane != nullptr;
            if (!Pane) {
                Steps().Unplug(line);
                return;
            }
        }
        run.Opened = true;
        run.OpenedUser = UserOf(*Pane, 1) != nullptr;
        const std::vector<std::uint8_t>* base = VfhDeviceBase(Pane->Device());
        run.OpenedBase = base && !base->empty();
        if (c.Here) c.Here(*Pane);
        ASSERT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
        panel.SetImage(run.Changed);
        if (road == TRoad::File) {
            ASSERT_EQ(Steps().Connect(*Pane, *line), "");
        }
        if (TVfpDialogConfirmation* question = PressWrite()) {
            run.Asked = true;
            run.Message = question->Message;
            if (const TVfhDeviceWriteNotes* notes = VfhDeviceWriteNotes(Pane->Device())) run.Notes = *notes;
            // Where the panel changed something the write would undo, three
            // answers; otherwise (no base, or only a moved user's code taken
            // from the panel) write or not.
            const bool panelChanged = !run.Notes.PanelChanges.empty() || !run.Notes.Records.empty();
            EXPECT_EQ(question->Buttons, panelChanged ? vfpButtonsYesNoCancel : vfpButtonsYesNo) << question->Message;
            EXPECT_TRUE(panelChanged || run.Notes.BaseMissing || !run.Notes.CodesTaken.empty()) << question->Message;
            Answer(question, answer == kDefault ? DefaultAnswer(*question) : answer);
        }
        WaitIdle();
        run.Written = Written();
        run.Status = Pane->StatusText();
        run.After = panel.Image();
        Steps().Disconnect(*Pane);
        DeviceRoadFixture::Drop(Pane);
        Steps().Unplug(line);
    }

    const TVfhPanelLayout* Layout() const { return VfhPanelLayoutOf(F().Type); }
    // The index of the users' table in the layout, or -1.
    std::int32_t UsersTable() const
    {
        const TVfhPanelLayout* layout = Layout();
        if (!layout || layout->Users.Count == 0) return -1;
        for (std::size_t t = 0; t < layout->Tables.size(); ++t)
            if (layout->Tables[t].Table.Offset == layout->Users.Offset &&
                layout->Tables[t].Table.RecordSize == layout->Users.RecordSize)
                return std::int32_t(t);
        return -1;
    }
    // The bytes of user record `n`: [first, end).
    std::pair<std::size_t, std::size_t> UserRecord(std::uint32_t n) const
    {
        const TVfhPanelLayout* layout = Layout();
        if (!layout || n > layout->Users.Count) return {0, 0};
        const std::size_t at = layout->Users.Record(n);
        return {at, at + layout->Users.RecordSize};
    }
    static bool Within(const TChangeBytes& image, const TChangeBytes& bytes, std::pair<std::size_t, std::size_t> range)
    {
        if (range.second <= range.first || range.second > image.size()) return false;
        const TChangeBytes part(image.begin() + std::ptrdiff_t(range.first), image.begin() + std::ptrdiff_t(range.second));
        return ChangeRoadWhere(part, bytes) != std::string::npos;
    }
    // Whether the notes say the record went with the technician's removal.
    static bool RemovedHere(const TVfhDeviceWriteNotes& notes, std::int32_t table, std::uint32_t record)
    {
        return std::any_of(notes.Records.begin(), notes.Records.end(), [&](const TVfhRecordChange& r) {
            return r.Table == table && r.Record == record && r.Fate == TVfhRecordFate::RemovedHere;
        });
    }
    // The case on both roads, answered by default, each checked.
    void OnBothRoads(const TCase& c, const std::function<void(TRoad, const TRun&)>& check)
    {
        for (TRoad road : kRoads) {
            SCOPED_TRACE(RoadName(road));
            TRun run;
            Run(road, c, kDefault, run);
            if (HasFatalFailure()) return;
            check(road, run);
            if (HasFatalFailure()) return;
        }
    }
    // Whether the notes name a field of the record changed on both sides.
    static bool ChangedOnBoth(const TVfhDeviceWriteNotes& notes, std::int32_t table, std::uint32_t record)
    {
        return std::any_of(notes.PanelChanges.begin(), notes.PanelChanges.end(), [&](const TVfhPanelChange& c) {
            return c.Table == table && c.Record == record && c.ChangedHere;
        });
    }
    static bool Says(const std::string& message, std::initializer_list<const char*> fragments)
    {
        return std::all_of(fragments.begin(), fragments.end(),
                           [&](const char* f) { return message.find(f) != std::string::npos; });
    }

    // GSM numbers 1, 2, ... given the digits listed.
    TPaneChange Numbers(std::vector<const char*> list) const
    {
        return [this, list](TVfhSoCaDevicePane& p) {
            for (std::size_t i = 0; i < list.size(); ++i) SetNumber(p, std::int32_t(i + 1), list[i]);
        };
    }
    // GSM number 3 deleted, the list closed up behind it (number 4 becomes
    // number 3).
    void DeleteThirdNumber(TVfhSoCaDevicePane& p) const
    {
        DeleteItem(p, NumberOf(p, 3));
        if (TObject* fourth = NumberOf(p, 4)) SetAttribute(p, fourth, "Id", TVfcDataAccessorOrdinal32S::FromValue(3));
    }
    // The first table of the layout that holds GSM number 4, or -1.
    std::int32_t FourthNumberTable()
    {
        const TChangeBytes three = ImageMade(Numbers({kNumbers[0], kNumbers[1], kNumbers[2]})),
                           four = ImageMade(Numbers({kNumbers[0], kNumbers[1], kNumbers[2], kNumbers[3]}));
        for (std::size_t i = 0; i < three.size(); ++i)
            if (three[i] != four[i]) return VfhLayoutRecordOf(*Layout(), std::uint32_t(i)).first;
        return -1;
    }

    // User 1 deleted in the configuration; his code changed at the keypad.
    TCase DeletedUser() const
    {
        return {nullptr, [this](TVfhSoCaDevicePane& p) { SetCode(p, 1, kChangeRoadKeypadCode); },
                [this](TVfhSoCaDevicePane& p) { DeleteItem(p, UserOf(p, 1)); }};
    }
};

// A user the technician deletes, whose code the keypad changed since: the
// default and «Нет» leave him off the panel, his code gone, and the question
// says so (where the configuration can know it: a file's configuration knows
// no hidden code); «Отмена» sends nothing.
TEST_P(PanelChangedOnBothSides, AUserDeletedInTheConfigurationIsGoneWhateverTheKeypadChanged)
{
    if (!F().UserClass) GTEST_SKIP() << F().Name << " has no users with codes";
    const TCase c = DeletedUser();
    const struct {
        const char* Name;
        std::uint8_t Answer;
    } answers[] = {{"the default", kDefault}, {"Нет", vfpResultNo}, {"Отмена", vfpResultCancelled}};
    for (TRoad road : kRoads)
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(RoadName(road)) + ", " + a.Name);
            TRun run;
            Run(road, c, a.Answer, run);
            if (HasFatalFailure()) return;
            // The site's file never carries a hidden code: what the keypad
            // did to one is unknown there, and the removal may go unasked.
            const bool known = road == TRoad::Connection || F().WholeImage;
            if (known) {
                ASSERT_TRUE(run.Asked) << run.Status;
            }
            if (run.Asked) {
                // A panel that keeps every user's record (Farrin) holds a
                // deleted user as one without a code.
                EXPECT_TRUE(RemovedHere(run.Notes, UsersTable(), 1) || ChangedOnBoth(run.Notes, UsersTable(), 1))
                    << run.Message;
                // "Пользователь 1" opens a line of its own.
                EXPECT_TRUE(Says(run.Message, {"ользователь 1", "удал"})) << run.Message;
            }
            if (a.Answer == vfpResultCancelled && run.Asked) {
                EXPECT_FALSE(run.Written) << run.Status;
                EXPECT_EQ(TDeviceRoad::ImageChanges(run.Changed, run.After), "") << "nothing sent";
                continue;
            }
            EXPECT_TRUE(run.Written) << run.Status;
            const TChangeBytes expected =
                ImageMadeOver(a.Answer == vfpResultNo && run.Asked ? c.Here : Both(c.Keypad, c.Here), run.Changed);
            EXPECT_EQ(TDeviceRoad::ImageChanges(expected, run.After), "");
            const std::size_t keypad = ChangeRoadWhere(run.After, kChangeRoadKeypadBytes);
            EXPECT_EQ(keypad, std::string::npos) << "the keypad's code stays at " << keypad;
            EXPECT_EQ(ChangeRoadWhere(run.After, kChangeRoadCodeBytes), std::string::npos);
            const std::size_t at = ChangeRoadWhere(run.Changed, kChangeRoadKeypadBytes);
            std::printf("[ %s ] %s, %s: user 1's code at %zu: panel %s, after %s\n", F().Name, RoadName(road), a.Name, at,
                        ChangeRoadHex(run.Changed, at, 3).c_str(), ChangeRoadHex(run.After, at, 3).c_str());
        }
}

// A code the technician clears (a revocation) that the keypad changed
// since: the default leaves no code of user 1 on the panel.
TEST_P(PanelChangedOnBothSides, ACodeClearedInTheConfigurationIsGoneWhateverTheKeypadChanged)
{
    if (!F().UserClass) GTEST_SKIP() << F().Name << " has no users with codes";
    const TCase c{nullptr, [this](TVfhSoCaDevicePane& p) { SetCode(p, 1, kChangeRoadKeypadCode); },
                  [this](TVfhSoCaDevicePane& p) { SetCode(p, 1, ""); }};
    {
        // A family whose panel keeps no user without a code refuses the
        // cleared code: there access goes with the user, deleted above.
        std::unique_ptr<TVfhSoCaDevicePane> probe = NewPane(F().Type);
        MakeHeld(*probe);
        c.Here(*probe);
        const bool refused = !TRandomPaneConfiguration::Messages(*probe).empty();
        DeviceRoadFixture::Drop(probe);
        if (refused) GTEST_SKIP() << F().Name << " keeps no user without a code";
    }
    OnBothRoads(c, [&](TRoad, const TRun& run) {
        EXPECT_TRUE(run.Written) << run.Status;
        EXPECT_EQ(ChangeRoadWhere(run.After, kChangeRoadKeypadBytes), std::string::npos) << run.Message;
        EXPECT_EQ(ChangeRoadWhere(run.After, kChangeRoadCodeBytes), std::string::npos) << run.Message;
        EXPECT_EQ(TDeviceRoad::ImageChanges(ImageMadeOver(Both(c.Keypad, c.Here), run.Changed), run.After), "")
            << run.Message;
    });
}

// Zone 2 renamed at the panel and in the configuration, differently: the
// technician's name is written, and the question gives both.
TEST_P(PanelChangedOnBothSides, AZoneRenamedOnBothSidesTakesTheTechniciansName)
{
    if (!HasZoneNames()) GTEST_SKIP() << F().Name << "'s zones have no names";
    const TCase c{nullptr, [this](TVfhSoCaDevicePane& p) { NameZone(p, 2, kPanelZoneName); },
                  [this](TVfhSoCaDevicePane& p) { NameZone(p, 2, kHereZoneName); }};
    if (ImageMade(c.Keypad) == ImageMade(nullptr)) GTEST_SKIP() << F().Name << "'s panel keeps no zone names";
    OnBothRoads(c, [&](TRoad, const TRun& run) {
        ASSERT_TRUE(run.Asked) << run.Status;
        EXPECT_TRUE(std::any_of(run.Notes.PanelChanges.begin(), run.Notes.PanelChanges.end(),
                                [](const TVfhPanelChange& change) { return change.ChangedHere; }))
            << run.Message;
        EXPECT_TRUE(Says(run.Message, {kHereZoneName, kPanelZoneName})) << run.Message;
        EXPECT_TRUE(run.Written) << run.Status;
        EXPECT_EQ(TDeviceRoad::ImageChanges(ImageMadeOver(Both(c.Keypad, c.Here), run.Changed), run.After), "")
            << run.Message;
    });
}

// The configuration holds GSM numbers 1 to 3; the panel takes number 4 (by
// its keypad, by SMS); the technician deletes number 3. Number 3 is gone,
// number 4 kept as the panel has it, every other byte as it was; the
// question names number 4 by its own record and number 3 not at all.
TEST_P(PanelChangedOnBothSides, ANumberDeletedWhileThePanelTookTheNextOne)
{
    if (!F().NumberClass) GTEST_SKIP() << F().Name << " has no GSM numbers";
    auto numbers = [this](int count) {
        return [this, count](TVfhSoCaDevicePane& p) {
            for (int i = 0; i < count; ++i) SetNumber(p, i + 1, kNumbers[i]);
        };
    };
    const TCase c{numbers(3), [this](TVfhSoCaDevicePane& p) { SetNumber(p, 4, kNumbers[3]); },
                  [this](TVfhSoCaDevicePane& p) { DeleteItem(p, NumberOf(p, 3)); }};
    const TChangeBytes two = ImageMade(numbers(2)), three = ImageMade(numbers(3)),
                       four = ImageMade(numbers(4));
    // The bytes that hold number 3 and those that hold number 4.
    std::vector<std::size_t> third, fourth;
    for (std::size_t i = 0; i < three.size(); ++i) {
        if (two[i] != three[i] && three[i] == four[i]) third.push_back(i);
        if (three[i] != four[i] && two[i] == three[i]) fourth.push_back(i);
    }
    ASSERT_FALSE(third.empty()) << "number 3 changes no byte of " << F().Name << "'s image";
    ASSERT_FALSE(fourth.empty()) << "number 4 changes no byte of " << F().Name << "'s image";
    const TVfhPanelLayout* layout = Layout();
    ASSERT_NE(layout, nullptr) << F().Name << " declares no layout";
    const auto [table, record] = VfhLayoutRecordOf(*layout, std::uint32_t(fourth.front()));
    ASSERT_GE(table, 0);
    const TVfhPanelLayoutTable& numberTable = layout->Tables[std::size_t(table)];
    EXPECT_EQ(record, 4u) << "number 4 lies in " << numberTable.Words.One << " " << record;
    OnBothRoads(c, [&, table = table](TRoad, const TRun& run) {
        EXPECT_TRUE(run.Written) << run.Status;
        std::string wrong;
        for (std::size_t i = 0; i < run.After.size(); ++i) {
            const bool in3 = std::find(third.begin(), third.end(), i) != third.end();
            const bool in4 = std::find(fourth.begin(), fourth.end(), i) != fourth.end();
            const std::uint8_t expected = in3 ? two[i] : in4 ? four[i] : three[i];
            if (run.After[i] != expected && wrong.size() < 800)
                wrong += "  " + std::to_string(i) + (in3 ? " (number 3)" : in4 ? " (number 4)" : "") + ": " +
                         ChangeRoadHex(run.After, i, 1) + ", expected " + ChangeRoadHex({expected}, 0, 1) + "\n";
        }
        EXPECT_EQ(wrong, "") << run.Message;
        // Named: number 4 by its record, in its own table; number 3 not.
        std::vector<std::pair<std::int32_t, std::uint32_t>> named;
        for (const TVfhPanelChange& change : run.Notes.PanelChanges) named.emplace_back(change.Table, change.Record);
        for (const TVfhRecordChange& change : run.Notes.Records) named.emplace_back(change.Table, change.Record);
        EXPECT_NE(std::find(named.begin(), named.end(), std::pair(table, 4u)), named.end()) << run.Message;
        EXPECT_EQ(std::find(named.begin(), named.end(), std::pair(table, 3u)), named.end()) << run.Message;
        for (const TVfhPanelChange& change : run.Notes.PanelChanges)
            for (std::size_t i : third)
                EXPECT_FALSE(i >= change.Unit.Offset && i < change.Unit.End())
                    << "number 3's byte " << i << " named as the panel's:\n" << run.Message;
        EXPECT_NE(run.Message.find(numberTable.Words.One), std::string::npos) << run.Message;
    });
}

// The configuration holds GSM numbers 1 to 4; the keypad changes number 4;
// the technician deletes number 3 and the list closes up (number 4 becomes
// number 3). Number 4 moved is no edit of it: after the default answer the
// panel holds numbers 1 and 2 as they were, the panel's number 4 in place 3
// and nothing in place 4; number 3's value and the one the keypad replaced
// are nowhere. The notes name number 4 once, by its numbers on both sides,
// and number 3 not at all.
TEST_P(PanelChangedOnBothSides, ANumberDeletedFromTheMiddleKeepsTheNextOneThePanelChanged)
{
    if (!F().NumberClass) GTEST_SKIP() << F().Name << " has no GSM numbers";
    constexpr const char* kPanelFourth = "89169999404";
    const auto numbers = [this](std::vector<const char*> list) { return Numbers(std::move(list)); };
    const TCase c{numbers({kNumbers[0], kNumbers[1], kNumbers[2], kNumbers[3]}),
                  [this](TVfhSoCaDevicePane& p) { SetNumber(p, 4, kPanelFourth); },
                  [this](TVfhSoCaDevicePane& p) { DeleteThirdNumber(p); }};
    const TChangeBytes expected = ImageMade(numbers({kNumbers[0], kNumbers[1], kPanelFourth}));
    const TVfhPanelLayout* layout = Layout();
    ASSERT_NE(layout, nullptr) << F().Name << " declares no layout";
    const std::int32_t table = FourthNumberTable();
    ASSERT_GE(table, 0);
    OnBothRoads(c, [&, table](TRoad road, const TRun& run) {
        EXPECT_TRUE(run.Written) << run.Status;
        EXPECT_EQ(TDeviceRoad::ImageChanges(expected, run.After), "") << run.Message;
        const TVfhImageTable& gsm = layout->Tables[std::size_t(table)].Table;
        const TVfhImageField third = gsm.Whole(3), fourth = gsm.Whole(4);
        std::printf("[ %s ] %s: numbers 3 and 4 at %u: panel before the write %s | %s, after %s | %s\n", F().Name,
                    RoadName(road), third.Offset, ChangeRoadHex(run.Changed, third.Offset, third.Width).c_str(),
                    ChangeRoadHex(run.Changed, fourth.Offset, fourth.Width).c_str(),
                    ChangeRoadHex(run.After, third.Offset, third.Width).c_str(),
                    ChangeRoadHex(run.After, fourth.Offset, fourth.Width).c_str());
        // The numbers the technician deleted and the keypad replaced, as
        // digits in the image: neither is left.
        for (const TChangeBytes& gone : {ImageMade(numbers({kNumbers[2]})), ImageMade(numbers({kNumbers[3]}))}) {
            const TChangeBytes none = ImageMade(nullptr);
            for (std::size_t i = 0; i < gone.size(); ++i)
                if (gone[i] != none[i]) {
                    const auto [t, n] = VfhLayoutRecordOf(*layout, std::uint32_t(i));
                    if (t < 0) continue;
                    const TVfhImageField record = layout->Tables[std::size_t(t)].Table.Whole(n);
                    const TChangeBytes digits(gone.begin() + record.Offset, gone.begin() + record.End());
                    EXPECT_EQ(ChangeRoadWhere(run.After, digits), std::string::npos)
                        << "a number that should be gone is on the panel\n" << run.Message;
                    break;
                }
        }
        // Named once: number 4 as the panel knows it, 3 in the configuration.
        int named = 0;
        for (const TVfhPanelChange& change : run.Notes.PanelChanges)
            if (change.Table == table) {
                EXPECT_EQ(change.Record, 3u);
                EXPECT_EQ(change.PanelRecord, 4u);
                named += change.Record == 3 && change.PanelRecord == 4;
            }
        for (const TVfhRecordChange& change : run.Notes.Records)
            EXPECT_NE(change.Table, table) << "GSM number " << change.Record << " weighed whole\n" << run.Message;
        EXPECT_EQ(named, 1) << run.Message;
    });
}

// The same, the technician editing number 4 once it closed up into place 3:
// it is weighed as number 4, changed on both sides, not as an edit of the
// number 3 he deleted. After the default answer the panel holds numbers 1
// and 2 as they were and his number in place 3; the notes name number 4
// once, by its numbers on both sides, as changed on both, and weigh no
// number whole (number 3, which the keypad left alone, goes unnamed).
TEST_P(PanelChangedOnBothSides, ANumberMovedAndEditedIsWeighedAsTheNumberItWas)
{
    if (!F().NumberClass) GTEST_SKIP() << F().Name << " has no GSM numbers";
    constexpr const char* kPanelFourth = "89169999404";
    constexpr const char* kHereFourth = "89160000444";
    const TCase c{Numbers({kNumbers[0], kNumbers[1], kNumbers[2], kNumbers[3]}),
                  [this](TVfhSoCaDevicePane& p) { SetNumber(p, 4, kPanelFourth); },
                  [this](TVfhSoCaDevicePane& p) {
                      DeleteThirdNumber(p);
                      SetNumber(p, 3, kHereFourth);
                  }};
    const TChangeBytes expected = ImageMade(Numbers({kNumbers[0], kNumbers[1], kHereFourth}));
    ASSERT_NE(Layout(), nullptr) << F().Name << " declares no layout";
    const std::int32_t table = FourthNumberTable();
    ASSERT_GE(table, 0);
    OnBothRoads(c, [&, table](TRoad, const TRun& run) {
        EXPECT_TRUE(run.Written) << run.Status;
        EXPECT_EQ(TDeviceRoad::ImageChanges(expected, run.After), "") << run.Message;
        int named = 0;
        for (const TVfhPanelChange& change : run.Notes.PanelChanges)
            if (change.Table == table) {
                EXPECT_EQ(change.Record, 3u);
                EXPECT_EQ(change.PanelRecord, 4u);
                EXPECT_TRUE(change.ChangedHere);
                ++named;
            }
        for (const TVfhRecordChange& change : run.Notes.Records)
            EXPECT_NE(change.Table, table) << "GSM number " << change.Record << " weighed whole\n" << run.Message;
        EXPECT_EQ(named, 1) << run.Message;
    });
}

// User 3 deleted at the keypad and renamed in the program: the removal
// stands by default, and the free record keeps nothing of the technician's,
// his new name least of all (the next person enrolled as user 3 would show
// it): the panel is left as the keypad left it.
TEST_P(PanelChangedOnBothSides, AUserFreedAtTheKeypadKeepsThePanelsNameThoughRenamedHere)
{
    if (!F().UserClass) GTEST_SKIP() << F().Name << " has no users";
    auto name = [this](const char* text) {
        return [this, text](TVfhSoCaDevicePane& p) {
            TObject* user = UserOf(p, 3);
            ASSERT_NE(user, nullptr);
            SetAttribute(p, user, "Name", TVfcDataAccessorString::FromValue(std::string(text)));
        };
    };
    const TCase c{Both([this](TVfhSoCaDevicePane& p) { SetCode(p, 3, kMovedCode); }, name("Иванов")),
                  [this](TVfhSoCaDevicePane& p) { DeleteItem(p, UserOf(p, 3)); }, name("Сидоров")};
    {
        std::unique_ptr<TVfhSoCaDevicePane> probe = NewPane(F().Type);
        const TVfcMetadataClass* user = probe->Client().Catalogue().GetMetadataByInstanceClass(F().UserClass);
        TVfcMetadataAttribute* a = nullptr;
        const bool named = user && user->TryGetAttributeByName("Name", a);
        DeviceRoadFixture::Drop(probe);
        if (!named) GTEST_SKIP() << F().Name << "'s users have no names";
    }
    if (ImageMade(Both(c.Held, name("Сидоров"))) == ImageMade(c.Held)) GTEST_SKIP() << F().Name << "'s panel keeps no user names";
    OnBothRoads(c, [&](TRoad, const TRun& run) {
        EXPECT_TRUE(run.Written) << run.Status;
        EXPECT_EQ(TDeviceRoad::ImageChanges(run.Changed, run.After), "") << run.Message;
    });
}

// User 3 moved to number 7 in the configuration, while the keypad gave
// number 3 to someone else: number 7 never holds the newcomer's code. It
// holds the moved user's own where the configuration or the base knows it,
// else it is named as not carried.
TEST_P(PanelChangedOnBothSides, AMovedUserNeverTakesTheCodeGivenToHisOldNumber)
{
    if (!F().UserClass) GTEST_SKIP() << F().Name << " has no users with codes";
    ASSERT_NE(Layout(), nullptr);
    ASSERT_GE(Layout()->Users.Count, 7u);
    const TCase c{[this](TVfhSoCaDevicePane& p) { SetCode(p, 3, kMovedCode); },
                  [this](TVfhSoCaDevicePane& p) { SetCode(p, 3, kNewcomerCode); },
                  [this](TVfhSoCaDevicePane& p) {
                      if (TObject* seven = UserOf(p, 7)) DeleteItem(p, seven);
                      SetAttribute(p, UserOf(p, 3), "Id", TVfcDataAccessorOrdinal32S::FromValue(7));
                  }};
    OnBothRoads(c, [&](TRoad road, const TRun& run) {
        const auto seven = UserRecord(7);
        // A file carries no hidden code: a record the keypad changed in
        // nothing but its code looks there as it was. The code it holds now
        // would go with the moved user: the write names it and sends nothing
        // unless told to.
        if (road == TRoad::File && !run.Notes.CodesTaken.empty() && run.Notes.PanelChanges.empty() &&
            run.Notes.Records.empty()) {
            EXPECT_TRUE(run.Asked) << run.Status;
            EXPECT_NE(run.Message.find("взят из записи 3 прибора, как она есть сейчас"), std::string::npos)
                << run.Message;
            EXPECT_FALSE(run.Written) << run.Status;
            return;
        }
        EXPECT_TRUE(run.Written) << run.Status;
        if (road == TRoad::File && !F().WholeImage) return;
        EXPECT_FALSE(Within(run.After, kNewcomerBytes, seven))
            << "user 7 holds the newcomer's code: " << ChangeRoadHex(run.After, seven.first, seven.second - seven.first)
            << "\n" << run.Message;
        const bool notCarried = std::find(run.Notes.CodesNotCarried.begin(), run.Notes.CodesNotCarried.end(), 7) !=
                                run.Notes.CodesNotCarried.end();
        EXPECT_TRUE(Within(run.After, kMovedBytes, seven) || notCarried)
            << "user 7: " << ChangeRoadHex(run.After, seven.first, seven.second - seven.first) << "\n"
            << run.Message;
        if (road == TRoad::Connection) {
            EXPECT_TRUE(Within(run.After, kMovedBytes, seven)) << "the read knows his code\n" << run.Message;
        }
    });
}

// A file of this very panel saved before files carried the image they came
// from (the origin, no base): the panel enrolled a user and changed user
// 1's code since. Nothing tells what the panel changed: the write asks
// before it sends anything.
TEST_P(PanelChangedOnBothSides, AFileOfThePanelWithoutItsBaseAsks)
{
    const TCase c{nullptr, [this](TVfhSoCaDevicePane& p) {
                      ApplyKeypad(p, F().UserClass ? CodeChanged | UserEnrolled : ZoneRenamed);
                      if (F().NumberClass) SetNumber(p, 1, kNumbers[0]);
                  },
                  nullptr};
    const auto withoutBase = [&](const TVfcByteDynArray& file) {
        return PanelFileTesting::Seal(
            PanelFileTesting::Without(PanelFileTesting::Blocks(file), {{TVfhCaFileBlockPanelBase::BlockId, 1},
                                                                       {TVfhCaFileBlockPanelBase::BlockId, 2}}),
            F().Type);
    };
    TRun run;
    Run(TRoad::File, c, vfpResultCancelled, run, withoutBase);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(run.Opened);
    ASSERT_NE(run.Held, run.Changed);
    EXPECT_TRUE(run.Asked) << "written with no question: " << run.Status;
    EXPECT_TRUE(run.Notes.BaseMissing) << run.Message;
    EXPECT_FALSE(run.Written) << run.Status;
    EXPECT_EQ(TDeviceRoad::ImageChanges(run.Changed, run.After), "");
}

// The file's base block damaged: its bytes garbled at their length, or cut
// short. The file opens, its configuration whole; nothing is taken for the
// base, and the write asks as for a file without one.
TEST_P(PanelChangedOnBothSides, AFileWithADamagedBaseOpens)
{
    const TCase c{nullptr, [this](TVfhSoCaDevicePane& p) {
                      ApplyKeypad(p, F().UserClass ? UserEnrolled : ZoneRenamed);
                      if (F().NumberClass) SetNumber(p, 1, kNumbers[0]);
                  },
                  nullptr};
    const struct {
        const char* Name;
        std::function<void(TVfhCaFileBytes&)> Damage;
    } damages[] = {
        {"garbled", [](TVfhCaFileBytes& body) {
             for (std::size_t i = 4; i < body.size(); i += 3) body[i] ^= 0x5A;
         }},
        {"cut short", [](TVfhCaFileBytes& body) { body.resize(body.size() / 2); }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.Name);
        bool found = false;
        const auto damaged = [&](const TVfcByteDynArray& file) {
            std::vector<PanelFileTesting::TBlock> blocks = PanelFileTesting::Blocks(file);
            for (PanelFileTesting::TBlock& b : blocks)
                if (b.Id == TVfhCaFileBlockPanelBase::BlockId && b.Body.size() > 8) {
                    d.Damage(b.Body);
                    found = true;
                }
            return PanelFileTesting::Seal(blocks, F().Type);
        };
        TRun run;
        Run(TRoad::File, c, vfpResultCancelled, run, damaged);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(found) << F().Name << "'s file carries no base";
        ASSERT_TRUE(run.Opened) << "the file is refused";
        if (F().UserClass) {
            EXPECT_TRUE(run.OpenedUser) << "the file's configuration opened without user 1";
        }
        EXPECT_FALSE(run.OpenedBase) << "the damaged image taken for the base";
        EXPECT_TRUE(run.Asked) << "written with no question: " << run.Status;
        EXPECT_TRUE(run.Notes.BaseMissing) << run.Message;
        EXPECT_FALSE(run.Written) << run.Status;
        EXPECT_EQ(TDeviceRoad::ImageChanges(run.Changed, run.After), "");
    }
}

// The site's older file of this very panel, without the image it came from
// (saved before files carried it, or its block damaged), written with the
// answer that writes: the panel changed user 1's code and renamed zone 1
// since. Each user's hidden code is the one the panel holds for him now,
// and the question names what the write changes there, the zone's name with
// both values; its default sends nothing. Where the panel keeps no zone
// names there is nothing to ask or send.
TEST_P(PanelChangedOnBothSides, AFileOfThePanelWithoutItsBaseKeepsEveryUsersCode)
{
    const TCase c{nullptr, [this](TVfhSoCaDevicePane& p) {
                      ApplyKeypad(p, (F().UserClass ? unsigned(CodeChanged) : 0u) | ZoneRenamed);
                  },
                  nullptr};
    const struct {
        const char* Name;
        std::function<TVfcByteDynArray(const TVfcByteDynArray&)> File;
    } files[] = {
        {"without its base",
         [&](const TVfcByteDynArray& file) {
             return PanelFileTesting::Seal(PanelFileTesting::Without(PanelFileTesting::Blocks(file),
                                                                     {{TVfhCaFileBlockPanelBase::BlockId, 1},
                                                                      {TVfhCaFileBlockPanelBase::BlockId, 2}}),
                                           F().Type);
         }},
        {"its base damaged",
         [&](const TVfcByteDynArray& file) {
             std::vector<PanelFileTesting::TBlock> blocks = PanelFileTesting::Blocks(file);
             for (PanelFileTesting::TBlock& b : blocks)
                 if (b.Id == TVfhCaFileBlockPanelBase::BlockId && b.Body.size() > 8) b.Body[b.Body.size() / 2] ^= 0x5A;
             return PanelFileTesting::Seal(blocks, F().Type);
         }},
    };
    const bool zoneNamed = HasZoneNames() && Image(ZoneRenamed) != Image(0);
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        TRun run;
        Run(TRoad::File, c, vfpResultYes, run, f.File);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(run.Opened);
        EXPECT_TRUE(run.Written) << run.Status;
        // A panel that keeps no zone names changed only a hidden code, which
        // the write takes as the panel holds it: nothing to ask or send.
        if (zoneNamed || F().WholeImage) {
            ASSERT_TRUE(run.Asked) << "written with no question: " << run.Status;
            EXPECT_TRUE(run.Notes.BaseMissing) << run.Message;
            EXPECT_TRUE(Says(run.Message, {"\nЗапись изменит на приборе:\n"})) << run.Message;
        } else {
            EXPECT_FALSE(run.Asked) << run.Message;
            EXPECT_EQ(TDeviceRoad::ImageChanges(run.Changed, run.After), "");
        }
        if (zoneNamed) {
            EXPECT_TRUE(Says(run.Message, {"«Склад» → «"})) << run.Message;
        }
        if (!F().UserClass) continue;
        if (F().WholeImage) {
            // The model holds its users' codes: the file's code of user 1 is
            // written, and named.
            EXPECT_TRUE(Says(run.Message, {"пользователь 1"})) << run.Message;
            continue;
        }
        if (run.Asked) {
            EXPECT_TRUE(Says(run.Message, {"\nКоды пользователей взяты с прибора, как он хранит их сейчас.\n"}))
                << run.Message;
        }
        EXPECT_FALSE(Says(run.Message, {"не могут быть перенесены"})) << run.Message;
        EXPECT_TRUE(Within(run.After, kChangeRoadKeypadBytes, UserRecord(1)))
            << "user 1's code: " << ChangeRoadHex(run.After, UserRecord(1).first, UserRecord(1).second - UserRecord(1).first);
        const TChangeBytes second = {0x13, 0x57, 0x91};
        EXPECT_TRUE(Within(run.After, second, UserRecord(2)))
            << "user 2's code: " << ChangeRoadHex(run.After, UserRecord(2).first, UserRecord(2).second - UserRecord(2).first);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, PanelChangedOnBothSides, ::testing::ValuesIn(ChangeRoadFamiliesAndQuendral()),
                         TChangeFamilyName());

} // namespace
} // namespace Vek::Testing
