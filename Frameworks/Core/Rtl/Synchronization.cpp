/*
 * Creates singletons on demand through atomic slots, frees them at program exit, and keeps named,
 * reference-counted blocks shared by the objects of a class. TryCreateSingleton decides which
 * thread creates; the instance is then registered with a TVfcSingletonManager, which destroys it
 * later. The program's own manager sits in a slot of the same kind and is torn down by an atexit
 * handler. TVfcProcessSingleton objects find their block by name in one table, whose mutex guards
 * lookup, creation and the reference count. OpenShared takes a reference and Release gives it
 * back.
 */
#include "Frameworks/Core/Rtl/Synchronization.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"

namespace Vek {

namespace {

// The templates in the header compare slots with the same literal 1, so the two must stay equal.
void* const CreatingMark = reinterpret_cast<void*>(1);

TVfcSingletonSlot ManagerSlot{nullptr};

void FreeProgramSingletons()
{
    void* manager = ManagerSlot.exchange(nullptr, std::memory_order_acq_rel);
    if (manager && manager != CreatingMark) {
        auto* m = static_cast<TVfcSingletonManager*>(manager);
        // The destructor calls FreeSingletons as well; by then the list has been drained.
        m->FreeSingletons();
        delete m;
    }
}

} // namespace

// ---------------------------------------------------------------------------

bool TryCreateSingleton(TVfcSingletonSlot& slot, void* (*create)(void* context), void* context)
{
    for (;;) {
        // Reset on each pass, because a failed exchange overwrites it with the value found: the
        // mark means wait, anything else means an instance exists.
        void* expected = nullptr;
        if (slot.compare_exchange_strong(expected, CreatingMark, std::memory_order_acq_rel)) break;
        if (expected != CreatingMark) return false;
        std::this_thread::yield();
    }
    void* instance;
    try {
        instance = create(context);
    } catch (...) {
        // Emptying the slot also releases threads spinning above, one of which then claims it and
        // runs its own creator.
        slot.exchange(nullptr, std::memory_order_acq_rel);
        throw;
    }
    // Publishes the finished object: the release here pairs with the acquire loads of readers,
    // which therefore see it fully constructed.
    slot.exchange(instance, std::memory_order_acq_rel);
    return true;
}

TVfcSingletonManager::~TVfcSingletonManager() { FreeSingletons(); }

TVfcSingletonManager* TVfcSingletonManager::Instance()
{
    void* current = ManagerSlot.load(std::memory_order_acquire);
    if (current && current != CreatingMark) return static_cast<TVfcSingletonManager*>(current);
    auto create = [](void*) -> void* { return new TVfcSingletonManager(); };
    // Only the call that created the manager registers the handler, so racing first uses do not
    // register it twice.
    if (TryCreateSingleton(ManagerSlot, create, nullptr)) std::atexit(FreeProgramSingletons);
    return static_cast<TVfcSingletonManager*>(ManagerSlot.load(std::memory_order_acquire));
}

void TVfcSingletonManager::Register(TVfcSingletonSlot& slot, TVfcSingletonDestroy destroy)
{
    // The entry belongs to the list until FreeSingletons deletes it. The slot is kept by address
    // and must outlive the manager.
    FEntries.PushAtomic(new TEntry{nullptr, &slot, destroy});
}

void TVfcSingletonManager::FreeSingletons() noexcept
{
    // Taken one at a time: a destructor may still create (and register) another
    // singleton, which is then freed in turn.
    while (auto* entry = static_cast<TEntry*>(FEntries.PopAtomic())) {
        // Cleared before destruction, so code run by the destructor finds an empty slot rather
        // than a dying object.
        void* instance = entry->Slot->exchange(nullptr, std::memory_order_acq_rel);
        if (instance && instance != CreatingMark) {
            try {
                entry->Destroy(instance);
            } catch (const std::exception& e) {
                LogMessage(2, std::string("Singleton destruction failed: ") + e.what());
            }
        }
        delete entry;
    }
}

// ---------------------------------------------------------------------------

struct TVfcProcessSingleton::TSharedBlock {
    std::atomic<int32_t> Count{0};
    std::string Name;
    void* Data = nullptr;
};

namespace {

// The process's named shared blocks. A mutex stands in for the name lookup and
// creation that the system would serialise.
std::recursive_mutex& SharedTableMutex()
{
    static std::recursive_mutex m;
    return m;
}
std::map<std::string, void*>& SharedTable()
{
    static auto* table = new std::map<std::string, void*>(); // outlives every singleton
    return *table;
}

} // namespace

std::string QualifiedClassName(const ClassInfo& info)
{
    std::string name = info.UnitName();
    if (!name.empty()) name += '.';
    return name + info.Name();
}

std::string ProcessSingletonMappingName(std::string_view qualifiedClassName, uint32_t processId)
{
    // Eight hex digits and the terminating zero; 0x1A4 is padded to "000001A4".
    char pid[9];
    std::snprintf(pid, sizeof pid, "%08X", processId);
    return "Local\\" + std::string(qualifiedClassName) + "." + pid;
}

std::string TVfcProcessSingleton::MappingName() const
{
    return ProcessSingletonMappingName(QualifiedClassName(GetClassInfo()), static_cast<uint32_t>(::getpid()));
}

TVfcProcessSingleton::~TVfcProcessSingleton() { Release(); }

void TVfcProcessSingleton::Attach(void*, bool) {}
void TVfcProcessSingleton::Detach(bool) {}

void* TVfcProcessSingleton::SharedData() const noexcept { return FShared ? FShared->Data : nullptr; }

void TVfcProcessSingleton::OpenShared()
{
    VFC_ASSERT(!FShared);
    const std::string name = MappingName();
    // Held through the creator's Attach so that no second object attaches to a
    // block that is not initialised yet. Recursive: an Attach may open another
    // process singleton.
    std::unique_lock lock(SharedTableMutex());
    auto& table = SharedTable();
    if (auto it = table.find(name); it != table.end()) {
        FShared = static_cast<TSharedBlock*>(it->second);
        // Counted before the lock is dropped; otherwise another object's Release could free the
        // block between lookup and Attach.
        FShared->Count.fetch_add(1, std::memory_order_acq_rel);
        lock.unlock();
        Attach(FShared->Data, false);
        return;
    }
    std::unique_ptr<TSharedBlock> block;
    try {
        if (InjectOpenFailure()) throw std::bad_alloc();
        const size_t size = GetSharedSize();
        block = std::make_unique<TSharedBlock>();
        block->Name = name;
        // A size of 0 still gets one byte, so SharedData is non-null for every opened object.
        block->Data = ::operator new(size ? size : 1, std::align_val_t{alignof(std::max_align_t)});
        std::memset(block->Data, 0, size);
    } catch (const std::bad_alloc&) {
        // FShared is still null, so SharedData answers nil and Release does nothing.
        if (TolerateOpenFailure()) return;
        RaiseOSError(ENOMEM, "Process singleton " + name);
    }
    try {
        // FShared is not set yet, so a creating Attach must use its argument, not SharedData.
        Attach(block->Data, true);
    } catch (...) {
        ::operator delete(block->Data, std::align_val_t{alignof(std::max_align_t)});
        // Data is a raw pointer that the unique_ptr's deletion of the block would not free.
        // Nothing is in the table yet, so a later open starts afresh.
        throw;
    }
    block->Count.store(1, std::memory_order_release);
    table.emplace(name, block.get());
    FShared = block.release();
}

void TVfcProcessSingleton::Release() noexcept
{
    TSharedBlock* block = FShared;
    if (!block) return;
    // Makes a second call return at once; it also means SharedData is nil inside Detach.
    FShared = nullptr;
    bool last;
    {
        std::lock_guard lock(SharedTableMutex());
        // fetch_sub returns the count before the subtraction, so 1 means the last user. Erasing
        // under the same lock keeps OpenShared from finding a block about to be freed.
        last = block->Count.fetch_sub(1, std::memory_order_acq_rel) == 1;
        if (last) SharedTable().erase(block->Name);
    }
    try {
        // Reached from this class's destructor only when a descendant did not
        // release first, and then only this class's (empty) Detach can run.
        Detach(last); // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall)
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Process singleton detach failed: ") + e.what());
    }
    if (last) {
        ::operator delete(block->Data, std::align_val_t{alignof(std::max_align_t)});
        delete block;
    }
}

} // namespace Vek
