/*
 * Turns event-log records published through the hardware manager into rows of a presentation grid,
 * and wraps that grid in a view form with a save-as tool. The control creates a hidden column for
 * each entry of a static table, then subscribes; a publication opens one transaction, and its
 * records become rows whose cells reveal their columns as they are added. Flag bits in the record
 * decide which optional cells a row gets, except the date, which needs a nonzero time.
 */
#include "Native/Conventional/Presentation/So/Forms/EventsLog.h"

#include <cstdio>
#include <cstring>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Events.h"

namespace Vek {

namespace {

// Fixed settings of one column. The place in the table and the place on screen (ColIndex) differ:
// the record number is entry 14 but has ColIndex 1. Only the date has a SortingIndex other than
// -1.
struct TColumn {
    const char* Caption;
    std::int32_t ColIndex;
    std::int32_t Width;
    std::int32_t SortingIndex;
    std::uint8_t SortingDirection;
};

// Positions in Columns and FFields, not places on screen. They must keep the order of the table,
// since a value reaches its column by this number alone and a shift would put it under the wrong
// caption.
enum : std::size_t {
    ColDate = 0,
    ColCode,
    ColAccount,
    ColPartition,
    ColZone,
    ColPhone,
    ColSerial,
    ColAdditional,
    ColLineCard,
    ColCard,
    ColDeliveryFlags,
    ColAction,
    ColDeviceElement,
    ColElementType,
    ColRecordNumber,
    ColText,
};

// The event's text stands beside its code: a code alone tells the user
// nothing, and the table of event texts knows most codes a log carries.
constexpr TColumn Columns[TVfhSoGridEventsLog::ColumnCount] = {
    {"Дата", 0, 10, 1, TVfpGridField::Descending},
    {"Код", 2, 5, -1, 0},
    {"Аккаунт", 4, 5, -1, 0},
    {"Раздел", 8, 5, -1, 0},
    {"Зона", 9, 5, -1, 0},
    {"№ телефона", 10, 10, -1, 0},
    {"Серийный №", 5, 10, -1, 0},
    {"Дополнительно", 11, 10, -1, 0},
    {"Линейная карта", 6, 5, -1, 0},
    {"Карточка", 12, 5, -1, 0},
    {"Флаги доставки", 7, 5, -1, 0},
    {"Действие", 13, 5, -1, 0},
    {"Элемент устройства", 14, 5, -1, 0},
    {"Тип элемента", 15, 5, -1, 0},
    {"№ записи", 1, 5, -1, 0},
    {"Событие", 3, 20, -1, 0},
    {"", 16, 5, -1, 0},
};

// What the table of event texts says of the record: its zone and partition
// choose among the texts of one code.
std::string EventText(const TVfhNativeMcLogRecord& record)
{
    using R = TVfhNativeMcLogRecord;
    // A zone or partition is copied only when its flag is set, so the choice of text never rests
    // on a number the record does not claim to hold.
    TVfhEventRecordValues values;
    values.EventCode = record.Code;
    if (record.Flags & R::HasValue1000) values.ZoneNumber = record.Value1000;
    if (record.Flags & R::HasValue20) values.GroupNumber = record.Value20;
    return std::string(SelectEventDescriptor(TVfhEventSource::PredicateEvaluator(), values).Text);
}

std::string Hex(std::uint32_t value, int digits)
{
    // The digits argument is a minimum width filled with zeros: 0x2B with 4 gives 002B, while
    // 0x030000A1 with 1 gives 30000A1. A 32-bit value needs at most eight digits, so 16 bytes also
    // leave room for the end mark.
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

template <class A, class T>
TVfcDataContainer Number(T value)
{
    return A::FromValue(value);
}

} // namespace

TVfhSoGridEventsLog::TVfhSoGridEventsLog(TVpsApplication& application, TVfhMcManager& manager)
    : TVpsControl(&application), FManager(&manager)
{
    // The order matters: AddField hands the model to each field, and the handler subscribed last
    // writes through the finished FFields.
    FModel = PresentationClient().AddInstance(std::make_unique<TVfpGrid>(true));
    SetModel(FModel);
    for (std::size_t position = 0; position < ColumnCount; ++position) AddField(position);
    FPublished = manager.Subscribe<TVfhNativeMcEventLogPublish>(
        [this](TVfhNativeMcEventLogPublish& event) { LogPublished(event); });
}

TVfhSoGridEventsLog::~TVfhSoGridEventsLog()
{
    BeginDestroy();
    // The handler captured this, so the subscription must end before the members go. The manager
    // therefore has to outlive the grid.
    FManager->Unsubscribe(FPublished);
}

void TVfhSoGridEventsLog::AddField(std::size_t position)
{
    // A position is filled once; a second call would lose the pointer to the first field.
    VFC_ASSERT(FFields[position] == nullptr);
    const TColumn& c = Columns[position];
    auto field = std::make_unique<TVfpGridField>(FModel, false);
    field->Caption = c.Caption;
    field->ColIndex = c.ColIndex;
    field->SortingIndex = c.SortingIndex;
    field->SortingDirection = c.SortingDirection;
    field->WidthType = TVfpGridField::Relative;
    field->Width = c.Width;
    field->Visible = false;
    FFields[position] = PresentationClient().AddInstance(std::move(field));
}

void TVfhSoGridEventsLog::LogPublished(TVfhNativeMcEventLogPublish& event)
{
    // AddRecord expects an open transaction, so one is opened around the whole batch instead of
    // one for each record.
    VfcInTransaction(PresentationClient(), [&] {
        for (const TVfhNativeMcLogRecord& record : event.Records) AddRecord(record);
    });
}

void TVfhSoGridEventsLog::ShowColumn(std::size_t position)
{
    TVfpGridField* field = FFields[position];
    // A column is updated only on its first cell, however many rows follow.
    if (field->Visible) return;
    field->Visible = true;
    PresentationClient().UpdateInstance(field);
}

void TVfhSoGridEventsLog::AddCell(TVfpGridItem* row, std::size_t position, const TVfcDataContainer& value)
{
    auto cell = std::make_unique<TVfpGridItemField>(row, FFields[position]);
    cell->SetValue(value);
    PresentationClient().AddInstance(std::move(cell));
    ShowColumn(position);
}

void TVfhSoGridEventsLog::AddRecord(const TVfhNativeMcLogRecord& record)
{
    using R = TVfhNativeMcLogRecord;
    using U8 = TVfcDataAccessorOrdinal8U;
    using U16 = TVfcDataAccessorOrdinal16U;
    // The row is added first because each cell is built with a pointer to it.
    TVfpGridItem* row = PresentationClient().AddInstance(std::make_unique<TVfpGridItem>(FModel));
    const std::uint16_t flags = record.Flags;

    // Number, code and text are written without looking at the flags, so even a record with no
    // flags gives a row with three cells.
    AddCell(row, ColRecordNumber, Number<TVfcDataAccessorOrdinal64U>(std::uint64_t(record.Value40)));
    AddCell(row, ColCode, TVfcDataAccessorString::FromValue(Hex(record.Code, 1)));
    AddCell(row, ColText, TVfcDataAccessorString::FromValue(EventText(record)));
    // A zero time marks an undated record, which gets no date cell.
    if (record.Time != 0) AddCell(row, ColDate, TVfcDataAccessorDateTime::FromValue(record.Time));
    // One flag covers three bytes, so these three columns appear together.
    if (flags & R::HasValue200) {
        AddCell(row, ColAction, Number<U8>(record.Value200[0]));
        AddCell(row, ColDeviceElement, Number<U8>(record.Value200[1]));
        AddCell(row, ColElementType, Number<U8>(record.Value200[2]));
    }
    if (flags & R::HasValue1) AddCell(row, ColAccount, TVfcDataAccessorString::FromValue(Hex(record.Value1, 4)));
    if (flags & R::HasValue2) AddCell(row, ColAdditional, Number<U16>(record.Value2));
    if (flags & R::HasValue4) AddCell(row, ColLineCard, Number<U8>(record.Value4));
    // The bytes are joined lowest first: 78 56 34 12 gives 0x12345678, shown in decimal. Each is
    // widened before its shift, so the top byte does not land in the sign bit of an int.
    if (flags & R::HasValue8) {
        // The card number is the first four bytes of the five-byte value.
        std::uint32_t card = std::uint32_t(record.Value8[0]) | std::uint32_t(record.Value8[1]) << 8 |
                             std::uint32_t(record.Value8[2]) << 16 | std::uint32_t(record.Value8[3]) << 24;
        AddCell(row, ColCard, Number<TVfcDataAccessorOrdinal32U>(card));
    }
    if (flags & R::HasValue20) AddCell(row, ColPartition, Number<U16>(record.Value20));
    if (flags & R::HasText) {
        TVfhCountedText text{};
        // Byte 0 holds the length and the characters follow, so the buffer needs MaxText + 1
        // bytes. The length is limited before it is narrowed to a byte; all MaxText bytes are
        // copied, and the length alone decides how many count.
        text[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(record.TextLength, R::MaxText));
        std::memcpy(text.data() + 1, record.Text, R::MaxText);
        AddCell(row, ColPhone, TVfcDataAccessorString::FromValue(CountedTextToString(text)));
    }
    if (flags & R::HasSerial) AddCell(row, ColSerial, TVfcDataAccessorString::FromValue(MacAddressToText(record.Serial)));
    if (flags & R::HasValue1000) AddCell(row, ColZone, Number<U16>(record.Value1000));
    if (flags & R::HasValue2000) AddCell(row, ColDeliveryFlags, Number<U8>(record.Value2000));
}

// ---------------------------------------------------------------------------
// TVfhSoFormEventsLog

TVfpToolButtonSaveAs* VfhAddSaveAsButton(TVpsForm& form, TVfpControl* grid, const char* iconId)
{
    TVpsApplication& application = *form.Application();
    // The button is built on the group's model, so the group comes first. Each call makes a new
    // group.
    auto* group = new TVpsToolGroup(form.Section());
    auto button = std::make_unique<TVfpToolButtonSaveAs>(group->Model());
    button->Order = 1;
    button->Caption = "Сохранить как";
    button->FileName = "Журнал событий";
    button->Hint = "Сохранить отчет в файл";
    button->Icon = application.ResourceIconManager().GetIcon(iconId, false);
    button->SetControl(grid);
    return form.PresentationClient().AddInstance(std::move(button));
}

TVfhSoFormEventsLog::TVfhSoFormEventsLog(TVpsFormManager& manager, TVfhMcManager& hardware)
    : TVpsForm(manager, nullptr, ModeView)
{
    auto grid = std::make_unique<TVfhSoGridEventsLog>(*Application(), hardware);
    grid->SetOccupyRestSpace(true);
    FGrid = grid.get();
    SetContent(std::move(grid));
    FSaveAs = VfhAddSaveAsButton(*this, FGrid->Model(), "Vek.Hardware.Presentation.Action.Save");
}

void TVfhSoFormEventsLog::ReleaseContent()
{
    // The null check lets a repeated call skip the tool. It goes ahead of the content because it
    // is bound to the grid's model.
    if (FSaveAs) VpsDeleteModel(PresentationClient(), FSaveAs);
    FSaveAs = nullptr;
    FGrid = nullptr;
    TVpsForm::ReleaseContent();
}

TVfpIcon* TVfhSoFormEventsLog::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Action.ReadLog", false);
}

} // namespace Vek
