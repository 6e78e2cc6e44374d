#pragma once
#include <string>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Scripting/Dependencies.h"
#include "Frameworks/Core/Scripting/Expressions.h"

namespace Vek {

// A script text (a filter's condition, a grid's row filter or column
// expression) checked by parsing it against the class that another attribute
// of the edited object names. The class is found by a class expression
// evaluated on the edited instance; whenever a value it was taken from
// changes or goes, the class is found again and, when it differs, the
// editor's modify handlers are told (the control revalidates).
class TVfcEditorScript : public TVfcEditorStringExtended {
    VEK_CLASS_IN(TVfcEditorScript, TVfcEditorStringExtended, "Vek.Core.MetaContainers.ScriptEditors")
public:
    // The class expression is required; it is prepared against the edited
    // instance's class and evaluated at once.
    TVfcEditorScript(TObject* client, TObject* instance, TVfcScriptExpression* classExpression, bool notEmpty);
    ~TVfcEditorScript() override;

    // The class the texts are parsed for; nil while none is named.
    const ClassInfo* ScriptClass() const noexcept { return FClass; }
    void Detach() override;

protected:
    // Parse failures become the message; the parsed result is dropped.
    void ValidateParse(const std::string& text, bool asPredicate, std::string& error);

private:
    void RefreshClass();
    void OnChanged(TObject* instance, TObject* oldCopy);
    void OnDestroyed(TObject* instance);
    void Dispose();

    TObject* FScriptClient;
    TObject* FEdited;
    TVfcScriptExpressionRef FClassExpression;
    const ClassInfo* FClass = nullptr;
    TVfcInstanceValueDependencyTree FTree;
    TVfcInstanceValueDependency* FKey = nullptr;
    TVfcInstanceMonitor FMonitor;
};

class TVfcEditorScriptPredicate : public TVfcEditorScript {
    VEK_CLASS_IN(TVfcEditorScriptPredicate, TVfcEditorScript, "Vek.Core.MetaContainers.ScriptEditors")
public:
    using TVfcEditorScript::TVfcEditorScript;
    // An empty text, or no class yet, is valid.
    void Validate(const TVfcDataContainer& value, std::string& error) override;
};

class TVfcEditorScriptExpression : public TVfcEditorScript {
    VEK_CLASS_IN(TVfcEditorScriptExpression, TVfcEditorScript, "Vek.Core.MetaContainers.ScriptEditors")
public:
    using TVfcEditorScript::TVfcEditorScript;
    // The string rules first, then the parse.
    void Validate(const TVfcDataContainer& value, std::string& error) override;
};

} // namespace Vek
