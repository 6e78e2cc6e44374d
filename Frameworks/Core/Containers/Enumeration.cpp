/*
 * Walks a source of objects one at a time, applying an optional class test, filter, transformer
 * and order. Setup picks one step function from the parameters, and MoveNext and GetNext call
 * through FStep. Ordering pulls the whole source into FItems on first use and then switches the
 * step to a plain read of that array. MoveNext, GetNext and ToArray share one position, so an item
 * taken by one is gone for the others. References on the filter, transformer and orderer last from
 * construction until after the completion callback.
 */
#include "Frameworks/Core/Containers/Enumeration.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <algorithm>

namespace Vek {

void TVfcEnumerationParameters::AddRefs() const noexcept
{
    TVfcAutoObject::AddRef(Filter);
    TVfcAutoObject::AddRef(Transformer);
    TVfcAutoObject::AddRef(Orderer);
}

void TVfcEnumerationParameters::ReleaseRefs() const noexcept
{
    TVfcAutoObject::Release(Filter);
    TVfcAutoObject::Release(Transformer);
    TVfcAutoObject::Release(Orderer);
}

TVfcObjectEnumerationClass::TVfcObjectEnumerationClass(const ClassInfo& sourceItemClass,
                                                       TVfcEnumerationSourceStep source,
                                                       const TVfcEnumerationParameters& parameters)
    : FParameters(parameters), FSource(source)
{
    FParameters.AddRefs();
    Setup(sourceItemClass);
}

// FSource is still unbound here, so a subclass has to call SetSource before the first step unless
// Setup chose EmptyStep.
TVfcObjectEnumerationClass::TVfcObjectEnumerationClass(const ClassInfo& sourceItemClass,
                                                       const TVfcEnumerationParameters& parameters)
    : FParameters(parameters)
{
    FParameters.AddRefs();
    Setup(sourceItemClass);
}

TVfcObjectEnumerationClass::TVfcObjectEnumerationClass(TEmptyTag) {}

std::unique_ptr<TVfcObjectEnumerationClass> TVfcObjectEnumerationClass::CreateEmpty()
{
    return std::unique_ptr<TVfcObjectEnumerationClass>(new TVfcObjectEnumerationClass(TEmptyTag{}));
}

std::unique_ptr<TVfcObjectEnumerationClass>
TVfcObjectEnumerationClass::CreateFromArray(TVfcInstanceDynArray items, const TVfcEnumerationParameters& parameters)
{
    std::unique_ptr<TVfcObjectEnumerationClass> e(
        new TVfcObjectEnumerationClass(TObject::StaticClassInfo(), parameters));
    e->FItems = std::move(items);
    e->FIndex = 0;
    // The object serves as its own source: FSource reads FItems through CollectedStep. The binding
    // holds this object's address, so it can only be made once the object exists.
    e->FSource = TVfcEnumerationSourceStep::Bind<&TVfcObjectEnumerationClass::CollectedStep>(e.get());
    // An array that needs no test is its own result.
    if (e->FStep == &TVfcObjectEnumerationClass::SourceStep) {
        e->FStep = &TVfcObjectEnumerationClass::CollectedStep;
        e->FCollected = true;
    }
    return e;
}

TVfcObjectEnumerationClass::~TVfcObjectEnumerationClass()
{
    // FLastResult drops only when MoveNext meets the end or ToArray runs, so a walk left early
    // reports false. A subclass's own part is already destroyed here, so the callback can use base
    // members only.
    if (FParameters.Completion) {
        try {
            FParameters.Completion(this, !FLastResult);
        } catch (...) {
            // A destructor must not raise; the references are released regardless.
        }
    }
    FParameters.ReleaseRefs();
}

void TVfcObjectEnumerationClass::Setup(const ClassInfo& sourceItemClass)
{
    const ClassInfo* wanted = FParameters.InstanceClass ? FParameters.InstanceClass : &TObject::StaticClassInfo();
    if (!wanted->InheritsFrom(sourceItemClass) && !sourceItemClass.InheritsFrom(wanted)) {
        FStep = &TVfcObjectEnumerationClass::EmptyStep;
        return;
    }
    // Only a strictly narrower wanted class needs a test per item. A null InstanceClass becomes
    // TObject, which is never narrower, so FilteringStep may dereference InstanceClass whenever
    // this flag is set.
    FClassCheck = wanted != &sourceItemClass && wanted->InheritsFrom(sourceItemClass);
    if (FParameters.Orderer)
        FStep = &TVfcObjectEnumerationClass::OrderingStep;
    else if (NeedsTests())
        FStep = &TVfcObjectEnumerationClass::FilteringStep;
    else {
        FStep = &TVfcObjectEnumerationClass::SourceStep;
        FCollected = true;
    }
}

bool TVfcObjectEnumerationClass::NeedsTests() const noexcept
{
    return FClassCheck || FParameters.Filter || FParameters.Transformer;
}

// The filter sees the original item and the transformer runs last, so its result is not filtered
// or class-tested again. With a filter for even values and a transformer that doubles but drops 4,
// the source 2, 3, 4, 6 yields 4 and 12.
bool TVfcObjectEnumerationClass::FilteringStep(TObject*& item)
{
    TObject* raw = nullptr;
    while (FSource(raw)) {
        if (!raw) continue;
        if (FClassCheck && !raw->InheritsFrom(*FParameters.InstanceClass)) continue;
        if (FParameters.Filter && !FParameters.Filter->Accepts(FParameters.Container, raw)) continue;
        if (FParameters.Transformer) {
            raw = FParameters.Transformer->Transform(raw);
            if (!raw) continue;
        }
        item = raw;
        return true;
    }
    return false;
}

bool TVfcObjectEnumerationClass::CollectedStep(TObject*& item)
{
    if (FIndex >= FItems.size()) return false;
    item = FItems[FIndex++];
    return true;
}

void TVfcObjectEnumerationClass::CollectRemaining(TVfcInstanceGrowArray& into)
{
    TObject* item = nullptr;
    if (NeedsTests()) {
        while (FilteringStep(item)) into.Add(item);
    } else {
        while (FSource(item)) into.Add(item);
    }
}

bool TVfcObjectEnumerationClass::OrderingStep(TObject*& item)
{
    auto collected = TVfcInstanceGrowArray::Create(1024, 0, 2, 1);
    CollectRemaining(collected);
    // FItems may be replaced only after the collection: for an enumeration made from an array,
    // FSource reads from it until then.
    FItems = collected.Finish();
    SortInstanceArray(FItems, FParameters.Orderer->Method());
    FIndex = 0;
    FCollected = true;
    FStep = &TVfcObjectEnumerationClass::CollectedStep;
    return CollectedStep(item);
}

bool TVfcObjectEnumerationClass::MoveNext()
{
    if (!FLastResult) return false;
    TObject* item = nullptr;
    if ((this->*FStep)(item)) {
        FCurrent = item;
        return true;
    }
    FCurrent = nullptr;
    FLastResult = false;
    return false;
}

// Does not look at FLastResult, so the step runs again even after MoveNext has returned false.
TObject* TVfcObjectEnumerationClass::GetNext()
{
    TObject* item = nullptr;
    return (this->*FStep)(item) ? item : nullptr;
}

TVfcInstanceDynArray TVfcObjectEnumerationClass::ToArray()
{
    TVfcInstanceDynArray result;
    if (FStep == &TVfcObjectEnumerationClass::EmptyStep) {
        // nothing
    } else if (FStep == &TVfcObjectEnumerationClass::CollectedStep) {
        // With nothing taken yet the array is moved out whole; otherwise the tail is copied, so
        // index 2 of six items gives the last four.
        if (FIndex == 0)
            result = std::move(FItems);
        else
            result.assign(FItems.begin() + static_cast<std::ptrdiff_t>(std::min(FIndex, FItems.size())), FItems.end());
        FItems.clear();
        FIndex = 0;
    } else {
        // An array's remaining items bound what passes the tests: the result
        // is taken in one allocation, not grown from a large cleared block.
        if (FSource == TVfcEnumerationSourceStep::Bind<&TVfcObjectEnumerationClass::CollectedStep>(this))
            result.reserve(FItems.size() - std::min(FIndex, FItems.size()));
        TObject* item = nullptr;
        // A pending OrderingStep is not run here: its items are gathered directly and the sort
        // below does the ordering.
        if ((FStep == &TVfcObjectEnumerationClass::OrderingStep || FStep == &TVfcObjectEnumerationClass::FilteringStep) &&
            NeedsTests()) {
            while (FilteringStep(item)) result.push_back(item);
        } else {
            while (FSource(item)) result.push_back(item);
        }
        FItems.clear();
        FIndex = 0;
    }
    if (FParameters.Orderer) SortInstanceArray(result, FParameters.Orderer->Method());
    // The enumeration counts as finished from here on, so Completion will be told that the end was
    // reached.
    FStep = &TVfcObjectEnumerationClass::EmptyStep;
    FCurrent = nullptr;
    FLastResult = false;
    return result;
}

} // namespace Vek
