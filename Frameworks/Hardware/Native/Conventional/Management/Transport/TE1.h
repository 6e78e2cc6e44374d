#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Frameworks/Core/Rtl/Gost.h"
#include "Frameworks/Core/Rtl/Parsing.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"

namespace Vek {

// The frame transport of the expansion modules:
//
//   0 0xE1, 1 body length B (<= 1097 on receipt), 3 CRC-16 of the plain body,
//   5 0x7E, 6 0x00, 7 CRC-8 of bytes 0-6, 8 body (B).
//
// The body is enciphered with GOST 28147-89 in feedback mode, the 8 header
// bytes serving as vector. Plain body: 0 packet type, 1 packet id (32-bit),
// 5 sender's serial (program byte order), 11 second id byte, 12 first id byte,
// 13 records (a 16-bit word tag << 10 | length, then the value).
//
// This computer numbers its requests 0, 2, 4, ...; a reply carries its
// request's id + 1; the device's own packets are expected as 1, 3, 5, ... and
// are resynchronised with a random even value when they fall out of sequence.
// The transport can replace the device's key through a key-change task.

inline constexpr uint8_t VfhTE1Marker = 0xE1;
inline constexpr uint32_t VfhTE1HeaderSize = 8;
inline constexpr uint32_t VfhTE1MaxBody = 1097;
inline constexpr uint32_t VfhTE1BodyHead = 13;

enum TVfhTE1PacketType : uint8_t {
    vfhTE1Data = 1,
    vfhTE1Reply = 2,
    vfhTE1Synchronize = 3,
    vfhTE1KeepAlive = 4,
    vfhTE1KeepAliveAck = 5,
    vfhTE1KeyChange = 6,
    vfhTE1KeyConfirm = 7,
};

class TVfhTE1McProtocol;
class TVfhTE1McTaskKeyChange;

class TVfhTE1McKeyManager : public TVfhMcObjectExternalManager {
    VEK_CLASS_IN(TVfhTE1McKeyManager, TVfhMcObjectExternalManager, "Vek.Hardware.Native.Management.TE1")
public:
    using TVfhMcObjectExternalManager::TVfhMcObjectExternalManager;
};

class TVfhTE1McKey : public TVfhMcObjectExternalOwned {
    VEK_CLASS_IN(TVfhTE1McKey, TVfhMcObjectExternalOwned, "Vek.Hardware.Native.Management.TE1")
public:
    // Distribution: 0 only for transports that name the key, 1 appended to
    // every 0xE1 transport of the manager, 2 inserted first in every one.
    TVfhTE1McKey(TVfhMcManager* manager, const TVfhGostKey& key, const TVfhGostSBox& table = VfhGostSBox,
                 uint8_t distribution = 0);

    uint8_t Distribution() const noexcept { return FDistribution; }
    const TVfcGost& Cipher() const noexcept { return FCipher; }
    const TVfhGostKey& KeyBytes() const noexcept { return FKey; }
    const std::vector<TVfhTE1McProtocol*>& Transports() const noexcept { return FTransports; }

    void InternalInitialize() override;
    void InternalFinalize() override;

protected:
    TVfhMcObjectExternalManager* AcquireManagerObject() override;

private:
    friend class TVfhTE1McProtocol;
    uint8_t FDistribution;
    TVfcGost FCipher;
    TVfhGostKey FKey;
    std::vector<TVfhTE1McProtocol*> FTransports;
};

class TVfhTE1McPacketParser : public TVfcParserMhdf {
    VEK_CLASS_IN(TVfhTE1McPacketParser, TVfcParserMhdf, "Vek.Hardware.Native.Management.TE1")
public:
    TVfhTE1McPacketParser(TVfhTE1McKeyManager* keys, TPacketHandler handler);

    // The last good frame: its key and plain body (at least 13 bytes).
    TVfhTE1McKey* Key() const noexcept { return FKey; }
    const std::vector<uint8_t>& Body() const noexcept { return FBody; }
    uint8_t Type() const noexcept { return FBody[0]; }
    uint32_t Id() const noexcept;
    TVfhNativeSerial Sender() const noexcept;
    uint8_t SecondId() const noexcept { return FBody[11]; }
    uint8_t FirstId() const noexcept { return FBody[12]; }
    // The first record with the tag whose value lies inside the body.
    bool FindRecord(uint8_t tag, const uint8_t*& value, uint32_t& length) const;
    static bool FindRecord(const std::vector<uint8_t>& body, uint8_t tag, const uint8_t*& value, uint32_t& length);

    // Deciphers a frame whose header was checked into `body`; false unless the
    // key gives a known packet type and the body's CRC, and the body holds the
    // packet head.
    static bool Decode(const TVfcGost& cipher, const uint8_t* frame, size_t length, std::vector<uint8_t>& body);
    static bool HeaderValid(const uint8_t* frame, size_t length, size_t& bodyLength);

protected:
    void GetMarker(std::vector<uint8_t>& buffer, size_t& length) const override;
    size_t GetHeaderSize() const override { return VfhTE1HeaderSize; }
    size_t GetTrailerSize() const override { return 0; }
    size_t GetMaxDataSize() const override { return 1105; }
    bool CheckPacket(const uint8_t* buffer, size_t length) override;
    bool CheckHeader(const uint8_t* buffer, size_t length, size_t& dataLength) override;

private:
    TVfhTE1McKeyManager* FKeys;
    std::vector<uint8_t> FBody;
    TVfhTE1McKey* FKey = nullptr;
};

class TVfhTE1McPortParser;

class TVfhTE1McProtocol : public TVfhNativeMcProtocolTransport {
    VEK_CLASS_IN(TVfhTE1McProtocol, TVfhNativeMcProtocolTransport, "Vek.Hardware.Native.Management.TE1")
public:
    // The keys in order of preference (nil entries and repeats dropped); the
    // first is current. Second id byte 255: learned from the first frame.
    TVfhTE1McProtocol(const std::vector<TVfhTE1McKey*>& keys, uint8_t secondId, uint8_t firstId,
                      uint8_t communicatorId, uint32_t maxFrameSize);
    ~TVfhTE1McProtocol() override;

    uint8_t CommunicatorId() const noexcept { return FCommunicatorId; }
    uint8_t FirstId() const noexcept { return FFirstId; }
    uint8_t SecondId() const noexcept { return FSecondId; }
    bool IdFixed() const noexcept { return FIdFixed; }
    TVfhTE1McKey* CurrentKey() const noexcept { return FKey; }
    const std::vector<TVfhTE1McKey*>& Keys() const noexcept { return FKeys; }
    uint32_t ExpectedId() const noexcept { return FExpected; }
    uint32_t OwnCounter() const noexcept { return FOwnCounter; }
    uint32_t SynchronizationValue() const noexcept { return FSync; }
    TVfhTE1McTaskKeyChange* KeyChange() const noexcept { return FKeyChange; }

    void Attach() override;
    void Detach() override;
    // The argument is the packet parser holding the frame.
    bool Matches(TVfhMcPortParser* parser, const void* argument) override;
    bool HasIdentity() const override;
    uint32_t GetMaxPayload() const override;
    std::unique_ptr<TVfhMcConnectionParser> CreateConnectionParser() override;
    bool Wrap(const uint8_t* payload, uint32_t payloadLength, uint8_t* frame, uint32_t& frameLength,
              TWrapKind kind) override;

    // Worker: a good packet for this transport, accepted by the port.
    void HandlePacket(const TVfhTE1McPacketParser& packet, const uint8_t* frame, size_t length);

    // Worker: keys offered by a distributed key and taken away by a finalized one.
    void OfferKey(TVfhTE1McKey* key, bool first);
    void RemoveKey(TVfhTE1McKey* key);

private:
    friend class TVfhTE1McTaskKeyChange;
    friend class TVfhTE1McPortParser;

    bool Apply(const TVfhTE1McPacketParser& packet, bool learnKey, bool acceptIds);
    bool AcceptId(uint32_t id);
    void SendSynchronization(uint32_t receivedId);
    void SendReady(uint8_t type, uint32_t id, const uint8_t* records, uint32_t recordBytes);
    // Fills the head and host serial, sums and enciphers; answers the frame length.
    uint32_t Finish(uint8_t* frame, uint32_t recordBytes, uint8_t type, uint32_t id);
    bool BuildKeyChange(TVfhTE1McKey* key, uint8_t* frame, uint32_t& frameLength);
    void StartKeyChange();
    void KeyChangeEnded(TVfhTE1McTaskKeyChange* task);
    void SetCurrentKey(TVfhTE1McKey* key);
    void Link(TVfhTE1McKey* key);
    void Unlink(TVfhTE1McKey* key);
    void PostChanged();

    uint8_t FCommunicatorId;
    uint8_t FFirstId;
    uint8_t FSecondId;
    bool FIdFixed;
    uint32_t FSync = 1;
    uint32_t FExpected = 1;
    uint32_t FOwnCounter = 0;
    uint8_t FFrame[64];
    TVfhTE1McKey* FKey = nullptr;
    std::vector<TVfhTE1McKey*> FKeys;
    uint32_t FMaxFrameSize;
    TVfhTE1McPortParser* FPortParser = nullptr;
    TVfhTE1McTaskKeyChange* FKeyChange = nullptr;
};

class TVfhTE1McPortParser : public TVfhMcPortParser {
public:
    explicit TVfhTE1McPortParser(TVfhMcPort* port);
    void Feed(const uint8_t* data, size_t length) override { FParser.Feed(data, length); }
    TVfhTE1McKeyManager* KeyManager() const noexcept { return FKeys; }
    const TVfhNativeSerial& HostSerial() const noexcept { return FHostSerial; }
    int Users = 0;

protected:
    TVfcParserMhdf* Framer() override { return &FParser; }

private:
    void OnPacket(TVfcParserMhdf* sender, const uint8_t* frame, size_t length);

    TVfhNativeSerial FHostSerial{};
    TVfhTE1McKeyManager* FKeys;
    TVfhMcDeviceManager* FDevices;
    TVfhTE1McPacketParser FParser;
};

class TVfhTE1McConnectionParser : public TVfhMcConnectionParser {
public:
    TVfhTE1McConnectionParser(TVfhTE1McProtocol* protocol, TVfhTE1McKeyManager* keys);
    void Feed(const uint8_t* data, size_t length) override { FParser.Feed(data, length); }

protected:
    TVfcParserMhdf* Framer() override { return &FParser; }

private:
    void OnPacket(TVfcParserMhdf* sender, const uint8_t* frame, size_t length);
    TVfhTE1McProtocol* FProtocol;
    TVfhTE1McPacketParser FParser;
};

// Replaces the device's key with the first of the transport's list; ended by
// the device's confirmation (type 7) under the new key, never by a reply.
class TVfhTE1McTaskKeyChange : public TVfhMcProtocolTask {
    VEK_CLASS_IN(TVfhTE1McTaskKeyChange, TVfhMcProtocolTask, "Vek.Hardware.Native.Management.TE1")
public:
    TVfhTE1McTaskKeyChange(TVfhMcConnectionLocal* connection, TVfhTE1McKey* key);
    ~TVfhTE1McTaskKeyChange() override;
    TVfhTE1McKey* NewKey() const noexcept { return FKey; }

    bool SendRequest(uint8_t* frame, uint32_t& frameLength) override;
    bool ReplyReceived(const TVfhMcReply&) override { return false; }

protected:
    void Finished() override;

private:
    friend class TVfhTE1McProtocol;
    TVfhTE1McKey* FKey;
    TVfhTE1McProtocol* FTransport;
};

class TVfhTE1McEventProtocolChanged : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhTE1McEventProtocolChanged, TVfhMcEventExternal, "Vek.Hardware.Native.Management.TE1")
public:
    TVfhTE1McEventProtocolChanged(TVfhMcConnectionLocal* connection, uint8_t firstId, uint8_t secondId,
                                  TVfhTE1McKey* key)
        : TVfhMcEventExternal(connection), FirstId(firstId), SecondId(secondId), Key(key) {}
    // Not delivered once the key is finalized.
    bool IsTargetAlive() const override;
    uint8_t FirstId;
    uint8_t SecondId;
    TVfhTE1McKey* Key;
};

class TVfhTE1McEventProtocolSabotageCommunicatorId : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhTE1McEventProtocolSabotageCommunicatorId, TVfhMcEventExternal,
                 "Vek.Hardware.Native.Management.TE1")
public:
    TVfhTE1McEventProtocolSabotageCommunicatorId(TVfhMcConnectionLocal* connection, uint8_t expectedFirst,
                                                 uint8_t receivedFirst, uint8_t expectedSecond, uint8_t receivedSecond)
        : TVfhMcEventExternal(connection), ExpectedFirstId(expectedFirst), ReceivedFirstId(receivedFirst),
          ExpectedSecondId(expectedSecond), ReceivedSecondId(receivedSecond) {}
    uint8_t ExpectedFirstId;
    uint8_t ReceivedFirstId;
    uint8_t ExpectedSecondId;
    uint8_t ReceivedSecondId;
};

class TVfhTE1McEventProtocolSabotageKey : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhTE1McEventProtocolSabotageKey, TVfhMcEventExternal, "Vek.Hardware.Native.Management.TE1")
public:
    TVfhTE1McEventProtocolSabotageKey(TVfhMcConnectionLocal* connection, TVfhTE1McKey* current,
                                      TVfhTE1McKey* received)
        : TVfhMcEventExternal(connection), CurrentKey(current), ReceivedKey(received) {}
    // Not delivered once either key is finalized.
    bool IsTargetAlive() const override;
    TVfhTE1McKey* CurrentKey;
    TVfhTE1McKey* ReceivedKey;
};

// A frame whose sender serial is not the serial of the connection's device:
// refused, so that a device on the network cannot take over a connection
// (or stop the program) by naming itself.
class TVfhTE1McEventProtocolSabotageSerial : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhTE1McEventProtocolSabotageSerial, TVfhMcEventExternal, "Vek.Hardware.Native.Management.TE1")
public:
    TVfhTE1McEventProtocolSabotageSerial(TVfhMcConnectionLocal* connection, const TVfhNativeSerial& device,
                                         const TVfhNativeSerial& received)
        : TVfhMcEventExternal(connection), DeviceSerial(device), ReceivedSerial(received) {}
    TVfhNativeSerial DeviceSerial;
    TVfhNativeSerial ReceivedSerial;
};

} // namespace Vek
