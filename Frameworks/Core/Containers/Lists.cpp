/*
 * Pushes, pops, appends and detaches items on a singly linked chain whose links sit inside the
 * items. The plain functions work on Head directly and the atomic ones go through an atomic_ref to
 * the same field, so both see one chain. Pushes go in front, so a pushed chain reads newest first
 * until TakeAllReversed turns it round.
 */
#include "Frameworks/Core/Containers/Lists.h"

#include <mutex>

namespace Vek {

void* TVfcIntrusiveList::Push(void* item) noexcept
{
    void* old = Head;
    LinkOf(item) = old;
    Head = item;
    return old;
}

void* TVfcIntrusiveList::PushAtomic(void* item) noexcept
{
    auto head = AtomicHead();
    void* old = head.load(std::memory_order_relaxed);
    do {
        // A failed exchange loads the current head into old, so the link must be written again on
        // every try. It is stored before the exchange, whose release half publishes it.
        LinkOf(item) = old;
    } while (!head.compare_exchange_weak(old, item, std::memory_order_acq_rel, std::memory_order_relaxed));
    return old;
}

void* TVfcIntrusiveList::Pop() noexcept
{
    void* item = Head;
    if (item) {
        Head = LinkOf(item);
        LinkOf(item) = nullptr;
    }
    return item;
}

namespace {
// Poppers are serialised: with one popper at a time an item cannot be popped
// and pushed back between reading its link and the compare-exchange, so the
// exchange never installs a stale link. Pushers stay lock-free.
std::mutex& PopMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

void* TVfcIntrusiveList::PopAtomic() noexcept
{
    std::lock_guard lock(PopMutex());
    auto head = AtomicHead();
    void* item = head.load(std::memory_order_acquire);
    while (item) {
        void* next = std::atomic_ref<void*>(LinkOf(item)).load(std::memory_order_relaxed);
        if (head.compare_exchange_weak(item, next, std::memory_order_acq_rel, std::memory_order_acquire)) break;
    }
    return item;
}

void* TVfcIntrusiveList::TakeAll() noexcept
{
    void* chain = Head;
    Head = nullptr;
    return chain;
}

void* TVfcIntrusiveList::TakeAllAtomic() noexcept
{
    return AtomicHead().exchange(nullptr, std::memory_order_acq_rel);
}

void* TVfcIntrusiveList::TakeAllReversed() noexcept
{
    void* item = TakeAllAtomic();
    void* reversed = nullptr;
    while (item) {
        // Read first, because the link is overwritten next. Items 3, 2, 1 give 3, then 2 3, then 1
        // 2 3.
        void* next = LinkOf(item);
        LinkOf(item) = reversed;
        reversed = item;
        item = next;
    }
    return reversed;
}

void TVfcIntrusiveList::Append(void* item) noexcept
{
    // slot is the address of a link, so an empty list needs no special case: Head itself is the
    // nil link.
    void** slot = &Head;
    while (*slot) slot = &LinkOf(*slot);
    *slot = item;
}

void TVfcIntrusiveList::Remove(void* item) noexcept
{
    for (void** slot = &Head; *slot; slot = &LinkOf(*slot))
        if (*slot == item) {
            *slot = LinkOf(item);
            LinkOf(item) = nullptr;
            return;
        }
}

} // namespace Vek
