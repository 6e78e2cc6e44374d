/*
 * Grants exclusive use of a target to one owner at a time. Requests sit in two structures: a tree
 * by id, through which Release finds them, and a linked queue on the target's lock, which keeps
 * arrival order. The lock's Count is the number of its owner's requests granted or being granted;
 * when it reaches zero, the lock passes to the owner of the oldest request left, or is removed if
 * none is left.
 */
#include "Frameworks/Hardware/Conventional/Management/Locks.h"

#include <vector>

namespace Vek {

int TVfhMcLockRequestTree::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    // The ids are compared, not subtracted: the difference of two 64-bit ids need not fit the int
    // result.
    const uint64_t a = *static_cast<const uint64_t*>(key);
    const uint64_t b = static_cast<const TVfhMcLockRequest*>(node)->Id;
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::unique_ptr<TVfcAvlTreeNode> TVfhMcLockRequestTree::CreateNode(TVfcAvlKey, const void*)
{
    VFC_ASSERT(false); // requests are made by the lock manager and added whole
    return nullptr;
}

int TVfhMcLockTree::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    return ComparePointers(key, static_cast<const TVfhMcLock*>(node)->Target);
}

std::unique_ptr<TVfcAvlTreeNode> TVfhMcLockTree::CreateNode(TVfcAvlKey key, const void*)
{
    auto lock = std::make_unique<TVfhMcLock>();
    lock->Target = key;
    return lock;
}

const void* TVfhMcLockManager::OwnerOf(const void* target) const
{
    auto* lock = static_cast<TVfhMcLock*>(FLocks.Find(target));
    return lock ? lock->Owner : nullptr;
}

void TVfhMcLockManager::Grant(TVfhMcLockRequest* request)
{
    // The handler may release its own request: it is freed only afterwards.
    request->Handler(request->Id);
    if (request->GrantState == vfhLockReleasedWhileGranting)
        delete request;
    else
        request->GrantState = vfhLockGranted;
}

void TVfhMcLockManager::Request(const void* target, const void* owner, TVfhMcLockGrantHandler handler, uint64_t& id)
{
    VFC_ASSERT(FManager->IsWorkerThread());
    bool created = false;
    auto* lock = static_cast<TVfhMcLock*>(FLocks.FindOrAdd(target, 1, created));

    auto request = std::make_unique<TVfhMcLockRequest>();
    request->Id = ++FCounter;
    request->Lock = lock;
    request->Owner = owner;
    request->Handler = std::move(handler);
    TVfhMcLockRequest* raw = request.get();
    std::unique_ptr<TVfcAvlTreeNode> node(request.release());
    VFC_ASSERT(FRequests.TryAddNode(&raw->Id, node, 1));
    raw->Prev = lock->Last;
    if (lock->Last)
        lock->Last->Next = raw;
    else
        lock->First = raw;
    lock->Last = raw;

    // Written before Grant, because the handler runs inside this call and may release through the
    // caller's variable.
    id = raw->Id;

    // A holder's further request passes over those waiting. Queued behind them it would wait for a
    // lock that its own owner holds.
    if (created || lock->Owner == owner) {
        ++lock->Count;
        lock->Owner = owner;
        raw->GrantState = vfhLockBeingGranted;
        Grant(raw);
    }
}

void TVfhMcLockManager::Release(uint64_t id)
{
    if (id == 0) return;
    std::unique_ptr<TVfcAvlTreeNode> node;
    if (!FRequests.Extract(&id, node)) return;
    auto* request = static_cast<TVfhMcLockRequest*>(node.release());
    TVfhMcLock* lock = request->Lock;

    // Out of the queue at once.
    if (request->Prev)
        request->Prev->Next = request->Next;
    else
        lock->First = request->Next;
    if (request->Next)
        request->Next->Prev = request->Prev;
    else
        lock->Last = request->Prev;
    request->Prev = request->Next = nullptr;
    // A waiting request of another owner never counted.
    const bool counted = request->Owner == lock->Owner && request->GrantState != vfhLockWaiting;
    if (counted) --lock->Count;
    // Grant or the batch loop below still uses this request, so it is marked here and deleted
    // there.
    if (request->GrantState == vfhLockBeingGranted)
        request->GrantState = vfhLockReleasedWhileGranting;
    else
        delete request;

    if (lock->Count != 0) return;
    if (!lock->First) {
        FLocks.Remove(lock->Target);
        return;
    }
    // The owner of the oldest waiting request gets every request it has queued.
    const void* owner = lock->First->Owner;
    lock->Owner = owner;
    // The whole batch is marked and counted before a handler runs, so one that releases its own
    // request cannot bring Count to zero while others of the batch are pending. With Job1, Job3,
    // Job1 queued, Count becomes 2 and Job3 stays waiting.
    std::vector<TVfhMcLockRequest*> granted;
    for (TVfhMcLockRequest* r = lock->First; r; r = r->Next) {
        if (r->Owner != owner) continue;
        VFC_ASSERT(r->GrantState == vfhLockWaiting);
        r->GrantState = vfhLockBeingGranted;
        ++lock->Count;
        granted.push_back(r);
    }
    // A handler may release later requests of the batch: those are marked and
    // freed here instead of being granted.
    for (TVfhMcLockRequest* r : granted) {
        if (r->GrantState == vfhLockBeingGranted)
            Grant(r);
        else
            delete r;
    }
}

} // namespace Vek
