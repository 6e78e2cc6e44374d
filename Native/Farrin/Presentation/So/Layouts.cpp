// The stored layouts of the Farrin forms, as data.
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Native/Farrin/Presentation/So/Forms.h"

namespace Vek {

namespace {

// Layouts name their classes by pointer to ClassInfo. Giving the class as a template argument lets
// the compiler reject a misspelt class, which a name held as text would not.
template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

// Passed as Line's viewType for both $.[Code] columns, the one on the PIN code form and the one on
// the user form.
constexpr std::uint8_t ViewPassword = 6;
// Passed as Line's viewType for the two server address fields of the GPRS grid.
constexpr std::uint8_t ViewIpAddress = 7;

// Builds one column for a form grid. Only the row and the expression are required; the caption
// stays null, the view type 0 and the column 0 unless the caller gives them. Since viewType comes
// before col, a caller that wants another column must also write out the caption and the view
// type.
TVfhLayoutColumn Line(std::int32_t row, const char* expression, const char* caption = nullptr,
                      std::uint8_t viewType = 0, std::int32_t col = 0)
{
    // A null expression is turned into an empty string first, because a std::string must not be
    // built from a null pointer. Heading relies on this. A null caption is passed on as it is.
    return {.Expression = expression ? expression : "", .Row = row, .Col = col, .Caption = caption,
            .ViewType = viewType};
}

// A heading is a column with a caption and an empty expression, so it shows text and is bound to
// no attribute. It takes up a row of its own, and the fields under it must start at the next row.
TVfhLayoutColumn Heading(std::int32_t row, const char* caption, std::int32_t col = 0)
{
    return Line(row, nullptr, caption, 0, col);
}

// The list of an owner's association records: the target's number and caption.
std::vector<TVfhLayoutColumn> AssociationColumns(const std::string& path)
{
    // With the path "$.[Zone]" the columns read "$.[Zone].[Id]" and "$.[Zone].[Caption]". Both sit
    // in row 0, side by side in columns 0 and 1, with widths 10 and 90 that add up to 100. Only
    // the number has a sorting index, so the list is ordered by it and not by the caption.
    return {{.Expression = path + ".[Id]", .Row = 0, .Col = 0, .Width = 10, .SortingIndex = 0},
            {.Expression = path + ".[Caption]", .Row = 0, .Col = 1, .Width = 90}};
}

} // namespace

// The name comes from the device descriptor of the panel's type and is copied into a string. Every
// form below passes it as the last argument of VfhStoreLayout, so all layouts of this panel are
// stored under the same model name.
std::string VfhFarrinPanelModel() { return std::string(GetDeviceDescriptor(VfhFarrin::TypeId).GetModelName()); }

// Stores the small form that holds nothing but a user's code: one bar, one item and one grid with
// a single field at row 0. The {panel} mark in the frame text is handed over as written; no code
// here replaces it.
void TVfhFarrinSoForms::RegisterConfigurations(TVfcStorageAbstractClient& client)
{
    // The layout is one nested aggregate with designated initialisers. They must keep the order in
    // which the fields are declared, so a new entry has to go in its declared place or the code
    // does not compile.
    VfhStoreLayout(client,
                   {.Frame = "Хозорган {panel}",
                    .BarId = CodeUserBar,
                    .BarCaption = "Хозорган PIN Код",
                    .Items = {{.Id = CodeUserItem, .IconClass = Of<TVfhFarrinUser>(), .Caption = "PIN Код"}},
                    .Grids = {{.Id = CodeUserGrid,
                               .Class = Of<TVfhFarrinUser>(),
                               .Caption = "PIN Код",
                               .Behaviour = 1,
                               .Columns = {Line(0, "$.[Code]", nullptr, ViewPassword)}}}},
                   VfhFarrinPanelModel());
}

// Stores the panel's settings form with three grids: general, GPRS and GSM. The general columns
// are collected in a vector beforehand so that a counter can number their rows; the other two
// grids carry their row numbers as literals.
void TVfhFarrinSoFormSettings::RegisterConfigurations(TVfcStorageAbstractClient& client)
{
    std::vector<TVfhLayoutColumn> general;
    // Both loops and the heading between them share this counter, so an expression added to a list
    // moves all later rows down by itself. The order of the lists is the order on the form.
    std::int32_t row = 1;
    for (const char* e : {"$.[Account]", "$.[FullExitTimeout]", "$.[SystemEventCounterEnabled]",
                          "$.[ButtonPanicEnabled]", "$.[ButtonFireEnabled]", "$.[RestoreEventsOnAlarmCancelEnabled]",
                          "$.[InputTerminalResistanceType]", "$.[ArmConfirmationType]",
                          "$.[TestAlarmConfirmationType]", "$.[InputSensivity]", "$.[CommunicatorMode]",
                          "$.[FireCommunicator]", "$.[CardReaderEnabled]", "$.[PowerControl]", "$.[ZonesNumbering]",
                          "$.[KeyboardRegistered]", "$.[SlaveModuleRegistered]"})
        general.push_back(Line(row++, e));
    // The first loop adds 17 fields in rows 1 to 17, which puts this heading in row 18.
    general.push_back(Heading(row++, "Счетчики событий"));
    // These four fields continue under the heading, in rows 19 to 22.
    for (const char* e : {"$.[EventOverflowCounter]", "$.[SystemEventCounterResetTime]",
                          "$.[AlarmEventCounterResetTime]", "$.[TestAlarmTimeout]"})
        general.push_back(Line(row++, e));

    // In the GPRS and GSM grids a new field means renumbering every line after it by hand,
    // headings included: the GPRS heading in row 3 is followed by its first field in row 4. The
    // two port fields are given explicit captions that tell the reading port from the writing one.
    VfhStoreLayout(
        client,
        {.Frame = "{panel}",
         .BarId = Bar,
         .BarCaption = "{panel}",
         .Items = {{.Id = GeneralItem, .IconClass = Of<TVfhFarrin>(), .Caption = "Общие", .Order = 0},
                   {.Id = GprsItem, .IconClass = Of<TVfhFarrinGprs>(), .Caption = "Настройки GPRS", .Order = 1,
                    .Collapsible = true},
                   {.Id = GsmItem, .IconClass = Of<TVfhFarrinGsm>(), .Caption = "Настройки GSM", .Order = 2,
                    .Collapsible = true}},
         .Grids = {{.Id = GeneralGrid, .Class = Of<TVfhFarrin>(), .Caption = "Общие", .Behaviour = 1,
                    .Columns = general},
                   {.Id = GprsGrid,
                    .Class = Of<TVfhFarrinGprs>(),
                    .Caption = "Настройки GPRS",
                    .Behaviour = 1,
                    .Columns = {Line(1, "$.[Enabled]"), Line(2, "$.[TestPeriod]"), Heading(3, "Настройки доступа"),
                                Line(4, "$.[AccessPoint]"), Line(5, "$.[Login]"), Line(6, "$.[Password]"),
                                Heading(7, "Доставка извещений"), Line(8, "$.[Port]", "Порт для чтения"),
                                Line(9, "$.[ServerPort]", "Порт для записи"), Line(10, "$.[WaitTimeout]"),
                                Line(11, "$.[PacketsAttribute]"), Heading(12, "Сервер 1"),
                                Line(13, "$.[ServerName1]"), Line(14, "$.[ServerAddress1]", nullptr, ViewIpAddress),
                                Heading(15, "Сервер 2"), Line(16, "$.[ServerName2]"),
                                Line(17, "$.[ServerAddress2]", nullptr, ViewIpAddress)}},
                   {.Id = GsmGrid,
                    .Class = Of<TVfhFarrinGsm>(),
                    .Caption = "Настройки GSM",
                    .Behaviour = 1,
                    .Columns = {Line(1, "$.[TestPeriod]"), Heading(2, "Протокол"), Line(3, "$.[AlarmProtocol]"),
                                Line(4, "$.[NonAlarmProtocol]"), Heading(5, "Доставка извещений"),
                                Line(6, "$.[AlarmEventStartedWithSms]"), Line(7, "$.[AlarmEventFinishedBySms]"),
                                Line(8, "$.[NonAlarmEventFinishedBySms]"), Line(9, "$.[SmsAccessEnabled]"),
                                Line(10, "$.[SmsDisarmProtection]"), Line(11, "$.[SmsAccessCode]")}}}},
        VfhFarrinPanelModel());
}

// Stores the group form. Its two timeouts need no captions, view types or set positions, so
// VfhLayoutLines builds the columns from the bare expressions.
void TVfhFarrinSoFormGroup::RegisterConfigurations(TVfcStorageAbstractClient& client)
{
    VfhStoreLayout(client,
                   {.Frame = "Раздел",
                    .BarId = Bar,
                    .BarCaption = "Раздел",
                    .Items = {{.Id = GeneralItem, .IconClass = Of<TVfhFarrinGroup>(), .Caption = "Общие"}},
                    .Grids = {{.Id = GeneralGrid,
                               .Class = Of<TVfhFarrinGroup>(),
                               .Caption = "Общие",
                               .Behaviour = 1,
                               .Columns = VfhLayoutLines({"$.[EntranceTimeout]", "$.[ExitTimeout]"})}}},
                   VfhFarrinPanelModel());
}

// Stores the output form: one grid for the output's own attributes and two lists of the records
// that tie it to troubles and zones.
void TVfhFarrinSoFormOutput::RegisterConfigurations(TVfcStorageAbstractClient& client)
{
    // Both lists need the filter on @[Output] to hold the records of one output instead of those
    // of all outputs. They set no Behaviour, unlike the general grid with its 1. Troubles are
    // sorted by their type, zones by number through AssociationColumns.
    VfhStoreLayout(
        client,
        {.Frame = "Выход",
         .BarId = Bar,
         .BarCaption = "Выход",
         .Items = {{.Id = GeneralItem, .IconClass = Of<TVfhFarrinOutput>(), .Caption = "Общие", .Order = 0,
                    .Collapsible = true},
                   {.Id = TroublesItem, .IconClass = Of<TVfhFarrinOutputReactionTrouble>(),
                    .Caption = "Реакция на неисправности", .Order = 1, .Collapsible = true},
                   {.Id = ZonesItem, .IconClass = Of<TVfhFarrinOutputReactionZone>(), .Caption = "Реакция на зоны",
                    .Order = 2, .Collapsible = true}},
         .Grids = {{.Id = GeneralGrid,
                    .Class = Of<TVfhFarrinOutput>(),
                    .Caption = "Общие",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines({"$.[Id]", "$.[ReactionType]", "$.[Duration]", "$.[Inversed]",
                                               "$.[SignalType]", "$.[ReactionTroublesType]", "$.[ReactionGroupType]",
                                               "$.[ReactionZonesType]"})},
                   {.Id = TroublesGrid,
                    .Class = Of<TVfhFarrinOutputReactionTrouble>(),
                    .Caption = "Реакция на неисправности",
                    .Filter = "$.[Output] = @[Output]",
                    .Columns = {{.Expression = "$.[TroubleType]", .SortingIndex = 0}}},
                   {.Id = ZonesGrid,
                    .Class = Of<TVfhFarrinOutputReactionZone>(),
                    .Caption = "Реакция на зоны",
                    .Filter = "$.[Output] = @[Output]",
                    .Columns = AssociationColumns("$.[Zone]")}}},
        VfhFarrinPanelModel());
}

// Stores the phone number form with three tables, for GSM, callback and SMS numbers.
// VfhLayoutDeviceTable builds each grid from its id, class, caption and expressions.
void TVfhFarrinSoFormPhoneNumbers::RegisterConfigurations(TVfcStorageAbstractClient& client)
{
    // The caption serves the bar, the GSM item and the GSM table, and the SMS item and table refer
    // to it as well. Keeping it in one constant makes these texts agree.
    constexpr const char* gsm = VfhGsmNumbersCaption;
    constexpr const char* callback = VfhCallbackNumbersCaption;
    VfhStoreLayout(
        client,
        {.Frame = "GSM номер",
         .BarId = Bar,
         .BarCaption = gsm,
         .Items = {{.Id = GsmItem, .IconClass = Of<TVfhFarrinPhoneNumberGsm>(), .Caption = gsm, .Order = 0,
                    .Collapsible = true},
                   {.Id = CallbackItem, .IconClass = Of<TVfhFarrinPhoneNumberCallback>(), .Caption = callback,
                    .Order = 1, .Collapsible = true},
                   {.Id = SmsItem, .IconClass = Of<TVfhFarrinPhoneNumberSms>(), .Caption = "SMS номер", .Order = 2,
                    .Collapsible = true, .Frame = gsm}},
         .Grids = {VfhLayoutDeviceTable(GsmGrid, Of<TVfhFarrinPhoneNumberGsm>(), gsm,
                                        {"$.[Number]", "$.[EnableAlarmMessagesPriority]", "$.[SameOperator]"}),
                   VfhLayoutDeviceTable(CallbackGrid, Of<TVfhFarrinPhoneNumberCallback>(), callback,
                                        {"$.[Number]", "$.[CallType]"}),
                   VfhLayoutDeviceTable(SmsGrid, Of<TVfhFarrinPhoneNumberSms>(), "SMS номер",
                                        {"$.[Number]", "$.[AllowSmsArm]", "$.[AllowSmsControl]", "$.[AllowSmsDisarm]",
                                         "$.[AllowSmsQuery]", "$.[NotifyAlarmRestore]", "$.[NotifyArmDisarm]",
                                         "$.[NotifyCall]", "$.[NotifySystem]"},
                                        gsm)}},
        VfhFarrinPanelModel());
}

// Stores the user form. Its general grid has two columns side by side, authorisation on the left
// and rights on the right, followed by a list of the outputs assigned to the user.
void TVfhFarrinSoFormUser::RegisterConfigurations(TVfcStorageAbstractClient& client)
{
    // The left column fills rows 0 to 3. The rights heading is placed in column 1 at row 1, so the
    // rights begin at row 2.
    std::vector<TVfhLayoutColumn> general{Heading(0, "Авторизация"), Line(1, "$.[Id]"),
                                          Line(2, "$.[Code]", nullptr, ViewPassword), Line(3, "$.[CardCode]"),
                                          Heading(1, "Права", 1)};
    // Rows are written out here because they are not consecutive: the permissions take 2 to 9,
    // rows 10 and 11 stay empty, and the two control types follow in 12 and 13.
    const std::pair<std::int32_t, const char*> rights[] = {
        {2, "$.[AllowCommandMode]"}, {3, "$.[AllowBurglaryAlarmCancel]"}, {4, "$.[AllowFireAlarmCancel]"},
        {5, "$.[AllowZonesBypass]"}, {6, "$.[AllowArm]"},                 {7, "$.[AllowDisarm]"},
        {8, "$.[AllowSystemAlarmCancel]"}, {9, "$.[AllowUnderDuressCode]"}, {12, "$.[GroupControl]"},
        {13, "$.[OutputsControlType]"}};
    // The null caption and the 0 view type are there only to reach the last argument, column 1.
    // The first pair gives row 2, column 1, level with the user's code in column 0.
    for (const auto& [row, e] : rights) general.push_back(Line(row, e, nullptr, 0, 1));
    // The list's records are user-to-output assignments, filtered by user, while its two columns
    // follow $.[Output] to show the number and caption of the output itself. The item takes its
    // icon from the output class for that reason too.
    VfhStoreLayout(client,
                   {.Frame = "Хозорган",
                    .BarId = Bar,
                    .BarCaption = "Хозорган",
                    .Items = {{.Id = GeneralItem, .IconClass = Of<TVfhFarrinUser>(), .Caption = "Общие", .Order = 0},
                              {.Id = OutputsItem, .IconClass = Of<TVfhFarrinOutput>(),
                               .Caption = "Управление выходами", .Order = 1, .Collapsible = true}},
                    .Grids = {{.Id = GeneralGrid, .Class = Of<TVfhFarrinUser>(), .Caption = "Общие",
                               .Behaviour = 1, .Columns = general},
                              {.Id = OutputsGrid,
                               .Class = Of<TVfhFarrinUserOutputControl>(),
                               .Caption = "Назначение выхода хозоргану",
                               .Filter = "$.[User] = @[User]",
                               .Columns = AssociationColumns("$.[Output]")}}},
                   VfhFarrinPanelModel());
}

// Stores the zone form. The zone's attributes have one item but two grids, since arming zones and
// common zones keep theirs in different classes.
void TVfhFarrinSoFormZone::RegisterConfigurations(TVfcStorageAbstractClient& client)
{
    // Row numbers may leave gaps: the zone's number is in row 0 and its type in row 2, with
    // nothing in row 1. Nothing in this layout chooses between the two attribute grids.
    VfhStoreLayout(
        client,
        {.Frame = "Зона",
         .BarId = Bar,
         .BarCaption = "Зона",
         .Items = {{.Id = GeneralItem, .IconClass = Of<TVfhFarrinZone>(), .Caption = "Зона", .Order = 0},
                   {.Id = AttributesItem, .IconClass = Of<TVfhFarrinZoneAttributes>(), .Caption = "Атрибуты зоны",
                    .Order = 1}},
         .Grids = {{.Id = GeneralGrid, .Class = Of<TVfhFarrinZone>(), .Caption = "Зона", .Behaviour = 1,
                    .Columns = {Line(0, "$.[Id]"), Line(2, "$.[ZoneType]")}},
                   {.Id = ArmAttributesGrid,
                    .Class = Of<TVfhFarrinZoneAttributesArm>(),
                    .Caption = "Атрибуты зоны постановки/снятия",
                    .Behaviour = 1,
                    .Columns = {Line(5, "$.[ArmSignalType]")}},
                   {.Id = CommonAttributesGrid,
                    .Class = Of<TVfhFarrinZoneAttributesCommon>(),
                    .Caption = "Атрибуты обычной зоны",
                    .Behaviour = 1,
                    .Columns = VfhLayoutLines(
                        {"$.[EnableAlarmsOverflowCounter]", "$.[AllowZoneBypass]", "$.[AllowForcedArm]"})}}},
        VfhFarrinPanelModel());
}

} // namespace Vek
