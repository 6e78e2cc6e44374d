/*
 * Joins a pseudo-terminal, a framing device and a simulated panel into one serial line. Start
 * installs the function that stamps each request and asks Panel, then a responder that turns every
 * incoming chunk into one reply: the device's frames, the probe device's if enabled, then queued
 * announcements. FMutex guards the request times and the announcement queue, which other threads
 * may use meanwhile.
 */
#include "Testing/SimulatedPanelLine.h"

#include <thread>

#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"

namespace Vek::Testing {

TSimulatedPanelLine::TSimulatedPanelLine(uint16_t type, size_t imageSize, TSimulatedDevice::Framing framing)
    : Panel(type, imageSize), Device(framing)
{
    // A recognisable image: every byte differs from its neighbours.
    TBytes image(imageSize);
    // Replaces the panel's own image; i / 251 keeps 256-byte pages from repeating, so address 0
    // holds 0 and address 256 holds 1.
    for (size_t i = 0; i < imageSize; ++i) image[i] = uint8_t(i * 7 + i / 251);
    Panel.SetImage(image);
}

// The responder uses FMutex and FOwnMessages, which are destroyed before Pty, so it has to end
// first.
TSimulatedPanelLine::~TSimulatedPanelLine() { Stop(); }

// At a rate of 11520, 1152 bytes take a tenth of a second.
void TSimulatedPanelLine::Pace(size_t bytes) const
{
    const double rate = BytesPerSecond.load();
    if (rate > 0) std::this_thread::sleep_for(std::chrono::duration<double>(double(bytes) / rate));
}

void TSimulatedPanelLine::Start()
{
    Device.Answer = [this](const TBytes& request) {
        if (!request.empty()) {
            std::lock_guard lock(FMutex);
            FTimes.emplace_back(request[0], TClock::now());
        }
        return Panel.Answer(request).value_or(TBytes{});
    };
    ProbeDevice.Answer = Device.Answer;
    Pty.StartResponder([this](const TBytes& chunk) {
        Pace(chunk.size()); // the request arriving
        // Handled outside the lock below, because the Answer function takes FMutex itself.
        TBytes reply = Device.Handle(chunk);
        if (AnswerProbes) {
            const TBytes probe = ProbeDevice.Handle(chunk);
            reply.insert(reply.end(), probe.begin(), probe.end());
        }
        {
            std::lock_guard lock(FMutex);
            for (const TBytes& message : FOwnMessages) {
                // Announcements wait for the next incoming chunk and go out even if that chunk
                // gets no answer.
                const TBytes frame = Device.Message(message);
                reply.insert(reply.end(), frame.begin(), frame.end());
            }
            FOwnMessages.clear();
        }
        Pace(reply.size()); // the reply leaving
        FLineBytes += chunk.size() + reply.size();
        return reply;
    });
}

void TSimulatedPanelLine::Stop() { Pty.StopResponder(); }

uint32_t TSimulatedPanelLine::PortNumber() const
{
    return TVfhMcSerialPortRegistry::Instance().NumberOf(Pty.SlavePath());
}

void TSimulatedPanelLine::Announce(const std::array<uint8_t, 6>& address)
{
    // The announcement message: its serial record (tag 1, six bytes).
    TBytes message{0xE9, 0x01, 0x06};
    message.insert(message.end(), address.begin(), address.end());
    std::lock_guard lock(FMutex);
    FOwnMessages.push_back(std::move(message));
}

std::vector<TSimulatedPanelLine::TClock::time_point> TSimulatedPanelLine::RequestTimes(uint8_t opcode) const
{
    std::lock_guard lock(FMutex);
    std::vector<TClock::time_point> times;
    for (const auto& [code, time] : FTimes)
        if (code == opcode) times.push_back(time);
    return times;
}

} // namespace Vek::Testing
