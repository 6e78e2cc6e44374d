#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Frameworks/Hardware/Conventional/Management/Connections.h"

namespace Vek {

class TVfcParserMhdf;

// A local connection binds a device to a port of this computer (a serial line
// or a UDP socket) through a frame transport and a command protocol. The port
// is the shared medium: it queues the connections that want to send, sends one
// frame at a time, and feeds what it receives to the transports' parsers.

inline constexpr uint32_t VfhMcFrameBufferSize = 9217;

// A ready frame: referenced, not copied, until the medium's Send copies it.
struct TVfhMcFrame {
    const uint8_t* Data = nullptr;
    uint32_t Length = 0;
};

// A received frame: the payload the transport took out of it, and the frame as
// the framer delivered it; both valid only during the call.
struct TVfhMcReply {
    const uint8_t* Data = nullptr;
    uint32_t DataLength = 0;
    const uint8_t* Frame = nullptr;
    uint32_t FrameLength = 0;
};

struct TVfhMcRequest {
    uint8_t* Payload = nullptr;
    uint32_t PayloadLength = 0;
    uint8_t* Frame = nullptr;
    uint32_t FrameLength = 0;
};

class TVfhMcPort;
class TVfhMcPortParser;
class TVfhMcConnectionParser;
class TVfhMcConnectionLocal;
class TVfhMcProtocolTask;

// ---------------------------------------------------------------------------
// Protocols

class TVfhMcProtocol : public TObject {
    VEK_CLASS_IN(TVfhMcProtocol, TObject, "Vek.Hardware.Management.Connections.Local")
public:
    TVfhMcProtocol() = default;
    ~TVfhMcProtocol() override;
    TVfhMcProtocol(const TVfhMcProtocol&) = delete;
    TVfhMcProtocol& operator=(const TVfhMcProtocol&) = delete;

    TVfhMcConnectionLocal* Connection() const noexcept { return FConnection; }
    virtual void Detach() {}
    virtual void Attach() {}

private:
    friend class TVfhMcConnectionLocal;
    TVfhMcConnectionLocal* FConnection = nullptr;
};

class TVfhMcProtocolCommand : public TVfhMcProtocol {
    VEK_CLASS_IN(TVfhMcProtocolCommand, TVfhMcProtocol, "Vek.Hardware.Management.Connections.Local")
public:
    // In units of 100 microseconds; 0 keeps no gap.
    virtual int64_t GetMinimumGap(TVfhMcConnectionLocal*) { return 0; }
    // A frame that is no reply to the current request.
    virtual void HandleMessage(const TVfhMcReply& reply) = 0;
    bool IsNetworkLink() const;

    // Wraps the payload as a ready frame into the protocol's own buffer and
    // transmits it; nothing is sent when the transport cannot wrap yet.
    void SendFrame(const uint8_t* payload, uint32_t length);
    uint32_t GetMaxPayload() const;
    // Packets needed for `totalItems` when each carries (max payload - header) div item bytes.
    uint32_t GetPacketCount(uint32_t headerBytes, uint32_t itemBytes, uint32_t totalItems) const;

private:
    uint8_t FBuffer[VfhMcFrameBufferSize];
};

class TVfhMcProtocolTransport : public TVfhMcProtocol {
    VEK_CLASS_IN(TVfhMcProtocolTransport, TVfhMcProtocol, "Vek.Hardware.Management.Connections.Local")
public:
    enum TWrapKind : uint8_t { wkReadyFrame = 0, wkRequest = 1 };
    enum TRouting : uint8_t { rtReplyOrMessage = 0, rtMessage = 1, rtReply = 2 };

    virtual bool Matches(TVfhMcPortParser*, const void*) { return true; }
    virtual std::unique_ptr<TVfhMcConnectionParser> CreateConnectionParser() = 0;
    virtual uint32_t GetMaxPayload() const = 0;
    // The transport recognises its device's frames by address or serial.
    virtual bool HasIdentity() const { return true; }
    // `frameLength` holds the buffer's capacity on entry. False when no frame
    // can be built yet (no address or key learned).
    virtual bool Wrap(const uint8_t* payload, uint32_t payloadLength, uint8_t* frame, uint32_t& frameLength,
                      TWrapKind kind) = 0;

    // Worker: routes a received frame to the current task or the command protocol.
    void DeliverFrame(const uint8_t* frame, uint32_t frameLength, const uint8_t* data, uint32_t dataLength,
                      TRouting routing);
    void SendFrame(const TVfhMcFrame& frame);
    bool GetCurrentRequest(TVfhMcRequest& request) const;
};

// ---------------------------------------------------------------------------
// Local connection

class TVfhMcConnectionLocal : public TVfhMcConnection {
    VEK_CLASS_IN(TVfhMcConnectionLocal, TVfhMcConnection, "Vek.Hardware.Management.Connections.Local")
public:
    // Owner thread. The connection owns both protocols.
    TVfhMcConnectionLocal(TVfhMcPort* port, TVfhMcDevice* device, TVfhMcProtocolTransport* transport,
                          TVfhMcProtocolCommand* command, uint32_t watchdogMs, uint32_t replyTimeoutMs,
                          bool outgoing);
    ~TVfhMcConnectionLocal() override;

    virtual bool IsNetworkLink() const = 0;
    // Called by the transport for every frame accepted for the connection.
    virtual bool AcceptIncoming(bool outgoing);

    // Queues a ready frame (an acknowledgement) on the port; dropped without a
    // word unless the port is activating or active and outgoing is allowed.
    void Transmit(const TVfhMcFrame& frame);
    // Worker: every local connection of the manager whose transport inherits from the class.
    static void EnumerateAll(TVfhMcManager* manager, const ClassInfo& transportClass,
                             const std::function<void(TVfhMcConnectionLocal*)>& visit);

    TVfhMcPort* Port() const noexcept { return FPort; }
    TVfhMcProtocolTransport* Transport() const noexcept { return FTransport; }
    TVfhMcProtocolCommand* Command() const noexcept { return FCommand; }
    TVfhMcProtocolTask* CurrentTask() const noexcept { return FCurrentTask; }
    bool Active() const noexcept { return FActive; }
    bool Outgoing() const noexcept { return FOutgoing; }
    uint32_t ReplyTimeout() const noexcept { return FReplyTimeoutMs; }
    // Before registration (tests and callers with their own link timing).
    void SetReplyTimeout(uint32_t ms) noexcept { FReplyTimeoutMs = ms; }

    void InternalInitialize() override;
    void InternalFinalize() override;

protected:
    void SetOutgoing(bool outgoing);
    // Stores the flag without an event; answers whether it changed.
    bool ExchangeOutgoing(bool outgoing) noexcept
    {
        const bool changed = FOutgoing != outgoing;
        FOutgoing = outgoing;
        return changed;
    }
    void SetActive(bool active);
    virtual void PostChanged();

private:
    friend class TVfhMcPort;
    friend class TVfhMcProtocolTask;

    TVfhMcProtocolTask* FCurrentTask = nullptr;
    // Tasks that found another request of the connection on the way: a task
    // that goes without the device lock, or one that met such a task. Each
    // gets the connection when the current request ends, oldest first.
    std::deque<TVfhMcProtocolTask*> FWaitingTasks;
    TVfhMcFrame FPendingFrame;
    bool FActive = true;
    bool FOutgoing;
    TVfhMcPort* FPort;
    TVfhMcProtocolCommand* FCommand;
    TVfhMcProtocolTransport* FTransport;
    uint32_t FReplyTimeoutMs;
};

class TVfhMcEventConnectionChanged : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventConnectionChanged, TVfhMcEventExternal, "Vek.Hardware.Management.Connections.Local")
public:
    explicit TVfhMcEventConnectionChanged(TVfhMcConnectionLocal* connection)
        : TVfhMcEventExternal(connection), Active(connection->Active()), Outgoing(connection->Outgoing()) {}
    TVfhMcConnectionLocal* Connection() const noexcept { return static_cast<TVfhMcConnectionLocal*>(Target()); }
    bool Active;
    bool Outgoing;
};

// ---------------------------------------------------------------------------
// Protocol task: one request/reply exchange.

enum TVfhMcProtocolError : uint8_t {
    vfhErrPortDeactivated = 0,
    vfhErrNotSendable = 1,
    vfhErrTimerFailure = 3,
    vfhErrRefusal = 4,
    vfhErrBadReply = 5,
    vfhErrTimeout = 6,
    vfhErrNone = 0xFF,
};

enum TVfhMcProtocolPhase : uint8_t {
    vfhPhaseIdle = 0,
    vfhPhaseQueued = 1,
    vfhPhaseWaiting = 2,
    vfhPhaseAccepted = 3,
};

class TVfhMcProtocolTask : public TVfhMcConnectionTask {
    VEK_CLASS_IN(TVfhMcProtocolTask, TVfhMcConnectionTask, "Vek.Hardware.Management.Connections.Local")
public:
    explicit TVfhMcProtocolTask(TVfhMcConnectionLocal* connection);
    explicit TVfhMcProtocolTask(TVfhMcProtocolCommand* command);

    bool IsExchange() const noexcept override { return true; }
    TVfhMcProtocolError ErrorCode() const noexcept { return FError; }
    TVfhMcProtocolPhase Phase() const noexcept { return FPhase; }
    const TVfhMcRequest& Request() const noexcept { return FRequest; }
    TVfhMcConnectionLocal* LocalConnection() const noexcept
    {
        return static_cast<TVfhMcConnectionLocal*>(Connection());
    }
    TVfhMcProtocolCommand* GetProtocol() const;

    virtual uint32_t GetMinReplyLength() { return 1; }
    virtual uint32_t GetReplyTimeout();
    virtual bool ReplyReceived(const TVfhMcReply& reply);
    // Called by the port just before sending (verdict 1 on entry): subclasses
    // fill the payload and call this, which builds the frame.
    virtual void PrepareRequest(uint8_t& verdict);
    virtual bool SendRequest(uint8_t* frame, uint32_t& frameLength);
    virtual bool IsRefusal(const TVfhMcReply&, std::string&) { return false; }
    virtual bool IsExpectedReply(const TVfhMcReply&) { return false; }
    virtual void ReplyRejected();
    virtual bool ProcessReply(const TVfhMcReply&) { return true; }
    virtual void ReplySucceeded();
    virtual void TimeoutElapsed();
    virtual int GetTryCount() { return 3; }

    // Before the task runs: its request goes out without taking the device
    // lock, so it need not wait for a job that holds the device; it still
    // waits for the connection's current request to end, never cutting into
    // another exchange.
    void SetWithoutDeviceLock(bool value) noexcept { FWithoutDeviceLock = value; }
    bool WithoutDeviceLock() const noexcept { return FWithoutDeviceLock; }

    // From the port's send completion.
    void RequestSent();
    void Fail(TVfhMcProtocolError code, std::initializer_list<TVfhMcLogArg> values);
    void Resend(std::string_view reason);
    void AcceptReply();

    void Detach() override;

protected:
    void SetPayload(const uint8_t* data, uint32_t length);
    uint8_t* PayloadBuffer() noexcept { return FPayload; }
    void SetPayloadLength(uint32_t length) noexcept { FRequest.PayloadLength = length; }

    void Executing() override;
    void Resetting(TVfhMcTaskState previous) override;
    void Finished() override;

private:
    // Makes the task the connection's current one and submits its request,
    // or queues it behind the current one.
    void ClaimSlot();
    void Submit();
    TVfhMcLogArg DeviceReference() const;

    uint8_t FPayload[VfhMcFrameBufferSize];
    uint8_t FFrame[VfhMcFrameBufferSize];
    uint64_t FLockId = 0;
    TVfhMcProtocolError FError = vfhErrNone;
    TVfhMcRequest FRequest;
    TVfcWaitableTimer FReplyTimer;
    TVfhMcProtocolPhase FPhase = vfhPhaseIdle;
    uint32_t FTimeouts = 0;
    bool FWithoutDeviceLock = false;
};

// ---------------------------------------------------------------------------
// Ports

enum TVfhMcPortState : uint8_t {
    vfhPortInactive = 0,
    vfhPortActivating = 1,
    vfhPortActive = 2,
};

enum TVfhMcMediumState : uint8_t {
    vfhMediumIdle = 0,
    vfhMediumRequest = 1,
    vfhMediumReadyFrame = 2,
    vfhMediumRequestGone = 3,
};

// One per transport family and port: cuts the received bytes into frames.
class TVfhMcPortParser {
public:
    explicit TVfhMcPortParser(TVfhMcPort* port);
    virtual ~TVfhMcPortParser();
    TVfhMcPortParser(const TVfhMcPortParser&) = delete;
    TVfhMcPortParser& operator=(const TVfhMcPortParser&) = delete;

    TVfhMcPort* Port() const noexcept { return FPort; }
    virtual void Feed(const uint8_t* data, size_t length) = 0;
    // Forgets a partly received frame; true when there was one.
    bool DropPartialFrame();
    // Hands over the bytes of a partly received frame and forgets them, so a
    // port whose sources interleave keeps each source's own; feeding them back
    // resumes that frame.
    std::vector<uint8_t> TakePartialFrame();

    void CheckAccept(TVfhMcProtocolTransport* transport, bool& accept);
    TVfhMcProtocolTransport* FindTransport(TVfhMcDevice* device, const ClassInfo& transportClass, const void* argument);
    TVfhMcProtocolTransport* FindUnidentified(const ClassInfo& transportClass);

protected:
    // The framer that cuts the received bytes; nil for parsers that keep no
    // partial frames.
    virtual TVfcParserMhdf* Framer() { return nullptr; }

private:
    TVfhMcPort* FPort;
};

// The parser of a byte stream that belongs to one connection (an accepted TCP socket).
class TVfhMcConnectionParser {
public:
    virtual ~TVfhMcConnectionParser() = default;
    virtual void Feed(const uint8_t* data, size_t length) = 0;
    // Forgets a partly received frame; true when there was one.
    bool DropPartialFrame();

protected:
    // The framer that cuts the stream; nil for parsers that keep no partial frames.
    virtual TVfcParserMhdf* Framer() { return nullptr; }
};

// A pause this long inside a frame means the rest is not coming: a line
// drops what it holds of the frame then (a serial line waits longer still
// at low rates). Virtual lines carried over a network (socat, ser2net, a
// device's own TCP stream) pause well over 100 ms inside a frame, so the
// limit is long enough for them; a stray half frame still costs no more
// than the retry it spoils.
inline constexpr uint32_t VfhMcPartialFrameSilenceMs = 250;

class TVfhMcPortManager : public TVfhMcObjectExternalManager {
    VEK_CLASS_IN(TVfhMcPortManager, TVfhMcObjectExternalManager, "Vek.Hardware.Management.Connections.Local")
public:
    explicit TVfhMcPortManager(TVfhMcManager* manager);
    TVfhMcDeviceManager* DeviceManager() const noexcept { return FDeviceManager; }

private:
    TVfhMcDeviceManager* FDeviceManager;
};

class TVfhMcPort : public TVfhMcObjectExternalOwned {
    VEK_CLASS_IN(TVfhMcPort, TVfhMcObjectExternalOwned, "Vek.Hardware.Management.Connections.Local")
public:
    explicit TVfhMcPort(TVfhMcManager* manager);
    ~TVfhMcPort() override;

    void Activate();
    void FailWithOSError(int code);
    // `code` is the system error behind it, 0 when there is none.
    void Deactivate(std::string_view text, int code = 0);
    void Schedule();
    void SendCompleted();
    // Hands a received block to every parser, newest first.
    void Dispatch(const uint8_t* data, size_t length);
    // The parsers forget what they hold of a frame whose rest is not coming
    // (the datagram ended, the line fell silent, another source speaks).
    void DropPartialFrames();
    // Worker: how many partly received frames were dropped so far.
    uint32_t PartialFramesDropped() const noexcept { return FPartialFramesDropped; }

    void AddConnection(TVfhMcConnectionLocal* connection);
    void RemoveConnection(TVfhMcConnectionLocal* connection);

    // Request queue operations of protocol tasks.
    void AppendRequest(TVfhMcConnectionLocal* connection);
    void PushRequestFront(TVfhMcConnectionLocal* connection);
    void UnlinkRequest(TVfhMcConnectionLocal* connection);
    // Frees the medium held by the connection; a request still being sent is marked gone.
    void ReleaseMedium(TVfhMcConnectionLocal* connection);

    TVfhMcPortState PortState() const noexcept { return FPortState; }
    TVfhMcMediumState MediumState() const noexcept { return FMediumState; }
    TVfhMcConnectionLocal* MediumHolder() const noexcept { return FHolder; }
    // Newest first.
    const std::vector<TVfhMcConnectionLocal*>& Connections() const noexcept { return FConnections; }
    const std::vector<TVfhMcPortParser*>& Parsers() const noexcept { return FParsers; }
    bool IsActiveOrActivating() const noexcept { return FPortState != vfhPortInactive; }

    // Reactivation after a failure: first after the interval, then every interval.
    void SetReactivationInterval(uint32_t ms) noexcept { FReactivationMs = ms; }
    uint32_t ReactivationInterval() const noexcept { return FReactivationMs; }

    void InternalFinalize() override;
    void CollectDependents(TVfhMcExternalArray& items) override;

protected:
    TVfhMcObjectExternalManager* AcquireManagerObject() override;
    // A partial frame held outside the port's parsers (a bound stream's) was dropped.
    void CountPartialFrameDropped() noexcept { ++FPartialFramesDropped; }

    // On failure they call FailWithOSError or Deactivate.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void AcceptFrame(TVfhMcConnectionLocal*, bool&) {}
    // Starts a transmission; its completion calls SendCompleted.
    virtual void Send(const uint8_t* frame, uint32_t length, TVfhMcConnectionLocal* connection) = 0;
    virtual bool ReleasesMediumAfterSend() const = 0;

private:
    friend class TVfhMcPortParser;
    friend class TVfhMcConnectionLocal;

    // The deactivation event carries the system error that closed the port.
    void ClosePort(int code = 0);
    void RecomputeActive();
    TVfhMcConnectionLocal* Pick(std::deque<TVfhMcConnectionLocal*>& queue, int64_t& wait);

    TVfhMcConnectionLocal* FHolder = nullptr;
    std::vector<TVfhMcConnectionLocal*> FConnections;
    TVfhMcConnectionLocal* FLastSender = nullptr;
    int64_t FLastSendTime = 0;
    std::deque<TVfhMcConnectionLocal*> FSendQueue;
    std::deque<TVfhMcConnectionLocal*> FRequestQueue;
    std::vector<TVfhMcPortParser*> FParsers;
    TVfhMcPortState FPortState = vfhPortInactive;
    TVfcWaitableTimer FTimer;
    TVfhMcMediumState FMediumState = vfhMediumIdle;
    uint32_t FReactivationMs = 10000;
    uint32_t FPartialFramesDropped = 0;
};

class TVfhMcEventPortActivated : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventPortActivated, TVfhMcEventExternal, "Vek.Hardware.Management.Connections.Local")
public:
    using TVfhMcEventExternal::TVfhMcEventExternal;
};

class TVfhMcEventPortDeactivated : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventPortDeactivated, TVfhMcEventExternal, "Vek.Hardware.Management.Connections.Local")
public:
    TVfhMcEventPortDeactivated(TVfhMcPort* port, std::string text, int code = 0)
        : TVfhMcEventExternal(port), Text(std::move(text)), Code(code) {}
    std::string Text;
    // The system error that closed the port (the line vanished, the far end
    // hung up); 0 when it was closed on purpose or for no system reason.
    int Code;
};

// The system's text for an error code.
std::string SystemErrorText(int code);

// Start-up registration of this unit's classes with the process-wide registries
// (the job manager times protocol tasks for progress).
void RegisterLocalConnectionClasses();

} // namespace Vek
