#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Frameworks/Core/Rtl/Gost.h"
#include "Frameworks/Core/Rtl/Parsing.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"

namespace Vek {

// The frame transport of the control panels and receivers:
//
//   0 0x54, 1 destination bus id, 2 source bus id (0x7F from this computer),
//   3 direction (0x81 from this computer; both top bits set from a device),
//   4 sequence counter (32-bit), 8 body length L (<= 1010 on receipt),
//   10 CRC-16 of bytes 0-9, 12 body (L), 12+L CRC-16 of the body as sent.
//
// The body is 8-byte blocks enciphered with GOST 28147-89 (ECB), then 0 to 7
// clear padding bytes. The first block holds the payload length (16-bit) and
// 5 stream bytes, every later block 7; the eighth byte of each block is random.
// The stream from this computer is the payload and its CRC-16; from a device it
// is 0x06, the device's serial (reversed), the payload and its CRC-16.
// Several keys may be known: a received frame is tried with each, newest first.

inline constexpr uint8_t VfhT54Marker = 0x54;
inline constexpr uint8_t VfhT54UnknownBusId = 0x7E;
inline constexpr uint8_t VfhT54HostBusId = 0x7F;
inline constexpr uint8_t VfhT54HostDirection = 0x81;
inline constexpr uint32_t VfhT54HeaderSize = 12;
inline constexpr uint32_t VfhT54MaxBody = 1010;

class TVfhT54McProtocol;

class TVfhT54McKeyManager : public TVfhMcObjectExternalManager {
    VEK_CLASS_IN(TVfhT54McKeyManager, TVfhMcObjectExternalManager, "Vek.Hardware.Native.Management.T54")
public:
    using TVfhMcObjectExternalManager::TVfhMcObjectExternalManager;
};

class TVfhT54McKey : public TVfhMcObjectExternalOwned {
    VEK_CLASS_IN(TVfhT54McKey, TVfhMcObjectExternalOwned, "Vek.Hardware.Native.Management.T54")
public:
    TVfhT54McKey(TVfhMcManager* manager, const TVfhGostKey& key, const TVfhGostSBox& table = VfhGostSBox);

    const TVfcGost& Cipher() const noexcept { return FCipher; }
    // Worker thread: the transports whose current key this is.
    const std::vector<TVfhT54McProtocol*>& Transports() const noexcept { return FTransports; }

    // Finalizing a key finalizes the connections that use it first.
    void CollectDependents(TVfhMcExternalArray& items) override;
    void InternalFinalize() override;

protected:
    TVfhMcObjectExternalManager* AcquireManagerObject() override;

private:
    friend class TVfhT54McProtocol;
    TVfcGost FCipher;
    std::vector<TVfhT54McProtocol*> FTransports;
};

// What a device frame carries once deciphered.
struct TVfhT54DeviceFrame {
    TVfhNativeSerial Serial{}; // in the program's byte order
    uint32_t PayloadOffset = 0; // into the decode buffer
    uint32_t PayloadLength = 0;
};

class TVfhT54McPacketParser : public TVfcParserMhdf {
    VEK_CLASS_IN(TVfhT54McPacketParser, TVfcParserMhdf, "Vek.Hardware.Native.Management.T54")
public:
    TVfhT54McPacketParser(TVfhT54McKeyManager* keys, TPacketHandler handler);

    // The last good frame: the key that deciphered it, and its content.
    TVfhT54McKey* Key() const noexcept { return FKey; }
    const TVfhNativeSerial& Serial() const noexcept { return FFrame.Serial; }
    const uint8_t* Payload() const noexcept { return FDecoded.data() + FFrame.PayloadOffset; }
    uint32_t PayloadLength() const noexcept { return FFrame.PayloadLength; }

    // Deciphers a device frame whose header and body CRC were checked; the
    // stream goes to `decoded`. False when the key does not decipher it.
    static bool Decode(const TVfcGost& cipher, const uint8_t* frame, size_t length, std::vector<uint8_t>& decoded,
                       TVfhT54DeviceFrame& out);
    static bool HeaderValid(const uint8_t* frame, size_t length, size_t& bodyLength);
    static bool BodyValid(const uint8_t* frame, size_t length);

protected:
    void GetMarker(std::vector<uint8_t>& buffer, size_t& length) const override;
    size_t GetHeaderSize() const override { return VfhT54HeaderSize; }
    size_t GetTrailerSize() const override { return 2; }
    size_t GetMaxDataSize() const override { return 1024; }
    bool CheckPacket(const uint8_t* buffer, size_t length) override;
    bool CheckHeader(const uint8_t* buffer, size_t length, size_t& dataLength) override;

private:
    TVfhT54McKeyManager* FKeys;
    std::vector<uint8_t> FDecoded;
    TVfhT54DeviceFrame FFrame;
    TVfhT54McKey* FKey = nullptr;
};

class TVfhT54McPortParser;

class TVfhT54McProtocol : public TVfhNativeMcProtocolTransport {
    VEK_CLASS_IN(TVfhT54McProtocol, TVfhNativeMcProtocolTransport, "Vek.Hardware.Native.Management.T54")
public:
    // Key nil and bus id 0x7E: learned from the first frame.
    TVfhT54McProtocol(TVfhT54McKey* key, uint8_t busId, uint32_t maxFrameSize);
    ~TVfhT54McProtocol() override;

    uint8_t BusId() const noexcept { return FBusId; }
    bool BusIdFixed() const noexcept { return FBusIdFixed; }
    TVfhT54McKey* Key() const noexcept { return FKey; }
    bool KeyFixed() const noexcept { return FKeyFixed; }
    uint32_t LastReceivedCounter() const noexcept { return FLastReceived; }
    uint32_t LastRequestCounter() const noexcept { return FLastRequest; }
    uint32_t MaxFrameSize() const noexcept { return FMaxFrameSize; }

    void Attach() override;
    void Detach() override;
    bool HasIdentity() const override;
    uint32_t GetMaxPayload() const override;
    std::unique_ptr<TVfhMcConnectionParser> CreateConnectionParser() override;
    bool Wrap(const uint8_t* payload, uint32_t payloadLength, uint8_t* frame, uint32_t& frameLength,
              TWrapKind kind) override;

    // Worker: learns from a good frame (or reports it as sabotage) and hands it on.
    void ApplyAndDeliver(const TVfhT54McPacketParser& parser, const uint8_t* frame, size_t length);

private:
    friend class TVfhT54McKey;
    void MoveToKey(TVfhT54McKey* key);

    uint8_t FBusId;
    bool FBusIdFixed;
    TVfhT54McKey* FKey;
    bool FKeyFixed;
    uint32_t FLastReceived = 0;
    uint32_t FLastRequest = 0;
    uint32_t FMaxFrameSize;
    bool FLinked = false;
    TVfhT54McPortParser* FPortParser = nullptr;
};

// One per port, shared by every 0x54 transport on it.
class TVfhT54McPortParser : public TVfhMcPortParser {
public:
    explicit TVfhT54McPortParser(TVfhMcPort* port);
    void Feed(const uint8_t* data, size_t length) override { FParser.Feed(data, length); }
    TVfhT54McKeyManager* KeyManager() const noexcept { return FKeys; }
    int Users = 0;

protected:
    TVfcParserMhdf* Framer() override { return &FParser; }

private:
    void OnPacket(TVfcParserMhdf* sender, const uint8_t* frame, size_t length);

    TVfhT54McKeyManager* FKeys;
    TVfhMcDeviceManager* FDevices;
    TVfhT54McPacketParser FParser;
};

class TVfhT54McConnectionParser : public TVfhMcConnectionParser {
public:
    TVfhT54McConnectionParser(TVfhT54McProtocol* protocol, TVfhT54McKeyManager* keys);
    void Feed(const uint8_t* data, size_t length) override { FParser.Feed(data, length); }

protected:
    TVfcParserMhdf* Framer() override { return &FParser; }

private:
    void OnPacket(TVfcParserMhdf* sender, const uint8_t* frame, size_t length);
    TVfhT54McProtocol* FProtocol;
    TVfhT54McPacketParser FParser;
};

class TVfhT54McEventProtocolChanged : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhT54McEventProtocolChanged, TVfhMcEventExternal, "Vek.Hardware.Native.Management.T54")
public:
    TVfhT54McEventProtocolChanged(TVfhMcConnectionLocal* connection, uint8_t busId, TVfhT54McKey* key)
        : TVfhMcEventExternal(connection), BusId(busId), Key(key) {}
    uint8_t BusId;
    TVfhT54McKey* Key;
};

class TVfhT54McEventProtocolSabotageBusId : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhT54McEventProtocolSabotageBusId, TVfhMcEventExternal, "Vek.Hardware.Native.Management.T54")
public:
    TVfhT54McEventProtocolSabotageBusId(TVfhMcConnectionLocal* connection, uint8_t own, uint8_t received)
        : TVfhMcEventExternal(connection), OwnBusId(own), ReceivedBusId(received) {}
    uint8_t OwnBusId;
    uint8_t ReceivedBusId;
};

class TVfhT54McEventProtocolSabotageKey : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhT54McEventProtocolSabotageKey, TVfhMcEventExternal, "Vek.Hardware.Native.Management.T54")
public:
    TVfhT54McEventProtocolSabotageKey(TVfhMcConnectionLocal* connection, TVfhT54McKey* own, TVfhT54McKey* received)
        : TVfhMcEventExternal(connection), OwnKey(own), ReceivedKey(received) {}
    TVfhT54McKey* OwnKey;
    TVfhT54McKey* ReceivedKey;
};

} // namespace Vek
