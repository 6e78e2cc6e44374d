/*
 * Checks the live event-log grid and its form against a presentation server fixture by reading
 * back the models they create. Most tests pass hand-filled records straight to the grid and
 * compare visible captions and cell texts; one sends records through a simulated panel connection,
 * so that they arrive by way of the manager and the main-thread pump. The last builds a main form
 * and a detail pane around the log form to check its tool and its cleanup. Model changes made by
 * the tests run inside a server transaction, which the grid's constructor and AddRecord expect
 * from their caller.
 */
#include "Native/Conventional/Presentation/So/Forms/EventsLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "Application/IOController.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/WorkerCall.h"

namespace Vek::Testing {
namespace {

using R = TVfhNativeMcLogRecord;

// Holds one grid listening to the shared device manager. Both are set up and torn down for each
// test, so rows and visible columns do not carry over.
class EventsLogGrid : public ServerFixture {
protected:
    // Runs main-thread work while a test waits; needed where records are posted from a worker.
    TMainThreadPump Pump;
    std::unique_ptr<TVfhSoGridEventsLog> Grid;

    void SetUp() override
    {
        VfcInTransaction(Server, [&] {
            Grid = std::make_unique<TVfhSoGridEventsLog>(Root(), *TVfhCaDeviceIOManager::Instance());
        });
    }
    void TearDown() override
    {
        // The grid goes first, because its destructor unsubscribes from the manager that the next
        // line frees.
        VfcInTransaction(Server, [&] { Grid.reset(); });
        TVfhCaDeviceIOManager::FreeInstance();
    }
    void Add(const R& record)
    {
        VfcInTransaction(Server, [&] { Grid->AddRecord(record); });
    }
    std::vector<std::string> VisibleCaptions() const
    {
        // Captions come in table order, not screen order, so the record number and the event text
        // stand last in the expected lists.
        std::vector<std::string> out;
        for (std::size_t i = 0; i < TVfhSoGridEventsLog::ColumnCount; ++i)
            if (Grid->Column(i)->Visible) out.push_back(Grid->Column(i)->Caption);
        return out;
    }
    // The cells of every row, by column caption, in the order the rows came.
    std::vector<std::map<std::string, std::string>> Rows()
    {
        // Cells are grouped by the address of their row. A map sorts by address, so the order of
        // the rows is kept in a separate list; a row without cells comes out as an empty map.
        std::map<TObject*, std::map<std::string, std::string>> byRow;
        std::vector<TObject*> order;
        for (TObject* r : Renderer.GetInstances(TVfpGridItem::StaticClassInfo())) order.push_back(r);
        for (TObject* c : Renderer.GetInstances(TVfpGridItemField::StaticClassInfo())) {
            auto* cell = static_cast<TVfpGridItemField*>(c);
            byRow[cell->GridItem][cell->GridField->Caption] = cell->Value.ToText(vfcTextDisplay);
        }
        std::vector<std::map<std::string, std::string>> out;
        for (TObject* r : order) out.push_back(byRow[r]);
        return out;
    }
};

TEST_F(EventsLogGrid, ColumnsStartHiddenWithTheirPlaceAndSorting)
{
    EXPECT_TRUE(Grid->Model()->ReadOnly);
    EXPECT_TRUE(VisibleCaptions().empty());
    EXPECT_EQ(CountModel<TVfpGridField>(), 17u);
    const TVfpGridField* date = Grid->Column(0);
    EXPECT_EQ(date->Caption, "Дата");
    EXPECT_EQ(date->ColIndex, 0);
    EXPECT_EQ(date->Width, 10);
    EXPECT_EQ(date->SortingIndex, 1);
    EXPECT_EQ(date->SortingDirection, TVfpGridField::Descending);
    EXPECT_EQ(Grid->Column(14)->Caption, "№ записи");
    EXPECT_EQ(Grid->Column(14)->ColIndex, 1);
    EXPECT_EQ(Grid->Column(14)->SortingIndex, -1);
    // The event's text stands right after the code.
    EXPECT_EQ(Grid->Column(15)->Caption, "Событие");
    // The code has ColIndex 2 and the text 3, although their table positions are 1 and 15.
    EXPECT_EQ(Grid->Column(15)->ColIndex, Grid->Column(1)->ColIndex + 1);
    EXPECT_EQ(Grid->Column(16)->Caption, "");
    EXPECT_EQ(Grid->Column(16)->ColIndex, 16);
}

TEST_F(EventsLogGrid, AColumnShowsOnceARecordFillsItAndStays)
{
    // An undated record with neither serial nor phone: date, serial and phone
    // stay hidden.
    R plain;
    // The code is printed without leading zeros, as 30000A1, whereas the account 0x2B below is
    // padded to four digits, as 002B.
    plain.Code = 0x030000A1;
    plain.Value40 = 7;
    plain.Value1 = 0x2B;
    plain.Value20 = 3;
    plain.Value1000 = 12;
    plain.Flags = R::HasValue1 | R::HasValue20 | R::HasValue40 | R::HasValue1000;
    Add(plain);
    // Six columns show: account, partition and zone through their flags, and code, number and
    // text, which each record fills.
    EXPECT_EQ(VisibleCaptions(),
              (std::vector<std::string>{"Код", "Аккаунт", "Раздел", "Зона", "№ записи", "Событие"}));
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::map<std::string, std::string>{{"Код", "30000A1"},
                                                           {"Аккаунт", "002B"},
                                                           {"Раздел", "3"},
                                                           {"Зона", "12"},
                                                           {"№ записи", "7"},
                                                           {"Событие", "Неизвестное событие"}}));

    R full;
    full.Code = 0x5;
    // Any nonzero time is enough to give the row a date cell and reveal that column.
    full.Time = 46000.5;
    full.Flags = R::HasValue2 | R::HasValue4 | R::HasValue8 | R::HasText | R::HasValue200 | R::HasSerial |
                 R::HasValue2000;
    full.Value2 = 515;
    full.Value4 = 2;
    // Lowest byte first, these make 0x12345678. The fifth byte is 0xFF so that the check would
    // fail if it leaked into the card number.
    full.Value8[0] = 0x78;
    full.Value8[1] = 0x56;
    full.Value8[2] = 0x34;
    full.Value8[3] = 0x12;
    full.Value8[4] = 0xFF;
    const char phone[] = "+79001234567";
    // The array has 12 characters and an end mark, so the length is 13 while the cell must show 12
    // characters.
    full.TextLength = sizeof phone; // the end mark is counted
    std::memcpy(full.Text, phone, sizeof phone - 1);
    full.Value200[0] = 1;
    full.Value200[1] = 2;
    full.Value200[2] = 3;
    full.Serial = {0x00, 0x0C, 0x18, 0x01, 0x02, 0x03};
    full.Value2000 = 1;
    Add(full);
    // The six columns from the first record stay, and this one adds ten: date, additional value,
    // line card, card, phone, serial, delivery flags and the three bytes under HasValue200.
    EXPECT_EQ(VisibleCaptions().size(), 16u);
    rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The order in which the renderer returns rows is not relied on; only the second record has a
    // date, so its cell identifies the row.
    const auto& second = rows[0].count("Дата") ? rows[0] : rows[1];
    EXPECT_EQ(second.at("Код"), "5");
    EXPECT_EQ(second.at("Дополнительно"), "515");
    EXPECT_EQ(second.at("Линейная карта"), "2");
    EXPECT_EQ(second.at("Карточка"), std::to_string(0x12345678u));
    EXPECT_EQ(second.at("№ телефона"), "+79001234567");
    EXPECT_EQ(second.at("Серийный №"), "00:0C:18:01:02:03");
    EXPECT_EQ(second.at("Флаги доставки"), "1");
    EXPECT_EQ(second.at("Действие"), "1");
    EXPECT_EQ(second.at("Элемент устройства"), "2");
    EXPECT_EQ(second.at("Тип элемента"), "3");
    // Values left over from the first row must not show up here: without HasValue1 there is no
    // account cell at all.
    EXPECT_EQ(second.count("Аккаунт"), 0u);

    // Columns never hide again.
    Add(R{});
    // The empty record fills only number, code and text, yet the count stays at 16.
    EXPECT_EQ(VisibleCaptions().size(), 16u);
}

TEST_F(EventsLogGrid, ATextLongerThanTheRecordHoldsIsCut)
{
    R record;
    record.Flags = R::HasText;
    // The claimed length of 200 is cut to MaxText. The last counted byte is taken as the end mark,
    // which leaves MaxText - 1 sevens in the cell.
    record.TextLength = 200;
    std::memset(record.Text, '7', R::MaxText);
    Add(record);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("№ телефона"), std::string(R::MaxText - 1, '7'));
}

// Records published by a device's connection reach the grid on the main
// thread, one presentation commit per publication.
TEST_F(EventsLogGrid, RecordsPublishedByAConnectionBecomeRows)
{
    RegisterLocalConnectionClasses();
    TSimulatedPanelLine line(85, 6882);
    line.Start();
    TDeviceModelStore model;
    TVfhNativeDevice* device = model.Add(TVfhNativeDevice::Create(&model.Client, 85));
    auto controller = std::make_unique<TVfhCaDeviceIOController>(&model.Client, device);
    bool connected = false;
    controller->OnNotify = [&](TVfhCaDeviceIOControllerJob*, uint8_t kind, const TVfhCaDeviceIONotifyValue&) {
        if (kind == vfhNotifyConnected) connected = true;
    };
    auto* manager = TVfhCaDeviceIOManager::Instance();
    auto* connection = TVfhCaDeviceIOControllerJobConnection::CreateSerial(
        controller.get(), manager->CreateSerialTransport(*device->Descriptor), new TVfhHarvelMcProtocol,
        line.PortNumber(), device->Descriptor->GetBaudRate());
    // The records are posted on behalf of the connection, so the test waits until it is up.
    ASSERT_TRUE(Pump.PumpUntil([&] { return connected; }));

    // The two records differ in one flag only, so the serial column must appear while the phone
    // column stays hidden.
    TVfhNativeMcLogRecords records(2);
    records[0].Value40 = 1;
    records[1].Value40 = 2;
    records[1].Flags = R::HasSerial;
    records[1].Serial = {1, 2, 3, 4, 5, 6};
    // Posting happens on a worker, so no rows can be expected until the main thread has been
    // pumped.
    RunInWorker(*manager, [&] {
        TVfhMcEvent::Post<TVfhNativeMcEventLogPublish>(connection->Connection(), nullptr, records);
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return CountModel<TVfpGridItem>() == 2; }));
    EXPECT_TRUE(Grid->Column(6)->Visible);
    EXPECT_FALSE(Grid->Column(5)->Visible);

    // The controller is destroyed while the simulated line still runs, so its connection does not
    // lose the other end first.
    controller.reset();
    line.Stop();
}

// A form manager that makes no form for any object, so the log form opened by the test is the only
// one in the list.
class NoForms : public TVpsFormManager {
public:
    using TVpsFormManager::TVpsFormManager;

protected:
    TVpsForm* CreateFormFor(TObject*) override { return nullptr; }
};

TEST_F(EventsLogGrid, TheLogFormShowsTheGridAndSavesIt)
{
    // Forms work for a domain client: a main form over a device model's store.
    TDeviceModelStore model;
    auto main = VfcInTransaction(Server, [&] { return std::make_unique<TVpsMainForm>(Server, &model.Client); });
    auto pages = VfcInTransaction(Server, [&] {
        return std::make_unique<TVpsDetailPane>(*main->Application(), std::make_unique<NoForms>(*main));
    });
    // The form is made and opened in one transaction, as its constructor requires of the caller.
    auto* form = VfcInTransaction(Server, [&] {
        auto* f = new TVfhSoFormEventsLog(pages->FormManager(), *TVfhCaDeviceIOManager::Instance());
        f->Open();
        return f;
    });
    EXPECT_EQ(pages->FormManager().Forms(), std::vector<TVpsForm*>{form});
    EXPECT_EQ(form->Content(), form->Grid());
    EXPECT_EQ(form->Mode(), TVpsForm::ModeView);
    ASSERT_NE(form->SaveAsButton(), nullptr);
    EXPECT_EQ(form->SaveAsButton()->Control, form->Grid()->Model());
    EXPECT_EQ(form->SaveAsButton()->Caption, "Сохранить как");
    EXPECT_EQ(form->SaveAsButton()->Hint, "Сохранить отчет в файл");
    EXPECT_EQ(form->SaveAsButton()->FileName, "Журнал событий");
    EXPECT_EQ(form->SaveAsButton()->Icon->ResourceName, "Vek.Hardware.Presentation.Action.Save");
    EXPECT_EQ(form->GetIcon()->ResourceName, "Vek.Hardware.Presentation.Action.ReadLog");
    // Dropping the pane takes the form with it, and the count below proves that the save-as tool's
    // model was deleted too. The main form goes last, since the pane was built on its application.
    VfcInTransaction(Server, [&] { pages.reset(); });
    EXPECT_EQ(CountModel<TVfpToolButtonSaveAs>(), 0u);
    VfcInTransaction(Server, [&] { main.reset(); });
}

} // namespace
} // namespace Vek::Testing
