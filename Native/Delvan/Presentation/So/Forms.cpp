/*
 * Writes the default layouts of the family's generic forms into the storage client. The module,
 * sensor and code-only user layouts come from a shared generator that is given the configuration
 * ids, and the settings card is built here from the row table. Both steps receive the same panel
 * model name, taken from the device descriptor.
 */
#include "Native/Delvan/Presentation/So/Forms.h"

#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Conventional/Presentation/So/FormParts.h"

namespace Vek {

namespace {

// The settings card: row 29 stays free, as the layout has always had it.
constexpr TVfhLayoutRow kSettingsRows[] = {
    {0, "$.[Account]", VfhAccountLineCaption},
    {1, "$.[FullExitTimeout]", nullptr},
    {2, "$.[FastExitAllowed]", nullptr},
    {3, "$.[SystemEventCounterEnabled]", nullptr},
    {4, "$.[ButtonPanicEnabled]", nullptr},
    {5, "$.[ButtonFireEnabled]", nullptr},
    {6, "$.[RestoreEventsOnAlarmCancelEnabled]", nullptr},
    {7, "$.[InputTerminalResistanceType]", nullptr},
    {8, "$.[ArmConfirmationType]", nullptr},
    {9, "$.[TestAlarmConfirmationType]", nullptr},
    {10, "$.[InputSensivity]", nullptr},
    {11, "$.[CardReaderEnabled]", nullptr},
    {12, "$.[CommunicatorMode]", nullptr},
    {13, "$.[RearmAfterRemoteControlDisarm]", nullptr},
    {14, "$.[NearAlarmEventEnabled]", nullptr},
    {15, "$.[AllowUserCodeChange]", nullptr},
    {16, "$.[PowerCheckMode]", nullptr},
    {17, "$.[SmsEnabled]", nullptr},
    {18, "$.[SmsDisarmProtected]", nullptr},
    {19, "$.[SmsLanguage]", nullptr},
    {20, "$.[SmsUsersCode]", nullptr},
    {21, "$.[TestAlarmTimeout]", nullptr},
    {22, "$.[Ac220LossTimeout]", nullptr},
    {23, "$.[KeyboardAlarmSoundDuration]", nullptr},
    {24, "$.[SensorTroublesSendDelay]", nullptr},
    {25, nullptr, "Счетчики событий"},
    {26, "$.[EventOverflowCounter]", nullptr},
    {27, "$.[SystemEventCounterResetTime]", nullptr},
    {28, "$.[AlarmEventCounterResetTime]", nullptr},
    {30, nullptr, "Доставка извещений: Настройки GSM"},
    {31, "$.[TestPeriodGsm]", nullptr},
    {32, nullptr, "Доставка тревожных извещений: Настройки GSM"},
    {33, "$.[EventsDelivery].[AlarmEventStartedWithSms]", nullptr},
    {34, "$.[EventsDelivery].[AlarmProtocol]", nullptr},
    {35, "$.[EventsDelivery].[AlarmEventFinishedBySms]", nullptr},
    {36, nullptr, "Доставка нетревожных извещений: Настройки GSM"},
    {37, "$.[EventsDelivery].[NonAlarmProtocol]", nullptr},
    {38, "$.[EventsDelivery].[NonAlarmEventFinishedBySms]", nullptr},
};

} // namespace

// The form classes also hand this function to their form body macro, so a change of its signature
// reaches each of them.
std::string VfhDelvanPanelModel()
{
    // The name is looked up by the panel type of the traits and returned as a string of its own.
    return std::string(GetDeviceDescriptor(TVfhDelvanTraits::PanelTypeId).GetModelName());
}

// The ids passed to the generator are positional, so their order matters: the user ids go in as
// bar, item, grid, unlike their order in the enum. The 0 after KalvetGrid leaves out IstrinGrid,
// which the receiver's own form class uses together with ModuleBar and ModuleItem.
void TVfhDelvanSoForms::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    const std::string panel = VfhDelvanPanelModel();
    VfhPanelStoreGenericLayouts<TVfhDelvanTraits>(
        client, {ModuleBar, ModuleItem, ModuleGrid, JorralGrid, KalvetGrid, 0, NorvathGrid, SensorBar, SensorItem,
                 SensorGrid, CodeUserBar, CodeUserItem, CodeUserGrid},
        panel);

    // Rows with a null path are headings, such as 25 and 30, and the rows that follow belong to
    // them. Paths through EventsDelivery reach the panel's delivery object from the same card.
    const std::vector<TVfhLayoutColumn> settings = VfhLayoutRows(kSettingsRows);
    // The form has one bar with one item and one grid, both bound to the panel class. The frame
    // and bar caption carry the {panel} mark, and the model name goes along as the last argument.
    // Designated initialisers must keep the order in which the fields are declared.
    VfhStoreLayout(client,
                   {.Frame = "{panel}",
                    .BarId = SettingsBar,
                    .BarCaption = "{panel}",
                    .Items = {{.Id = SettingsItem,
                               .IconClass = &TVfhDelvan::StaticClassInfo(),
                               .Caption = "Общие",
                               .Order = 0}},
                    .Grids = {{.Id = SettingsGrid,
                               .Class = &TVfhDelvan::StaticClassInfo(),
                               .Caption = "Общие",
                               .Behaviour = 1,
                               .Columns = settings}}},
                   panel);
}

} // namespace Vek
