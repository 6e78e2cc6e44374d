// A write never undoes what the panel changed at its own keypad unasked, in
// every panel family with users, through the pane's own jobs to the
// project's simulated panel on a pseudo-terminal. Between the image the
// configuration came from and the write, the panel's bytes change as its
// keypad would change them (a user's code, a user enrolled, a zone's name, a
// module or radio device added):
//
// - within one connection and through the site's file opened in a new pane,
//   the write asks first, keeping the panel's changes the default, and the
//   default leaves every byte the panel holds; the pane shows them after;
// - the technician's edits in other fields are written with them: the
//   question names the panel's fields only; "Нет" writes the configuration
//   over them, "Отмена" sends nothing;
// - a hidden code changed at the panel stays, unasked; a user renumbered in
//   a pane opened from a file takes his own code along;
// - random edits and random changes at the panel: each field ends the
//   technician's where only he changed it, else the panel's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/DeviceRoad.h"
#include "Testing/PanelMergeOracle.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/PanelChangeRoad_test.h"
#include "UI/RoadRounds_test.h"

namespace Vek::Testing {
namespace {

class PanelOwnChangesKept : public PanelChangeRoad {
protected:
    // The technician deletes a GSM number from the middle of the list, which
    // closes up behind it (the later numbers take the lower numbers), and
    // gives a user a number nobody holds.
    void CloseUpAndMove(TVfhSoCaDevicePane& pane, TSeededRandom& random) const
    {
        if (F().NumberClass) {
            std::vector<TVfhNativeDeviceItem*> numbers;
            for (TObject* o : pane.Client().GetInstances(*F().NumberClass))
                if (auto* number = static_cast<TVfhNativeDeviceItem*>(o); number->Device == pane.Device())
                    numbers.push_back(number);
            std::sort(numbers.begin(), numbers.end(), [](auto* a, auto* b) { return a->Id < b->Id; });
            if (numbers.size() >= 2) {
                const std::size_t gone = random.Below(numbers.size() - 1);
                const std::int32_t id = numbers[gone]->Id;
                DeleteItem(pane, numbers[gone]);
                // The list closes up behind it, where the model does not.
                for (std::size_t i = gone + 1; i < numbers.size(); ++i)
                    if (NumberOf(pane, id + std::int32_t(i - gone)) == numbers[i] && !NumberOf(pane, id + std::int32_t(i - gone) - 1))
                        SetAttribute(pane, numbers[i], "Id", TVfcDataAccessorOrdinal32S::FromValue(numbers[i]->Id - 1));
            }
        }
        if (F().UserClass) {
            // Among the first sixteen, which every family holds as ordinary
            // users.
            std::vector<std::int32_t> held, free;
            for (std::int32_t id = 1; id <= 16; ++id) (UserOf(pane, id) ? held : free).push_back(id);
            if (!held.empty() && !free.empty()) {
                const std::int32_t from = held[random.Below(held.size())];
                const std::size_t messages = pane.ValidationMessages().size();
                TObject* user = UserOf(pane, from);
                SetAttribute(pane, user, "Id", TVfcDataAccessorOrdinal32S::FromValue(free[random.Below(free.size())]));
                // A number the family's users cannot take, as a user
                // corrects it.
                if (pane.ValidationMessages().size() > messages)
                    SetAttribute(pane, user, "Id", TVfcDataAccessorOrdinal32S::FromValue(from));
            }
        }
    }

    void Drop() override
    {
        PanelChangeRoad::Drop();
        DeviceRoadFixture::Drop(Read);
    }

    // What differs between the pane's configuration and what a fresh read
    // of the panel shows: empty where the pane shows what the panel holds.
    std::string PaneShowsThePanel(TDeviceRoadLine& line)
    {
        DeviceRoadFixture::Drop(Read);
        Read = NewPane(F().Type);
        if (std::string failed = Steps().ConnectAndRead(*Read, line); !failed.empty()) return failed;
        Steps().Disconnect(*Read);
        TDeviceRoadView shown(Pane->Client()), read(Read->Client());
        const auto differences = TConfigurationText(Pane->Client(), shown.Scope)
                                     .DifferencesTo(TConfigurationText(Read->Client(), read.Scope),
                                                    TDeviceRoadView::Equivalence());
        std::string text;
        for (std::size_t i = 0; i < differences.size() && i < 8; ++i) text += differences[i].Text + "\n";
        DeviceRoadFixture::Drop(Read);
        return text;
    }

    // Whether one of the fields the last question named as the panel's own
    // change covers the byte.
    bool Named(std::size_t at) const
    {
        const TVfhDeviceWriteNotes* notes = VfhDeviceWriteNotes(Pane->Device());
        if (!notes) return false;
        if (std::any_of(notes->PanelChanges.begin(), notes->PanelChanges.end(), [&](const TVfhPanelChange& c) {
                return at >= c.Unit.Offset && at < c.Unit.End();
            }))
            return true;
        // A record the panel took or freed is named whole, by its fate, with
        // the records that belong to it (a user's name).
        const TVfhPanelLayout* layout = VfhPanelLayoutOf(F().Type);
        if (!layout) return false;
        return std::any_of(notes->Records.begin(), notes->Records.end(), [&](const TVfhRecordChange& r) {
            if (r.Table < 0 || static_cast<std::size_t>(r.Table) >= layout->Tables.size()) return false;
            const TVfhImageTable& table = layout->Tables[static_cast<std::size_t>(r.Table)].Table;
            const TVfhImageField whole = table.Whole(r.Record);
            if (at >= whole.Offset && at < whole.End()) return true;
            return std::any_of(layout->Tables.begin(), layout->Tables.end(), [&](const TVfhPanelLayoutTable& owned) {
                if (owned.Owner.RecordSize == 0 || owned.Owner.Offset != table.Offset || owned.Owner.Count == 0 ||
                    owned.Table.Count % owned.Owner.Count != 0)
                    return false;
                const std::uint32_t k = owned.Table.Count / owned.Owner.Count;
                const TVfhImageField first = owned.Table.Whole((r.Record - 1) * k + 1);
                return at >= first.Offset && at < first.Offset + k * owned.Table.RecordSize;
            });
        });
    }
    // The named fields none of whose bytes the panel changed between the
    // two images: one line each.
    std::string NamedUnchanged(const TChangeBytes& base, const TChangeBytes& panel) const
    {
        std::string text;
        const TVfhDeviceWriteNotes* notes = VfhDeviceWriteNotes(Pane->Device());
        if (!notes) return text;
        const TVfhPanelLayout* layout = VfhPanelLayoutOf(F().Type);
        for (const TVfhPanelChange& c : notes->PanelChanges) {
            // A record moved in the configuration: the panel changed it in
            // its own place.
            std::uint32_t from = c.Unit.Offset;
            if (c.PanelRecord != 0 && layout && c.Table >= 0)
                from = from + c.PanelRecord * layout->Tables[std::size_t(c.Table)].Table.RecordSize -
                       c.Record * layout->Tables[std::size_t(c.Table)].Table.RecordSize;
            bool changed = false;
            for (std::uint32_t i = from; i < from + c.Unit.Width && i < panel.size(); ++i)
                changed |= ((base[i] ^ panel[i]) & c.Unit.Mask) != 0;
            if (!changed) text += "  " + std::to_string(c.Unit.Offset) + "+" + std::to_string(c.Unit.Width) + "\n";
        }
        return text;
    }

    // The question names the panel's changes by the names the window uses.
    void ExpectSaid(const std::string& message, unsigned changes)
    {
        // Some families' zone names are the program's own captions.
        if (!FZoneNamesHeld) FZoneNamesHeld = Image(ZoneRenamed) != Image(0);
        auto says = [&](const std::string& fragment) {
            EXPECT_NE(message.find(fragment), std::string::npos) << "\"" << fragment << "\" not in:\n" << message;
        };
        says("На приборе изменено");
        // A panel that keeps every user's record (Farrin) enrols one by his code.
        const std::string enrolled = std::to_string(kChangeRoadEnrolled);
        if ((changes & UserEnrolled) && message.find("код пользователя " + enrolled) == std::string::npos) {
            says("пользователь " + enrolled);
            says("добавлен на приборе");
        }
        if ((changes & CodeChanged) && F().WholeImage) says("код пользователя 1");
        if ((changes & CodeChanged) && F().WholeImage) says("изменён на приборе");
        if ((changes & ZoneRenamed) && *FZoneNamesHeld) says("зон");
    }

    std::unique_ptr<TVfhSoCaDevicePane> Read;
    std::optional<bool> FZoneNamesHeld;
};

struct TKeypadRow {
    const char* Name;
    unsigned Changes;
};
constexpr TKeypadRow kKeypadRows[] = {
    {"nothing", 0},
    {"user 1's code", 1},
    {"a user enrolled", 2},
    {"a zone's name", 4},
    {"a module added", 8},
    {"every change at once", 15},
};

// Read, the panel changed at its keypad while the technician looks at the
// pane, "Записать" pressed, nothing edited: every write reads first; a
// hidden code changed (and nothing else) asks nothing; anything else is
// asked with three answers, keeping the panel's changes the default; the
// default leaves every byte the panel holds, and the pane shows it after.
TEST_P(PanelOwnChangesKept, WithinOneConnectionTheDefaultKeepsEveryByteThePanelChanged)
{
    const TChangeBytes held = Image(0);
    // A code the configuration holds hidden goes to the panel as the panel
    // holds it: the write undoes nothing there, and nothing is named.
    const TChangeBytes codeChanged = Image(CodeChanged);
    auto hidden = [&](std::size_t i) { return !F().WholeImage && held[i] != codeChanged[i]; };
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;
    for (const TKeypadRow& row : kKeypadRows) {
        if (row.Changes == ModuleAdded && !F().AddModule) continue;
        if (row.Changes == ZoneRenamed && !HasZoneNames()) continue;
        SCOPED_TRACE(row.Name);
        const TChangeBytes changed = Image(row.Changes);
        // A zone's name the panel does not keep (the program's own caption).
        if (row.Changes == ZoneRenamed && changed == held) continue;
        EXPECT_EQ(row.Changes == 0, changed == held) << "the keypad's change changes the image";
        // What the write would undo: the configuration over the panel now.
        const TChangeBytes over = ImageOver(0, false, changed);
        panel.SetImage(held);
        DeviceRoadFixture::Drop(Pane);
        Pane = NewPane(F().Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        panel.SetImage(changed);
        const int reads = ChangeRoadMemoryReads(panel);
        TVfpDialogConfirmation* question = PressWrite();
        EXPECT_GT(ChangeRoadMemoryReads(panel), reads) << "the write read the panel first";
        const bool hiddenOnly = row.Changes == CodeChanged && !F().WholeImage;
        if (row.Changes == 0 || hiddenOnly) {
            EXPECT_EQ(question, nullptr) << question->Message;
            if (question) Answer(question, DefaultAnswer(*question));
        } else {
            ASSERT_NE(question, nullptr) << Pane->StatusText();
            EXPECT_EQ(question->Buttons, vfpButtonsYesNoCancel) << question->Message;
            EXPECT_EQ(question->DefaultButton, vfpDefaultYes) << question->Message;
            for (std::size_t i = 0; i < held.size(); ++i)
                if (held[i] != changed[i] && over[i] != changed[i] && !hidden(i) && !Named(i)) {
                    ADD_FAILURE() << "byte " << i << " the panel changed is not named:\n" << question->Message;
                    break;
                }
            EXPECT_EQ(NamedUnchanged(held, changed), "") << "named, though the panel did not change them";
            ExpectSaid(question->Message, row.Changes);
            Answer(question, DefaultAnswer(*question));
        }
        WaitIdle();
        EXPECT_TRUE(Written()) << Pane->StatusText();
        EXPECT_EQ(TDeviceRoad::ImageChanges(changed, panel.Image()), "");
        Steps().Disconnect(*Pane);
        EXPECT_EQ(PaneShowsThePanel(*line), "") << "the pane after the write, and a read of the panel";
    }
    Drop();
    Steps().Unplug(line);
}

// The technician changes user 2's code and the panel's account; the panel
// meanwhile enrols a user, renames a zone and adds a module. The question
// names the panel's fields and none of his; the default writes his and
// keeps the panel's, "Нет" writes the configuration over the panel's, and
// "Отмена" sends nothing.
TEST_P(PanelOwnChangesKept, TheTechniciansEditsAndThePanelsChangesInOtherFields)
{
    const unsigned keypad = UserEnrolled | ZoneRenamed | ModuleAdded;
    const TChangeBytes held = Image(0);
    const TChangeBytes changed = Image(keypad);
    const TChangeBytes edited = Image(0, true);
    const TChangeBytes both = Image(keypad, true);
    // "Нет": the technician's configuration over the panel as it is now.
    const TChangeBytes over = ImageOver(0, true, changed);
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;
    const struct {
        const char* Name;
        std::uint8_t Answer;
        const TChangeBytes& Expected;
    } answers[] = {{"the default", 0xFF, both}, {"Нет", vfpResultNo, over}, {"Отмена", vfpResultCancelled, changed}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.Name);
        panel.SetImage(held);
        DeviceRoadFixture::Drop(Pane);
        Pane = NewPane(F().Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        ApplyTechnician(*Pane);
        ASSERT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
        panel.SetImage(changed);
        TVfpDialogConfirmation* question = PressWrite();
        ASSERT_NE(question, nullptr) << Pane->StatusText();
        EXPECT_EQ(question->DefaultButton, vfpDefaultYes) << question->Message;
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (held[i] != changed[i] && over[i] != changed[i] && !Named(i)) {
                ADD_FAILURE() << "byte " << i << " the panel changed is not named:\n" << question->Message;
                break;
            }
            if (held[i] != edited[i] && Named(i)) {
                ADD_FAILURE() << "byte " << i << " the technician changed is named:\n" << question->Message;
                break;
            }
        }
        ExpectSaid(question->Message, keypad);
        EXPECT_EQ(question->Message.find("Изменено и на приборе, и в конфигурации"), std::string::npos)
            << "his fields and the panel's are others:\n" << question->Message;
        Answer(question, a.Answer == 0xFF ? DefaultAnswer(*question) : a.Answer);
        WaitIdle();
        EXPECT_EQ(Written(), a.Answer != vfpResultCancelled) << Pane->StatusText();
        EXPECT_EQ(TDeviceRoad::ImageChanges(a.Expected, panel.Image()), "");
        Steps().Disconnect(*Pane);
    }
    Drop();
    Steps().Unplug(line);
}

// The site's file, written back on another day: a pane reads the panel and
// saves the file; the panel changes at its keypad; a new pane opens the
// file, connects and writes, nothing edited. The default answer leaves
// every byte the panel holds.
TEST_P(PanelOwnChangesKept, TheSitesFileWrittenBackLeavesEveryByteThePanelChanged)
{
    const TChangeBytes held = Image(0);
    const TChangeBytes changed = Image(EveryChange);
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;

    const TVfcByteDynArray file = SiteFile(F().Type, *line);
    ASSERT_FALSE(file.empty());

    panel.SetImage(changed);
    Pane = OpenSiteFile(file);
    ASSERT_TRUE(Pane);
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    TVfpDialogConfirmation* question = PressWrite();
    ASSERT_NE(question, nullptr) << Pane->StatusText();
    EXPECT_EQ(question->Buttons, vfpButtonsYesNoCancel) << question->Message;
    EXPECT_EQ(question->DefaultButton, vfpDefaultYes) << question->Message;
    ExpectSaid(question->Message, EveryChange);
    Answer(question, DefaultAnswer(*question));
    WaitIdle();
    EXPECT_TRUE(Written()) << Pane->StatusText();
    const std::size_t code = ChangeRoadWhere(held, kChangeRoadCodeBytes);
    const std::size_t enrolled = ChangeRoadWhere(changed, {0x55, 0x55, 0x00});
    std::printf("[ %s ] user 1's code at %zu: file %s, keypad %s, after %s; enrolled user's code at %zu: %s\n", F().Name,
                code, ChangeRoadHex(held, code, 3).c_str(), ChangeRoadHex(changed, code, 3).c_str(),
                ChangeRoadHex(panel.Image(), code, 3).c_str(), enrolled,
                ChangeRoadHex(panel.Image(), enrolled, 3).c_str());
    EXPECT_EQ(TDeviceRoad::ImageChanges(changed, panel.Image()), "");
    Steps().Disconnect(*Pane);
    EXPECT_EQ(PaneShowsThePanel(*line), "") << "the pane after the write, and a read of the panel";
    Drop();
    Steps().Unplug(line);
}

// A pane opened from the site's file: user 1 moved to number 5 and written.
// He takes the code record 1 holds along, once the technician agrees, and
// number 1 holds it no more.
TEST_P(PanelOwnChangesKept, AUserRenumberedInAPaneFromAFileTakesHisOwnCode)
{
    const TChangeBytes held = Image(0);
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;
    // What the panel holds after the move, as a configuration holding every
    // code makes it.
    Maker = NewPane(F().Type);
    MakeHeld(*Maker);
    if (TObject* five = UserOf(*Maker, 5)) VfcInTransaction(Maker->Client(), [&] { Maker->Client().DeleteInstance(five); });
    SetAttribute(*Maker, UserOf(*Maker, 1), "Id", TVfcDataAccessorOrdinal32S::FromValue(5));
    ASSERT_EQ(TRandomPaneConfiguration::Messages(*Maker), "");
    const TChangeBytes moved = ImageOf(*Maker);
    DeviceRoadFixture::Drop(Maker);
    ASSERT_NE(moved, held);

    const TVfcByteDynArray file = SiteFile(F().Type, *line);
    ASSERT_FALSE(file.empty());

    Pane = OpenSiteFile(file);
    ASSERT_TRUE(Pane);
    if (TObject* five = UserOf(*Pane, 5)) VfcInTransaction(Pane->Client(), [&] { Pane->Client().DeleteInstance(five); });
    ASSERT_NE(UserOf(*Pane, 1), nullptr);
    SetAttribute(*Pane, UserOf(*Pane, 1), "Id", TVfcDataAccessorOrdinal32S::FromValue(5));
    ASSERT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    // Where the file carries no code, his is the one record 1 holds now,
    // which the keypad may have given someone else since: the write says so,
    // and sends nothing unless told to. A file that carries his code (the
    // radio panels') writes it unasked.
    TVfpDialogConfirmation* question = PressWrite();
    const TVfhDeviceWriteNotes* notes = VfhDeviceWriteNotes(Pane->Device());
    const bool taken = notes && !notes->CodesTaken.empty();
    EXPECT_FALSE(F().WholeImage && taken) << "a code the file carries was taken from the panel";
    if (taken) {
        ASSERT_NE(question, nullptr) << "the code taken from the panel was carried unasked";
        EXPECT_NE(question->Message.find("Код пользователя 5"), std::string::npos) << question->Message;
        EXPECT_NE(question->Message.find("взят из записи 1 прибора, как она есть сейчас"), std::string::npos)
            << question->Message;
        EXPECT_EQ(DefaultAnswer(*question), vfpResultNo) << question->Message;
        Answer(question, vfpResultYes);
    } else {
        EXPECT_EQ(question, nullptr) << question->Message;
        if (question) Answer(question, DefaultAnswer(*question));
    }
    WaitIdle();
    EXPECT_TRUE(Written()) << Pane->StatusText();
    EXPECT_EQ(TDeviceRoad::ImageChanges(moved, panel.Image()), "");
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// Random edits through the lists' tools and the editors (users, numbers,
// modules added and deleted, values set), random changes at the panel (a
// configuration's random edits in any table, put into the simulated panel's
// bytes) between the read and the write, the default answer: each bit ends
// as the family's layout says (Testing/PanelMergeOracle.h), from its
// declared record fields and whether a record is held, never from what the
// generation wrote or the question named: the technician's where he changed
// its field (a record he removed: every field his), the panel's where only
// the panel changed it (a record removed or taken at the panel: the whole
// record the panel's).
//   VEK_PANEL_CHANGES_SEEDS=200 [VEK_PANEL_CHANGES_FIRST=1] VekWorkbenchUI_tests --gtest_filter='*PanelOwnChangesKept*Random*'
// Seeds that once found a fault, run with the first few in every run.
const std::vector<TRandomRoadFoundBy> kChangesFoundBy = {
    {81, 18,
     "a new zone's form, its free numbers recomputed with their first range gone, threw \"Node with specified key "
     "already exists\""},
    {84, 4, "an output's list bytes its reaction does not write, changed at the panel, taken for his and undone"},
    {262, 8, "an output's list bytes its reaction does not write, changed at the panel, taken for his and undone"},
    {85, 33, "an output's lists both sides changed written with the panel's bytes where his reaction writes none"},
    {262, 32, "an output's lists both sides changed written with the panel's bytes where his reaction writes none"},
    {147, 4, "a firmware address changed at the panel past its empty user name undone"},
    {97, 145, "a status output's groups byte, taken but not written, counted as his where the panel changed it"},
    {85, 133, "a status output's groups byte, taken but not written, counted as his where the panel changed it"},
    {147, 217, "a zone he deleted, whose name the panel changed, took the panel's name: a radio image is all his"},
    {84, 109,
     "a user freed at the keypad written in use without a code, taken for removed here, his slot then paired with "
     "the technician's new user, who was lost"},
    {85, 302, "a new keypad alike in bytes to one renumbered beside it, which only the model tells apart"},
};

TEST_P(PanelOwnChangesKept, RandomEditsAndRandomChangesAtThePanel)
{
    const std::int64_t first = RandomRoadEnvironment("VEK_PANEL_CHANGES_FIRST", 1);
    const std::int64_t seeds = RoadRounds("VEK_PANEL_CHANGES_SEEDS", 3, 1);
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(F().Type, entry));
    std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;
    const TVfhPanelLayout* layout = VfhPanelLayoutOf(F().Type);
    int compared = 0;
    // Bytes only he changed, only the panel changed, both changed; bits
    // judged by a declared field, judged elsewhere, left to either side.
    std::size_t his = 0, its = 0, both = 0, declared = 0, judged = 0, either = 0;
    for (const std::int64_t seed : TRandomRoadSeeds{first, seeds}.Of(F().Type, kChangesFoundBy)) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Drop();
        // The base, and the panel changed at its keypad over it.
        TChangeBytes base, changed;
        {
            TSeededRandom atPanel(std::uint64_t(seed) * 7919 + F().Type);
            Maker = NewPane(F().Type);
            TRandomPaneConfiguration made(Server, Renderer, *Maker);
            made.Make(atPanel);
            made.Correct(atPanel);
            if (!Maker->ValidationMessages().empty()) continue;
            base = ImageOf(*Maker);
            made.AddAndRemove(atPanel);
            made.SetAttributes(atPanel, 12);
            made.Correct(atPanel);
            if (!Maker->ValidationMessages().empty()) continue;
            changed = ImageOf(*Maker);
        }
        DeviceRoadFixture::Drop(Maker);

        panel.SetImage(base);
        Pane = NewPane(F().Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        TSeededRandom here{std::uint64_t(seed)};
        TRandomPaneConfiguration edits(Server, Renderer, *Pane);
        edits.AddAndRemove(here);
        CloseUpAndMove(*Pane, here);
        edits.SetAttributes(here, 12);
        edits.ClosePagesWithEdits();
        edits.Correct(here);
        if (!Pane->ValidationMessages().empty()) continue;
        // The technician's write over the base, as it would go unchanged.
        const TChangeBytes technician = ImageOf(*Pane);
        panel.SetImage(changed);
        TVfpDialogConfirmation* question = PressWrite();
        if (question) Answer(question, DefaultAnswer(*question));
        WaitIdle();
        ASSERT_TRUE(Written()) << Pane->StatusText();
        const TChangeBytes after = panel.Image();
        for (std::size_t i = 0; i < after.size(); ++i) {
            const bool byHim = technician[i] != base[i], byIt = changed[i] != base[i];
            his += byHim && !byIt;
            its += byIt && !byHim;
            both += byHim && byIt;
        }
        const TVfhDeviceWriteNotes* notes = VfhDeviceWriteNotes(Pane->Device());
        const TPanelMergeOracle oracle(layout, base, changed, technician,
                                       notes ? notes->RecordsFrom : TPanelMergeOracle::TRecordsFrom{});
        declared += oracle.Declared();
        judged += oracle.Judged();
        either += oracle.Either();
        EXPECT_EQ(oracle.Wrong(after), "");
        EXPECT_EQ(NamedUnchanged(base, changed), "") << "named, though the panel did not change them";
        Steps().Disconnect(*Pane);
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no seed reached a write";
    std::printf("[ %s ] %d roads: bytes only the technician changed %zu, only the panel %zu, both %zu; bits by a "
                "declared field %zu, elsewhere %zu, either side's %zu\n",
                F().Name, compared, his, its, both, declared, judged, either);
    Drop();
    Steps().Unplug(line);
}

INSTANTIATE_TEST_SUITE_P(Families, PanelOwnChangesKept, ::testing::ValuesIn(ChangeRoadFamilies()), TChangeFamilyName());

} // namespace
} // namespace Vek::Testing
