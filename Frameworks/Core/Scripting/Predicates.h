#pragma once
// Script predicates, ordering by attributes and subqueries (unit
// Vek.Core.Scripting.Predicates). A predicate is an instance filter: the
// containers and enumerations call it for every candidate instance.
#include <cstdint>
#include <memory>
#include <vector>

#include "Frameworks/Core/Containers/AvlTrees.h"
#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Scripting/Expressions.h"

namespace Vek {

// The refusal of a class test on a value that is neither an instance nor a class.
inline constexpr const char* VfcScriptClassTestRefusal =
    "Проверка класса применима только к экземпляру или классу";

// Compares values of any two kinds: the left value is converted to the right
// value's kind; a left value outside that kind's range still orders right, a
// value that cannot be converted makes every operator false ("<>" too).
// The metadata a meta-container gives for a class; a container without it is
// the programming error "Container does not support metadata".
TVfcMetadataClass* VfcScriptContainerMetadata(TObject* container, const ClassInfo* instanceClass);

bool VfcScriptCompareAcross(TVfcDataContainer left, const TVfcDataContainer& right, std::uint8_t op);

class TVfcScriptPredicate : public TVfcInstanceFilter {
    VEK_CLASS_IN(TVfcScriptPredicate, TVfcInstanceFilter, "Vek.Core.Scripting.Predicates")
public:
    bool Prepared() const noexcept { return FPrepared; }
    // The verdict on one instance (or snapshot); the predicate must be prepared.
    bool Evaluate(TObject* client, TObject* instance) const
    {
        VFC_ASSERT(FPrepared);
        return FMethod(client, instance);
    }

    // Resolves what was built by name against the class of `$`; once only.
    virtual void Prepare(TObject* client, TVfcMetadataClass* metaClass) = 0;
    // Recomputes cached data (subquery results).
    virtual void Refresh(TObject* client);

    // Translate and Split hand out either parts of this predicate or new
    // predicates with no reference held; the caller takes them.
    TVfcInstanceFilter* Translate(TObject* client, bool& constantVerdict, TVfcInstanceMapFunction map,
                                  void* mapData) override;
    bool Split(std::uint32_t allowedMask, TVfcInstanceFilter*& firstPart, TVfcInstanceFilter*& rest) override;

protected:
    // Until prepared, a container that calls the filter gets an assertion
    // rather than a call through an empty handler.
    TVfcScriptPredicate();
    void SetHandler(TVfcInstanceFilterMethod handler)
    {
        FMethod = handler;
        FPrepared = true;
    }
    // Nil with the verdict set when the predicate reduces to a constant.
    virtual TVfcScriptPredicate* TranslatePredicate(TObject* client, bool& constantVerdict,
                                                    TVfcInstanceMapFunction map, void* mapData) = 0;

    bool FPrepared = false;

private:
    bool Unprepared(TObject* client, TObject* instance);
};

using TVfcScriptPredicateRef = TVfcAutoRef<TVfcScriptPredicate>;

// Frees an object handed out with no reference held, when nobody took it.
inline void VfcDiscardAutoObject(TVfcAutoObject* object) noexcept
{
    TVfcAutoObject::Release(TVfcAutoObject::AddRef(object));
}

// Base of the tests of one value.
class TVfcScriptPredicateIs : public TVfcScriptPredicate {
    VEK_CLASS_IN(TVfcScriptPredicateIs, TVfcScriptPredicate, "Vek.Core.Scripting.Predicates")
public:
    TVfcScriptExpression* Expression() const noexcept { return FExpression.Get(); }
    bool Negated() const noexcept { return FNegated; }
    std::uint32_t GetDependencies() override { return FExpression->GetDependencies(); }
    void Prepare(TObject* client, TVfcMetadataClass* metaClass) override;

protected:
    TVfcScriptPredicateIs(TVfcScriptExpression* expression, bool negated);
    virtual void Bind() = 0;
    TVfcScriptExpressionRef FExpression;
    bool FNegated;
};

// Nil instance or class, empty text, zero, false.
class TVfcScriptPredicateIsNil : public TVfcScriptPredicateIs {
    VEK_CLASS_IN(TVfcScriptPredicateIsNil, TVfcScriptPredicateIs, "Vek.Core.Scripting.Predicates")
public:
    TVfcScriptPredicateIsNil(TVfcScriptExpression* expression, bool negated);

protected:
    void Bind() override;
    TVfcScriptPredicate* TranslatePredicate(TObject* client, bool& constantVerdict, TVfcInstanceMapFunction map,
                                            void* mapData) override;

private:
    bool EvaluateIsNil(TObject* client, TObject* instance);
};

// A non-nil value whose class (of the instance, or the class itself)
// inherits from the class.
class TVfcScriptPredicateIsClass : public TVfcScriptPredicateIs {
    VEK_CLASS_IN(TVfcScriptPredicateIsClass, TVfcScriptPredicateIs, "Vek.Core.Scripting.Predicates")
public:
    TVfcScriptPredicateIsClass(TVfcScriptExpression* expression, bool negated, const ClassInfo& cls);
    const ClassInfo& Class() const noexcept { return *FClass; }

protected:
    // An expression known to be neither instance nor class is refused.
    void Bind() override;
    TVfcScriptPredicate* TranslatePredicate(TObject* client, bool& constantVerdict, TVfcInstanceMapFunction map,
                                            void* mapData) override;

private:
    bool EvaluateIsClass(TObject* client, TObject* instance);
    const ClassInfo* FClass;
};

// Membership in a multiset of values.
class TVfcScriptPredicateIn : public TVfcScriptPredicateIs {
    VEK_CLASS_IN(TVfcScriptPredicateIn, TVfcScriptPredicateIs, "Vek.Core.Scripting.Predicates")
public:
    TVfcScriptPredicateIn(TVfcScriptExpression* expression, bool negated);
    ~TVfcScriptPredicateIn() override;

    const TVfcDataContainerAvlTree& Set() const noexcept { return *FSet; }
    std::uint8_t SetKind() const noexcept { return FSetKind; }

protected:
    // For subclasses, which bind once their set is filled.
    TVfcScriptPredicateIn(TVfcScriptExpression* expression, bool negated, bool deferred);
    void Bind() override;
    TVfcScriptPredicate* TranslatePredicate(TObject* client, bool& constantVerdict, TVfcInstanceMapFunction map,
                                            void* mapData) override;
    bool EvaluateIn(TObject* client, TObject* instance);

    std::unique_ptr<TVfcDataContainerAvlTree> FSet;
    std::uint8_t FSetKind = vfcKindEmpty;
};

// Membership in a list of literal numbers (kind 6) or texts (kind 11).
class TVfcScriptPredicateInValues : public TVfcScriptPredicateIn {
    VEK_CLASS_IN(TVfcScriptPredicateInValues, TVfcScriptPredicateIn, "Vek.Core.Scripting.Predicates")
public:
    TVfcScriptPredicateInValues(TVfcScriptExpression* expression, bool negated, std::uint8_t kind,
                                std::vector<TVfcDataContainer> values);
    const std::vector<TVfcDataContainer>& Values() const noexcept { return FValues; }

protected:
    TVfcScriptPredicate* TranslatePredicate(TObject* client, bool& constantVerdict, TVfcInstanceMapFunction map,
                                            void* mapData) override;

private:
    std::vector<TVfcDataContainer> FValues;
};

// select [Class] [.path] [where predicate]
class TVfcScriptSubQuery : public TVfcAutoObject {
    VEK_CLASS_IN(TVfcScriptSubQuery, TVfcAutoObject, "Vek.Core.Scripting.Predicates")
public:
    // The path starts from a current-instance expression of the selected class.
    TVfcScriptSubQuery(const ClassInfo& cls, TVfcScriptExpression* path, TVfcScriptPredicate* where);

    const ClassInfo& Class() const noexcept { return *FClass; }
    TVfcScriptExpression* Path() const noexcept { return FPath.Get(); }
    TVfcScriptPredicate* Where() const noexcept { return FWhere.Get(); }
    bool Prepared() const noexcept { return FPrepared; }
    std::uint8_t ResultKind() const noexcept { return FPath ? FPath->ResultKind() : std::uint8_t(vfcKindInstance); }
    std::uint32_t GetDependencies() const;

    void Prepare(TObject* client);
    // Adds the path's value (or the instance) of every selected instance.
    void Run(TObject* client, TVfcDataContainerAvlTree& result) const;
    // Nil with `untranslatable` set when the where predicate became constant
    // false or the path has no counterpart.
    TVfcScriptSubQuery* Translate(TObject* client, TVfcInstanceMapFunction map, void* mapData);

private:
    const ClassInfo* FClass;
    TVfcScriptExpressionRef FPath;
    TVfcScriptPredicateRef FWhere;
    bool FPrepared = false;
};

class TVfcScriptPredicateInSubQuery : public TVfcScriptPredicateIn {
    VEK_CLASS_IN(TVfcScriptPredicateInSubQuery, TVfcScriptPredicateIn, "Vek.Core.Scripting.Predicates")
public:
    // With a client and a prepared subquery the subquery runs at once.
    TVfcScriptPredicateInSubQuery(TObject* client, TVfcScriptExpression* expression, bool negated,
                                  TVfcScriptSubQuery* subQuery);

    TVfcScriptSubQuery* SubQuery() const noexcept { return FSubQuery.Get(); }
    void Prepare(TObject* client, TVfcMetadataClass* metaClass) override;
    // Empties the result set and runs the subquery again.
    void Refresh(TObject* client) override;
    std::uint32_t GetDependencies() override;

protected:
    TVfcScriptPredicate* TranslatePredicate(TObject* client, bool& constantVerdict, TVfcInstanceMapFunction map,
                                            void* mapData) override;

private:
    TVfcAutoRef<TVfcScriptSubQuery> FSubQuery;
};

// left <op> right with the comparison codes of the data layer.
class TVfcScriptPredicateCompare : public TVfcScriptPredicate {
    VEK_CLASS_IN(TVfcScriptPredicateCompare, TVfcScriptPredicate, "Vek.Core.Scripting.Predicates")
public:
    TVfcScriptPredicateCompare(TVfcScriptExpression* left, std::uint8_t code, TVfcScriptExpression* right);

    TVfcScriptExpression* Left() const noexcept { return FLeft.Get(); }
    TVfcScriptExpression* Right() const noexcept { return FRight.Get(); }
    std::uint8_t Code() const noexcept { return FCode; }
    void Prepare(TObject* client, TVfcMetadataClass* metaClass) override;
    std::uint32_t GetDependencies() override { return FLeft->GetDependencies() | FRight->GetDependencies(); }

protected:
    TVfcScriptPredicate* TranslatePredicate(TObject* client, bool& constantVerdict, TVfcInstanceMapFunction map,
                                            void* mapData) override;

private:
    void Bind();
    bool EvaluateDirect(TObject* client, TObject* instance);
    bool EvaluateConstant(TObject* client, TObject* instance);
    bool EvaluateValues(TObject* client, TObject* instance);
    bool EvaluateFixed(TObject* client, TObject* instance);

    TVfcScriptExpressionRef FLeft;
    TVfcScriptExpressionRef FRight;
    std::uint8_t FCode;
    // The constant right side converted to the left side's kind.
    TVfcDataContainer FConstant;
    bool FFixedVerdict = false;
};

enum TVfcScriptLogicalOperation : std::uint8_t {
    vfcScriptAnd = 0,
    vfcScriptOr = 1,
};

class TVfcScriptPredicateLogical : public TVfcScriptPredicate {
    VEK_CLASS_IN(TVfcScriptPredicateLogical, TVfcScriptPredicate, "Vek.Core.Scripting.Predicates")
public:
    TVfcScriptPredicateLogical(TVfcScriptPredicate* left, std::uint8_t operation, TVfcScriptPredicate* right);

    TVfcScriptPredicate* Left() const noexcept { return FLeft.Get(); }
    TVfcScriptPredicate* Right() const noexcept { return FRight.Get(); }
    std::uint8_t Operation() const noexcept { return FOperation; }
    void Prepare(TObject* client, TVfcMetadataClass* metaClass) override;
    void Refresh(TObject* client) override;
    std::uint32_t GetDependencies() override { return FLeft->GetDependencies() | FRight->GetDependencies(); }
    bool Split(std::uint32_t allowedMask, TVfcInstanceFilter*& firstPart, TVfcInstanceFilter*& rest) override;

protected:
    TVfcScriptPredicate* TranslatePredicate(TObject* client, bool& constantVerdict, TVfcInstanceMapFunction map,
                                            void* mapData) override;

private:
    void Bind();
    bool EvaluateAnd(TObject* client, TObject* instance);
    bool EvaluateOr(TObject* client, TObject* instance);

    TVfcScriptPredicateRef FLeft;
    TVfcScriptPredicateRef FRight;
    std::uint8_t FOperation;
};

// Orders instances by attributes, the first key first; ties keep the
// enumeration's own order.
class TVfcScriptOrderByAttribute : public TVfcInstanceOrderer {
    VEK_CLASS_IN(TVfcScriptOrderByAttribute, TVfcInstanceOrderer, "Vek.Core.Scripting.Predicates")
public:
    struct TOrderByAttribute {
        TVfcMetadataAttribute* Attribute = nullptr;
        std::int8_t Factor = 1;
        bool Descending = false;
    };
    using TOrderByAttributes = std::vector<TOrderByAttribute>;

    // The client reads calculated attributes (nil when none are used).
    explicit TVfcScriptOrderByAttribute(TObject* client = nullptr);

    void AddAttribute(TVfcMetadataAttribute* attribute, bool descending);
    const TOrderByAttributes& Keys() const noexcept { return FKeys; }
    TObject* Client() const noexcept { return FClient; }

private:
    int CompareInstances(TObject* a, TObject* b);

    TObject* FClient;
    TOrderByAttributes FKeys;
};

} // namespace Vek
