#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "Frameworks/Core/Containers/Lists.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Lazily created singletons, freed at program exit in reverse order of creation.
//
// A slot is one pointer-sized global per singleton class: nil (not created),
// 1 (being created by some thread) or the instance.

using TVfcSingletonSlot = std::atomic<void*>;
using TVfcSingletonDestroy = void (*)(void* instance);

// The registry of created singletons. The program has one (freed at exit);
// tests make their own to watch teardown.
class TVfcSingletonManager {
public:
    TVfcSingletonManager() = default;
    ~TVfcSingletonManager();
    TVfcSingletonManager(const TVfcSingletonManager&) = delete;
    TVfcSingletonManager& operator=(const TVfcSingletonManager&) = delete;

    // The program's manager, created on first use; FreeSingletons runs at exit.
    static TVfcSingletonManager* Instance();

    // Lock-free; any thread.
    void Register(TVfcSingletonSlot& slot, TVfcSingletonDestroy destroy);
    // Last registered first: clears each slot, then destroys what it held.
    void FreeSingletons() noexcept;

private:
    struct TEntry {
        TEntry* Next;
        TVfcSingletonSlot* Slot;
        TVfcSingletonDestroy Destroy;
    };
    TVfcIntrusiveList FEntries = TVfcIntrusiveList::Init(offsetof(TEntry, Next));
};

// Claims the slot and runs `create` when it is empty; answers whether this call
// created the instance. Spins (yielding) while another thread is creating. A
// creator that raises returns the slot to nil, so a later request retries. A
// creator must not ask for its own singleton.
bool TryCreateSingleton(TVfcSingletonSlot& slot, void* (*create)(void* context), void* context);

// The instance in the slot, created on first use and registered with `manager`
// (the program's by default) for destruction.
template <class T, class Create>
T* EnsureSingleton(TVfcSingletonSlot& slot, Create&& create, TVfcSingletonManager* manager = nullptr)
{
    void* current = slot.load(std::memory_order_acquire);
    if (current && current != reinterpret_cast<void*>(1)) return static_cast<T*>(current);
    using TCreate = std::remove_reference_t<Create>;
    auto thunk = [](void* ctx) -> void* { return static_cast<T*>((*static_cast<TCreate*>(ctx))()); };
    if (TryCreateSingleton(slot, thunk, &create))
        (manager ? manager : TVfcSingletonManager::Instance())
            ->Register(slot, [](void* p) { delete static_cast<T*>(p); });
    return static_cast<T*>(slot.load(std::memory_order_acquire));
}

template <class T>
T* EnsureSingleton(TVfcSingletonSlot& slot)
{
    return EnsureSingleton<T>(slot, [] { return new T(); });
}

// ---------------------------------------------------------------------------
// Process singletons: one state shared by every object of the class in the
// process. The shared block holds a reference count (one per live object)
// followed by GetSharedSize bytes of zero-filled class data. The first object
// gets Attach(data, created = true), later ones Attach(data, false); the last
// one to leave gets Detach(last = true) and the block is freed.
//
// The program is one module, so the block is found by name in a process-wide
// table; the name is the one a named mapping would carry.

class TVfcProcessSingleton : public TObject {
    VEK_CLASS_IN(TVfcProcessSingleton, TObject, "Vek.Core.Rtl.Synchronization")
public:
    TVfcProcessSingleton() = default;
    ~TVfcProcessSingleton() override;
    TVfcProcessSingleton(const TVfcProcessSingleton&) = delete;
    TVfcProcessSingleton& operator=(const TVfcProcessSingleton&) = delete;

    // Finds or creates the shared block and attaches to it. On failure raises
    // unless TolerateOpenFailure, in which case the object lives without shared
    // data. Called once, right after construction (GetProcessSingleton does).
    void OpenShared();
    // Leaves the block (Detach, freeing it when last). Idempotent. Descendants
    // whose Detach uses their own members call it first in their destructor.
    void Release() noexcept;

    // Address of the class data in the shared block; nil when none.
    void* SharedData() const noexcept;
    std::string MappingName() const;

    virtual bool TolerateOpenFailure() const { return false; }
    virtual size_t GetSharedSize() const = 0;
    virtual void Attach(void* data, bool created);
    virtual void Detach(bool last);

protected:
    // Test seam: simulates the failure of the system calls that create the block.
    virtual bool InjectOpenFailure() const { return false; }

private:
    struct TSharedBlock;
    TSharedBlock* FShared = nullptr;
};

// "Local\<qualified class name>.<process id as 8 upper-case hex digits>".
std::string ProcessSingletonMappingName(std::string_view qualifiedClassName, uint32_t processId);
// "<unit>.<class>", or the class name alone when the class names no unit.
std::string QualifiedClassName(const ClassInfo& info);

template <class T>
T* GetProcessSingleton(TVfcSingletonSlot& slot, TVfcSingletonManager* manager = nullptr)
{
    void* current = slot.load(std::memory_order_acquire);
    if (current && current != reinterpret_cast<void*>(1)) return static_cast<T*>(current);
    auto create = [] {
        auto* object = new T();
        try {
            object->OpenShared();
        } catch (...) {
            delete object;
            throw;
        }
        return object;
    };
    auto thunk = [](void* ctx) -> void* { return static_cast<T*>((*static_cast<decltype(create)*>(ctx))()); };
    if (TryCreateSingleton(slot, thunk, &create))
        (manager ? manager : TVfcSingletonManager::Instance())->Register(slot, [](void* p) {
            auto* object = static_cast<T*>(p);
            object->Release();
            delete object;
        });
    return static_cast<T*>(slot.load(std::memory_order_acquire));
}

} // namespace Vek
