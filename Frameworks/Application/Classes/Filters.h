#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Containers/Editors.h"

namespace Vek {

class TVfcScriptExpression;

// `$`.[A].[B]...: the class expression of a script editor (no reference held).
TVfcScriptExpression* VfaClassPath(std::initializer_list<const char*> attributes);
// Whether the text parses as a predicate (or an expression) for the class.
bool VfaParses(const std::string& text, const ClassInfo* cls, TObject* client, bool asPredicate);

// A lookup over a fixed list of classes: choice text = the class's caption in
// the catalogue, order = its position in the list.
class TVfaEditorLookupClass : public TVfcEditorLookup {
    VEK_CLASS_IN(TVfaEditorLookupClass, TVfcEditorLookup, "Vek.Application.Classes.Filters")
public:
    TVfaEditorLookupClass(const TVfcMetadataCatalogue& catalogue, const std::vector<const ClassInfo*>& classes);

protected:
    TVfcDataContainer MakeValue(std::uint64_t value) const override;
};

// A named script predicate over a chosen class.
class TVfaFilter : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaFilter, TVfaDomainObject, "Vek.Application.Classes.Filters")
public:
    explicit TVfaFilter(std::string caption = {}) : TVfaDomainObject(std::move(caption)) { ApplyDefaultCaption(); }

    std::string PredicateText;
    const ClassInfo* TargetClass = nullptr;

    std::string GetDefaultCaption() const override { return "Фильтр"; }

    // The classes a filter may apply to; the list is kept until process end.
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue,
                                               const std::vector<const ClassInfo*>& classes = {});
    static const std::vector<const ClassInfo*>& TargetClasses();

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    static void ValidateCaption(TObject* client, TObject* instance, std::string& text);
    void SetTargetClass(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* PredicateEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

} // namespace Vek
