/*
 * Runs request and reply exchanges over ports that several connections may share. A task claims
 * its connection, which then queues at the port; Schedule has the frame built and sends it once
 * the medium is idle, SendCompleted lets the task start its reply timer, and DeliverFrame hands a
 * received frame to the current task. Finished passes the connection to the next waiting task and
 * frees the medium. Ready frames from Transmit have a queue of their own, served first. Ending a
 * task can lead back into this code, so the order of state changes around such calls matters.
 */
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Rtl/Parsing.h"
#include "Frameworks/Hardware/Conventional/Management/Locks.h"

namespace Vek {

namespace {

// Uses the steady clock because Pick subtracts two readings, and a change of the wall clock would
// distort the result.
int64_t SteadyNanoseconds() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void RegisterLocalConnectionClasses()
{
    // Job progress follows device request/reply exchanges.
    TVfhMcJobManager::RegisterTaskClass(TVfhMcProtocolTask::StaticClassInfo());
}

std::string SystemErrorText(int code)
{
    // The text may lie in this buffer, so it is copied into the returned string before the buffer
    // goes out of scope.
    char buffer[256];
    // GNU strerror_r answers the text (not always in the buffer).
    return ::strerror_r(code, buffer, sizeof buffer);
}

// ---------------------------------------------------------------------------
// Protocols

TVfhMcProtocol::~TVfhMcProtocol()
{
    // The connection's destructor clears FConnection before it deletes its protocols, so a pointer
    // still set here means the object was freed by someone else.
    if (FConnection) LogMessage(2, std::string("Protocol freed while bound: ") + ClassName());
}

bool TVfhMcProtocolCommand::IsNetworkLink() const { return Connection() && Connection()->IsNetworkLink(); }

void TVfhMcProtocolCommand::SendFrame(const uint8_t* payload, uint32_t length)
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection) return;
    // Goes in as the room in FBuffer and comes back as the length used. The buffer is a member
    // because the pending frame only points at it until the port sends.
    uint32_t frameLength = sizeof FBuffer;
    if (!connection->Transport()->Wrap(payload, length, FBuffer, frameLength, TVfhMcProtocolTransport::wkReadyFrame))
        return;
    connection->Transmit(TVfhMcFrame{FBuffer, frameLength});
}

uint32_t TVfhMcProtocolCommand::GetMaxPayload() const { return Connection()->Transport()->GetMaxPayload(); }

// Rounds up to whole items per packet and whole packets. With a payload limit of 100, a header of
// 4 and items of 10 bytes, 9 items fit, so 20 items need (20 + 8) / 9 = 3 packets. No items give 0
// packets.
uint32_t TVfhMcProtocolCommand::GetPacketCount(uint32_t headerBytes, uint32_t itemBytes, uint32_t totalItems) const
{
    const uint32_t max = GetMaxPayload();
    VFC_ASSERT(itemBytes > 0 && max > headerBytes);
    const uint32_t perPacket = (max - headerBytes) / itemBytes;
    VFC_ASSERT(perPacket > 0);
    return (totalItems + perPacket - 1) / perPacket;
}

void TVfhMcProtocolTransport::DeliverFrame(const uint8_t* frame, uint32_t frameLength, const uint8_t* data,
                                           uint32_t dataLength, TRouting routing)
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection) return;
    // Comes before the routing, so a frame that no task takes still counts as activity.
    connection->NotifyActivity();
    const TVfhMcReply reply{data, dataLength, frame, frameLength};
    TVfhMcProtocolTask* task = connection->CurrentTask();
    switch (routing) {
    case rtReplyOrMessage:
        // Without a task, or when the task declines the frame, it is handled as a message; under
        // rtReply such a frame is dropped.
        if (!task || !task->ReplyReceived(reply)) connection->Command()->HandleMessage(reply);
        break;
    case rtMessage:
        connection->Command()->HandleMessage(reply);
        break;
    case rtReply:
        if (task) task->ReplyReceived(reply);
        break;
    }
}

void TVfhMcProtocolTransport::SendFrame(const TVfhMcFrame& frame)
{
    if (TVfhMcConnectionLocal* connection = Connection()) connection->Transmit(frame);
}

bool TVfhMcProtocolTransport::GetCurrentRequest(TVfhMcRequest& request) const
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection || !connection->CurrentTask()) return false;
    request = connection->CurrentTask()->Request();
    return true;
}

// ---------------------------------------------------------------------------
// Local connection

TVfhMcConnectionLocal::TVfhMcConnectionLocal(TVfhMcPort* port, TVfhMcDevice* device,
                                             TVfhMcProtocolTransport* transport, TVfhMcProtocolCommand* command,
                                             uint32_t watchdogMs, uint32_t replyTimeoutMs, bool outgoing)
    : TVfhMcConnection(device, watchdogMs), FOutgoing(outgoing), FPort(port), FCommand(command),
      FTransport(transport), FReplyTimeoutMs(replyTimeoutMs)
{
    VFC_ASSERT(port && port->IsAlive());
    VFC_ASSERT(transport && !transport->FConnection);
    VFC_ASSERT(command && !command->FConnection);
    transport->FConnection = this;
    command->FConnection = this;
}

TVfhMcConnectionLocal::~TVfhMcConnectionLocal()
{
    FTransport->FConnection = nullptr;
    FCommand->FConnection = nullptr;
    delete FTransport;
    delete FCommand;
}

void TVfhMcConnectionLocal::InternalInitialize()
{
    TVfhMcConnection::InternalInitialize();
    // Both protocol objects are attached before the port learns of the connection, because
    // AddConnection asks the transport for its identity and may open the port, which can start
    // sending at once.
    FTransport->Attach();
    FCommand->Attach();
    FPort->AddConnection(this);
}

void TVfhMcConnectionLocal::InternalFinalize()
{
    // The port lets go first, while the current task is still set. Schedule asserts that a
    // connection picked from the request queue has a task, so the queue entry must not outlast
    // FCurrentTask.
    FPort->RemoveConnection(this);
    FCurrentTask = nullptr;
    FWaitingTasks.clear();
    FPendingFrame = {};
    FCommand->Detach();
    FTransport->Detach();
    TVfhMcConnection::InternalFinalize();
}

void TVfhMcConnectionLocal::PostChanged() { TVfhMcEvent::Post<TVfhMcEventConnectionChanged>(this); }

void TVfhMcConnectionLocal::SetOutgoing(bool outgoing)
{
    if (FOutgoing == outgoing) return;
    FOutgoing = outgoing;
    PostChanged();
}

void TVfhMcConnectionLocal::SetActive(bool active)
{
    if (FActive == active) return;
    FActive = active;
    PostChanged();
}

bool TVfhMcConnectionLocal::AcceptIncoming(bool outgoing)
{
    SetOutgoing(outgoing);
    return true;
}

void TVfhMcConnectionLocal::Transmit(const TVfhMcFrame& frame)
{
    if (!FPort->IsActiveOrActivating() || !FOutgoing) return;
    // A connection has room for one ready frame. A newer one replaces a frame still waiting and
    // keeps its place in line, so the connection stands in FSendQueue at most once and only the
    // latest content goes out.
    const bool wasPending = FPendingFrame.Data != nullptr;
    FPendingFrame = frame;
    if (wasPending) return;
    FPort->FSendQueue.push_back(this);
    FPort->Schedule();
}

void TVfhMcConnectionLocal::EnumerateAll(TVfhMcManager* manager, const ClassInfo& transportClass,
                                         const std::function<void(TVfhMcConnectionLocal*)>& visit)
{
    VFC_ASSERT(manager->IsWorkerThread());
    TVfhMcObjectInternal* found = manager->FindInternal(TVfhMcPortManager::StaticClassInfo());
    if (!found) return;
    for (TVfhMcObjectExternalOwned* owned : static_cast<TVfhMcPortManager*>(found)->Objects()) {
        auto* port = static_cast<TVfhMcPort*>(owned);
        // A copy, because a visitor that adds or removes connections would invalidate the port's
        // own list during the loop.
        const auto connections = port->Connections();
        for (TVfhMcConnectionLocal* c : connections)
            if (c->Transport()->InheritsFrom(transportClass)) visit(c);
    }
}

// ---------------------------------------------------------------------------
// Protocol task

TVfhMcProtocolTask::TVfhMcProtocolTask(TVfhMcConnectionLocal* connection) : TVfhMcConnectionTask(connection)
{
    VFC_ASSERT(connection->State() == vfhMcObjectAlive || connection->State() == vfhMcObjectNew);
    // The request points into this task's own buffers, so SetPayload need only fill FPayload and
    // set the length, and the request must not outlive the task.
    FRequest.Payload = FPayload;
    FRequest.Frame = FFrame;
}

TVfhMcProtocolTask::TVfhMcProtocolTask(TVfhMcProtocolCommand* command)
    : TVfhMcProtocolTask(command ? command->Connection() : nullptr)
{
}

TVfhMcProtocolCommand* TVfhMcProtocolTask::GetProtocol() const
{
    return LocalConnection() ? LocalConnection()->Command() : nullptr;
}

uint32_t TVfhMcProtocolTask::GetReplyTimeout() { return LocalConnection() ? LocalConnection()->ReplyTimeout() : 0; }

void TVfhMcProtocolTask::SetPayload(const uint8_t* data, uint32_t length)
{
    VFC_ASSERT(length <= sizeof FPayload);
    std::memcpy(FPayload, data, length);
    FRequest.PayloadLength = length;
}

TVfhMcLogArg TVfhMcProtocolTask::DeviceReference() const
{
    char buffer[16];
    const auto* connection = LocalConnection();
    std::snprintf(buffer, sizeof buffer, "%08X", connection ? connection->Device()->ReferenceId() : 0u);
    return TVfhMcLogArg(std::string(buffer));
}

// A connection carries one exchange at a time. The first task becomes the current one and is
// submitted; later ones wait in order of arrival until Finished promotes them.
void TVfhMcProtocolTask::ClaimSlot()
{
    TVfhMcConnectionLocal* connection = LocalConnection();
    if (TVfhMcProtocolTask* current = connection->FCurrentTask) {
        // Only a task without the device lock shares the connection with a
        // job that holds it; two lock holders never meet here.
        VFC_ASSERT(FWithoutDeviceLock || current->FWithoutDeviceLock || !connection->FWaitingTasks.empty());
        connection->FWaitingTasks.push_back(this);
        return;
    }
    VFC_ASSERT(connection->FWaitingTasks.empty());
    connection->FCurrentTask = this;
    Submit();
}

void TVfhMcProtocolTask::Executing()
{
    TVfhMcConnectionLocal* connection = LocalConnection();
    if (!connection) {
        Fail(vfhErrNotSendable, {"Port is inactive"});
        return;
    }
    TVfhMcDevice* device = connection->Device();
    // When the lock is already held or not wanted, none is requested here, so Finished has no lock
    // of this task to release.
    if (FWithoutDeviceLock || HoldsLock(device)) {
        ClaimSlot();
        return;
    }
    LogArgs({"Locking device: ", DeviceReference()}, VfhLogOrdinary);
    FJob->JobManager()->LockManager()->Request(
        device, FJob->RootTask(),
        [this](uint64_t id) {
            // Stored before ClaimSlot, because the task may fail inside that call, and Finished
            // releases the lock by this number.
            FLockId = id;
            LogArgs({"Device locked: ", DeviceReference()}, VfhLogOrdinary);
            ClaimSlot();
        },
        FLockId);
}

void TVfhMcProtocolTask::Submit()
{
    FPhase = vfhPhaseQueued;
    TVfhMcConnectionLocal* connection = LocalConnection();
    TVfhMcPort* port = connection->Port();
    // This check and the next run on retries too, since the port may have closed or the direction
    // changed while the task was waiting.
    if (!port->IsActiveOrActivating()) {
        Fail(vfhErrNotSendable, {"Port is inactive"});
        return;
    }
    if (!connection->Outgoing()) {
        Fail(vfhErrNotSendable, {"Outgoing transfer not accepted"});
        return;
    }
    if (port->MediumHolder() == connection) {
        // A retry on a line held for this request: go first.
        port->ReleaseMedium(connection);
        // The front place lets the retry go before requests that other connections queued during
        // the wait.
        port->PushRequestFront(connection);
    } else {
        port->AppendRequest(connection);
    }
    port->Schedule();
}

// Schedule calls this when the medium is free. The verdict is left alone when the frame is ready;
// a failure is only reported through it, and Schedule then sets the task's state.
void TVfhMcProtocolTask::PrepareRequest(uint8_t& verdict)
{
    uint32_t length = sizeof FFrame;
    if (!SendRequest(FFrame, length)) {
        Log("Request cannot be prepared", VfhLogError);
        FError = vfhErrNotSendable;
        verdict = vfhTaskFailed;
        return;
    }
    FRequest.FrameLength = length;
}

// Builds the frame but sends nothing: the port does that after PrepareRequest. frameLength is the
// room on entry and the length used on return.
bool TVfhMcProtocolTask::SendRequest(uint8_t* frame, uint32_t& frameLength)
{
    return LocalConnection()->Transport()->Wrap(FRequest.Payload, FRequest.PayloadLength, frame, frameLength,
                                                TVfhMcProtocolTransport::wkRequest);
}

void TVfhMcProtocolTask::RequestSent()
{
    FPhase = vfhPhaseIdle;
    // A try count below 1 means no reply is awaited, so the task is done as soon as its frame has
    // left.
    if (GetTryCount() < 1) {
        SetState(vfhTaskSucceeded);
        return;
    }
    Log("Request sent. Waiting for reply");
    // The due time is in units of 100 nanoseconds, negative for a delay from now: 500 ms gives
    // -5,000,000. Widening to 64 bits before the sign and the product keeps an unsigned timeout
    // from wrapping.
    const int error =
        FReplyTimer.Start(0, false, -int64_t(GetReplyTimeout()) * 10000, [this] { TimeoutElapsed(); });
    if (error) {
        LogOSError(error);
        FError = vfhErrTimerFailure;
        SetState(vfhTaskFailed);
        return;
    }
    FPhase = vfhPhaseWaiting;
}

bool TVfhMcProtocolTask::ReplyReceived(const TVfhMcReply& reply)
{
    // Only a waiting task takes a frame; one that comes early, late or empty is left to the caller
    // to route.
    if (FPhase != vfhPhaseWaiting || reply.DataLength == 0) return false;
    if (IsExpectedReply(reply)) {
        const uint32_t minimum = GetMinReplyLength();
        if (reply.DataLength < minimum) {
            Fail(vfhErrBadReply,
                 {"Reply packet too short. Expected at least: ", minimum, ", received: ", reply.DataLength});
            return true;
        }
        // Set before ProcessReply, so a further frame or an AcceptReply call arriving from inside
        // it is not taken as a second answer.
        FPhase = vfhPhaseAccepted;
        if (ProcessReply(reply))
            ReplySucceeded();
        else
            ReplyRejected();
        return true;
    }
    std::string reason;
    // Tested only after the expected reply. A frame that is neither leaves the timer running, and
    // the task goes on waiting.
    if (IsRefusal(reply, reason)) {
        Fail(vfhErrRefusal, {"Reply is fail. Reason: ", reason});
        return true;
    }
    return false;
}

void TVfhMcProtocolTask::ReplyRejected()
{
    FError = vfhErrBadReply;
    SetState(vfhTaskFailed);
}

void TVfhMcProtocolTask::ReplySucceeded() { SetState(vfhTaskSucceeded); }

void TVfhMcProtocolTask::TimeoutElapsed()
{
    FPhase = vfhPhaseIdle;
    // The try count includes the first sending. With 3 tries, the first and second timeouts submit
    // the request again and the third fails the task.
    ++FTimeouts;
    if (static_cast<int>(FTimeouts) < GetTryCount()) {
        Log("Timeout exhausted. Retrying", VfhLogRetry);
        Submit();
    } else {
        Fail(vfhErrTimeout, {"Timeout exhausted"});
    }
}

void TVfhMcProtocolTask::Resend(std::string_view reason)
{
    // A queued request will go out anyway. In other phases the timer is stopped first, so the old
    // sending cannot time out the new one. FTimeouts stays as it is, so a resend costs no try.
    if (FPhase == vfhPhaseQueued) return;
    FReplyTimer.Cancel(false);
    FPhase = vfhPhaseIdle;
    Log(std::string("Resending request. Reason: ") + std::string(reason));
    Submit();
}

// Ends the exchange as a success without a reply frame and without ProcessReply; outside the
// waiting phase it does nothing.
void TVfhMcProtocolTask::AcceptReply()
{
    if (FPhase != vfhPhaseWaiting) return;
    FPhase = vfhPhaseAccepted;
    ReplySucceeded();
}

void TVfhMcProtocolTask::Fail(TVfhMcProtocolError code, std::initializer_list<TVfhMcLogArg> values)
{
    // Set before the state changes, so whoever reacts to the failure finds the code in place.
    FError = code;
    LogArgs(values, VfhLogError);
    SetState(vfhTaskFailed);
}

void TVfhMcProtocolTask::Resetting(TVfhMcTaskState previous)
{
    // A task that is run again gets its full number of tries.
    FTimeouts = 0;
    FError = vfhErrNone;
    TVfhMcConnectionTask::Resetting(previous);
}

void TVfhMcProtocolTask::Finished()
{
    TVfhMcConnectionLocal* connection = LocalConnection();
    if (connection && connection->FCurrentTask == this) {
        // The next waiting request takes the connection at once (whatever
        // the port's scheduling starts meanwhile queues behind it) and goes
        // out between the exchanges of the job that holds the device.
        TVfhMcProtocolTask* next = nullptr;
        if (!connection->FWaitingTasks.empty()) {
            next = connection->FWaitingTasks.front();
            connection->FWaitingTasks.pop_front();
        }
        connection->FCurrentTask = next;
        TVfhMcPort* port = connection->Port();
        if (port->MediumHolder() == connection) {
            port->ReleaseMedium(connection);
            port->Schedule();
        } else {
            // Takes out a request that has not been sent. The next task makes its own entry when
            // it is submitted below.
            port->UnlinkRequest(connection);
        }
        // Schedule may end other tasks and let their jobs go on, so the next task is submitted
        // only if it still has the connection and has not been submitted meanwhile.
        if (next && connection->FCurrentTask == next && next->FPhase == vfhPhaseIdle) next->Submit();
    } else if (connection) {
        std::erase(connection->FWaitingTasks, this);
    }
    FReplyTimer.Cancel(false);
    FPhase = vfhPhaseIdle;
    // Swapped for 0 first, so the lock is released once even if releasing it leads back here.
    if (const uint64_t id = std::exchange(FLockId, 0); id && FJob) {
        FJob->JobManager()->LockManager()->Release(id);
        LogArgs({"Device unlocked: ", DeviceReference()}, VfhLogOrdinary);
    }
}

void TVfhMcProtocolTask::Detach()
{
    // Closed first, because the timer's callback holds a plain pointer to this task.
    FReplyTimer.Close();
    TVfhMcConnectionTask::Detach();
}

// ---------------------------------------------------------------------------
// Port parsers

TVfhMcPortParser::TVfhMcPortParser(TVfhMcPort* port) : FPort(port)
{
    VFC_ASSERT(port);
    // Inserted at the front, so the newest parser is fed first.
    port->FParsers.insert(port->FParsers.begin(), this);
}

TVfhMcPortParser::~TVfhMcPortParser() { std::erase(FPort->FParsers, this); }

namespace {

// Forgets what the framer holds of a frame; true when it held some.
bool DropPending(TVfcParserMhdf* framer)
{
    if (!framer) return false;
    const bool pending = framer->Pending();
    framer->Reset();
    return pending;
}

} // namespace

bool TVfhMcPortParser::DropPartialFrame() { return DropPending(Framer()); }

bool TVfhMcConnectionParser::DropPartialFrame() { return DropPending(Framer()); }

std::vector<uint8_t> TVfhMcPortParser::TakePartialFrame()
{
    TVfcParserMhdf* framer = Framer();
    if (!framer) return {};
    // A view into the framer's storage, so the bytes are copied before Reset discards them.
    const std::span<const uint8_t> pending = framer->PendingBytes();
    std::vector<uint8_t> bytes(pending.begin(), pending.end());
    framer->Reset();
    return bytes;
}

void TVfhMcPortParser::CheckAccept(TVfhMcProtocolTransport* transport, bool& accept)
{
    FPort->AcceptFrame(transport->Connection(), accept);
}

TVfhMcProtocolTransport* TVfhMcPortParser::FindTransport(TVfhMcDevice* device, const ClassInfo& transportClass,
                                                         const void* argument)
{
    if (!device) return nullptr;
    for (TVfhMcConnection* c : device->Connections()) {
        auto* local = c->Is<TVfhMcConnectionLocal>() ? static_cast<TVfhMcConnectionLocal*>(c) : nullptr;
        // A device may have connections of other kinds or on other ports. Only an active local one
        // on this port counts, and the first match wins.
        if (!local || local->Port() != FPort || !local->Active()) continue;
        if (local->Transport()->InheritsFrom(transportClass) && local->Transport()->Matches(this, argument))
            return local->Transport();
    }
    return nullptr;
}

TVfhMcProtocolTransport* TVfhMcPortParser::FindUnidentified(const ClassInfo& transportClass)
{
    // RecomputeActive activates at most one connection without identity, and none while the port
    // has one with identity; then the answer is null.
    for (TVfhMcConnectionLocal* c : FPort->Connections())
        if (c->Active() && !c->Transport()->HasIdentity() && c->Transport()->InheritsFrom(transportClass))
            return c->Transport();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Ports

TVfhMcPortManager::TVfhMcPortManager(TVfhMcManager* manager) : TVfhMcObjectExternalManager(manager)
{
    FDeviceManager = FindOrCreateObject<TVfhMcDeviceManager>();
}

TVfhMcPort::TVfhMcPort(TVfhMcManager* manager) : TVfhMcObjectExternalOwned(manager) {}

TVfhMcPort::~TVfhMcPort() = default;

TVfhMcObjectExternalManager* TVfhMcPort::AcquireManagerObject() { return FindOrCreateObject<TVfhMcPortManager>(); }

void TVfhMcPort::Activate()
{
    if (FPortState != vfhPortInactive) return;
    FTimer.Cancel(false);
    FPortState = vfhPortActivating;
    try {
        Open();
    } catch (const std::exception& e) {
        // A medium that raises while opening is deactivated like one that failed.
        if (FPortState == vfhPortActivating) Deactivate(e.what());
        return;
    }
    // Open may have ended in Deactivate without raising, for instance through FailWithOSError.
    // Going on would mark a closed port as active.
    if (FPortState != vfhPortActivating) return;
    FPortState = vfhPortActive;
    TVfhMcEvent::Post<TVfhMcEventPortActivated>(this);
    // Requests and frames are accepted while the port is activating, but only an active port
    // sends, so what has gathered goes out now.
    Schedule();
}

void TVfhMcPort::FailWithOSError(int code)
{
    LogOSError(code, ClassName());
    Deactivate(SystemErrorText(code), code);
}

void TVfhMcPort::ClosePort(int code)
{
    // Cancelled even when the port is already inactive, because the timer may be counting down to
    // a reactivation.
    FTimer.Cancel(false);
    if (FPortState == vfhPortInactive) return;
    Close();
    FMediumState = vfhMediumIdle;
    FPortState = vfhPortInactive;
    TVfhMcEvent::Post<TVfhMcEventPortDeactivated>(this, std::string(), code);
}

void TVfhMcPort::Deactivate(std::string_view text, int code)
{
    ClosePort(code);
    // Transmit takes a set pending frame as proof that the connection is queued. If the frames
    // outlived the queue, later ones would never be sent.
    for (TVfhMcConnectionLocal* c : FSendQueue) c->FPendingFrame = {};
    FSendQueue.clear();
    const std::string reason(text);
    // The hold is given up before the task fails, so Finished finds no medium to release.
    if (TVfhMcConnectionLocal* holder = std::exchange(FHolder, nullptr))
        if (TVfhMcProtocolTask* task = holder->FCurrentTask)
            task->Fail(vfhErrPortDeactivated, {"Port deactivated \"", reason, "\""});
    // Each entry leaves the queue before its task fails, because the failure can change the queue;
    // the front is read afresh on each turn.
    while (!FRequestQueue.empty()) {
        TVfhMcConnectionLocal* c = FRequestQueue.front();
        FRequestQueue.pop_front();
        if (TVfhMcProtocolTask* task = c->FCurrentTask)
            task->Fail(vfhErrPortDeactivated, {"Port deactivated \"", reason, "\""});
    }
    // Failing the tasks may have let their jobs go on; whatever they queued
    // met an inactive port and failed at once.
    if (FPortState == vfhPortInactive && !FConnections.empty())
        FTimer.Start(FReactivationMs, false, -int64_t(FReactivationMs) * 10000, [this] { Activate(); });
}

void TVfhMcPort::AddConnection(TVfhMcConnectionLocal* connection)
{
    // The newest connection stands first, and RecomputeActive goes by that order. Activate then
    // opens the port if it is inactive and otherwise returns at once.
    FConnections.insert(FConnections.begin(), connection);
    RecomputeActive();
    Activate();
}

void TVfhMcPort::RecomputeActive()
{
    // Connections with identity are left as they are. Of the others only the first may be active,
    // and only if no connection here has an identity: of three without one, the newest is active,
    // and adding one with identity turns it off.
    const bool anyIdentity = std::any_of(FConnections.begin(), FConnections.end(),
                                         [](TVfhMcConnectionLocal* c) { return c->Transport()->HasIdentity(); });
    bool first = true;
    for (TVfhMcConnectionLocal* c : FConnections) {
        if (c->Transport()->HasIdentity()) continue;
        c->SetActive(first && !anyIdentity);
        first = false;
    }
}

void TVfhMcPort::RemoveConnection(TVfhMcConnectionLocal* connection)
{
    std::erase(FConnections, connection);
    if (connection->FPendingFrame.Data) connection->FPendingFrame = {};
    std::erase(FSendQueue, connection);
    std::erase(FRequestQueue, connection);
    if (FHolder == connection) {
        FHolder = nullptr;
        // The request is still being sent, so the medium is not idle yet. This state makes
        // SendCompleted skip RequestSent, as there is no longer a task to tell.
        if (FMediumState == vfhMediumRequest) FMediumState = vfhMediumRequestGone;
    }
    // The gap was counted for this connection. Forgetting it also keeps a later object at the same
    // address from inheriting the wait.
    if (FLastSender == connection) {
        FLastSender = nullptr;
        FTimer.Cancel(false);
    }
    if (!FConnections.empty()) {
        RecomputeActive();
        Schedule();
    } else {
        // Without connections the port closes and, unlike in Deactivate, no reactivation is
        // started.
        ClosePort();
    }
}

void TVfhMcPort::AppendRequest(TVfhMcConnectionLocal* connection)
{
    // One entry is enough, since it stands for whatever task is current when the connection's turn
    // comes.
    if (std::find(FRequestQueue.begin(), FRequestQueue.end(), connection) == FRequestQueue.end())
        FRequestQueue.push_back(connection);
}

void TVfhMcPort::PushRequestFront(TVfhMcConnectionLocal* connection)
{
    std::erase(FRequestQueue, connection);
    FRequestQueue.push_front(connection);
}

void TVfhMcPort::UnlinkRequest(TVfhMcConnectionLocal* connection) { std::erase(FRequestQueue, connection); }

void TVfhMcPort::ReleaseMedium(TVfhMcConnectionLocal* connection)
{
    if (FHolder != connection) return;
    FHolder = nullptr;
    if (FMediumState == vfhMediumRequest) FMediumState = vfhMediumRequestGone;
}

TVfhMcConnectionLocal* TVfhMcPort::Pick(std::deque<TVfhMcConnectionLocal*>& queue, int64_t& wait)
{
    if (queue.empty()) return nullptr;
    TVfhMcConnectionLocal* c = queue.front();
    queue.pop_front();
    // The minimum gap applies only to two sends in a row by the same connection.
    if (c != FLastSender) return c;
    const int64_t gap = c->Command()->GetMinimumGap(c);
    if (gap <= 0) return c;
    const int64_t elapsed = (SteadyNanoseconds() - FLastSendTime) / 100'000; // 100-microsecond units
    if (elapsed >= gap) return c;
    // The connection keeps the front place, and the one behind it, if there is one, overtakes.
    // Otherwise the caller learns the time left: a gap of 50 with 20 elapsed leaves 30 units, or 3
    // ms.
    queue.push_front(c);
    if (queue.size() > 1) {
        TVfhMcConnectionLocal* next = queue[1];
        queue.erase(queue.begin() + 1);
        return next;
    }
    wait = gap - elapsed;
    return nullptr;
}

void TVfhMcPort::Schedule()
{
    if (FPortState != vfhPortActive || FMediumState != vfhMediumIdle) return;
    int64_t sendWait = -1, requestWait = -1;
    // Ready frames go before requests, even while a holder waits for its reply, since only the
    // request branch looks at FHolder.
    if (TVfhMcConnectionLocal* c = Pick(FSendQueue, sendWait)) {
        const TVfhMcFrame frame = std::exchange(c->FPendingFrame, TVfhMcFrame{});
        FMediumState = vfhMediumReadyFrame;
        FLastSender = c;
        FTimer.Cancel(false);
        Send(frame.Data, frame.Length, c);
        return;
    }
    if (!FHolder) {
        while (TVfhMcConnectionLocal* c = Pick(FRequestQueue, requestWait)) {
            TVfhMcProtocolTask* task = c->FCurrentTask;
            VFC_ASSERT(task);
            // A verdict of 1 means send; 2 to 4 are taken as the state to give the task, and the
            // loop tries the next connection.
            uint8_t verdict = 1;
            task->PrepareRequest(verdict);
            if (verdict == 1) {
                FHolder = c;
                FMediumState = vfhMediumRequest;
                FLastSender = c;
                FTimer.Cancel(false);
                Send(task->Request().Frame, task->Request().FrameLength, c);
                return;
            }
            VFC_ASSERT(verdict >= 2 && verdict <= 4);
            task->SetState(static_cast<TVfhMcTaskState>(verdict));
            // Ending the task may have let its job start the medium already.
            if (FPortState != vfhPortActive || FMediumState != vfhMediumIdle || FHolder) return;
        }
    }
    // One unit is 100 microseconds, or 1000 timer steps of 100 nanoseconds, so a wait of 30 gives
    // -30,000. If both are still -1, nothing is held back and no timer starts.
    const int64_t wait = requestWait >= 0 ? requestWait : sendWait;
    if (wait >= 0) FTimer.Start(0, false, -wait * 1000, [this] { Schedule(); });
}

void TVfhMcPort::SendCompleted()
{
    // Taken when the sending ends, so the minimum gap runs from there.
    FLastSendTime = SteadyNanoseconds();
    if (FMediumState == vfhMediumRequest) {
        VFC_ASSERT(FHolder && FHolder->FCurrentTask);
        TVfhMcProtocolTask* task = FHolder->FCurrentTask;
        // Cleared before RequestSent, so such a medium can carry other requests while this one
        // waits for its reply.
        if (ReleasesMediumAfterSend()) FHolder = nullptr;
        task->RequestSent();
    }
    // Idle only now: a Schedule call made inside RequestSent returns without effect, and the one
    // below serves what was queued there.
    FMediumState = vfhMediumIdle;
    Schedule();
}

void TVfhMcPort::Dispatch(const uint8_t* data, size_t length)
{
    // A parser may go away while the block is fed (its last transport detached).
    const std::vector<TVfhMcPortParser*> parsers = FParsers;
    // Runs over the copy, so a parser added meanwhile gets only later blocks.
    for (TVfhMcPortParser* p : parsers)
        if (std::find(FParsers.begin(), FParsers.end(), p) != FParsers.end()) p->Feed(data, length);
}

void TVfhMcPort::DropPartialFrames()
{
    for (TVfhMcPortParser* p : FParsers)
        if (p->DropPartialFrame()) ++FPartialFramesDropped;
}

void TVfhMcPort::InternalFinalize()
{
    // By now the connections must have removed themselves, which also clears their queue entries
    // and any hold on the medium.
    VFC_ASSERT(!FHolder);
    VFC_ASSERT(FConnections.empty());
    VFC_ASSERT(FParsers.empty());
    VFC_ASSERT(FSendQueue.empty() && FRequestQueue.empty());
    ClosePort();
    FTimer.Close();
    TVfhMcObjectExternalOwned::InternalFinalize();
}

void TVfhMcPort::CollectDependents(TVfhMcExternalArray& items)
{
    // Names the connections as dependents of the port; the asserts in InternalFinalize count on
    // their being gone first.
    items.insert(items.end(), FConnections.begin(), FConnections.end());
}

} // namespace Vek
