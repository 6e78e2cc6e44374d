#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Frameworks/Core/Rtl/BlockDescriptors.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Reference-counted objects

// Base of objects shared by several holders of one thread (script expressions
// and predicates, value editors, enumeration wrappers). A new object has count
// 0; the creator takes the first reference. Counting is deliberately plain: an
// auto object belongs to one thread.
class TVfcAutoObject : public TObject {
    VEK_CLASS_IN(TVfcAutoObject, TObject, "Vek.Core.Containers.Definitions")
public:
    TVfcAutoObject() = default;
    TVfcAutoObject(const TVfcAutoObject&) = delete;
    TVfcAutoObject& operator=(const TVfcAutoObject&) = delete;

    // Both are nil-safe. Release destroys the object when the count reaches
    // zero; an object whose count never rose is left to its creator.
    template <class T>
    static T* AddRef(T* object) noexcept
    {
        if (object) ++static_cast<TVfcAutoObject*>(object)->FRefCount;
        return object;
    }
    static void Release(TVfcAutoObject* object) noexcept
    {
        if (object && --object->FRefCount == 0) delete object;
    }

    int32_t RefCount() const noexcept { return FRefCount; }

private:
    int32_t FRefCount = 0;
};

// Holder of one reference: takes a reference when it stores an object and
// releases it when it lets go. Constructing from a raw pointer takes a new
// reference, so a freshly created object (count 0) ends up with count 1.
template <class T>
class TVfcAutoRef {
public:
    TVfcAutoRef() noexcept = default;
    TVfcAutoRef(std::nullptr_t) noexcept {}
    explicit TVfcAutoRef(T* object) noexcept : FObject(TVfcAutoObject::AddRef(object)) {}
    TVfcAutoRef(const TVfcAutoRef& other) noexcept : FObject(TVfcAutoObject::AddRef(other.FObject)) {}
    TVfcAutoRef(TVfcAutoRef&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
    template <class U>
    TVfcAutoRef(const TVfcAutoRef<U>& other) noexcept : FObject(TVfcAutoObject::AddRef(other.Get())) {}
    ~TVfcAutoRef() { TVfcAutoObject::Release(FObject); }

    TVfcAutoRef& operator=(TVfcAutoRef other) noexcept
    {
        std::swap(FObject, other.FObject);
        return *this;
    }

    void Reset(T* object = nullptr) noexcept { *this = TVfcAutoRef(object); }

    T* Get() const noexcept { return FObject; }
    T* operator->() const noexcept { return FObject; }
    T& operator*() const noexcept { return *FObject; }
    explicit operator bool() const noexcept { return FObject != nullptr; }

    friend bool operator==(const TVfcAutoRef& a, const TVfcAutoRef& b) noexcept { return a.FObject == b.FObject; }
    friend bool operator==(const TVfcAutoRef& a, const T* b) noexcept { return a.FObject == b; }

private:
    T* FObject = nullptr;
};

// ---------------------------------------------------------------------------
// Enumeration parameters

class TVfcInstanceFilter;

using TVfcInstanceFilterMethod = Delegate<bool(TObject* container, TObject* instance)>;
// Negative when A comes first, 0 when equal, positive when B comes first.
using TVfcInstanceOrderMethod = Delegate<int(TObject* a, TObject* b)>;
// nil drops the instance from the enumeration.
using TVfcInstanceTransformMethod = Delegate<TObject*(TObject* instance)>;
// Maps an instance to its counterpart in another container (nil when none).
using TVfcInstanceMapFunction = TObject* (*)(void* mapData, TObject* instance);

// Dependency mask of a filter that cannot say what it reads.
inline constexpr uint32_t VfcOpaqueFilterDependencies = 8;

class TVfcInstanceFilter : public TVfcAutoObject {
    VEK_CLASS_IN(TVfcInstanceFilter, TVfcAutoObject, "Vek.Core.Containers.Definitions")
public:
    TVfcInstanceFilter() = default;
    explicit TVfcInstanceFilter(TVfcInstanceFilterMethod method) : FMethod(method) {}

    bool Accepts(TObject* container, TObject* instance) const { return FMethod(container, instance); }
    const TVfcInstanceFilterMethod& Method() const noexcept { return FMethod; }

    // Carries the filter into a container that holds copies of the instances;
    // nil with `constantVerdict` set when the filter reduces to a constant.
    virtual TVfcInstanceFilter* Translate(TObject* client, bool& constantVerdict,
                                          TVfcInstanceMapFunction map, void* mapData);
    virtual uint32_t GetDependencies();
    virtual bool Split(uint32_t allowedMask, TVfcInstanceFilter*& firstPart, TVfcInstanceFilter*& rest);

protected:
    TVfcInstanceFilterMethod FMethod;
};

class TVfcInstanceOrderer : public TVfcAutoObject {
    VEK_CLASS_IN(TVfcInstanceOrderer, TVfcAutoObject, "Vek.Core.Containers.Definitions")
public:
    TVfcInstanceOrderer() = default;
    explicit TVfcInstanceOrderer(TVfcInstanceOrderMethod method) : FMethod(method) {}

    int Compare(TObject* a, TObject* b) const { return FMethod(a, b); }
    const TVfcInstanceOrderMethod& Method() const noexcept { return FMethod; }

protected:
    TVfcInstanceOrderMethod FMethod;
};

class TVfcInstanceTransformer : public TVfcAutoObject {
    VEK_CLASS_IN(TVfcInstanceTransformer, TVfcAutoObject, "Vek.Core.Containers.Definitions")
public:
    TVfcInstanceTransformer() = default;
    explicit TVfcInstanceTransformer(TVfcInstanceTransformMethod method) : FMethod(method) {}

    TObject* Transform(TObject* instance) const { return FMethod(instance); }
    const TVfcInstanceTransformMethod& Method() const noexcept { return FMethod; }

protected:
    TVfcInstanceTransformMethod FMethod;
};

// ---------------------------------------------------------------------------
// Dynamic arrays of instances

template <class T>
using TVfcDynArray = std::vector<T>;
using TVfcInstanceDynArray = TVfcDynArray<TObject*>;

// Index of the new item (the old length).
int32_t AppendToInstanceArray(TVfcInstanceDynArray& array, TObject* item);
// index must be 0..length; later items move up.
void InsertIntoInstanceArray(TVfcInstanceDynArray& array, TObject* item, int32_t index);
// Removes and answers the item at index; later items move down.
TObject* DeleteFromInstanceArray(TVfcInstanceDynArray& array, int32_t index);
// Removes every occurrence, keeping the order of the others; answers how many went.
int32_t RemoveFromInstanceArray(TVfcInstanceDynArray& array, TObject* item);
// First occurrence, -1 when absent.
int32_t FindInInstanceArray(const TVfcInstanceDynArray& array, TObject* item);
void SortInstanceArray(TVfcInstanceDynArray& array, const TVfcInstanceOrderMethod& orderer);
// Sorts items 0..high by address (unsigned).
void SortInstanceArrayByAddress(TVfcInstanceDynArray& array, int32_t high);
// Binary search in an array sorted by address. `index` is the item's index when
// found, else the position where it would be inserted.
bool SearchSortedInstanceArray(const TVfcInstanceDynArray& array, TObject* item, int32_t& index);

// ---------------------------------------------------------------------------
// Grow arrays: a dynamic array whose length is the capacity, with a separate
// Count, growing to (Count + Addend) x Multiplier / Divisor when full. Items at
// Count and above keep whatever they held.

template <class T>
struct TVfcGrowArray {
    TVfcDynArray<T> Items;
    int32_t Count = 0;
    int32_t Addend = 0;
    int32_t Multiplier = 2;
    int32_t Divisor = 1;

    static TVfcGrowArray Create(int32_t capacity, int32_t addend, int32_t multiplier, int32_t divisor)
    {
        VFC_ASSERT(capacity >= 0 && divisor != 0);
        TVfcGrowArray a;
        a.Items.resize(static_cast<size_t>(capacity));
        a.Addend = addend;
        a.Multiplier = multiplier;
        a.Divisor = divisor;
        return a;
    }
    static TVfcGrowArray InitCapacity16() { return Create(16, 0, 2, 1); }

    int32_t Capacity() const noexcept { return static_cast<int32_t>(Items.size()); }

    int32_t NextCapacity() const
    {
        const int64_t next = (static_cast<int64_t>(Count) + Addend) * Multiplier / Divisor;
        // A rule that cannot grow a full array (or overflows) would write past the end.
        VFC_ASSERT(next > Count && next <= INT32_MAX);
        return static_cast<int32_t>(next);
    }

    void Add(const T& item)
    {
        if (Count == Capacity()) Items.resize(static_cast<size_t>(NextCapacity()));
        Items[static_cast<size_t>(Count)] = item;
        ++Count;
    }

    // The first occurrence goes; nothing when absent.
    void Remove(const T& item)
    {
        for (int32_t i = 0; i < Count; ++i)
            if (Items[static_cast<size_t>(i)] == item) {
                Delete(i);
                return;
            }
    }

    // Later items up to Count move down one place; the capacity stays.
    void Delete(int32_t index)
    {
        VFC_ASSERT(index >= 0 && index < Count);
        for (int32_t i = index; i + 1 < Count; ++i)
            Items[static_cast<size_t>(i)] = std::move(Items[static_cast<size_t>(i + 1)]);
        --Count;
    }

    void Clear() noexcept { Count = 0; }

    void SetCount(int32_t n)
    {
        VFC_ASSERT(n >= 0 && n <= Count);
        Count = n;
    }

    // Deletes the items from the last down to the first (nil entries skipped).
    void FreeItems()
        requires std::is_pointer_v<T>
    {
        for (int32_t i = Count - 1; i >= 0; --i) {
            T item = Items[static_cast<size_t>(i)];
            Items[static_cast<size_t>(i)] = nullptr;
            delete item;
        }
        Count = 0;
    }

    // Hands the items in use on as a plain dynamic array (length = Count).
    TVfcDynArray<T> Finish()
    {
        Items.resize(static_cast<size_t>(Count));
        return std::move(Items);
    }

    T& operator[](int32_t i) { return Items[static_cast<size_t>(i)]; }
    const T& operator[](int32_t i) const { return Items[static_cast<size_t>(i)]; }
    T* begin() { return Items.data(); }
    T* end() { return Items.data() + Count; }
    const T* begin() const { return Items.data(); }
    const T* end() const { return Items.data() + Count; }
};

using TVfcInstanceGrowArray = TVfcGrowArray<TObject*>;

// The block registry's array of 16-byte records.
using TVfcRecords16GrowArray = TVfcGrowArray<TBlockDescriptor>;

inline TVfcRecords16GrowArray InitRecords16(int32_t capacity, int32_t addend, int32_t multiplier, int32_t divisor)
{
    return TVfcRecords16GrowArray::Create(capacity, addend, multiplier, divisor);
}

// Sorts items 0..Count-1 in place (nothing below two items).
void SortRecords16(TVfcRecords16GrowArray& array, TBlockDescriptorComparer comparer);

} // namespace Vek
