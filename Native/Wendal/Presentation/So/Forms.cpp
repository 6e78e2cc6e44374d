/*
 * Stores the window layouts of the Wendal panel through the storage client it is given: expansion
 * modules, the panel's own settings, code users and zones. Each layout ties a bar, its items and
 * its grids to ids, and each grid to a metadata class. A grid's columns name attributes by text
 * expressions such as "$.[Name]", so the compiler does not notice when a registered attribute is
 * renamed; the strings here must change with it. The four layouts do not use one another's
 * results.
 */
#include "Native/Wendal/Presentation/So/Forms.h"

#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Native/Conventional/Presentation/So/FormParts.h"

namespace Vek {

// The name is looked up by type id 262 in the device descriptors, so it is not repeated here as a
// literal.
std::string VfhWendalPanelModel()
{
    return std::string(GetDeviceDescriptor(TVfhWendalTraits::PanelTypeId).GetModelName());
}

void TVfhWendalSoForms::DefineConfigurations(TVfcStorageAbstractClient& client)
{
    const std::string panel = VfhWendalPanelModel();
    // Kalvet and Norvath modules share one bar and one item, whose icon is that of their parent
    // class; each kind has its own grid, bound to the derived class.
    VfhStoreLayout(client,
                   {.Frame = "Модуль расширения {panel}",
                    .BarId = ModuleBar,
                    .BarCaption = "Модуль расширения",
                    .Items = {{.Id = ModuleItem,
                               .IconClass = &TVfhWendalExpansion::StaticClassInfo(),
                               .Caption = "Общие"}},
                    .Grids = {{.Id = KalvetGrid,
                               .Class = &TVfhWendalExpansionKalvet::StaticClassInfo(),
                               .Caption = "{class}",
                               .Behaviour = 1,
                               .Columns = VfhPanelKalvetLines(),
                               .Frame = "{class} {panel}"},
                              {.Id = NorvathGrid,
                               .Class = &TVfhWendalExpansionNorvath::StaticClassInfo(),
                               .Caption = "Настройки GPRS",
                               .Behaviour = 1,
                               .Columns = VfhPanelNorvathLines(false),
                               .Frame = "Настройки GSM"}}},
                   panel);

    // Rows 1 to 10 stay free, as the layout has always had them.
    const std::vector<TVfhLayoutColumn> settings = {
        {.Expression = "$.[Account]", .Row = 0, .Caption = VfhAccountLineCaption},
        {.Expression = "$.[TestPeriodGsm]", .Row = 11},
        {.Expression = "", .Row = 12, .Caption = "Доставка тревожных извещений: Настройки GSM"},
        {.Expression = "$.[EventsDelivery].[AlarmEventStartedWithSms]", .Row = 13},
        {.Expression = "$.[EventsDelivery].[AlarmProtocol]", .Row = 14},
        {.Expression = "$.[EventsDelivery].[AlarmEventFinishedBySms]", .Row = 15},
        {.Expression = "", .Row = 16, .Caption = "Доставка нетревожных извещений: Настройки GSM"},
        {.Expression = "$.[EventsDelivery].[NonAlarmProtocol]", .Row = 17},
        {.Expression = "$.[EventsDelivery].[NonAlarmEventFinishedBySms]", .Row = 18},
    };
    // One grid bound to the panel class also reaches a second object:
    // "$.[EventsDelivery].[AlarmProtocol]" goes through the panel's EventsDelivery reference. Rows
    // 12 and 16 have an empty expression and only a caption, so they head rows 13 to 15 and 17 to
    // 18.
    VfhStoreLayout(client,
                   {.Frame = "{panel}",
                    .BarId = SettingsBar,
                    .BarCaption = "{panel}",
                    .Items = {{.Id = SettingsItem, .IconClass = &TVfhWendal::StaticClassInfo(), .Caption = "Общие"}},
                    .Grids = {{.Id = SettingsGrid,
                               .Class = &TVfhWendal::StaticClassInfo(),
                               .Caption = "Общие",
                               .Behaviour = 1,
                               .Columns = settings}}},
                   panel);

    // The columns of this form come from the shared helper; only the user class and the three ids
    // are Wendal's.
    VfhPanelStoreCodeUserLayout(client, &TVfhWendalUser::StaticClassInfo(), CodeUserBar, CodeUserItem, CodeUserGrid,
                                panel);

    // Unlike the settings grid, these lines give neither row numbers nor captions, only the
    // expressions in order.
    VfhStoreLayout(client,
                   {.Frame = "Зона {panel}",
                    .BarId = ZoneBar,
                    .BarCaption = "Зона",
                    .Items = {{.Id = ZoneItem, .IconClass = &TVfhWendalZone::StaticClassInfo(), .Caption = "Общие"}},
                    .Grids = {{.Id = ZoneGrid,
                               .Class = &TVfhWendalZone::StaticClassInfo(),
                               .Caption = "Общие",
                               .Behaviour = 1,
                               .Columns = VfhLayoutLines({"$.[Name]", "$.[ZoneType]"})}}},
                   panel);
}

} // namespace Vek
