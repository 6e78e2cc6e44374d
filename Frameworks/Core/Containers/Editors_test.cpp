/*
 * Checks editors, the objects that limit a field's value, supply its default and name its choices.
 * A test builds an editor through Hold, sends wrapped values through ValidateOf and compares the
 * message, where an empty one means accepted. Listener counts and records what the editors
 * announce, so tests can check both how often and in what order handlers run. The later tests
 * attach editors to a TTestStore, which delivers each change before the call returns, so the
 * effect can be checked on the next line. Handlers are bound by address, so a Listener has to
 * outlive the editor or be removed from it first.
 */
#include "Frameworks/Core/Containers/Editors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Frameworks/Core/Metadata/Validation.h"

namespace Vek {
namespace {

// The count is 16 bits wide, so 65535 is the largest number of a unit these helpers can make; the
// default test for an exclusive bound leans on that limit.
TVfcDuration Sec(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Seconds); }
TVfcDuration Min(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Minutes); }
TVfcDataContainer Dur(TVfcDuration d) { return TVfcDataAccessorDuration::FromValue(d); }
TVfcDataContainer U32(std::uint32_t v) { return TVfcDataAccessorOrdinal32U::FromValue(v); }
TVfcDataContainer Str(const char* s) { return TVfcDataAccessorString::FromValue(s); }

// The error starts as "not called", so a Validate that accepts a value must clear the string
// itself; one that left it alone would fail the comparison with an empty text.
std::string ValidateOf(TVfcEditor& editor, const TVfcDataContainer& value)
{
    std::string error = "not called";
    editor.Validate(value, error);
    return error;
}

// Records what an editor tells its handlers.
struct Listener {
    int Modified = 0;
    // Value and state are copied instead of keeping the item pointer, because the record is read
    // after the call, when a choice reported as destroyed may no longer exist.
    std::vector<std::pair<std::uint64_t, TVfcInstanceState>> LookupItems;
    std::vector<std::tuple<std::int32_t, std::int32_t, TVfcInstanceState>> LineItems;

    void OnModify(TVfcEditor*) { ++Modified; }
    void OnLookupItem(TVfcEditorLookupItem* item, TVfcInstanceState type) { LookupItems.emplace_back(item->Value, type); }
    void OnLineItem(TVfcEditorIntegerLineItem* item, TVfcInstanceState type)
    {
        LineItems.emplace_back(item->Low, item->High, type);
    }
    // Each call binds a new event, yet two events from one Listener compare equal. That is why
    // passing l.Modify() again to a remove method finds the entry added earlier.
    TVfcEditorModifyEvent Modify() { return TVfcEditorModifyEvent::Bind<&Listener::OnModify>(this); }
    TVfcEditorLookupItemModifyEvent LookupItem()
    {
        return TVfcEditorLookupItemModifyEvent::Bind<&Listener::OnLookupItem>(this);
    }
    TVfcEditorIntegerLineItemModifyEvent LineItem()
    {
        return TVfcEditorIntegerLineItemModifyEvent::Bind<&Listener::OnLineItem>(this);
    }
};

// Holds the first reference, as every holder of an editor does.
template <class T>
TVfcAutoRef<T> Hold(T* editor)
{
    // The editor has to come from new or a Create function, since it is destroyed when its last
    // reference goes. Tests use an inner block to make that happen at a known point.
    return TVfcAutoRef<T>(editor);
}

TEST(EditorLookup, CreateWithNamesSkipsEmptyTexts)
{
    // Texts pair with values by position: 0 "A", 1 "", 2 "C". Skipping the empty one does not
    // close the gap, so "C" keeps value 2 and order 2.
    auto lookup = Hold(TVfcEditorLookup::CreateWithNames(0, 2, {"A", "", "C"}));
    EXPECT_EQ(lookup->Items().NodeCount(), 2);
    EXPECT_NE(lookup->FindItem(0), nullptr);
    EXPECT_EQ(lookup->FindItem(1), nullptr);
    EXPECT_EQ(lookup->FindItem(2)->Order, 2);
    EXPECT_EQ(lookup->GetItemsText(), "A, C");
    EXPECT_EQ(ValidateOf(*lookup, U32(2)), "");
    EXPECT_EQ(ValidateOf(*lookup, U32(1)), "Значение поля необходимо выбрать из списка: A, C");
    // Negative choices keep their value in the low 32 bits.
    auto signedLookup = Hold(TVfcEditorLookup::CreateWithNames(-1, 0, {"минус", "ноль"}));
    // The 8-bit -1 has to be widened with its sign to meet the choice made for -1; widened without
    // it, it would be 255 and match nothing.
    EXPECT_EQ(ValidateOf(*signedLookup, TVfcDataAccessorOrdinal8S::FromValue(-1)), "");
    // Fewer texts than values: the rest make no choice.
    EXPECT_EQ(Hold(TVfcEditorLookup::CreateWithNames(0, 5, {"x"}))->Items().NodeCount(), 1);
}

TEST(EditorLookup, AddItemTellsOnlyRealChanges)
{
    // Declared before the lookup and therefore destroyed after it. The lookup still holds a
    // handler bound to this object when it is released at the end of the test.
    Listener l;
    auto lookup = Hold(new TVfcEditorLookup());
    lookup->AddModifyHandler(l.Modify());
    lookup->AddItemModifyHandler(l.LookupItem());
    lookup->AddItem(7, "Seven", 1);
    ASSERT_EQ(l.LookupItems.size(), 1u);
    EXPECT_EQ(l.LookupItems[0].second, vfcInstanceCreated);

    lookup->AddItem(7, "SEVEN", 1);  // same text but for case, same order
    EXPECT_EQ(l.LookupItems.size(), 1u);
    EXPECT_EQ(lookup->FindItem(7)->Text, "Seven");

    // The order differs now, so this counts as a change, and the new spelling is taken along with
    // it. Modified reaches 2: one for the creation, one for this.
    lookup->AddItem(7, "SEVEN", 2);
    ASSERT_EQ(l.LookupItems.size(), 2u);
    EXPECT_EQ(l.LookupItems[1].second, vfcInstanceChanged);
    EXPECT_EQ(lookup->FindItem(7)->Text, "SEVEN");
    EXPECT_EQ(l.Modified, 2);

    lookup->RemoveItem(7);
    ASSERT_EQ(l.LookupItems.size(), 3u);
    EXPECT_EQ(l.LookupItems[2].second, vfcInstanceDestroyed);
    // Removal works by equality with a newly bound event. The item added next is created as usual
    // but leaves the record at 3.
    lookup->RemoveItemModifyHandler(l.LookupItem());
    lookup->AddItem(8, "x", 0);
    EXPECT_EQ(l.LookupItems.size(), 3u);
}

TEST(EditorLookup, DefaultChoiceByOrderType)
{
    // Order type 1 expects the smallest order, and among equal orders the smallest value: 5 and 2
    // both at order 1 give 2, while 5 at order 1 beats 2 at order 3. Order type 0 goes by value
    // alone, so 2 wins even with order 3.
    struct Case {
        std::uint8_t orderType;
        std::vector<std::tuple<std::uint32_t, std::int32_t>> items;  // value, order
        std::uint32_t expected;
    } cases[] = {
        {1, {{5, 1}, {2, 1}}, 2},
        {0, {{5, 1}, {2, 1}}, 2},
        {1, {{5, 1}, {2, 3}}, 5},
        {0, {{5, 1}, {2, 3}}, 2},
    };
    for (const Case& k : cases) {
        auto lookup = Hold(new TVfcEditorLookup(k.orderType));
        for (auto [value, order] : k.items) lookup->AddItem(value, "t" + std::to_string(value), order);
        TVfcDataContainer v;
        ASSERT_TRUE(lookup->GetDefaultValue(v));
        EXPECT_EQ(v.Kind, vfcKindOrdinal32U);
        EXPECT_EQ(TVfcDataAccessorOrdinal32U::GetValue(v), k.expected) << int(k.orderType);
    }
}

TEST(EditorLookup, EmptyLookupRefusesEverything)
{
    auto lookup = Hold(new TVfcEditorLookup());
    // Starts with a value so that the check below proves a failed GetDefaultValue empties its
    // output instead of leaving the 9 there.
    TVfcDataContainer v = U32(9);
    EXPECT_FALSE(lookup->GetDefaultValue(v));
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(ValidateOf(*lookup, U32(0)), "Значение поля необходимо выбрать из списка: ");
    // A value of a kind that cannot name a choice raises an assertion, unlike a number that is
    // merely not in the list, which gets an error message.
    EXPECT_THROW(ValidateOf(*lookup, TVfcDataAccessorDouble::FromValue(1.0)), EAssertionFailed);
    EXPECT_THROW(ValidateOf(*lookup, Str("x")), EAssertionFailed);
}

TEST(EditorLookup, ClearingInsideAnUpdateNotifiesOnce)
{
    Listener l;
    auto lookup = Hold(new TVfcEditorLookup());
    // Filled before the handlers are added, so the counts below belong to ClearItems alone: three
    // choices destroyed, each told to the item handler, but a single modify event.
    for (std::uint32_t v = 1; v <= 3; ++v) lookup->AddItem(v, "v", 0);
    lookup->AddModifyHandler(l.Modify());
    lookup->AddItemModifyHandler(l.LookupItem());
    lookup->ClearItems();
    EXPECT_EQ(l.LookupItems.size(), 3u);
    for (auto& [value, type] : l.LookupItems) EXPECT_EQ(type, vfcInstanceDestroyed);
    EXPECT_EQ(l.Modified, 1);
    EXPECT_TRUE(lookup->Items().IsEmpty());
}

TEST(EditorLookup, DisplayValuesBothWays)
{
    auto lookup = Hold(TVfcEditorLookup::CreateWithNames(0, 2, {"Нет", "Да", "Auto"}));
    TVfcDataContainer shown;
    // The choice is found by number whatever the width of the stored ordinal: an 8-bit 1 finds
    // "Да".
    ASSERT_TRUE(lookup->GetDisplayValue(TVfcDataAccessorOrdinal8U::FromValue(1), shown));
    EXPECT_EQ(TVfcDataAccessorString::GetValue(shown), "Да");
    EXPECT_FALSE(lookup->GetDisplayValue(U32(3), shown));

    TVfcDataContainer stored;
    // The caller names the kind of the result. "auto" matches "Auto", whose value 2 then comes
    // back as an 8-bit ordinal and not as the 32-bit kind a lookup default has.
    ASSERT_TRUE(lookup->ParseDisplayValue(Str("auto"), TVfcDataAccessorOrdinal8U::Class(), stored));
    EXPECT_EQ(stored.Kind, vfcKindOrdinal8U);
    EXPECT_EQ(TVfcDataAccessorOrdinal8U::GetValue(stored), 2);
    // Only Latin letters fold: the Cyrillic text in other case is no choice.
    EXPECT_FALSE(lookup->ParseDisplayValue(Str("НЕТ"), TVfcDataAccessorOrdinal8U::Class(), stored));
    // The number 1 is the value of a choice, but parsing takes display text, so a container of
    // another kind is turned down.
    EXPECT_FALSE(lookup->ParseDisplayValue(U32(1), TVfcDataAccessorOrdinal8U::Class(), stored));
    // The 99 shows that a failed search writes zero to its output, so a caller cannot carry on
    // with an earlier value.
    std::uint64_t value = 99;
    EXPECT_FALSE(lookup->FindValueByText("none", value));
    EXPECT_EQ(value, 0u);
}

TEST(EditorLookup, InstanceChoicesKeepTheWholePointer)
{
    TObject a, b;
    auto lookup = Hold(new TVfcEditorLookup());
    // The key is the object's address as an integer. If it were cut to 32 bits on a 64-bit
    // platform, parsing "A" below could not give back &a.
    lookup->AddItem(reinterpret_cast<std::uintptr_t>(&a), "a", 0);
    EXPECT_EQ(ValidateOf(*lookup, TVfcDataAccessorInstance::FromValue(&a)), "");
    EXPECT_NE(ValidateOf(*lookup, TVfcDataAccessorInstance::FromValue(&b)), "");
    TVfcDataContainer stored;
    ASSERT_TRUE(lookup->ParseDisplayValue(Str("A"), TVfcDataAccessorInstance::Class(), stored));
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(stored), &a);
}

TEST(EditorLookup, ReleasingTheLastReferenceTellsEveryChoiceGone)
{
    // Lives outside the block, so it can receive and keep the events sent while the lookup is
    // being destroyed.
    Listener l;
    {
        auto lookup = Hold(TVfcEditorLookup::CreateWithNames(0, 1, {"a", "b"}));
        lookup->AddItemModifyHandler(l.LookupItem());
    }
    ASSERT_EQ(l.LookupItems.size(), 2u);
    EXPECT_EQ(l.LookupItems[1].second, vfcInstanceDestroyed);
}

TEST(EditorUpdate, ModificationsInsideAnUpdateNotifyOnceAtTheEnd)
{
    Listener l, other;
    auto editor = Hold(new TVfcEditor());
    editor->AddModifyHandler(l.Modify());
    editor->AddModifyHandler(other.Modify());
    // A second entry for the same handler is kept, not merged with the first, so l is called twice
    // for one notification.
    editor->AddModifyHandler(l.Modify());
    editor->BeginUpdate();
    // Updates nest. The first EndUpdate takes the depth from 2 to 1 and stays silent; the second
    // reaches 0 and sends one notification for the two NotifyModify calls.
    editor->BeginUpdate();
    editor->NotifyModify();
    editor->NotifyModify();
    editor->EndUpdate();
    EXPECT_EQ(l.Modified, 0);
    editor->EndUpdate();
    EXPECT_EQ(l.Modified, 2);  // added twice, called twice
    EXPECT_EQ(other.Modified, 1);

    // An update in which nothing called NotifyModify ends without telling anyone.
    editor->BeginUpdate();
    editor->EndUpdate();
    EXPECT_EQ(other.Modified, 1);

    editor->RemoveModifyHandler(l.Modify());  // every equal entry goes
    EXPECT_EQ(editor->ModifyHandlerCount(), 1u);
    editor->NotifyModify();
    EXPECT_EQ(l.Modified, 2);
    EXPECT_EQ(other.Modified, 2);
}

TEST(EditorIntegerLine, RangeDefaultAndBounds)
{
    // Both ends belong to the range: 16 passes and 17 does not. The default is the low end, in the
    // signed 32-bit kind, though validation takes 8-bit values as well.
    auto editor = Hold(TVfcEditorIntegerLine::CreateRange(1, 16));
    TVfcDataContainer v;
    ASSERT_TRUE(editor->GetDefaultValue(v));
    EXPECT_EQ(v.Kind, vfcKindOrdinal32S);
    EXPECT_EQ(v.ToInteger(), 1);
    EXPECT_EQ(ValidateOf(*editor, TVfcDataAccessorOrdinal8U::FromValue(16)), "");
    EXPECT_EQ(ValidateOf(*editor, TVfcDataAccessorOrdinal8U::FromValue(17)), "Значение поля выходит за границы");
    // An empty container counts as out of range here; it gets the ordinary message and does not
    // raise an assertion.
    EXPECT_EQ(ValidateOf(*editor, TVfcDataContainer()), "Значение поля выходит за границы");
    EXPECT_TRUE(editor->IsRestricted());

    // A line without intervals admits nothing, so there is no default and even 0 is refused.
    auto empty = Hold(new TVfcEditorIntegerLine());
    EXPECT_FALSE(empty->GetDefaultValue(v));
    EXPECT_NE(ValidateOf(*empty, TVfcDataAccessorOrdinal32S::FromValue(0)), "");
}

TEST(EditorIntegerLine, ItemsMirrorTheIntervals)
{
    Listener l;
    auto editor = Hold(new TVfcEditorIntegerLine());
    editor->AddModifyHandler(l.Modify());
    editor->AddItemModifyHandler(l.LineItem());
    editor->Line.AddInterval(10, 20);
    editor->Line.AddInterval(30, 40);
    // Neighbouring integers join: 20 and 21 touch, and so do 29 and 30. The first item grows to
    // 10..40 and the second is destroyed, reported with its old bounds 30..40.
    editor->Line.AddInterval(21, 29);  // merges into 10..40
    using E = std::tuple<std::int32_t, std::int32_t, TVfcInstanceState>;
    std::vector<E> expected = {E{10, 20, vfcInstanceCreated}, E{30, 40, vfcInstanceCreated},
                               E{10, 40, vfcInstanceChanged}, E{30, 40, vfcInstanceDestroyed}};
    EXPECT_EQ(l.LineItems, expected);
    // No update surrounds these calls, so each of the four item events brings its own modify
    // event.
    EXPECT_EQ(l.Modified, 4);
    ASSERT_EQ(editor->Items().NodeCount(), 1);
    auto* item = static_cast<TVfcEditorIntegerLineItem*>(editor->Items().First());
    EXPECT_EQ(item->High, 40);
    EXPECT_EQ(item->Editor, editor.Get());

    // Cutting 10..14 from 10..40 leaves 15..40. The item has to follow the changed low end, and
    // the count must stay 1.
    editor->Line.RemoveInterval(10, 14);  // the item moves to its new Low
    ASSERT_EQ(editor->Items().NodeCount(), 1);
    item = static_cast<TVfcEditorIntegerLineItem*>(editor->Items().First());
    EXPECT_EQ(item->Low, 15);

    editor->Line.AddInterval(50, 60);
    // The records are cleared so that only ClearLine is measured: it drops 15..40 and 50..60 with
    // two item events but one modify event.
    l.LineItems.clear();
    l.Modified = 0;
    editor->ClearLine();
    EXPECT_EQ(l.LineItems.size(), 2u);
    EXPECT_EQ(l.Modified, 1);
    EXPECT_TRUE(editor->Items().IsEmpty());
}

TEST(EditorIntegerLine, ItemHandlersAreRemovedPerSubscriber)
{
    Listener a, b;
    auto editor = Hold(new TVfcEditorIntegerLine());
    editor->AddItemModifyHandler(a.LineItem());
    editor->AddItemModifyHandler(b.LineItem());
    // Both listeners bind the same method, so removal has to compare the bound object too;
    // otherwise b would lose its entry along with a.
    editor->RemoveItemModifyHandler(a.LineItem());
    editor->Line.AddInterval(1, 2);
    EXPECT_TRUE(a.LineItems.empty());
    EXPECT_EQ(b.LineItems.size(), 1u);
}

TEST(EditorIntegerLine, AssigningALineThatLostItsFirstIntervalMovesTheItems)
{
    auto lineOf = [](std::initializer_list<std::pair<std::int32_t, std::int32_t>> intervals) {
        TVfcIntegerLine line;
        line.Init(0, 100);
        for (const auto& [low, high] : intervals) line.AddInterval(low, high);
        return line;
    };
    auto editor = Hold(new TVfcEditorIntegerLine());
    editor->Line.Assign(lineOf({{1, 2}, {5, 6}, {9, 9}}));
    ASSERT_EQ(editor->Items().NodeCount(), 3);
    // Each interval's low end is one another still held before the assign:
    // the first's 5 the second's, the second's 9 the third's.
    editor->Line.Assign(lineOf({{5, 5}, {9, 12}}));
    // Items and intervals are checked separately because they must stay in step. An item moved
    // onto a low end that another still holds could be lost while the line itself looked right.
    ASSERT_EQ(editor->Items().NodeCount(), 2);
    ASSERT_EQ(editor->Line.Count, 2);
    EXPECT_EQ(editor->Line.Intervals[0].Low, 5);
    EXPECT_EQ(editor->Line.Intervals[0].High, 5);
    EXPECT_EQ(editor->Line.Intervals[1].Low, 9);
    EXPECT_EQ(editor->Line.Intervals[1].High, 12);
    // And back: each low end moves down onto one another holds.
    editor->Line.Assign(lineOf({{1, 2}, {5, 6}, {9, 9}}));
    EXPECT_EQ(editor->Items().NodeCount(), 3);
    EXPECT_EQ(editor->Line.Count, 3);
}

// A device keeps a duration as a count of one step: a value between two
// steps would come back rounded, so the editor refuses it and names the step.
TEST(EditorDuration, RefusesWhatIsNotAWholeNumberOfItsStep)
{
    auto editor = Hold(new TVfcEditorDuration(vfcBoundInclusive, Min(0), vfcBoundInclusive, Min(250)));
    EXPECT_EQ(ValidateOf(*editor, Dur(Sec(25))), "") << "no step admits any value";
    editor->SetStep(Min(10));
    // Multiples are judged across units. 8400 s is 140 min, or 14 steps of 10 min, and 2 h is 12
    // steps, while 8401 s leaves one second over. 255 min breaks both rules, being above 250 and
    // no multiple of 10, and gets the bounds message.
    struct Case {
        TVfcDuration value;
        const char* error;
    } cases[] = {
        {Min(140), ""},
        {Sec(8400), ""},
        {MakeDuration(2, TVfcDurationUnits::Hours), ""},
        {Min(0), ""},
        {Min(145), "Значение должно быть кратно 10 мин"},
        {Sec(8401), "Значение должно быть кратно 10 мин"},
        {MakeDuration(1000, TVfcDurationUnits::Milliseconds), "Значение должно быть кратно 10 мин"},
        // Bounds are told first.
        {Min(255), "Значение поля выходит за границы"},
    };
    for (const Case& k : cases) EXPECT_EQ(ValidateOf(*editor, Dur(k.value)), k.error) << k.value.ToString();
    // The message names the step in its own unit. 1500 ms is one and a half steps of 1 s and is
    // refused; 2000 ms is two steps and passes.
    editor->SetStep(Sec(1));
    EXPECT_EQ(ValidateOf(*editor, Dur(MakeDuration(1500, TVfcDurationUnits::Milliseconds))),
              "Значение должно быть кратно 1 с");
    EXPECT_EQ(ValidateOf(*editor, Dur(MakeDuration(2000, TVfcDurationUnits::Milliseconds))), "");
}

TEST(EditorDuration, BoundsAndDefaults)
{
    auto editor = Hold(new TVfcEditorDuration(vfcBoundInclusive, Sec(1), vfcBoundInclusive, Min(10)));
    // Bounds compare lengths, not counts: 600 s equals the upper bound of 10 min and passes, 601 s
    // is over it, and 999 ms falls short of 1 s.
    struct Case {
        TVfcDuration value;
        bool ok;
    } cases[] = {{Sec(0), false}, {Min(11), false}, {Sec(600), true}, {Sec(1), true},
                 {MakeDuration(999, TVfcDurationUnits::Milliseconds), false}, {Min(10), true},
                 {Sec(601), false}};
    for (const Case& k : cases)
        EXPECT_EQ(ValidateOf(*editor, Dur(k.value)).empty(), k.ok) << k.value.ToString();
    EXPECT_EQ(ValidateOf(*editor, Dur(Sec(0))), "Значение поля выходит за границы");

    // An inclusive minimum is itself the default; an exclusive one gives the next count in its
    // unit, so 5 s leads to 6 s. Without a minimum the default is zero seconds. From 65535 s the
    // next count does not fit 16 bits, so minutes are used, rounded up: 1092 min is 65520 s, still
    // below the bound, and 1093 min is 65580 s.
    struct DefaultCase {
        std::uint8_t minType;
        TVfcDuration min;
        std::uint8_t maxType;
        TVfcDuration max;
        TVfcDuration expected;
        TVfcDurationUnits units;
    } defaults[] = {
        {vfcBoundExclusive, Sec(5), vfcBoundNone, {}, Sec(6), TVfcDurationUnits::Seconds},
        {vfcBoundInclusive, Min(2), vfcBoundNone, {}, Min(2), TVfcDurationUnits::Minutes},
        {vfcBoundNone, {}, vfcBoundNone, {}, Sec(0), TVfcDurationUnits::Seconds},
        {vfcBoundNone, {}, vfcBoundExclusive, Min(5), Sec(0), TVfcDurationUnits::Seconds},
        // A count at the top of its range steps into the next unit, not round to 0.
        {vfcBoundExclusive, Sec(65535), vfcBoundNone, {}, Min(1093), TVfcDurationUnits::Minutes},
        // Nothing lies below zero: the default stays zero.
        {vfcBoundNone, {}, vfcBoundExclusive, Sec(0), Sec(0), TVfcDurationUnits::Seconds},
    };
    for (const DefaultCase& k : defaults) {
        auto e = Hold(new TVfcEditorDuration(k.minType, k.min, k.maxType, k.max));
        TVfcDataContainer v;
        ASSERT_TRUE(e->GetDefaultValue(v));
        TVfcDuration d = TVfcDataAccessorDuration::GetValue(v);
        EXPECT_EQ(TVfcDuration::Compare(d, k.expected), 0) << d.ToString();
        // The unit is checked apart from the length, since durations in different units can be
        // equally long.
        EXPECT_EQ(d.Units, k.units);
    }
    // 7 is none of the bound types used above. The editor refuses 5 s although it exceeds the 1 s
    // minimum, so an unknown type is not treated as no bound.
    auto odd = Hold(new TVfcEditorDuration(7, Sec(1)));
    EXPECT_NE(ValidateOf(*odd, Dur(Sec(5))), "");
}

TEST(EditorDuration, SetBoundsNotifiesOnlyOnChange)
{
    Listener l;
    auto editor = Hold(new TVfcEditorDuration(vfcBoundInclusive, Sec(60), vfcBoundNone, {}));
    editor->AddModifyHandler(l.Modify());
    // 1 min is as long as 60 s, so nothing has changed: no event is sent and the stored minimum
    // keeps its seconds. The next call alters just the bound type, which is enough to notify.
    editor->SetBounds(vfcBoundInclusive, Min(1), vfcBoundNone, {});
    EXPECT_EQ(l.Modified, 0);
    EXPECT_EQ(editor->MinValue().Units, TVfcDurationUnits::Seconds);
    editor->SetBounds(vfcBoundExclusive, Min(1), vfcBoundNone, {});
    EXPECT_EQ(l.Modified, 1);
    EXPECT_EQ(editor->MinBoundType(), vfcBoundExclusive);
}

TEST(EditorDateTime, DefaultsFollowTheBounds)
{
    const double day = 45000.0;
    // NowFunction is static and shared by all date-time editors, so the real one is saved here and
    // put back at the end; the real-clock test depends on it.
    auto* realNow = TVfcEditorDateTime::NowFunction;
    // The whole part counts days and the fraction is the time of day, so "now" is 18:00 on day
    // 45000.
    TVfcEditorDateTime::NowFunction = [] { return 45000.75; };
    // With a minimum, the default starts from it. For type 0, an exclusive bound adds one
    // millisecond, 1/86400000 of a day. Type 1 deals in whole days: exclusive 45000.5 gives 45001,
    // while inclusive 45000.5 is cut to 45000.
    struct Case {
        std::uint8_t type, minType;
        double min;
        std::uint8_t maxType;
        double max;
        // With no minimum the default is now, cut to the day for type 1 and lowered only when the
        // maximum requires it. An inclusive 45000.25 becomes the default itself; an exclusive
        // 45000.75 equals now, so one millisecond comes off; an exclusive day 45000 gives 44999
        // for type 1; a maximum two days ahead changes nothing.
        double expected;
    } cases[] = {
        {1, vfcBoundExclusive, day + 0.5, vfcBoundNone, 0, day + 1},
        {1, vfcBoundInclusive, day + 0.5, vfcBoundNone, 0, day},
        {0, vfcBoundExclusive, day + 0.5, vfcBoundNone, 0, day + 0.5 + 1.0 / 86400000.0},
        {0, vfcBoundNone, 0, vfcBoundNone, 0, day + 0.75},
        {1, vfcBoundNone, 0, vfcBoundNone, 0, day},
        {0, vfcBoundNone, 0, vfcBoundInclusive, day + 0.25, day + 0.25},
        {1, vfcBoundNone, 0, vfcBoundExclusive, day, day - 1},
        {0, vfcBoundNone, 0, vfcBoundExclusive, day + 0.75, day + 0.75 - 1.0 / 86400000.0},
        {0, vfcBoundNone, 0, vfcBoundExclusive, day + 2, day + 0.75},
    };
    for (const Case& k : cases) {
        auto e = Hold(new TVfcEditorDateTime());
        e->DateTimeType = k.type;
        e->MinBoundType = k.minType;
        e->MinValue = k.min;
        e->MaxBoundType = k.maxType;
        e->MaxValue = k.max;
        TVfcDataContainer v;
        ASSERT_TRUE(e->GetDefaultValue(v));
        // The comparison allows four units in the last place, about 3e-11 of a day at this size. A
        // millisecond is about 1.2e-8, so a missing step would still show.
        EXPECT_DOUBLE_EQ(TVfcDataAccessorDateTime::GetValue(v), k.expected);
        // A date-only default is a whole day, which may lie below a bound
        // set within the day; every other default lies inside the bounds.
        if (!(k.type == 1 && k.minType == vfcBoundInclusive)) {
            EXPECT_EQ(ValidateOf(*e, v), "");
        }
    }
    TVfcEditorDateTime::NowFunction = realNow;
}

TEST(EditorDateTime, RealClockGivesToday)
{
    auto e = Hold(new TVfcEditorDateTime());
    ASSERT_NE(TVfcEditorDateTime::NowFunction, nullptr);
    TVfcDataContainer v;
    ASSERT_TRUE(e->GetDefaultValue(v));
    // Some day after 2020-01-01.
    EXPECT_GT(TVfcDataAccessorDateTime::GetValue(v), 43831.0);
    EXPECT_FALSE(e->IsRestricted());
}

TEST(EditorString, EmptynessAndLength)
{
    auto mustFill = Hold(new TVfcEditorString(1));
    TVfcDataContainer v;
    EXPECT_FALSE(mustFill->GetDefaultValue(v));
    // Even without a usable default the output becomes a string container, where the lookup and
    // boolean editors leave an empty one.
    EXPECT_EQ(v.Kind, vfcKindString);
    EXPECT_EQ(ValidateOf(*mustFill, Str("")), "Значение поля не может быть пустым");
    EXPECT_EQ(ValidateOf(*mustFill, Str("x")), "");
    EXPECT_TRUE(Hold(new TVfcEditorString(0))->GetDefaultValue(v));

    auto three = Hold(new TVfcEditorStringExtended(0, 0, 3));
    EXPECT_EQ(ValidateOf(*three, Str("abcd")), "Длина значения поля не может превышать 3");
    EXPECT_EQ(ValidateOf(*three, Str("абв")), "");  // three letters, six bytes
    EXPECT_EQ(ValidateOf(*three, Str("абвг")), "Длина значения поля не может превышать 3");
    // A maximum length of 0 means no limit, not that the text must be empty.
    EXPECT_EQ(ValidateOf(*Hold(new TVfcEditorStringExtended(0, 0, 0)), Str("abcdefgh")), "");
    // The length rule wins over the emptiness rule only when both apply.
    auto both = Hold(new TVfcEditorStringExtended(1, 0, 3));
    EXPECT_EQ(ValidateOf(*both, Str("")), "Значение поля не может быть пустым");
}

TEST(EditorString, MaskMatchesTheWholeText)
{
    // The mask has to cover the text from end to end: a trailing space or a leading "x" spoils an
    // otherwise good match, and "123-" lacks the one character \w+ needs.
    auto masked = Hold(new TVfcEditorStringMasked(R"(\d{3}-\w+)", 0, 1));
    EXPECT_TRUE(masked->MatchesMask("123-ab_9"));
    EXPECT_FALSE(masked->MatchesMask("123-ab "));
    EXPECT_FALSE(masked->MatchesMask("x123-ab"));
    EXPECT_FALSE(masked->MatchesMask("123-"));
    EXPECT_EQ(masked->EchoMode, 1);
    EXPECT_TRUE(Hold(new TVfcEditorStringMasked())->MatchesMask("anything"));
    // A pattern that does not compile is reported by the constructor, so a masked editor with a
    // broken mask never comes into being.
    EXPECT_THROW(TVfcEditorStringMasked("(unclosed"), Exception);
}

TEST(Editor, BaseSlotsAndClassNames)
{
    // The boolean editor shows the base behaviour: no default, display values passed through
    // unchanged, and values accepted whatever their kind, even a string.
    auto editor = Hold(new TVfcEditorBoolean());
    TVfcDataContainer v = U32(4);
    EXPECT_FALSE(editor->GetDefaultValue(v));
    EXPECT_TRUE(v.IsEmpty());
    TVfcDataContainer shown;
    EXPECT_TRUE(editor->GetDisplayValue(Str("x"), shown));
    EXPECT_TRUE(shown.Equals(Str("x")));
    EXPECT_EQ(ValidateOf(*editor, Str("x")), "");
    EXPECT_FALSE(editor->IsRestricted());
    EXPECT_FALSE(editor->IsWatchingChanges());
    EXPECT_STREQ(editor->ClassName(), "TVfcEditorBoolean");
    EXPECT_TRUE(TVfcEditorStringExtended::StaticClassInfo().InheritsFrom(TVfcEditorString::StaticClassInfo()));
    EXPECT_STREQ(TVfcEditor::StaticClassInfo().UnitName(), "Vek.Core.Containers.Editors");
}

// ---------------------------------------------------------------- attached editors

class TEditedItem : public TObject {
    VEK_CLASS(TEditedItem, TObject)
public:
    TEditedItem() = default;
    explicit TEditedItem(std::string name) : Name(std::move(name)) {}
    std::string Name;
    // Lookups that list instances know nothing of Name; they get a choice's text from here.
    // Changing Name therefore has no effect on a lookup until the store reports the change.
    std::string ToString() const override { return Name; }
};

class TTestOther : public TObject {
    VEK_CLASS(TTestOther, TObject)
};

// A container that tells its subscribers of every change at once.
class TTestStore : public TObject {
    VEK_CLASS(TTestStore, TObject)
public:
    TTestStore()
    {
        // A static local runs the registration once per process, at the first store built. It has
        // to precede attaching an editor, which reaches the store's callbacks through this
        // repository.
        static bool registered = [] {
            TVfcContainerInfoRepository::Register(std::make_unique<TVfcContainerInfo>(
                TTestStore::StaticClassInfo(), &Enumerate, nullptr, &Subscribe, &Unsubscribe, nullptr));
            return true;
        }();
        (void)registered;
    }

    TVfcNotifier Notifier{this};
    // The pointers are not owned. The tests keep the objects on the stack, and removing one here
    // merely forgets it.
    std::vector<TObject*> Items;

    void Insert(TObject* item)
    {
        // The item is added before subscribers are told, so one that enumerates the store during
        // the notice already finds it.
        Items.push_back(item);
        Tell(item, vfcInstanceCreated);
    }
    void Change(TObject* item) { Tell(item, vfcInstanceChanged); }
    void Destroy(TObject* item)
    {
        // Erased before the notice, so a subscriber that reads the store again does not pick the
        // item up. The object itself stays alive, which lets a test insert it once more.
        std::erase(Items, item);
        Tell(item, vfcInstanceDestroyed);
    }

private:
    void Tell(TObject* item, TVfcInstanceState state)
    {
        TVfcNotification n;
        n.Instance = item;
        n.State = state;
        Notifier.PostAndDeliver({n});
    }
    static std::unique_ptr<TVfcObjectEnumerationClass> Enumerate(TObject* container,
                                                                 const TVfcEnumerationParameters& parameters)
    {
        return TVfcObjectEnumerationClass::CreateFromArray(static_cast<TTestStore*>(container)->Items, parameters);
    }
    static int Subscribe(TObject* container, const TVfcSubscriptionParameters& parameters, TVfcSubscription& s)
    {
        return static_cast<TTestStore*>(container)->Notifier.Subscribe(parameters, s);
    }
    static bool Unsubscribe(TObject* container, TVfcSubscription& s)
    {
        // Read before the call because Unsubscribe takes s by reference and may change it; the
        // result tells whether there was a subscription to end.
        bool live = s.Id != 0;
        static_cast<TTestStore*>(container)->Notifier.Unsubscribe(s);
        return live;
    }
};

TEST(EditorAttached, DestroyingTheInstanceDetachesTheEditor)
{
    TTestStore store;
    TEditedItem item("a");
    store.Insert(&item);
    auto editor = Hold(TVfcEditorLookup::CreateWithNames(0, 1, {"x", "y"}, 0, &store, &item));
    ASSERT_TRUE(editor->IsFollowingInstance());
    EXPECT_FALSE(editor->IsWatchingChanges());
    EXPECT_EQ(editor->Info(), TVfcContainerInfoRepository::GetInfoByContainerClass(&TTestStore::StaticClassInfo()));
    // One subscription follows the instance's destruction. Watching for changes, as the next test
    // does, takes a second.
    EXPECT_EQ(store.Notifier.NodeCount(), 1);

    store.Destroy(&item);
    // Both pointers must be dropped within the notice, since the instance may be gone right after
    // it.
    EXPECT_EQ(editor->Client(), nullptr);
    EXPECT_EQ(editor->Instance(), nullptr);
    EXPECT_EQ(editor->Info(), nullptr);
    EXPECT_FALSE(editor->IsFollowingInstance());
    EXPECT_EQ(store.Notifier.NodeCount(), 0);
    // A detached lookup has lost its choices but still answers.
    EXPECT_TRUE(editor->Items().IsEmpty());
    EXPECT_NE(ValidateOf(*editor, U32(0)), "");
}

TEST(EditorAttached, WatchedChangesRefreshAndReleaseEndsSubscriptions)
{
    TTestStore store;
    TEditedItem item("a"), other("b");
    store.Insert(&item);
    store.Insert(&other);
    {
        auto editor = Hold(new TVfcEditorIntegerLine(0, &store, &item, true));
        editor->Line.AddInterval(1, 5);
        ASSERT_TRUE(editor->IsWatchingChanges());
        EXPECT_EQ(store.Notifier.NodeCount(), 2);
        // The editor subscribes to the store but reacts only to its own instance, so a change to a
        // neighbour leaves the interval in place.
        store.Change(&other);
        EXPECT_EQ(editor->Line.Count, 1);
        store.Change(&item);
        EXPECT_EQ(editor->Line.Count, 0);  // refreshed: cleared for its owner to fill again
    }
    // Releasing the editor has to end both subscriptions; one left behind would have the store
    // call into a destroyed object.
    EXPECT_EQ(store.Notifier.NodeCount(), 0);
}

// Accepts items whose name does not start with "x"; orders by name length.
class TFilteredLookup : public TVfcEditorLookupInstanceMonitored {
    VEK_CLASS(TFilteredLookup, TVfcEditorLookupInstanceMonitored)
public:
    using TVfcEditorLookupInstanceMonitored::TVfcEditorLookupInstanceMonitored;
    bool AcceptInstance(TObject* instance) override
    {
        // The cast is unchecked, so this relies on the lookup filtering by class first. The tests
        // put a TTestOther in the same store to exercise that.
        return static_cast<TEditedItem*>(instance)->Name.rfind("x", 0) != 0;
    }
    std::int32_t GetItemOrder(TObject* instance) override
    {
        return std::int32_t(static_cast<TEditedItem*>(instance)->Name.size());
    }
};

TEST(EditorMonitoredLookup, FollowsTheInstancesOfItsClass)
{
    TTestStore store;
    TEditedItem a("a"), bb("bb"), xc("xc");
    TTestOther stranger;
    store.Insert(&a);
    store.Insert(&bb);
    store.Insert(&xc);
    store.Insert(&stranger);

    // Filling the list needs the overridden AcceptInstance and GetItemOrder, and a virtual call
    // made from a base constructor would not reach them.
    auto lookup = Hold(TVfcEditorLookupInstanceMonitored::Create<TFilteredLookup>(
        &store, &TEditedItem::StaticClassInfo(), "<нет>", std::uint8_t(1)));
    // Of the four objects in the store, xc is rejected by its name and stranger by its class.
    EXPECT_EQ(lookup->Items().NodeCount(), 3);  // empty choice, a, bb
    std::uint64_t value = 1;
    ASSERT_TRUE(lookup->FindValueByText("<нет>", value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(lookup->FindValueByText("BB", value));
    EXPECT_EQ(value, reinterpret_cast<std::uintptr_t>(&bb));
    EXPECT_FALSE(lookup->FindValueByText("xc", value));
    EXPECT_EQ(lookup->FindItem(reinterpret_cast<std::uintptr_t>(&bb))->Order, 2);

    // The default is the choice of smallest order: the empty one, a nil instance.
    TVfcDataContainer def;
    ASSERT_TRUE(lookup->GetDefaultValue(def));
    EXPECT_EQ(def.Kind, vfcKindInstance);
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(def), nullptr);
    EXPECT_EQ(ValidateOf(*lookup, TVfcDataAccessorInstance::FromValue(&a)), "");
    EXPECT_NE(ValidateOf(*lookup, TVfcDataAccessorInstance::FromValue(&xc)), "");

    Listener l;
    lookup->AddModifyHandler(l.Modify());
    TEditedItem d("d");
    store.Insert(&d);
    EXPECT_NE(lookup->FindItem(reinterpret_cast<std::uintptr_t>(&d)), nullptr);
    a.Name = "xa";  // no longer accepted
    store.Change(&a);
    EXPECT_EQ(lookup->FindItem(reinterpret_cast<std::uintptr_t>(&a)), nullptr);
    xc.Name = "c";  // now accepted
    // This object has no choice yet, so a change notice must be able to add one, just as the
    // notice for a had to remove one.
    store.Change(&xc);
    EXPECT_EQ(lookup->FindItem(reinterpret_cast<std::uintptr_t>(&xc))->Text, "c");
    store.Destroy(&bb);
    EXPECT_EQ(lookup->FindItem(reinterpret_cast<std::uintptr_t>(&bb)), nullptr);
    // Four events: d added, a dropped, xc added and bb destroyed.
    EXPECT_EQ(l.Modified, 4);

    lookup->Detach();
    // l is declared after lookup and so is destroyed first; its handler must be gone before the
    // lookup is released.
    lookup->RemoveModifyHandler(l.Modify());
    EXPECT_TRUE(lookup->Items().IsEmpty());
    EXPECT_EQ(store.Notifier.NodeCount(), 0);
    store.Insert(&bb);
    EXPECT_TRUE(lookup->Items().IsEmpty());
}

// A validation pass makes a lookup for each instance it checks; such a
// lookup takes a choice without listing its choices, and answers every value
// as one that listed them does.
TEST(EditorMonitoredLookup, MadeByAValidationPassAnswersAsAListedOne)
{
    TTestStore store;
    TEditedItem a("a"), bb("bb"), xc("xc"), outside("d");
    TTestOther stranger;
    for (TObject* o : std::initializer_list<TObject*>{&a, &bb, &xc, &stranger}) store.Insert(o);
    const std::vector<TVfcDataContainer> values = {
        TVfcDataAccessorInstance::FromValue(nullptr), TVfcDataAccessorInstance::FromValue(&a),
        TVfcDataAccessorInstance::FromValue(&bb),     TVfcDataAccessorInstance::FromValue(&xc),
        TVfcDataAccessorInstance::FromValue(&outside), TVfcDataAccessorInstance::FromValue(&stranger)};
    // With a text there is an empty choice for the null instance, without one there is none, so
    // both answers to null are compared.
    for (const char* emptyText : {"<нет>", ""}) {
        SCOPED_TRACE(emptyText);
        // Built and questioned before the pass begins, so its answers serve as the reference for
        // the lookups made inside it.
        auto listed = Hold(TVfcEditorLookupInstanceMonitored::Create<TFilteredLookup>(
            &store, &TEditedItem::StaticClassInfo(), emptyText, std::uint8_t(1)));
        std::vector<std::string> expected;
        for (const TVfcDataContainer& v : values) expected.push_back(ValidateOf(*listed, v));
        // These pin down the reference itself: a is accepted, xc is refused by name, and outside
        // is refused because it was never inserted, although its class and name would do.
        // Otherwise two lookups that were wrong in the same way would agree.
        ASSERT_EQ(expected[1], "");
        ASSERT_NE(expected[3], "");
        ASSERT_NE(expected[4], "");

        TVfcMetadataEditorCache pass;
        // Lookups created while this scope lives belong to the pass. It is declared after the
        // cache it points to, so it ends first.
        TVfcMetadataEditorCache::TScope scope(&pass);
        // Each value asked of a lookup of its own, and all of them of one.
        for (std::size_t i = 0; i < values.size(); ++i) {
            auto own = Hold(TVfcEditorLookupInstanceMonitored::Create<TFilteredLookup>(
                &store, &TEditedItem::StaticClassInfo(), emptyText, std::uint8_t(1)));
            EXPECT_EQ(ValidateOf(*own, values[i]), expected[i]) << i;
        }
        // One lookup answers all the values in turn, which shows that an earlier answer does not
        // alter a later one.
        auto shared = Hold(TVfcEditorLookupInstanceMonitored::Create<TFilteredLookup>(
            &store, &TEditedItem::StaticClassInfo(), emptyText, std::uint8_t(1)));
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(ValidateOf(*shared, values[i]), expected[i]) << i;
        // Read, the choices are the listed lookup's.
        auto late = Hold(TVfcEditorLookupInstanceMonitored::Create<TFilteredLookup>(
            &store, &TEditedItem::StaticClassInfo(), emptyText, std::uint8_t(1)));
        EXPECT_EQ(late->GetItemsText(), listed->GetItemsText());
        EXPECT_EQ(late->Items().NodeCount(), listed->Items().NodeCount());
    }
}

TEST(EditorMonitoredLookup, RefreshRebuildsTheChoicesOnce)
{
    TTestStore store;
    TEditedItem a("a"), b("b");
    store.Insert(&a);
    store.Insert(&b);
    Listener l;
    auto lookup = Hold(TVfcEditorLookupInstanceMonitored::Create(&store, &TEditedItem::StaticClassInfo()));
    EXPECT_EQ(lookup->Items().NodeCount(), 2);  // no empty choice without its text
    lookup->AddModifyHandler(l.Modify());
    // Refresh drops and relists both choices yet sends one modify event. The handler was added
    // after the first filling, so that filling is not counted.
    lookup->Refresh(nullptr);
    EXPECT_EQ(lookup->Items().NodeCount(), 2);
    EXPECT_EQ(l.Modified, 1);
}

} // namespace
} // namespace Vek
