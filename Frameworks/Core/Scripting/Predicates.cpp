/*
 * Evaluates script conditions as a tree of nodes, each turning the values of its expressions into
 * a verdict on one instance. A node can be evaluated once Bind has chosen its handler, which
 * happens in the constructor if its parts are already prepared and otherwise in Prepare. Subquery
 * results are gathered into a set at that moment and stay unchanged until Refresh. Translate
 * rebuilds a tree through a mapping function and may reduce a branch to a constant verdict, and
 * Split divides an "and" by what its parts depend on. Ordering by attributes stands apart and
 * shares only the way values are read.
 */
#include "Frameworks/Core/Scripting/Predicates.h"

#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/MetaContainers/Storage.h"

namespace Vek {

namespace {

// Convert that refuses, rather than asserts on, a pointer meeting a 32-bit number.
std::uint8_t ConvertForComparison(TVfcDataContainer& value, std::uint8_t kind)
{
    // An empty kind has no values to convert to, so only a value that is itself empty matches it.
    if (kind == vfcKindEmpty) return value.IsEmpty() ? vfcConverted : vfcConvertUnsupported;
    // Both directions are checked, as either the value or the target kind may be the pointer.
    if ((VfcIsReferenceKind(value.Kind) && kind == vfcKindOrdinal32U) || (value.Kind == vfcKindOrdinal32U && VfcIsReferenceKind(kind)))
        return vfcConvertUnsupported;
    return value.Convert(kind);
}

// The verdict of a comparison whose left value lies below (or above) every
// value of the right side's kind.
bool OutOfRangeVerdict(bool below, std::uint8_t op)
{
    // A left value below the range is less than whatever stands on the right. With -1 against an
    // unsigned kind, "<", "<=" and "<>" hold, while "=", ">" and ">=" do not.
    if (below) return op == vfcOpLess || op == vfcOpLessOrEqual || op == vfcOpNotEqual;
    return op == vfcOpGreater || op == vfcOpGreaterOrEqual || op == vfcOpNotEqual;
}

} // namespace

// Finds the metadata for instanceClass through the registered info of the container's own class.
TVfcMetadataClass* VfcScriptContainerMetadata(TObject* container, const ClassInfo* instanceClass)
{
    TVfcContainerInfo* info =
        container ? TVfcContainerInfoRepository::GetInfoByContainerClass(&container->GetClassInfo()) : nullptr;
    // A dynamic_cast of null gives null, so the assertion below covers a null container, an
    // unregistered one and one without metadata alike.
    auto* meta = dynamic_cast<TVfcMetaContainerInfo*>(info);
    VFC_ASSERT_MSG(meta && meta->GetMetadata, "Container does not support metadata");
    TVfcMetadataClass* metaClass = meta->GetMetadata(container, instanceClass);
    VFC_ASSERT_MSG(metaClass, "Container does not support metadata");
    return metaClass;
}

// Takes left by value because the conversion changes it in place. The right side keeps its kind,
// so the comparison happens in the kind of the right value.
bool VfcScriptCompareAcross(TVfcDataContainer left, const TVfcDataContainer& right, std::uint8_t op)
{
    VFC_ASSERT(op <= vfcOpNotEqual);
    switch (ConvertForComparison(left, right.Kind)) {
    case vfcConverted:
        // A value without an accessor sorts below one that has it, and two such values are equal.
        // The first argument is the sign of the comparison, so -1 with "<" gives true.
        if (!left.Accessor) return TVfcDataAccessor::ApplyOperator(right.Accessor ? -1 : 0, op);
        if (!right.Accessor) return TVfcDataAccessor::ApplyOperator(1, op);
        return left.Accessor->CompareOp(left, right, op);
    case vfcConvertBelowRange: return OutOfRangeVerdict(true, op);
    case vfcConvertAboveRange: return OutOfRangeVerdict(false, op);
    // Values that cannot be brought to one kind fail every operator, "<>" included. "Not equal" is
    // therefore not simply the opposite of "equal" here.
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Base

TVfcScriptPredicate::TVfcScriptPredicate()
    : TVfcInstanceFilter(TVfcInstanceFilterMethod::Bind<&TVfcScriptPredicate::Unprepared>(this))
{
}

// The constructor installs this as the first handler, so evaluating a node before its Bind has run
// ends in an assertion and not in a wrong verdict.
bool TVfcScriptPredicate::Unprepared(TObject*, TObject*)
{
    AssertionFailure(__FILE__, __LINE__, "Predicate is not prepared");
}

// Does nothing by default, since a node without a subquery or child predicates has no stored
// result to renew.
void TVfcScriptPredicate::Refresh(TObject*) {}

// The result is this node if nothing changed, another predicate if something did, or null if the
// outcome is fixed. On null the caller must read constantVerdict, and otherwise it has no meaning.
TVfcInstanceFilter* TVfcScriptPredicate::Translate(TObject* client, bool& constantVerdict, TVfcInstanceMapFunction map,
                                                   void* mapData)
{
    return TranslatePredicate(client, constantVerdict, map, mapData);
}

// A false result means the predicate cannot be divided, and both output pointers are left
// untouched.
bool TVfcScriptPredicate::Split(std::uint32_t, TVfcInstanceFilter*&, TVfcInstanceFilter*&) { return false; }

// ---------------------------------------------------------------------------
// Value tests

TVfcScriptPredicateIs::TVfcScriptPredicateIs(TVfcScriptExpression* expression, bool negated)
    : FExpression(expression), FNegated(negated)
{
    // Derived constructors call the expression straight away, so it must not be null.
    VFC_ASSERT(expression);
}

// A second call has no effect. The expression must be prepared before Bind, because a Bind may
// look at its result kind.
void TVfcScriptPredicateIs::Prepare(TObject* client, TVfcMetadataClass* metaClass)
{
    if (FPrepared) return;
    FExpression->Prepare(client, metaClass);
    Bind();
}

TVfcScriptPredicateIsNil::TVfcScriptPredicateIsNil(TVfcScriptExpression* expression, bool negated)
    : TVfcScriptPredicateIs(expression, negated)
{
    // With a prepared expression the node is usable at once. The call names the class because
    // virtual dispatch does not reach further derived classes during construction.
    if (FExpression->Prepared()) TVfcScriptPredicateIsNil::Bind();
}

void TVfcScriptPredicateIsNil::Bind()
{
    SetHandler(TVfcInstanceFilterMethod::Bind<&TVfcScriptPredicateIsNil::EvaluateIsNil>(this));
}

bool TVfcScriptPredicateIsNil::EvaluateIsNil(TObject* client, TObject* instance)
{
    // The comparison with FNegated flips the result when it is set: a nil value gives true for "is
    // nil" and false for "is not nil".
    return FExpression->Evaluate(client, instance).IsNil() != FNegated;
}

TVfcScriptPredicate* TVfcScriptPredicateIsNil::TranslatePredicate(TObject*, bool& constantVerdict,
                                                                  TVfcInstanceMapFunction map, void* mapData)
{
    TVfcScriptExpression* expression = FExpression->Translate(map, mapData);
    if (expression == FExpression.Get()) return this;
    if (!expression) {
        // An expression with no counterpart fails the plain test, so "is nil" becomes constant
        // false and "is not nil" constant true.
        constantVerdict = FNegated;
        return nullptr;
    }
    return new TVfcScriptPredicateIsNil(expression, FNegated);
}

// Can throw when the expression is already prepared, because the kind check in Bind then runs
// here. Otherwise the refusal comes from Prepare.
TVfcScriptPredicateIsClass::TVfcScriptPredicateIsClass(TVfcScriptExpression* expression, bool negated,
                                                       const ClassInfo& cls)
    : TVfcScriptPredicateIs(expression, negated), FClass(&cls)
{
    if (FExpression->Prepared()) TVfcScriptPredicateIsClass::Bind();
}

void TVfcScriptPredicateIsClass::Bind()
{
    const std::uint8_t kind = FExpression->ResultKind();
    // A variable's kind is known only when it is read; such a value that is
    // no instance or class simply fails the test.
    if (kind != vfcKindEmpty && !VfcIsReferenceKind(kind)) throw Exception(VfcScriptClassTestRefusal);
    SetHandler(TVfcInstanceFilterMethod::Bind<&TVfcScriptPredicateIsClass::EvaluateIsClass>(this));
}

// Accepts an instance, judged by its class, or a class value, judged directly. Null of either sort
// and values of other kinds leave result false, so the negated test is true for them.
bool TVfcScriptPredicateIsClass::EvaluateIsClass(TObject* client, TObject* instance)
{
    const TVfcDataContainer value = FExpression->Evaluate(client, instance);
    bool result = false;
    if (value.Kind == vfcKindInstance) {
        if (TObject* object = std::get<TObject*>(value.Value)) result = VfcScriptClassOf(object)->InheritsFrom(FClass);
    } else if (value.Kind == vfcKindInstanceClass) {
        if (const ClassInfo* cls = std::get<const ClassInfo*>(value.Value)) result = cls->InheritsFrom(FClass);
    }
    return result != FNegated;
}

TVfcScriptPredicate* TVfcScriptPredicateIsClass::TranslatePredicate(TObject*, bool& constantVerdict,
                                                                    TVfcInstanceMapFunction map, void* mapData)
{
    TVfcScriptExpression* expression = FExpression->Translate(map, mapData);
    if (expression == FExpression.Get()) return this;
    if (!expression) {
        constantVerdict = FNegated;
        return nullptr;
    }
    // The tested class is carried over as it is, since the mapping applies to the expression
    // alone.
    return new TVfcScriptPredicateIsClass(expression, FNegated, *FClass);
}

TVfcScriptPredicateIn::TVfcScriptPredicateIn(TVfcScriptExpression* expression, bool negated)
    : TVfcScriptPredicateIn(expression, negated, true)
{
    if (FExpression->Prepared()) Bind();
}

// The unnamed bool merely selects this overload, which does not bind. Derived constructors use it
// to fill FSet and FSetKind before they bind themselves.
TVfcScriptPredicateIn::TVfcScriptPredicateIn(TVfcScriptExpression* expression, bool negated, bool)
    : TVfcScriptPredicateIs(expression, negated), FSet(std::make_unique<TVfcDataContainerAvlTree>())
{
}

TVfcScriptPredicateIn::~TVfcScriptPredicateIn() = default;

void TVfcScriptPredicateIn::Bind()
{
    SetHandler(TVfcInstanceFilterMethod::Bind<&TVfcScriptPredicateIn::EvaluateIn>(this));
}

bool TVfcScriptPredicateIn::EvaluateIn(TObject* client, TObject* instance)
{
    TVfcDataContainer value = FExpression->Evaluate(client, instance);
    // The set holds values of one kind, so the value is brought to that kind before the lookup. If
    // that fails, for instance because it is out of range, it cannot be in the set: "in" gives
    // false and "not in" true. An empty FSetKind skips the conversion.
    if (FSetKind != vfcKindEmpty && value.Kind != FSetKind && ConvertForComparison(value, FSetKind) != vfcConverted)
        return FNegated;
    return FSet->Contains(value) != FNegated;
}

TVfcScriptPredicate* TVfcScriptPredicateIn::TranslatePredicate(TObject*, bool& constantVerdict,
                                                               TVfcInstanceMapFunction map, void* mapData)
{
    TVfcScriptExpression* expression = FExpression->Translate(map, mapData);
    if (expression == FExpression.Get()) return this;
    if (!expression) {
        constantVerdict = FNegated;
        return nullptr;
    }
    return new TVfcScriptPredicateIn(expression, FNegated);
}

// Each value must already have the given kind. They are kept in FValues as well as in FSet,
// because a translated node is built from the list.
TVfcScriptPredicateInValues::TVfcScriptPredicateInValues(TVfcScriptExpression* expression, bool negated,
                                                         std::uint8_t kind, std::vector<TVfcDataContainer> values)
    : TVfcScriptPredicateIn(expression, negated, true), FValues(std::move(values))
{
    // The kind has to be set before binding, as EvaluateIn converts to it.
    FSetKind = kind;
    for (const TVfcDataContainer& value : FValues) {
        VFC_ASSERT(value.Kind == kind);
        FSet->Add(value);
    }
    if (FExpression->Prepared()) Bind();
}

TVfcScriptPredicate* TVfcScriptPredicateInValues::TranslatePredicate(TObject*, bool& constantVerdict,
                                                                     TVfcInstanceMapFunction map, void* mapData)
{
    TVfcScriptExpression* expression = FExpression->Translate(map, mapData);
    if (expression == FExpression.Get()) return this;
    if (!expression) {
        constantVerdict = FNegated;
        return nullptr;
    }
    // The list is copied and not moved, because this node may stay in use beside the translated
    // one.
    return new TVfcScriptPredicateInValues(expression, FNegated, FSetKind, FValues);
}

// ---------------------------------------------------------------------------
// Subqueries

TVfcScriptSubQuery::TVfcScriptSubQuery(const ClassInfo& cls, TVfcScriptExpression* path, TVfcScriptPredicate* where)
    : FClass(&cls), FPath(path), FWhere(where)
{
    // An absent path or condition counts as prepared, so a query with neither can run without
    // Prepare.
    FPrepared = (!path || path->Prepared()) && (!where || where->Prepared());
}

std::uint32_t TVfcScriptSubQuery::GetDependencies() const
{
    // The subquery bit is set even if path and condition depend on nothing, so Split can hold back
    // a predicate whose mask includes it.
    std::uint32_t mask = vfcScriptDependsOnSubQuery;
    if (FPath) mask |= FPath->GetDependencies();
    if (FWhere) mask |= FWhere->GetDependencies();
    return mask;
}

void TVfcScriptSubQuery::Prepare(TObject* client)
{
    if (FPrepared) return;
    // Path and condition are resolved against the queried class and not the outer one, so "$"
    // inside the subquery means the row being enumerated.
    TVfcMetadataClass* metaClass = VfcScriptContainerMetadata(client, FClass);
    if (FPath) FPath->Prepare(client, metaClass);
    if (FWhere) FWhere->Prepare(client, metaClass);
    // Set last, so an exception while preparing either part leaves the query unprepared.
    FPrepared = true;
}

// Adds to result without clearing it, so a caller that reuses a set must empty it first.
void TVfcScriptSubQuery::Run(TObject* client, TVfcDataContainerAvlTree& result) const
{
    VFC_ASSERT(FPrepared && client);
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&client->GetClassInfo());
    VFC_ASSERT_MSG(info, "Container does not support query execution");
    VFC_ASSERT_MSG(info->Enumerate, "Container does not support enumeration");
    // The returned metadata is not used. The call is made for its assertions, which stop a
    // conditional query on a container without metadata before enumeration starts.
    if (FWhere) VfcScriptContainerMetadata(client, FClass);
    // The condition is handed to the enumeration, and the loop below does not test the rows again.
    auto enumeration = info->Enumerate(client, TVfcEnumerationParameters::Create(client, FClass, FWhere.Get()));
    while (enumeration->MoveNext()) {
        TObject* instance = enumeration->Current();
        // Without a path the row itself is the value. With one, several rows may give the same
        // value, as when two zones share a device.
        if (FPath)
            result.Add(FPath->Evaluate(client, instance));
        else
            result.Add(TVfcDataAccessorInstance::FromValue(instance));
    }
}

// Null means the translated query could not give a row, and the caller treats that as an empty
// set.
TVfcScriptSubQuery* TVfcScriptSubQuery::Translate(TObject* client, TVfcInstanceMapFunction map, void* mapData)
{
    TVfcScriptExpression* path = FPath ? FPath->Translate(map, mapData) : nullptr;
    if (FPath && !path) return nullptr;
    bool verdict = false;
    TVfcScriptPredicate* where = nullptr;
    if (FWhere) {
        where = static_cast<TVfcScriptPredicate*>(FWhere->Translate(client, verdict, map, mapData));
        // A condition that became constant false leaves no rows. One that became constant true
        // also gives a null where, but the query goes on without a condition.
        if (!where && !verdict) {
            // The translated path may be a new object that nothing holds yet, so it has to be
            // given up before leaving.
            VfcDiscardAutoObject(path);
            return nullptr;
        }
    }
    if (path == FPath.Get() && where == FWhere.Get()) return this;
    return new TVfcScriptSubQuery(*FClass, path, where);
}

// May run the query right here if there is a client and the subquery is prepared. The rows are
// then stored once and serve every evaluation, instead of a query for each instance.
TVfcScriptPredicateInSubQuery::TVfcScriptPredicateInSubQuery(TObject* client, TVfcScriptExpression* expression,
                                                             bool negated, TVfcScriptSubQuery* subQuery)
    : TVfcScriptPredicateIn(expression, negated, true), FSubQuery(subQuery)
{
    VFC_ASSERT(subQuery);
    FSetKind = subQuery->ResultKind();
    if (client && subQuery->Prepared()) subQuery->Run(client, *FSet);
    // Without a client the set could not be filled, so the node stays unbound until Prepare.
    if (FExpression->Prepared() && subQuery->Prepared() && client) Bind();
}

void TVfcScriptPredicateInSubQuery::Prepare(TObject* client, TVfcMetadataClass* metaClass)
{
    if (FPrepared) return;
    FExpression->Prepare(client, metaClass);
    FSubQuery->Prepare(client);
    // The kind is read again, as it may become known only when the path is prepared.
    FSetKind = FSubQuery->ResultKind();
    // The constructor may already have filled the set if just the outer expression was unprepared.
    FSet->Clear();
    FSubQuery->Run(client, *FSet);
    Bind();
}

// Renews the stored rows after the data has changed. The handler and the set kind stay as they
// are, so the node must be prepared beforehand.
void TVfcScriptPredicateInSubQuery::Refresh(TObject* client)
{
    VFC_ASSERT(FPrepared);
    FSet->Clear();
    FSubQuery->Run(client, *FSet);
}

std::uint32_t TVfcScriptPredicateInSubQuery::GetDependencies()
{
    // Includes the subquery's mask, so this predicate goes into the first part of a Split only if
    // subqueries are allowed.
    return FExpression->GetDependencies() | FSubQuery->GetDependencies();
}

TVfcScriptPredicate* TVfcScriptPredicateInSubQuery::TranslatePredicate(TObject* client, bool& constantVerdict,
                                                                       TVfcInstanceMapFunction map, void* mapData)
{
    TVfcScriptExpression* expression = FExpression->Translate(map, mapData);
    // The subquery is left alone when the outer expression is already lost, which saves work and
    // an object to discard.
    TVfcScriptSubQuery* subQuery = expression ? FSubQuery->Translate(client, map, mapData) : nullptr;
    if (!expression || !subQuery) {
        VfcDiscardAutoObject(expression);
        // Either loss is treated as a value that is not in the set: "in" becomes false and "not
        // in" true.
        constantVerdict = FNegated;
        return nullptr;
    }
    if (expression == FExpression.Get() && subQuery == FSubQuery.Get()) return this;
    // The constructor runs the new query if it is prepared and a client is given, so translating
    // can read the storage.
    return new TVfcScriptPredicateInSubQuery(client, expression, FNegated, subQuery);
}

// ---------------------------------------------------------------------------
// Comparisons

TVfcScriptPredicateCompare::TVfcScriptPredicateCompare(TVfcScriptExpression* left, std::uint8_t code,
                                                       TVfcScriptExpression* right)
    : FLeft(left), FRight(right), FCode(code)
{
    // Both pointers are used on the next line. FCode must be one of the comparison operators,
    // because the handlers pass it on unchecked.
    VFC_ASSERT(left && right && code <= vfcOpNotEqual);
    if (left->Prepared() && right->Prepared()) Bind();
}

void TVfcScriptPredicateCompare::Prepare(TObject* client, TVfcMetadataClass* metaClass)
{
    if (FPrepared) return;
    FLeft->Prepare(client, metaClass);
    FRight->Prepare(client, metaClass);
    Bind();
}

// Picks the cheapest handler that the operands allow. A constant on the right is converted once
// here, so the conversion need not be repeated for each instance. Both sides must be prepared, as
// their kinds steer the choice.
void TVfcScriptPredicateCompare::Bind()
{
    auto* constant = dynamic_cast<TVfcScriptExpressionScalar*>(FRight.Get());
    const std::uint8_t leftKind = FLeft->ResultKind();
    // An empty left kind becomes known only when the value is read, so there is nothing to convert
    // the constant to yet.
    if (!constant || leftKind == vfcKindEmpty) {
        SetHandler(TVfcInstanceFilterMethod::Bind<&TVfcScriptPredicateCompare::EvaluateValues>(this));
        return;
    }
    // Works on a copy, since the conversion changes the value and the expression on the right must
    // keep its own.
    FConstant = constant->Value();
    switch (ConvertForComparison(FConstant, leftKind)) {
    case vfcConverted: {
        auto* attribute = dynamic_cast<TVfcScriptExpressionAttribute*>(FLeft.Get());
        if (attribute && attribute->ReadsInstanceDirectly())
            SetHandler(TVfcInstanceFilterMethod::Bind<&TVfcScriptPredicateCompare::EvaluateDirect>(this));
        else
            SetHandler(TVfcInstanceFilterMethod::Bind<&TVfcScriptPredicateCompare::EvaluateConstant>(this));
        return;
    }
    // A constant beyond every value of the left kind decides alone: the left
    // value lies on the other side of it.
    case vfcConvertBelowRange: FFixedVerdict = OutOfRangeVerdict(false, FCode); break;
    // For a left kind that ends at 255 and a constant of 300, each left value is below it: "< 300"
    // is true for every instance and "= 300" false.
    case vfcConvertAboveRange: FFixedVerdict = OutOfRangeVerdict(true, FCode); break;
    // Kinds that do not match give false for every operator, as VfcScriptCompareAcross does.
    default: FFixedVerdict = false; break;
    }
    SetHandler(TVfcInstanceFilterMethod::Bind<&TVfcScriptPredicateCompare::EvaluateFixed>(this));
}

bool TVfcScriptPredicateCompare::EvaluateDirect(TObject* client, TObject* instance)
{
    // The unchecked cast relies on Bind, which installs this handler only after a dynamic_cast to
    // the same type succeeded.
    TVfcMetadataAttribute* attribute = static_cast<TVfcScriptExpressionAttribute*>(FLeft.Get())->Attribute();
    // Snapshots and instances of other classes are read the general way.
    if (!instance || &instance->GetClassInfo() == &TVfcInstanceCopy::StaticClassInfo() ||
        !instance->InheritsFrom(attribute->DeclaringClass().InstanceClass()))
        return EvaluateConstant(client, instance);
    // Lets the accessor compare on the instance itself, without building a container for the left
    // value. FConstant already has the attribute's kind.
    return attribute->Accessor().CompareValueOpFor(client, instance, FConstant, FCode);
}

bool TVfcScriptPredicateCompare::EvaluateConstant(TObject* client, TObject* instance)
{
    TVfcDataContainer left = FLeft->Evaluate(client, instance);
    // Equal kinds need no conversion. An empty left value has no accessor and must take the
    // general way below, as must one whose actual kind differs from the declared one.
    if (left.Accessor && left.Kind == FConstant.Kind) return left.Accessor->CompareOp(left, FConstant, FCode);
    return VfcScriptCompareAcross(std::move(left), FConstant, FCode);
}

bool TVfcScriptPredicateCompare::EvaluateValues(TObject* client, TObject* instance)
{
    // Both sides are read anew for each instance. C++ does not fix which of the two is evaluated
    // first, so neither may depend on the other.
    return VfcScriptCompareAcross(FLeft->Evaluate(client, instance), FRight->Evaluate(client, instance), FCode);
}

// Neither side is read, because Bind has already settled the result for every instance.
bool TVfcScriptPredicateCompare::EvaluateFixed(TObject*, TObject*) { return FFixedVerdict; }

TVfcScriptPredicate* TVfcScriptPredicateCompare::TranslatePredicate(TObject*, bool& constantVerdict,
                                                                    TVfcInstanceMapFunction map, void* mapData)
{
    TVfcScriptExpression* left = FLeft->Translate(map, mapData);
    // The right side is translated only if the left survived, so on failure there is at most a new
    // left to discard.
    TVfcScriptExpression* right = left ? FRight->Translate(map, mapData) : nullptr;
    if (!left || !right) {
        VfcDiscardAutoObject(left);
        // A side with no counterpart equals nothing, so "<>" becomes constant true and the other
        // operators constant false.
        constantVerdict = FCode == vfcOpNotEqual;
        return nullptr;
    }
    if (left == FLeft.Get() && right == FRight.Get()) return this;
    return new TVfcScriptPredicateCompare(left, FCode, right);
}

// ---------------------------------------------------------------------------
// And, or

TVfcScriptPredicateLogical::TVfcScriptPredicateLogical(TVfcScriptPredicate* left, std::uint8_t operation,
                                                       TVfcScriptPredicate* right)
    : FLeft(left), FRight(right), FOperation(operation)
{
    // The upper bound works because "or" is the last of the logical codes, and Bind treats
    // whatever is not "and" as "or".
    VFC_ASSERT(left && right && operation <= vfcScriptOr);
    if (left->Prepared() && right->Prepared()) Bind();
}

// The children must be prepared before this node is bound, since its handlers evaluate them
// directly.
void TVfcScriptPredicateLogical::Prepare(TObject* client, TVfcMetadataClass* metaClass)
{
    if (FPrepared) return;
    FLeft->Prepare(client, metaClass);
    FRight->Prepare(client, metaClass);
    Bind();
}

void TVfcScriptPredicateLogical::Bind()
{
    SetHandler(FOperation == vfcScriptAnd
                   ? TVfcInstanceFilterMethod::Bind<&TVfcScriptPredicateLogical::EvaluateAnd>(this)
                   : TVfcInstanceFilterMethod::Bind<&TVfcScriptPredicateLogical::EvaluateOr>(this));
}

bool TVfcScriptPredicateLogical::EvaluateAnd(TObject* client, TObject* instance)
{
    // The right side is not evaluated when the left is false, so a cheap condition is best written
    // first. EvaluateOr likewise stops at a left that is true.
    return FLeft->Evaluate(client, instance) && FRight->Evaluate(client, instance);
}

bool TVfcScriptPredicateLogical::EvaluateOr(TObject* client, TObject* instance)
{
    return FLeft->Evaluate(client, instance) || FRight->Evaluate(client, instance);
}

// Both sides are renewed without regard to short-circuiting, because a side skipped for one
// instance may be needed for the next.
void TVfcScriptPredicateLogical::Refresh(TObject* client)
{
    FLeft->Refresh(client);
    FRight->Refresh(client);
}

// Simplifies while translating. In "x and y", an x that became constant true drops out and y is
// returned alone, while an x that became constant false makes the whole constant false.
TVfcScriptPredicate* TVfcScriptPredicateLogical::TranslatePredicate(TObject* client, bool& constantVerdict,
                                                                    TVfcInstanceMapFunction map, void* mapData)
{
    bool leftVerdict = false, rightVerdict = false;
    auto* left = static_cast<TVfcScriptPredicate*>(FLeft->Translate(client, leftVerdict, map, mapData));
    auto* right = static_cast<TVfcScriptPredicate*>(FRight->Translate(client, rightVerdict, map, mapData));
    // The verdict that decides alone: false for and, true for or.
    const bool deciding = FOperation == vfcScriptOr;
    // One deciding side is enough, whatever the other became. That other may be a newly translated
    // predicate, so it is discarded.
    if ((!left && leftVerdict == deciding) || (!right && rightVerdict == deciding)) {
        VfcDiscardAutoObject(left);
        VfcDiscardAutoObject(right);
        constantVerdict = deciding;
        return nullptr;
    }
    if (!left && !right) {
        // Neither constant decided, so both are the neutral one: true for "and", false for "or".
        constantVerdict = !deciding;
        return nullptr;
    }
    // The result may be this node's own child and not a new object, if that side was returned
    // unchanged.
    if (!left) return right;
    if (!right) return left;
    if (left == FLeft.Get() && right == FRight.Get()) return this;
    return new TVfcScriptPredicateLogical(left, FOperation, right);
}

// Divides the predicate so that firstPart needs nothing outside allowedMask and "firstPart and
// rest" equals the whole. Take "a and (b and q)" where only q is not allowed: the left side gives
// a, the right splits into b and q, so firstPart is "a and b" and rest is q.
bool TVfcScriptPredicateLogical::Split(std::uint32_t allowedMask, TVfcInstanceFilter*& firstPart,
                                       TVfcInstanceFilter*& rest)
{
    // An "or" cannot be divided like this, since an instance that fails one side may still pass
    // through the other.
    if (FOperation != vfcScriptAnd) return false;
    struct TSide {
        TVfcScriptPredicate* Whole;
        TVfcInstanceFilter* First = nullptr;
        TVfcInstanceFilter* Rest = nullptr;
        bool Ok = false;
    } sides[2] = {{FLeft.Get()}, {FRight.Get()}};
    for (TSide& side : sides) {
        // Looks for bits outside the mask. With dependencies 3 and mask 1, 3 & ~1 is 2, so the
        // side cannot go in whole and is tried by its own Split.
        if ((side.Whole->GetDependencies() & ~allowedMask) == 0) {
            side.First = side.Whole;
            side.Ok = true;
        } else {
            side.Ok = side.Whole->Split(allowedMask, side.First, side.Rest);
        }
    }
    // Null stands for an absent part, so joining with it returns the other one, and two nulls give
    // null. A new node is made only when both are present, and it refers to the existing
    // predicates.
    auto both = [](TVfcInstanceFilter* a, TVfcInstanceFilter* b) -> TVfcInstanceFilter* {
        if (!a) return b;
        if (!b) return a;
        return new TVfcScriptPredicateLogical(static_cast<TVfcScriptPredicate*>(a), vfcScriptAnd,
                                              static_cast<TVfcScriptPredicate*>(b));
    };
    // If both sides fit the mask whole, both Rest pointers are null and so is rest. Callers must
    // allow for that.
    if (sides[0].Ok && sides[1].Ok) {
        firstPart = both(sides[0].First, sides[1].First);
        rest = both(sides[0].Rest, sides[1].Rest);
        return true;
    }
    if (!sides[0].Ok && !sides[1].Ok) return false;
    const TSide& done = sides[0].Ok ? sides[0] : sides[1];
    const TSide& other = sides[0].Ok ? sides[1] : sides[0];
    firstPart = done.First;
    // The side that could not be divided goes into rest unchanged, together with what remained of
    // the other.
    rest = both(done.Rest, other.Whole);
    return true;
}

// ---------------------------------------------------------------------------
// Ordering

TVfcScriptOrderByAttribute::TVfcScriptOrderByAttribute(TObject* client)
    : TVfcInstanceOrderer(TVfcInstanceOrderMethod::Bind<&TVfcScriptOrderByAttribute::CompareInstances>(this)),
      FClient(client)
{
}

// The order of calls sets the precedence: the first attribute added is compared first, and later
// ones merely break ties.
void TVfcScriptOrderByAttribute::AddAttribute(TVfcMetadataAttribute* attribute, bool descending)
{
    VFC_ASSERT(attribute);
    FKeys.push_back({attribute, static_cast<std::int8_t>(descending ? -1 : 1), descending});
}

int TVfcScriptOrderByAttribute::CompareInstances(TObject* a, TObject* b)
{
    for (const TOrderByAttribute& key : FKeys) {
        // Attributes are read through the client given at construction, so it must stay usable
        // while sorting goes on.
        const TVfcDataContainer x = VfcScriptReadAttribute(*key.Attribute, FClient, a);
        const TVfcDataContainer y = VfcScriptReadAttribute(*key.Attribute, FClient, b);
        int c;
        // Values can be compared only within one kind and with an accessor. Otherwise the numeric
        // order of the kinds decides, which keeps mixed values in a stable sequence, and two of
        // the same kind without an accessor count as equal.
        if (x.Kind == y.Kind && x.Accessor && y.Accessor)
            c = x.Compare(y);
        else
            c = x.Kind < y.Kind ? -1 : (x.Kind > y.Kind ? 1 : 0);
        // The factor turns the sign for a descending key: -1 becomes 1, so the smaller value goes
        // last. This also reverses the order by kind.
        if (c != 0) return c * key.Factor;
    }
    // Equal in every key, or no keys at all. The final order of such instances is left to the
    // sorting that calls this.
    return 0;
}

} // namespace Vek
