#include "Frameworks/Core/Scripting/Builders.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Functions.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"
#include "Testing/ScriptModel.h"

namespace Vek {
namespace {

using namespace Testing;

struct THeard {
    std::vector<TObject*> Instances;
    void On(TObject*, const TVfcNotification& n) { Instances.push_back(n.Instance); }
    TVfcNotificationHandler Handler() { return TVfcNotificationHandler::Bind<&THeard::On>(this); }
};

class ScriptBuilders : public ::testing::Test {
protected:
    void SetUp() override
    {
        VfcInTransaction(Client, [&] {
            North = Client.AddInstance(MakeDevice("Север", 1));
            A = Client.AddInstance(MakeZone("Б", 2, North));
            B = Client.AddInstance(MakeZone("А", 2, North));
            C = Client.AddInstance(MakeZone<TScRadioZone>("В", 1));
        });
    }
    std::vector<std::string> Captions(const TVfcInstanceDynArray& zones)
    {
        std::vector<std::string> names;
        for (TObject* z : zones) names.push_back(static_cast<TScZone*>(z)->Caption);
        return names;
    }
    TVfcScriptPredicateRef Parse(const char* text)
    {
        return TVfcScriptParser::ParsePredicate(text, &TScZone::StaticClassInfo(), &Client, nullptr, false);
    }

    TVfcStorage Store{MakeScriptCatalogue()};
    TVfcStorageClient Client{Store};
    TScDevice* North = nullptr;
    TScZone* A = nullptr;
    TScZone* B = nullptr;
    TScZone* C = nullptr;
};

TEST_F(ScriptBuilders, QueriesSelectFilterAndOrder)
{
    auto zones = TVfcScriptQuery::Select<TScZone>().From(&Client);
    // No predicate: every instance of the class, derived classes included.
    EXPECT_EQ(zones.ToArray().size(), 3u);
    EXPECT_EQ(zones.Where(nullptr).ToArray().size(), 3u);

    // Nothing matches: First is nil.
    EXPECT_EQ(zones.Where(Parse("$.[Number] > 100").Get()).First(), nullptr);

    // Two keys: the first is the primary one.
    auto ordered = zones.OrderBy("Number", true).OrderBy("Caption");
    EXPECT_EQ(Captions(ordered.ToArray()), (std::vector<std::string>{"А", "Б", "В"}));
    EXPECT_EQ(ordered.First(), B);
    // The earlier step keeps its single key.
    auto byNumber = zones.OrderBy("Number");
    auto byBoth = byNumber.OrderBy("Caption", true);
    EXPECT_EQ(byNumber.Orderer()->Keys().size(), 1u);
    EXPECT_EQ(Captions(byBoth.ToArray()), (std::vector<std::string>{"В", "Б", "А"}));

    // A predicate built in code is prepared against the container's metadata.
    auto onNorth = TVfcScriptBuilder::AndPredicates(
        TVfcScriptBuilder::EqualsInstance(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Device"), North),
        TVfcScriptBuilder::EqualsInteger(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Number"), 2));
    auto matched = TVfcScriptQuery::Where(zones, onNorth.AsPredicate().Get()).OrderBy("Caption").ToArray();
    EXPECT_EQ(matched, (TVfcInstanceDynArray{B, A}));
    EXPECT_EQ(TVfcScriptQuery::From(TScRadioZone::StaticClassInfo(), &Client).First(), C);
}

TEST_F(ScriptBuilders, AQueryDeletesExactlyItsMatches)
{
    auto zones = TVfcScriptQuery::Select<TScZone>().From(&Client);
    VfcInTransaction(Client, [&] { zones.Where(Parse("$.[Number] = 2").Get()).Delete(); });
    EXPECT_EQ(zones.ToArray(), (TVfcInstanceDynArray{C}));
    // No predicate: every instance of the class goes.
    VfcInTransaction(Client, [&] { zones.Where(nullptr).Delete(); });
    EXPECT_TRUE(zones.ToArray().empty());
}

TEST_F(ScriptBuilders, CodeBuiltExpressionsAndPredicates)
{
    auto caption = TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Device"),
                                                "Caption")
                       .PrepareExpression(&Client, TScZone::StaticClassInfo());
    EXPECT_EQ(caption->Evaluate(&Client, A).ToText(), "Север");
    auto peerDevice = TVfcScriptBuilder::AttributeAs(TVfcScriptBuilder::Instance(), "Peer", TScDevice::StaticClassInfo());
    struct TCase {
        TVfcScriptBuilder Predicate;
        TObject* Instance;
        bool Expected;
    } cases[] = {
        {TVfcScriptBuilder::IsNil(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Device")), C, true},
        {TVfcScriptBuilder::IsNil(peerDevice), A, true},
        {TVfcScriptBuilder::LessThanInteger(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Number"), 2), C,
         true},
        {TVfcScriptBuilder::EqualsString(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Caption"), "б"), A,
         false},
        {TVfcScriptBuilder::EqualsBoolean(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Radio"), true), C,
         true},
        {TVfcScriptBuilder::NotEqualsInstance(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Device"),
                                              North),
         C, true},
        {TVfcScriptBuilder::AndPredicates({}, TVfcScriptBuilder::IsNil(TVfcScriptBuilder::Instance())), A, false},
    };
    for (const TCase& c : cases) {
        const ClassInfo& cls = c.Instance == C ? TScRadioZone::StaticClassInfo() : TScZone::StaticClassInfo();
        auto p = c.Predicate.PreparePredicate(&Client, cls);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Evaluate(&Client, c.Instance), c.Expected);
    }
    EXPECT_FALSE(TVfcScriptBuilder::AndPredicates({}, {}).AsPredicate());
}

TEST_F(ScriptBuilders, AClassSubscriptionHearsOfDerivedClassesAndAPredicateFilters)
{
    THeard changed, filtered, ofOthers;
    TVfcSubscription all, few, others;
    auto request = TVfcSubscriptionRequest::ForClass<TScZone>().From(&Client).OnState(vfcInstanceChanged);
    request.Subscribe(changed.Handler(), all);
    request.Where(Parse("$.[Number] = 1").Get()).SubscribeFiltered(filtered.Handler(), few);
    // Only changes passed on from other clients.
    request.WithOrigins(2).SubscribeWithOrigins(ofOthers.Handler(), others);

    VfcInTransaction(Client, [&] {
        C->Caption = "Г";
        A->Caption = "Д";
        Client.UpdateInstance(C);
        Client.UpdateInstance(A);
    });
    EXPECT_EQ(changed.Instances.size(), 2u);
    EXPECT_EQ(filtered.Instances, (std::vector<TObject*>{C}));
    EXPECT_TRUE(ofOthers.Instances.empty());

    // One instance only.
    THeard single;
    TVfcSubscription one;
    TVfcSubscriptionRequest::ForInstance(B).From(&Client).OnState(vfcInstanceChanged).Subscribe(single.Handler(), one);
    VfcInTransaction(Client, [&] {
        A->Number = 5;
        B->Number = 5;
        Client.UpdateInstance(A);
        Client.UpdateInstance(B);
    });
    EXPECT_EQ(single.Instances, (std::vector<TObject*>{B}));

    for (TVfcSubscription* s : {&all, &few, &others, &one}) EXPECT_TRUE(VfcUnsubscribe(*s, &Client));
}

TEST_F(ScriptBuilders, AMovedHandleCancelsOnceAndTheEmptyOneAnswersFalse)
{
    THeard heard;
    TVfcSubscription first, second;
    TVfcSubscriptionRequest::ForClass<TScZone>().From(&Client).OnState(vfcInstanceCreated).Subscribe(heard.Handler(),
                                                                                                        first);
    VfcMoveSubscription(first, second);
    EXPECT_EQ(first.Id, 0u);
    EXPECT_FALSE(VfcUnsubscribe(first, &Client));
    // The subscription is still alive and still hears.
    VfcInTransaction(Client, [&] { Client.AddInstance(MakeZone("Е", 9)); });
    EXPECT_EQ(heard.Instances.size(), 1u);
    EXPECT_TRUE(VfcUnsubscribe(second, &Client));
}

TEST_F(ScriptBuilders, ContainersWithoutTheCallbacksAreProgrammingErrors)
{
    TObject plain;
    const auto message = [](auto&& f) {
        try {
            f();
        } catch (const EAssertionFailed& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_NE(message([&] { TVfcScriptQuery::Select<TScZone>().From(&plain); }).find("Container does not support query execution"),
              std::string::npos);
    // A stateful container enumerates but cannot be subscribed to.
    TVfcStatefulContainer container(Store.Catalogue());
    EXPECT_NE(message([&] { TVfcSubscriptionRequest::ForClass<TScZone>().From(&container); })
                  .find("Container does not support notification subscription"),
              std::string::npos);
    // ... nor delete by query.
    EXPECT_NE(message([&] { TVfcScriptQuery::Select<TScZone>().From(&container).Where(nullptr).Delete(); })
                  .find("Container does not support deleting"),
              std::string::npos);
    TVfcSubscription empty;
    EXPECT_FALSE(VfcUnsubscribe(empty, &plain));
}

} // namespace
} // namespace Vek
