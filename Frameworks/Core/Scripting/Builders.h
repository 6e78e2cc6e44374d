#pragma once
// Selecting and watching stored objects from code, without script text (unit
// Vek.Core.Scripting.Builders):
//
//   auto zones = TVfcScriptQuery::Select<TZone>().From(&client).Where(p).OrderBy("Number").ToArray();
//   TVfcSubscriptionRequest::ForClass<TZone>().From(&client).OnState(vfcInstanceChanged)
//       .Subscribe(handler, subscription);
//
// The builders are plain values; they gather the arguments, prepare predicates
// against the container's metadata and call the container info's callbacks.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Scripting/Expressions.h"
#include "Frameworks/Core/Scripting/Predicates.h"

namespace Vek {

class TVfcScriptQuery;

// Every instance of a class in a container.
struct TVfcScriptQuerySource {
    const ClassInfo* InstanceClass = nullptr;
    TObject* Container = nullptr;
    TVfcContainerInfo* Info = nullptr;

    // A nil predicate selects everything.
    TVfcScriptQuery Where(TVfcScriptPredicate* predicate) const;
    TVfcScriptQuery OrderBy(std::string_view attribute, bool descending = false) const;
    // The caller frees the enumeration.
    std::unique_ptr<TVfcObjectEnumerationClass> Enumerate() const;
    TVfcInstanceDynArray ToArray() const;
    // Nil when there is none.
    TObject* First() const;
};

// The chain's first step: the class to select.
struct TVfcScriptQueryClass {
    const ClassInfo* InstanceClass;
    // A container without a container info, or one that cannot enumerate,
    // is a programming error.
    TVfcScriptQuerySource From(TObject* container) const;
};

class TVfcScriptQuery {
public:
    static TVfcScriptQueryClass Select(const ClassInfo& cls) { return {&cls}; }
    template <class T>
    static TVfcScriptQueryClass Select()
    {
        return {&T::StaticClassInfo()};
    }
    static TVfcScriptQuerySource From(const ClassInfo& cls, TObject* container) { return Select(cls).From(container); }
    // Prepares the predicate against the class's metadata in the container.
    static TVfcScriptQuery Where(const TVfcScriptQuerySource& source, TVfcScriptPredicate* predicate);

    // A new query with one more ordering key; the first call gives the
    // primary key. An unknown attribute is a programming error.
    TVfcScriptQuery OrderBy(std::string_view attribute, bool descending = false) const;
    std::unique_ptr<TVfcObjectEnumerationClass> Enumerate() const;
    TVfcInstanceDynArray ToArray() const;
    // The first match (the smallest by the keys when ordered), nil when none.
    TObject* First() const;
    // Deletes every match through the container (caller's transaction); a
    // container that cannot delete is a programming error.
    void Delete() const;

    const TVfcScriptQuerySource& Source() const noexcept { return FSource; }
    TVfcScriptPredicate* Predicate() const noexcept { return FPredicate.Get(); }
    TVfcScriptOrderByAttribute* Orderer() const noexcept { return FOrderer.Get(); }

private:
    TVfcScriptQuerySource FSource;
    TVfcScriptPredicateRef FPredicate;
    TVfcAutoRef<TVfcScriptOrderByAttribute> FOrderer;
    TVfcMetadataClass* FMetaClass = nullptr;
};

// A notification request filled step by step.
struct TVfcSubscriptionRequest {
    TObject* Instance = nullptr;  // nil: every instance of the class
    const ClassInfo* InstanceClass = nullptr;
    TObject* Container = nullptr;
    TVfcContainerInfo* Info = nullptr;
    TVfcInstanceState State = vfcInstanceUnchanged;
    std::uint8_t OriginMask = 0;
    bool Skip = false;
    TVfcScriptPredicateRef Predicate;

    static TVfcSubscriptionRequest ForClass(const ClassInfo& cls);
    template <class T>
    static TVfcSubscriptionRequest ForClass()
    {
        return ForClass(T::StaticClassInfo());
    }
    static TVfcSubscriptionRequest ForInstance(TObject* instance);

    // A container without a subscribe callback is a programming error.
    TVfcSubscriptionRequest From(TObject* container) const;
    TVfcSubscriptionRequest OnState(TVfcInstanceState state) const;
    TVfcSubscriptionRequest WithOrigins(std::uint8_t mask) const;
    TVfcSubscriptionRequest SkipFlagged() const;
    // Origins 3, no skipping, the predicate.
    TVfcSubscriptionRequest Where(TVfcScriptPredicate* predicate) const;
    // The request's origins, no skipping, the predicate.
    TVfcSubscriptionRequest WhereWithOrigins(TVfcScriptPredicate* predicate) const;
    // The request's origins and skipping, the predicate.
    TVfcSubscriptionRequest WhereSkipFlagged(TVfcScriptPredicate* predicate) const;

    // Origins 3, no skipping, no predicate.
    int Subscribe(TVfcNotificationHandler handler, TVfcSubscription& subscription) const;
    int SubscribeWithOrigins(TVfcNotificationHandler handler, TVfcSubscription& subscription) const;
    int SubscribeSkipFlagged(TVfcNotificationHandler handler, TVfcSubscription& subscription) const;
    // Everything the request holds, predicate included.
    int SubscribeFiltered(TVfcNotificationHandler handler, TVfcSubscription& subscription) const;

private:
    TVfcSubscriptionRequest WithPredicate(TVfcScriptPredicate* predicate, std::uint8_t mask, bool skip) const;
    int Call(TVfcNotificationHandler handler, TVfcSubscription& subscription, std::uint8_t mask, bool skip,
             TVfcScriptPredicate* predicate) const;
};

// Ends a subscription; an empty handle answers false and changes nothing.
bool VfcUnsubscribe(TVfcSubscription& subscription, TObject* container);
// Hands the subscription over and empties the source, so one holder cancels it.
void VfcMoveSubscription(TVfcSubscription& source, TVfcSubscription& destination);

// Expressions and predicates built in code; prepared against a container's
// metadata when they are used.
class TVfcScriptBuilder {
public:
    static TVfcScriptBuilder Instance();
    static TVfcScriptBuilder Attribute(const TVfcScriptBuilder& owner, std::string name);
    static TVfcScriptBuilder AttributeAs(const TVfcScriptBuilder& owner, std::string name, const ClassInfo& cls);

    static TVfcScriptBuilder EqualsBoolean(const TVfcScriptBuilder& expression, bool value);
    static TVfcScriptBuilder EqualsInteger(const TVfcScriptBuilder& expression, std::int32_t value);
    static TVfcScriptBuilder EqualsString(const TVfcScriptBuilder& expression, std::string value);
    static TVfcScriptBuilder EqualsInstance(const TVfcScriptBuilder& expression, TObject* instance);
    static TVfcScriptBuilder LessThanInteger(const TVfcScriptBuilder& expression, std::int32_t value);
    static TVfcScriptBuilder NotEqualsInstance(const TVfcScriptBuilder& expression, TObject* instance);
    static TVfcScriptBuilder IsNil(const TVfcScriptBuilder& expression);
    // The and of both; the one given when the other is empty; empty when neither.
    static TVfcScriptBuilder AndPredicates(const TVfcScriptBuilder& a, const TVfcScriptBuilder& b);

    TVfcScriptPredicateRef PreparePredicate(TObject* container, const ClassInfo& cls) const;
    TVfcScriptExpressionRef PrepareExpression(TObject* container, const ClassInfo& cls) const;
    TVfcScriptPredicateRef AsPredicate() const;
    TVfcScriptExpressionRef AsExpression() const;

private:
    static TVfcScriptBuilder Compare(const TVfcScriptBuilder& expression, std::uint8_t code,
                                     const TVfcDataContainer& value);
    TVfcScriptExpressionRef FExpression;
    TVfcScriptPredicateRef FPredicate;
};

} // namespace Vek
