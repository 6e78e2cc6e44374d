/*
 * Builds one step object per given class and executes the steps in list order, each at most once.
 * A step may call back into RunItem to run another step first, and the State of each step is what
 * stops repeats and detects cycles.
 */
#include "Frameworks/Application/Setups/Setups.h"

#include <string>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

TVfaSetup::TVfaSetup(TObject* context, std::initializer_list<const ClassInfo*> stepClasses)
    : TVfaSetup(context, std::vector<const ClassInfo*>(stepClasses))
{
}

TVfaSetup::TVfaSetup(TObject* context, const std::vector<const ClassInfo*>& stepClasses)
{
    FItems.reserve(stepClasses.size());
    for (const ClassInfo* cls : stepClasses) {
        VFC_ASSERT(cls);
        // Only the direct parent counts, so a class derived from another step is refused too.
        if (cls->Parent() != &TVfaSetupItem::StaticClassInfo())
            AssertionFailure(__FILE__, __LINE__, (std::string("Inheritance does not accepted: ") + cls->Name()).c_str());
        // Searches the steps built so far, which is enough to catch a repeat.
        if (FindItem(*cls))
            AssertionFailure(__FILE__, __LINE__, (std::string("Class already exists: ") + cls->Name()).c_str());
        std::unique_ptr<TObject> object(cls->CreateInstance());
        // A step class must be concrete and default-constructible.
        VFC_ASSERT(object && object->InheritsFrom(TVfaSetupItem::StaticClassInfo()));
        std::unique_ptr<TVfaSetupItem> item(static_cast<TVfaSetupItem*>(object.release()));
        item->Setup = this;
        item->Context = context;
        item->State = TVfaSetupItem::vfaSetupNotRun;
        FItems.push_back(std::move(item));
    }
}

TVfaSetup::~TVfaSetup()
{
    // Steps go in list order.
    for (auto& item : FItems) item.reset();
}

TVfaSetupItem* TVfaSetup::FindItem(const ClassInfo& stepClass) const noexcept
{
    // Compares class identity, so a base class of a step does not match.
    for (const auto& item : FItems)
        if (&item->GetClassInfo() == &stepClass) return item.get();
    return nullptr;
}

void TVfaSetup::Run()
{
    for (const auto& item : FItems) RunItem(item.get());
}

void TVfaSetup::RunItem(TVfaSetupItem* item)
{
    VFC_ASSERT(item);
    switch (item->State) {
    case TVfaSetupItem::vfaSetupRunning:
        AssertionFailure(__FILE__, __LINE__, "Circular dependencies detected");
    case TVfaSetupItem::vfaSetupDone:
        return;
    default:
        // Set before Execute so that a step reached again through its own dependencies lands in
        // the running case instead of recursing without end.
        item->State = TVfaSetupItem::vfaSetupRunning;
        item->Execute();
        item->State = TVfaSetupItem::vfaSetupDone;
    }
}

} // namespace Vek
