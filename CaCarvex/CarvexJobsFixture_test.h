#pragma once
// The receiver's jobs end to end: the model in a store, the application's
// hardware manager, and a simulated receiver at the far end of a
// pseudo-terminal (or a loopback UDP socket) speaking the enciphered bus
// framing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "CaCarvex/IO.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Native/Carvex/Application/CarvexFixture.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedCarvex.h"

namespace Vek::Testing {

using namespace std::chrono_literals;

struct TCarvexNote {
    TVfhCaDeviceIOControllerJob* Job;
    std::uint8_t Kind;
    std::int32_t Number;
    std::string ErrorText;
    std::string LogText;  // the manager job's log, at the end
};

class CarvexJobs : public ::testing::Test, public TCarvexModel {
public:
    static void IgnoreDiagnostic(int, std::string_view) {}

    TMainThreadPump Pump;
    std::unique_ptr<TSimulatedCarvexLine> Line = std::make_unique<TSimulatedCarvexLine>();
    std::unique_ptr<TVfhCaDeviceIOController> Controller;
    std::vector<TCarvexNote> Notes;
    std::map<TVfhCaDeviceIOControllerJob*, std::uint32_t> LogPositions;
    std::map<TVfhCaDeviceIOControllerJob*, std::size_t> Marks;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        Line->Start();
        Controller = std::make_unique<TVfhCaDeviceIOController>(Client, Receiver);
        Controller->OnNotify = [this](TVfhCaDeviceIOControllerJob* job, std::uint8_t kind,
                                      const TVfhCaDeviceIONotifyValue& value) {
            const bool ended = kind == vfhNotifyFinished && job->Job();
            Notes.push_back({job, kind, value.Number, value.ErrorText, ended ? job->Job()->GetLogText() : ""});
            // A log job is gone once it has reported its end: its position is taken here.
            if (kind == vfhNotifyFinished && job->InheritsFrom(TVfhCaDeviceIOControllerJobGetLog::StaticClassInfo()))
                LogPositions[job] = static_cast<TVfhCaDeviceIOControllerJobGetLog*>(job)->GetLogPosition();
        };
    }
    void TearDown() override
    {
        Controller.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        Line->Stop();
        SetJobDiagnosticWriter(nullptr);
    }

    // Makes a job and remembers where its notes start: a freed job's address
    // may be taken by the next one, whose notes must not be the old ones.
    template <class F>
    auto Job(F&& create)
    {
        const std::size_t mark = Notes.size();
        auto* job = create();
        Marks[job] = mark;
        return job;
    }
    const TCarvexNote* Note(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind) const
    {
        const auto mark = Marks.find(job);
        for (std::size_t i = mark == Marks.end() ? 0 : mark->second; i < Notes.size(); ++i)
            if (Notes[i].Job == job && Notes[i].Kind == kind) return &Notes[i];
        return nullptr;
    }
    // The job's end state once it has reported it (pumping up to the limit).
    std::int32_t End(TVfhCaDeviceIOControllerJob* job, std::chrono::milliseconds limit = 30s)
    {
        EXPECT_TRUE(Pump.PumpUntil([&] { return Note(job, vfhNotifyFinished) != nullptr; }, limit));
        const TCarvexNote* note = Note(job, vfhNotifyFinished);
        return note ? note->Number : -1;
    }

    // Whether the job's log holds the text.
    bool Logged(TVfhCaDeviceIOControllerJob* job, const std::string& text) const
    {
        const TCarvexNote* note = Note(job, vfhNotifyFinished);
        return note && note->LogText.find(text) != std::string::npos;
    }

    TVfhCaCarvexIOJobConnection* Connected()
    {
        auto* connection =
            Job([&] { return TVfhCaCarvexIOJobConnection::CreateSerial(Controller.get(), Line->PortNumber()); });
        EXPECT_TRUE(Pump.PumpUntil([&] { return Note(connection, vfhNotifyConnected) != nullptr; }));
        return connection;
    }
};

} // namespace Vek::Testing
