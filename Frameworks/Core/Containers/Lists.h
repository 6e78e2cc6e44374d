#pragma once
#include <atomic>
#include <cstddef>

namespace Vek {

struct TVfcIntrusiveListEnumerator;

// A singly linked list threaded through its items: every item reserves a
// pointer at LinkOffset for the next item. The list never allocates. Plain
// operations are for one thread; the atomic ones make the many-producers,
// one-consumer channel of the framework (PushAtomic by producers, TakeAll* by
// the consumer, which then owns the chain and may use plain operations on it).
struct TVfcIntrusiveList {
    void* Head = nullptr;
    size_t LinkOffset = 0;

    static TVfcIntrusiveList Init(size_t linkOffset) { return TVfcIntrusiveList{nullptr, linkOffset}; }

    void*& LinkOf(void* item) const noexcept
    {
        return *reinterpret_cast<void**>(static_cast<char*>(item) + LinkOffset);
    }
    bool IsEmpty() const noexcept { return AtomicHead().load(std::memory_order_acquire) == nullptr; }

    // Each answers the previous head; nil means the list was empty (the caller
    // then schedules a drain).
    void* Push(void* item) noexcept;
    void* PushAtomic(void* item) noexcept;
    // Unlinks the first item and clears its link.
    void* Pop() noexcept;
    // Safe against other poppers and pushers; the popped item's link is left as it was.
    void* PopAtomic() noexcept;
    void* TakeAll() noexcept;
    // Newest first.
    void* TakeAllAtomic() noexcept;
    // Oldest first: the chain is reversed in place after the exchange.
    void* TakeAllReversed() noexcept;
    // Stores the item (or a whole chain) in the nil link at the end.
    void Append(void* item) noexcept;
    // Unlinks the item wherever it is and clears its link; nothing when absent.
    void Remove(void* item) noexcept;

    // Deletes every item as a T, reading each link before the item goes.
    template <class T>
    void FreeAll() noexcept
    {
        void* item = TakeAll();
        while (item) {
            void* next = LinkOf(item);
            delete static_cast<T*>(item);
            item = next;
        }
    }

    TVfcIntrusiveListEnumerator GetEnumerator() noexcept;

private:
    std::atomic_ref<void*> AtomicHead() const noexcept { return std::atomic_ref<void*>(const_cast<void*&>(Head)); }
};

// Walks a list or chain from its head; Current is the item MoveNext last gave.
struct TVfcIntrusiveListEnumerator {
    void** Position;
    size_t LinkOffset;
    void* Current = nullptr;

    bool MoveNext() noexcept
    {
        Current = *Position;
        if (!Current) return false;
        Position = reinterpret_cast<void**>(static_cast<char*>(Current) + LinkOffset);
        return true;
    }
};

inline TVfcIntrusiveListEnumerator TVfcIntrusiveList::GetEnumerator() noexcept
{
    return TVfcIntrusiveListEnumerator{&Head, LinkOffset};
}

} // namespace Vek
