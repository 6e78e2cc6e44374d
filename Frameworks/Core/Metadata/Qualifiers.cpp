/*
 * Attaches restrictions, validations, fixed callbacks and editors to an attribute as seen from one
 * metadata class, and spreads them to that class's descendants. The Create functions build a
 * qualifier and hand it to Declare, which finds or makes the class's own qualifier set and calls
 * Register on it and on the sets descendants already own. Each Register override decides where its
 * kind goes and which earlier entries it may displace. Sets hold plain pointers; the objects
 * belong to the declaring class. The outcome should not depend on declaration order: a late
 * ancestor declaration goes behind or beneath what a descendant declared itself.
 */
#include "Frameworks/Core/Metadata/Qualifiers.h"

#include <algorithm>

#include "Frameworks/Core/Containers/Editors.h"

namespace Vek {

TVfcMetadataAttributeQualifier::TVfcMetadataAttributeQualifier(const TVfcMetadataAttribute& attribute,
                                                               TVfcMetadataClass& metaClass)
    : FAttribute(&attribute), FClass(&metaClass)
{
    // The attribute must be visible in the class, that is, declared by it or inherited from an
    // ancestor.
    VFC_ASSERT(metaClass.InheritsFrom(&attribute.DeclaringClass()));
}

TVfcMetadataAttributeQualifier::~TVfcMetadataAttributeQualifier() = default;

// Takes ownership and returns the same object as a plain pointer, which is why the Create
// functions can cast the result back to the type they just allocated.
TVfcMetadataAttributeQualifier* TVfcMetadataAttributeQualifier::Declare(
    std::unique_ptr<TVfcMetadataAttributeQualifier> qualifier)
{
    const TVfcMetadataAttribute* attribute = qualifier->FAttribute;
    TVfcMetadataClass& c = *qualifier->FClass;
    if (!qualifier->IsApplicable(attribute->DataAccessor())) {
        const std::string text = std::string(qualifier->ClassName()) + " is not applicable to " +
                                 attribute->DataAccessor()->ClassName() + " for attribute: " + c.Name() + "." +
                                 attribute->Name();
        AssertionFailure(__FILE__, __LINE__, text.c_str());
    }

    TVfcMetadataAttributeQualifiers* inherited = c.GetQualifiers(attribute);
    TVfcMetadataAttributeQualifiers* own = inherited;
    // The lookup may return a set that belongs to an ancestor. Adding to it would leak the
    // qualifier to the ancestor and its other descendants, so the class gets its own set on first
    // declaration.
    if (!own || &own->MetaClass() != &c) {
        auto made = std::make_unique<TVfcMetadataAttributeQualifiers>(c, *attribute);
        if (inherited) {
            // Starting from copies keeps inherited qualifiers in force. Only pointers are copied,
            // so both sets refer to the same qualifier objects.
            made->Restrictions = inherited->Restrictions;
            made->Validations = inherited->Validations;
            made->Fixed = inherited->Fixed;
            made->DefaultEditor = inherited->DefaultEditor;
            made->ContextEditors = inherited->ContextEditors;
        }
        own = made.get();
        c.FOwnQualifierSets.push_back(std::move(made));
        c.FQualifierIndex[attribute] = own;
        // Descendants that had no set, or shared the one just superseded, now share the new one. A
        // descendant pointing at any other set keeps it and is handled by the second loop below.
        for (TVfcMetadataClass* d : c.Descendants()) {
            auto it = d->FQualifierIndex.find(attribute);
            if (it == d->FQualifierIndex.end()) d->FQualifierIndex.emplace(attribute, own);
            else if (it->second == inherited) it->second = own;
        }
    }
    // The flag sits on the attribute itself, not on the class's set, so declaring an editor for
    // one class clears it for every class that uses the attribute.
    if (dynamic_cast<TVfcMetadataAttributeEditor*>(qualifier.get()))
        const_cast<TVfcMetadataAttribute*>(attribute)->FUsesDefaultEditor = false;
    qualifier->Register(*own);
    for (TVfcMetadataClass* d : c.Descendants()) {
        TVfcMetadataAttributeQualifiers* set = d->GetQualifiers(attribute);
        // Descendants sharing the new set already see the qualifier. Requiring the set to belong
        // to d makes each separate set receive it once, through its owner, rather than again
        // through classes that merely share it.
        if (set && set != own && &set->MetaClass() == d) qualifier->Register(*set);
    }
    TVfcMetadataAttributeQualifier* result = qualifier.get();
    // The class keeps the qualifier alive for the plain pointers registered above.
    c.FOwnQualifiers.push_back(std::move(qualifier));
    return result;
}

namespace {

// After the last entry declared by the class or one of its ancestors, so a
// descendant's own entries stay behind the inherited ones.
template <class T>
void InsertAfterDeclared(std::vector<T*>& list, T* item)
{
    std::size_t at = list.size();
    if (!list.empty()) {
        // With no related entry the item goes to the front. For a list declared by Base then
        // Derived, a new Base item matches only index 0, so it lands at 1, between them.
        at = 0;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (item->DeclaringClass().InheritsFrom(&list[i]->DeclaringClass())) at = i + 1;
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
}

} // namespace

// ---------------------------------------------------------------------------

TVfcMetadataAttributeRestriction* TVfcMetadataAttributeRestriction::Create(const TVfcMetadataAttribute& attribute,
                                                                           TVfcMetadataClass& metaClass,
                                                                           TVfcAttributeCheckEvent check)
{
    return static_cast<TVfcMetadataAttributeRestriction*>(Declare(std::unique_ptr<TVfcMetadataAttributeQualifier>(
        new TVfcMetadataAttributeRestriction(attribute, metaClass, check))));
}

void TVfcMetadataAttributeRestriction::Register(TVfcMetadataAttributeQualifiers& set)
{
    // In the declaring class's own set, everything present is inherited or was declared earlier by
    // the same class, so appending keeps the order. Descendant sets need the search.
    if (&set.MetaClass() == FClass) set.Restrictions.push_back(this);
    else InsertAfterDeclared<TVfcMetadataAttributeRestriction>(set.Restrictions, this);
}

void TVfcMetadataAttributeRestriction::Check(TObject* client, TObject* instance, const TVfcDataContainer& value) const
{
    if (FCheck) FCheck(client, instance, value);
}

TVfcMetadataAttributeRestrictionInteger* TVfcMetadataAttributeRestrictionInteger::Create(
    const TVfcMetadataAttribute& attribute, TVfcMetadataClass& metaClass, std::int32_t minimum, std::int32_t maximum)
{
    return static_cast<TVfcMetadataAttributeRestrictionInteger*>(
        Declare(std::unique_ptr<TVfcMetadataAttributeQualifier>(
            new TVfcMetadataAttributeRestrictionInteger(attribute, metaClass, minimum, maximum))));
}

bool TVfcMetadataAttributeRestrictionInteger::IsApplicable(const TVfcDataAccessor* accessor) const
{
    const std::uint8_t k = accessor->GetKind();
    // Relies on the integer kinds being contiguous in the enumeration, from the 8-bit unsigned to
    // the 32-bit signed one.
    return k >= vfcKindOrdinal8U && k <= vfcKindOrdinal32S;
}

void TVfcMetadataAttributeRestrictionInteger::Check(TObject*, TObject*, const TVfcDataContainer& value) const
{
    const std::int32_t v = value.ToInteger();
    // Both bounds are inclusive: with 1 and 10, the value 10 passes and 11 throws.
    if (v < FMinimum || v > FMaximum) throw EVfcMetadataAttributeValidationError("Значение поля выходит за границы");
}

// ---------------------------------------------------------------------------

TVfcMetadataAttributeValidation* TVfcMetadataAttributeValidation::Create(const TVfcMetadataAttribute& attribute,
                                                                         TVfcMetadataClass& metaClass,
                                                                         TVfcAttributeValidationEvent callback)
{
    return static_cast<TVfcMetadataAttributeValidation*>(Declare(std::unique_ptr<TVfcMetadataAttributeQualifier>(
        new TVfcMetadataAttributeValidation(attribute, metaClass, callback))));
}

void TVfcMetadataAttributeValidation::Register(TVfcMetadataAttributeQualifiers& set)
{
    if (&set.MetaClass() == FClass) set.Validations.push_back(this);
    else InsertAfterDeclared<TVfcMetadataAttributeValidation>(set.Validations, this);
}

void TVfcMetadataAttributeValidation::Validate(TObject* client, TObject* instance, std::string& text) const
{
    // Clearing first means text left by an earlier call can't pass for a result; without a
    // callback the text stays empty.
    text.clear();
    if (FCallback) FCallback(client, instance, text);
}

// ---------------------------------------------------------------------------

TVfcMetadataAttributeFixed* TVfcMetadataAttributeFixed::Create(const TVfcMetadataAttribute& attribute,
                                                               TVfcMetadataClass& metaClass,
                                                               TVfcAttributeFixedEvent callback)
{
    return static_cast<TVfcMetadataAttributeFixed*>(Declare(std::unique_ptr<TVfcMetadataAttributeQualifier>(
        new TVfcMetadataAttributeFixed(attribute, metaClass, callback))));
}

void TVfcMetadataAttributeFixed::Register(TVfcMetadataAttributeQualifiers& set)
{
    if (&set.MetaClass() == FClass) set.Fixed.push_back(this);
    else InsertAfterDeclared<TVfcMetadataAttributeFixed>(set.Fixed, this);
}

// ---------------------------------------------------------------------------

TVfcMetadataAttributeEditor::TVfcMetadataAttributeEditor(const TVfcMetadataAttribute& attribute,
                                                         TVfcMetadataClass& metaClass,
                                                         TVfcAttributeEditorEvent callback,
                                                         const ClassInfo* contextClass)
    : TVfcMetadataAttributeQualifier(attribute, metaClass), FCallback(callback), FContextClass(contextClass)
{
}

TVfcMetadataAttributeEditor* TVfcMetadataAttributeEditor::Create(const TVfcMetadataAttribute& attribute,
                                                                 TVfcMetadataClass& metaClass,
                                                                 TVfcAttributeEditorEvent callback,
                                                                 const ClassInfo* contextClass)
{
    return static_cast<TVfcMetadataAttributeEditor*>(Declare(std::unique_ptr<TVfcMetadataAttributeQualifier>(
        new TVfcMetadataAttributeEditor(attribute, metaClass, callback, contextClass))));
}

TVfcEditor* TVfcMetadataAttributeEditor::GetEditor(TObject* receiver, TObject* client, TObject* instance) const
{
    return FCallback ? FCallback(receiver, client, instance, FAttribute) : nullptr;
}

// Unlike the list-based qualifiers, an editor replaces its predecessor: a set has one default
// editor and at most one editor per context class.
void TVfcMetadataAttributeEditor::Register(TVfcMetadataAttributeQualifiers& set)
{
    if (!FContextClass) {
        // In a descendant's set, a default that came from this class or an ancestor is replaced,
        // while one the descendant declared itself stays. If Derived has its own default, a later
        // one from Base leaves it alone.
        if (&set.MetaClass() == FClass || !set.DefaultEditor ||
            FClass->InheritsFrom(&set.DefaultEditor->DeclaringClass()))
            set.DefaultEditor = this;
        return;
    }
    auto& list = set.ContextEditors;
    for (auto& entry : list)
        if (entry->ContextClass() == FContextClass) {
            // Replacing in place keeps the ordering valid, since the context class is unchanged.
            // The return below applies even when the descendant's own entry wins, so no duplicate
            // is added.
            if (FClass->InheritsFrom(&entry->DeclaringClass())) entry = this;
            return;
        }
    // Keeps more specific context classes ahead of their bases, so a front-to-back search meets
    // the closest match first. If B derives from A and the list is [A], adding B gives [B, A]; a
    // class with no base in the list goes to the end.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (FContextClass->InheritsFrom((*it)->ContextClass())) {
            list.insert(it, this);
            return;
        }
    list.push_back(this);
}

// Passes an empty callback to the base because the editor is fixed. One reference is held from
// construction until the destructor releases it.
TVfcMetadataAttributeEditorStatic::TVfcMetadataAttributeEditorStatic(const TVfcMetadataAttribute& attribute,
                                                                     TVfcMetadataClass& metaClass, TVfcEditor* editor,
                                                                     const ClassInfo* contextClass)
    : TVfcMetadataAttributeEditor(attribute, metaClass, {}, contextClass), FEditor(TVfcAutoObject::AddRef(editor))
{
    VFC_ASSERT(editor);
}

TVfcMetadataAttributeEditorStatic::~TVfcMetadataAttributeEditorStatic() { TVfcAutoObject::Release(FEditor); }

TVfcMetadataAttributeEditorStatic* TVfcMetadataAttributeEditorStatic::Create(const TVfcMetadataAttribute& attribute,
                                                                             TVfcMetadataClass& metaClass,
                                                                             TVfcEditor* editor,
                                                                             const ClassInfo* contextClass)
{
    return static_cast<TVfcMetadataAttributeEditorStatic*>(Declare(std::unique_ptr<TVfcMetadataAttributeQualifier>(
        new TVfcMetadataAttributeEditorStatic(attribute, metaClass, editor, contextClass))));
}

// Hands out the same editor for every receiver, client and instance, without adding a reference
// for the caller.
TVfcEditor* TVfcMetadataAttributeEditorStatic::GetEditor(TObject*, TObject*, TObject*) const { return FEditor; }

} // namespace Vek
