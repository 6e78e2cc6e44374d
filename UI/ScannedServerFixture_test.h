#pragma once
// A presentation server whose serial lines come from a test source through
// the program's own port scanner, as the host's lines would, with the jobs'
// diagnostics silenced. A fixture that drops panes in its TearDown does so
// before calling this one's.
#include <gtest/gtest.h>

#include <memory>

#include "Application/IOScanner.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Editors.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/QuietJobs.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {

class ScannedServerFixture : public ServerFixture {
protected:
    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        auto source = std::make_unique<TTestSerialPortSource>();
        Source = source.get();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::move(source));
        Previous = &VfhHostSerialPortsScanner();
        VfhSetHostSerialPortsScanner(Scanner.get());
    }
    void TearDown() override
    {
        VfhSetHostSerialPortsScanner(Previous);
        Scanner.reset();
        SetJobDiagnosticWriter(nullptr);
    }

    // The serial line chosen in the pane's connect action, as the user
    // chooses it.
    void ChooseSerialChannel(TVfhSoCaDevicePane& pane)
    {
        TVfpActionControl* channel = pane.ConnectAction()->ChannelControl();
        if (!channel) return;
        auto* channels = static_cast<TVfpEditorLookup*>(channel->Editor);
        for (TObject* o : Renderer.GetInstances(TVfpEditorLookupItem::StaticClassInfo()))
            if (auto* item = static_cast<TVfpEditorLookupItem*>(o); item->Editor == channels && item->Order == 1)
                VfcInTransaction(Renderer, [&] {
                    channels->SelectedItem = item;
                    Renderer.UpdateInstance(channels);
                });
    }

    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    TVfhCaDeviceIOSerialPortsScanner* Previous = nullptr;
};

} // namespace Vek::Testing
