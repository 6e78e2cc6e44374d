#pragma once
// A panel's job controller over a simulated panel line on a pseudo-terminal,
// every notification kept: what the families' job tests stand on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <cstdio>
#include <string>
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
        // A note of an earlier job whose address a newer job took.
        bool Retired = false;
    };

    TMainThreadPump Pump;
    std::unique_ptr<TSimulatedPanelLine> Line;
    std::unique_ptr<TVfhCaDeviceIOController> Controller;
    std::vector<TNote> Notes;
    // Jobs that have finished: the allocator may give their address to the
    // next job, whose notes must not be taken for theirs.
    std::vector<TVfhCaDeviceIOControllerJob*> Ended;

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
            if (std::erase(Ended, job)) Retire(job);
            Notes.push_back({job, kind, value.Number, TImage(value.Image.begin(), value.Image.end())});
            if (kind == vfhNotifyFinished) Ended.push_back(job);
        };
    }

    void StopBench()
    {
        Controller.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        Line->Stop();
        SetJobDiagnosticWriter(nullptr);
    }

    void Retire(TVfhCaDeviceIOControllerJob* job)
    {
        for (TNote& n : Notes)
            if (n.Job == job) n.Retired = true;
    }
    // A job the controller still holds at the address of one that finished
    // is a newer job: the older one's notes are not its.
    void Fresh(TVfhCaDeviceIOControllerJob* job)
    {
        if (Controller && Controller->Holds(job) && std::erase(Ended, job)) Retire(job);
    }

    bool HasNote(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind)
    {
        Fresh(job);
        return std::any_of(Notes.begin(), Notes.end(),
                           [&](const TNote& n) { return n.Job == job && n.Kind == kind && !n.Retired; });
    }
    const TNote* Note(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind)
    {
        Fresh(job);
        for (const TNote& n : Notes)
            if (n.Job == job && n.Kind == kind && !n.Retired) return &n;
        return nullptr;
    }

    // Pumps until the job has finished, whatever its outcome.
    bool Finished(TVfhCaDeviceIOControllerJob* job, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, timeout);
    }

    // A connection of the family's class, once it is up.
    template <class Connection>
    Connection* ConnectedBy(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        auto* connection = Connection::Create(Controller.get(), Line->PortNumber());
        EXPECT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyConnected); }, timeout));
        EXPECT_EQ(Controller->ConnectionJob(), connection);
        return connection;
    }

    // Connects, reads the panel's image into the model (parse: the pane's
    // loader), and writes the model back at once: the panel's image after it.
    template <class Connection, class SetSettings, class Parse>
    TImage ReadAndWriteBack(Parse&& parse)
    {
        ConnectedBy<Connection>();
        auto* read = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
        EXPECT_TRUE(Finished(read));
        const TNote* image = Note(read, vfhNotifyImage);
        if (!image || image->Image.empty()) {
            ADD_FAILURE() << "the read brought no image";
            return {};
        }
        parse(image->Image);
        auto* write = SetSettings::Create(Controller.get());
        EXPECT_TRUE(Finished(write));
        const TNote* finished = Note(write, vfhNotifyFinished);
        EXPECT_TRUE(finished && finished->Number == vfhTaskSucceeded);
        return Line->Panel.Image();
    }

    // Where two images differ, as "offset: byte of a -> byte of b" (hex).
    static std::vector<std::string> Differences(const TImage& a, const TImage& b)
    {
        std::vector<std::string> at;
        if (a.size() != b.size()) at.push_back("sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()));
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) {
                char text[48];
                std::snprintf(text, sizeof text, "%zu: %02X -> %02X", i, unsigned(a[i]), unsigned(b[i]));
                at.push_back(text);
            }
        return at;
    }

    // The 0x91 memory writes (subcommand 9) the panel received.
    std::vector<TImage> Writes() const
    {
        std::vector<TImage> writes;
        for (const TImage& r : Line->Panel.Requests())
            if (r.size() >= 8 && r[0] == 0x91 && r[3] == 0x09) writes.push_back(r);
        return writes;
    }
    // The writes cover the image from address 0 in chunks of one length (the
    // last may be shorter), each flagged 1 but the last (0).
    void ExpectImageWrittenInChunks(std::uint32_t imageSize) const
    {
        const std::vector<TImage> writes = Writes();
        ASSERT_GE(writes.size(), 2u);
        const std::size_t chunk = writes[0][7];
        std::uint32_t next = 0;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            const TImage& w = writes[i];
            EXPECT_EQ(w[4], i + 1 < writes.size() ? 1 : 0) << i;
            EXPECT_EQ(std::uint32_t(w[5] | w[6] << 8), next) << i;
            EXPECT_EQ(w.size(), std::size_t(w[7]) + 8) << i;
            if (i + 1 < writes.size()) {
                EXPECT_EQ(w[7], chunk) << i;
            }
            next += w[7];
        }
        EXPECT_EQ(next, imageSize);
    }
};

} // namespace Vek::Testing
