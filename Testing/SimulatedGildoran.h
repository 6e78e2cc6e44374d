#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace Vek::Testing {

// The command side of a simulated control panel: answers the requests of the
// command layer (type, state, log, memory read, clock, restart, factory
// settings, initial settings, firmware) and the specific command 0x91 with its
// memory read, memory write and log read, from an EEPROM image it keeps for as
// long as it lives (so across connections). It knows nothing of framings:
// plug Answer into a simulated device's reply scripting or a memory medium.
//
//   TSimulatedGildoran panel(147, 12334);
//   device.Answer = [&](const TBytes& r) { return panel.Answer(r).value_or(TBytes{}); };
//
// Named failure modes; the device has no test logic of its own.
class TSimulatedGildoran {
public:
    using TBytes = std::vector<uint8_t>;

    enum class Fault : uint8_t {
        None,
        Silent,         // answers nothing
        Refuse,         // answers every request with 0x82 and RefusalReason
        WrongAddress,   // memory read replies carry the address + 1
        ShortCount,     // memory read replies carry one byte less than asked
        RefuseMidWrite, // memory writes after the first FaultAfter are refused
        SilentMidWrite, // memory writes after the first FaultAfter go unanswered
    };

    TSimulatedGildoran(uint16_t type, size_t imageSize);
    virtual ~TSimulatedGildoran() = default;

    uint16_t Type;
    uint16_t Version = 0x0102;
    std::atomic<Fault> Mode{Fault::None};
    std::atomic<uint8_t> RefusalReason{0x0A};
    std::atomic<int> FaultAfter{0};

    // Any thread.
    TBytes Image() const;
    void SetImage(const TBytes& image);
    void SetStateReport(const TBytes& report);
    // Records of the 0x75 form, given out one per log reply.
    void AddLogRecord(const TBytes& record);
    // Harvel log: 7-byte records numbered from 0.
    void AddHarvelLogRecord(const TBytes& record);
    void SetInitialSettings(const TBytes& descriptors);
    TBytes InitialSettingsWritten() const;
    TBytes Clock() const;
    int Restarts() const;
    int FactoryResets() const;
    int MemoryWrites() const;
    std::vector<TBytes> Requests() const;
    // Firmware pieces received: offset and data.
    std::vector<std::pair<uint32_t, TBytes>> FirmwarePieces() const;

    // The reply payload for a request payload; nothing when the device stays silent.
    std::optional<TBytes> Answer(const TBytes& request);

protected:
    // Sub-commands of 0x91 this device does not know (the receiver's); lock held.
    virtual std::optional<TBytes> AnswerSpecific(const TBytes& request);
    // A device whose specific sub-commands differ from the panels' (the receiver) takes them all.
    virtual bool OwnsSpecific() const { return false; }
    // Opcodes this device does not know; lock held. Nothing by default.
    virtual std::optional<TBytes> AnswerOther(const TBytes&) { return std::nullopt; }
    static TBytes Ack() { return {0x81}; }
    TBytes Refusal(uint8_t reason) const { return {0x82, reason}; }
    TBytes SpecificHeader(uint8_t sub) const;

    mutable std::mutex FMutex;

private:
    std::optional<TBytes> AnswerLocked(const TBytes& request);

    TBytes FImage;
    TBytes FState{25};
    std::deque<TBytes> FLog;
    size_t FLogOut = 0; // records in the last log reply
    std::vector<TBytes> FHarvelLog;
    TBytes FInitial;
    TBytes FInitialWritten;
    TBytes FClock;
    int FRestarts = 0;
    int FFactory = 0;
    int FWrites = 0;
    std::vector<TBytes> FRequests;
    std::vector<std::pair<uint32_t, TBytes>> FFirmware;
};

} // namespace Vek::Testing
