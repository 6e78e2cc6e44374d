/*
 * Tests state handling and event rows against a model store, through direct calls as well as
 * through the metadata that an editor or grid would use. A fixture provides the store, its client
 * and helpers that wrap changes in transactions; a source that counts its hook calls shows whether
 * a mask was really applied. A second fixture adds the predicate evaluator for the tests that
 * create event rows. Expected priorities, colours and texts are written out as literals, so a
 * change to the state or descriptor tables has to be repeated here.
 */
#include "Native/Conventional/Application/Events.h"

#include "Frameworks/Core/Scripting/Functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/DeviceModelStore.h"

namespace Vek {
namespace {

using Events::TVfhState;
using Testing::TDeviceModelStore;

// Builds a report from bit numbers: {6, 9} gives 0x40 in byte 0 and 0x02 in byte 1. Numbers must
// stay below 40, the size of the field.
TVfhStateBits StateBits(std::initializer_list<unsigned> bits)
{
    TVfhStateBits flags{};
    for (unsigned b : bits) flags[b / 8] |= std::uint8_t(1u << (b % 8));
    return flags;
}

// Counts the hook so tests can see whether a mask was really applied.
class TCountingSource : public TVfhEventSource {
    VEK_CLASS(TCountingSource, TVfhEventSource)
public:
    using TVfhEventSource::TVfhEventSource;
    // Raised once per applied mask; a mask equal to the stored one must leave it alone.
    int Changes = 0;
    void StatesChanged(TVfcStorageAbstractClient*) override { ++Changes; }
    // The class needs metadata of its own before the store can handle its instances. It adds no
    // attributes, so Mode and StateMaskText, which the tests look up by name, come from the
    // ancestor.
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterNothing>(),
                                  StaticClassInfo(), 0);
    }

private:
    static void RegisterNothing(TVfcMetadataClass*) {}
};

class EventSources : public ::testing::Test {
public:
    // With true the store is set up with the state objects; the test further down that passes
    // false finds none. The callback registers the counting class along with the model's own.
    TDeviceModelStore Model{true, [](TVfcMetadataCatalogue& c) { TCountingSource::RegisterMetadata(c); }};
    // Refers into Model and so has to be declared after it.
    TVfcStorageClient& Client = Model.Client;

    // The source is built with the client, so it finds its default state object at once.
    TCountingSource* NewSource()
    {
        return Model.Add(std::make_unique<TCountingSource>(&Client, "Источник"));
    }
    // Applying a report updates the instance through the client, so it runs inside a transaction.
    void Report(TVfhEventSource* source, const TVfhStateBits& flags)
    {
        Model.InTransaction([&] { source->ApplyStateReport(&Client, flags); });
    }
    // Writes through the attribute as an editor would, which exercises the metadata binding along
    // with the setter.
    void SetAttribute(TObject* instance, const char* name, TVfcDataContainer value)
    {
        Model.InTransaction([&] {
            Client.Catalogue().GetMetadata(instance)->GetAttributeByName(name)->SetValue(&Client, instance, value);
        });
    }
    // Gives the text a user would see. The visualizer turns the raw value into its display form in
    // place, for example mode 2 into "Норма", before the text is taken.
    std::string ReadText(TObject* instance, const char* name)
    {
        TVfcMetadataAttribute* attribute = Client.Catalogue().GetMetadata(instance)->GetAttributeByName(name);
        TVfcDataContainer value = attribute->ReadFor(&Client, instance);
        attribute->Visualizer().Visualize(value);
        return value.ToText(vfcTextDisplay);
    }
};

TEST_F(EventSources, SetupMakesTheStateObjectsOnceWithTheirColoursAndPriorities)
{
    std::map<int, TVfhState*> byCode;
    for (TObject* o : Client.GetInstances(TVfhState::StaticClassInfo())) {
        auto* state = static_cast<TVfhState*>(o);
        // A failed emplace means that two state objects share a code, which would leave the lookup
        // by code dependent on store order.
        EXPECT_TRUE(byCode.emplace(state->StateCode, state).second);
        EXPECT_EQ(state->Caption, VfhStateNames()[state->StateCode]);
        ASSERT_NE(state->Icon, nullptr);
        EXPECT_TRUE(Client.ContainsInstance(state->Icon));
    }
    // A fatal check, because operator[] on the map below would insert a null pointer for an absent
    // code and then follow it. There are 23 codes, and searching, code 21, has no state object.
    ASSERT_EQ(byCode.size(), 22u);
    EXPECT_EQ(byCode.count(21), 0u);

    // A sample of the table. Colours have red in the low byte: 0x00FFFF is yellow, and 0x6694FF is
    // red FF, green 94, blue 66. The background 0x20000000 of code 3 is the display's default
    // colour.
    struct Row {
        int Code, Priority;
        std::int32_t Text, Background;
    } rows[] = {
        {12, 50, 0, 0xFFFFE0},       {1, 100, 0xA9A9A9, 0xFFF8F8}, {0, 200, 0, 0xFFFFFF},
        {3, 800, 0, 0x20000000},     {22, 850, 0, 0x00FFFF},       {7, 1200, 0, 0x6694FF},
        {13, 1400, 0, 0xB8B8D9},     {16, 900, 0, 0x00FFFF},       {20, 300, 0, 0xFFFFFF},
        {10, 940, 0, 0x5959FF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Code);
        EXPECT_EQ(byCode[r.Code]->Priority, r.Priority);
        EXPECT_EQ(byCode[r.Code]->TextColor, r.Text);
        EXPECT_EQ(byCode[r.Code]->BackgroundColor, r.Background);
    }
    EXPECT_EQ(TVfhState().Caption, "Состояние");
}

TEST_F(EventSources, ANewSourceIsUnknownOnAWhiteRow)
{
    TCountingSource* source = NewSource();
    ASSERT_NE(source->State, nullptr);
    EXPECT_EQ(source->State->StateCode, vfhStateUnknown);
    // Bit 0 alone: the default state is stored without normalising, which would have turned it
    // into {2}.
    EXPECT_EQ(source->Mask(), 1u);
    EXPECT_EQ(ReadText(source, "StateMaskText"), "Неизвестно");
    // The mode is normal although the state is unknown, because neither disabled nor supervision
    // is set.
    EXPECT_EQ(ReadText(source, "Mode"), "Норма");

    // The starting values differ from the expected ones, so an output the callback failed to write
    // would be noticed.
    std::uint32_t background = 1, text = 1;
    bool highlight = true;
    Client.Catalogue().GetMetadata(source)->GetInstanceAppearance(&Client, source, background, text, highlight);
    EXPECT_EQ(background, 0xFFFFFFu);
    EXPECT_EQ(text, 0u);
    EXPECT_FALSE(highlight);
}

TEST_F(EventSources, DeviceReportsGiveTheirCodesAndTheStateOfHighestPriority)
{
    // Each row has the report bits, the normalised mask, the code of the state shown and the text.
    // Shown follows priority while the text follows code order: bits 2, 7 and 30 give codes 11, 5
    // and 15, listed as 5, 11, 15.
    struct Case {
        std::vector<unsigned> Bits;
        std::uint32_t Mask;
        int Shown;
        const char* Text;
    } cases[] = {
        {{0}, VfhStateMask({2}), 2, "Норма"},
        {{}, VfhStateMask({2}), 2, "Норма"},
        {{6, 9}, VfhStateMask({4, 7}), 7, "Нет связи, Вскрытие"},
        {{14}, VfhStateMask({2}), 2, "Норма"},
        {{20, 39}, VfhStateMask({2}), 2, "Норма"},            // bits without a meaning here
        {{0, 6, 9}, VfhStateMask({2}), 2, "Норма"},           // bit 0 means normal whatever else is set
        {{28}, VfhStateMask({2}), 2, "Норма"},                // unknown is dropped again
        {{1, 3, 5}, VfhStateMask({8, 9, 10}), 8, "Нарушение зоны, Обрыв шлейфа, Замыкание шлейфа"},
        {{9, 31}, VfhStateMask({4, 21}), 4, "Нет связи, Поиск устройств"},  // 21 has no state object
        {{10}, VfhStateMask({22}), 22, "Требуется авторизация"},
        {{2, 7, 30}, VfhStateMask({5, 11, 15}), 5, "Неисправность, Двойное сопротивление, Нажатие"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Bits));
        // A fresh source per case starts from {0}, which no case expects, so every report has to
        // be applied for the case to pass.
        TCountingSource* source = NewSource();
        TVfhStateBits flags{};
        for (unsigned b : c.Bits) flags[b / 8] |= std::uint8_t(1u << (b % 8));
        Report(source, flags);
        EXPECT_EQ(source->Mask(), c.Mask);
        ASSERT_NE(source->State, nullptr);
        EXPECT_EQ(source->State->StateCode, c.Shown);
        EXPECT_EQ(source->GetStateMaskText(), c.Text);
    }
}

TEST_F(EventSources, ModeDisablesWatchesAndRestores)
{
    TCountingSource* source = NewSource();
    // Starts with two troubles, {4, 7}, to show what disabling does to them.
    Report(source, StateBits({6, 9}));

    SetAttribute(source, "Mode", TVfcDataAccessorOrdinal8U::FromValue(1));
    // Codes 4 and 7 are gone, not just hidden behind the disabled state.
    EXPECT_EQ(source->Mask(), VfhStateMask({1}));
    EXPECT_EQ(source->State->Caption, "Запрещен");
    EXPECT_EQ(source->State->TextColor, 0xA9A9A9);
    EXPECT_EQ(ReadText(source, "Mode"), "Запрещен");

    SetAttribute(source, "Mode", TVfcDataAccessorOrdinal8U::FromValue(2));
    // Lifting the disabled state does not bring the earlier troubles back; with nothing left in
    // the mask it becomes normal.
    EXPECT_EQ(source->Mask(), VfhStateMask({2}));

    SetAttribute(source, "Mode", TVfcDataAccessorOrdinal8U::FromValue(12));
    EXPECT_EQ(source->Mask(), VfhStateMask({12}));
    EXPECT_EQ(source->State->Caption, "Наблюдение");
    EXPECT_EQ(ReadText(source, "Mode"), "Наблюдение");

    // Disabling wins over every reported state until it is lifted.
    SetAttribute(source, "Mode", TVfcDataAccessorOrdinal8U::FromValue(1));
    // Codes 7 and 8 are added without removing disabled, so normalising throws them away again.
    Model.InTransaction([&] { source->ChangeStates(&Client, 0, VfhStateMask({7, 8})); });
    EXPECT_EQ(source->Mask(), VfhStateMask({1}));
}

TEST_F(EventSources, AnEqualMaskIsNeitherReportedNorTold)
{
    TCountingSource* source = NewSource();
    Report(source, StateBits({6}));
    // Fatal, because the later check for an unchanged count means nothing unless the first report
    // was counted.
    ASSERT_EQ(source->Changes, 1);
    Report(source, StateBits({6}));
    // Adding code 7 to {7} gives the same mask by the other route, which must stop at the same
    // comparison.
    Model.InTransaction([&] { source->ChangeStates(&Client, 0, VfhStateMask({7})); });
    EXPECT_EQ(source->Changes, 1);

    // Reset returns to the default state and reports it.
    Model.InTransaction([&] { source->ResetStates(&Client); });
    // A reset gives {0} and not {2}, since it does not pass through normalising.
    EXPECT_EQ(source->Mask(), 1u);
    EXPECT_EQ(source->State->StateCode, vfhStateUnknown);
}

TEST(EventSourcesWithoutStates, ApplyingAMaskWithoutStateObjectsIsAProgrammingError)
{
    // A store without state objects, which is the precondition ApplyStateMask asserts.
    TDeviceModelStore model(false);
    TVfhEventSource* source = model.Add(std::make_unique<TVfhEventSource>(&model.Client));
    EXPECT_EQ(source->State, nullptr);
    // The mask {4} must differ from the source's {0}; an equal mask would return before the
    // assertion is reached.
    EXPECT_THROW(model.InTransaction([&] { source->ApplyStateMask(&model.Client, VfhStateMask({4})); }),
                 EAssertionFailed);
}

TEST_F(EventSources, PreparedSourcesStartInTheDefaultStateAndNeedAStorageClient)
{
    // The factory prepares an instance that is not yet in the store, which is the case in which
    // InitializeInstance sets the default state.
    TVfcInstanceFactory factory(&Client, TCountingSource::StaticClassInfo());
    factory.Prepare();
    auto* prepared = static_cast<TCountingSource*>(factory.PendingInstance());
    ASSERT_NE(prepared, nullptr);
    ASSERT_NE(prepared->State, nullptr);
    EXPECT_EQ(prepared->State->StateCode, vfhStateUnknown);

    // Built without a client, so it belongs to no store; only its class matters for finding the
    // metadata.
    TCountingSource loose;
    TVfcMetadataClass* meta = Client.Catalogue().GetMetadata(&loose);
    TObject notAClient;
    // A plain TObject passes the null test but is not a storage client, so VfhCheckClient has to
    // refuse it.
    EXPECT_THROW(meta->InitializeInstance(&notAClient, &loose, false), EAssertionFailed);
}

class EventRows : public EventSources {
public:
    void SetUp() override
    {
        // The evaluator is shared by the whole process, so it is set before each test and the rows
        // do not depend on what ran earlier.
        TVfhEventSource::SetPredicateEvaluator(&EvaluateEventPredicate);
    }
};

TEST_F(EventRows, AnEventTakesItsTextsFromTheDescriptorAndItsNumbersFromTheRecord)
{
    TCountingSource* source = NewSource();
    TVfhEventLogEntry record;
    // The high byte 0x03 is the protocol and the low 24 bits are the code, which the row shows as
    // 1120.
    record.EventCode = 0x03001120;
    record.Issued = 45000.5;
    // Zone 0 is a number the record carries, which is different from leaving the field empty.
    record.ZoneNumber = 0;
    record.Account = 0x12AB;
    record.RecordId = 77;
    record.Serial = std::array<std::uint8_t, 6>{0x00, 0x0C, 0x18, 0xAB, 0x01, 0xFF};
    record.ChannelKind = 1;
    record.ChannelNumber = 2;
    TVfhEvent* event = Model.InTransaction([&] { return source->CreateEvent(&Client, record); });
    ASSERT_NE(event, nullptr);
    // The client owns the row now, and the pointer that was returned stays usable for the checks
    // below.
    EXPECT_TRUE(Client.ContainsInstance(event));
    EXPECT_EQ(event->Text, "Тревога с клавиатуры \"Нападение\"");
    EXPECT_EQ(event->Source, "Клавиатура №1");
    EXPECT_EQ(event->Code, 0x1120);
    EXPECT_EQ(event->Color, 0x000D0DFFu);
    EXPECT_EQ(event->Issued, 45000.5);
    EXPECT_EQ(event->Account, 0x12AB);
    EXPECT_EQ(event->Id, 77u);
    EXPECT_EQ(event->Serial, "00:0C:18:AB:01:FF");
    EXPECT_EQ(ReadText(event, "Channel"), "GSM №2");
    EXPECT_EQ(ReadText(event, "Account"), "12AB");
    EXPECT_EQ(ReadText(event, "Code"), "1120");

    std::uint32_t background = 0, text = 1;
    bool highlight = false;
    Client.Catalogue().GetMetadata(event)->GetInstanceAppearance(&Client, event, background, text, highlight);
    // The row background is the event's own colour, passed on unchanged.
    EXPECT_EQ(background, 0x000D0DFFu);
    EXPECT_EQ(text, 0u);
}

TEST_F(EventRows, AnUnknownCodeGivesTheDefaultDescriptorAndNumbersNotCarriedStayEmpty)
{
    TCountingSource* source = NewSource();
    TVfhEventLogEntry record;
    // No descriptor matches this code, so the default one supplies the text.
    record.EventCode = 0x03001999;
    // The value 255 means no channel number, and with kind 0 the whole channel text has to be
    // empty.
    record.ChannelNumber = 255;
    TVfhEvent* event = Model.InTransaction([&] { return source->CreateEvent(&Client, record); });
    EXPECT_EQ(event->Text, "Неизвестное событие");
    EXPECT_EQ(event->Source, "");
    // The row's code comes from the default descriptor, so it is 0; the code the device sent
    // survives only in the auxiliary text.
    EXPECT_EQ(event->Code, 0);
    EXPECT_EQ(event->Aux, "Протокол ContactId: 1999");
    EXPECT_EQ(event->Serial, "");
    EXPECT_EQ(event->Id, 0u);
    EXPECT_EQ(event->GetChannel(), "");
}

TEST_F(EventRows, ARecordWithoutTheNumberAPredicateNamesKeepsTheRestOfItsBatch)
{
    TCountingSource* source = NewSource();
    std::vector<TVfhEventLogEntry> batch(3);
    batch[0].EventCode = 0x03001120;  // zone 5 and no group: the general row
    batch[0].ZoneNumber = 5;
    batch[1].EventCode = 0x03001350;  // no numbers at all
    // The same code as the record before it, but with a zone and a group, so the two show how the
    // numbers alone change the descriptor chosen.
    batch[2].EventCode = 0x03001350;
    batch[2].ZoneNumber = 113;
    batch[2].GroupNumber = 0;
    std::vector<TVfhEvent*> events;
    // The whole batch shares one transaction, so an exception from one record would cost the
    // others too.
    Model.InTransaction([&] {
        for (const TVfhEventLogEntry& r : batch) events.push_back(source->CreateEvent(&Client, r));
    });
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->Text, "Тревога: Нападение");
    EXPECT_EQ(events[0]->Source, "Охранная зона №5");
    EXPECT_EQ(events[1]->Text, "Ошибка связи");
    EXPECT_EQ(events[2]->Source, "GSM №1");
    // Counts the rows in the store and not just the returned pointers, so a row that was built but
    // not added would show.
    EXPECT_EQ(Client.GetInstances(TVfhEvent::StaticClassInfo()).size(), 3u);
}

TEST(EventChannel, KindAndNumberMakeTheChannelText)
{
    // Covers both meanings of no number, 0 and 255, next to 254, which is an ordinary number. Kind
    // 3 has no name and must not produce one.
    struct Case {
        std::uint8_t Kind, Number;
        const char* Text;
    } cases[] = {{1, 2, "GSM №2"}, {2, 0, "GPRS"}, {0, 255, ""}, {3, 0, ""}, {2, 254, "GPRS №254"}};
    for (const Case& c : cases) {
        TVfhEvent event;
        event.ChannelKind = c.Kind;
        event.ChannelNumber = c.Number;
        EXPECT_EQ(event.GetChannel(), c.Text);
    }
}

} // namespace
} // namespace Vek
