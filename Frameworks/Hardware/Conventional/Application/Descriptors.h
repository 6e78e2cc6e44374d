#pragma once
#include <memory>
#include <vector>

#include "Frameworks/Core/Rtl/ClassInfo.h"

namespace Vek {

class TVfhDescriptorList;
class TVfhDescriptorClassKeyList;

// A piece of class-level knowledge (state table, caption, parent state)
// registered for a class of equipment. Owned by the list it is in.
class TVfhDescriptor : public TObject {
    VEK_CLASS_IN(TVfhDescriptor, TObject, "Vek.Hardware.Application.Descriptors")
public:
    TVfhDescriptor() = default;
    TVfhDescriptorList* Owner() const noexcept { return FOwner; }

    // The first member of the list whose class is descriptorClass or a descendant.
    static TVfhDescriptor* Find(const TVfhDescriptorList& list, const ClassInfo& descriptorClass);

private:
    friend class TVfhDescriptorList;
    TVfhDescriptorList* FOwner = nullptr;
};

class TVfhDescriptorList {
public:
    TVfhDescriptorList() { FItems.reserve(8); }
    virtual ~TVfhDescriptorList();
    TVfhDescriptorList(const TVfhDescriptorList&) = delete;
    TVfhDescriptorList& operator=(const TVfhDescriptorList&) = delete;

    TVfhDescriptor* Add(std::unique_ptr<TVfhDescriptor> descriptor);
    const std::vector<std::unique_ptr<TVfhDescriptor>>& Items() const noexcept { return FItems; }

private:
    std::vector<std::unique_ptr<TVfhDescriptor>> FItems;
};

// The descriptors of one class key.
class TVfhDescriptorClassList : public TVfhDescriptorList {};

// Keys one class (and, for lookups, its descendants) in a key list.
class TVfhDescriptorClassKey : public TObject {
    VEK_CLASS_IN(TVfhDescriptorClassKey, TObject, "Vek.Hardware.Application.Descriptors")
public:
    explicit TVfhDescriptorClassKey(const ClassInfo& keyedClass) : FClass(&keyedClass) {}

    const ClassInfo& KeyedClass() const noexcept { return *FClass; }
    TVfhDescriptorClassKeyList* Owner() const noexcept { return FOwner; }

    // The first key whose class is cls or one of its ancestors; nil when none.
    static TVfhDescriptorClassKey* Find(const TVfhDescriptorClassKeyList& keys, const ClassInfo& cls);

private:
    friend class TVfhDescriptorClassKeyList;
    const ClassInfo* FClass;
    TVfhDescriptorClassKeyList* FOwner = nullptr;
};

class TVfhDescriptorClassKeyList {
public:
    TVfhDescriptorClassKeyList() { FKeys.reserve(12); }
    virtual ~TVfhDescriptorClassKeyList();
    TVfhDescriptorClassKeyList(const TVfhDescriptorClassKeyList&) = delete;
    TVfhDescriptorClassKeyList& operator=(const TVfhDescriptorClassKeyList&) = delete;

    TVfhDescriptorClassKey* Add(std::unique_ptr<TVfhDescriptorClassKey> key);
    const std::vector<std::unique_ptr<TVfhDescriptorClassKey>>& Keys() const noexcept { return FKeys; }
    // Whether a key of the class, an ancestor or a descendant exists.
    bool HasRelatedKey(const ClassInfo& cls) const noexcept;

private:
    std::vector<std::unique_ptr<TVfhDescriptorClassKey>> FKeys;
};

} // namespace Vek
