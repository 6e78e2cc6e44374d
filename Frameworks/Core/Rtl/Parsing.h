#pragma once
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Vek {

// Cuts a byte stream into frames of the form marker, header, data, trailer.
// It is fed whatever the port delivers, in pieces of any size, and calls the
// packet handler once per good frame and the garbage handler for bytes that
// belong to no frame. On every mismatch it drops exactly one byte and re-scans
// the bytes it had collected, so a false marker inside noise never costs a
// real frame.
//
// The input is untrusted: a header may announce at most GetMaxDataSize bytes,
// so the receive buffer never grows past header + maximum data + trailer, and
// re-scanning runs in a loop over the buffer, never by recursion per byte.
//
// The sizes and the marker are asked once from the derived class, on the first
// Feed or Reset (a base constructor cannot reach the derived overrides).
// Handlers must not feed or reset the parser that calls them (an assertion).
class TVfcParserMhdf : public TObject {
    VEK_CLASS_IN(TVfcParserMhdf, TObject, "Vek.Core.Rtl.Parsing")
public:
    // Both receive (sender, bytes, length); the bytes are only valid during the call.
    using TPacketHandler = Delegate<void(TVfcParserMhdf*, const uint8_t*, size_t)>;
    using TGarbageHandler = Delegate<void(TVfcParserMhdf*, const uint8_t*, size_t)>;

    explicit TVfcParserMhdf(TPacketHandler onPacket = {}, TGarbageHandler onGarbage = {});
    ~TVfcParserMhdf() override;

    TVfcParserMhdf(const TVfcParserMhdf&) = delete;
    TVfcParserMhdf& operator=(const TVfcParserMhdf&) = delete;

    // Consumes received bytes; an empty input does nothing.
    void Feed(const uint8_t* data, size_t length);
    // Back to the start state; a partly collected frame is dropped silently.
    void Reset();
    // Whether the bytes fed so far end inside a frame.
    bool Pending() const noexcept { return FCollected > 0; }
    // The bytes of that frame so far (empty when none). Fed again after a
    // Reset, they bring the parser back to where it was.
    std::span<const uint8_t> PendingBytes() const noexcept { return {FBuffer.data(), FCollected}; }

protected:
    // Writes the marker at the start of the buffer (sized to at least the
    // header size) and gives its length (at least 1, at most the header size).
    virtual void GetMarker(std::vector<uint8_t>& buffer, size_t& length) const = 0;
    // Bytes up to and including the header, marker included.
    virtual size_t GetHeaderSize() const = 0;
    // Bytes after the data (checksums).
    virtual size_t GetTrailerSize() const = 0;
    // Largest data length a header may announce.
    virtual size_t GetMaxDataSize() const = 0;
    // Checks a complete frame.
    virtual bool CheckPacket(const uint8_t* buffer, size_t length) = 0;
    // Checks the collected header and gives the data length that follows.
    virtual bool CheckHeader(const uint8_t* buffer, size_t length, size_t& dataLength) = 0;

private:
    enum class TStep : uint8_t { Header, Body };

    void Prepare();
    void ResetState() noexcept;
    void Run(const uint8_t* data, size_t length);
    // Consumes bytes from `in` for one step of the state machine; answers the
    // count consumed and sets `failed` when the candidate frame must be dropped.
    size_t Step(const uint8_t* in, size_t available, bool& failed);
    // Runs the header and body checks whose bytes are all collected; false
    // when one of them rejects the candidate.
    bool RunReadySteps();
    void Resync();
    void Grow(size_t required);

    std::vector<uint8_t> FBuffer;
    size_t FCollected = 0;
    size_t FNeeded = 0;
    TStep FNextStep = TStep::Header;
    size_t FMarkerLength = 0;
    size_t FTrailerSize = 0;
    size_t FHeaderSize = 0;
    size_t FMaxDataSize = 0;
    TPacketHandler FOnPacket;
    TGarbageHandler FOnGarbage;

    std::vector<uint8_t> FMarker;
    size_t FMaxFrameSize = 0;
    // Bytes dropped candidates had collected, still to be re-scanned: they
    // live in FBuffer[FScanPos, FScanEnd), always at or after FCollected.
    size_t FScanPos = 0;
    size_t FScanEnd = 0;
    bool FPrepared = false;
    bool FFeeding = false;
};

} // namespace Vek
