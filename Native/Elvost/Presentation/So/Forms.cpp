/*
 * Stores the bar, card and table layouts of one panel family's pages and builds the forms that
 * show them. The storing half writes each page under numeric bar, item and grid ids; the form
 * constructors ask for the same ids when they create a bar and fill its items, so an id or a
 * filter variable must be changed on both sides together. The settings form is the exception and
 * builds its card columns in code. Forms that react to edits lay out their content first,
 * subscribe to the instance afterwards, and unsubscribe before the base class releases the
 * content.
 */
#include "Native/Elvost/Presentation/So/Forms.h"

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Conventional/Presentation/So/PanelFormsImpl.h"

namespace Vek {

namespace {

// Short form for the address of a class's static ClassInfo, which the layout structures take as a
// plain pointer. The pointer refers to static data, so it can be stored in a layout without any
// thought of ownership.
template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

// Stored layout ids of the phone-number lists (the page's own, below the
// family's range).
enum : std::int32_t {
    // The ids run without a gap from 16110 to 16116: the bar, then three items, then three grids
    // in the same order of kinds. DefinePhoneNumbers stores the layouts under them and the phone
    // numbers form looks them up again, so renumbering one would cut the form off from layouts
    // already stored.
    PhonesBar = 16110,
    PhonesGsmItem = 16111,
    PhonesCallbackItem = 16112,
    PhonesLineItem = 16113,
    PhonesGsmGrid = 16114,
    PhonesCallbackGrid = 16115,
    PhonesLineGrid = 16116,
};

// One line of a card, written as a compact literal. Row is explicit, so the position on the card
// does not depend on the order in the list. Both strings are bare pointers that are not owned,
// which suits the string literals used here. A null Caption means that no caption is given for the
// line.
struct TLine {
    std::int32_t Row;
    const char* Path;  // nil: a heading
    const char* Caption;
    std::uint8_t ViewType = 0;
};

// Turns the compact line table into layout columns for a card that needs headings, a view type or
// rows of its own choosing; cards with plain attribute lists use VfhLayoutLines instead.
std::vector<TVfhLayoutColumn> Lines(std::initializer_list<TLine> lines)
{
    std::vector<TVfhLayoutColumn> columns;
    // A heading has a null Path, which becomes an empty Expression, because a string must not be
    // built from a null pointer. So {3, nullptr, "Настройки сети"} gives row 3 with an empty
    // expression and just the caption. A null Caption, by contrast, is passed on unchanged.
    for (const TLine& l : lines)
        columns.push_back(
            {.Expression = l.Path ? l.Path : "", .Row = l.Row, .Caption = l.Caption, .ViewType = l.ViewType});
    return columns;
}

// View type given to the card lines that hold network addresses: the panel's own address, mask,
// gateways and name server, and the server addresses.
constexpr std::uint8_t IpView = 7;

// The two columns of a link list: the linked item's number (sorted) and caption.
std::vector<TVfhLayoutColumn> Linked(const std::string& path)
{
    // The path names the link attribute and the two suffixes reach through it: "$.[Group]" yields
    // "$.[Group].[Id]" and "$.[Group].[Caption]". The widths 10 and 90 add up to 100. The number
    // column alone carries a sorting index, so the rows are ordered by the linked item's number.
    return {{.Expression = path + ".[Id]", .Col = 0, .Width = 10, .SortingIndex = 0},
            {.Expression = path + ".[Caption]", .Col = 1, .Width = 90}};
}

// Lines of the settings card, which the settings form turns straight into grid columns without a
// stored layout. Rows run from 0 to 20 and must stay distinct, since the row number places the
// line. Row 16 has no path and is a heading; the four lines after it are the counter settings and
// the test timeout. A null caption reaches the grid as an empty string.
constexpr TLine SettingsLines[] = {
    {0, "$.[Account]", VfhAccountLineCaption},
    {1, "$.[FullExitTimeout]", nullptr},
    {2, "$.[SystemEventCounterEnabled]", nullptr},
    {3, "$.[ButtonPanicEnabled]", nullptr},
    {4, "$.[ButtonFireEnabled]", nullptr},
    {5, "$.[RestoreEventsOnAlarmCancelEnabled]", nullptr},
    {6, "$.[InputTerminalResistanceType]", nullptr},
    {7, "$.[ArmConfirmationType]", nullptr},
    {8, "$.[TestAlarmConfirmationType]", nullptr},
    {9, "$.[BellControl]", nullptr},
    {10, "$.[RearmAfterRemoteControlDisarm]", nullptr},
    {11, "$.[NearAlarmEventEnabled]", nullptr},
    {12, "$.[AllowUserCodeChange]", nullptr},
    {13, "$.[CardReaderEnabled]", nullptr},
    {14, "$.[InputSensivity]", nullptr},
    {15, "$.[SensorTroublesSendDelay]", nullptr},
    {16, nullptr, "Счетчики событий"},
    {17, "$.[EventOverflowCounter]", nullptr},
    {18, "$.[SystemEventCounterResetTime]", nullptr},
    {19, "$.[AlarmEventCounterResetTime]", nullptr},
    {20, "$.[TestAlarmTimeout]", nullptr},
};

// Takes the model name from the device descriptor of the panel type named in the family traits, so
// the stored layouts follow the descriptor and hold no model text of their own. It returns a
// separate string that the caller keeps for the whole definition run.
std::string PanelModel()
{
    return std::string(GetDeviceDescriptor(TVfhElvostTraits::PanelTypeId).GetModelName());
}

// Builds the grid description for a single object's card: Behaviour is set to 1 and there is no
// filter or order. The lines are taken by value and moved in, so a caller may pass a temporary or
// a named vector. The caption and frame pointers are handed on as they are and must live until the
// layout has been stored.
TVfhLayoutGrid Card(std::int32_t id, const ClassInfo* cls, const char* caption, std::vector<TVfhLayoutColumn> lines,
                    const char* frame = nullptr)
{
    return {.Id = id, .Class = cls, .Caption = caption, .Behaviour = 1, .Columns = std::move(lines), .Frame = frame};
}

// Builds the grid description for a list of objects. The filter compares an attribute with a
// variable, as in "$.[Output] = @[Output]"; the form that shows the table must bind a variable of
// exactly that name to the owner. Order may stay null, as it does for tables whose columns carry a
// sorting index.
TVfhLayoutGrid Table(std::int32_t id, const ClassInfo* cls, const char* caption, const char* filter,
                     std::vector<TVfhLayoutColumn> columns, const char* order = nullptr)
{
    return {.Id = id, .Class = cls, .Caption = caption, .Filter = filter, .Order = order, .Columns = std::move(columns)};
}

// Stores one page each for the general expansion module, the keypad and the radio expander. The
// pages have the same shape, a single item with a single card, so a local lambda fills in the
// common part and each call supplies the ids, the class and the rows.
void DefineModulePages(TVfcStorageAbstractClient& client, const std::string& panel)
{
    const ClassInfo* module = Of<TVfhElvostExpansion>();
    // The item's icon class is the general expansion class on each of the pages, while the card's
    // class is the one passed in. That class has to declare the attributes listed in rows, for
    // example UseOption on the radio expander page.
    auto page = [&](const std::string& model, std::int32_t bar, std::int32_t item, std::int32_t grid,
                    const ClassInfo* cls, std::initializer_list<const char*> rows) {
        // The frame name is the model followed by the literal text {panel}, so the first page is
        // stored as "Модуль расширения {panel}". The string is a named local because the layout
        // receives just its c_str(), which must stay valid until VfhStoreLayout returns.
        const std::string frame = model + " {panel}";
        VfhStoreLayout(client,
                       {.Frame = frame.c_str(),
                        .BarId = bar,
                        .BarCaption = model.c_str(),
                        .Items = {{.Id = item, .IconClass = module, .Caption = "Общие"}},
                        .Grids = {Card(grid, cls, model.c_str(), VfhLayoutLines(rows))}},
                       panel);
    };
    // Looks up the model name by type id, so the keypad and radio expander pages are titled from
    // the descriptors. The general page has no single type behind it and gets a fixed title.
    const auto model = [](std::uint16_t typeId) { return std::string(GetDeviceDescriptor(typeId).GetModelName()); };
    page("Модуль расширения", vfhElvostExpansionBar, vfhElvostExpansionItem, vfhElvostExpansionGrid, module,
         {"$.[Id]", "$.[FirmwareVersion]"});
    page(model(vfhElvostKeypad), vfhElvostJorralBar, vfhElvostJorralItem, vfhElvostJorralGrid,
         Of<TVfhElvostExpansionJorral>(),
         {"$.[Id]", "$.[FirmwareVersion]", "$.[Group]", "$.[ConnectionControlEnabled]", "$.[ExitBuzzerEnabled]"});
    page(model(vfhElvostRadioExpander), vfhElvostIstrinBar, vfhElvostIstrinItem, vfhElvostIstrinGrid,
         Of<TVfhElvostExpansionIstrin>(),
         {"$.[Id]", "$.[FirmwareVersion]", "$.[UseOption]", "$.[FirstZoneId]", "$.[LastZoneId]"});
}

// Stores the page with the four communication channels. The Order values put the telephone line
// first, then GSM, GPRS and Ethernet, whatever the sequence of the cards in the grid list. Items
// and cards are tied together by the form, which hosts each card in its item by id.
void DefineCommunication(TVfcStorageAbstractClient& client, const std::string& panel)
{
    // These two captions are used in several places of the layout, and the GSM one also names the
    // frame and the bar. Keeping each in one variable stops the copies from drifting apart.
    const char* gsm = "Настройки GSM";
    const char* line = "Настройки телефонной линии";
    // The cards number their rows from 1 and spend whole rows on headings: the Ethernet card has
    // headings at 3, 9, 13 and 16. Inserting a line therefore means renumbering the ones after it.
    // The Ethernet and line cards name a frame of their own, while the GPRS and GSM cards leave it
    // null.
    VfhStoreLayout(
        client,
        {.Frame = gsm,
         .BarId = vfhElvostCommunicationBar,
         .BarCaption = gsm,
         .Items = {{.Id = vfhElvostLineItem, .IconClass = Of<TVfhElvostLine>(), .Caption = line, .Order = 0,
                    .Collapsible = true},
                   {.Id = vfhElvostGsmItem, .IconClass = Of<TVfhElvostGsm>(), .Caption = gsm, .Order = 1,
                    .Collapsible = true},
                   {.Id = vfhElvostGprsItem, .IconClass = Of<TVfhElvostGprs>(), .Caption = "Настройки GPRS",
                    .Order = 2, .Collapsible = true},
                   {.Id = vfhElvostEthernetItem, .IconClass = Of<TVfhElvostEthernet>(),
                    .Caption = "Настройки Ethernet", .Order = 3, .Collapsible = true}},
         .Grids = {Card(vfhElvostEthernetGrid, Of<TVfhElvostEthernet>(), "Настройки Ethernet",
                        Lines({{1, "$.[Enabled]", nullptr},
                               {2, "$.[TestPeriod]", nullptr},
                               {3, nullptr, "Настройки сети"},
                               {4, "$.[IpAddress]", nullptr, IpView},
                               {5, "$.[SubnetMask]", nullptr, IpView},
                               {6, "$.[Gateway1]", nullptr, IpView},
                               {7, "$.[Gateway2]", nullptr, IpView},
                               {8, "$.[DNServer]", nullptr, IpView},
                               {9, nullptr, "Доставка извещений"},
                               {10, "$.[Port]", nullptr},
                               {11, "$.[ServerPort]", nullptr},
                               {12, "$.[WaitTimeout]", nullptr},
                               {13, nullptr, "Сервер 1"},
                               {14, "$.[ServerName1]", nullptr},
                               {15, "$.[ServerAddress1]", nullptr, IpView},
                               {16, nullptr, "Сервер 2"},
                               {17, "$.[ServerName2]", nullptr},
                               {18, "$.[ServerAddress2]", nullptr, IpView}}),
                        "Настройки Ethernet"),
                   Card(vfhElvostGprsGrid, Of<TVfhElvostGprs>(), "Настройки GPRS",
                        Lines({{1, "$.[Enabled]", nullptr},
                               {2, "$.[TestPeriod]", nullptr},
                               {3, nullptr, "Настройки доступа"},
                               {4, "$.[AccessPoint]", nullptr},
                               {5, "$.[Login]", nullptr},
                               {6, "$.[Password]", nullptr},
                               {7, nullptr, "Доставка извещений"},
                               {8, "$.[Port]", nullptr},
                               {9, "$.[ServerPort]", nullptr},
                               {10, "$.[WaitTimeout]", nullptr},
                               {11, nullptr, "Сервер 1"},
                               {12, "$.[ServerName1]", nullptr},
                               {13, "$.[ServerAddress1]", nullptr, IpView},
                               {14, nullptr, "Сервер 2"},
                               {15, "$.[ServerName2]", nullptr},
                               {16, "$.[ServerAddress2]", nullptr, IpView}})),
                   Card(vfhElvostGsmGrid, Of<TVfhElvostGsm>(), gsm,
                        Lines({{1, "$.[Enabled]", nullptr},
                               {2, "$.[TestPeriod]", nullptr},
                               {3, "$.[AlarmEventStartedWithSms]", nullptr},
                               {4, "$.[AlarmEventFinishedBySms]", nullptr},
                               {5, "$.[NonAlarmEventFinishedBySms]", nullptr},
                               {6, "$.[SystemEventsByGsmOnly]", nullptr},
                               {7, "$.[GsmPriorDialup]", nullptr},
                               {8, nullptr, "Протокол"},
                               {9, "$.[AlarmProtocol]", nullptr},
                               {10, "$.[NonAlarmProtocol]", nullptr}})),
                   Card(vfhElvostLineGrid, Of<TVfhElvostLine>(), line,
                        Lines({{1, "$.[Enabled]", nullptr},
                               {2, "$.[TestPeriod]", nullptr},
                               {3, "$.[DialType]", nullptr},
                               {4, "$.[LineControl]", nullptr},
                               {5, "$.[SendGid]", nullptr},
                               {6, nullptr, "Протокол"},
                               {7, "$.[AlarmProtocol]", nullptr},
                               {8, "$.[NonAlarmProtocol]", nullptr}}),
                        line)}},
        panel);
    // The line item and its card carry the line's own frame caption.
}

// Stores the pages of the objects that belong to a panel: group, output, key fob, sensor, user,
// the user's code on its own, and zone. Each call is independent of the others, so their order is
// free; what matters is that the ids and the variable names in the filters agree with the forms.
void DefineItemPages(TVfcStorageAbstractClient& client, const std::string& panel)
{
    // The second table lists link objects, not groups. Its filter keeps the links in which the
    // shown group is the Slave, and the columns then follow Master, so the user sees the number
    // and caption of the groups that lead this one.
    VfhStoreLayout(client,
                   {.Frame = "Раздел",
                    .BarId = vfhElvostGroupBar,
                    .BarCaption = "Раздел",
                    .Items = {{.Id = vfhElvostGroupItem, .IconClass = Of<TVfhElvostGroup>(), .Caption = "Общие"},
                              {.Id = vfhElvostGroupMastersItem, .IconClass = Of<TVfhElvostGroupsLinkage>(),
                               .Caption = "Назначение ведущего раздела", .Order = 1}},
                    .Grids = {Card(vfhElvostGroupGrid, Of<TVfhElvostGroup>(), "Общие",
                                   VfhLayoutLines({"$.[Id]", "$.[Account]", "$.[EnterTimeout]", "$.[ExitTimeout]",
                                                   "$.[FireDelayedZoneTimeout]"})),
                              Table(vfhElvostGroupMastersGrid, Of<TVfhElvostGroupsLinkage>(),
                                    "Назначение ведущего раздела", "$.[Slave] = @[Slave]",
                                    Linked("$.[Master]"))}},
                   panel);
    // The card holds three list-type attributes, and each has a matching table item below it. The
    // output form hides items and card lines according to the reaction, so the full set must be
    // stored here. The troubles table shows the trouble type itself, sorted, because such a row
    // has no linked object to show.
    VfhStoreLayout(
        client,
        {.Frame = "Выход",
         .BarId = vfhElvostOutputBar,
         .BarCaption = "Выход",
         .Items = {{.Id = vfhElvostOutputItem, .IconClass = Of<TVfhElvostOutput>(), .Caption = "Общие",
                    .Collapsible = true},
                   {.Id = vfhElvostOutputTroublesItem, .IconClass = Of<TVfhElvostOutputReactionTrouble>(),
                    .Caption = "Реакция на неисправности", .Order = 1, .Collapsible = true},
                   {.Id = vfhElvostOutputGroupsItem, .IconClass = Of<TVfhElvostOutputReactionGroup>(),
                    .Caption = "Реакция на разделы", .Order = 2, .Collapsible = true},
                   {.Id = vfhElvostOutputZonesItem, .IconClass = Of<TVfhElvostOutputReactionZone>(),
                    .Caption = "Реакция на зоны", .Order = 3, .Collapsible = true}},
         .Grids = {Card(vfhElvostOutputGrid, Of<TVfhElvostOutput>(), "Общие",
                        VfhLayoutLines({"$.[Id]", "$.[ReactionType]", "$.[Duration]", "$.[Inversed]",
                                        "$.[SignalType]", "$.[AllowUserEditing]", "$.[ReactionTroublesType]",
                                        "$.[ReactionGroupsType]", "$.[ReactionZonesType]"})),
                   Table(vfhElvostOutputTroublesGrid, Of<TVfhElvostOutputReactionTrouble>(),
                         "Реакция на неисправности", "$.[Output] = @[Output]",
                         {{.Expression = "$.[TroubleType]", .SortingIndex = 0}}),
                   Table(vfhElvostOutputGroupsGrid, Of<TVfhElvostOutputReactionGroup>(), "Реакция на разделы",
                         "$.[Output] = @[Output]", Linked("$.[Group]")),
                   Table(vfhElvostOutputZonesGrid, Of<TVfhElvostOutputReactionZone>(), "Реакция на зоны",
                         "$.[Output] = @[Output]", Linked("$.[Zone]"))}},
        panel);
    // The keys table is ordered by an explicit "$.[Id]" order, as its columns come from
    // VfhLayoutTableColumns and are given no sorting index here. Its filter variable is Device,
    // the name under which the key fob form binds the fob.
    VfhStoreLayout(
        client,
        {.Frame = "Брелок",
         .BarId = vfhElvostRemoteControlBar,
         .BarCaption = "Брелок",
         .Items = {{.Id = vfhElvostRemoteControlItem, .IconClass = Of<TVfhElvostRemoteControl>(), .Caption = "Общие"},
                   {.Id = vfhElvostRemoteControlKeysItem, .IconClass = Of<TVfhElvostRemoteControlKey>(),
                    .Caption = "Кнопка", .Order = 1}},
         .Grids = {Card(vfhElvostRemoteControlGrid, Of<TVfhElvostRemoteControl>(), "Общие",
                        VfhLayoutLines({"$.[Id]", "$.[Serial]", "$.[TypeCaption]", "$.[FirmwareVersion]"})),
                   Table(vfhElvostRemoteControlKeysGrid, Of<TVfhElvostRemoteControlKey>(), "Кнопка",
                         "$.[Device] = @[Device]", VfhLayoutTableColumns({"$.[Id]", "$.[ActionSource]", "$.[Action]"}),
                         "$.[Id]")}},
        panel);
    // This card has explicit row numbers, and they go 0, 1, 2, 4, 5: row 3 is not used, which sets
    // the zone lines apart from the identification lines in the numbering.
    VfhStoreLayout(client,
                   {.Frame = "Датчик",
                    .BarId = vfhElvostSensorBar,
                    .BarCaption = "Датчик",
                    .Items = {{.Id = vfhElvostSensorItem, .IconClass = Of<TVfhElvostSensor>(), .Caption = "Общие"}},
                    .Grids = {Card(vfhElvostSensorGrid, Of<TVfhElvostSensor>(), "Общие",
                                   Lines({{0, "$.[Id]", nullptr},
                                          {1, "$.[Serial]", nullptr},
                                          {2, "$.[TypeCaption]", nullptr},
                                          {4, "$.[Zone]", nullptr},
                                          {5, "$.[InZoneId]", nullptr}}))}},
                   panel);
    // The user card is laid out in two columns. The number and the code go into the default column
    // at rows 0 and 1, and the code has view type 6, the same as on the separate code page.
    std::vector<TVfhLayoutColumn> user{{.Expression = "$.[Id]", .Row = 0},
                                       {.Expression = "$.[Code]", .Row = 1, .ViewType = 6}};
    // Counts rows for the second column separately, starting again at 0. AllowCommandMode thus
    // stands beside the number, AllowBurglaryAlarmCancel beside the code, and the twelfth entry,
    // OutputsControlType, ends up at row 11. Changing the order of the list changes the order on
    // the card.
    std::int32_t row = 0;
    for (const char* right : {"$.[AllowCommandMode]", "$.[AllowBurglaryAlarmCancel]", "$.[AllowFireAlarmCancel]",
                              "$.[AllowZonesBypass]", "$.[AllowArm]", "$.[AllowDisarm]", "$.[AllowSystemAlarmCancel]",
                              "$.[AllowRCArm]", "$.[AllowRCDisarm]", "$.[AllowRCOutputManagement]",
                              "$.[GroupsControlType]", "$.[OutputsControlType]"})
        user.push_back({.Expression = right, .Row = row++, .Col = 1});
    // The card lines are passed as a copy of the vector built above. The two tables list link
    // objects filtered by User and show the linked group or output, and the user form attaches
    // association editors to both.
    VfhStoreLayout(client,
                   {.Frame = "Хозорган",
                    .BarId = vfhElvostUserBar,
                    .BarCaption = "Хозорган",
                    .Items = {{.Id = vfhElvostUserItem, .IconClass = Of<TVfhElvostUser>(), .Caption = "Общие"},
                              {.Id = vfhElvostUserGroupsItem, .IconClass = Of<TVfhElvostUserGroupControl>(),
                               .Caption = "Назначение раздела хозоргану", .Order = 1, .Collapsible = true},
                              {.Id = vfhElvostUserOutputsItem, .IconClass = Of<TVfhElvostUserOutputControl>(),
                               .Caption = "Назначение выхода хозоргану", .Order = 2, .Collapsible = true}},
                    .Grids = {Card(vfhElvostUserGrid, Of<TVfhElvostUser>(), "Общие", user),
                              Table(vfhElvostUserGroupsGrid, Of<TVfhElvostUserGroupControl>(),
                                    "Назначение раздела хозоргану", "$.[User] = @[User]",
                                    Linked("$.[Group]")),
                              Table(vfhElvostUserOutputsGrid, Of<TVfhElvostUserOutputControl>(),
                                    "Назначение выхода хозоргану", "$.[User] = @[User]",
                                    Linked("$.[Output]"))}},
                   panel);
    // A separate page for the same user class that shows nothing but the code. It has its own bar,
    // item and grid ids, so it does not replace the full user page, and the {panel} mark in the
    // frame name also sets it apart from that page's frame.
    VfhStoreLayout(client,
                   {.Frame = "Хозорган {panel}",
                    .BarId = vfhElvostCodeUserBar,
                    .BarCaption = "Хозорган PIN Код",
                    .Items = {{.Id = vfhElvostCodeUserItem, .IconClass = Of<TVfhElvostUser>(), .Caption = "PIN Код"}},
                    .Grids = {Card(vfhElvostCodeUserGrid, Of<TVfhElvostUser>(), "PIN Код",
                                   {{.Expression = "$.[Code]", .Row = 0, .ViewType = 6}})}},
                   panel);
    // Two items but three cards: the attributes have one card for the arm and disarm attributes
    // and another for those of an ordinary zone. The cards have different classes because their
    // attribute sets differ, while the item takes its icon from the class
    // TVfhElvostZoneAttributes.
    VfhStoreLayout(
        client,
        {.Frame = "Зона",
         .BarId = vfhElvostZoneBar,
         .BarCaption = "Зона",
         .Items = {{.Id = vfhElvostZoneItem, .IconClass = Of<TVfhElvostZone>(), .Caption = "Общие"},
                   {.Id = vfhElvostZoneAttributesItem, .IconClass = Of<TVfhElvostZoneAttributes>(),
                    .Caption = "Атрибуты зоны", .Order = 1}},
         .Grids = {Card(vfhElvostZoneGrid, Of<TVfhElvostZone>(), "Общие",
                        VfhLayoutLines({"$.[Id]", "$.[Group]", "$.[ZoneType]"})),
                   Card(vfhElvostZoneArmGrid, Of<TVfhElvostZoneAttributesArm>(), "Атрибуты зоны постановки/снятия",
                        VfhLayoutLines({"$.[AllowArm]", "$.[AllowDisarm]", "$.[AllowFireAlarmCancel]",
                                        "$.[AllowBurglaryAlarmCancel]", "$.[AllowSystemAlarmCancel]",
                                        "$.[ArmSignalType]"})),
                   Card(vfhElvostZoneCommonGrid, Of<TVfhElvostZoneAttributesCommon>(), "Атрибуты обычной зоны",
                        VfhLayoutLines({"$.[AllowAlarmsOverflowCounter]", "$.[AllowBypass]", "$.[AllowForcedArm]"}))}},
        panel);
}

// Stores the three number lists of a panel as one page, with an item and a table for each kind of
// number. The tables come from VfhLayoutDeviceTable and not from Table, so no filter is written
// here; the form binds the panel to the variable Device for them. The lists differ in their
// columns: the callback list has a call type in place of the alarm priority.
void DefinePhoneNumbers(TVfcStorageAbstractClient& client, const std::string& panel)
{
    // The shared caption is used for both the item and its table, so the two stay the same.
    const char* Callback = VfhCallbackNumbersCaption;
    VfhStoreLayout(
        client,
        {.Frame = "База номеров {panel}",
         .BarId = PhonesBar,
         .BarCaption = "GSM номер",
         .Items = {{.Id = PhonesGsmItem, .IconClass = Of<TVfhElvostPhoneNumberGsm>(), .Caption = "GSM номер"},
                   {.Id = PhonesCallbackItem, .IconClass = Of<TVfhElvostPhoneNumberCallback>(), .Caption = Callback,
                    .Order = 1},
                   {.Id = PhonesLineItem, .IconClass = Of<TVfhElvostPhoneNumberLine>(), .Caption = "PSTN номера",
                    .Order = 2}},
         .Grids = {VfhLayoutDeviceTable(PhonesGsmGrid, Of<TVfhElvostPhoneNumberGsm>(), "GSM номер",
                                        {"$.[Number]", "$.[EnableAlarmMessagesPriority]", "$.[SameOperator]"}),
                   VfhLayoutDeviceTable(PhonesCallbackGrid, Of<TVfhElvostPhoneNumberCallback>(), Callback,
                                        {"$.[Number]", "$.[CallType]"}),
                   VfhLayoutDeviceTable(PhonesLineGrid, Of<TVfhElvostPhoneNumberLine>(), "PSTN номера",
                                        {"$.[Number]", "$.[EnableAlarmMessagesPriority]"})}},
        panel);
}

// Association lists hosted in bar items, the owner bound to the variable.
void HostAssociations(TVpsApplication& application, TVpsExplorerBar& bar, std::int32_t item, std::int32_t grid,
                      TVfaEditorLookupAssociationItem* editor, const char* kindAttribute, const char* variable,
                      TObject* owner, bool readOnly)
{
    // The holder is set up before anything else, so the newly created editor is held in this scope
    // while the allocations below may still throw.
    TVfcAutoRef<TVfaEditorLookupAssociationItem> held(editor);
    // kindAttribute names the owner's attribute that says how the list is to be read, for example
    // "GroupsControlType" on a user. It has to be an attribute of the object passed as owner.
    auto tooled = std::make_unique<TVpsTooledGridAssociations>(application, kindAttribute, editor);
    tooled->SetReadOnly(readOnly);
    // The report itself is created read-only even when the form is editable: the final argument is
    // a constant true, whereas the tooled control above gets the form's real state. Changes to the
    // list thus go through the association editor and not through the cells. The variable must
    // match the one in the stored filter, such as "Output" for "@[Output]".
    tooled->SetGrid(VfhTableReport(application, grid, variable, owner, true));
    // The item is found by its stored id, so the bar must have been created from the layout that
    // contains it. Ownership of the control passes to the item, and tooled is empty afterwards.
    bar.ItemControlByConfigurationId(item)->SetChild(std::move(tooled));
}

// Creates the explorer bar for a layout id and makes it the form's content. The reference is taken
// before the pointer is moved and stays valid as long as the form keeps that content; a form that
// stores it in a field has to clear the field in ReleaseContent.
TVpsExplorerBar& NewBar(TVpsForm& form, std::int32_t id)
{
    auto owned = std::make_unique<TVpsExplorerBar>(*form.Application(), id);
    TVpsExplorerBar& bar = *owned;
    form.SetContent(std::move(owned));
    return bar;
}

} // namespace

// Entry point for storing the layouts. The panel's model name is read once and passed to each
// group of pages, so the pages are stored for the same panel. The groups use separate ids and do
// not depend on one another.
void VfhElvostDefineFormConfigurations(TVfcStorageAbstractClient& client)
{
    const std::string panel = PanelModel();
    DefineCommunication(client, panel);
    DefineModulePages(client, panel);
    DefineItemPages(client, panel);
    DefinePhoneNumbers(client, panel);
}

// ---------------------------------------------------------------- settings

TVfhElvostSoFormSettings::TVfhElvostSoFormSettings(TVpsFormManager& manager, std::uint8_t mode, TObject* panel)
    : TVpsForm(manager, panel, mode)
{
    // Hides the delete tool in view and edit mode alike, as the object shown here is the panel
    // itself.
    VfhSetDeleteToolHidden(*this, true);
    TVpsApplication& application = *Application();
    // Layout id 0 is passed because this form's single item is created in code below and is not
    // looked up by a configuration id.
    TVpsExplorerBar& bar = NewBar(*this, 0);
    auto card = std::make_unique<TVpsGridCustom>(application, mode == ModeView ? TVpsGrid::ReadOnly : 0,
                                                 TVfhElvost::StaticClassInfo(), TVfpGrid::Card);
    // Each table line becomes a column object attached to the card at its row, in grid column 0.
    // Null paths and captions become empty strings here, so the heading at row 16 has no
    // expression but keeps its caption.
    for (const TLine& line : SettingsLines)
        TVpsGridColumnCustom::Create(*card, line.Path ? line.Path : "", line.Row, 0,
                                     {.Caption = line.Caption ? line.Caption : ""});
    // The card is switched to manual rows and then given the panel as its row. If the form has no
    // instance, the card keeps its lines but shows no object.
    card->SetManualRows(nullptr);
    if (Instance()) card->Rows()->Add(Instance());
    // The raw pointer must be taken before the card is moved into the bar item, since the
    // unique_ptr is empty afterwards. FCard does not own the card; the item does.
    FCard = card.get();
    TVpsExplorerBarItem::CreateForClass(bar, "Общие", TVfhElvost::StaticClassInfo())->SetChild(std::move(card));
}

// Drops the borrowed card pointer before the base class destroys the content that owns the card,
// so FCard never points at a freed control.
void TVfhElvostSoFormSettings::ReleaseContent()
{
    FCard = nullptr;
    TVpsForm::ReleaseContent();
}

// ---------------------------------------------------------------- communication

TVfhElvostSoFormCommunication::TVfhElvostSoFormCommunication(TVpsFormManager& manager, std::uint8_t mode,
                                                             TObject* panel)
    : TVpsForm(manager, panel, mode)
{
    // The form edits four objects that hang off the panel, not the panel itself, so the instance
    // has to be a TVfhElvost: its channel members are read right away.
    auto* elvost = VfhCheckedCast<TVfhElvost>(Instance());
    FExplorerBar = &NewBar(*this, vfhElvostCommunicationBar);
    const bool readOnly = mode == ModeView;
    // Each channel object is bound to its own card and item. The calls address items by id, so
    // their sequence does not affect the display order, which comes from the Order values in the
    // stored layout. The same read-only state goes to each of the four.
    VfhHostCard(*FExplorerBar, vfhElvostEthernetItem, vfhElvostEthernetGrid, elvost->Ethernet, readOnly);
    VfhHostCard(*FExplorerBar, vfhElvostGprsItem, vfhElvostGprsGrid, elvost->Gprs, readOnly);
    VfhHostCard(*FExplorerBar, vfhElvostGsmItem, vfhElvostGsmGrid, elvost->Gsm, readOnly);
    VfhHostCard(*FExplorerBar, vfhElvostLineItem, vfhElvostLineGrid, elvost->Line, readOnly);
    VfhSetDeleteToolHidden(*this, true);
}

// The icon is a fixed resource for the communication page and not the icon of the panel object the
// form is opened on. The state flag is a constant false, so the icon does not change with the edit
// state.
TVfpIcon* TVfhElvostSoFormCommunication::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Application.Communicator", false);
}

// The bar belongs to the form's content, so the borrowed pointer is cleared before the base class
// lets that content go.
void TVfhElvostSoFormCommunication::ReleaseContent()
{
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

// ---------------------------------------------------------------- phone numbers

TVfhElvostSoFormPhoneNumbers::TVfhElvostSoFormPhoneNumbers(TVpsFormManager& manager, std::uint8_t mode,
                                                           TObject* panel)
    : TVpsForm(manager, panel, mode)
{
    TVpsApplication& application = *Application();
    TVpsExplorerBar& bar = NewBar(*this, PhonesBar);
    const bool readOnly = mode == ModeView;
    // Ties each number class to its grid and item ids. A mismatch within a row would show one kind
    // of number in a list while the add tool created another, so the three values must be changed
    // together.
    const struct {
        const ClassInfo* Class;
        std::int32_t Grid, Item;
    } kinds[] = {{Of<TVfhElvostPhoneNumberGsm>(), PhonesGsmGrid, PhonesGsmItem},
                 {Of<TVfhElvostPhoneNumberCallback>(), PhonesCallbackGrid, PhonesCallbackItem},
                 {Of<TVfhElvostPhoneNumberLine>(), PhonesLineGrid, PhonesLineItem}};
    for (const auto& kind : kinds) {
        auto tooled = std::make_unique<TVpsTooledGrid>(application);
        tooled->SetReadOnly(readOnly);
        // Unlike the association lists, this report takes the form's read-only state, so the
        // number rows can be edited in place. The panel is bound as Device to limit the list to
        // its own numbers.
        tooled->SetGrid(VfhTableReport(application, kind.Grid, "Device", Instance(), readOnly));
        // The factory makes new rows for this list. It presets Device to the shown panel, the same
        // object the report is bound to; without that a new number would have no owner and would
        // not belong to the list it was added from. Each list needs its own factory because the
        // class differs.
        auto factory = std::make_unique<TVfcInstanceFactory>(application.DomainClient(), *kind.Class);
        factory->AddAttributeDefinition("Device", TVfcDataAccessorInstance::FromValue(Instance()));
        tooled->SetInstanceFactory(std::move(factory));
        bar.ItemControlByConfigurationId(kind.Item)->SetChild(std::move(tooled));
    }
    VfhSetDeleteToolHidden(*this, true);
}

// Uses the fixed icon of the phone number list in place of the panel's icon, again with a constant
// false for the state flag.
TVfpIcon* TVfhElvostSoFormPhoneNumbers::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.PhoneNumbers", false);
}

// ---------------------------------------------------------------- modules

TVfhElvostSoFormExpansion::TVfhElvostSoFormExpansion(TVpsFormManager& manager, std::uint8_t mode, TObject* module)
    : TVfhNativeSoForm(manager, module, mode, vfhElvostExpansionBar, vfhElvostExpansionItem, vfhElvostExpansionGrid)
{
}

// Modules of the GSM type get their own icon, although they share this form with the other
// expansion modules. With no instance, or with another type, the base class chooses the icon. The
// flag is true when the form is modified or invalid, so the special icon still follows the edit
// state.
TVfpIcon* TVfhElvostSoFormExpansion::GetIcon() const
{
    auto* module = static_cast<TVfhElvostExpansion*>(Instance());
    if (!module || module->TypeId != vfhElvostGsmModule) return TVfhNativeSoForm::GetIcon();
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.ModuleGsmGprs",
                                                        EditState() == Modified || EditState() == Invalid);
}

// ---------------------------------------------------------------- radio expander

TVfhElvostSoFormIstrin::TVfhElvostSoFormIstrin(TVpsFormManager& manager, std::uint8_t mode, TObject* expander)
    : TVfhNativeSoForm(manager, expander, mode, vfhElvostIstrinBar, vfhElvostIstrinItem, vfhElvostIstrinGrid)
{
    // The rows are set once before subscribing, because the handler runs on later changes and the
    // card must be right when it is first shown. FChanged keeps the subscription so that
    // ReleaseContent can end it.
    ShowZoneRows();
    VpsSubscribeInstance(*Application()->DomainClient(), Instance(), vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVfhElvostSoFormIstrin::OnChanged>(this), FChanged);
}

// Shows the first and last zone number just when UseOption is not zero: with 0 both lines are
// hidden, with 1 both are visible. The method works out the state from the instance each time, so
// it can be called repeatedly. It does nothing when the report or the instance is absent.
void TVfhElvostSoFormIstrin::ShowZoneRows()
{
    auto* expander = static_cast<TVfhElvostExpansionIstrin*>(Instance());
    if (!Report() || !expander) return;
    for (const char* row : {"$.[FirstZoneId]", "$.[LastZoneId]"})
        VfhSetCardLineVisible(*Report(), row, expander->UseOption != 0);
}

// The changed attribute is not examined; the two lines are simply set again. Doing it in a
// presentation transaction keeps the two visibility changes together.
void TVfhElvostSoFormIstrin::OnChanged(TObject*, const TVfcNotification&)
{
    VfcInTransaction(PresentationClient(), [&] { ShowZoneRows(); });
}

// Ends the subscription first, since the handler is bound to this form and must not be called once
// the content is gone. The application and its domain client are tested because one of them may be
// absent by the time the content is released.
void TVfhElvostSoFormIstrin::ReleaseContent()
{
    if (Application() && Application()->DomainClient()) VfcUnsubscribe(FChanged, Application()->DomainClient());
    TVfhNativeSoForm::ReleaseContent();
}

// ---------------------------------------------------------------- output

TVfhElvostSoFormOutput::TVfhElvostSoFormOutput(TVpsFormManager& manager, std::uint8_t mode, TObject* output)
    : TVpsForm(manager, output, mode)
{
    VfhSetDeleteToolHidden(*this, true);
    auto* elvostOutput = VfhCheckedCast<TVfhElvostOutput>(Instance());
    TVpsApplication& application = *Application();
    FExplorerBar = &NewBar(*this, vfhElvostOutputBar);
    const bool readOnly = mode == ModeView;
    FCard = VfhHostCard(*FExplorerBar, vfhElvostOutputItem, vfhElvostOutputGrid, elvostOutput, readOnly);
    SetCardLines();
    TVfcStorageAbstractClient* client = application.DomainClient();
    // The three lists differ in their editor class, their ids and the owner's attribute that
    // governs them. The variable is Output each time, as in the filters of the three stored
    // tables.
    HostAssociations(application, *FExplorerBar, vfhElvostOutputTroublesItem, vfhElvostOutputTroublesGrid,
                     TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupElvostOutputReactionTroubleItem>(
                         client, elvostOutput),
                     "ReactionTroublesType", "Output", elvostOutput, readOnly);
    HostAssociations(application, *FExplorerBar, vfhElvostOutputGroupsItem, vfhElvostOutputGroupsGrid,
                     TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationElvostOutputReactionGroup>(
                         client, elvostOutput),
                     "ReactionGroupsType", "Output", elvostOutput, readOnly);
    HostAssociations(application, *FExplorerBar, vfhElvostOutputZonesItem, vfhElvostOutputZonesGrid,
                     TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationElvostOutputReactionZone>(
                         client, elvostOutput),
                     "ReactionZonesType", "Output", elvostOutput, readOnly);
    SetItems();
    VpsSubscribeInstance(*client, elvostOutput, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVfhElvostSoFormOutput::OnChanged>(this), FChanged);
}

// Shows just the card lines that mean something for the chosen reaction. VfhReactionClass reduces
// the reaction type to a class: 2 shows the troubles setting, 1 the groups setting, 3 both groups
// and zones, and another value none of these. Independently of the class, reaction type 13 hides
// duration, inversion, signal type and user editing. FCard must be set, so callers check it or
// have just created it.
void TVfhElvostSoFormOutput::SetCardLines()
{
    auto* output = static_cast<TVfhElvostOutput*>(Instance());
    const std::uint8_t kind = VfhReactionClass(output->ReactionType);
    VfhSetCardLineVisible(*FCard, "$.[ReactionTroublesType]", kind == 2);
    VfhSetCardLineVisible(*FCard, "$.[ReactionGroupsType]", kind == 1 || kind == 3);
    VfhSetCardLineVisible(*FCard, "$.[ReactionZonesType]", kind == 3);
    for (const char* line : {"$.[Duration]", "$.[Inversed]", "$.[SignalType]", "$.[AllowUserEditing]"})
        VfhSetCardLineVisible(*FCard, line, output->ReactionType != 13);
}

// Decides which association lists are visible. A list needs both a fitting reaction class and a
// list type that really refers to listed entries. For class 3 with groups set to vfhListOnlyListed
// and zones set to neither listed value, the groups item appears and the zones item stays hidden,
// though the card still shows both settings. The class conditions repeat those in SetCardLines and
// must be kept in step with them.
void TVfhElvostSoFormOutput::SetItems()
{
    auto* output = static_cast<TVfhElvostOutput*>(Instance());
    const std::uint8_t kind = VfhReactionClass(output->ReactionType);
    auto listed = [](std::uint8_t list) { return list == vfhListOnlyListed || list == vfhListAllButListed; };
    auto show = [&](std::int32_t item, bool visible) {
        FExplorerBar->ItemControlByConfigurationId(item)->SetHidden(!visible);
    };
    show(vfhElvostOutputTroublesItem, kind == 2 && listed(output->ReactionTroublesType));
    show(vfhElvostOutputGroupsItem, (kind == 1 || kind == 3) && listed(output->ReactionGroupsType));
    show(vfhElvostOutputZonesItem, kind == 3 && listed(output->ReactionZonesType));
}

void TVfhElvostSoFormOutput::OnChanged(TObject*, const TVfcNotification&)
{
    // Both pointers are cleared in ReleaseContent, so a notice arriving after that is ignored.
    // Otherwise lines and items are recomputed together, because a new reaction type can affect
    // both.
    if (!FExplorerBar || !FCard) return;
    VfcInTransaction(PresentationClient(), [&] {
        SetCardLines();
        SetItems();
    });
}

// Unsubscribes while the application and client can still be reached, then clears the two borrowed
// pointers, and only then lets the base class destroy the controls they referred to.
void TVfhElvostSoFormOutput::ReleaseContent()
{
    if (Application() && Application()->DomainClient()) VfcUnsubscribe(FChanged, Application()->DomainClient());
    FCard = nullptr;
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

// ---------------------------------------------------------------- user, key fob

TVfhElvostSoFormUser::TVfhElvostSoFormUser(TVpsFormManager& manager, std::uint8_t mode, TObject* user)
    : TVpsForm(manager, user, mode)
{
    auto* elvostUser = VfhCheckedCast<TVfhElvostUser>(Instance());
    TVpsApplication& application = *Application();
    TVpsExplorerBar& bar = NewBar(*this, vfhElvostUserBar);
    // A fixed user is read-only even when the form is opened for editing, and its delete tool is
    // hidden as well. The state is passed to the card and to both association lists, so groups and
    // outputs of a fixed user cannot be changed here either.
    const bool readOnly = mode == ModeView || elvostUser->IsFixed();
    if (elvostUser->IsFixed()) VfhSetDeleteToolHidden(*this, true);
    VfhHostCard(bar, vfhElvostUserItem, vfhElvostUserGrid, elvostUser, readOnly);
    TVfcStorageAbstractClient* client = application.DomainClient();
    // The two lists are bound to the variable User, as the stored filters expect. The form keeps
    // no pointer to the bar and has no subscription, so it needs no release step of its own.
    HostAssociations(application, bar, vfhElvostUserGroupsItem, vfhElvostUserGroupsGrid,
                     TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationElvostUserGroupControl>(
                         client, elvostUser),
                     "GroupsControlType", "User", elvostUser, readOnly);
    HostAssociations(application, bar, vfhElvostUserOutputsItem, vfhElvostUserOutputsGrid,
                     TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationElvostUserOutputControl>(
                         client, elvostUser),
                     "OutputsControlType", "User", elvostUser, readOnly);
}

TVfhElvostSoFormRemoteControl::TVfhElvostSoFormRemoteControl(TVpsFormManager& manager, std::uint8_t mode,
                                                             TObject* fob)
    : TVpsForm(manager, fob, mode)
{
    auto* remote = VfhCheckedCast<TVfhElvostRemoteControl>(Instance());
    TVpsExplorerBar& bar = NewBar(*this, vfhElvostRemoteControlBar);
    const bool readOnly = mode == ModeView;
    VfhHostCard(bar, vfhElvostRemoteControlItem, vfhElvostRemoteControlGrid, remote, readOnly);
    // The keys use a plain hosted table and not an association editor, because a key is an object
    // of its own and not a link. The fob is bound as Device, the name in the filter of the stored
    // keys table.
    VfhHostTable(bar, vfhElvostRemoteControlKeysItem, vfhElvostRemoteControlKeysGrid, "Device", remote, readOnly);
}

// The group and zone forms are templates over the family traits. These explicit instantiations
// generate their members for this family in this translation unit, which is why the implementation
// header is included above; without them, code that sees just the declarations would fail to link.
template class TVfhPanelSoFormGroupT<TVfhElvostTraits>;
template class TVfhPanelSoFormZoneT<TVfhElvostTraits>;

} // namespace Vek
