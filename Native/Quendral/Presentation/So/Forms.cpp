/*
 * Builds the stored layouts behind the panel's forms and answers which card shows a given
 * attribute. The rows of each card sit in constant tables. DefineConfigurations turns the tables
 * into layout columns and stores them under the ids of TVfhQuendralSoForms, while CardShowing
 * walks two of the same tables, settings and communication, to find the card of a value. A path
 * added to or moved between those two therefore changes both the stored form and the lookup. The
 * user and zone tables serve the storing alone.
 */
#include "Native/Quendral/Presentation/So/Forms.h"

#include <algorithm>
#include <string_view>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Native/Conventional/Presentation/So/FormParts.h"

namespace Vek {

namespace {

// Shortens the many class references in the layouts below. The pointer is the address of what
// T::StaticClassInfo returns, so nothing is allocated or owned here.
template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

// One row of a card. Path is a chain of bracketed attribute names that starts at the object the
// card is for. A null Caption means that the row sets no caption of its own.
struct TLine {
    std::int32_t Col;
    std::int32_t Row;
    const char* Path;  // nil: a section heading
    const char* Caption;
};

// The communication card: the communicator and delivery, then the SIM
// cards, in one column, so that its long captions read whole beside their
// values in a window 1280 pixels wide (two columns cut them).
constexpr TLine kCommunication[] = {
    {0, 2, "$.[CommunicatorGsm].[Enabled]", nullptr},
    {0, 3, "$.[CommunicatorGsm].[Sim1].[Enabled]", "SIM1: Установлена"},
    {0, 4, "$.[CommunicatorGsm].[Sim2].[Enabled]", "SIM2: Установлена"},
    {0, 5, "$.[CommunicatorGsm].[ReturningToPreviousSim]", nullptr},
    {0, 6, "$.[TestPeriodGsm]", nullptr},
    {0, 7, "$.[CommunicatorGsm].[TestPeriodGprs]", nullptr},
    {0, 8, "$.[CommunicatorGsm].[WaitTimeout]", nullptr},
    {0, 9, "$.[CommunicatorGsm].[SendHeartBeatBeforeEvent]", nullptr},
    {0, 10, "$.[CommunicatorGsm].[HeartBeatSendingType]", nullptr},
    {0, 11, "$.[CommunicatorGsm].[InternetProtocol]", nullptr},
    {0, 13, nullptr, "Доставка тревожных извещений: Настройки GSM"},
    {0, 14, "$.[EventsDelivery].[AlarmEventStartedWithSms]", nullptr},
    {0, 15, "$.[EventsDelivery].[AlarmProtocol]", nullptr},
    {0, 16, "$.[EventsDelivery].[AlarmEventFinishedBySms]", nullptr},
    {0, 17, nullptr, "Доставка нетревожных извещений: Настройки GSM"},
    {0, 18, "$.[EventsDelivery].[NonAlarmProtocol]", nullptr},
    {0, 19, "$.[EventsDelivery].[NonAlarmEventFinishedBySms]", nullptr},
    {0, 32, nullptr, "SIM1"},
    {0, 33, "$.[CommunicatorGsm].[Sim1].[GprsAllowed]", "SIM1: GPRS-канал"},
    {0, 34, "$.[CommunicatorGsm].[Sim1].[AccessPoint]", "SIM1: Точка доступа"},
    {0, 35, "$.[CommunicatorGsm].[Sim1].[Login]", "SIM1: Пользователь"},
    {0, 36, "$.[CommunicatorGsm].[Sim1].[Password]", "SIM1: Пароль"},
    {0, 37, "$.[CommunicatorGsm].[Sim1].[Server1Address]", "Сервер 1"},
    {0, 38, "$.[CommunicatorGsm].[Sim1].[Server1Port]", "Сервер 1: порт"},
    {0, 39, "$.[CommunicatorGsm].[Sim1].[Server2Address]", "Сервер 2"},
    {0, 40, "$.[CommunicatorGsm].[Sim1].[Server2Port]", "Сервер 2: порт"},
    {0, 41, nullptr, "SIM2"},
    {0, 42, "$.[CommunicatorGsm].[Sim2].[GprsAllowed]", "SIM2: GPRS-канал"},
    {0, 43, "$.[CommunicatorGsm].[Sim2].[AccessPoint]", "SIM2: Точка доступа"},
    {0, 44, "$.[CommunicatorGsm].[Sim2].[Login]", "SIM2: Пользователь"},
    {0, 45, "$.[CommunicatorGsm].[Sim2].[Password]", "SIM2: Пароль"},
    {0, 46, "$.[CommunicatorGsm].[Sim2].[Server1Address]", "Сервер 1"},
    {0, 47, "$.[CommunicatorGsm].[Sim2].[Server1Port]", "Сервер 1: порт"},
    {0, 48, "$.[CommunicatorGsm].[Sim2].[Server2Address]", "Сервер 2"},
    {0, 49, "$.[CommunicatorGsm].[Sim2].[Server2Port]", "Сервер 2: порт"},
};

// Paths here start at the panel. CardShowing searches this table before kCommunication, so a path
// listed in both would be reported as Settings.
constexpr TLine kSettingsRows[] = {
    {0, 0, "$.[Account]", VfhAccountLineCaption},
    {0, 3, "$.[ArmConfirmationType]", nullptr},
    {0, 6, "$.[PowerCheckMode]", nullptr},
    {0, 7, "$.[SmsEnabled]", nullptr},
    {0, 8, "$.[SmsLanguage]", nullptr},
    {0, 9, "$.[SmsUsersCode]", nullptr},
    // Every other value whose editor can refuse it (a blank panel reads such
    // values) has its row here, where the technician mends it.
    {0, 10, "$.[Ac220LossTimeout]", nullptr},
    {0, 11, "$.[TestAlarmTimeout]", nullptr},
    {0, 12, "$.[SensorTroublesSendDelay]", nullptr},
    {0, 13, "$.[KeyboardAlarmSoundDuration]", nullptr},
    {0, 14, "$.[EventOverflowCounter]", nullptr},
    {0, 15, "$.[AlarmEventCounterResetTime]", nullptr},
    {0, 16, "$.[SystemEventCounterResetTime]", nullptr},
    {0, 18, nullptr, "Настройки канала сопряжения"},
    {0, 19, "$.[Bridge].[Protocol]", nullptr},
    {0, 20, "$.[Bridge].[Handshake]", nullptr},
};

// Paths here start at a user, not at the panel, so CardShowing, which walks from the panel, cannot
// use this table.
constexpr TLine kUserRows[] = {
    {0, 0, "$.[Name]", nullptr},
    {0, 4, "$.[PhoneNumber].[Number]", nullptr},
    {0, 5, "$.[PhoneNumber].[AlarmCallBreak]", nullptr},
    {0, 6, "$.[PhoneNumber].[SendEventsAlarmRestore]", nullptr},
    {0, 7, "$.[PhoneNumber].[SendEventsArmDisarm]", nullptr},
    {0, 8, "$.[PhoneNumber].[SendEventsSystem]", nullptr},
};

// Paths start at a zone, so this table too stays out of CardShowing.
constexpr TLine kZone[] = {
    {0, 0, "$.[Name]", nullptr},
    {0, 2, "$.[ZoneType]", nullptr},
};

// N is deduced from the array, so a row added to a table is picked up without a count to maintain.
template <std::size_t N>
std::vector<TVfhLayoutColumn> Lines(const TLine (&lines)[N])
{
    std::vector<TVfhLayoutColumn> columns;
    // Columns keep the order of the table. A null Path is replaced before it reaches Expression,
    // while a null Caption is passed on as it is.
    for (const TLine& line : lines)
        columns.push_back(
            {.Expression = line.Path ? line.Path : "", .Row = line.Row, .Col = line.Col, .Caption = line.Caption});
    return columns;
}

// A form of one card in one item.
TVfhLayoutForm CardForm(const char* frame, std::int32_t bar, const char* barCaption, std::int32_t item,
                        std::int32_t grid, const ClassInfo* cls, std::vector<TVfhLayoutColumn> lines)
{
    // The same class gives the item its icon and the grid its type, so the paths in lines must
    // start at an object of cls. The item and the grid carry separate ids, and a form that hosts
    // the card needs both.
    return {.Frame = frame,
            .BarId = bar,
            .BarCaption = barCaption,
            .Items = {{.Id = item, .IconClass = cls, .Caption = "Общие", .Order = 0}},
            .Grids = {{.Id = grid, .Class = cls, .Caption = "Общие", .Behaviour = 1, .Columns = std::move(lines)}}};
}

// Whether a card line shows the attribute of the instance: its path walked
// from the panel ends on that instance and names that attribute.
bool LineShows(const TLine& line, TObject* panel, TObject* instance, const TVfcMetadataAttribute& attribute)
{
    // A heading shows no value. The test also has to come first, because a string_view must not be
    // built from a null pointer.
    if (!line.Path) return false;
    // The catalogue is reached through the attribute, so the caller need not pass one.
    const TVfcMetadataCatalogue& catalogue = attribute.DeclaringClass().Catalogue();
    TObject* object = panel;
    std::string_view path = line.Path;
    // Each turn takes one bracketed name and steps one object deeper. For
    // "$.[CommunicatorGsm].[Sim1].[Login]" the first turn reads CommunicatorGsm from the panel,
    // the second reads Sim1 from the communicator, and the third finds no further bracket and
    // compares Login with the attribute.
    for (std::size_t open = path.find('['); open != std::string_view::npos; open = path.find('[')) {
        const std::size_t close = path.find(']', open);
        // An unclosed bracket ends the walk without a match.
        if (close == std::string_view::npos) return false;
        const std::string_view name = path.substr(open + 1, close - open - 1);
        // Only the view moves forward. The name taken above still points into the table's literal
        // and stays valid.
        path.remove_prefix(close + 1);
        // The last name decides. The object reached must be the very same instance, not an equal
        // one, so Login under Sim1 does not match the Login of the second SIM card. A path of one
        // name, such as "$.[SmsEnabled]", matches only when the instance is the panel itself.
        if (path.find('[') == std::string_view::npos) return object == instance && VfcSameText(name, attribute.Name());
        // An earlier step may have read a null object. It then gets no metadata class, and the
        // next test ends the walk.
        const TVfcMetadataClass* metaClass = object ? catalogue.FindMetadataByInstanceClass(&object->GetClassInfo()) : nullptr;
        TVfcMetadataAttribute* step = nullptr;
        // A name before the last one must be a known attribute that leads to an object, or there
        // is nothing to step into.
        if (!metaClass || !metaClass->TryGetAttributeByName(name, step) || !step->IsObject()) return false;
        const TVfcDataContainer value = step->Read(object);
        // The kind is tested before the pointer is taken out, since std::get below expects the
        // value to hold an object.
        if (value.Kind != vfcKindInstance) return false;
        object = std::get<TObject*>(value.Value);
    }
    // Reached when the path holds no bracketed name at all.
    return false;
}

// Stops at the first row that matches. Each row walks its path anew from the panel, so the answer
// follows the objects linked at the time of the call.
template <std::size_t N>
bool CardShows(const TLine (&lines)[N], TObject* panel, TObject* instance, const TVfcMetadataAttribute& attribute)
{
    return std::ranges::any_of(lines, [&](const TLine& line) { return LineShows(line, panel, instance, attribute); });
}

} // namespace

// Tries the kind of the instance first, then the settings rows, then the communication rows. For a
// SIM card's AccessPoint no settings row ends on that object, so the search goes on to
// kCommunication and returns Communication.
TVfhQuendralSoForms::TCard TVfhQuendralSoForms::CardShowing(TObject* panel, TObject* instance,
                                                           const TVfcMetadataAttribute* attribute)
{
    if (!panel || !instance) return TCard::None;
    // The numbers' tables stand on the communication card.
    if (instance->Is<TVfhQuendralPhoneNumberGsm>() || instance->Is<TVfhQuendralPhoneNumberCallback>())
        return TCard::Communication;
    // This test stands after the one for numbers because a number is placed by its class alone,
    // even without an attribute. The searches below dereference the attribute.
    if (!attribute) return TCard::None;
    if (CardShows(kSettingsRows, panel, instance, *attribute)) return TCard::Settings;
    if (CardShows(kCommunication, panel, instance, *attribute)) return TCard::Communication;
    return TCard::None;
}

// The name comes from the descriptor of the panel's device type, and the caller gets its own copy.
std::string VfhQuendralPanelModel()
{
    return std::string(GetDeviceDescriptor(TVfhQuendralTraits::PanelTypeId).GetModelName());
}

void TVfhQuendralSoForms::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    // Fetched once, outside the transaction. The lambda captures it by reference and hands it to
    // each VfhStoreLayout call, whose captions hold the {panel} mark.
    const std::string panel = VfhQuendralPanelModel();
    VfcInTransaction(client, [&] {
        // The column widths of each view add up to 100: 10 and 90 for users, 10, 30 and 60 for
        // zones.
        VfhStoreLayoutViews(client, {{UsersView,
                                      Of<TVfhQuendralUser>(),
                                      "Пользователи и SMS информирование",
                                      {{"$.[Id]", 10}, {"$.[Name]", 90}}},
                                     {ZonesView,
                                      Of<TVfhQuendralZone>(),
                                      "Зоны",
                                      {{"$.[Id]", 10}, {"$.[Name]", 30}, {.Expression = "$.[ZoneType]", .Width = 60, .Col = 3}}}});
        // The class must fit the table: kUserRows is written from a user, so the card is made for
        // the user class.
        VfhStoreLayout(client,
                       CardForm("Хозорган {panel}", UserBar, "Хозорган", UserItem, UserGrid, Of<TVfhQuendralUser>(),
                                Lines(kUserRows)),
                       panel);
        VfhStoreLayout(client,
                       CardForm("Зона {panel}", ZoneBar, "Зона", ZoneItem, ZoneGrid, Of<TVfhQuendralZone>(),
                                Lines(kZone)),
                       panel);
        // Made for the panel class, since kSettingsRows starts at the panel.
        VfhStoreLayout(client,
                       CardForm("{panel}", SettingsBar, "{panel}", SettingsItem, SettingsGrid, Of<TVfhQuendral>(),
                                Lines(kSettingsRows)),
                       panel);

        // Each caption is used twice below, for the item in the bar and for the table inside it,
        // so the two texts cannot drift apart.
        static constexpr const char* Gsm = VfhGsmNumbersCaption;
        static constexpr const char* Callback = VfhCallbackNumbersCaption;
        const char* numbers = "База номеров {panel}";
        // Written out in full because CardForm makes one item and one grid, while this bar has
        // three of each. The communication form's constructor asks for the same ids in pairs: item
        // and grid for the card, for the GSM numbers and for the call-back numbers.
        VfhStoreLayout(
            client,
            {.Frame = "{panel}",
             .BarId = CommunicationBar,
             .BarCaption = "Коммуникация",
             .Items = {{.Id = CommunicationItem,
                        .IconClass = Of<TVfhQuendralCommunicatorGsm>(),
                        .Caption = "Коммуникация",
                        .Order = 1,
                        .Collapsible = true},
                       {.Id = GsmItem,
                        .IconClass = Of<TVfhQuendralPhoneNumberGsm>(),
                        .Caption = Gsm,
                        .Order = 2,
                        .Collapsible = true},
                       {.Id = CallbackItem,
                        .IconClass = Of<TVfhQuendralPhoneNumberCallback>(),
                        .Caption = Callback,
                        .Order = 3,
                        .Collapsible = true}},
             .Grids = {{.Id = CommunicationGrid,
                        .Class = Of<TVfhQuendral>(),
                        .Caption = "Коммуникация",
                        .Behaviour = 1,
                        .Columns = Lines(kCommunication)},
                       VfhLayoutDeviceTable(GsmGrid, Of<TVfhQuendralPhoneNumberGsm>(), Gsm,
                                            {"$.[Number]", "$.[EnableAlarmMessagesPriority]", "$.[SameOperator]"},
                                            numbers),
                       VfhLayoutDeviceTable(CallbackGrid, Of<TVfhQuendralPhoneNumberCallback>(), Callback,
                                            {"$.[Number]", "$.[CallType]"}, numbers)}},
            panel);
    });
}

} // namespace Vek
