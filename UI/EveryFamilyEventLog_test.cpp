// Every registered family's event log, as the pane opens it, filled with a
// record of every code the table of event texts knows: each row shows the
// text the table gives for it. The live log takes the records as a log read
// publishes them; a receiver whose log is its event journal takes the events
// its connection makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Application/IOController.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Forms/Events.h"
#include "Native/Conventional/Presentation/So/Forms/EventsLog.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/MainThreadPump.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

using R = TVfhNativeMcLogRecord;

// The log page the pane opens for its event-log action.
struct TLogOf : TVfhSoCaDevicePane {
    static TVpsForm* Of(TVfhSoCaDevicePane& pane) { return (pane.*(&TLogOf::GetEventsLogForm))(); }
};

class EveryFamilyEventLog : public ServerFixture {
protected:
    static void SetUpTestSuite() { RegisterWorkbenchUI(); }
    void TearDown() override
    {
        VfcInTransaction(Server, [&] { Pane.reset(); });
        TVfhCaDeviceIOManager::FreeInstance();
    }
    // The text each row shows, by its record number.
    std::map<std::string, std::string> TextsByRecord(const TVfpGrid* grid)
    {
        std::map<const TVfpGridItem*, std::pair<std::string, std::string>> rows;
        for (TObject* o : Server.GetInstances(TVfpGridItemField::StaticClassInfo())) {
            auto* cell = static_cast<TVfpGridItemField*>(o);
            if (!cell->GridItem || cell->GridItem->Grid != grid || !cell->GridField) continue;
            if (cell->GridField->Caption == "№ записи") rows[cell->GridItem].first = cell->Value.ToText(vfcTextDisplay);
            if (cell->GridField->Caption == "Событие") rows[cell->GridItem].second = cell->Value.ToText(vfcTextDisplay);
        }
        std::map<std::string, std::string> texts;
        for (const auto& [row, cells] : rows) texts[cells.first] = cells.second;
        return texts;
    }
    TMainThreadPump Pump;
    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

// A record of the code from a zone and a partition, numbered.
R Record(std::uint32_t code, std::uint32_t number)
{
    R r;
    r.Code = code;
    r.Time = 46000.5;
    r.Value40 = number;
    r.Value1000 = 3;
    r.Value20 = 0;
    r.Flags = R::HasValue40 | R::HasValue1000 | R::HasValue20;
    return r;
}

TEST_F(EveryFamilyEventLog, EveryCodeTheTableKnowsShowsItsTextInEveryFamilysLog)
{
    // Every code of the table once, and one it does not know.
    std::vector<std::uint32_t> codes;
    for (const TVfhEventDescriptor& d : GetEventDescriptors())
        if (codes.empty() || codes.back() != d.Key) codes.push_back(d.Key);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    ASSERT_EQ(codes.size(), 550u);
    codes.push_back(0x03001999);
    std::vector<R> records;
    std::map<std::string, std::string> expected;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        records.push_back(Record(codes[i], static_cast<std::uint32_t>(i + 1)));
        TVfhEventRecordValues values;
        values.EventCode = codes[i];
        values.ZoneNumber = records.back().Value1000;
        values.GroupNumber = records.back().Value20;
        expected[std::to_string(i + 1)] = std::string(SelectEventDescriptor(&EvaluateEventPredicate, values).Text);
    }
    // A few texts as the table has them, so that the table itself is checked too.
    const std::map<std::uint32_t, std::string> spelled = {
        {0x03001130, "Тревога в немедленной зоне"},
        {0x02001003, "Вскрытие устройства"},
        {0x04000060, "Восстановление связи с устройством"},
        {0x03001350, "Неисправность коммуникатора"}, // zone 3 of partition 0: the serial port
        {0x03001999, "Неизвестное событие"},
    };
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto it = spelled.find(codes[i]);
        if (it == spelled.end()) continue;
        EXPECT_EQ(expected[std::to_string(i + 1)], it->second) << std::hex << codes[i];
    }

    std::set<std::uint16_t> types;
    std::size_t logs = 0;
    const auto& entries = TVfhSoDevicePaneFactory::Instance()->GetDescriptors();
    for (const TDevicePaneDescriptor& entry : std::vector<TDevicePaneDescriptor>(entries)) {
        const std::uint16_t type = entry.Descriptor->GetTypeId();
        if (!types.insert(type).second || !(entry.Descriptor->GetFlags() & DeviceFlagEventLog)) continue;
        SCOPED_TRACE(std::string(entry.Descriptor->GetModelName()) + " (" + std::to_string(type) + ")");
        Pane = VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(type, Root()); });
        ASSERT_NE(Pane, nullptr);
        TVpsForm* form = VfcInTransaction(Server, [&] { return TLogOf::Of(*Pane); });
        ASSERT_NE(form, nullptr);
        const TVfpGrid* grid = nullptr;
        if (auto* live = dynamic_cast<TVfhSoFormEventsLog*>(form)) {
            grid = live->Grid()->Model();
            VfcInTransaction(Server, [&] {
                for (const R& r : records) live->Grid()->AddRecord(r);
            });
        } else if (auto* journal = dynamic_cast<TVfhSoFormEvents*>(form)) {
            grid = journal->Report()->Model();
            TVfcStorageAbstractClient& client = Pane->Client();
            VfcInTransaction(client, [&] {
                for (const R& r : records) Pane->Device()->CreateEvent(&client, VfhEventLogEntryOf(r));
            });
        } else {
            ADD_FAILURE() << form->ClassName() << " is no event log";
            continue;
        }
        ++logs;
        const std::map<std::string, std::string> shown = TextsByRecord(grid);
        EXPECT_EQ(shown.size(), records.size());
        std::size_t wrong = 0;
        for (const auto& [number, text] : expected) {
            const auto it = shown.find(number);
            const std::string got = it == shown.end() ? "<no row>" : it->second;
            if (got != text && ++wrong <= 5) ADD_FAILURE() << "record " << number << ": " << got << " for " << text;
        }
        EXPECT_EQ(wrong, 0u);
        VfcInTransaction(Server, [&] { Pane.reset(); });
    }
    // The panels, the receivers and the module: every family with a log.
    EXPECT_GE(logs, 14u);
}

} // namespace
} // namespace Vek::Testing
