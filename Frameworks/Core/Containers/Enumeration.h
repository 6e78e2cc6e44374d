#pragma once
#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"

#include <cstdint>
#include <memory>

namespace Vek {

class TVfcObjectEnumerationClass;

using TVfcEnumerationCompletion = Delegate<void(TVfcObjectEnumerationClass* enumeration, bool reachedEnd)>;

struct TVfcEnumerationParameters {
    TObject* Container = nullptr;
    const ClassInfo* InstanceClass = nullptr;
    TVfcInstanceFilter* Filter = nullptr;
    TVfcInstanceTransformer* Transformer = nullptr;
    TVfcInstanceOrderer* Orderer = nullptr;
    std::uint8_t Option = 0;
    TVfcEnumerationCompletion Completion;

    // Fills the record; takes no references.
    static TVfcEnumerationParameters Create(TObject* container, const ClassInfo* instanceClass,
                                            TVfcInstanceFilter* filter = nullptr,
                                            TVfcInstanceTransformer* transformer = nullptr,
                                            TVfcInstanceOrderer* orderer = nullptr, std::uint8_t option = 0,
                                            TVfcEnumerationCompletion completion = {})
    {
        return {container, instanceClass, filter, transformer, orderer, option, completion};
    }
    // One reference on each of the three auto objects present.
    void AddRefs() const noexcept;
    void ReleaseRefs() const noexcept;
};

// Yields the next raw item of a source; false at the end.
using TVfcEnumerationSourceStep = Delegate<bool(TObject*& item)>;

// An enumeration of instances with an optional class test, filter, transformer
// and orderer. The source must outlive it and stay unchanged while it walks.
class TVfcObjectEnumerationClass : public TObject {
    VEK_CLASS_IN(TVfcObjectEnumerationClass, TObject, "Vek.Core.Containers.Enumeration")
public:
    // The general constructor used by containers: the source yields items of
    // sourceItemClass (or its descendants).
    TVfcObjectEnumerationClass(const ClassInfo& sourceItemClass, TVfcEnumerationSourceStep source,
                               const TVfcEnumerationParameters& parameters);
    // A source over an array; every instance passes the class test.
    static std::unique_ptr<TVfcObjectEnumerationClass> CreateFromArray(TVfcInstanceDynArray items,
                                                                       const TVfcEnumerationParameters& parameters);
    static std::unique_ptr<TVfcObjectEnumerationClass> CreateEmpty();
    // Calls Completion (reached end or left early), then releases the references.
    ~TVfcObjectEnumerationClass() override;
    TVfcObjectEnumerationClass(const TVfcObjectEnumerationClass&) = delete;
    TVfcObjectEnumerationClass& operator=(const TVfcObjectEnumerationClass&) = delete;

    bool MoveNext();
    TObject* Current() const noexcept { return FCurrent; }
    // True until a step reports the end.
    bool LastResult() const noexcept { return FLastResult; }
    // The next instance or nullptr; Current and LastResult stay as they are.
    TObject* GetNext();
    // The instances not yet enumerated, sorted by the orderer when there is one.
    TVfcInstanceDynArray ToArray();

    const TVfcEnumerationParameters& Parameters() const noexcept { return FParameters; }

protected:
    // For subclasses that bind the source to themselves after construction.
    TVfcObjectEnumerationClass(const ClassInfo& sourceItemClass, const TVfcEnumerationParameters& parameters);
    void SetSource(TVfcEnumerationSourceStep source) { FSource = source; }

private:
    struct TEmptyTag {};
    explicit TVfcObjectEnumerationClass(TEmptyTag);

    using TStep = bool (TVfcObjectEnumerationClass::*)(TObject*& item);
    void Setup(const ClassInfo& sourceItemClass);
    bool SourceStep(TObject*& item) { return FSource(item); }
    bool FilteringStep(TObject*& item);
    bool CollectedStep(TObject*& item);
    bool OrderingStep(TObject*& item);
    bool EmptyStep(TObject*&) { return false; }
    bool NeedsTests() const noexcept;
    void CollectRemaining(TVfcInstanceGrowArray& into);

    TVfcEnumerationParameters FParameters;
    bool FClassCheck = false;
    TVfcEnumerationSourceStep FSource;
    TStep FStep = &TVfcObjectEnumerationClass::EmptyStep;
    bool FCollected = false;
    TVfcInstanceDynArray FItems;
    std::size_t FIndex = 0;
    TObject* FCurrent = nullptr;
    bool FLastResult = true;
};

} // namespace Vek
