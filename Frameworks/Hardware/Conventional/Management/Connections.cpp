/*
 * Watches device connections for silence, tracks the tasks attached to them and maps numeric
 * identifiers to devices. A connection joins its device's list when initialised and, given a
 * timeout, arms a timer that NotifyActivity restarts; changes of activity are posted as events.
 * Linked tasks leave the connection's list when detached or cancelled, and finalising the
 * connection cancels the rest. An identifier node is owned by the manager's index and also listed
 * by its device, so both must change together.
 */
#include "Frameworks/Hardware/Conventional/Management/Connections.h"

#include <atomic>

#include "Frameworks/Core/Rtl/LogSink.h"

namespace Vek {

namespace {
// Atomic, so devices constructed on different threads draw different numbers until the 32-bit
// counter wraps.
std::atomic<uint32_t> NextDeviceReference{1};
} // namespace

// ---------------------------------------------------------------------------
// Connection

TVfhMcConnection::TVfhMcConnection(TVfhMcDevice* device, uint32_t watchdogMs)
    : TVfhMcObjectExternal(device ? device->Manager() : nullptr), FWatchdogMs(watchdogMs), FDevice(device)
{
    // The base initialiser runs before this check, which is why it tests device for null itself.
    VFC_ASSERT(device);
    VFC_ASSERT(device->IsAlive());
}

void TVfhMcConnection::ArmWatchdog()
{
    // A negative due time is relative, in units of 100 ns: 5000 ms becomes -50000000. Widening to
    // int64_t before multiplying matters, as a 32-bit product would wrap above 429496 ms.
    const int error = FTimer.Start(0, false, -int64_t(FWatchdogMs) * 10000, [this] { ActivityMissing(); });
    if (error) RaiseOSError(error, "SetWaitableTimer");
}

void TVfhMcConnection::InternalInitialize()
{
    TVfhMcObjectExternal::InternalInitialize();
    FDevice->FConnections.push_back(this);
    // A timeout of 0 means no watchdog: no timer is armed, and with FHasTimer unset NotifyActivity
    // returns at once.
    if (FWatchdogMs != 0) {
        FHasTimer = true;
        ArmWatchdog();
    }
}

// Does not arm the timer again, so one period of silence is reported once, until NotifyActivity
// restores the connection.
void TVfhMcConnection::ActivityMissing()
{
    FActivity = vfhActivityMissing;
    TVfhMcEvent::Post<TVfhMcEventConnectionActivityMissing>(this);
}

// Each call on a watched connection restarts the timeout, but an event is posted only when the
// activity state changes. With 5000 ms, calls at 1, 3 and 7 s post one established event and move
// the deadline to 12 s; silence until then posts missing, and the next call posts restore.
void TVfhMcConnection::NotifyActivity()
{
    if (!FHasTimer) return;
    switch (FActivity) {
    case vfhActivityNone:
        FTimer.Cancel(false);
        FActivity = vfhActivityActive;
        TVfhMcEvent::Post<TVfhMcEventConnectionActivityEstablished>(this);
        break;
    case vfhActivityActive:
        FTimer.Cancel(false);
        break;
    case vfhActivityMissing:
        FActivity = vfhActivityActive;
        TVfhMcEvent::Post<TVfhMcEventConnectionActivityRestore>(this);
        break;
    }
    ArmWatchdog();
}

void TVfhMcConnection::InternalFinalize()
{
    if (FHasTimer) {
        // In the missing state the timer has already expired and was not armed again, so there is
        // nothing to cancel.
        if (FActivity != vfhActivityMissing) FTimer.Cancel(false);
        FTimer.Close();
        FHasTimer = false;
    }
    while (!FTasks.empty()) {
        TVfhMcConnectionTask* task = FTasks.front();
        // Must come before FConnection is cleared, because Unlink erases the task through that
        // pointer; without the erase this loop would not end.
        task->Unlink();
        task->SetState(vfhTaskCancelled);
        task->FConnection = nullptr;
    }
    std::erase(FDevice->FConnections, this);
    TVfhMcObjectExternal::InternalFinalize();
}

// ---------------------------------------------------------------------------
// Connection task

TVfhMcConnectionTask::TVfhMcConnectionTask(TVfhMcConnection* connection) : FConnection(connection)
{
    VFC_ASSERT(connection);
}

void TVfhMcConnectionTask::Unlink()
{
    // Makes a repeated call harmless, for example a Detach after Cancelling.
    if (!FLinked) return;
    FLinked = false;
    if (FConnection) std::erase(FConnection->FTasks, this);
}

void TVfhMcConnectionTask::Attach(TVfhMcJob* job)
{
    TVfhMcTask::Attach(job);
    // Finalising the connection clears FConnection, and a task attached after that joins the job
    // alone.
    if (FConnection && !FLinked) {
        FConnection->FTasks.push_back(this);
        FLinked = true;
    }
}

void TVfhMcConnectionTask::Detach()
{
    Unlink();
    TVfhMcTask::Detach();
}

void TVfhMcConnectionTask::Cancelling(TVfhMcTaskState previous)
{
    Unlink();
    TVfhMcTask::Cancelling(previous);
}

// ---------------------------------------------------------------------------
// Devices

int TVfhMcDeviceIdentifierIndex::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    const uint64_t a = *static_cast<const uint64_t*>(key);
    const uint64_t b = static_cast<const TVfhMcDeviceIdentifierNode*>(node)->Identifier;
    // Compared rather than subtracted, since an unsigned difference wraps: 1 - 2 would come out as
    // a huge positive value.
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::unique_ptr<TVfcAvlTreeNode> TVfhMcDeviceIdentifierIndex::CreateNode(TVfcAvlKey key, const void*)
{
    auto node = std::make_unique<TVfhMcDeviceIdentifierNodeEx>();
    node->Identifier = *static_cast<const uint64_t*>(key);
    return node;
}

TVfhMcDevice* TVfhMcDeviceManager::FindDevice(uint64_t id) const
{
    auto* node = static_cast<TVfhMcDeviceIdentifierNodeEx*>(FIndex.Find(&id));
    return node ? node->Device : nullptr;
}

// The cast is unchecked, so cls must be TVfhMcDevice or a descendant of it.
TVfhMcDevice* TVfhMcDeviceManager::FindByClass(const ClassInfo& cls) const
{
    for (TVfhMcObjectExternalOwned* o : Objects())
        if (o->InheritsFrom(cls)) return static_cast<TVfhMcDevice*>(o);
    return nullptr;
}

TVfhMcDevice::TVfhMcDevice(TVfhMcManager* manager)
    : TVfhMcObjectExternalOwned(manager), FReferenceId(NextDeviceReference.fetch_add(1))
{
}

TVfhMcObjectExternalManager* TVfhMcDevice::AcquireManagerObject() { return FindOrCreateObject<TVfhMcDeviceManager>(); }

TVfhMcDeviceIdentifierNodeEx* TVfhMcDevice::FindOwnNode(uint64_t id) const
{
    for (TVfhMcDeviceIdentifierNodeEx* n : FIdentifiers)
        if (n->Identifier == id) return n;
    return nullptr;
}

// Leaves the node owned by no smart pointer: the caller must put it back in the index or delete
// it.
void TVfhMcDevice::TakeOutOfIndex(TVfhMcDeviceIdentifierNodeEx* node)
{
    std::unique_ptr<TVfcAvlTreeNode> extracted;
    uint64_t key = node->Identifier;
    DeviceManager()->Index().Extract(&key, extracted);
    VFC_ASSERT(extracted.get() == node);
    extracted.release(); // the device's list keeps it
}

void TVfhMcDevice::AddIdentifier(uint64_t id)
{
    VFC_ASSERT(FManager->IsWorkerThread());
    bool created = false;
    auto* node = static_cast<TVfhMcDeviceIdentifierNodeEx*>(DeviceManager()->Index().FindOrAdd(&id, 1, created));
    if (!created) return; // the identifier stays with its device
    node->Device = this;
    FIdentifiers.push_back(node);
}

void TVfhMcDevice::ChangeIdentifier(uint64_t oldId, uint64_t newId)
{
    VFC_ASSERT(FManager->IsWorkerThread());
    TVfhMcDeviceIdentifierNodeEx* node = FindOwnNode(oldId);
    if (!node) return;
    // The index is ordered by Identifier, so the node has to leave it before the key changes.
    TakeOutOfIndex(node);
    node->Identifier = newId;
    // Owns the node until the index takes it back. The pointer stays the same throughout, so
    // FIdentifiers needs no update.
    std::unique_ptr<TVfcAvlTreeNode> owned(node);
    if (DeviceManager()->Index().TryAddNode(&node->Identifier, owned, 1)) return;
    // The new identifier belongs to another device: keep the old one.
    node->Identifier = oldId;
    DeviceManager()->Index().AddNode(&node->Identifier, std::move(owned), 1);
}

void TVfhMcDevice::RemoveIdentifier(uint64_t id)
{
    VFC_ASSERT(FManager->IsWorkerThread());
    TVfhMcDeviceIdentifierNodeEx* node = FindOwnNode(id);
    // An identifier held by another device is not in this list and is left alone.
    if (!node) return;
    TakeOutOfIndex(node);
    std::erase(FIdentifiers, node);
    delete node;
}

std::vector<uint64_t> TVfhMcDevice::Identifiers() const
{
    std::vector<uint64_t> ids;
    for (auto* n : FIdentifiers) ids.push_back(n->Identifier);
    return ids;
}

// RemoveIdentifier asserts the worker thread, so a device that still has identifiers must be
// finalised there.
void TVfhMcDevice::InternalFinalize()
{
    while (!FIdentifiers.empty()) RemoveIdentifier(FIdentifiers.back()->Identifier);
    TVfhMcObjectExternalOwned::InternalFinalize();
}

void TVfhMcDevice::CollectDependents(TVfhMcExternalArray& items)
{
    items.insert(items.end(), FConnections.begin(), FConnections.end());
    items.insert(items.end(), FDependents.begin(), FDependents.end());
}

} // namespace Vek
