#pragma once
#include <array>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "Testing/LoopbackPeers.h"
#include "Testing/PtyPair.h"
#include "Testing/SimulatedDevice.h"
#include "Testing/SimulatedGildoran.h"

namespace Vek::Testing {

// A simulated monitoring receiver (type 37, or 261, 263, 264 given at
// construction): the panel commands plus its own sub-commands of 0x91
// (accounts and their deletion by number or serial, bridge account, bridge
// settings, outgoing phone numbers, line card types and states), the initial settings with a switchable setup mode,
// call statistics, line-card firmware, the event log, and transit access
// (0xD9 by bus id, 0x95 by serial) to one remote panel with an image of its own.
// Respond answers every request; the panel commands go to Answer.
class TSimulatedCarvex : public TSimulatedGildoran {
public:
    using TSerial = std::array<uint8_t, 6>;

    // An account record as the receiver keeps it.
    struct TAccount {
        uint16_t Number = 0;
        uint16_t Gsm = 0;      // minutes
        uint8_t Ethernet = 0;  // tens of seconds
        TSerial Serial{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        TSerial Reported{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::string Phone1;
        std::string Phone2;
        bool operator==(const TAccount&) const = default;
    };

    explicit TSimulatedCarvex(uint16_t type = 37);

    // An account record of the number and serial, heartbeats 0, no phones.
    static TAccount Account(uint16_t number, const TSerial& serial)
    {
        TAccount a;
        a.Number = number;
        a.Serial = serial;
        return a;
    }
    // A 20-byte event record of the log (an alarm) with the record id.
    static TBytes LogRecord(uint8_t id)
    {
        TBytes r(20, 0);
        r[5] = 0x41;
        r[16] = id;
        return r;
    }

    // The reply for a request: the receiver's own commands here, the rest by Answer.
    std::optional<TBytes> Respond(const TBytes& request);

    // Any thread.
    void SetAccounts(const std::vector<uint16_t>& numbers);
    void SetAccountRecords(const std::vector<TAccount>& accounts);
    std::vector<TAccount> AccountRecords() const;
    std::vector<uint16_t> AccountNumbers() const;
    void SetPhoneNumbers(const std::vector<std::string>& numbers);
    std::vector<std::string> PhoneNumbers() const;
    // The phone-number requests' sizes (for planning checks).
    std::vector<size_t> PhoneNumberRequestSizes() const;
    void SetBridgeAccount(uint16_t account);
    uint16_t BridgeAccount() const;
    // Bridge settings as descriptors (tag, length, value...); written ones are applied.
    void SetBridgeSettings(const TBytes& descriptors);
    TBytes BridgeSettings() const;
    // A one-byte bridge setting (1 the protocol, 5 the options); -1 when not held.
    int BridgeByte(uint8_t tag) const;
    // Initial settings as descriptors of the 0xB7 reply (setup mode excepted:
    // SetupMode gives it); 0xB5 writes are applied.
    void SetReceiverSettings(const TBytes& descriptors);
    TBytes ReceiverSettings() const;
    std::atomic<bool> SetupMode{false};

    void SetRemote(uint16_t type, const TBytes& serial, const TBytes& image);
    TBytes RemoteImage() const;
    // Transit memory writes the remote panel took: address, count, more-follows.
    std::vector<std::array<size_t, 3>> RemoteWrites() const;
    // Transit requests other than reads and writes: inner opcode and arguments.
    std::vector<TBytes> RemoteCommands() const;

    // The receiver's own state byte (bit 0 mains trouble, bits 1-2 battery,
    // bit 3 tamper, bit 4 second battery low); it starts off mains, as on a bench.
    std::atomic<uint8_t> ReceiverFlags{0x01};
    // Line-card slots that answer their type read (others are refused); may
    // change while connected.
    void SetCommunicator(uint8_t slot, uint16_t type, uint16_t version = 0x0102);
    void RemoveCommunicator(uint8_t slot);
    void ClearCommunicators();
    // A line card that reports its line in fault (bit 0 of its state byte
    // clear); the others report theirs in order.
    void SetCommunicatorFault(uint8_t slot, bool fault);

    // Call-statistics records (16 bytes), two per page; after PagesBeforeRefusal
    // pages (when not negative) the receiver refuses.
    void AddCallRecord(const TBytes& record);
    std::atomic<int> PagesBeforeRefusal{-1};

    // Line-card firmware: the first StartRefusals starts are refused.
    std::atomic<int> StartRefusals{0};
    std::vector<std::pair<uint32_t, TBytes>> CardFirmwarePieces() const;
    std::vector<TBytes> CardFirmwareChecks() const;
    int CardFirmwareStarts() const;

    // Event records (20 bytes) of the log, given out two per reply; the newer
    // log form adds the serial and a byte to each, unless the device is old.
    void AddLogRecord(const TBytes& record);
    std::atomic<bool> OldLogOnly{false};

    // Not 0: the reason every delete by serial (0x40) is refused with.
    std::atomic<uint8_t> SerialDeleteRefusal{0};

    std::atomic<uint16_t> BusId{3};
    std::atomic<int> AccountsPerReply{2};

protected:
    std::optional<TBytes> AnswerSpecific(const TBytes& request) override;
    bool OwnsSpecific() const override { return true; }
    std::optional<TBytes> AnswerOther(const TBytes& request) override;

private:
    TBytes Header(uint8_t sub, uint8_t target) const;
    std::optional<TBytes> RespondLocked(const TBytes& request);
    std::map<uint16_t, TAccount> FAccounts;
    std::map<uint8_t, std::pair<uint16_t, uint16_t>> FCommunicators;
    std::set<uint8_t> FFaultyCards;
    std::vector<std::string> FPhones;
    std::vector<size_t> FPhoneRequests;
    uint16_t FBridgeAccount = 0;
    std::map<uint8_t, TBytes> FBridge;
    std::map<uint8_t, TBytes> FSettings;
    uint16_t FRemoteType = 0;
    TBytes FRemoteSerial = TBytes(6);
    TBytes FRemoteImage;
    std::vector<TBytes> FEventLog;
    std::vector<std::array<size_t, 3>> FRemoteWrites;
    std::vector<TBytes> FRemoteCommands;
    std::vector<TBytes> FCalls;
    size_t FCallNext = 0;
    int FCallPages = 0;
    int FStarts = 0;
    std::vector<std::pair<uint32_t, TBytes>> FCardPieces;
    std::vector<TBytes> FCardChecks;
};

// A simulated receiver on a pseudo-terminal (and, when asked, a loopback UDP
// socket) speaking the enciphered bus framing 0x54; the line can be paced
// like a real one (the Carvex receiver's 19200 baud, 8N1: 1920 bytes a
// second; the GPRS and Ethernet receivers' 115200 baud: 11520).
class TSimulatedCarvexLine {
public:
    explicit TSimulatedCarvexLine(uint16_t type = 37);
    ~TSimulatedCarvexLine();
    TSimulatedCarvexLine(const TSimulatedCarvexLine&) = delete;
    TSimulatedCarvexLine& operator=(const TSimulatedCarvexLine&) = delete;

    TSimulatedCarvex Receiver;
    TSimulatedDevice Device;
    TPtyPair Pty;
    std::atomic<double> BytesPerSecond{0};

    void Start();
    // Answers on a loopback address as well; the port is UdpPort.
    void StartUdp(const char* address = "127.0.0.1");
    void Stop();
    uint32_t PortNumber() const;
    // Bytes that crossed the serial line both ways.
    uint64_t LineBytes() const { return FLineBytes.load(); }
    uint16_t UdpPort() const { return FUdp ? FUdp->Port() : 0; }
    using TBytes = TSimulatedCarvex::TBytes;
    // The 0x91 requests the receiver got with the sub-command (all when 0).
    std::vector<TBytes> Specific(uint8_t sub = 0) const;

private:
    void Pace(size_t bytes) const;
    std::unique_ptr<TLoopbackUdpPeer> FUdp;
    std::atomic<uint64_t> FLineBytes{0};
};

} // namespace Vek::Testing
