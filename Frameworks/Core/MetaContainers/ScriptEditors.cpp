/*
 * Checks script texts by parsing them against a class that is itself computed from the edited
 * instance. RefreshClass evaluates the class expression with a dependency tree that notes what was
 * read; the monitor's callbacks ask that tree whether a changed or destroyed instance matters and,
 * if so, evaluate again. The two subclasses differ in how they parse and in whether the string
 * rules run first.
 */
#include "Frameworks/Core/MetaContainers/ScriptEditors.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"

namespace Vek {

TVfcEditorScript::TVfcEditorScript(TObject* client, TObject* instance, TVfcScriptExpression* classExpression,
                                   bool notEmpty)
    : TVfcEditorStringExtended(notEmpty ? 1 : 0, 2, 0, client, instance, false), FScriptClient(client),
      FEdited(instance), FClassExpression(classExpression), FTree(client)
{
    VFC_ASSERT(client && instance && classExpression);
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&client->GetClassInfo());
    VFC_ASSERT(info && info->InheritsFrom(TVfcMetaContainerInfo::StaticClassInfo()));
    TVfcMetadataClass* metaClass = static_cast<TVfcMetaContainerInfo*>(info)->GetMetadata(client, &instance->GetClassInfo());
    // The expression may come in already prepared; it is then used as it is.
    if (!FClassExpression->Prepared()) FClassExpression->Prepare(client, metaClass);
    FMonitor.Init(client, &TObject::StaticClassInfo(), 3);
    FMonitor.SetOnChanged(TVfcInstanceMonitor::TChangedHandler::Bind<&TVfcEditorScript::OnChanged>(this));
    FMonitor.SetOnDestroyed(TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfcEditorScript::OnDestroyed>(this));
    // Comes last, since it needs the prepared expression and may call the modify handlers.
    RefreshClass();
}

TVfcEditorScript::~TVfcEditorScript() { Dispose(); }

void TVfcEditorScript::Dispose()
{
    FMonitor.Finalize();
    if (FKey) FTree.RemoveEntries(FKey);
}

void TVfcEditorScript::RefreshClass()
{
    // Detach sets FEdited to null, which turns a later refresh into a no-op.
    if (!FEdited) return;
    // The old dependencies go before the evaluation enters new ones; otherwise values no longer
    // read would still cause refreshes.
    if (FKey) FTree.RemoveEntries(FKey);
    TVfcScriptContext context;
    context.Init(FEdited, &FTree, this, nullptr, false);
    FClassExpression->EvaluateInContext(context);
    FKey = context.Key;
    VFC_ASSERT(context.Result.IsEmpty() || context.Result.Kind == vfcKindInstanceClass);
    const ClassInfo* cls = context.Result.IsEmpty() ? nullptr : TVfcDataAccessorInstanceClass::GetValue(context.Result);
    if (cls == FClass) return;
    FClass = cls;
    NotifyModify();
}

void TVfcEditorScript::OnChanged(TObject* instance, TObject*)
{
    if (!FTree.CollectDependents(instance, vfcInstanceChanged).empty()) RefreshClass();
}

void TVfcEditorScript::OnDestroyed(TObject* instance)
{
    // Evaluating on an instance that is being destroyed must not happen, so this comes before the
    // dependency check.
    if (instance == FEdited) return;  // the base editor detaches itself
    if (!FTree.CollectDependents(instance, vfcInstanceDestroyed).empty()) RefreshClass();
}

void TVfcEditorScript::Detach()
{
    Dispose();
    FClass = nullptr;
    FEdited = nullptr;
    TVfcEditorStringExtended::Detach();
}

// Leaves error untouched when there is nothing to parse or parsing succeeds, so callers pass it in
// cleared.
void TVfcEditorScript::ValidateParse(const std::string& text, bool asPredicate, std::string& error)
{
    if (text.empty() || !FClass) return;
    try {
        if (asPredicate) TVfcScriptParser::ParsePredicate(text, FClass, FScriptClient, nullptr, false);
        else TVfcScriptParser::ParseExpression(text, FClass, FScriptClient, nullptr, false);
    } catch (const std::exception& e) {
        error = e.what();
    }
}

void TVfcEditorScriptPredicate::Validate(const TVfcDataContainer& value, std::string& error)
{
    error.clear();
    ValidateParse(value.IsEmpty() ? std::string() : value.ToText(), true, error);
}

void TVfcEditorScriptExpression::Validate(const TVfcDataContainer& value, std::string& error)
{
    TVfcEditorStringExtended::Validate(value, error);
    // The first failure wins: a text that breaks the string rules is not parsed.
    if (!error.empty()) return;
    ValidateParse(value.IsEmpty() ? std::string() : value.ToText(), false, error);
}

} // namespace Vek
