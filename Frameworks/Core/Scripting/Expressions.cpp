/*
 * Evaluates script expressions: constants, the current instance `$`, variables, attribute paths
 * and function calls. Construction or a later Prepare settles result kinds and classes and binds a
 * handler, and evaluation then goes through that handler. Attribute expressions evaluate their
 * owner first and read from the object it yields, so a path is worked out from its innermost owner
 * outwards. EvaluateInContext follows the same path but reads through the dependency tree, so that
 * each stored value used is recorded. Translate rebuilds an expression for counterpart objects and
 * returns the same expression where nothing needs replacing.
 */
#include "Frameworks/Core/Scripting/Expressions.h"

#include <cctype>
#include <limits>

#include "Frameworks/Core/MetaContainers/Stateful.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Visualizers.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Helpers

TVfcMetadataCatalogue* VfcScriptCatalogueOf(TObject* client)
{
    // Two kinds of client carry a catalogue. For null or any other object the answer is null, and
    // callers must cope with having no catalogue.
    if (!client) return nullptr;
    if (client->Is<TVfcStorageAbstractClient>()) return &static_cast<TVfcStorageAbstractClient*>(client)->Catalogue();
    if (client->Is<TVfcStatefulContainer>()) return &static_cast<TVfcStatefulContainer*>(client)->Catalogue();
    return nullptr;
}

// Gives the class an object stands for: a TVfcInstanceCopy answers with the class it was copied
// from, not with its own.
const ClassInfo* VfcScriptClassOf(const TObject* instance)
{
    if (!instance) return nullptr;
    if (&instance->GetClassInfo() == &TVfcInstanceCopy::StaticClassInfo())
        return &static_cast<const TVfcInstanceCopy*>(instance)->MetaClass().InstanceClass();
    return &instance->GetClassInfo();
}

// Reads an attribute without trusting the object's class. Null, a copy of an unrelated class and
// an unrelated live object all give the attribute's empty value.
TVfcDataContainer VfcScriptReadAttribute(const TVfcMetadataAttribute& attribute, TObject* client, TObject* instance)
{
    if (!instance) return attribute.EmptyValue();
    if (&instance->GetClassInfo() == &TVfcInstanceCopy::StaticClassInfo()) {
        const auto* copy = static_cast<const TVfcInstanceCopy*>(instance);
        // A negative stored index means the copy has no slot to read this attribute from. The
        // class test keeps the index from being applied to a copy of an unrelated class.
        if (attribute.StoredIndex() < 0 || !copy->MetaClass().InheritsFrom(&attribute.DeclaringClass()))
            return attribute.EmptyValue();
        return attribute.ReadCopy(*copy);
    }
    // A value of an unrelated class (a bound variable, a loosely typed
    // reference) has no such attribute: it reads as empty rather than
    // reaching into a field the object does not have.
    if (!instance->InheritsFrom(attribute.DeclaringClass().InstanceClass())) return attribute.EmptyValue();
    return attribute.ReadFor(client, instance);
}

namespace {

// True for a null reference and also for any value that is not an instance. Callers may use
// std::get<TObject*> only after this has returned false.
bool IsNilInstance(const TVfcDataContainer& value)
{
    return value.Kind != vfcKindInstance || !std::get<TObject*>(value.Value);
}

} // namespace

// ---------------------------------------------------------------------------
// Base

void TVfcScriptExpression::SetValue(TObject*, TObject*, const TVfcDataContainer&)
{
    // Expressions that can be assigned to override this; for the others an assignment is a
    // programming error.
    AssertionFailure(__FILE__, __LINE__, "Set operation not defined");
}

void TVfcScriptExpression::Prepare(TObject*, TVfcMetadataClass*) {}

// The contract for overrides: returning this means nothing had to be replaced, and null means some
// object has no counterpart.
TVfcScriptExpression* TVfcScriptExpression::Translate(TVfcInstanceMapFunction, void*) { return this; }

void TVfcScriptExpression::EvaluateInContext(TVfcScriptContext& context)
{
    // The fallback evaluates in the plain way and records nothing itself. A context without a tree
    // is allowed here and means a null client.
    Evaluate(context.Tree ? context.Tree->Client() : nullptr, context.Instance, context.Result);
}

// ---------------------------------------------------------------------------
// Constants

TVfcScriptExpressionScalar::TVfcScriptExpressionScalar(const TVfcDataContainer& value, TVfcMetadataCatalogue* catalogue)
    : FValue(value)
{
    FValue.AddRef();
    FResultKind = FValue.Kind;
    const bool refersToClass = FValue.Kind == vfcKindInstance || FValue.Kind == vfcKindInstanceClass;
    // Only instances and class references need a catalogue to find their result class. A number is
    // bound at once, while an instance given without a catalogue waits for Prepare.
    if (catalogue || !refersToClass) {
        ResolveClass(catalogue);
        SetHandler(TVfcScriptEvaluation::Bind<&TVfcScriptExpressionScalar::EvaluateConstant>(this));
    }
}

void TVfcScriptExpressionScalar::ResolveClass(TVfcMetadataCatalogue* catalogue)
{
    if (!catalogue) return;
    const ClassInfo* cls = nullptr;
    if (FValue.Kind == vfcKindInstance)
        cls = VfcScriptClassOf(std::get<TObject*>(FValue.Value));
    else if (FValue.Kind == vfcKindInstanceClass)
        cls = std::get<const ClassInfo*>(FValue.Value);
    // Find may come back with nothing; the constant then has no result class but can still be
    // evaluated.
    if (cls) FResultClass = catalogue->FindMetadataByInstanceClass(cls);
}

void TVfcScriptExpressionScalar::Prepare(TObject* client, TVfcMetadataClass*)
{
    if (FPrepared) return;
    ResolveClass(VfcScriptCatalogueOf(client));
    SetHandler(TVfcScriptEvaluation::Bind<&TVfcScriptExpressionScalar::EvaluateConstant>(this));
}

void TVfcScriptExpressionScalar::EvaluateConstant(TObject*, TObject*, TVfcDataContainer& value) { value = FValue; }

TVfcScriptExpression* TVfcScriptExpressionScalar::Translate(TVfcInstanceMapFunction map, void* mapData)
{
    // Constants that hold no object are the same for every set of instances, so the expression
    // itself is reused.
    if (IsNilInstance(FValue)) return this;
    TObject* counterpart = map(mapData, std::get<TObject*>(FValue.Value));
    if (!counterpart) return nullptr;
    // The catalogue is reached through the resolved class; if that was never found, the new
    // constant is created without one.
    TVfcMetadataCatalogue* catalogue = FResultClass ? &FResultClass->Catalogue() : nullptr;
    auto* result = new TVfcScriptExpressionScalar(TVfcDataAccessorInstance::FromValue(counterpart), catalogue);
    // Without a catalogue the constructor leaves an instance constant unbound. Binding it here
    // lets the translated constant be evaluated without a further Prepare.
    if (!result->FPrepared)
        result->SetHandler(TVfcScriptEvaluation::Bind<&TVfcScriptExpressionScalar::EvaluateConstant>(result));
    return result;
}

// ---------------------------------------------------------------------------
// `$`

TVfcScriptExpressionInstance::TVfcScriptExpressionInstance(TVfcMetadataClass* metaClass)
{
    FResultKind = vfcKindInstance;
    FResultClass = metaClass;
    // With the class known there is nothing left to find out. Otherwise Prepare supplies the class
    // of the instances the script will run on.
    if (metaClass) SetHandler(TVfcScriptEvaluation::Bind<&TVfcScriptExpressionInstance::EvaluateInstance>(this));
}

void TVfcScriptExpressionInstance::Prepare(TObject*, TVfcMetadataClass* metaClass)
{
    if (FPrepared) return;
    FResultClass = metaClass;
    SetHandler(TVfcScriptEvaluation::Bind<&TVfcScriptExpressionInstance::EvaluateInstance>(this));
}

void TVfcScriptExpressionInstance::EvaluateInstance(TObject*, TObject* instance, TVfcDataContainer& value)
{
    value = TVfcDataAccessorInstance::FromValue(instance);
}

// ---------------------------------------------------------------------------
// Variables

TVfcScriptVariable* TVfcScriptVariableList::GetVariable(std::string_view name)
{
    // An unknown name creates its variable. Later requests for that name get the same object, so
    // expressions using it share one value.
    auto it = FItems.find(name);
    if (it == FItems.end())
        it = FItems.emplace(std::string(name), TVfcAutoRef<TVfcScriptVariable>(new TVfcScriptVariable(std::string(name))))
                 .first;
    return it->second.Get();
}

bool TVfcScriptVariableList::FindVariable(std::string_view name, TVfcScriptVariable*& variable) const
{
    // Unlike GetVariable this never adds an entry; on a miss the output is set to null as well.
    auto it = FItems.find(name);
    variable = it == FItems.end() ? nullptr : it->second.Get();
    return variable != nullptr;
}

TVfcScriptExpressionVariable::TVfcScriptExpressionVariable(TVfcScriptVariable* variable) : FVariable(variable)
{
    VFC_ASSERT(variable);
    // Bound at once because the value is fetched at each evaluation, so there is nothing for
    // Prepare to resolve.
    SetHandler(TVfcScriptEvaluation::Bind<&TVfcScriptExpressionVariable::EvaluateVariable>(this));
}

void TVfcScriptExpressionVariable::EvaluateVariable(TObject*, TObject*, TVfcDataContainer& value)
{
    value = FVariable->Value();
}

void TVfcScriptExpressionVariable::SetValue(TObject*, TObject*, const TVfcDataContainer& value)
{
    FVariable->SetValue(value);
}

// ---------------------------------------------------------------------------
// Attributes

TVfcScriptExpressionAttribute::TVfcScriptExpressionAttribute(TVfcScriptExpression* owner, std::string name,
                                                             const ClassInfo* castClass)
    : FOwner(owner), FName(std::move(name)), FCastInfo(castClass)
{
    // Only the name is known here. The attribute is looked up in Prepare, once the owner's class
    // is settled.
    VFC_ASSERT(owner);
}

TVfcScriptExpressionAttribute::TVfcScriptExpressionAttribute(TVfcScriptExpression* owner,
                                                             TVfcMetadataAttribute* attribute,
                                                             TVfcMetadataClass* castClass)
    : FOwner(owner), FAttribute(attribute), FCast(castClass)
{
    VFC_ASSERT(owner && attribute);
    FName = attribute->Name();
    if (castClass) FCastInfo = &castClass->InstanceClass();
    // With the attribute given, a prepared owner is all Resolve needs; otherwise Prepare calls it
    // later.
    if (owner->Prepared()) Resolve();
}

void TVfcScriptExpressionAttribute::Prepare(TObject* client, TVfcMetadataClass* metaClass)
{
    if (FPrepared) return;
    // The owner comes first because its result class is where the name is looked up.
    FOwner->Prepare(client, metaClass);
    TVfcMetadataClass* ownerClass = FOwner->ResultClass();
    VFC_ASSERT_MSG(ownerClass, "Attribute of an expression without a class");
    if (!FAttribute) FAttribute = ownerClass->GetAttributeByName(FName);
    // The cast arrives as plain class information and is turned into metadata from the same
    // catalogue as the owner's class.
    if (FCastInfo && !FCast) FCast = ownerClass->Catalogue().GetMetadataByInstanceClass(FCastInfo);
    Resolve();
}

void TVfcScriptExpressionAttribute::Resolve()
{
    FResultKind = FAttribute->DataAccessor()->GetKind();
    FResultClass = nullptr;
    if (FAttribute->IsObject()) {
        TVfcMetadataClass* target = &static_cast<TVfcMetadataObjectAttribute*>(FAttribute)->TargetClass();
        FResultClass = target;
        if (FCast) {
            // Say the attribute refers to class Derived, which inherits from Base. A cast to Base
            // can reject nothing and is dropped here, while one to a descendant of Derived is kept
            // and becomes the result class.
            if (target->InheritsFrom(FCast)) {
                // Every value already is of the cast class: nothing to filter.
                FCast = nullptr;
                FCastInfo = nullptr;
            } else {
                VFC_ASSERT(FCast->InheritsFrom(target));
                FResultClass = FCast;
            }
        }
    } else {
        VFC_ASSERT_MSG(!FCast, "Cast of an attribute that is not an object attribute");
    }
    // When the owner is `$` the object to read is the instance passed in, so the direct handlers
    // skip evaluating the owner.
    FDirect = FOwner->Is<TVfcScriptExpressionInstance>();
    if (FDirect)
        SetHandler(FCast ? TVfcScriptEvaluation::Bind<&TVfcScriptExpressionAttribute::EvaluateDirectCast>(this)
                         : TVfcScriptEvaluation::Bind<&TVfcScriptExpressionAttribute::EvaluateDirect>(this));
    else
        SetHandler(FCast ? TVfcScriptEvaluation::Bind<&TVfcScriptExpressionAttribute::EvaluateOwnerCast>(this)
                         : TVfcScriptEvaluation::Bind<&TVfcScriptExpressionAttribute::EvaluateOwner>(this));
    // From here on the flag stands for a plain read of `$` with no cast to apply; the handler was
    // already chosen above.
    FDirect = FDirect && !FCast;
}

// Turns a reference to an object outside the cast class into a nil reference instead of failing.
// Copies are judged by the class they were copied from.
void TVfcScriptExpressionAttribute::ApplyCast(TVfcDataContainer& value) const
{
    if (IsNilInstance(value)) return;
    if (!VfcScriptClassOf(std::get<TObject*>(value.Value))->InheritsFrom(FCast->InstanceClass()))
        value = TVfcDataAccessorInstance::FromValue(nullptr);
}

void TVfcScriptExpressionAttribute::EvaluateDirect(TObject* client, TObject* instance, TVfcDataContainer& value)
{
    value = VfcScriptReadAttribute(*FAttribute, client, instance);
}

void TVfcScriptExpressionAttribute::EvaluateDirectCast(TObject* client, TObject* instance, TVfcDataContainer& value)
{
    value = VfcScriptReadAttribute(*FAttribute, client, instance);
    ApplyCast(value);
}

void TVfcScriptExpressionAttribute::EvaluateOwner(TObject* client, TObject* instance, TVfcDataContainer& value)
{
    TVfcDataContainer owner;
    FOwner->Evaluate(client, instance, owner);
    VFC_ASSERT(owner.Kind == vfcKindInstance || owner.IsEmpty());
    // A nil owner ends the path quietly: reading an attribute of an unset reference gives that
    // attribute's empty value.
    value = IsNilInstance(owner) ? FAttribute->EmptyValue()
                                 : VfcScriptReadAttribute(*FAttribute, client, std::get<TObject*>(owner.Value));
}

void TVfcScriptExpressionAttribute::EvaluateOwnerCast(TObject* client, TObject* instance, TVfcDataContainer& value)
{
    EvaluateOwner(client, instance, value);
    ApplyCast(value);
}

void TVfcScriptExpressionAttribute::SetValue(TObject* client, TObject* instance, const TVfcDataContainer& value)
{
    VFC_ASSERT(FPrepared);
    TObject* target = instance;
    // Only the owner is evaluated, since the assignment needs the object that holds the last
    // attribute and not its present value.
    if (!FOwner->Is<TVfcScriptExpressionInstance>()) {
        TVfcDataContainer owner = FOwner->Evaluate(client, instance);
        VFC_ASSERT(owner.Kind == vfcKindInstance || owner.IsEmpty());
        target = IsNilInstance(owner) ? nullptr : std::get<TObject*>(owner.Value);
    }
    // Assigning through a nil reference does nothing.
    if (!target) return;
    // Stricter than reading: an object of an unrelated class reads as empty, but writing to it is
    // a programming error.
    VFC_ASSERT(target->InheritsFrom(FAttribute->DeclaringClass().InstanceClass()));
    FAttribute->SetValue(client, target, value);
}

TVfcScriptExpression* TVfcScriptExpressionAttribute::Translate(TVfcInstanceMapFunction map, void* mapData)
{
    TVfcScriptExpression* owner = FOwner->Translate(map, mapData);
    // An unchanged owner means the path refers to no replaced object, so the whole expression can
    // be kept.
    if (owner == FOwner.Get()) return this;
    if (!owner) return nullptr;
    // The resolved attribute and cast are passed on, so no name lookup is repeated; if the new
    // owner is already prepared, the copy is resolved at once.
    return new TVfcScriptExpressionAttribute(owner, FAttribute, FCast);
}

std::uint32_t TVfcScriptExpressionAttribute::GetDependencies() const
{
    std::uint32_t mask = FOwner->GetDependencies();
    // Before Prepare an expression built from a name has no attribute yet, so the calculated flag
    // can only show up afterwards.
    if (FAttribute && FAttribute->IsCalculated()) mask |= vfcScriptDependsOnCalculated;
    return mask;
}

void TVfcScriptExpressionAttribute::EvaluateInContext(TVfcScriptContext& context)
{
    VFC_ASSERT(FPrepared && context.Tree);
    // Display applies to the end of the path only. It is cleared before the owner runs, because
    // the owner must yield an object to read from and not its text.
    const bool display = context.Display;
    context.Display = false;

    TObject* source = context.Instance;
    if (!FOwner->Is<TVfcScriptExpressionInstance>()) {
        // The owner records its own reads with the same dependent and chain, so a path of three
        // attributes can leave three entries, one for each object it passes through.
        FOwner->EvaluateInContext(context);
        VFC_ASSERT(context.Result.Kind == vfcKindInstance || context.Result.IsEmpty());
        source = IsNilInstance(context.Result) ? nullptr : std::get<TObject*>(context.Result.Value);
    }
    TVfcDataContainer value;
    // A nil source has nothing to record. Copies are read directly too, so only live objects
    // become sources in the tree.
    if (!source)
        value = FAttribute->EmptyValue();
    else if (&source->GetClassInfo() == &TVfcInstanceCopy::StaticClassInfo())
        value = VfcScriptReadAttribute(*FAttribute, context.Tree->Client(), source);
    else
        value = context.Tree->GetDependentValue(source, FAttribute, context.Instance, context.Key);
    // The cast changes this local value only. The entry keeps what the attribute itself gave,
    // which is what a later fresh read is compared with.
    if (FCast) ApplyCast(value);

    if (display) {
        // A shown reference depends on the object it points to, so that object is recorded as the
        // source with the visualizer as provider. Renaming it then marks the dependent even though
        // the reference is the same. Other values are formatted in place, their source being
        // recorded already.
        if (value.Kind == vfcKindInstance && !IsNilInstance(value))
            value = context.Tree->GetDependentValue(std::get<TObject*>(value.Value), &FAttribute->Visualizer(),
                                                    context.Instance, context.Key);
        else
            FAttribute->Visualizer().Visualize(value);
    }
    context.Result = std::move(value);
}

// ---------------------------------------------------------------------------
// Functions

TVfcScriptExpressionFunction::TVfcScriptExpressionFunction(TVfcScriptExpressionDynArray arguments,
                                                           std::uint8_t resultKind)
    : FArguments(std::move(arguments))
{
    FResultKind = resultKind;
}

bool TVfcScriptExpressionFunction::ArgumentsPrepared() const
{
    // An empty argument list counts as prepared, so a call without arguments can be bound in its
    // constructor.
    for (const auto& argument : FArguments)
        if (!argument->Prepared()) return false;
    return true;
}

void TVfcScriptExpressionFunction::Prepare(TObject* client, TVfcMetadataClass* metaClass)
{
    if (FPrepared) return;
    // All arguments see the same class for `$`, and they are prepared before Bind makes the call
    // itself ready.
    for (const auto& argument : FArguments) argument->Prepare(client, metaClass);
    Bind();
}

void TVfcScriptExpressionFunction::EvaluateArguments(TObject* client, TObject* instance,
                                                     std::vector<TVfcDataContainer>& values) const
{
    // One result for each argument, in the same position, so callers can index values as they
    // would the arguments. Every argument is evaluated, from left to right.
    values.resize(FArguments.size());
    for (std::size_t i = 0; i < FArguments.size(); ++i) FArguments[i]->Evaluate(client, instance, values[i]);
}

TVfcScriptExpressionMethod::TVfcScriptExpressionMethod(TVfcScriptExpression* owner, TVfcMetadataMethod* method,
                                                       TVfcScriptExpressionDynArray arguments)
    : TVfcScriptExpressionFunction(std::move(arguments), vfcKindEmpty), FOwner(owner), FMethod(method)
{
    VFC_ASSERT(owner && method);
    // The class name is spelled out because virtual dispatch during construction does not reach
    // classes derived from this one.
    if (ArgumentsPrepared() && owner->Prepared()) TVfcScriptExpressionMethod::Bind();
}

void TVfcScriptExpressionMethod::Bind()
{
    SetHandler(TVfcScriptEvaluation::Bind<&TVfcScriptExpressionMethod::EvaluateMethod>(this));
}

std::uint32_t TVfcScriptExpressionMethod::GetDependencies() const
{
    // What a method's handler reads cannot be told from the expression, so the call flag is set
    // for every method.
    return FOwner->GetDependencies() | vfcScriptDependsOnCall;
}

void TVfcScriptExpressionMethod::EvaluateMethod(TObject* client, TObject* instance, TVfcDataContainer& value)
{
    std::vector<TVfcDataContainer> arguments;
    EvaluateArguments(client, instance, arguments);
    // Cleared so that a handler that writes no result leaves an empty value and not whatever the
    // caller passed in.
    value = TVfcDataContainer();
    FMethod->Handler(client, instance, arguments, value);
}

TVfaScriptExpressionFunctionHasBit::TVfaScriptExpressionFunctionHasBit(TVfcScriptExpressionDynArray arguments)
    : TVfcScriptExpressionFunction(std::move(arguments), vfcKindBoolean)
{
    if (ArgumentsPrepared()) TVfaScriptExpressionFunctionHasBit::Bind();
}

TVfcScriptExpressionFunction* TVfaScriptExpressionFunctionHasBit::Create(TVfcScriptExpressionDynArray arguments)
{
    return new TVfaScriptExpressionFunctionHasBit(std::move(arguments));
}

void TVfaScriptExpressionFunctionHasBit::Bind()
{
    SetHandler(TVfcScriptEvaluation::Bind<&TVfaScriptExpressionFunctionHasBit::EvaluateHasBit>(this));
}

void TVfaScriptExpressionFunctionHasBit::EvaluateHasBit(TObject* client, TObject* instance, TVfcDataContainer& value)
{
    bool result = false;
    // A wrong number of arguments gives false, and none of them is evaluated.
    if (FArguments.size() == 2) {
        std::vector<TVfcDataContainer> values;
        EvaluateArguments(client, instance, values);
        // Both must be 32-bit ordinals; an empty value or text gives false instead of an error.
        if (values[0].Kind == vfcKindOrdinal32S && values[1].Kind == vfcKindOrdinal32S) {
            const auto word = static_cast<std::uint32_t>(values[0].ToInteger());
            // The bit number wraps at 32, which keeps the shift defined: 33 tests bit 1, and -1,
            // seen as unsigned, tests bit 31. For word 5 (binary 101) bits 0 and 2 give true and
            // bit 1 gives false.
            const auto bit = static_cast<std::uint32_t>(values[1].ToInteger()) % 32u;
            result = ((word >> bit) & 1u) != 0;
        }
    }
    value = TVfcDataAccessorBoolean::FromValue(result);
}

TVfaScriptExpressionFunctionStrToInt::TVfaScriptExpressionFunctionStrToInt(TVfcScriptExpressionDynArray arguments)
    : TVfcScriptExpressionFunction(std::move(arguments), vfcKindOrdinal32S)
{
    if (ArgumentsPrepared()) TVfaScriptExpressionFunctionStrToInt::Bind();
}

TVfcScriptExpressionFunction* TVfaScriptExpressionFunctionStrToInt::Create(TVfcScriptExpressionDynArray arguments)
{
    return new TVfaScriptExpressionFunctionStrToInt(std::move(arguments));
}

void TVfaScriptExpressionFunctionStrToInt::Bind()
{
    SetHandler(TVfcScriptEvaluation::Bind<&TVfaScriptExpressionFunctionStrToInt::EvaluateStrToInt>(this));
}

// Accepts leading spaces, one sign, then decimal digits or hexadecimal ones after `$` or `0x`.
// Anything else, trailing spaces included, returns false and leaves value untouched.
bool TVfaScriptExpressionFunctionStrToInt::TryParse(std::string_view text, std::int32_t& value) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // The sign comes before the base prefix, so "-$10" is accepted and "$-10" is not.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches empty text, a lone sign and a bare prefix such as "0x", none of which has a digit.
    if (i == text.size()) return false;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        // Unsigned, because isxdigit and tolower are undefined for the negative values a plain
        // char may hold.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && std::isxdigit(c)) digit = static_cast<unsigned>(std::tolower(c) - 'a' + 10);
        else return false;
        magnitude = magnitude * base + digit;
        // Checked after every digit, so the 64-bit sum cannot overflow however long the text is.
        // At most 32 bits are multiplied by 16 before the next check.
        if (magnitude > 0xFFFFFFFFull) return false;
    }
    if (base == 16) {
        // Hexadecimal spells the 32 bits themselves.
        const auto bits = static_cast<std::uint32_t>(magnitude);
        // "$FFFFFFFF" therefore gives -1. A minus sign negates modulo 2^32, so "-$1" gives -1 too
        // and no pattern is out of range.
        value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    // The negative side reaches one further: "-2147483648" is accepted while "2147483648" is
    // refused.
    const std::uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (magnitude > limit) return false;
    // Negated in 64 bits because 2147483648 has no positive 32-bit form to negate.
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

void TVfaScriptExpressionFunctionStrToInt::EvaluateStrToInt(TObject* client, TObject* instance,
                                                            TVfcDataContainer& value)
{
    std::int32_t result = 0;
    if (FArguments.size() == 1) {
        TVfcDataContainer text = FArguments[0]->Evaluate(client, instance);
        // Text that cannot be parsed gives 0, so a script cannot tell it from the text "0". A
        // value that is not a string is not converted and gives 0 as well.
        if (text.Kind != vfcKindString || !TryParse(TVfcDataAccessorString::GetValue(text), result)) result = 0;
    }
    value = TVfcDataAccessorOrdinal32S::FromValue(result);
}

} // namespace Vek
