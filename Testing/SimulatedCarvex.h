#pragma once
#include <array>
#include <map>

#include "Testing/SimulatedGildoran.h"

namespace Vek::Testing {

// A simulated monitoring receiver: the panel commands plus its own
// sub-commands of 0x91 (accounts, bridge account, outgoing phone numbers,
// bridge settings, communicator types, states) and transit access (0xD9 by bus
// id, 0x95 by serial) to one remote panel with an image of its own.
class TSimulatedCarvex : public TSimulatedGildoran {
public:
    struct TAccount {
        uint16_t Number = 0;
        TBytes Rest; // the add record after the number
    };

    TSimulatedCarvex() : TSimulatedGildoran(37, 0) {}

    // Any thread.
    void SetAccounts(const std::vector<uint16_t>& numbers);
    std::vector<uint16_t> AccountNumbers() const;
    void SetPhoneNumbers(const std::vector<std::string>& numbers);
    std::vector<std::string> PhoneNumbers() const;
    // The phone-number requests' sizes (for planning checks).
    std::vector<size_t> PhoneNumberRequestSizes() const;
    void SetRemote(uint16_t type, const TBytes& serial, const TBytes& image);
    TBytes RemoteImage() const;
    // Transit memory writes the remote panel took: address, count, more-follows.
    std::vector<std::array<size_t, 3>> RemoteWrites() const;

    // Communicator slots that answer their type read (others are refused).
    void SetCommunicator(uint8_t slot, uint16_t type);
    void ClearCommunicators();

    // Event records (20 bytes) of the log, given out two per reply; the newer
    // log form adds the serial and a byte to each, unless the device is old.
    void AddLogRecord(const TBytes& record);
    std::atomic<bool> OldLogOnly{false};

    std::atomic<uint16_t> BusId{3};
    std::atomic<int> AccountsPerReply{2};

protected:
    std::optional<TBytes> AnswerSpecific(const TBytes& request) override;
    bool OwnsSpecific() const override { return true; }
    std::optional<TBytes> AnswerOther(const TBytes& request) override;

private:
    TBytes Header(uint8_t sub, uint8_t target) const;
    std::map<uint16_t, TBytes> FAccounts;
    std::map<uint8_t, uint16_t> FCommunicators;
    std::vector<std::string> FPhones;
    std::vector<size_t> FPhoneRequests;
    uint16_t FBridgeAccount = 0;
    uint16_t FRemoteType = 0;
    TBytes FRemoteSerial = TBytes(6);
    TBytes FRemoteImage;
    std::vector<TBytes> FEventLog;
    std::vector<std::array<size_t, 3>> FRemoteWrites;
};

} // namespace Vek::Testing
