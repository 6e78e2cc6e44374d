/*
 * Checks script expressions by building them in code, without the parser, and evaluating them
 * against a small model of one device and two zones. The fixture supplies the store, a client and
 * helpers that make attribute paths and constants. The tests cover reading and writing through
 * references, casts, snapshots, two built-in functions, shared variables, dependency recording and
 * translation to other instances. Instances are changed in transactions on the client, and results
 * are compared with the values the fixture or the test has set.
 */
#include "Frameworks/Core/Scripting/Expressions.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Testing/ScriptModel.h"

namespace Vek {
namespace {

using namespace Testing;

// Bound refers to North and Loose has no device, so a test can set a path that reaches a value
// beside one that meets nil.
class ScriptExpressions : public ::testing::Test {
protected:
    void SetUp() override
    {
        VfcInTransaction(Client, [&] {
            // North comes first because Bound is made with a pointer to it.
            North = Client.AddInstance(MakeDevice("Север", 1));
            Bound = Client.AddInstance(MakeZone("Вход", 5, North));
            Loose = Client.AddInstance(MakeZone("Окно", 6));
        });
    }
    TVfcMetadataClass* Meta(const ClassInfo& cls) { return Store.Catalogue().GetMetadataByInstanceClass(&cls); }
    // An expression built by name in code, prepared against zones.
    TVfcScriptExpressionRef Path(std::initializer_list<const char*> names, const ClassInfo* cast = nullptr)
    {
        // Starts at `$` and wraps one attribute round it per name: {"Device", "Caption"} ends as
        // `$`.[Device].[Caption], with e on Caption, the outermost.
        TVfcScriptExpression* e = new TVfcScriptExpressionInstance();
        TVfcScriptExpressionRef hold(e);
        std::size_t i = 0;
        for (const char* name : names) {
            const bool last = ++i == names.size();
            e = new TVfcScriptExpressionAttribute(e, name, last ? cast : nullptr);
            // The new attribute already holds its owner by now, so letting hold drop the old
            // expression does not free it.
            hold.Reset(e);
        }
        // Names built in code are unresolved until this call, and Evaluate asserts that the
        // expression is prepared.
        e->Prepare(&Client, Meta(TScZone::StaticClassInfo()));
        return hold;
    }
    static TVfcScriptExpressionRef Constant(const TVfcDataContainer& value)
    {
        return TVfcScriptExpressionRef(new TVfcScriptExpressionScalar(value));
    }

    // Declared before Client, which is built on it and so is destroyed first.
    TVfcStorage Store{MakeScriptCatalogue()};
    TVfcStorageClient Client{Store};
    TScDevice* North = nullptr;
    TScZone* Bound = nullptr;
    TScZone* Loose = nullptr;
};

TEST_F(ScriptExpressions, AttributePathsReadThroughReferencesAndANilOwnerGivesTheEmptyValue)
{
    auto caption = Path({"Device", "Caption"});
    EXPECT_EQ(caption->ResultKind(), vfcKindString);
    EXPECT_EQ(caption->Evaluate(&Client, Bound).ToText(), "Север");
    // Device of Loose is nil, so Caption has no owner to read; the result is still of string kind,
    // not of the empty kind.
    const TVfcDataContainer none = caption->Evaluate(&Client, Loose);
    EXPECT_EQ(none.Kind, vfcKindString);
    EXPECT_EQ(TVfcDataAccessorString::GetValue(none), "");

    auto device = Path({"Device"});
    EXPECT_EQ(device->ResultClass(), Meta(TScDevice::StaticClassInfo()));
    EXPECT_EQ(device->GetDependencies(), vfcScriptDependsOnInstance);
    // A calculated attribute is read through the client and marks the mask.
    auto twice = Path({"Twice"});
    // Bound was made with 5, hence 10.
    EXPECT_EQ(twice->Evaluate(&Client, Bound).ToInteger(), 10);
    EXPECT_EQ(twice->GetDependencies(), vfcScriptDependsOnInstance | vfcScriptDependsOnCalculated);
}

TEST_F(ScriptExpressions, ACastToAnUnrelatedClassYieldsNil)
{
    VfcInTransaction(Client, [&] {
        // Bound's peer is a device and Loose's is a zone, so the cast below lets the first through
        // and turns the second into nil.
        Bound->Peer = North;
        Loose->Peer = Bound;
        Client.UpdateInstance(Bound);
        Client.UpdateInstance(Loose);
    });
    auto peer = Path({"Peer"}, &TScDevice::StaticClassInfo());
    EXPECT_EQ(peer->ResultClass(), Meta(TScDevice::StaticClassInfo()));
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(peer->Evaluate(&Client, Bound)), North);
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(peer->Evaluate(&Client, Loose)), nullptr);
    // A cast the target class already satisfies filters nothing.
    auto device = Path({"Device"}, &TScDevice::StaticClassInfo());
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(device->Evaluate(&Client, Bound)), North);
}

TEST_F(ScriptExpressions, SnapshotsAreReadLikeInstances)
{
    // Must be taken before the transaction below, or it would hold the new caption.
    auto snapshot = Meta(TScZone::StaticClassInfo())->TakeCopy(Bound);
    VfcInTransaction(Client, [&] {
        Bound->Caption = "Выход";
        Client.UpdateInstance(Bound);
    });
    EXPECT_EQ(Path({"Caption"})->Evaluate(&Client, snapshot.get()).ToText(), "Вход");
    EXPECT_EQ(Path({"Device", "Caption"})->Evaluate(&Client, snapshot.get()).ToText(), "Север");
    EXPECT_EQ(VfcScriptClassOf(snapshot.get()), &TScZone::StaticClassInfo());
    // A snapshot keeps stored values only.
    EXPECT_EQ(Path({"Twice"})->Evaluate(&Client, snapshot.get()).ToInteger(), 0);
}

TEST_F(ScriptExpressions, HasBitTestsTheLowFiveBitsOfTheBitNumberAndOnlySigned32BitArguments)
{
    VfcInTransaction(Client, [&] {
        // 8 sets bit 3 alone, so the attribute case below is refused for its kind and not for a
        // clear bit.
        North->Mask = 8;
        Client.UpdateInstance(North);
    });
    const auto i32 = [](std::int32_t v) { return Constant(TVfcDataAccessorOrdinal32S::FromValue(v)); };
    // `$` is given its class and the attribute is already resolved, so this is prepared without a
    // call to Prepare, as the assertion in the loop needs.
    auto mask = TVfcScriptExpressionRef(new TVfcScriptExpressionAttribute(
        new TVfcScriptExpressionInstance(Meta(TScDevice::StaticClassInfo())),
        Meta(TScDevice::StaticClassInfo())->GetAttributeByName("Mask"), nullptr));
    struct TCase {
        const char* Name;
        TVfcScriptExpressionDynArray Arguments;
        bool Expected;
    } cases[] = {
        {"bit 35 is bit 3", {i32(8), i32(35)}, true},
        {"bit 3", {i32(8), i32(3)}, true},
        {"clear bit", {i32(8), i32(2)}, false},
        {"sign bit", {i32(INT32_MIN), i32(31)}, true},
        {"one argument", {i32(8)}, false},
        {"three arguments", {i32(8), i32(3), i32(0)}, false},
        {"Boolean", {Constant(TVfcDataAccessorBoolean::FromValue(true)), i32(0)}, false},
        {"string", {Constant(TVfcDataAccessorString::FromValue("8")), i32(3)}, false},
        {"unsigned 16-bit attribute", {mask, i32(3)}, false},
    };
    // 35 mod 32 is 3, and 8 is 1 shifted left by 3, hence the first case is true; INT32_MIN has
    // only bit 31 set.
    for (auto& c : cases) {
        TVfcScriptExpressionRef f(TVfaScriptExpressionFunctionHasBit::Create(c.Arguments));
        ASSERT_TRUE(f->Prepared()) << c.Name;
        const TVfcDataContainer v = f->Evaluate(&Client, North);
        // Refused arguments give a Boolean too, so a caller sees false and not an empty value.
        EXPECT_EQ(v.Kind, vfcKindBoolean);
        EXPECT_EQ(TVfcDataAccessorBoolean::GetValue(v), c.Expected) << c.Name;
    }
}

TEST_F(ScriptExpressions, StrToIntGivesTheNumberOrZero)
{
    const auto text = [](const char* s) { return Constant(TVfcDataAccessorString::FromValue(s)); };
    // The signed 32-bit range decides the long numbers: 2147483648 is one above the largest and
    // gives 0, while -2147483648 still fits. $1F is 1 * 16 + 15 = 31.
    struct TCase {
        const char* Name;
        TVfcScriptExpressionDynArray Arguments;
        std::int32_t Expected;
    } cases[] = {
        {"12", {text("12")}, 12},
        {"12a", {text("12a")}, 0},
        {"negative", {text("-7")}, -7},
        {"hexadecimal", {text("$1F")}, 31},
        {"0x form", {text("0x10")}, 16},
        {"leading blanks", {text("  4")}, 4},
        {"trailing blank", {text("4 ")}, 0},
        {"empty", {text("")}, 0},
        {"too large", {text("2147483648")}, 0},
        {"smallest", {text("-2147483648")}, INT32_MIN},
        {"integer argument", {Constant(TVfcDataAccessorOrdinal32S::FromValue(12))}, 0},
        {"no argument", {}, 0},
        {"two arguments", {text("1"), text("2")}, 0},
    };
    for (auto& c : cases) {
        TVfcScriptExpressionRef f(TVfaScriptExpressionFunctionStrToInt::Create(c.Arguments));
        const TVfcDataContainer v = f->Evaluate(&Client, nullptr);
        // The kind is the same on failure, so a result of 0 does not tell a text that spells zero
        // from one that is no number.
        EXPECT_EQ(v.Kind, vfcKindOrdinal32S);
        EXPECT_EQ(v.ToInteger(), c.Expected) << c.Name;
    }
}

TEST_F(ScriptExpressions, VariablesAreSharedByNameAndWritable)
{
    TVfcScriptVariableList list;
    // The list keeps the reference; this plain pointer is good as long as the list lives.
    TVfcScriptVariable* output = list.GetVariable("Output");
    EXPECT_EQ(list.GetVariable("OUTPUT"), output);
    TVfcScriptVariable* found = nullptr;
    // Looking up does not create, unlike GetVariable, so the count stays at 1.
    EXPECT_FALSE(list.FindVariable("Input", found));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(list.Count(), 1u);

    TVfcScriptExpressionRef e(new TVfcScriptExpressionVariable(output));
    EXPECT_TRUE(e->Evaluate(&Client, nullptr).IsEmpty());
    // The expression holds the variable object and not a copy of its value, so it sees the new
    // value at the next evaluation.
    list.SetValue("output", TVfcDataAccessorOrdinal32S::FromValue(3));
    EXPECT_EQ(e->Evaluate(&Client, nullptr).ToInteger(), 3);
    e->SetValue(&Client, nullptr, TVfcDataAccessorOrdinal32S::FromValue(4));
    EXPECT_EQ(output->Value().ToInteger(), 4);
    EXPECT_EQ(e->GetDependencies(), vfcScriptDependsOnVariable);

    // Writing through a constant or a function is a programming error.
    EXPECT_THROW(Constant(TVfcDataAccessorOrdinal32S::FromValue(1))->SetValue(&Client, nullptr, {}), EAssertionFailed);
}

TEST_F(ScriptExpressions, WritingThroughAPathChangesTheReferencedInstance)
{
    auto caption = Path({"Device", "Caption"});
    VfcInTransaction(Client, [&] {
        // Device is evaluated for Bound and gives North; the caption is written there, not in
        // Bound.
        caption->SetValue(&Client, Bound, TVfcDataAccessorString::FromValue("Юг"));
        // A nil owner writes nothing.
        caption->SetValue(&Client, Loose, TVfcDataAccessorString::FromValue("Запад"));
    });
    EXPECT_EQ(North->Caption, "Юг");
}

TEST_F(ScriptExpressions, EvaluationInAContextRecordsWhatTheShownValueCameFrom)
{
    TVfcInstanceValueDependencyTree tree(&Client);
    TVfcScriptContext context;
    context.Init(Bound, &tree, nullptr, nullptr, true);
    auto device = Path({"Device"});
    device->EvaluateInContext(context);
    // Shown through the attribute's visualizer: the device's text.
    EXPECT_EQ(context.Result.ToText(), "Север");
    // The flag is cleared during evaluation, so a context must go through Init again before
    // another display value is asked for.
    EXPECT_FALSE(context.Display);
    ASSERT_NE(context.Key, nullptr);

    VfcInTransaction(Client, [&] {
        North->Caption = "Юг";
        Client.UpdateInstance(North);
    });
    // Bound's shown text was taken from North, so a change of North must name Bound as dependent.
    EXPECT_EQ(tree.CollectDependents(North, vfcInstanceChanged), TVfcInstanceDynArray{Bound});
    // Key leads to all entries of this evaluation, so one call empties the tree. It has to come
    // before the next Init, which overwrites Key.
    tree.RemoveEntries(context.Key);
    EXPECT_TRUE(tree.IsEmpty());

    // Plain expressions evaluate with the tree's client and record nothing.
    context.Init(Bound, &tree, nullptr, nullptr, false);
    TVfcScriptExpressionRef twice(TVfaScriptExpressionFunctionStrToInt::Create({Constant(TVfcDataAccessorString::FromValue("2"))}));
    twice->EvaluateInContext(context);
    EXPECT_EQ(context.Result.ToInteger(), 2);
    EXPECT_TRUE(tree.IsEmpty());
}

// Gives back the pointer passed as mapData whatever instance it is asked about, so the test picks
// the counterpart.
TObject* MapToData(void* data, TObject*) { return static_cast<TObject*>(data); }

TEST_F(ScriptExpressions, TranslationMapsConstantInstancesOnly)
{
    auto device = Constant(TVfcDataAccessorInstance::FromValue(North));
    // The constant was made without a catalogue, so its class is found here through the client; it
    // needs no class for `$`.
    device->Prepare(&Client, nullptr);
    EXPECT_EQ(device->ResultClass(), Meta(TScDevice::StaticClassInfo()));
    EXPECT_EQ(device->Translate(&MapToNil, nullptr), nullptr);
    // Declared before mapped, so it outlives the expression that points at it.
    TScDevice other;
    // A new expression comes back with no reference held; mapped takes the first one and frees it
    // at the end.
    TVfcScriptExpressionRef mapped(device->Translate(&MapToData, &other));
    ASSERT_TRUE(mapped);
    EXPECT_NE(mapped.Get(), device.Get());
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(mapped->Evaluate(&Client, nullptr)), &other);

    auto caption = Path({"Device", "Caption"});
    // No constant instance lies on the path, so nothing changes and the same object comes back.
    EXPECT_EQ(caption->Translate(&MapToNil, nullptr), caption.Get());
    auto number = Constant(TVfcDataAccessorOrdinal32S::FromValue(1));
    EXPECT_EQ(number->Translate(&MapToNil, nullptr), number.Get());
}

} // namespace
} // namespace Vek
