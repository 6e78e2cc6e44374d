/*
 * Carries the test link protocol from raw bytes to connections and back, and simulates a medium in
 * memory. Received bytes go through a framer, which a parser owns, to the transport that the
 * address or the socket selects, and on to its connection. Outgoing payloads are framed by Wrap;
 * TMemoryPort records each frame, completes it later and then lets Responder answer. Pending sends
 * and the generation count carry no lock of their own, so completion belongs on the worker thread.
 */
#include "Testing/MemoryMedium.h"

#include <cerrno>
#include <cstring>

namespace Vek::Testing {

namespace {

constexpr uint8_t FrameStartByte = 0x7E;

uint8_t Sum(const uint8_t* data, size_t length)
{
    uint8_t s = 0;
    for (size_t i = 0; i < length; ++i) s = static_cast<uint8_t>(s + data[i]);
    return s;
}

// One per port: routes frames by address to the connections of the test transport.
class TTestPortParser : public TVfhMcPortParser {
public:
    using TVfhMcPortParser::TVfhMcPortParser;
    int Users = 0;

    void Feed(const uint8_t* data, size_t length) override
    {
        FFramer.Feed(data, length, [this](uint8_t address, const uint8_t* payload, uint32_t payloadLength,
                                          const uint8_t* frame, uint32_t frameLength) {
            TTestTransport* transport = nullptr;
            for (TVfhMcConnectionLocal* c : Port()->Connections()) {
                auto* t = c->Transport()->Is<TTestTransport>() ? static_cast<TTestTransport*>(c->Transport()) : nullptr;
                // An identified transport must match the address exactly and its connection must
                // be active; with several matches the last one wins.
                if (t && c->Active() && t->HasIdentity() && t->Address == address) transport = t;
            }
            // Without a match the frame falls to a transport without identity, if the port has
            // one; otherwise it is dropped.
            if (!transport)
                transport = static_cast<TTestTransport*>(FindUnidentified(TTestTransport::StaticClassInfo()));
            if (!transport) return;
            bool accept = true;
            CheckAccept(transport, accept);
            if (accept) transport->Receive(frame, frameLength, payload, payloadLength);
        });
    }

private:
    TTestFramer FFramer;
};

// The stream of one accepted TCP socket, bound to one connection.
class TTestConnectionParser : public TVfhMcConnectionParser {
public:
    explicit TTestConnectionParser(TTestTransport* transport) : FTransport(transport) {}
    void Feed(const uint8_t* data, size_t length) override
    {
        // The address is ignored here: the socket already determines the connection.
        FFramer.Feed(data, length, [this](uint8_t, const uint8_t* payload, uint32_t payloadLength,
                                          const uint8_t* frame, uint32_t frameLength) {
            FTransport->Receive(frame, frameLength, payload, payloadLength);
        });
    }

private:
    TTestTransport* FTransport;
    TTestFramer FFramer;
};

TTestPortParser* FindParser(TVfhMcPort* port)
{
    for (TVfhMcPortParser* p : port->Parsers())
        if (auto* t = dynamic_cast<TTestPortParser*>(p)) return t;
    return nullptr;
}

} // namespace

TBytes TestFrame(uint8_t address, const TBytes& payload)
{
    TBytes frame{FrameStartByte, address, static_cast<uint8_t>(payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    // The sum leaves out the start byte. Address 5 with payload 01 02 gives 7E 05 02 01 02 0A,
    // since 5+2+1+2 = 10.
    frame.push_back(Sum(frame.data() + 1, frame.size() - 1));
    return frame;
}

void TTestFramer::Feed(const uint8_t* data, size_t length,
                       const std::function<void(uint8_t, const uint8_t*, uint32_t, const uint8_t*, uint32_t)>& onFrame)
{
    FBuffer.insert(FBuffer.end(), data, data + length);
    size_t at = 0;
    for (;;) {
        while (at < FBuffer.size() && FBuffer[at] != FrameStartByte) ++at;
        // Three bytes are needed to read the length. An incomplete frame stays in FBuffer, so a
        // frame may arrive split over several calls.
        if (FBuffer.size() - at < 3) break;
        // Header, payload and sum: a length byte of 2 makes 3 + 2 + 1 = 6 bytes.
        const size_t total = 3 + size_t(FBuffer[at + 2]) + 1;
        if (FBuffer.size() - at < total) break;
        const uint8_t* frame = FBuffer.data() + at;
        if (Sum(frame + 1, total - 2) != frame[total - 1]) {
            // Only one byte is skipped, because this 0x7E may have been data and the real start
            // may lie inside the supposed frame.
            ++at; // resynchronise one byte further
            continue;
        }
        // The pointers lead into FBuffer and hold only during the callback; the consumed bytes are
        // erased after the loop.
        onFrame(frame[1], frame + 3, frame[2], frame, static_cast<uint32_t>(total));
        at += total;
    }
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + static_cast<std::ptrdiff_t>(at));
}

// ---------------------------------------------------------------------------

void TTestTransport::Attach()
{
    TTestPortParser* parser = FindParser(Connection()->Port());
    if (!parser) parser = new TTestPortParser(Connection()->Port());
    // Transports on one port share a parser; Users counts them, and the Detach that brings it to
    // zero deletes the parser.
    ++parser->Users;
}

void TTestTransport::Detach()
{
    if (TTestPortParser* parser = FindParser(Connection()->Port()); parser && --parser->Users == 0) delete parser;
}

std::unique_ptr<TVfhMcConnectionParser> TTestTransport::CreateConnectionParser()
{
    return std::make_unique<TTestConnectionParser>(this);
}

bool TTestTransport::Wrap(const uint8_t* payload, uint32_t payloadLength, uint8_t* frame, uint32_t& frameLength,
                          TWrapKind)
{
    // On entry frameLength is the room in the buffer, on success the size written. The 4 extra
    // bytes are start, address, length and sum, so a payload of 250 needs 254.
    if (!CanWrap || payloadLength > GetMaxPayload() || frameLength < payloadLength + 4) return false;
    const TBytes built = TestFrame(Address, TBytes(payload, payload + payloadLength));
    std::memcpy(frame, built.data(), built.size());
    frameLength = static_cast<uint32_t>(built.size());
    return true;
}

void TTestTransport::Receive(const uint8_t* frame, uint32_t frameLength, const uint8_t* data, uint32_t dataLength)
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection || !connection->AcceptIncoming(true)) return;
    DeliverFrame(frame, frameLength, data, dataLength, rtReplyOrMessage);
}

void TTestRequestTask::PrepareRequest(uint8_t& verdict)
{
    SetPayload(Payload.data(), static_cast<uint32_t>(Payload.size()));
    TVfhMcProtocolTask::PrepareRequest(verdict);
}

bool TTestRequestTask::IsExpectedReply(const TVfhMcReply& reply)
{
    // A request with an empty payload has no first byte to compare, so it matches no reply.
    return !Payload.empty() && reply.Data[0] == Payload[0];
}

bool TTestRequestTask::IsRefusal(const TVfhMcReply& reply, std::string& reason)
{
    if (reply.Data[0] != 0xEE) return false;
    // The bytes after 0xEE are the reason: EE 6E 6F gives "no".
    reason.assign(reinterpret_cast<const char*>(reply.Data + 1), reply.DataLength - 1);
    return true;
}

bool TTestRequestTask::ProcessReply(const TVfhMcReply& reply)
{
    Reply.assign(reply.Data, reply.Data + reply.DataLength);
    return true;
}

TBytes EchoReplyFor(const TBytes& frame)
{
    if (frame.size() < 4) return {};
    // Drops the three header bytes and the sum, then frames the payload again under the same
    // address, so the first byte matches what IsExpectedReply looks for.
    return TestFrame(frame[1], TBytes(frame.begin() + 3, frame.end() - 1));
}

// ---------------------------------------------------------------------------

TMemoryPort::TMemoryPort(TVfhMcManager* manager, bool releasesMediumAfterSend)
    : TVfhMcPort(manager), FReleases(releasesMediumAfterSend)
{
}

std::vector<TBytes> TMemoryPort::SentFrames() const
{
    std::lock_guard lock(FMutex);
    return FSent;
}

std::vector<std::chrono::steady_clock::time_point> TMemoryPort::SendTimes() const
{
    std::lock_guard lock(FMutex);
    return FSendTimes;
}

void TMemoryPort::Open()
{
    ++OpenCount;
    if (FailOpen) FailWithOSError(ENOENT);
}

void TMemoryPort::Close()
{
    ++CloseCount;
    // Completions already posted carry the old number and so do nothing; those held back are
    // simply cleared.
    ++FGeneration;
    FPending.clear();
}

void TMemoryPort::Send(const uint8_t* frame, uint32_t length, TVfhMcConnectionLocal*)
{
    TBytes copy(frame, frame + length);
    {
        std::lock_guard lock(FMutex);
        FSent.push_back(copy);
        FSendTimes.push_back(std::chrono::steady_clock::now());
    }
    if (!AutoComplete) {
        FPending.push_back(std::move(copy));
        return;
    }
    PostToWorker([this, alive = FAlive, generation = FGeneration, copy = std::move(copy)] {
        // alive is tested first, since it is a shared copy that can be read without touching the
        // port. A send made at generation 0 is dropped once Close has raised it to 1.
        if (*alive && generation == FGeneration) Complete(copy);
    });
}

void TMemoryPort::CompleteSends()
{
    // Moved out first, because a Responder may send again and add to FPending while this loop
    // runs.
    auto pending = std::move(FPending);
    FPending.clear();
    for (const TBytes& f : pending) Complete(f);
}

void TMemoryPort::Complete(const TBytes& frame)
{
    // The send is reported complete before the responder runs, so a reply it injects comes after
    // the end of its request's send.
    SendCompleted();
    if (Responder) Responder(*this, frame);
}

// Clears the flag before the base class finalizes, so that completions still queued do not reach
// into the port.
void TMemoryPort::InternalFinalize()
{
    *FAlive = false;
    TVfhMcPort::InternalFinalize();
}

} // namespace Vek::Testing
