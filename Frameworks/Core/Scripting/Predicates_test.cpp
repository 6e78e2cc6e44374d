/*
 * Builds script predicates by hand from expressions and evaluates them on a small set of stored
 * devices and zones. A fixture fills the store before each test, and its helpers make attribute
 * paths and constants and take charge of a predicate for one evaluation. The tests go from tests
 * of one value, through comparisons, logical operations, value lists and subqueries, to ordering,
 * splitting and translation. Expected verdicts rest on the exact numbers and captions the fixture
 * stores, so a change there shifts results in several tests.
 */
#include "Frameworks/Core/Scripting/Predicates.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Testing/ScriptModel.h"

namespace Vek {
namespace {

using namespace Testing;

// Counts its evaluations; shows whether a side was evaluated at all.
class TCountingExpression : public TVfcScriptExpression {
    VEK_CLASS(TCountingExpression, TVfcScriptExpression)
public:
    // Keeps the counter's address only, so the counter must outlive every predicate built on this
    // expression.
    explicit TCountingExpression(int& counter) : FCounter(&counter)
    {
        // The declared kind has to match what Count stores, since a comparison is bound by the
        // kinds of its sides.
        FResultKind = vfcKindOrdinal32S;
        SetHandler(TVfcScriptEvaluation::Bind<&TCountingExpression::Count>(this));
    }

private:
    // Yields 1 on every call, so a comparison with the constant 1 holds and the counter grows by
    // one per evaluation.
    void Count(TObject*, TObject*, TVfcDataContainer& value)
    {
        ++*FCounter;
        value = TVfcDataAccessorOrdinal32S::FromValue(1);
    }
    int* FCounter;
};

// Each test gets a fresh fixture, so rows added or changed in one test never reach another. Zone A
// has number 300, level 5 and device North; B has an empty caption, number 0 and device South; C
// is a radio zone with number 7 and device South.
class ScriptPredicates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Devices go in first because the zones take their pointers.
        VfcInTransaction(Client, [&] {
            North = Client.AddInstance(MakeDevice("Север", 1));
            South = Client.AddInstance(MakeDevice("Юг", 2));
            auto a = MakeZone("Вход", 300, North);
            // The level must be set before the move below, which leaves the local pointer empty;
            // from then on A is the way to reach the zone.
            a->Level = 5;
            A = Client.AddInstance(std::move(a));
            B = Client.AddInstance(MakeZone("", 0, South));
            C = Client.AddInstance(MakeZone<TScRadioZone>("Окно", 7, South));
        });
    }
    TVfcMetadataClass* ZoneMeta() { return Store.Catalogue().GetMetadataByInstanceClass(&TScZone::StaticClassInfo()); }
    // `$`.[names...] resolved at once, as the parser builds it.
    TVfcScriptExpression* Path(std::initializer_list<const char*> names, TVfcMetadataClass* meta = nullptr)
    {
        // Starts from `$` and wraps it once per name, so {"Device", "Caption"} becomes the caption
        // of the device of `$`. An empty list gives `$` itself.
        TVfcScriptExpression* e = new TVfcScriptExpressionInstance(meta ? meta : ZoneMeta());
        for (const char* name : names) {
            // Each name is looked up in the class the previous step yields, so every name except
            // the last must lead to an instance.
            TVfcMetadataAttribute* a = e->ResultClass()->GetAttributeByName(name);
            e = new TVfcScriptExpressionAttribute(e, a, nullptr);
        }
        return e;
    }
    static TVfcScriptExpression* Int(std::int32_t v)
    {
        return new TVfcScriptExpressionScalar(TVfcDataAccessorOrdinal32S::FromValue(v));
    }
    // Takes the predicate over: the local reference is the only one for a freshly built predicate,
    // which is freed on return. A test that needs it again has to hold its own reference.
    bool Holds(TVfcScriptPredicate* p, TObject* instance)
    {
        TVfcScriptPredicateRef hold(p);
        return hold->Evaluate(&Client, instance);
    }

    // Declared before the client, which is built on it and is therefore destroyed first.
    TVfcStorage Store{MakeScriptCatalogue()};
    TVfcStorageClient Client{Store};
    TScDevice* North = nullptr;
    TScDevice* South = nullptr;
    TScZone* A = nullptr;
    TScZone* B = nullptr;
    TScZone* C = nullptr;
};

TEST_F(ScriptPredicates, NilAndClassTests)
{
    // B supplies both nil cases for plain values: number 0 and empty text.
    EXPECT_TRUE(Holds(new TVfcScriptPredicateIsNil(Path({"Number"}), false), B));
    EXPECT_TRUE(Holds(new TVfcScriptPredicateIsNil(Path({"Caption"}), false), B));
    EXPECT_FALSE(Holds(new TVfcScriptPredicateIsNil(Path({"Caption"}), false), A));
    EXPECT_TRUE(Holds(new TVfcScriptPredicateIsNil(Path({"Caption"}), true), A));
    // SetUp leaves Peer unset, which makes it the nil reference here and in the class tests below.
    EXPECT_TRUE(Holds(new TVfcScriptPredicateIsNil(Path({"Peer"}), false), A));

    const ClassInfo& radio = TScRadioZone::StaticClassInfo();
    EXPECT_TRUE(Holds(new TVfcScriptPredicateIsClass(Path({}), false, radio), C));
    EXPECT_FALSE(Holds(new TVfcScriptPredicateIsClass(Path({}), false, radio), A));
    // A nil value is of no class: the test fails and its negation holds.
    EXPECT_FALSE(Holds(new TVfcScriptPredicateIsClass(Path({"Peer"}), false, TObject::StaticClassInfo()), A));
    EXPECT_TRUE(Holds(new TVfcScriptPredicateIsClass(Path({"Peer"}), true, TObject::StaticClassInfo()), A));
    // A class value is tested itself.
    auto* cls = new TVfcScriptExpressionScalar(TVfcDataAccessorInstanceClass::FromValue(&radio), &Store.Catalogue());
    // The expression is a constant, so A plays no part in the verdict: the radio zone class
    // inherits from the zone class.
    EXPECT_TRUE(Holds(new TVfcScriptPredicateIsClass(cls, false, TScZone::StaticClassInfo()), A));
    // Built by name and not prepared yet: a container calling it gets an assertion.
    TVfcScriptPredicateRef unprepared(new TVfcScriptPredicateIsNil(
        new TVfcScriptExpressionAttribute(new TVfcScriptExpressionInstance(), "Number"), false));
    EXPECT_FALSE(unprepared->Prepared());
    EXPECT_THROW(unprepared->Accepts(&Client, A), EAssertionFailed);
    // Resolves "Number" against the zone class; the same object then accepts B, whose number is 0.
    unprepared->Prepare(&Client, ZoneMeta());
    EXPECT_TRUE(unprepared->Accepts(&Client, B));
    // A class test of a number is refused when prepared.
    TVfcScriptExpressionRef number(Path({"Number"}));
    try {
        // The path is already resolved, so the constructor binds at once and the refusal is thrown
        // from it, without a call to Prepare.
        TVfcScriptPredicateRef refused(new TVfcScriptPredicateIsClass(number.Get(), false, radio));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), VfcScriptClassTestRefusal);
    }
}

TEST_F(ScriptPredicates, ComparisonsAcrossKindsWithANonConstantRightSide)
{
    // Number (signed 32-bit) 300 against Level (unsigned 8-bit) 5, and the
    // device (an instance) against the caption (a string).
    struct TCase {
        std::uint8_t Code;
        // Verdict for 300 against 5. The left value does not fit 0..255 but still orders above the
        // right one, so only ">", ">=" and "<>" hold.
        bool AboveRange;
        // Verdict for the device against the caption: no conversion exists, so even "<>" is false.
        bool InstanceAgainstString;
    } cases[] = {
        {vfcOpEqual, false, false},       {vfcOpLess, false, false},    {vfcOpLessOrEqual, false, false},
        {vfcOpGreater, true, false},      {vfcOpGreaterOrEqual, true, false}, {vfcOpNotEqual, true, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Holds(new TVfcScriptPredicateCompare(Path({"Number"}), c.Code, Path({"Level"})), A), c.AboveRange)
            << int(c.Code);
        EXPECT_EQ(Holds(new TVfcScriptPredicateCompare(Path({"Device"}), c.Code, Path({"Caption"})), A),
                  c.InstanceAgainstString)
            << int(c.Code);
    }
    // The same right side in range compares normally.
    EXPECT_TRUE(Holds(new TVfcScriptPredicateCompare(Path({"Number"}), vfcOpGreater, Path({"Level"})), C));
    // The mirrored form converts the narrower level to 32 bits, where it always fits.
    EXPECT_TRUE(Holds(new TVfcScriptPredicateCompare(Path({"Level"}), vfcOpLess, Path({"Number"})), C));
}

TEST_F(ScriptPredicates, ComparisonsWithAConstant)
{
    // Stored value against the constant, read by the accessor.
    EXPECT_TRUE(Holds(new TVfcScriptPredicateCompare(Path({"Number"}), vfcOpEqual, Int(300)), A));
    EXPECT_FALSE(Holds(new TVfcScriptPredicateCompare(Path({"Number"}), vfcOpEqual, Int(300)), B));
    // A path through a reference.
    auto* text = new TVfcScriptExpressionScalar(TVfcDataAccessorString::FromValue("юг"));
    // C stands on South, whose caption differs from the constant only in the case of its first
    // letter; equality of texts heeds case.
    EXPECT_FALSE(Holds(new TVfcScriptPredicateCompare(Path({"Device", "Caption"}), vfcOpEqual, text), C));
    auto* latin = new TVfcScriptExpressionScalar(TVfcDataAccessorString::FromValue("вХОД"));
    EXPECT_FALSE(Holds(new TVfcScriptPredicateCompare(Path({"Caption"}), vfcOpEqual, latin), A));
    auto* same = new TVfcScriptExpressionScalar(TVfcDataAccessorString::FromValue("Вход"));
    EXPECT_TRUE(Holds(new TVfcScriptPredicateCompare(Path({"Caption"}), vfcOpEqual, same), A));
    // A constant beyond the unsigned 8-bit range: every level is below it.
    EXPECT_TRUE(Holds(new TVfcScriptPredicateCompare(Path({"Level"}), vfcOpLess, Int(300)), A));
    EXPECT_TRUE(Holds(new TVfcScriptPredicateCompare(Path({"Level"}), vfcOpNotEqual, Int(300)), A));
    EXPECT_FALSE(Holds(new TVfcScriptPredicateCompare(Path({"Level"}), vfcOpEqual, Int(300)), A));
    // Minus one lies below the unsigned range, so level 5 is greater. Had the constant wrapped to
    // 255, the verdict would be false.
    EXPECT_TRUE(Holds(new TVfcScriptPredicateCompare(Path({"Level"}), vfcOpGreater, Int(-1)), A));
    // A constant that cannot become the left kind makes every operator false.
    auto* word = new TVfcScriptExpressionScalar(TVfcDataAccessorString::FromValue("x"));
    EXPECT_FALSE(Holds(new TVfcScriptPredicateCompare(Path({"Number"}), vfcOpNotEqual, word), A));
    // A snapshot is compared the same way.
    auto snapshot = ZoneMeta()->TakeCopy(A);
    // The snapshot is owned by the local variable and must live until the evaluation ends.
    EXPECT_TRUE(Holds(new TVfcScriptPredicateCompare(Path({"Number"}), vfcOpEqual, Int(300)), snapshot.get()));
}

TEST_F(ScriptPredicates, AndAndOrStopAtTheDecidingSide)
{
    int evaluated = 0;
    // The three lambdas build a new predicate per call, because each logical predicate below is
    // freed together with its sides once Holds returns.
    const auto counting = [&] {
        return new TVfcScriptPredicateCompare(new TCountingExpression(evaluated), vfcOpEqual, Int(1));
    };
    const auto falseSide = [&] { return new TVfcScriptPredicateCompare(Path({"Number"}), vfcOpEqual, Int(-1)); };
    const auto trueSide = [&] { return new TVfcScriptPredicateCompare(Path({"Number"}), vfcOpEqual, Int(300)); };

    // A false left side settles "and", and a true one settles "or", so the counting side on the
    // right must stay untouched.
    EXPECT_FALSE(Holds(new TVfcScriptPredicateLogical(falseSide(), vfcScriptAnd, counting()), A));
    EXPECT_TRUE(Holds(new TVfcScriptPredicateLogical(trueSide(), vfcScriptOr, counting()), A));
    // The counter accumulates over the whole test, so this check has to come before the next two
    // evaluations.
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(Holds(new TVfcScriptPredicateLogical(trueSide(), vfcScriptAnd, counting()), A));
    EXPECT_TRUE(Holds(new TVfcScriptPredicateLogical(falseSide(), vfcScriptOr, counting()), A));
    // In both later cases the left side leaves the verdict open, and the right side is evaluated
    // exactly once in each.
    EXPECT_EQ(evaluated, 2);
}

TEST_F(ScriptPredicates, ValueListsAndSubqueries)
{
    auto numbers = [&](bool negated) {
        return new TVfcScriptPredicateInValues(
            Path({"Number"}), negated, vfcKindOrdinal32S,
            {TVfcDataAccessorOrdinal32S::FromValue(7), TVfcDataAccessorOrdinal32S::FromValue(300)});
    };
    EXPECT_TRUE(Holds(numbers(false), A));
    EXPECT_FALSE(Holds(numbers(false), B));
    EXPECT_TRUE(Holds(numbers(true), B));
    // An unsigned 8-bit value is looked up converted to the list's kind.
    auto* levels = new TVfcScriptPredicateInValues(Path({"Level"}), false, vfcKindOrdinal32S,
                                                   {TVfcDataAccessorOrdinal32S::FromValue(5)});
    EXPECT_TRUE(Holds(levels, A));

    TVfcMetadataClass* deviceMeta = Store.Catalogue().GetMetadataByInstanceClass(&TScDevice::StaticClassInfo());
    // Zones whose device is selected: without a path the instances are compared.
    auto* where = new TVfcScriptPredicateCompare(Path({"Id"}, deviceMeta), vfcOpGreater, Int(1));
    // The subquery runs inside this constructor. Only South, with Id 2, passes the condition Id >
    // 1, so the set holds South alone: C matches and A, on North, does not.
    auto* byDevice = new TVfcScriptPredicateInSubQuery(
        &Client, Path({"Device"}), false, new TVfcScriptSubQuery(TScDevice::StaticClassInfo(), nullptr, where));
    TVfcScriptPredicateRef hold(byDevice);
    EXPECT_TRUE(byDevice->Evaluate(&Client, C));
    EXPECT_FALSE(byDevice->Evaluate(&Client, A));
    // The predicate reports what its expression depends on together with the subquery bit.
    EXPECT_EQ(byDevice->GetDependencies(), vfcScriptDependsOnInstance | vfcScriptDependsOnSubQuery);

    // With a path the path's values are compared; a device reached from two
    // zones is held twice and found like any other.
    auto* devices = new TVfcScriptPredicateInSubQuery(
        &Client, Path({"Device"}), false,
        new TVfcScriptSubQuery(TScZone::StaticClassInfo(), Path({"Device"}), nullptr));
    TVfcScriptPredicateRef holdDevices(devices);
    // Three zones contribute North, South and South; duplicates stay separate entries, hence 3 and
    // not 2.
    EXPECT_EQ(devices->Set().EntryCount(), 3);
    EXPECT_TRUE(devices->Evaluate(&Client, B));

    // The set is a snapshot until refreshed.
    VfcInTransaction(Client, [&] {
        North->Id = 9;
        Client.UpdateInstance(North);
    });
    // North now has Id 9 and would be selected, but the stored set still holds only South. Refresh
    // runs the subquery again and brings North in.
    EXPECT_FALSE(byDevice->Evaluate(&Client, A));
    byDevice->Refresh(&Client);
    EXPECT_TRUE(byDevice->Evaluate(&Client, A));
}

TEST_F(ScriptPredicates, OrderingByTwoKeysTheFirstDescending)
{
    // Together with C these make three zones numbered 7, so the second key has ties to settle.
    VfcInTransaction(Client, [&] {
        Client.AddInstance(MakeZone("Б", 7, North));
        Client.AddInstance(MakeZone("А", 7, North));
    });
    TVfcAutoRef<TVfcScriptOrderByAttribute> order(new TVfcScriptOrderByAttribute(&Client));
    // The order of these calls sets the priority: captions are compared only where numbers are
    // equal.
    order->AddAttribute(ZoneMeta()->GetAttributeByName("Number"), true);
    order->AddAttribute(ZoneMeta()->GetAttributeByName("Caption"), false);
    TVfcInstanceDynArray zones = Client.GetInstances(TScZone::StaticClassInfo());
    SortInstanceArray(zones, order->Method());
    std::vector<std::string> names;
    for (TObject* z : zones) names.push_back(static_cast<TScZone*>(z)->Caption);
    // Numbers run 300, 7, 7, 7, 0, with captions ascending among the sevens. B comes last for its
    // number 0, although its empty caption would sort first by text.
    EXPECT_EQ(names, (std::vector<std::string>{"Вход", "А", "Б", "Окно", ""}));
}

TEST_F(ScriptPredicates, SplittingAndTranslating)
{
    TVfcScriptVariableList variables;
    variables.SetValue("Level", TVfcDataAccessorOrdinal32S::FromValue(5));
    // Depends on a variable and not on the instance, which puts it outside the mask used in the
    // split below.
    auto* onVariable = new TVfcScriptPredicateCompare(
        new TVfcScriptExpressionVariable(variables.GetVariable("Level")), vfcOpEqual, Int(5));
    auto* onInstance = new TVfcScriptPredicateCompare(Path({"Number"}), vfcOpEqual, Int(300));
    TVfcScriptPredicateRef both(new TVfcScriptPredicateLogical(onVariable, vfcScriptAnd, onInstance));

    TVfcInstanceFilter* first = nullptr;
    TVfcInstanceFilter* rest = nullptr;
    ASSERT_TRUE(both->Split(vfcScriptDependsOnInstance, first, rest));
    // The parts are the original sides, not copies, and come without a reference of their own; the
    // logical predicate keeps them alive.
    EXPECT_EQ(first, onInstance);
    EXPECT_EQ(rest, onVariable);
    TVfcScriptPredicateRef orOnly(new TVfcScriptPredicateLogical(onVariable, vfcScriptOr, onInstance));
    // An "or" has no usable first part: an instance that fails one side may still pass by the
    // other.
    EXPECT_FALSE(orOnly->Split(vfcScriptDependsOnInstance, first, rest));

    // Nothing to map: the predicate translates to itself.
    bool verdict = false;
    EXPECT_EQ(both->Translate(&Client, verdict, &MapToNil, nullptr), both.Get());
    // A constant instance without counterpart: "<>" becomes true, "=" false,
    // and an and with a false side is false.
    auto* north = new TVfcScriptExpressionScalar(TVfcDataAccessorInstance::FromValue(North), &Store.Catalogue());
    TVfcScriptPredicateRef differs(new TVfcScriptPredicateCompare(Path({"Device"}), vfcOpNotEqual, north));
    // Nil means the predicate became a constant, and only then is the verdict flag to be read. It
    // was false before this call, so the true below proves that it was written.
    EXPECT_EQ(differs->Translate(&Client, verdict, &MapToNil, nullptr), nullptr);
    EXPECT_TRUE(verdict);
    TVfcScriptPredicateRef same(new TVfcScriptPredicateCompare(Path({"Device"}), vfcOpEqual, north));
    TVfcScriptPredicateRef andSame(new TVfcScriptPredicateLogical(onInstance, vfcScriptAnd, same.Get()));
    EXPECT_EQ(andSame->Translate(&Client, verdict, &MapToNil, nullptr), nullptr);
    // The flag was left true by the previous translation, so false here is again a fresh result.
    EXPECT_FALSE(verdict);
    // or with a constant-false side is the other side.
    TVfcScriptPredicateRef orSame(new TVfcScriptPredicateLogical(onInstance, vfcScriptOr, same.Get()));
    // The surviving side has nothing to map, so the very same object comes back and the "or"
    // around it disappears.
    EXPECT_EQ(orSame->Translate(&Client, verdict, &MapToNil, nullptr), onInstance);
}

} // namespace
} // namespace Vek
