#include "Frameworks/Core/Rtl/Parsing.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <algorithm>
#include <cstring>

namespace Vek {

namespace {

constexpr size_t kMinCapacity = 1024;
// A derived framer announcing more than this is a programming error; it keeps
// the size arithmetic far from overflow.
constexpr size_t kFrameSizeLimit = size_t(1) << 26;

} // namespace

TVfcParserMhdf::TVfcParserMhdf(TPacketHandler onPacket, TGarbageHandler onGarbage)
    : FOnPacket(onPacket), FOnGarbage(onGarbage)
{
}

TVfcParserMhdf::~TVfcParserMhdf() = default;

void TVfcParserMhdf::Prepare()
{
    FHeaderSize = GetHeaderSize();
    FTrailerSize = GetTrailerSize();
    FMaxDataSize = GetMaxDataSize();
    VFC_ASSERT(FHeaderSize >= 1 && FHeaderSize <= kFrameSizeLimit);
    VFC_ASSERT(FTrailerSize <= kFrameSizeLimit && FMaxDataSize <= kFrameSizeLimit);
    FMaxFrameSize = FHeaderSize + FMaxDataSize + FTrailerSize;

    FBuffer.assign(std::max(kMinCapacity, FHeaderSize), 0);
    size_t markerLength = 0;
    GetMarker(FBuffer, markerLength);
    VFC_ASSERT(markerLength >= 1 && markerLength <= FHeaderSize && markerLength <= FBuffer.size());
    FMarkerLength = markerLength;
    // The marker is kept apart: re-scanning moves stream bytes through the
    // start of the buffer.
    FMarker.assign(FBuffer.begin(), FBuffer.begin() + static_cast<ptrdiff_t>(markerLength));
    FPrepared = true;
    ResetState();
}

void TVfcParserMhdf::ResetState() noexcept
{
    FCollected = 0;
    FNeeded = FHeaderSize - FMarkerLength;
    FNextStep = TStep::Header;
}

void TVfcParserMhdf::Reset()
{
    VFC_ASSERT(!FFeeding);
    if (!FPrepared)
        Prepare();
    ResetState();
    FScanPos = FScanEnd = 0;
}

void TVfcParserMhdf::Feed(const uint8_t* data, size_t length)
{
    if (length == 0)
        return;
    VFC_ASSERT(data != nullptr);
    VFC_ASSERT(!FFeeding);
    if (!FPrepared)
        Prepare();
    FFeeding = true;
    try {
        Run(data, length);
    } catch (...) {
        // A handler or check that raised leaves no half-made frame behind.
        FFeeding = false;
        ResetState();
        FScanPos = FScanEnd = 0;
        throw;
    }
    FFeeding = false;
}

void TVfcParserMhdf::Run(const uint8_t* data, size_t length)
{
    FScanPos = FScanEnd = 0;
    for (;;) {
        // Bytes of a dropped candidate come before the rest of the input.
        const bool rescan = FScanPos < FScanEnd;
        const uint8_t* in;
        size_t available;
        if (rescan) {
            in = FBuffer.data() + FScanPos;
            available = FScanEnd - FScanPos;
        } else if (length > 0) {
            in = data;
            available = length;
        } else {
            break;
        }
        bool failed = false;
        size_t used = Step(in, available, failed);
        if (rescan) {
            FScanPos += used;
        } else {
            data += used;
            length -= used;
        }
        if (failed)
            Resync();
    }
    FScanPos = FScanEnd = 0;
}

size_t TVfcParserMhdf::Step(const uint8_t* in, size_t available, bool& failed)
{
    if (FCollected == 0) {
        // Hunting: everything before the first marker byte is garbage, in one piece.
        const void* hit = std::memchr(in, FMarker[0], available);
        size_t skipped = hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - in) : available;
        if (skipped > 0 && FOnGarbage)
            FOnGarbage(this, in, skipped);
        if (!hit)
            return available;
        FBuffer[0] = FMarker[0];
        FCollected = 1;
        failed = !RunReadySteps();
        return skipped + 1;
    }

    if (FCollected < FMarkerLength) {
        size_t count = std::min(available, FMarkerLength - FCollected);
        if (std::memcmp(in, FMarker.data() + FCollected, count) != 0) {
            failed = true;
            return 0;
        }
        // The buffer holds every collected stream byte, marker included.
        std::memmove(FBuffer.data() + FCollected, in, count);
        FCollected += count;
        failed = !RunReadySteps();
        return count;
    }

    size_t count = std::min(FNeeded, available);
    if (FCollected + count > FBuffer.size())
        Grow(FCollected + count);
    // Re-scanned bytes come from further on in the same buffer: move, not copy.
    std::memmove(FBuffer.data() + FCollected, in, count);
    FCollected += count;
    FNeeded -= count;
    failed = !RunReadySteps();
    return count;
}

bool TVfcParserMhdf::RunReadySteps()
{
    while (FCollected >= FMarkerLength && FNeeded == 0) {
        if (FNextStep == TStep::Header) {
            size_t dataLength = 0;
            if (!CheckHeader(FBuffer.data(), FCollected, dataLength) || dataLength > FMaxDataSize)
                return false;
            FNeeded = dataLength + FTrailerSize;
            FNextStep = TStep::Body;
            // A frame with nothing after its header is complete now, not when
            // the next byte happens to arrive.
            continue;
        }
        if (!CheckPacket(FBuffer.data(), FCollected))
            return false;
        size_t frameLength = FCollected;
        // The state is reset first so that a raising handler cannot have the
        // frame delivered twice; the bytes stay in place during the call, and
        // pending re-scan bytes lie beyond them.
        ResetState();
        if (FOnPacket)
            FOnPacket(this, FBuffer.data(), frameLength);
        return true;
    }
    return true;
}

void TVfcParserMhdf::Resync()
{
    // Drop exactly the first collected byte and queue the others for a
    // re-scan ahead of whatever was still waiting to be re-scanned. Both runs
    // lie in the buffer, the waiting one at or after FCollected, so joining
    // them is one move towards the front.
    size_t n = FCollected;
    VFC_ASSERT(n >= 1);
    if (FOnGarbage)
        FOnGarbage(this, FBuffer.data(), 1);
    size_t waiting = FScanEnd - FScanPos;
    if (waiting > 0 && FScanPos != n) {
        VFC_ASSERT(FScanPos > n);
        std::memmove(FBuffer.data() + n, FBuffer.data() + FScanPos, waiting);
    }
    FScanPos = 1;
    FScanEnd = n + waiting;
    ResetState();
}

void TVfcParserMhdf::Grow(size_t required)
{
    // Only fresh input grows the buffer; a frame never needs more than the
    // largest one a header may announce.
    VFC_ASSERT(FScanPos == FScanEnd);
    VFC_ASSERT(required <= FMaxFrameSize);
    size_t capacity = std::max(required, std::min(FBuffer.size() * 2, FMaxFrameSize));
    FBuffer.resize(capacity);
}

} // namespace Vek
