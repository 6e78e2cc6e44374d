/*
 * Builds the stored layouts behind the Ambrel pages. Each CreateConfigurations asks
 * VfhAmbrelPanelModel for the model name, describes bar, item and grid under fixed ids, and hands
 * the result to the client. The settings card takes its rows from a static table, the zone card
 * from a short list, and the generic pages from the shared panel template. The ids must agree with
 * those the page classes use.
 */
#include "Native/Ambrel/Presentation/So/Forms.h"

#include "Native/Ambrel/Presentation/So/Pages.h"

#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/PanelFormsImpl.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"
#include "Native/Conventional/Presentation/So/FormParts.h"

namespace Vek {

VFH_PANEL_FORMS_INSTANTIATE(TVfhAmbrelTraits)

namespace {

// Gives the layout initializers a class pointer from a type name; T needs a StaticClassInfo that
// returns a reference to a lasting object.
template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

// The settings card: rows 13 to 19 and 29 stay free, as the layout has them.
constexpr TVfhLayoutRow kSettingsRows[] = {
    {0, "$.[Account]", VfhAccountLineCaption},
    {1, "$.[SystemAccountOnly]", nullptr},
    {2, "$.[InputTerminalResistanceType]", nullptr},
    {3, "$.[ArmConfirmationType]", nullptr},
    {4, "$.[TestAlarmConfirmationType]", nullptr},
    {5, "$.[CardReaderEnabled]", nullptr},
    {6, "$.[PowerCheckMode]", nullptr},
    {7, "$.[SmsEnabled]", nullptr},
    {8, "$.[SmsLanguage]", nullptr},
    {9, "$.[SmsUsersCode]", nullptr},
    {10, "$.[TestAlarmTimeout]", nullptr},
    {11, "$.[Ac220LossTimeout]", nullptr},
    {12, "$.[SensorTroublesSendDelay]", nullptr},
    {20, nullptr, "Доставка извещений: Настройки GSM"},
    {21, "$.[TestPeriodGsm]", nullptr},
    {22, nullptr, "Доставка тревожных извещений: Настройки GSM"},
    {23, "$.[EventsDelivery].[AlarmEventStartedWithSms]", nullptr},
    {24, "$.[EventsDelivery].[AlarmProtocol]", nullptr},
    {25, "$.[EventsDelivery].[AlarmEventFinishedBySms]", nullptr},
    {26, nullptr, "Доставка нетревожных извещений: Настройки GSM"},
    {27, "$.[EventsDelivery].[NonAlarmProtocol]", nullptr},
    {28, "$.[EventsDelivery].[NonAlarmEventFinishedBySms]", nullptr},
    {30, nullptr, "Настройки канала сопряжения"},
    {31, "$.[Bridge].[Protocol]", nullptr},
    {32, "$.[Bridge].[Handshake]", nullptr},
};

} // namespace

void TVfhAmbrelSoFormSettings::CreateConfigurations(TVfcStorageAbstractClient& client)
{
    const std::string panel = VfhAmbrelPanelModel();
    // Row numbers come from the table itself, so moving an entry does not move its line. An entry
    // with a null expression, such as row 20, carries a caption alone.
    const std::vector<TVfhLayoutColumn> settings = VfhLayoutRows(kSettingsRows);
    // Bar, Item and Grid are the ids the page's constructor passes to TVfhNativeSoForm, so both
    // sides read them from the one enum.
    VfhStoreLayout(client,
                   {.Frame = "{panel}",
                    .BarId = Bar,
                    .BarCaption = "{panel}",
                    .Items = {{.Id = Item, .IconClass = Of<TVfhAmbrel>(), .Caption = "Общие"}},
                    .Grids = {{.Id = Grid,
                               .Class = Of<TVfhAmbrel>(),
                               .Caption = "Общие",
                               .Behaviour = 1,
                               .Columns = settings}}},
                   panel);
}

void TVfhAmbrelSoFormZone::CreateConfigurations(TVfcStorageAbstractClient& client)
{
    const std::string panel = VfhAmbrelPanelModel();
    std::vector<TVfhLayoutColumn> card = VfhLayoutLines({"$.[Name]", "$.[Group]", "$.[ZoneType]"});
    // The three lines above take rows 0 to 2, so this one is set to row 3 by hand; a line added
    // before it means raising this number.
    card.push_back({.Expression = "$.[Device]", .Row = 3, .Caption = "Модуль"});
    VfhStoreLayout(client,
                   {.Frame = "Зона {panel}",
                    .BarId = Bar,
                    .BarCaption = "Зона",
                    .Items = {{.Id = Item, .IconClass = Of<TVfhAmbrelZone>(), .Caption = "Общие"}},
                    .Grids = {{.Id = Grid, .Class = Of<TVfhAmbrelZone>(), .Caption = "Общие", .Behaviour = 1,
                               .Columns = card}}},
                   panel);
}

std::string VfhAmbrelPanelModel()
{
    // The copy into a string is made on each call, so callers own their text.
    return std::string(GetDeviceDescriptor(TVfhAmbrelTraits::PanelTypeId).GetModelName());
}

void TVfhAmbrelSoForms::CreateConfigurations(TVfcStorageAbstractClient& client)
{
    const std::string panel = VfhAmbrelPanelModel();
    // The ids go by position. The 0 sits where the enum has IstrinGrid, whose card belongs to
    // TVfhAmbrelSoFormIstrin. For the code user the item comes before the grid, though its number
    // is the higher one (19887 against 19882).
    VfhPanelStoreGenericLayouts<TVfhAmbrelTraits>(
        client, {ModuleBar, ModuleItem, ModuleGrid, JorralGrid, KalvetGrid, 0, NorvathGrid, SensorBar,
                 SensorItem, SensorGrid, CodeUserBar, CodeUserItem, CodeUserGrid},
        panel);
}

} // namespace Vek
