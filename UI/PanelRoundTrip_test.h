#pragma once
// The round trip a user makes with a panel, in the program's window
// (offscreen): a new pane of the panel's type connects to a simulated panel
// on a pseudo-terminal and reads it, the configuration is saved to a file,
// the file is opened again through the main form's open (the pane's own
// open, validation on), and the opened configuration is written back to
// the panel. No step may leave a validation message, and the panel must end
// with the image it started with. Every family calls it with its type and
// its simulated line:
//
//   TSimulatedPanelLine line(type, imageSize, framing);
//   line.Panel.SetImage(factoryImage);
//   PanelRoundTrip(window, scanner, source, line, type, folder + "/panel.dlc", notCarried);
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application/IOController.h"
#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Presentation/So/PaneJobHeard_test.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"

namespace Vek::Testing {

// The messages of the pane's validation strip, one line each.
inline std::string PaneValidationMessages(const TVfhSoCaDevicePane& pane)
{
    std::string text;
    for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages()) text += m.Text + "\n";
    return text;
}

namespace PanelRoundTripSteps {

// The first offsets at which two images differ, with both bytes; offsets
// the predicate names are left out.
inline std::string ImageDifferences(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                                    const std::function<bool(std::size_t)>& skipped)
{
    if (before.size() != after.size())
        return "size " + std::to_string(before.size()) + " -> " + std::to_string(after.size());
    std::string text;
    int shown = 0;
    for (std::size_t i = 0; i < before.size() && shown < 16; ++i)
        if (before[i] != after[i] && !(skipped && skipped(i))) {
            text += std::to_string(i) + ": " + std::to_string(before[i]) + " -> " + std::to_string(after[i]) + "\n";
            ++shown;
        }
    return text;
}

inline bool Has(const TVfhSoCaDevicePane& pane, std::uint8_t flag) { return (pane.StateFlags() & flag) != 0; }

inline void InPresentation(TVfhDelmaroUIMainForm& window, const std::function<void()>& f)
{
    VfcInTransaction(*window.Client(), f);
    QCoreApplication::processEvents();
}

// Connects the window's pane to the line, runs the action's job to its end,
// and expects it to succeed with no validation message.
inline void RunJob(TVfhDelmaroUIMainForm& window, TSimulatedPanelLine& line, TVpsAction* action,
                   const char* step)
{
    SCOPED_TRACE(step);
    TVfhSoCaDevicePane& pane = *window.MainForm()->Pane();
    InPresentation(window, [&] { pane.ConnectSerial(line.PortNumber()); });
    ASSERT_TRUE(WaitUntil([&] { return Has(pane, TVfhSoCaDevicePane::StateConnected); }, std::chrono::seconds(30)));
    ASSERT_NE(action, nullptr);
    // Paced, the job's frames take the time a real line gives them.
    struct TPaced {
        TSimulatedPanelLine& Line;
        ~TPaced() { Line.BytesPerSecond = 0; }
    } paced{line};
    line.BytesPerSecond = 20000;
    TPaneJobHeard heard(pane);
    window.Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(action->Model()));
    ASSERT_TRUE(WaitUntil([&] { return heard.Started; }, std::chrono::seconds(30)));
    ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(60)));
    EXPECT_EQ(PaneValidationMessages(pane), "");
}

// The scanner the panes' connect actions list while it lives.
struct THostScanner {
    TVfhCaDeviceIOSerialPortsScanner* Previous = &VfhHostSerialPortsScanner();
    explicit THostScanner(TVfhCaDeviceIOSerialPortsScanner& s) { VfhSetHostSerialPortsScanner(&s); }
    ~THostScanner() { VfhSetHostSerialPortsScanner(Previous); }
    THostScanner(const THostScanner&) = delete;
    THostScanner& operator=(const THostScanner&) = delete;
};

// Plugged in: listed, and its probe (which the panel may leave unanswered)
// over before a pane opens the line.
inline void PlugLine(TVfhCaDeviceIOSerialPortsScanner& scanner, TTestSerialPortSource& source,
                     TSimulatedPanelLine& line)
{
    source.Plug(line.Path());
    ASSERT_TRUE(WaitUntil([&] { return scanner.Ports()[line.PortNumber()] && scanner.Probes().empty(); },
                          std::chrono::seconds(60)));
}

// Saves the pane as the user saves it (the file name's extension chooses the
// format), then opens the file through the main form's open, validation on:
// the new pane it opened in, or nil (and a failure). Neither the saved nor
// the opened pane may show a validation message, and the saved one holds
// nothing unsaved once the file is there.
inline TVfhSoCaDevicePane* SaveAndOpen(TVfhDelmaroUIMainForm& window, TVfhSoCaDevicePane& pane,
                                       const std::string& fileName)
{
    TVfhDelmaroMainForm& form = *window.MainForm();
    const std::string filter = fileName.ends_with(".dlrc") ? TVfhSoCaDevicePane::FilterRemoteConfiguration
                                                           : TVfhSoCaDevicePane::FilterConfiguration;
    InPresentation(window, [&] { pane.Save(filter, fileName); });
    if (!WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(fileName)); })) {
        ADD_FAILURE() << fileName << " was not saved";
        return nullptr;
    }
    EXPECT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateModified); }))
        << "the saved pane still holds changes";
    EXPECT_EQ(PaneValidationMessages(pane), "") << "after the save";

    // The open pane makes way.
    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(fileName, bytes);
    InPresentation(window, [&] { form.OpenFile(fileName, bytes); });
    TVfhSoCaDevicePane* opened = form.Pane();
    if (!opened || opened == &pane) {
        ADD_FAILURE() << fileName << " opened in no new pane";
        return nullptr;
    }
    EXPECT_EQ(PaneValidationMessages(*opened), "") << "after the open";
    return opened;
}

// Writes the pane's configuration to the panel on the line: the job succeeds,
// and the panel's memory is written unless it held every byte already (the
// write then says so and sends nothing).
inline void WriteToPanel(TVfhDelmaroUIMainForm& window, TSimulatedPanelLine& line, TVfhSoCaDevicePane& pane)
{
    const int writes = line.Panel.MemoryWrites();
    RunJob(window, line, pane.WriteAction(), "write");
    if (::testing::Test::HasFatalFailure()) return;
    if (line.Panel.MemoryWrites() == writes) {
        EXPECT_TRUE(pane.StatusText().starts_with("Изменений нет: запись не требуется"))
            << "nothing was written: " << pane.StatusText();
    }
}

} // namespace PanelRoundTripSteps

// The round trip above in a window already started over `scanner`, whose
// port source is `source`: the line is plugged into the host for it (and
// the panes' connect actions list the scanner's lines meanwhile).
// `fileName` is where the configuration is saved (its extension chooses the
// file format). `notCarried` names the image's bytes that no configuration
// carries back to the panel (write-only codes a read shows hidden, what the
// devices report of themselves), which the last comparison skips.
inline void PanelRoundTrip(TVfhDelmaroUIMainForm& window, TVfhCaDeviceIOSerialPortsScanner& scanner,
                           TTestSerialPortSource& source, TSimulatedPanelLine& line, std::uint16_t typeId,
                           const std::string& fileName, const std::function<bool(std::size_t)>& notCarried = {})
{
    using namespace PanelRoundTripSteps;
    TVfhDelmaroMainForm& form = *window.MainForm();
    const std::vector<std::uint8_t> started = line.Panel.Image();

    THostScanner host(scanner);
    PlugLine(scanner, source, line);
    if (::testing::Test::HasFatalFailure()) return;

    // A new pane of the panel's type reads the panel.
    TVfhDelmaroMainForm::TActionCreateDevice* create = nullptr;
    for (auto& a : form.CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == typeId) create = a.get();
    ASSERT_NE(create, nullptr) << "type " << typeId << " is not offered";
    window.Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(create->Model()));
    ASSERT_TRUE(WaitUntil([&] { return form.Pane() != nullptr; }));
    RunJob(window, line, form.Pane()->ReadAction(), "read");
    if (::testing::Test::HasFatalFailure()) return;

    // Saved, and opened again as the user opens it.
    TVfhSoCaDevicePane* opened = SaveAndOpen(window, *form.Pane(), fileName);
    if (!opened) return;

    // Written back: the panel holds what it held before the read.
    WriteToPanel(window, line, *opened);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(ImageDifferences(started, line.Panel.Image(), notCarried), "") << "the panel's image changed on the way";
}

// The round trip above on a panel holding `image`, on a line of the type made
// here; the window lets go of the line before the line goes, so the fixture's
// window is gone afterwards.
inline void PanelRoundTripOnANewLine(std::unique_ptr<TVfhDelmaroUIMainForm>& window,
                                     TVfhCaDeviceIOSerialPortsScanner& scanner, TTestSerialPortSource& source,
                                     std::uint16_t typeId, std::uint32_t imageSize,
                                     const std::vector<std::uint8_t>& image, const std::string& fileName,
                                     const std::function<bool(std::size_t)>& notCarried = {})
{
    TSimulatedPanelLine line(typeId, imageSize);
    line.Panel.SetImage(image);
    line.Start();
    PanelRoundTrip(*window, scanner, source, line, typeId, fileName, notCarried);
    window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

} // namespace Vek::Testing
