#pragma once
#include <cstdint>
#include <functional>

#include "Frameworks/Core/Containers/AvlTrees.h"
#include "Frameworks/Hardware/Conventional/Management/Manager.h"

namespace Vek {

// Serialises jobs on a device: a job holds a target while its lock task runs,
// requests of other jobs wait in arrival order, and requests of the job that
// already holds the target are granted at once. Worker thread only; grant
// handlers run synchronously inside Request or Release.

using TVfhMcLockGrantHandler = std::function<void(uint64_t id)>;

class TVfhMcLockRequest;

class TVfhMcLock : public TVfcAvlTreeNode {
    VEK_CLASS_IN(TVfhMcLock, TVfcAvlTreeNode, "Vek.Hardware.Management.Locks")
public:
    int Count = 0;
    TVfhMcLockRequest* First = nullptr;
    const void* Target = nullptr;
    TVfhMcLockRequest* Last = nullptr;
    const void* Owner = nullptr;
};

enum TVfhMcLockGrantState : uint8_t {
    vfhLockWaiting = 0,
    vfhLockBeingGranted = 1,
    vfhLockGranted = 2,
    vfhLockReleasedWhileGranting = 3,
};

class TVfhMcLockRequest : public TVfcAvlTreeNode {
    VEK_CLASS_IN(TVfhMcLockRequest, TVfcAvlTreeNode, "Vek.Hardware.Management.Locks")
public:
    TVfhMcLock* Lock = nullptr;
    uint64_t Id = 0;
    TVfhMcLockRequest* Prev = nullptr;
    TVfhMcLockRequest* Next = nullptr;
    const void* Owner = nullptr;
    TVfhMcLockGrantHandler Handler;
    TVfhMcLockGrantState GrantState = vfhLockWaiting;
};

class TVfhMcLockRequestTree : public TVfcAvlTree {
    VEK_CLASS_IN(TVfhMcLockRequestTree, TVfcAvlTree, "Vek.Hardware.Management.Locks")
public:
    ~TVfhMcLockRequestTree() override { Clear(); }

protected:
    // Keys point at 64-bit ids.
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) override;
};

class TVfhMcLockTree : public TVfcAvlTree {
    VEK_CLASS_IN(TVfhMcLockTree, TVfcAvlTree, "Vek.Hardware.Management.Locks")
public:
    ~TVfhMcLockTree() override { Clear(); }

protected:
    // Keys are the target addresses.
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) override;
};

class TVfhMcLockManager : public TVfhMcObjectInternal {
    VEK_CLASS_IN(TVfhMcLockManager, TVfhMcObjectInternal, "Vek.Hardware.Management.Locks")
public:
    using TVfhMcObjectInternal::TVfhMcObjectInternal;

    // Writes the new request's id to `id` before anything else; a new lock or
    // one held by the same owner grants at once (the handler runs before this
    // returns).
    void Request(const void* target, const void* owner, TVfhMcLockGrantHandler handler, uint64_t& id);
    // Releases a granted or waiting request; 0 or an unknown id does nothing.
    void Release(uint64_t id);

    bool IsLocked(const void* target) const { return FLocks.Find(target) != nullptr; }
    const void* OwnerOf(const void* target) const;

private:
    void Grant(TVfhMcLockRequest* request);

    uint64_t FCounter = 0;
    TVfhMcLockRequestTree FRequests;
    TVfhMcLockTree FLocks;
};

} // namespace Vek
