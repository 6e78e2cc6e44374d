/*
 * Ties a script predicate to one class and describes the pair to the metadata system, with two
 * script helpers that the grid code uses too. RegisterMetadata stores the permitted classes and
 * hands over RegisterAttributes, which builds the class lookup from that stored list. A new class
 * arrives through SetTargetClass, which runs the predicate through VfaParses again before telling
 * the client about the change.
 */
#include "Frameworks/Application/Classes/Filters.h"

#include "Frameworks/Core/MetaContainers/ScriptEditors.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"

namespace Vek {

namespace {

std::vector<const ClassInfo*>& FilterClasses()
{
    static std::vector<const ClassInfo*> classes;
    return classes;
}

} // namespace

// Each name wraps the expression built so far, so {"Grid", "InstanceClass"} gives
// `$`.[Grid].[InstanceClass], with the last name outermost. An empty list gives `$` alone.
TVfcScriptExpression* VfaClassPath(std::initializer_list<const char*> attributes)
{
    TVfcScriptExpression* expression = new TVfcScriptExpressionInstance();
    for (const char* name : attributes) expression = new TVfcScriptExpressionAttribute(expression, name);
    return expression;
}

bool VfaParses(const std::string& text, const ClassInfo* cls, TObject* client, bool asPredicate)
{
    // Only the success of the parse counts: its result is dropped, and an Exception means no.
    // Anything thrown that is not an Exception still reaches the caller.
    try {
        if (asPredicate) TVfcScriptParser::ParsePredicate(text, cls, client, nullptr, false);
        else TVfcScriptParser::ParseExpression(text, cls, client, nullptr, false);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

TVfaEditorLookupClass::TVfaEditorLookupClass(const TVfcMetadataCatalogue& catalogue,
                                             const std::vector<const ClassInfo*>& classes)
{
    std::int32_t order = 0;
    for (const ClassInfo* cls : classes) {
        const TVfcMetadataClass* metaClass = catalogue.FindMetadataByInstanceClass(cls);
        // The item's key is the address of the ClassInfo, which MakeValue casts back. A class the
        // catalogue does not know is listed under its own name.
        AddItem(reinterpret_cast<std::uintptr_t>(cls), metaClass ? metaClass->Caption : std::string(cls->Name()),
                order++);
    }
}

TVfcDataContainer TVfaEditorLookupClass::MakeValue(std::uint64_t value) const
{
    return TVfcDataAccessorInstanceClass::FromValue(reinterpret_cast<const ClassInfo*>(static_cast<std::uintptr_t>(value)));
}

const std::vector<const ClassInfo*>& TVfaFilter::TargetClasses() { return FilterClasses(); }

void TVfaFilter::ValidateCaption(TObject* client, TObject* instance, std::string& text)
{
    CheckUniqueCaption(static_cast<TVfaDomainObject*>(instance), client, StaticClassInfo(), nullptr, text);
}

void TVfaFilter::SetTargetClass(TObject* client, const TVfcDataContainer& value)
{
    const ClassInfo* cls = value.IsEmpty() ? nullptr : TVfcDataAccessorInstanceClass::GetValue(value);
    // Setting the same class again neither parses the predicate nor notifies the client.
    if (cls == TargetClass) return;
    TargetClass = cls;
    // A condition the new class cannot answer is dropped rather than kept broken.
    if (!PredicateText.empty() && !VfaParses(PredicateText, cls, client, true)) PredicateText.clear();
    // Sent once, after both fields are settled, so a listener does not meet the new class with a
    // predicate that fails to parse for it.
    VfaInstanceChanged(client, this);
}

TVfcEditor* TVfaFilter::PredicateEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    return new TVfcEditorScriptPredicate(client, instance, VfaClassPath({"TargetClass"}), false);
}

void TVfaFilter::RegisterAttributes(TVfcMetadataClass* c)
{
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("Caption"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&ValidateCaption>());
    using T = TVfaFilter;
    VfcAttribute<&T::PredicateText>(*c, "PredicateText", "Условие",
                                    {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&PredicateEditor>()});
    VfcAttribute<&T::TargetClass, &T::SetTargetClass>(
        *c, "TargetClass", "Применить к",
        {.Editor = new TVfaEditorLookupClass(c->Catalogue(), FilterClasses()),
         .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstanceClass>()});
}

TVfcMetadataClass* TVfaFilter::RegisterMetadata(TVfcMetadataCatalogue& catalogue,
                                                const std::vector<const ClassInfo*>& classes)
{
    // Must precede Create: RegisterAttributes copies this list into the lookup's items. The
    // assignment replaces the whole list, so a later call with the default argument empties it.
    FilterClasses() = classes;
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Фильтр";
    return c;
}

} // namespace Vek
