/*
 * Ties devices, their connections and the tasks on them together with plain pointers. A device
 * lists its connections, dependents and identifier nodes; a connection points back at its device
 * and lists its tasks, and a task points back at its connection, so these links have two ends to
 * keep in step. The device manager holds the identifier index, whose nodes lead from a number to a
 * device. Received frames reach a connection through NotifyActivity, and three event types stand
 * for changes in its activity.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "Frameworks/Core/Containers/AvlTrees.h"
#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/Hardware/Conventional/Management/Manager.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"

namespace Vek {

// The device (something the program talks to, found by 64-bit identifiers)
// and the connection (one way of reaching it, with an activity watchdog that
// tells the owner when the device stops answering).

class TVfhMcDevice;
class TVfhMcConnectionTask;

// A new connection starts at none. Missing is a state of its own, so a connection not yet heard
// can be told from one reported silent.
enum TVfhMcActivity : uint8_t {
    vfhActivityNone = 0,
    vfhActivityActive = 1,
    vfhActivityMissing = 2,
};

class TVfhMcConnection : public TVfhMcObjectExternal {
    VEK_CLASS_IN(TVfhMcConnection, TVfhMcObjectExternal, "Vek.Hardware.Management.Connections")
public:
    // Owner thread; the device must be alive. Watchdog 0 means none.
    TVfhMcConnection(TVfhMcDevice* device, uint32_t watchdogMs);

    TVfhMcDevice* Device() const noexcept { return FDevice; }
    TVfhMcActivity Activity() const noexcept { return FActivity; }
    uint32_t WatchdogTimeout() const noexcept { return FWatchdogMs; }
    // Returns the live list. Copy it before doing anything that may link or unlink a task, since a
    // change can invalidate the iterators.
    const std::vector<TVfhMcConnectionTask*>& Tasks() const noexcept { return FTasks; }

    // Worker: a frame was received on the connection.
    void NotifyActivity();

    void InternalInitialize() override;
    void InternalFinalize() override;

private:
    // Lets a task reach FTasks, which outsiders see only as a const list.
    friend class TVfhMcConnectionTask;
    void ArmWatchdog();
    void ActivityMissing();

    TVfhMcActivity FActivity = vfhActivityNone;
    uint32_t FWatchdogMs;
    TVfcWaitableTimer FTimer;
    // Kept apart from FTimer, which is a plain member and so exists even when the watchdog is 0.
    bool FHasTimer = false;
    TVfhMcDevice* FDevice;
    std::vector<TVfhMcConnectionTask*> FTasks;
};

// A task bound to one connection; cancelled when the connection goes away.
class TVfhMcConnectionTask : public TVfhMcTask {
    VEK_CLASS_IN(TVfhMcConnectionTask, TVfhMcTask, "Vek.Hardware.Management.Connections")
public:
    explicit TVfhMcConnectionTask(TVfhMcConnection* connection);
    TVfhMcConnection* Connection() const noexcept { return FConnection; }

    void Attach(TVfhMcJob* job) override;
    void Detach() override;

protected:
    void Cancelling(TVfhMcTaskState previous) override;

private:
    friend class TVfhMcConnection;
    void Unlink();
    TVfhMcConnection* FConnection;
    bool FLinked = false;
};

class TVfhMcDeviceIdentifierNode : public TVfcAvlTreeNode {
    VEK_CLASS_IN(TVfhMcDeviceIdentifierNode, TVfcAvlTreeNode, "Vek.Hardware.Management.Connections")
public:
    // The key of the node. Its place in the tree depends on this value, so it must not change
    // while the node is linked.
    uint64_t Identifier = 0;
};

class TVfhMcDeviceIdentifierNodeEx : public TVfhMcDeviceIdentifierNode {
    VEK_CLASS_IN(TVfhMcDeviceIdentifierNodeEx, TVfhMcDeviceIdentifierNode, "Vek.Hardware.Management.Connections")
public:
    TVfhMcDevice* Device = nullptr;
};

// Keys point at 64-bit identifiers, compared unsigned.
class TVfhMcDeviceIdentifierIndex : public TVfcAvlTree {
    VEK_CLASS_IN(TVfhMcDeviceIdentifierIndex, TVfcAvlTree, "Vek.Hardware.Management.Connections")
public:
    // Clears here and not in the base destructor: by then this class's part of the object is gone,
    // and virtual calls no longer reach its overrides.
    ~TVfhMcDeviceIdentifierIndex() override { Clear(); }

protected:
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    // Hands the new node over as a unique_ptr, so the caller owns it; the pointers in a device's
    // FIdentifiers own nothing.
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) override;
};

class TVfhMcDeviceManager : public TVfhMcObjectExternalManager {
    VEK_CLASS_IN(TVfhMcDeviceManager, TVfhMcObjectExternalManager, "Vek.Hardware.Management.Connections")
public:
    using TVfhMcObjectExternalManager::TVfhMcObjectExternalManager;
    TVfhMcDevice* FindDevice(uint64_t id) const;
    TVfhMcDevice* FindByClass(const ClassInfo& cls) const;
    TVfhMcDeviceIdentifierIndex& Index() noexcept { return FIndex; }

private:
    // Held by value, so it ends with the manager, and pointers to its nodes must not be used after
    // that.
    TVfhMcDeviceIdentifierIndex FIndex;
};

class TVfhMcDevice : public TVfhMcObjectExternalOwned {
    VEK_CLASS_IN(TVfhMcDevice, TVfhMcObjectExternalOwned, "Vek.Hardware.Management.Connections")
public:
    explicit TVfhMcDevice(TVfhMcManager* manager);

    // Worker thread. An identifier belongs to at most one device.
    void AddIdentifier(uint64_t id);
    void ChangeIdentifier(uint64_t oldId, uint64_t newId);
    void RemoveIdentifier(uint64_t id);
    std::vector<uint64_t> Identifiers() const;

    // Objects finalized with the device.
    void AddDependent(TVfhMcObjectExternal* object) { FDependents.push_back(object); }
    // Erases every equal entry, so an object added twice is gone after one call. An object that is
    // not listed is no error.
    void RemoveDependent(TVfhMcObjectExternal* object) { std::erase(FDependents, object); }
    const std::vector<TVfhMcConnection*>& Connections() const noexcept { return FConnections; }
    // The cast is unchecked and relies on AcquireManagerObject giving a TVfhMcDeviceManager.
    TVfhMcDeviceManager* DeviceManager() const { return static_cast<TVfhMcDeviceManager*>(ManagerObject()); }

    // The device's identity in job logs: a stable per-process number.
    uint32_t ReferenceId() const noexcept { return FReferenceId; }

    void InternalFinalize() override;
    void CollectDependents(TVfhMcExternalArray& items) override;

protected:
    TVfhMcObjectExternalManager* AcquireManagerObject() override;

private:
    friend class TVfhMcConnection;
    TVfhMcDeviceIdentifierNodeEx* FindOwnNode(uint64_t id) const;
    void TakeOutOfIndex(TVfhMcDeviceIdentifierNodeEx* node);

    std::vector<TVfhMcDeviceIdentifierNodeEx*> FIdentifiers;
    std::vector<TVfhMcObjectExternal*> FDependents;
    std::vector<TVfhMcConnection*> FConnections;
    // Protocol tasks print it as eight hexadecimal digits, so 26 shows as 0000001A.
    uint32_t FReferenceId;
};

// Adds no data: the class itself is the message, and receivers tell the three activity events
// apart by it.
class TVfhMcEventConnectionActivityEstablished : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventConnectionActivityEstablished, TVfhMcEventExternal, "Vek.Hardware.Management.Connections")
public:
    using TVfhMcEventExternal::TVfhMcEventExternal;
};

class TVfhMcEventConnectionActivityMissing : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventConnectionActivityMissing, TVfhMcEventExternal, "Vek.Hardware.Management.Connections")
public:
    using TVfhMcEventExternal::TVfhMcEventExternal;
};

class TVfhMcEventConnectionActivityRestore : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventConnectionActivityRestore, TVfhMcEventExternal, "Vek.Hardware.Management.Connections")
public:
    using TVfhMcEventExternal::TVfhMcEventExternal;
};

} // namespace Vek
