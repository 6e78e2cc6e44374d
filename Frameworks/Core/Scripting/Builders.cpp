#include "Frameworks/Core/Scripting/Builders.h"

namespace Vek {

namespace {

TVfcContainerInfo* InfoOf(TObject* container)
{
    TVfcContainerInfo* info =
        container ? TVfcContainerInfoRepository::GetInfoByContainerClass(&container->GetClassInfo()) : nullptr;
    VFC_ASSERT_MSG(info, "Container does not support query execution");
    return info;
}

TVfcEnumerationParameters Parameters(const TVfcScriptQuerySource& source, TVfcScriptPredicate* predicate,
                                     TVfcScriptOrderByAttribute* orderer)
{
    return TVfcEnumerationParameters::Create(source.Container, source.InstanceClass, predicate, nullptr, orderer);
}

TObject* FirstOf(std::unique_ptr<TVfcObjectEnumerationClass> enumeration)
{
    return enumeration->MoveNext() ? enumeration->Current() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Queries

TVfcScriptQuerySource TVfcScriptQueryClass::From(TObject* container) const
{
    TVfcContainerInfo* info = InfoOf(container);
    VFC_ASSERT_MSG(info->Enumerate, "Container does not support enumeration");
    return {InstanceClass, container, info};
}

TVfcScriptQuery TVfcScriptQuerySource::Where(TVfcScriptPredicate* predicate) const
{
    return TVfcScriptQuery::Where(*this, predicate);
}

TVfcScriptQuery TVfcScriptQuerySource::OrderBy(std::string_view attribute, bool descending) const
{
    return TVfcScriptQuery::Where(*this, nullptr).OrderBy(attribute, descending);
}

std::unique_ptr<TVfcObjectEnumerationClass> TVfcScriptQuerySource::Enumerate() const
{
    return Info->Enumerate(Container, Parameters(*this, nullptr, nullptr));
}

TVfcInstanceDynArray TVfcScriptQuerySource::ToArray() const { return Enumerate()->ToArray(); }

TObject* TVfcScriptQuerySource::First() const { return FirstOf(Enumerate()); }

TVfcScriptQuery TVfcScriptQuery::Where(const TVfcScriptQuerySource& source, TVfcScriptPredicate* predicate)
{
    TVfcScriptQuery query;
    query.FSource = source;
    query.FPredicate.Reset(predicate);
    if (predicate) predicate->Prepare(source.Container, VfcScriptContainerMetadata(source.Container, source.InstanceClass));
    return query;
}

TVfcScriptQuery TVfcScriptQuery::OrderBy(std::string_view attribute, bool descending) const
{
    TVfcScriptQuery query = *this;
    if (!query.FMetaClass) query.FMetaClass = VfcScriptContainerMetadata(FSource.Container, FSource.InstanceClass);
    // A new orderer each step: queries are values, and an earlier query
    // keeps the keys it had.
    auto* orderer = new TVfcScriptOrderByAttribute(FSource.Container);
    query.FOrderer.Reset(orderer);
    if (FOrderer)
        for (const auto& key : FOrderer->Keys()) orderer->AddAttribute(key.Attribute, key.Descending);
    orderer->AddAttribute(query.FMetaClass->GetAttributeByName(attribute), descending);
    return query;
}

std::unique_ptr<TVfcObjectEnumerationClass> TVfcScriptQuery::Enumerate() const
{
    // Held for the call even if a handler lets the query go meanwhile.
    TVfcScriptPredicateRef predicate = FPredicate;
    TVfcAutoRef<TVfcScriptOrderByAttribute> orderer = FOrderer;
    return FSource.Info->Enumerate(FSource.Container, Parameters(FSource, predicate.Get(), orderer.Get()));
}

TVfcInstanceDynArray TVfcScriptQuery::ToArray() const { return Enumerate()->ToArray(); }

TObject* TVfcScriptQuery::First() const { return FirstOf(Enumerate()); }

void TVfcScriptQuery::Delete() const
{
    VFC_ASSERT_MSG(FSource.Info && FSource.Info->DeleteMatching, "Container does not support deleting");
    FSource.Info->DeleteMatching(FSource.Container, FSource.InstanceClass, FPredicate.Get());
}

// ---------------------------------------------------------------------------
// Subscriptions

TVfcSubscriptionRequest TVfcSubscriptionRequest::ForClass(const ClassInfo& cls)
{
    TVfcSubscriptionRequest request;
    request.InstanceClass = &cls;
    return request;
}

TVfcSubscriptionRequest TVfcSubscriptionRequest::ForInstance(TObject* instance)
{
    VFC_ASSERT(instance);
    TVfcSubscriptionRequest request;
    request.Instance = instance;
    request.InstanceClass = &instance->GetClassInfo();
    return request;
}

TVfcSubscriptionRequest TVfcSubscriptionRequest::From(TObject* container) const
{
    TVfcSubscriptionRequest request = *this;
    request.Info = InfoOf(container);
    VFC_ASSERT_MSG(request.Info->Subscribe, "Container does not support notification subscription");
    request.Container = container;
    return request;
}

TVfcSubscriptionRequest TVfcSubscriptionRequest::OnState(TVfcInstanceState state) const
{
    TVfcSubscriptionRequest request = *this;
    request.State = state;
    return request;
}

TVfcSubscriptionRequest TVfcSubscriptionRequest::WithOrigins(std::uint8_t mask) const
{
    TVfcSubscriptionRequest request = *this;
    request.OriginMask = mask;
    return request;
}

TVfcSubscriptionRequest TVfcSubscriptionRequest::SkipFlagged() const
{
    TVfcSubscriptionRequest request = *this;
    request.Skip = true;
    return request;
}

TVfcSubscriptionRequest TVfcSubscriptionRequest::WithPredicate(TVfcScriptPredicate* predicate, std::uint8_t mask,
                                                               bool skip) const
{
    TVfcSubscriptionRequest request = *this;
    request.OriginMask = mask;
    request.Skip = skip;
    request.Predicate.Reset(predicate);
    if (predicate) predicate->Prepare(Container, VfcScriptContainerMetadata(Container, InstanceClass));
    return request;
}

TVfcSubscriptionRequest TVfcSubscriptionRequest::Where(TVfcScriptPredicate* predicate) const
{
    return WithPredicate(predicate, 3, false);
}

TVfcSubscriptionRequest TVfcSubscriptionRequest::WhereWithOrigins(TVfcScriptPredicate* predicate) const
{
    return WithPredicate(predicate, OriginMask, false);
}

TVfcSubscriptionRequest TVfcSubscriptionRequest::WhereSkipFlagged(TVfcScriptPredicate* predicate) const
{
    return WithPredicate(predicate, OriginMask, Skip);
}

int TVfcSubscriptionRequest::Call(TVfcNotificationHandler handler, TVfcSubscription& subscription,
                                  std::uint8_t mask, bool skip, TVfcScriptPredicate* predicate) const
{
    VFC_ASSERT(Info && Info->Subscribe);
    return Info->Subscribe(Container,
                           TVfcSubscriptionParameters::Create(Instance, InstanceClass, State, mask, skip, predicate,
                                                              handler),
                           subscription);
}

int TVfcSubscriptionRequest::Subscribe(TVfcNotificationHandler handler, TVfcSubscription& subscription) const
{
    return Call(handler, subscription, 3, false, nullptr);
}

int TVfcSubscriptionRequest::SubscribeWithOrigins(TVfcNotificationHandler handler,
                                                  TVfcSubscription& subscription) const
{
    return Call(handler, subscription, OriginMask, false, nullptr);
}

int TVfcSubscriptionRequest::SubscribeSkipFlagged(TVfcNotificationHandler handler,
                                                  TVfcSubscription& subscription) const
{
    return Call(handler, subscription, OriginMask, Skip, nullptr);
}

int TVfcSubscriptionRequest::SubscribeFiltered(TVfcNotificationHandler handler, TVfcSubscription& subscription) const
{
    return Call(handler, subscription, OriginMask, Skip, Predicate.Get());
}

bool VfcUnsubscribe(TVfcSubscription& subscription, TObject* container)
{
    if (subscription.Id == 0) return false;
    TVfcContainerInfo* info = InfoOf(container);
    VFC_ASSERT_MSG(info->Unsubscribe, "Container does not support notification unsubscription");
    return info->Unsubscribe(container, subscription);
}

void VfcMoveSubscription(TVfcSubscription& source, TVfcSubscription& destination)
{
    destination = source;
    source = TVfcSubscription();
}

// ---------------------------------------------------------------------------
// Expressions and predicates in code

TVfcScriptBuilder TVfcScriptBuilder::Instance()
{
    TVfcScriptBuilder b;
    b.FExpression.Reset(new TVfcScriptExpressionInstance());
    return b;
}

TVfcScriptBuilder TVfcScriptBuilder::Attribute(const TVfcScriptBuilder& owner, std::string name)
{
    VFC_ASSERT(owner.FExpression);
    TVfcScriptBuilder b;
    b.FExpression.Reset(new TVfcScriptExpressionAttribute(owner.FExpression.Get(), std::move(name)));
    return b;
}

TVfcScriptBuilder TVfcScriptBuilder::AttributeAs(const TVfcScriptBuilder& owner, std::string name,
                                                 const ClassInfo& cls)
{
    VFC_ASSERT(owner.FExpression);
    TVfcScriptBuilder b;
    b.FExpression.Reset(new TVfcScriptExpressionAttribute(owner.FExpression.Get(), std::move(name), &cls));
    return b;
}

TVfcScriptBuilder TVfcScriptBuilder::Compare(const TVfcScriptBuilder& expression, std::uint8_t code,
                                             const TVfcDataContainer& value)
{
    VFC_ASSERT(expression.FExpression);
    TVfcScriptBuilder b;
    b.FPredicate.Reset(new TVfcScriptPredicateCompare(expression.FExpression.Get(), code,
                                                      new TVfcScriptExpressionScalar(value)));
    return b;
}

TVfcScriptBuilder TVfcScriptBuilder::EqualsBoolean(const TVfcScriptBuilder& expression, bool value)
{
    return Compare(expression, vfcOpEqual, TVfcDataAccessorBoolean::FromValue(value));
}

TVfcScriptBuilder TVfcScriptBuilder::EqualsInteger(const TVfcScriptBuilder& expression, std::int32_t value)
{
    return Compare(expression, vfcOpEqual, TVfcDataAccessorOrdinal32S::FromValue(value));
}

TVfcScriptBuilder TVfcScriptBuilder::EqualsString(const TVfcScriptBuilder& expression, std::string value)
{
    return Compare(expression, vfcOpEqual, TVfcDataAccessorString::FromValue(std::move(value)));
}

TVfcScriptBuilder TVfcScriptBuilder::EqualsInstance(const TVfcScriptBuilder& expression, TObject* instance)
{
    return Compare(expression, vfcOpEqual, TVfcDataAccessorInstance::FromValue(instance));
}

TVfcScriptBuilder TVfcScriptBuilder::LessThanInteger(const TVfcScriptBuilder& expression, std::int32_t value)
{
    return Compare(expression, vfcOpLess, TVfcDataAccessorOrdinal32S::FromValue(value));
}

TVfcScriptBuilder TVfcScriptBuilder::NotEqualsInstance(const TVfcScriptBuilder& expression, TObject* instance)
{
    return Compare(expression, vfcOpNotEqual, TVfcDataAccessorInstance::FromValue(instance));
}

TVfcScriptBuilder TVfcScriptBuilder::IsNil(const TVfcScriptBuilder& expression)
{
    VFC_ASSERT(expression.FExpression);
    TVfcScriptBuilder b;
    b.FPredicate.Reset(new TVfcScriptPredicateIsNil(expression.FExpression.Get(), false));
    return b;
}

TVfcScriptBuilder TVfcScriptBuilder::AndPredicates(const TVfcScriptBuilder& a, const TVfcScriptBuilder& b)
{
    if (!a.FPredicate) return b;
    if (!b.FPredicate) return a;
    TVfcScriptBuilder result;
    result.FPredicate.Reset(new TVfcScriptPredicateLogical(a.FPredicate.Get(), vfcScriptAnd, b.FPredicate.Get()));
    return result;
}

TVfcScriptPredicateRef TVfcScriptBuilder::PreparePredicate(TObject* container, const ClassInfo& cls) const
{
    if (FPredicate) FPredicate->Prepare(container, VfcScriptContainerMetadata(container, &cls));
    return FPredicate;
}

TVfcScriptExpressionRef TVfcScriptBuilder::PrepareExpression(TObject* container, const ClassInfo& cls) const
{
    if (FExpression) FExpression->Prepare(container, VfcScriptContainerMetadata(container, &cls));
    return FExpression;
}

TVfcScriptPredicateRef TVfcScriptBuilder::AsPredicate() const
{
    VFC_ASSERT(!FExpression);
    return FPredicate;
}

TVfcScriptExpressionRef TVfcScriptBuilder::AsExpression() const
{
    VFC_ASSERT(!FPredicate);
    return FExpression;
}

} // namespace Vek
