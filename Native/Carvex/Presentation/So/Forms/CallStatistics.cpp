/*
 * Shows a receiver's call records as a grid and lets the user save it. The form creates its save
 * button at once but has no table until SetRecords is called. Each such call builds a new table,
 * makes it the form's content and points the button at the new grid model. The table fills itself
 * once, in its constructor, matching calls to main accounts by phone number.
 */
#include "Native/Carvex/Presentation/So/Forms/CallStatistics.h"

#include <cstdio>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Classes.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Conventional/Presentation/So/Forms/EventsLog.h"

namespace Vek {

namespace {

struct TColumn {
    const char* Caption;
    std::int32_t ColIndex;
    std::int32_t SortingIndex;
    std::int32_t Width;
};

// Indexes both Columns and the constructor's fields vector, so the order must be that of the
// array. The two account columns stay last because the constructor drops them by stopping at
// ColAccount.
enum : std::size_t { ColKind, ColDate, ColDuration, ColLineCard, ColRecords, ColPhone, ColAccount, ColSerial };

// The place in this array is not ColIndex: the date is the second entry but has ColIndex 0, while
// the call kind comes first and has 1.
constexpr TColumn Columns[] = {
    {"Тип звонка", 1, -1, 10},
    {"Дата", 0, 0, 20},
    {"Продолжительность", 5, -1, 5},
    {"Линейная карта", 2, -1, 5},
    {"Количество журнальных записей в сеансе", 3, -1, 5},
    {"Номер телефона", 4, -1, 20},
    {"Аккаунт", 6, -1, 10},
    {"Серийный №", 7, -1, 20},
};

} // namespace

std::string TVfhSoCallStatistics::KindText(std::uint8_t kind)
{
    switch (kind) {
    case 1: return "Голос";
    case 2: return "Данные";
    case 3: return "SMS";
    // to_string takes the byte as an int, so an unlisted kind shows as a number, not a character:
    // 7 ends in (7).
    default: return "<Неизвестный> (" + std::to_string(kind) + ")";
    }
}

TVfhSoCallStatistics::TVfhSoCallStatistics(TVpsApplication& application,
                                           const std::vector<TVfhCarvexMcCallStatisticsRecord>& records,
                                           TVfhCarvex* receiver)
    : TVpsControl(&application)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    FModel = client.AddInstance(std::make_unique<TVfpGrid>(true));
    SetModel(FModel);

    // Gathered before the columns, whose number depends on it. Without a domain store the list
    // stays empty.
    std::vector<TVfhCarvexAccountSystem*> accounts;
    if (TVfcStorageAbstractClient* domain = application.DomainClient())
        for (TObject* o : domain->GetInstances(TVfhCarvexAccountSystem::StaticClassInfo()))
            if (static_cast<TVfhCarvexAccountSystem*>(o)->Carvex == receiver)
                accounts.push_back(static_cast<TVfhCarvexAccountSystem*>(o));

    // Without accounts only the first 6 of the 8 columns exist. The cells of the other two are
    // written only inside the loop over accounts, so fields is not indexed past its end.
    const std::size_t count = accounts.empty() ? ColAccount : std::size(Columns);
    std::vector<TVfpGridField*> fields;
    for (std::size_t i = 0; i < count; ++i) {
        auto field = std::make_unique<TVfpGridField>(FModel, false);
        field->Caption = Columns[i].Caption;
        field->ColIndex = Columns[i].ColIndex;
        field->SortingIndex = Columns[i].SortingIndex;
        field->Width = Columns[i].Width;
        fields.push_back(client.AddInstance(std::move(field)));
    }

    for (const TVfhCarvexMcCallStatisticsRecord& record : records) {
        TVfpGridItem* row = client.AddInstance(std::make_unique<TVfpGridItem>(FModel));
        auto cell = [&](std::size_t column, const TVfcDataContainer& value) {
            auto field = std::make_unique<TVfpGridItemField>(row, fields[column]);
            field->SetValue(value);
            client.AddInstance(std::move(field));
        };
        cell(ColKind, TVfcDataAccessorString::FromValue(KindText(record.Kind)));
        cell(ColDate, TVfcDataAccessorDateTime::FromValue(record.Time));
        cell(ColDuration, TVfcDataAccessorOrdinal16U::FromValue(record.Value16));
        // The record's byte is the line card, its five bits the log records.
        cell(ColLineCard, TVfcDataAccessorOrdinal8U::FromValue(record.Value8));
        cell(ColRecords, TVfcDataAccessorOrdinal8U::FromValue(record.Value5));
        cell(ColPhone, TVfcDataAccessorString::FromValue(record.PhoneNumber));
        for (TVfhCarvexAccountSystem* account : accounts) {
            // Either number may match, and the first matching account wins: the break keeps a row
            // from getting two cells in one column. A call that matches no account gets no cell in
            // these columns.
            if (account->PhoneNumber1 != record.PhoneNumber && account->PhoneNumber2 != record.PhoneNumber) continue;
            char number[8];
            std::snprintf(number, sizeof number, "%04X", unsigned(account->Account));
            cell(ColAccount, TVfcDataAccessorString::FromValue(std::string(number)));
            cell(ColSerial, TVfcDataAccessorString::FromValue(account->Serial));
            break;
        }
    }
}

TVfhSoCallStatistics::~TVfhSoCallStatistics() { BeginDestroy(); }

TVfhSoFormCallStatistics::TVfhSoFormCallStatistics(TVpsFormManager& manager, TVfhCarvex* receiver)
    : TVpsForm(manager, nullptr, ModeView), FReceiver(receiver)
{
    FSaveAs = VfhAddSaveAsButton(*this, nullptr, "Vek.Hardware.Presentation.Action.Save");
    FSaveAs->FileName = "Статистика звонков";
    PresentationClient().UpdateInstance(FSaveAs);
}

void TVfhSoFormCallStatistics::SetRecords(const std::vector<TVfhCarvexMcCallStatisticsRecord>& records)
{
    FTable = nullptr;
    auto table = std::make_unique<TVfhSoCallStatistics>(*Application(), records, FReceiver);
    table->SetOccupyRestSpace(true);
    FTable = table.get();
    SetContent(std::move(table));
    // The new table has its own grid model, so the button must be moved to it. Once ReleaseContent
    // has cleared the button, this is skipped.
    if (FSaveAs) {
        FSaveAs->SetControl(FTable->Model());
        PresentationClient().UpdateInstance(FSaveAs);
    }
}

TVfpIcon* TVfhSoFormCallStatistics::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Action.CallStatistics", false);
}

void TVfhSoFormCallStatistics::ReleaseContent()
{
    // The pointer is cleared after the deletion so that a second call does not delete the button
    // again.
    if (FSaveAs) VpsDeleteModel(PresentationClient(), FSaveAs);
    FSaveAs = nullptr;
    FTable = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
