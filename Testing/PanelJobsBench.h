#pragma once
// A panel's job controller over a simulated panel line on a pseudo-terminal,
// every notification kept: what the families' job tests stand on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Application/IOController.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

class TPanelJobsBench {
public:
    struct TNote {
        TVfhCaDeviceIOControllerJob* Job;
        std::uint8_t Kind;
        std::int32_t Number;
        TImage Image;
    };

    TMainThreadPump Pump;
    std::unique_ptr<TSimulatedPanelLine> Line;
    std::unique_ptr<TVfhCaDeviceIOController> Controller;
    std::vector<TNote> Notes;

    static void IgnoreDiagnostic(int, std::string_view) {}

    // The line is started; the controller works on the panel in the client.
    void StartBench(std::unique_ptr<TSimulatedPanelLine> line, TVfcStorageAbstractClient* client,
                    TVfhNativeDevice* panel)
    {
        SetJobDiagnosticWriter(&IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        Line = std::move(line);
        Line->Start();
        Controller = std::make_unique<TVfhCaDeviceIOController>(client, panel);
        Controller->OnNotify = [this](TVfhCaDeviceIOControllerJob* job, std::uint8_t kind,
                                      const TVfhCaDeviceIONotifyValue& value) {
            Notes.push_back({job, kind, value.Number, TImage(value.Image.begin(), value.Image.end())});
        };
    }

    void StopBench()
    {
        Controller.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        Line->Stop();
        SetJobDiagnosticWriter(nullptr);
    }

    bool HasNote(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind) const
    {
        return std::any_of(Notes.begin(), Notes.end(), [&](const TNote& n) { return n.Job == job && n.Kind == kind; });
    }
    const TNote* Note(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind) const
    {
        for (const TNote& n : Notes)
            if (n.Job == job && n.Kind == kind) return &n;
        return nullptr;
    }

    // A connection of the family's class, once it is up.
    template <class Connection>
    Connection* ConnectedBy()
    {
        auto* connection = Connection::Create(Controller.get(), Line->PortNumber());
        EXPECT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyConnected); }));
        EXPECT_EQ(Controller->ConnectionJob(), connection);
        return connection;
    }
};

} // namespace Vek::Testing
