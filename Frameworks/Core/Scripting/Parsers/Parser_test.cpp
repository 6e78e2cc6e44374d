/*
 * Parses short script texts and compares what comes out, be it a verdict, a value, a tree shape or
 * an error, with a fixed expectation. Each test starts from a small storage filled by the fixture:
 * two devices, three zones that point at them and one event. The helpers parse against the zone
 * class by default and evaluate on one chosen instance. Variables reach the parser through a list
 * that is read while parsing in strict mode and at evaluation otherwise, so several tests change
 * the list between the two steps.
 */
#include "Frameworks/Core/Scripting/Parsers/Parser.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Functions.h"
#include "Testing/ScriptModel.h"

namespace Vek {
namespace {

using namespace Testing;

// A user-defined filter as the application domain has it.
class TScFilter : public TObject {
    VEK_CLASS(TScFilter, TObject)
public:
    // Instances outside this class are rejected even when Text is empty.
    const ClassInfo* Target = nullptr;
    // An empty text adds no condition, so Target alone decides.
    std::string Text;

    // The downcast is unchecked, so f must really be a TScFilter. Both functions are static
    // because the filter traits take them as plain function pointers.
    static const ClassInfo* TargetOf(TObject* f) { return static_cast<TScFilter*>(f)->Target; }
    static std::string TextOf(TObject* f) { return static_cast<TScFilter*>(f)->Text; }
};

// Zone A has number 144 and device North, while B (7) and C (8) share South. No zone has a Peer at
// first. The expected verdicts below depend on these values, so changing one here can flip several
// tests.
class ScriptParser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Devices go in before the zones and the event, which need the returned pointers. The
        // unique_ptr is moved into the client, so the fixture's raw pointers do not own anything.
        VfcInTransaction(Client, [&] {
            North = Client.AddInstance(MakeDevice("Север", 1));
            South = Client.AddInstance(MakeDevice("Юг", 2));
            A = Client.AddInstance(MakeZone("Вход", 144, North));
            B = Client.AddInstance(MakeZone("Окно", 7, South));
            C = Client.AddInstance(MakeZone<TScRadioZone>("Дверь", 8, South));
            auto event = std::make_unique<TScEvent>();
            event->Zone = A;
            event->Output = North;
            Event = Client.AddInstance(std::move(event));
        });
    }
    // The result is null for a blank text, and a faulty text throws. The zone class is what "$"
    // stands for, so event texts have to call the parser directly.
    TVfcScriptPredicateRef Predicate(std::string_view text, TVfcScriptVariableList* variables = nullptr,
                                     bool strict = false)
    {
        return TVfcScriptParser::ParsePredicate(text, &TScZone::StaticClassInfo(), &Client, variables, strict);
    }
    bool Holds(std::string_view text, TObject* instance)
    {
        // A null predicate is recorded as a failure and then gives false, so the test goes on
        // without dereferencing it.
        auto p = Predicate(text);
        EXPECT_TRUE(p) << text;
        return p && p->Evaluate(&Client, instance);
    }
    // Does for expressions what Holds does for predicates. Here cls sets the class of "$", and a
    // null expression yields an empty container after the failure is recorded.
    TVfcDataContainer Value(std::string_view text, TObject* instance, const ClassInfo& cls = TScZone::StaticClassInfo(),
                            TVfcScriptVariableList* variables = nullptr, bool strict = false)
    {
        auto e = TVfcScriptParser::ParseExpression(text, &cls, &Client, variables, strict);
        EXPECT_TRUE(e) << text;
        return e ? e->Evaluate(&Client, instance) : TVfcDataContainer();
    }

    // Store must stay declared before Client: members are built in this order and destroyed in
    // reverse, so the client does not outlive the storage it was built on.
    TVfcStorage Store{MakeScriptCatalogue()};
    TVfcStorageClient Client{Store};
    TScDevice* North = nullptr;
    TScDevice* South = nullptr;
    TScZone* A = nullptr;
    TScZone* B = nullptr;
    TScZone* C = nullptr;
    TScEvent* Event = nullptr;
};

TEST_F(ScriptParser, TheTextsOfColumnsFiltersAndEventTemplatesParse)
{
    EXPECT_EQ(Value("$.[Zone].[Caption]", Event, TScEvent::StaticClassInfo()).ToText(), "Вход");

    TVfcScriptVariableList variables;
    // The one parsed predicate gives both verdicts: true while the variable holds North, the
    // event's own Output, and false once it holds South. A non-strict variable is therefore looked
    // up again at evaluation.
    variables.SetValue("Output", TVfcDataAccessorInstance::FromValue(North));
    auto output = TVfcScriptParser::ParsePredicate("$.[Output] = @[Output]", &TScEvent::StaticClassInfo(), &Client,
                                                   &variables, false);
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->Evaluate(&Client, Event));
    variables.SetValue("Output", TVfcDataAccessorInstance::FromValue(South));
    EXPECT_FALSE(output->Evaluate(&Client, Event));

    variables.SetValue("AlarmZoneNumber", TVfcDataAccessorOrdinal32S::FromValue(144));
    variables.SetValue("AlarmGroupNumber", TVfcDataAccessorOrdinal32S::FromValue(0));
    const char* alarm = "(@[AlarmZoneNumber] = 144) and (@[AlarmGroupNumber] = 0)";
    // The text refers to variables alone, so it needs neither a class nor a client, and evaluation
    // accepts null for both.
    auto strict = TVfcScriptParser::ParsePredicate(alarm, nullptr, nullptr, &variables, true);
    ASSERT_TRUE(strict);
    EXPECT_TRUE(strict->Evaluate(nullptr, nullptr));
    variables.SetValue("AlarmGroupNumber", TVfcDataAccessorOrdinal32S::FromValue(1));
    // Read when parsed, not when evaluated.
    EXPECT_TRUE(strict->Evaluate(nullptr, nullptr));
    auto loose = TVfcScriptParser::ParsePredicate(alarm, nullptr, nullptr, &variables, false);
    EXPECT_FALSE(loose->Evaluate(nullptr, nullptr));
    variables.SetValue("AlarmGroupNumber", TVfcDataAccessorOrdinal32S::FromValue(0));
    EXPECT_TRUE(loose->Evaluate(nullptr, nullptr));
}

TEST_F(ScriptParser, BlankTextsGiveNil)
{
    // Spaces, line breaks and closed comments count as nothing in whatever mix, and the parser
    // must agree with IsBlank on that.
    for (const char* text : {"", "  \t\r\n ", "// only a comment", "/* block */", " // a\n /* b */ \r\n//c"}) {
        EXPECT_FALSE(Predicate(text)) << text;
        EXPECT_FALSE(TVfcScriptParser::ParseExpression(text, &TScZone::StaticClassInfo(), &Client, nullptr, false));
        EXPECT_TRUE(TVfcScriptLexicalParser::IsBlank(text)) << text;
    }
    // An unclosed comment is not blank. It has to reach the parser, which reports it, instead of
    // passing quietly as an empty filter.
    EXPECT_FALSE(TVfcScriptLexicalParser::IsBlank("/* open"));
    EXPECT_FALSE(TVfcScriptLexicalParser::IsBlank(" $"));
}

TEST_F(ScriptParser, AndBindsTighterThanOrAndKeywordsNeedNoBlanksNorCase)
{
    // Zone A with 144 tells the two groupings apart: (1 and 2) or 144 is true, whereas 1 and (2 or
    // 144) would be false. The casts below check the same grouping in the tree itself.
    auto p = Predicate("$.[Number] = 1 and $.[Number] = 2 or $.[Number] = 144");
    auto* top = dynamic_cast<TVfcScriptPredicateLogical*>(p.Get());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Operation(), vfcScriptOr);
    auto* left = dynamic_cast<TVfcScriptPredicateLogical*>(top->Left());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Operation(), vfcScriptAnd);
    EXPECT_NE(dynamic_cast<TVfcScriptPredicateCompare*>(top->Right()), nullptr);
    EXPECT_TRUE(p->Evaluate(&Client, A));

    // The number 7 must end where the letters begin, so "7or$" gives three lexemes.
    auto glued = Predicate("$.[Number]=7or$.[Number]=144");
    auto* or2 = dynamic_cast<TVfcScriptPredicateLogical*>(glued.Get());
    ASSERT_NE(or2, nullptr);
    EXPECT_EQ(or2->Operation(), vfcScriptOr);
    EXPECT_TRUE(glued->Evaluate(&Client, B));

    // Mixes the word and sign spellings of the operators. The left side of "||" is already true
    // for A, since its Peer is nil and its number is not 1.
    EXPECT_TRUE(Holds("$.[Peer] = NiL AnD TRUE == True && $.[Number] != 1 || FALSE = true", A));
    EXPECT_TRUE(Holds("$.[Device] = (SELECT [TScDevice] WHERE $.[Id] = 1)", A));
    // "!<" means at least and "!>" means at most, so 144 passes all four comparisons through
    // equality.
    EXPECT_TRUE(Holds("$.[Number] !< 144 and $.[Number] !> 144 and $.[Number] <= 144 and $.[Number] >= 144", A));
}

TEST_F(ScriptParser, LiteralsAndValueLists)
{
    // A doubled double-quote stays doubled in the value.
    auto e = TVfcScriptParser::ParseExpression("\"a\"\"b\"", nullptr, nullptr, nullptr, false);
    EXPECT_EQ(e->Evaluate(nullptr, nullptr).ToText(), "a\"\"b");
    // "=" before a list means membership and "<>" means its negation. With 144 in the list, the
    // first is true and the second false.
    EXPECT_TRUE(Holds("$.[Number] = {7, 8, 144}", A));
    EXPECT_FALSE(Holds("$.[Number] <> {7, 8, 144}", A));
    // "~" before a list: not in the list.
    EXPECT_TRUE(Holds("$.[Number] ~ {7, 8}", A));
    // B's 7 is in the list and the verdict is false, so "!~" means the same as "~" and does not
    // negate it.
    EXPECT_FALSE(Holds("$.[Number] !~ {7, 8}", B));
    EXPECT_TRUE(Holds("$.[Caption] = {\"окно\", \"Окно\"}", B));
    // Comparing with a class name asks for the class of the instance. C is a TScRadioZone and
    // passes, while A is a plain zone and fails.
    EXPECT_TRUE(Holds("$ = [TScRadioZone]", C));
    EXPECT_FALSE(Holds("$ = [TScRadioZone]", A));
    EXPECT_TRUE(Holds("$ <> [TScRadioZone]", A));
    EXPECT_TRUE(Holds("$.[Caption] <> nil and $.[Peer] = null", A));
    EXPECT_TRUE(Holds("$.[Caption] > \"Б\"", A));
}

TEST_F(ScriptParser, EveryErrorTextComesFromItsInput)
{
    // Other holds North, a device, for the case that reads it in strict mode.
    TVfcScriptVariableList variables;
    variables.SetValue("Other", TVfcDataAccessorInstance::FromValue(North));
    // Text is parsed against the zone class, and Message is the whole expected text. Attribute and
    // class messages use display names such as "Зона", while an unknown name is repeated as
    // written.
    struct TCase {
        const char* Text;
        const char* Message;
        bool Strict = false;
    } cases[] = {
        {"$.[Number] = 1 /* open", "Незавершенный комментарий"},
        {"$.[Number] = 1 ORDER", "Недопустимая лексема"},
        {"$.[Number] = 1 / 2", "Недопустимая лексема"},
        {"$.[Caption] = \"abc", "Незавершенная строка"},
        {"$.[Caption] = \"a\nb\"", "Незавершенная строка"},
        {"$.[Caption = 1", "Незавершенный идентификатор"},
        {"@[Zone = 1", "Незавершенный идентификатор"},
        {"$.[Number] = -1", "Неожидаемая лексема \"-\""},
        {"$.[Number] = 1 $.[Number] = 2", "Неожидаемая лексема \"$\""},
        {"$.[Number] ~ 1", "Неожидаемая лексема \"~\""},
        {"$.[Number] = {}", "Неожидаемая лексема \"}\""},
        {"$.[Number] = {1, \"a\"}", "Неожидаемая лексема \"\"a\"\""},
        {"$.[Number] = 1 and", "Неожидаемая лексема \"\""},
        {"$.[Number] 1", "Неожидаемая лексема \"1\""},
        {"$.[Number] = [TNoSuch]", "Неизвестный класс \"TNoSuch\""},
        {"$.[NoSuch] = 1", "Неизвестный атрибут \"Зона.NoSuch\""},
        {"$.[Frob]() = 1", "Неизвестный метод \"Зона.Frob\""},
        {"[Foo](1) = 1", "Неизвестная функция \"Foo\""},
        {"@[Missing] = 1", "Переменная \"Missing\" не задана", true},
        {"$.[Number].[X] = 1", "Атрибут \"X\" не применим для выражения, не являющегося классом"},
        {"$.[Caption] as [TScDevice] = nil", "Оператор \"as\" не применим для \"Зона.Название\""},
        {"$.[Device] As [TScZone] = nil", "Класс \"Прибор\" не является наследником \"Зона\""},
        {"@[Other].[Caption] = \"x\" and @[Other] as [TScZone] = nil", "Неожидаемая лексема \"as\"", true},
        {"$.[Number] = 99999999999", "Недопустимое число \"99999999999\""},
        {"$.[Number] = [TScZone]", VfcScriptClassTestRefusal},
    };
    for (const TCase& c : cases) {
        try {
            // The refusal has to come from parsing alone, as nothing is evaluated here. A text
            // that parses falls through to ADD_FAILURE, which lets the remaining cases run.
            Predicate(c.Text, &variables, c.Strict);
            ADD_FAILURE() << c.Text;
        } catch (const EVfcScriptParser& e) {
            // The message is compared in full, so a changed quote or space in the parser's texts
            // fails here.
            EXPECT_STREQ(e.what(), c.Message) << c.Text;
        }
    }
}

TEST_F(ScriptParser, ErrorsSayWhereAndUndefinedVariablesCanBeToldApart)
{
    try {
        Predicate("$.[Number] = 1 $.[Number] = 2");
        FAIL();
    } catch (const EVfcScriptParser& e) {
        // Positions count from zero: "$.[Number] = 1 " fills 0 to 14, so the unexpected "$" stands
        // at 15.
        EXPECT_EQ(e.Position(), 15u);
    }
    TVfcScriptVariableList variables;
    variables.SetValue("AlarmZoneNumber", TVfcDataAccessorOrdinal32S::FromValue(1));
    try {
        TVfcScriptParser::ParsePredicate("@[AlarmZoneNumber] = 1 and @[AlarmGroupNumber] = 0", nullptr, nullptr,
                                         &variables, true);
        FAIL();
    } catch (const EVfcScriptVariableUndefined& e) {
        // This exception type carries the variable's name, so a caller can supply the value and
        // try again. The position is that of the "@", after the 27 characters of
        // "@[AlarmZoneNumber] = 1 and ".
        EXPECT_EQ(e.Name(), "AlarmGroupNumber");
        EXPECT_EQ(e.Position(), 27u);
    }
}

TEST_F(ScriptParser, DeepNestingIsRefusedNotAStackOverflow)
{
    // The condition inside is valid and the parentheses match, so the depth is the one possible
    // reason for refusal.
    std::string text(5000, '(');
    text += "$.[Number] = 1";
    text += std::string(5000, ')');
    try {
        Predicate(text);
        FAIL();
    } catch (const EVfcScriptParser& e) {
        EXPECT_STREQ(e.what(), "Слишком глубокая вложенность");
    }
    std::string calls;
    // Nested calls deepen the recursion through arguments instead of parentheses. The text breaks
    // off inside the last call, so the check is on the exception type and not on a message.
    for (int i = 0; i < 5000; ++i) calls += "[StrToInt](";
    EXPECT_THROW(Predicate(calls), EVfcScriptParser);
    // Long flat chains are bounded too.
    std::string chain = "$.[Number] = 1";
    // Each "or" needs a two-sided node, and evaluation recurses through such nodes. A long chain
    // can therefore run deep without a single parenthesis.
    for (int i = 0; i < 3000; ++i) chain += " or $.[Number] = 1";
    try {
        Predicate(chain);
        FAIL();
    } catch (const EVfcScriptParser& e) {
        EXPECT_STREQ(e.what(), "Слишком сложное выражение");
    }
    // A sensible depth still parses.
    EXPECT_TRUE(Holds(std::string(50, '(') + "$.[Number] = 144" + std::string(50, ')'), A));
}

TEST_F(ScriptParser, FunctionsAreFoundInAnyCase)
{
    // Both indexes lie beyond a 32-bit number. The expected results are those of bits 36 - 32 = 4,
    // which is set in 144 = 128 + 16, and 35 - 32 = 3, which is not.
    EXPECT_TRUE(Holds("[hasbit]($.[Number], 36) = true", A));   // 144 has bit 4
    EXPECT_TRUE(Holds("[HASBIT]($.[Number], 35) = false", A));
    // StrToInt gives 0 for a text that is not wholly a number and for a call without an argument.
    EXPECT_TRUE(Holds("[StrToInt](\"12\") = 12 and [strtoint](\"12a\") = 0 and [StrToInt]() = 0", A));
    // A name that differs only in case is already taken, so registering it must throw.
    EXPECT_THROW(TVfcScriptParser::RegisterFunction("hasBIT", &TVfaScriptExpressionFunctionHasBit::Create),
                 Exception);
}

TEST_F(ScriptParser, CastsAndBoundVariables)
{
    // Peer now holds a device for A and a radio zone for B, so one cast text can succeed on one
    // zone and fail on the other.
    VfcInTransaction(Client, [&] {
        A->Peer = North;
        B->Peer = C;
        Client.UpdateInstance(A);
        Client.UpdateInstance(B);
    });
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(Value("$.[Peer] as [TScDevice]", A)), North);
    // When the class is known only at evaluation, a cast that does not fit gives nil instead of an
    // error.
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(Value("$.[Peer] as [TScDevice]", B)), nullptr);
    EXPECT_EQ(Value("$.[Peer] as [TScDevice].[Caption]", A).ToText(), "Север");
    EXPECT_TRUE(Holds("$.[Peer] as [TScRadioZone] <> nil", B));

    // A strict variable holding an instance is read at once.
    TVfcScriptVariableList variables;
    variables.SetValue("Zone", TVfcDataAccessorInstance::FromValue(A));
    // The path starts at the variable's zone A, so no instance is needed for evaluation.
    EXPECT_EQ(Value("@[Zone].[Device].[Caption]", nullptr, TScZone::StaticClassInfo(), &variables, true).ToText(),
              "Север");
    try {
        // Strict mode has already read A's Peer, which is North. The cast can be judged against a
        // device while parsing, so it throws where the cast on B above gave nil.
        Value("@[Zone].[Peer] as [TScZone]", nullptr, TScZone::StaticClassInfo(), &variables, true);
        FAIL();
    } catch (const EVfcScriptParser& e) {
        EXPECT_STREQ(e.what(), "Класс \"Прибор\" не является наследником \"Зона\"");
    }
    // A bound nil instance compares as a nil test.
    variables.SetValue("Nobody", TVfcDataAccessorInstance::FromValue(nullptr));
    auto p = Predicate("$.[Peer] <> @[Nobody]", &variables, true);
    EXPECT_NE(dynamic_cast<TVfcScriptPredicateIsNil*>(p.Get()), nullptr);
    EXPECT_TRUE(p->Evaluate(&Client, A));
}

TEST_F(ScriptParser, SubqueriesWithAndWithoutPath)
{
    // B's device is South with Id 2, which the subquery returns. A's device North has Id 1 and is
    // left out.
    EXPECT_TRUE(Holds("$.[Device] = (select [TScDevice] where $.[Id] > 1)", B));
    EXPECT_FALSE(Holds("$.[Device] = (select [TScDevice] where $.[Id] > 1)", A));
    // The path collects devices instead of zones. Zones 7 and 8 qualify and both give South, so C
    // matches and A, with North, does not.
    const char* sharing = "$.[Device] = (select [TScZone].[Device] where $.[Number] < 100)";
    EXPECT_TRUE(Holds(sharing, C));
    EXPECT_FALSE(Holds(sharing, A));
    EXPECT_TRUE(Holds("$.[Number] <> (select [TScRadioZone].[Number])", A));
}

TEST_F(ScriptParser, IsInstanceAcceptableUsesTheFilterItIsGiven)
{
    // The traits are set for the whole process, so the earlier ones are kept and put back at the
    // end. Otherwise later code would go on reading filters as TScFilter.
    const TVfcScriptFilterTraits startUp = VfcGetScriptFilterTraits();
    VfcSetScriptFilterTraits({&TScFilter::StaticClassInfo(), &TScFilter::TargetOf, &TScFilter::TextOf});
    TScFilter filter;
    filter.Target = &TScZone::StaticClassInfo();
    TVfcScriptVariableList variables;
    variables.SetValue("Filter", TVfcDataAccessorInstance::FromValue(&filter));
    // Parsed once, without strict mode, so each verdict below sees the current filter fields and
    // the current value of the variable.
    auto accepted = TVfcScriptParser::ParseExpression("[IsInstanceAcceptable](@[Filter], $)", &TScZone::StaticClassInfo(),
                                                      &Client, &variables, false);
    const auto verdict = [&](TObject* zone) { return TVfcDataAccessorBoolean::GetValue(accepted->Evaluate(&Client, zone)); };
    EXPECT_TRUE(verdict(A));  // empty text
    filter.Text = "$.[Number] > 100";
    EXPECT_TRUE(verdict(A));
    EXPECT_FALSE(verdict(B));
    filter.Text = "$.[Number] >";  // broken text accepts nothing
    EXPECT_FALSE(verdict(A));
    filter.Target = &TScRadioZone::StaticClassInfo();
    filter.Text.clear();
    // The text is empty again, so A is refused by the target class alone.
    EXPECT_FALSE(verdict(A));
    EXPECT_TRUE(verdict(C));
    variables.SetValue("Filter", TVfcDataAccessorInstance::FromValue(nullptr));
    // No filter at all accepts the instance.
    EXPECT_TRUE(verdict(A));
    variables.SetValue("Filter", TVfcDataAccessorInstance::FromValue(North));
    // North is no filter, so the instance is refused without North being read as a TScFilter.
    EXPECT_FALSE(verdict(A));
    VfcSetScriptFilterTraits(startUp);
}

} // namespace
} // namespace Vek
