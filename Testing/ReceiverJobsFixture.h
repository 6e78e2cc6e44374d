#pragma once
// A receiver's jobs end to end: its model in a store (TModel, made for the
// type), the application's hardware manager, and a simulated receiver of the
// type at the far end of a pseudo-terminal (or a loopback UDP socket)
// speaking the enciphered bus framing. The notes of every job are kept.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Application/IOController.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedCarvex.h"

namespace Vek::Testing {

using namespace std::chrono_literals;

struct TReceiverJobNote {
    TVfhCaDeviceIOControllerJob* Job;
    std::uint8_t Kind;
    std::int32_t Number;
    std::string ErrorText;
    std::string LogText;  // the manager job's log, at the end
    std::string NotWritten;  // of a write, at the end
};

template <class TModel, std::uint16_t Type>
class TReceiverJobs : public ::testing::Test, public TModel {
public:
    TReceiverJobs() : TModel(Type) {}

    static void IgnoreDiagnostic(int, std::string_view) {}

    TMainThreadPump Pump;
    std::unique_ptr<TSimulatedCarvexLine> Line = std::make_unique<TSimulatedCarvexLine>(Type);
    std::unique_ptr<TVfhCaDeviceIOController> Controller;
    std::vector<TReceiverJobNote> Notes;
    std::map<TVfhCaDeviceIOControllerJob*, std::uint32_t> LogPositions;
    std::map<TVfhCaDeviceIOControllerJob*, std::size_t> Marks;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
        Line->Start();
        Controller = std::make_unique<TVfhCaDeviceIOController>(this->Client, this->Receiver);
        Controller->OnNotify = [this](TVfhCaDeviceIOControllerJob* job, std::uint8_t kind,
                                      const TVfhCaDeviceIONotifyValue& value) {
            const bool ended = kind == vfhNotifyFinished && job->Job();
            Notes.push_back({job, kind, value.Number, value.ErrorText, ended ? job->Job()->GetLogText() : "",
                             kind == vfhNotifyFinished ? job->NotWritten() : ""});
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
    const TReceiverJobNote* Note(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind) const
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
        const TReceiverJobNote* note = Note(job, vfhNotifyFinished);
        return note ? note->Number : -1;
    }
    // Whether the job's log holds the text.
    bool Logged(TVfhCaDeviceIOControllerJob* job, const std::string& text) const
    {
        const TReceiverJobNote* note = Note(job, vfhNotifyFinished);
        return note && note->LogText.find(text) != std::string::npos;
    }
    // A command confirmed once its line had dropped finds no connection:
    // each create refuses it with the words the technician reads, before a
    // job, a task or a dialog is made, and nothing reaches the receiver.
    struct TCreate {
        const char* Name;
        std::function<void()> Create;
    };
    void ExpectEachRefusedWithoutAConnection(const std::vector<TCreate>& creates)
    {
        ASSERT_EQ(Controller->ConnectionJob(), nullptr);
        for (const TCreate& c : creates) {
            SCOPED_TRACE(c.Name);
            try {
                c.Create();
                ADD_FAILURE() << "a job was made";
            } catch (const EVfhCaDeviceNotConnected& e) {
                EXPECT_STREQ(e.what(), "Соединение с устройством потеряно: ничего не отправлено");
            }
        }
        Pump.PumpUntil([] { return false; }, 200ms);
        EXPECT_TRUE(Notes.empty());
        EXPECT_TRUE(Line->Device.Requests().empty());
    }
    // A connection made by the call, once it reports itself connected.
    template <class F>
    auto ConnectedBy(F&& create)
    {
        auto* connection = Job(std::forward<F>(create));
        EXPECT_TRUE(Pump.PumpUntil([&] { return Note(connection, vfhNotifyConnected) != nullptr; }));
        return connection;
    }
};

} // namespace Vek::Testing
