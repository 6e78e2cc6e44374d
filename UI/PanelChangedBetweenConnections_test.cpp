// When a write reads the panel first, and what it does with what the panel
// changed meanwhile, in every panel family with users, through the pane's
// own jobs to the project's simulated panel on a pseudo-terminal:
//
// - every write reads the panel first, on a new connection and on the one
//   that read it alike;
// - a code a user changed at the keypad between two connections stays his:
//   taken from the panel, unasked, where the configuration holds it hidden;
//   named where the configuration holds a code of its own (the radio
//   panels), keeping it the default; a user enrolled at the keypad is named
//   before a write over him deletes him;
// - a configuration saved as a remote image after a write moves no hidden
//   code the next write relies on;
// - a factory reset the panel refused leaves it as it was for the next write;
// - the same panel after a firmware update is no other panel: its own codes
//   stay, and a question still asked says that the firmware changed;
// - the Quendral write, a new configuration's and a file's, reads the panel
//   first too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "UI/PanelChangeRoad_test.h"

namespace Vek::Testing {
namespace {

using TBytes = TChangeBytes;
constexpr const char* kCode = kChangeRoadCode;
const TBytes& kCodeBytes = kChangeRoadCodeBytes;
const TBytes& kKeypadBytes = kChangeRoadKeypadBytes;
constexpr std::int32_t kEnrolled = kChangeRoadEnrolled;

int MemoryReads(const TSimulatedGildoran& panel) { return ChangeRoadMemoryReads(panel); }
std::size_t Where(const TBytes& image, const TBytes& code) { return ChangeRoadWhere(image, code); }
std::string Hex(const TBytes& image, std::size_t at, std::size_t count) { return ChangeRoadHex(image, at, count); }

class PanelChangedBetweenConnections : public PanelChangeRoad {
protected:
    // What the panel holds (an account, users 1 and 2 with codes), what it holds once
    // user 1 gave himself another code at the keypad, and once a user was
    // enrolled there.
    struct TStates {
        TBytes Held, CodeChanged, Enrolled;
    };
    TStates States()
    {
        TStates states;
        states.Held = Image(0);
        states.CodeChanged = Image(CodeChanged);
        states.Enrolled = Image(UserEnrolled);
        EXPECT_EQ(Where(states.Held, kCodeBytes), Where(states.CodeChanged, kKeypadBytes)) << "user 1's code field";
        return states;
    }
};

// A pane reads the panel and lets go; user 1 gives himself another code at
// the keypad; the same pane connects again and writes, nothing edited. The
// write reads the panel first. A code the configuration holds hidden is
// taken from the panel as it is now: the panel ends holding the user's new
// code, unasked. A radio panel's configuration holds the code itself: the
// question names user 1, keeping the panel's change the default, and the
// default keeps his code.
TEST_P(PanelChangedBetweenConnections, ACodeChangedAtTheKeypadStaysOrIsNamedFirst)
{
    const TStates states = States();
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(states.Held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;
    const std::size_t field = Where(states.Held, kCodeBytes);
    ASSERT_NE(field, std::string::npos);

    Pane = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    Steps().Disconnect(*Pane);
    panel.SetImage(states.CodeChanged);
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    const int reads = MemoryReads(panel);
    TVfpDialogConfirmation* question = PressWrite();
    EXPECT_GT(MemoryReads(panel), reads) << "a new connection's first write reads the panel";
    if (F().WholeImage) {
        ASSERT_NE(question, nullptr) << Pane->StatusText();
        EXPECT_EQ(question->Buttons, vfpButtonsYesNoCancel);
        EXPECT_EQ(question->DefaultButton, vfpDefaultYes);
        EXPECT_EQ(ChangedOnPanel(), std::vector<std::int32_t>{1}) << question->Message;
        EXPECT_EQ(question->Message.find("Неизвестно"), std::string::npos) << question->Message;
        Answer(question, DefaultAnswer(*question));
        WaitIdle();
    } else {
        EXPECT_EQ(question, nullptr) << "a hidden code taken from the panel asks nothing: "
                                     << (question ? question->Message : "");
        if (question) Answer(question, vfpResultCancelled);
        WaitIdle();
    }
    EXPECT_TRUE(Written()) << Pane->StatusText();
    EXPECT_EQ(TDeviceRoad::ImageChanges(states.CodeChanged, panel.Image()), "");
    std::printf("[ %s ] user 1's code at %zu: read %s, keypad %s, after the write %s\n", F().Name, field,
                Hex(states.Held, field, 3).c_str(), Hex(states.CodeChanged, field, 3).c_str(),
                Hex(panel.Image(), field, 3).c_str());
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// A pane reads the panel and lets go; a user is enrolled at the keypad; the
// same pane connects again and writes. The question names him, with three
// answers, keeping him the default: "Отмена" sends nothing; asked again,
// "Нет" writes the configuration over the panel, which does not hold him.
TEST_P(PanelChangedBetweenConnections, AUserEnrolledAtTheKeypadIsNamedBeforeTheWriteDeletesHim)
{
    const TStates states = States();
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(states.Held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;

    Pane = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    Steps().Disconnect(*Pane);
    panel.SetImage(states.Enrolled);
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    TVfpDialogConfirmation* question = PressWrite();
    ASSERT_NE(question, nullptr) << Pane->StatusText();
    EXPECT_EQ(question->Buttons, vfpButtonsYesNoCancel);
    EXPECT_EQ(question->DefaultButton, vfpDefaultYes);
    EXPECT_EQ(ChangedOnPanel(), std::vector<std::int32_t>{kEnrolled}) << question->Message;
    Answer(question, vfpResultCancelled);
    WaitIdle();
    EXPECT_FALSE(Written()) << Pane->StatusText();
    EXPECT_EQ(TDeviceRoad::ImageChanges(states.Enrolled, panel.Image()), "") << "\"Отмена\" wrote";

    question = PressWrite();
    ASSERT_NE(question, nullptr) << "asked again after \"Отмена\": " << Pane->StatusText();
    Answer(question, vfpResultNo);
    WaitIdle();
    EXPECT_TRUE(Written()) << Pane->StatusText();
    EXPECT_EQ(TDeviceRoad::ImageChanges(states.Held, panel.Image()), "");
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// Every write reads the panel first: a read, an edit and a write on one
// connection read twice (the panel may have changed while the technician
// edited); the write ends the connection, and the next connection's write
// reads first, finds the panel as written, and asks nothing.
TEST_P(PanelChangedBetweenConnections, EveryWriteReadsThePanelFirst)
{
    const TStates states = States();
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(states.Held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;

    Pane = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    SetCode(*Pane, 2, "975310");
    int reads = MemoryReads(panel);
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    EXPECT_GT(MemoryReads(panel), reads) << "read, edit, write on one connection";
    const TBytes written = panel.Image();
    EXPECT_NE(written, states.Held);

    Steps().Disconnect(*Pane);
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    reads = MemoryReads(panel);
    EXPECT_EQ(PressWrite(), nullptr);
    EXPECT_TRUE(Written()) << Pane->StatusText();
    EXPECT_GT(MemoryReads(panel), reads) << "a new connection";
    EXPECT_EQ(TDeviceRoad::ImageChanges(written, panel.Image()), "");
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// Read, written, then saved as a remote image (a generation never sent);
// connected again and written: every code stays on the panel, unasked.
TEST_P(PanelChangedBetweenConnections, ARemoteImageSavedAfterAWriteKeepsTheCodesOfTheNext)
{
    const TStates states = States();
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(states.Held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;
    const std::size_t field = Where(states.Held, kCodeBytes);

    Pane = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    Steps().Disconnect(*Pane);
    const TBytes written = panel.Image();
    // A remote image names its panel's serial, as the technician gives it.
    VfcInTransaction(Pane->Client(), [&] {
        Pane->Device()->Serial = "00:0C:18:AB:01:FF";
        Pane->Client().UpdateInstance(Pane->Device());
    });
    VfcInTransaction(Server, [&] { Pane->Save(TVfhSoCaDevicePane::FilterRemoteConfiguration, "site.dlrc"); });
    bool saved = false;
    for (TObject* o : Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo())) {
        saved = true;
        VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(o); });
    }
    ASSERT_TRUE(saved) << "no remote image saved";

    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    TVfpDialogConfirmation* question = PressWrite();
    EXPECT_EQ(question, nullptr) << (question ? question->Message : "");
    if (question) Answer(question, vfpResultYes);
    WaitIdle();
    EXPECT_TRUE(Written()) << Pane->StatusText();
    EXPECT_EQ(TDeviceRoad::ImageChanges(written, panel.Image()), "");
    std::printf("[ %s ] user 1's code at %zu: written %s, after the remote image and the next write %s\n", F().Name,
                field, Hex(written, field, 3).c_str(), Hex(panel.Image(), field, 3).c_str());
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// A write ends its connection, and the model's serial goes back to the one
// it had before; the configuration still names the panel it was written to,
// so a remote image saved then is for that panel, nothing typed.
TEST_P(PanelChangedBetweenConnections, ARemoteImageSavedAfterAWriteIsForThePanelWrittenTo)
{
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(States().Held);
    ASSERT_TRUE(line);
    Pane = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    Steps().Disconnect(*Pane);
    const TVfhPanelIdentity* origin = VfhDeviceOrigin(Pane->Device());
    ASSERT_NE(origin, nullptr);
    TVfhNativeMdRemoteEeprom::TSerial expected{};
    ASSERT_EQ(ParseMacAddress(expected, origin->Serial), vfhMacParsed) << origin->Serial;
    // A remote image names an account: the panel's may be a new panel's 0.
    VfcInTransaction(Pane->Client(), [&] {
        Pane->Device()->Account = 0x1234;
        Pane->Client().UpdateInstance(Pane->Device());
    });
    VfcInTransaction(Server, [&] { Pane->Save(TVfhSoCaDevicePane::FilterRemoteConfiguration, "site.dlrc"); });
    std::unique_ptr<TVfhNativeMdRemoteEeprom> remote;
    for (TObject* o : Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo())) {
        remote = TVfhNativeMdRemoteEeprom::TryCreateFromBytes(static_cast<TVfpDialogSaveExecute*>(o)->Data);
        VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(o); });
    }
    ASSERT_NE(remote, nullptr) << "no remote image saved: " << Pane->StatusText();
    EXPECT_EQ(remote->GetSerial(), expected);
    EXPECT_EQ(remote->GetDeviceType(), F().Type);
    Drop();
    Steps().Unplug(line);
}

// A factory reset the panel refuses: the panel holds what it held, and the
// next write reads it first and leaves it so.
TEST_P(PanelChangedBetweenConnections, AFactoryResetThatFailedLeavesThePanelForTheNextWrite)
{
    // Skipped before a line is made: the line's manager outlives no test.
    Pane = NewPane(F().Type);
    if (!Pane->FactorySettingsAction()) GTEST_SKIP() << "the pane offers no factory reset";
    const TStates states = States();
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(states.Held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;

    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    const TBytes before = panel.Image();
    panel.Mode = TSimulatedGildoran::Fault::Refuse;
    EXPECT_NE(Steps().RunJob(*Pane, Pane->FactorySettingsAction(), "factory reset"), "") << "the refused reset succeeded";
    panel.Mode = TSimulatedGildoran::Fault::None;
    EXPECT_EQ(panel.FactoryResets(), 0);
    Steps().Disconnect(*Pane);
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    const int reads = MemoryReads(panel);
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    EXPECT_GT(MemoryReads(panel), reads);
    EXPECT_EQ(TDeviceRoad::ImageChanges(before, panel.Image()), "");
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

INSTANTIATE_TEST_SUITE_P(Families, PanelChangedBetweenConnections, ::testing::ValuesIn(ChangeRoadFamilies()),
                         TChangeFamilyName());

// The wired families, whose files say which panel they came from.
class FirmwareUpdated : public PanelChangedBetweenConnections {};

// A file of a read, opened after the panel's firmware was updated, and
// written: the same panel, its own codes stay, nothing asked. A user
// enrolled at the keypad then is asked about with the firmware's change, and
// the default answer keeps him.
TEST_P(FirmwareUpdated, TheSamePanelKeepsItsOwnCodesAndTheQuestionSaysTheFirmwareChanged)
{
    const TStates states = States();
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(states.Held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;
    panel.Version = 0x0102;

    Pane = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    const TVfcByteDynArray file = Save(*Pane);
    ASSERT_FALSE(file.empty());
    Steps().Disconnect(*Pane);
    Drop();

    panel.Version = 0x0103;
    Pane = OpenSiteFile(file);
    ASSERT_TRUE(Pane);
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    TVfpDialogConfirmation* question = PressWrite();
    EXPECT_EQ(question, nullptr) << (question ? question->Message : "");
    if (question) Answer(question, vfpResultYes);
    WaitIdle();
    EXPECT_TRUE(Written()) << Pane->StatusText();
    EXPECT_EQ(TDeviceRoad::ImageChanges(states.Held, panel.Image()), "");
    Steps().Disconnect(*Pane);

    // Updated again, and a user enrolled at the keypad.
    panel.Version = 0x0104;
    panel.SetImage(states.Enrolled);
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    question = PressWrite();
    ASSERT_NE(question, nullptr) << Pane->StatusText();
    EXPECT_NE(question->Message.find("Версия прошивки прибора изменилась: была 1.3, стала 1.4."), std::string::npos)
        << question->Message;
    EXPECT_EQ(question->Message.find("другого прибора"), std::string::npos) << question->Message;
    EXPECT_EQ(ChangedOnPanel(), std::vector<std::int32_t>{kEnrolled}) << question->Message;
    EXPECT_EQ(question->DefaultButton, vfpDefaultYes);
    Answer(question, DefaultAnswer(*question));
    WaitIdle();
    EXPECT_TRUE(Written()) << Pane->StatusText();
    EXPECT_EQ(TDeviceRoad::ImageChanges(states.Enrolled, panel.Image()), "");
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

INSTANTIATE_TEST_SUITE_P(Families, FirmwareUpdated,
                         ::testing::ValuesIn(std::span(ChangeRoadFamilies()).first(6)), TChangeFamilyName());

class NeedlessRead : public DeviceRoadFixture {
protected:
    void Drop() override { DeviceRoadFixture::Drop(Pane); }
    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

// The Quendral write goes over the panel's image as every family's does: a
// new configuration, and a file of it, read the panel first.
TEST_F(NeedlessRead, AQuendralWriteReadsThePanelFirst)
{
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(TVfhQuendralTraits::PanelTypeId, entry));
    std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;

    Pane = NewPane(TVfhQuendralTraits::PanelTypeId);
    VfcInTransaction(Pane->Client(), [&] {
        Pane->Device()->Account = 0x0321;
        Pane->Client().UpdateInstance(Pane->Device());
    });
    const TVfcByteDynArray file = Save(*Pane);
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    int reads = MemoryReads(panel);
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    EXPECT_GT(MemoryReads(panel), reads) << "a new configuration";
    Steps().Disconnect(*Pane);
    Drop();

    Pane = OpenSiteFile(file);
    ASSERT_TRUE(Pane);
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    reads = MemoryReads(panel);
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    EXPECT_GT(MemoryReads(panel), reads) << "a file";
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

} // namespace
} // namespace Vek::Testing
