/*
 * Turns a family's presentation record P into stored layouts (bars, pages, card and table columns,
 * unit-list views) and into the live forms that open on them. The tables are written as short
 * TLine rows; Lines and ViewColumns drop the rows a family does not show and widen the rest into
 * layout columns, which the storing helpers then write under the ids of P::Ids. The form
 * constructors and the two form rules at the end name the same id fields, and that shared
 * numbering is what ties a form to its layout. So layouts have to be stored before a form can open
 * on them, and an id changed in one place must change in the other. The sensor form alone adds
 * live behaviour: a tool that edits the domain store and follows the sensor's changes.
 */
#pragma once
// Definitions of the radio panels' forms and their stored layouts; a family
// includes this in one source file and instantiates the shapes for its
// presentation record (VFH_RADIO_FORMS_INSTANTIATE).
#include <memory>
#include <type_traits>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Native/Conventional/Application/Panels.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/PanelFormsImpl.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"
#include "Native/Conventional/Presentation/So/RadioPanelForms.h"
#include "Native/Conventional/Presentation/So/WirelessFormsImpl.h"
#include "Native/Conventional/Presentation/So/FormParts.h"

namespace Vek {

namespace RadioFormsDetail {

using PanelFormsDetail::Of;

// A card line or table column: its place, expression (nil: a section
// heading), caption (nil: the attribute's), view and width.
struct TLine {
    // The tables below fill these fields by position, so their order here is part of every table.
    // A card keeps Col at 0 and counts Row downwards; a list keeps Row at 0 and counts Col. The
    // numbers may leave gaps, as the zone list's columns 0, 1 and 3 do.
    std::int32_t Col, Row;
    // Nil is for cards built by Lines, which replaces it; ViewColumns passes the pointer on as it
    // is, so a line of a unit list needs a path.
    const char* Path;
    const char* Caption = nullptr;
    std::uint8_t View = 0;
    // Left at 0 by the cards. In the fuller tables the widths are shares that add up to 100, for
    // instance 10, 40 and 50 in a group's zone list.
    std::int32_t Width = 0;
    // Shown only by the families whose lists show the devices' details.
    bool Detail = false;
};
// Unscoped with a one-byte base, so that a name can stand directly in the View place of a TLine's
// braces without a cast.
enum : std::uint8_t { Icon = 2, Password = 6, IpAddress = 7 };

// The lines the family shows; the first one with SortingIndex 0 when sorted.
inline std::vector<TVfhLayoutColumn> Lines(std::initializer_list<TLine> lines, bool details = true,
                                           bool sorted = false)
{
    // Dropped lines leave no trace but a gap: the kept ones hold their own Row and Col. An output
    // card without its two detail lines has rows 0, 1, 2, 4, 5, 6, 8 and 9.
    std::vector<TVfhLayoutColumn> columns;
    for (const TLine& l : lines) {
        // With the default of details = true the Detail mark has no effect, so a table that marks
        // lines must also pass the family's flag.
        if (l.Detail && !details) continue;
        // The emptiness of the vector is read before the push, so the sorting index 0 goes to the
        // first line that is kept, not the first one written: if a leading detail line were
        // dropped, the next line would take the 0. The others get -1. A heading's nil path becomes
        // an empty expression here, which keeps a null pointer out of the column.
        columns.push_back({.Expression = l.Path ? l.Path : "",
                           .Row = l.Row,
                           .Col = l.Col,
                           .Caption = l.Caption,
                           .ViewType = l.View,
                           .Width = l.Width,
                           .SortingIndex = sorted && columns.empty() ? 0 : -1});
    }
    return columns;
}

// The same as a unit list's columns (the list sorts by its first).
inline std::vector<TVfhLayoutViewColumn> ViewColumns(std::initializer_list<TLine> lines, bool details)
{
    // Filters as Lines does, but sets no sorting index, so the order of the lines in the table
    // matters: the one that ends up first is what the list sorts by.
    std::vector<TVfhLayoutViewColumn> columns;
    for (const TLine& l : lines)
        if (!l.Detail || details)
            columns.push_back({.Expression = l.Path,
                               .Width = l.Width,
                               .Caption = l.Caption,
                               .Col = l.Col,
                               .Row = l.Row,
                               .ViewType = l.View});
    return columns;
}

// True when the family's model declares the type. It has to be asked through a template parameter,
// where a missing type makes the requires expression false instead of stopping the compilation.
// Code that names the module class stands behind if constexpr on this value, so a family without
// the module never has that name looked up.
template <class P>
constexpr bool HasModules = requires { typename P::Model::ExpansionVesprin; };

} // namespace RadioFormsDetail

// ---------------------------------------------------------------------------
// Output

template <class P>
TVfhRadioSoFormOutputT<P>::TVfhRadioSoFormOutputT(TVpsFormManager& manager, std::uint8_t mode,
                                                        TObject* instance, const TIds& ids)
    : Shape(manager, mode, instance,
            {ids.Bar, ids.GeneralItem, ids.GroupsItem, ids.TroublesItem, ids.ZonesItem, ids.GeneralGrid,
             ids.GroupsGrid, ids.TroublesGrid, ids.ZonesGrid})
{
}

// Only the card is described here; the bar, the pages and the reaction lists come from the shape's
// StoreLayout, which is handed the card ready made.
template <class P>
void TVfhRadioSoFormOutputT<P>::Store(TVfcStorageAbstractClient& client, const TIds& ids,
                                         const std::string& panel)
{
    using namespace RadioFormsDetail;
    // The expressions double as keys: TVfhRadioOutputFormRules::SetCardLines finds the lines to
    // show or hide by the same text, so an expression changed here must change there. Both detail
    // lines depend on P::OutputGroups, the flag under which SetCardLines touches them, so it does
    // not ask for a line that was never stored.
    std::vector<TVfhLayoutColumn> card = Lines({{0, 0, "$.[Name]"},
                                                {0, 1, "$.[ReactionType]"},
                                                {0, 2, "$.[Duration]"},
                                                {0, 3, "$.[Inversed]", nullptr, 0, 0, true},
                                                {0, 4, "$.[SignalType]"},
                                                {0, 5, "$.[AllowUserEditing]"},
                                                {0, 6, "$.[ReactionTroublesType]"},
                                                {0, 7, "$.[ReactionGroupsType]", nullptr, 0, 0, true},
                                                {0, 8, "$.[ReactionZonesType]"},
                                                {0, 9, "$.[Device]", "Модуль"}},
                                               P::OutputGroups);
    // The nine ids stand in the same order as in the constructor. They are all plain integers, so
    // two of them swapped would still compile and would join a page to the wrong grid.
    Shape::StoreLayout(client,
                       {ids.Bar, ids.GeneralItem, ids.GroupsItem, ids.TroublesItem, ids.ZonesItem, ids.GeneralGrid,
                        ids.GroupsGrid, ids.TroublesGrid, ids.ZonesGrid},
                       panel, card, 3);
}

// ---------------------------------------------------------------------------
// Group

template <class P>
TVfhRadioSoFormGroupT<P>::TVfhRadioSoFormGroupT(TVpsFormManager& manager, std::uint8_t mode,
                                                      TObject* instance, const TIds& ids)
    : TVfhPanelSoFormGroupT<typename P::Model>(
          manager, mode, instance,
          {ids.Bar, ids.GeneralItem, ids.MastersItem, ids.ZonesItem, ids.GeneralGrid, ids.MastersGrid, ids.ZonesGrid})
{
}

// The layout is assembled as one value and stored once at the end. A family without group links
// stores one page and two grids; one with them stores three of each.
template <class P>
void TVfhRadioSoFormGroupT<P>::Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel)
{
    using namespace RadioFormsDetail;
    using F = typename P::Model;
    // The account line is the card's one detail line and follows P::GroupLinks. In the masters
    // grid's filter the left side is the linkage's own Slave and the right side a parameter of the
    // form, so the list holds the linkages in which the shown group is the slave.
    TVfhLayoutForm form{
        .Frame = "Раздел {panel}",
        .BarId = ids.Bar,
        .BarCaption = "Раздел",
        .Items = {{.Id = ids.GeneralItem, .IconClass = Of<typename F::Group>(), .Caption = "Общие", .Order = 0}},
        .Grids = {{.Id = ids.GeneralGrid,
                   .Class = Of<typename F::Group>(),
                   .Caption = "Общие",
                   .Behaviour = 1,
                   .Columns = Lines({{0, 0, "$.[Name]"},
                                     {0, 1, "$.[Account]", nullptr, 0, 0, true},
                                     {0, 2, "$.[EnterTimeout]"},
                                     {0, 3, "$.[ExitTimeout]"},
                                     {0, 4, "$.[FireDelayedZoneTimeout]"}},
                                    P::GroupLinks)},
                  // Stored where no form shows it too: a stored layout a
                  // user changed stays the same for every radio family.
                  {.Id = ids.MastersGrid,
                   .Class = Of<typename F::GroupsLinkage>(),
                   .Caption = "Назначение ведущего раздела",
                   .Filter = "$.[Slave] = @[Slave]",
                   .Columns = VfhLayoutAssociation("$.[Master]")}}};
    // The masters grid is in the form already, so here it gains just its page; the zones need both
    // a page and a grid. Without this branch neither page is stored.
    if constexpr (P::GroupLinks) {
        form.Items.push_back({.Id = ids.MastersItem,
                              .IconClass = Of<typename F::GroupsLinkage>(),
                              .Caption = "Назначение ведущего раздела",
                              .Order = 1});
        // Order 2 puts the zones after the general page (0) and the masters (1).
        form.Items.push_back({.Id = ids.ZonesItem, .IconClass = Of<typename F::Zone>(), .Caption = "Зоны", .Order = 2});
        form.Grids.push_back({.Id = ids.ZonesGrid,
                              .Class = Of<typename F::Zone>(),
                              .Caption = "Зона",
                              .Filter = "$.[Group] = @[Group]",
                              .Columns = Lines({{0, 0, "$.[Id]", nullptr, 0, 10},
                                                {1, 0, "$.[Name]", nullptr, 0, 40},
                                                {3, 0, "$.[ZoneType]", nullptr, 0, 50}},
                                               true, true)});
    }
    // Has to follow the pushes above, since the layout is stored as it stands at this call.
    VfhStoreLayout(client, form, panel);
}

// ---------------------------------------------------------------------------
// Zone

template <class P>
void TVfhRadioSoFormZoneT<P>::Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel)
{
    // The work is the base shape's; this wrapper fixes its last argument for the radio families
    // and gives the zone form the same Store signature (client, ids, panel) as the other forms
    // here.
    TVfhPanelSoFormZoneT<typename P::Model>::StoreLayout(client, ids, panel, false);
}

// ---------------------------------------------------------------------------
// Users

template <class P>
TVfhRadioSoFormUserCodeOnlyT<P>::TVfhRadioSoFormUserCodeOnlyT(TVpsFormManager& manager, std::uint8_t mode,
                                                                    TObject* instance, const TIds& ids)
    : TVfhNativeSoForm(manager, instance, mode, ids.Bar, ids.Item, ids.Grid)
{
    // This checks the class and not the user's number: an ordinary user would pass as well. Which
    // users get this card is decided in VfhRadioFormFor.
    VFC_ASSERT(Instance() && Instance()->template Is<typename P::Model::User>());
}

// The layout is made for the model's User class, the class of the full user card too, so it is the
// separate TCodeUser ids that keep the two cards apart.
template <class P>
void TVfhRadioSoFormUserCodeOnlyT<P>::Store(TVfcStorageAbstractClient& client, const TIds& ids,
                                               const std::string& panel)
{
    // Bar, page, grid is the order the constructor passes to the base form as well.
    VfhPanelStoreCodeUserLayout(client, &P::Model::User::StaticClassInfo(), ids.Bar, ids.Item, ids.Grid, panel);
}

// ---------------------------------------------------------------------------
// Sensor

template <class P>
TVfhRadioSoFormSensorT<P>::TVfhRadioSoFormSensorT(TVpsFormManager& manager, std::int32_t gridId,
                                                        std::int32_t itemId, std::int32_t barId, std::uint8_t mode,
                                                        TObject* instance)
    : TVfhNativeSoForm(manager, instance, mode, barId, itemId, gridId)
{
    // In view mode no tool is made and FClearZone stays nil, which UpdateTool takes into account.
    // Forms opened through VfhRadioFormFor are in immediate edit mode and so have the tool. The
    // group and the button are held as plain pointers and are not deleted by this class.
    if (mode != ModeView) {
        auto* tools = new TVpsToolGroup(Section());
        FClearZone = new TVpsToolButton(
            *tools, "Отменить зону",
            Application()->ResourceIconManager().GetIcon("Vek.PresentationServer.Forms.Common.ToolButtonRemoveAlt",
                                                         false),
            "Отменить привязку датчика к зоне", 0, true);
        // The handler is bound to this form, so the button's click reaches ClearZone with the
        // form's own instance.
        FClearZone->OnClick = TVpsNotifyEvent::template Bind<&TVfhRadioSoFormSensorT::ClearZone>(this);
    }
    // The sensor lives in the domain store, while the button belongs to the presentation store, so
    // the subscription is made on the domain client. It is made in view mode too, where the
    // handler finds no button and does nothing.
    VpsSubscribeInstance(*Application()->DomainClient(), Instance(), vfcInstanceChanged, 3,
                         TVfcNotificationHandler::template Bind<&TVfhRadioSoFormSensorT::OnSensorChanged>(this),
                         FSensorChanged);
    // No notification has come yet at this point, so the button's first state has to be set by
    // hand; without this call a sensor with no zone would keep whatever state the button was built
    // with until its next change.
    UpdateTool();
}

// Changes the sensor and leaves the button alone. The change comes back through the subscription:
// SetZone, then OnSensorChanged, then UpdateTool, which disables the tool. A zone cleared
// elsewhere takes the same way, so the button follows the data and not the click.
template <class P>
void TVfhRadioSoFormSensorT<P>::ClearZone(TObject*)
{
    // The cast gives nil for a missing instance as well as for one of another class, so the next
    // line covers both.
    auto* sensor = dynamic_cast<typename P::Model::SensorWireless*>(Instance());
    // A sensor without a zone is left alone, and no transaction is opened for a change that would
    // alter nothing.
    if (!sensor || !sensor->Zone) return;
    TVfcStorageAbstractClient* client = Application()->DomainClient();
    // The zone is cleared through the setter, with the client whose transaction is open, and not
    // by writing the field.
    VfcInTransaction(*client, [&] { sensor->SetZone(client, nullptr); });
}

// Brings the button in line with the sensor's present zone: enabled with a zone, disabled with
// none. It depends on nothing but the current state, so it may be called at any time and any
// number of times.
template <class P>
void TVfhRadioSoFormSensorT<P>::UpdateTool()
{
    auto* sensor = dynamic_cast<typename P::Model::SensorWireless*>(Instance());
    // The button is nil in view mode and again once ReleaseContent has run, so a call that comes
    // late ends here.
    if (!FClearZone || !sensor) return;
    // The button is an object of the presentation store, so its change needs a transaction there;
    // the one that changed the sensor belongs to the domain client and does not cover it.
    VfcInTransaction(PresentationClient(), [&] { FClearZone->SetDisabled(sensor->Zone == nullptr); });
}

// Neither argument is used: whatever attribute changed, the zone is simply read again. A change of
// the sensor's serial number, say, just sets the same button state once more.
template <class P>
void TVfhRadioSoFormSensorT<P>::OnSensorChanged(TObject*, const TVfcNotification&)
{
    UpdateTool();
}

// Undoes the constructor's work from the outside in: first the subscription, then the button
// pointer, and the base's content last. In another order a sensor change could still reach
// UpdateTool with a pointer to a button the base had already released.
template <class P>
void TVfhRadioSoFormSensorT<P>::ReleaseContent()
{
    // The application or its domain client may be nil by now, and both are needed to unsubscribe,
    // so each is tested before use.
    if (Application() && Application()->DomainClient())
        VfcUnsubscribe(FSensorChanged, Application()->DomainClient());
    // Clearing the pointer also makes UpdateTool and callers of ClearZoneButton see that there is
    // no tool any more.
    FClearZone = nullptr;
    TVfhNativeSoForm::ReleaseContent();
}

// ---------------------------------------------------------------------------
// Layouts without a form class of their own

template <class P>
void VfhRadioStoreExpansionLayouts(TVfcStorageAbstractClient& client, const std::string& panel)
{
    using namespace RadioFormsDetail;
    using F = typename P::Model;
    // P::Ids is a static constant of the record, so references into it stay valid for the whole
    // call. One bar and one page serve all the device cards; what differs between devices is the
    // grid id that VfhRadioFormFor picks.
    const TVfhRadioFormIds::TExpansion& ids = P::Ids.Expansion;
    // The keypads' cards; a family with keypad groups closes them with the
    // groups' list kind.
    const std::vector<TVfhLayoutColumn> corvand = WirelessFormsDetail::KeypadCard(true, P::Ids.Keyboard.Bar != 0);
    // The two keypad cards differ in the first argument alone. The second asks whether the family
    // has a keypad form, by the same test on the bar's id that VfhRadioStoreKeyboardLayout makes.
    const std::vector<TVfhLayoutColumn> mildrew = WirelessFormsDetail::KeypadCard(false, P::Ids.Keyboard.Bar != 0);
    // Five grids are stored for every family: the generic card, the repeater, the two keypads and
    // the sensor. The generic card is the one for a device class without a grid of its own, so it
    // keeps to the serial number and the firmware version. Paths such as $.[Communicator].[Signal]
    // go through a part of the device to that part's attribute.
    TVfhLayoutForm form{
        .Frame = "Модуль расширения {panel}",
        .BarId = ids.Bar,
        .BarCaption = "Модуль расширения",
        .Items = {{.Id = ids.Item, .IconClass = Of<typename F::Expansion>(), .Caption = "Общие", .Order = 0}},
        .Grids = {{.Id = ids.Grid,
                   .Class = Of<typename F::Expansion>(),
                   .Caption = "Модуль расширения",
                   .Behaviour = 1,
                   .Columns = Lines({{0, 1, "$.[Serial]"}, {0, 2, "$.[FirmwareVersion]"}})},
                  {.Id = ids.TransmitterGrid,
                   .Class = Of<typename F::Transmitter>(),
                   .Caption = "{class}",
                   .Behaviour = 1,
                   .Columns = Lines({{0, 0, "$.[Id]"},
                                     {0, 1, "$.[Serial]"},
                                     {0, 2, "$.[FirmwareVersion]"},
                                     {0, 7, "$.[Communicator].[Signal]"},
                                     {0, 8, "$.[Communicator].[Noise]"}}),
                   .Frame = "{class} {panel}"},
                  {.Id = ids.CorvandGrid,
                   .Class = Of<typename F::KeyboardCorvand>(),
                   .Caption = "{class}",
                   .Behaviour = 1,
                   .Columns = corvand,
                   .Frame = "{class} {panel}"},
                  {.Id = ids.MildrewGrid,
                   .Class = Of<typename F::KeyboardMildrew>(),
                   .Caption = "{class}",
                   .Behaviour = 1,
                   .Columns = mildrew,
                   .Frame = "{class} {panel}"},
                  {.Id = ids.SensorGrid,
                   .Class = Of<typename F::SensorWireless>(),
                   .Caption = "Общие",
                   .Behaviour = 1,
                   .Columns = Lines({{0, 0, "$.[Id]"},
                                     {0, 1, "$.[TypeCaption]"},
                                     {0, 2, "$.[Serial]"},
                                     {0, 3, "$.[Zone]"},
                                     {0, 5, "$.[FirmwareVersion]"},
                                     {0, 8, "$.[Battery].[Voltage]", "Напряжение батареи"},
                                     {0, 9, "$.[Communicator].[Signal]"},
                                     {0, 10, "$.[Communicator].[Noise]"}}),
                   .Frame = "{class} {panel}"}}};
    // A sixth grid where the model has the module class. Row 10 has a nil path and is therefore a
    // heading, and the address lines in rows 11 to 14 stand under it. The push has to come before
    // the layout is stored below.
    if constexpr (HasModules<P>)
        form.Grids.push_back({.Id = ids.ModuleGrid,
                              .Class = Of<typename F::ExpansionVesprin>(),
                              .Caption = "{class}",
                              .Behaviour = 1,
                              .Columns = Lines({{0, 0, "$.[Id]"},
                                                {0, 1, "$.[Serial]"},
                                                {0, 2, "$.[FirmwareVersion]"},
                                                {0, 10, nullptr, "Настройки Ethernet"},
                                                {0, 11, "$.[IPAddress]", nullptr, IpAddress},
                                                {0, 12, "$.[IPMask]", nullptr, IpAddress},
                                                {0, 13, "$.[Gateway]", nullptr, IpAddress},
                                                {0, 14, "$.[DNS]", nullptr, IpAddress}}),
                              .Frame = "{class} {panel}"});
    VfhStoreLayout(client, form, panel);
}

// The keypad form's bar, pages and group list, where keypads have a form;
// its cards are the expansion bar's.
template <class P>
void VfhRadioStoreKeyboardLayout(TVfcStorageAbstractClient& client, const std::string& panel)
{
    using namespace RadioFormsDetail;
    using F = typename P::Model;
    // A bar id of 0 means that the family has no keypad form; its keypads then open on the
    // expansion bar.
    const TVfhRadioFormIds::TKeyboard& ids = P::Ids.Keyboard;
    // This is an ordinary test and not an if constexpr: the code below it is compiled for every
    // family, so each model must have the Keyboard and KeyboardGroup classes even when nothing is
    // stored for them.
    if (!ids.Bar) return;
    // Two pages but a single grid: the general page has none here, because the form rule hands
    // S::Keyboard the CorvandGrid or MildrewGrid id of the expansion layout. The filter keeps the
    // group list to the links of the keypad shown.
    VfhStoreLayout(client,
                   {.Frame = "Клавиатура {panel}",
                    .BarId = ids.Bar,
                    .BarCaption = "Клавиатура",
                    .Items = {{.Id = ids.GeneralItem, .IconClass = Of<typename F::Keyboard>(), .Caption = "Общие",
                               .Order = 0},
                              {.Id = ids.GroupsItem,
                               .IconClass = Of<typename F::Keyboard>(),
                               .Caption = "Назначение в группы",
                               .Order = 1}},
                    .Grids = {{.Id = ids.GroupsGrid,
                               .Class = Of<typename F::KeyboardGroup>(),
                               .Caption = "Назначение в группы",
                               .Filter = "$.[Keyboard] = @[Keyboard]",
                               .Columns = VfhLayoutAssociation("$.[Group]")}}},
                   panel);
}

// Stores the card that VfhRadioFormById opens for folder 18, under the same bar, page and grid
// ids.
template <class P>
void VfhRadioStoreSettingsLayout(TVfcStorageAbstractClient& client, const std::string& panel)
{
    using namespace RadioFormsDetail;
    using F = typename P::Model;
    const TVfhRadioFormIds::TSettings& ids = P::Ids.Settings;
    VfhStoreLayout(
        client,
        {.Frame = "{panel}",
         .BarId = ids.Bar,
         .BarCaption = "Системные настройки",
         .Items = {{.Id = ids.Item, .IconClass = Of<typename F::Panel>(), .Caption = "Системные настройки", .Order = 0}},
         .Grids = {{.Id = ids.Grid,
                    .Class = Of<typename F::Panel>(),
                    .Caption = "Системные настройки",
                    .Behaviour = 1,
                    .Columns = Lines({{0, 0, "$.[Account]", VfhAccountLineCaption},
                                      {0, 1, "$.[FullExitTimeout]"},
                                      {0, 2, "$.[FastExitAllowed]"},
                                      {0, 3, "$.[SystemEventCounterEnabled]"},
                                      {0, 4, "$.[CodePage]", VfhCodePageRowCaption},
                                      {0, 6, "$.[RestoreEventsOnAlarmCancelEnabled]"},
                                      {0, 7, "$.[ArmConfirmationType]"},
                                      {0, 8, "$.[ArmConfirmationOutput]"},
                                      {0, 9, "$.[RearmAfterRemoteControlDisarm]"},
                                      {0, 10, "$.[NearAlarmEventEnabled]"},
                                      {0, 11, "$.[Ac220LossTimeout]"},
                                      {0, 12, "$.[KeyboardAlarmSoundDuration]"},
                                      {0, 13, "$.[SensorTroublesSendDelay]"},
                                      {0, 14, "$.[CancelAlarmAutomatically]"},
                                      {0, 15, "$.[ArmGroupByCall]"},
                                      {0, 16, "$.[TriggerOutputByCall]"},
                                      {0, 20, nullptr, "Настройки SMS пользователей"},
                                      {0, 21, "$.[SmsEnabled]"},
                                      {0, 22, "$.[SmsLanguage]"},
                                      {0, 23, "$.[RemoteUserCode]"},
                                      {0, 24, "$.[SmsDisarmProtected]"},
                                      {0, 25, "$.[SmsDailyLimit]"},
                                      {0, 30, nullptr, "Счетчики событий"},
                                      {0, 31, "$.[EventOverflowCounter]"},
                                      {0, 32, "$.[SystemEventCounterResetTime]"},
                                      {0, 33, "$.[AlarmEventCounterResetTime]"},
                                      {0, 40, nullptr, "Автоскачивание микропрограммы"},
                                      {0, 42, "$.[FirmwareUpdateUrl]"}})}}},
        panel);
}

// Collects the views of all the folders in one vector and stores them with a single call at the
// end.
template <class P>
void VfhRadioStoreViews(TVfcStorageAbstractClient& client)
{
    using namespace RadioFormsDetail;
    using F = typename P::Model;
    const TVfhRadioFormIds::TViews& ids = P::Ids.Views;
    // The flag that decides on the detail lines is P::DeviceDetails unless a view passes its own.
    // The groups' view does: its one detail line is the account, which follows P::GroupLinks as on
    // the group's card.
    auto view = [&](std::int32_t id, const ClassInfo* cls, const char* caption, std::initializer_list<TLine> lines,
                    bool shown = P::DeviceDetails) {
        // The lines are copied into columns during the call. That matters because a braced list
        // written as an argument is gone once the statement around the call ends.
        return TVfhLayoutView{.Id = id, .Class = cls, .Caption = caption, .Columns = ViewColumns(lines, shown)};
    };
    // Shared by the repeaters and, where there are any, the Ethernet modules, so the two lists
    // cannot drift apart. As a named list it lives until the function ends, long enough for both
    // uses. None of its lines is a detail line, so the flag makes no difference to it.
    const std::initializer_list<TLine> repeaters = {{0, 0, "$.[Id]", nullptr, 0, 10},
                                                    {2, 0, "$.[Serial]", nullptr, 0, 40},
                                                    {3, 0, "$.[FirmwareVersion]", nullptr, 0, 10},
                                                    {4, 0, "$.[Power].[State].[Icon]", "БП 220В", Icon, 10},
                                                    {5, 0, "$.[Battery].[State].[Icon]", "Аккумулятор", Icon, 10},
                                                    {6, 0, "$.[Tamper].[State].[Icon]", "Тампер", Icon, 10},
                                                    {10, 0, "$.[Communicator].[State].[Icon]", "Уровень сигнала",
                                                     Icon, 10}};
    // Dropping detail lines leaves the other columns at their places: without details the sensors'
    // list starts with columns 0, 3 and 4, without group links the groups' list has 0, 1, 3 and 4.
    std::vector<TVfhLayoutView> views{
        view(ids.Groups, Of<typename F::Group>(), "Разделы (группы)",
             {{0, 0, "$.[Id]", nullptr, 0, 5},
              {1, 0, "$.[Name]", nullptr, 0, 20},
              {2, 0, "$.[Account]", nullptr, 0, 0, true},
              {3, 0, "$.[EnterTimeout]"},
              {4, 0, "$.[ExitTimeout]"}},
             P::GroupLinks),
        view(ids.Zones, Of<typename F::Zone>(), "Зоны",
             {{0, 0, "$.[Id]", nullptr, 0, 10},
              {1, 0, "$.[Name]", nullptr, 0, 30},
              {2, 0, "$.[Group].[Id]", "Раздел", 0, 10},
              {3, 0, "$.[ZoneType]", nullptr, 0, 50}}),
        view(ids.Outputs, Of<typename F::Output>(), "Выходы",
             {{0, 0, "$.[LogicalId]", nullptr, 0, 10},
              {1, 0, "$.[Device]", "Модуль", 0, 20},
              {2, 0, "$.[Caption]", "Маркировка", 0, 10},
              {3, 0, "$.[Name]", nullptr, 0, 20},
              {4, 0, "$.[ReactionType]", nullptr, 0, 20},
              {5, 0, "$.[Description]", nullptr, 0, 20}}),
        view(ids.Sensors, Of<typename F::SensorWireless>(), "Датчики",
             {{0, 0, "$.[Id]", nullptr, 0, 5},
              {1, 0, "$.[TypeCaption]", nullptr, 0, 15, true},
              {2, 0, "$.[Serial]", nullptr, 0, 30, true},
              {3, 0, "$.[Zone]", nullptr, 0, 10},
              {4, 0, "$.[FirmwareVersion]", nullptr, 0, 10},
              {5, 0, "$.[Battery].[State].[Icon]", "Батарея", Icon, 10},
              {6, 0, "$.[Tamper].[State].[Icon]", "Тампер", Icon, 10},
              {10, 0, "$.[Communicator].[State].[Icon]", "Уровень сигнала", Icon, 10}}),
        view(ids.Pendants, Of<typename F::Pendant>(), "Брелоки",
             {{0, 0, "$.[Id]", nullptr, 0, 10},
              {1, 0, "$.[TypeCaption]", nullptr, 0, 20, true},
              {2, 0, "$.[Serial]", nullptr, 0, 30, true},
              {3, 0, "$.[FirmwareVersion]", nullptr, 0, 10},
              {4, 0, "$.[PressedButton].[Id]", "Последнее нажатие", 0, 0},
              {5, 0, "$.[Battery].[State].[Icon]", "Батарея", Icon, 10},
              {10, 0, "$.[Communicator].[State].[Icon]", "Уровень сигнала", Icon, 10}}),
        view(ids.Keyboards, Of<typename F::Keyboard>(), "Модули расширения",
             {{0, 0, "$.[Id]", nullptr, 0, 10},
              {1, 0, "$.[Caption]", nullptr, 0, 20, true},
              {2, 0, "$.[Serial]", nullptr, 0, 20, true},
              {3, 0, "$.[FirmwareVersion]", nullptr, 0, 10},
              {4, 0, "$.[Battery].[State].[Icon]", "Батарея", Icon, 10},
              {6, 0, "$.[Tamper].[State].[Icon]", "Тампер", Icon, 10, true},
              {10, 0, "$.[Communicator].[State].[Icon]", "Уровень сигнала", Icon, 10}}),
        view(ids.Transmitters, Of<typename F::Transmitter>(), "Радиоретрансляторы", repeaters)};
    // The test must be made at compile time, since the model of a family without the module has no
    // ExpansionVesprin to name.
    if constexpr (HasModules<P>)
        views.push_back(view(ids.Modules, Of<typename F::ExpansionVesprin>(), "Ethernet модули", repeaters));
    // Every user, the remote and system users too (they open no form): the
    // code shows hidden where one is held, and the list's code tool clears it.
    views.push_back({.Id = ids.Users,
                     .Class = Of<typename F::User>(),
                     .Caption = "Пользователи и SMS информирование",
                     .Columns = VfhUserListColumns()});
    VfhStoreLayoutViews(client, views);
}

// Stores the tables of the state form, which VfhRadioFormById opens for folder 20 in view mode:
// one for the panel itself and one for each kind of radio device.
template <class P>
void VfhRadioStoreStates(TVfcStorageAbstractClient& client, const std::string& panel)
{
    using namespace RadioFormsDetail;
    using F = typename P::Model;
    const TVfhRadioFormIds::TStates& ids = P::Ids.States;
    // A compile-time constant, used by the grid helper to drop detail lines and once more below to
    // choose a column width.
    constexpr bool details = P::DeviceDetails;
    // A page's frame caption is its caption and the panel's model name.
    auto grid = [&](std::int32_t id, const ClassInfo* cls, const char* caption, const char* frame,
                    std::initializer_list<TLine> lines) {
        // Makes a device table: the devices whose Master is the panel shown, ordered by number.
        // The first column kept is marked as the sorted one; in all four device tables that is the
        // number, which is not a detail line and so is there for every family.
        return TVfhLayoutGrid{.Id = id,
                              .Class = cls,
                              .Caption = caption,
                              .Filter = "$.[Master] = @[Device]",
                              .Order = "$.[Id]",
                              .Columns = Lines(lines, details, true),
                              .Frame = frame};
    };
    // The radio link's columns every device page ends with.
    auto battery = [](std::int32_t width) { return TLine{7, 0, "$.[Battery].[Voltage]", "Напряжение батареи", 0, width}; };
    // These shared lines are copied into the tables that list them, which gives a reading the same
    // place, caption and width on each page. Their column numbers, 5 to 9, fix the order from
    // tamper to noise, so a page's own columns stay below 5.
    const TLine signal{8, 0, "$.[Communicator].[State].[Icon]", "Уровень сигнала", Icon, 10};
    const TLine noise{9, 0, "$.[Communicator].[SignalNoiseText]", nullptr, 0, 10};
    // Not marked as a detail, so it shows for every family. The keypads' table therefore writes
    // out a tamper line of its own, with the mark set, instead of using this one.
    const TLine tamper{5, 0, "$.[Tamper].[State].[Icon]", "Тампер", Icon, 10};
    const TLine cell{6, 0, "$.[Battery].[State].[Icon]", "Батарея", Icon, 10};
    // The form has no pages and gives no bar id: it stores grids alone. The panel's table is
    // written out and does not use the helper, since it shows the panel itself and needs no filter
    // by master; its detail flag is fixed to true. With details the widths of each table add up to
    // 100, as in the sensors' 5 + 15 + 15 + 5 + 10 and five times 10, so a column made wider has
    // to take its room from another.
    TVfhLayoutForm form{
        .Frame = "{panel}",
        .Items = {},
        .Grids = {{.Id = ids.Panel,
                   .Class = Of<typename F::Panel>(),
                   .Caption = "{panel}",
                   .Columns = Lines({{0, 0, "$.[TypeCaption]", nullptr, 0, 20},
                                     {2, 0, "$.[Serial]", nullptr, 0, 15},
                                     {3, 0, "$.[FirmwareVersion]", nullptr, 0, 5},
                                     {4, 0, "$.[Power].[State].[Icon]", "БП 220В", Icon, 10},
                                     tamper,
                                     cell,
                                     battery(30)},
                                    true, true)},
                  grid(ids.Sensors, Of<typename F::SensorWireless>(), "Датчики", "Датчики {panel}",
                       {{0, 0, "$.[Id]", nullptr, 0, 5},
                        {1, 0, "$.[TypeCaption]", nullptr, 0, 15, true},
                        {2, 0, "$.[Serial]", nullptr, 0, 15, true},
                        {3, 0, "$.[FirmwareVersion]", nullptr, 0, 5},
                        {4, 0, "$.[Zone]", nullptr, 0, 10},
                        tamper,
                        cell,
                        battery(10),
                        signal,
                        noise}),
                  grid(ids.Pendants, Of<typename F::Pendant>(), "Брелок", "Брелок {panel}",
                       {{0, 0, "$.[Id]", nullptr, 0, 5},
                        {1, 0, "$.[TypeCaption]", nullptr, 0, 15, true},
                        {2, 0, "$.[Serial]", nullptr, 0, 15, true},
                        {3, 0, "$.[FirmwareVersion]", nullptr, 0, 15},
                        {4, 0, "$.[PressedButton].[Id]", "Последнее нажатие", 0, 10},
                        cell,
                        battery(10),
                        signal,
                        noise}),
                  // Without the caption and serial columns the firmware
                  // column takes their room.
                  grid(ids.Keyboards, Of<typename F::Keyboard>(), "Клавиатуры", "Клавиатуры {panel}",
                       {{0, 0, "$.[Id]", nullptr, 0, 5},
                        {1, 0, "$.[Caption]", nullptr, 0, 15, true},
                        {2, 0, "$.[Serial]", nullptr, 0, 15, true},
                        {3, 0, "$.[FirmwareVersion]", nullptr, 0, details ? 15 : 25},
                        {5, 0, "$.[Tamper].[State].[Icon]", "Тампер", Icon, 10, true},
                        cell,
                        battery(10),
                        signal,
                        noise}),
                  grid(ids.Transmitters, Of<typename F::Transmitter>(), "Радиоретрансляторы", "Радиоретрансляторы {panel}",
                       {{0, 0, "$.[Id]", nullptr, 0, 5},
                        {1, 0, "$.[Caption]", nullptr, 0, 15, true},
                        {2, 0, "$.[Serial]", nullptr, 0, 15, true},
                        {3, 0, "$.[FirmwareVersion]", nullptr, 0, 5},
                        {4, 0, "$.[Power].[State].[Icon]", "БП 220В", Icon, 10},
                        tamper,
                        cell,
                        battery(10),
                        signal,
                        noise})}};
    VfhStoreLayout(client, form, panel);
}

// ---------------------------------------------------------------------------
// Form rules

template <class P, class S>
TVpsForm* VfhRadioFormFor(TVpsFormManager& manager, TObject* instance)
{
    using F = typename P::Model;
    // Picks the form class and the grid for an object by a chain of class tests in which the first
    // match wins, so the order of the tests is part of the rule. The form is made with new and
    // returned as a plain pointer; nothing here keeps or deletes it.
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    const TVfhRadioFormIds& ids = P::Ids;
    // The instance is read at once, so the caller must not pass nil.
    const ClassInfo& cls = instance->GetClassInfo();
    // Compares the addresses of the class descriptions, so an object of a derived class does not
    // match. Is, used further down for devices and sensors, accepts derived classes too.
    auto exactly = [&]<class T>() { return &cls == &T::StaticClassInfo(); };

    // Stands ahead of the Expansion test, which ends in a generic card for whatever reaches it.
    if (exactly.template operator()<typename F::Pendant>()) return new typename S::RemoteControl(manager, mode, instance);
    // Compiled only for families whose S names a Keyboard form. It has to come before the
    // Expansion branch, which would otherwise return the plain card for a keypad. In the other
    // families keypads do fall through to that branch and get the same grid without the group
    // page.
    if constexpr (requires { typename S::Keyboard; }) {
        if (exactly.template operator()<typename F::KeyboardCorvand>())
            return new typename S::Keyboard(manager, ids.Expansion.CorvandGrid, mode, instance);
        // Both keypads use one form class and differ in the grid id it is given.
        if (exactly.template operator()<typename F::KeyboardMildrew>())
            return new typename S::Keyboard(manager, ids.Expansion.MildrewGrid, mode, instance);
    }
    // Every path through this branch returns, so a device never reaches the exact tests below it.
    if (instance->Is<typename F::Expansion>()) {
        const TVfhRadioFormIds::TExpansion& e = ids.Expansion;
        // Tested by kinship, so a derived sensor class also gets the form with the unbinding tool.
        // Mind the order of the ids: grid, page, bar here, but bar, page, grid for the plain form
        // below.
        if (instance->Is<typename F::SensorWireless>())
            return new typename S::Sensor(manager, e.SensorGrid, e.Item, e.Bar, mode, instance);
        // The generic card is the starting value, and since the tests are exact at most one of
        // them replaces it. A repeater ends with TransmitterGrid; a device of a class not named
        // here keeps e.Grid and still opens a card.
        std::int32_t grid = e.Grid;
        if (exactly.template operator()<typename F::KeyboardCorvand>()) grid = e.CorvandGrid;
        if (exactly.template operator()<typename F::KeyboardMildrew>()) grid = e.MildrewGrid;
        if (exactly.template operator()<typename F::Transmitter>()) grid = e.TransmitterGrid;
        // The outer test is made at compile time so that the module class is named only where the
        // model has it; the inner one looks at the object.
        if constexpr (RadioFormsDetail::HasModules<P>)
            if (exactly.template operator()<typename F::ExpansionVesprin>()) grid = e.ModuleGrid;
        return new TVfhNativeSoForm(manager, instance, mode, e.Bar, e.Item, grid);
    }
    if (exactly.template operator()<typename F::Group>()) return new typename S::Group(manager, mode, instance);
    if (exactly.template operator()<typename F::Output>()) return new typename S::Output(manager, mode, instance);
    if (exactly.template operator()<typename F::User>()) {
        using U = typename F::User;
        // The cast is sound because the exact class test has just passed.
        const std::int32_t id = static_cast<U*>(instance)->Id;
        // Comes before the comparison with Admin, so these two get no form whatever side of it
        // their numbers fall on.
        if (id == U::Remote || id == U::System) return nullptr;
        // Takes in every remaining number from Admin upwards. The pane tests expect it of users
        // 17, 18 and 19: a card with a single line and no delete tool. Lower numbers get the full
        // user form and keep its delete tool as it is.
        if (id >= U::Admin) {
            TVpsForm* form = new typename S::UserCodeOnly(manager, mode, instance);
            // The tool belongs to the form, so it can be hidden only after the form has been made.
            VfhSetDeleteToolHidden(*form, true);
            return form;
        }
        return new typename S::User(manager, mode, instance);
    }
    if (exactly.template operator()<typename F::Zone>()) return new typename S::Zone(manager, mode, instance);
    // An object of any other class opens nothing, so a new model class needs a line above before
    // it has a card.
    return nullptr;
}

// Picks the form by folder number where VfhRadioFormFor goes by class; here the object shown is
// the panel itself each time.
template <class P, class S>
TVpsForm* VfhRadioFormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    // Without a panel there is nothing to show, so every folder answers nil.
    if (!panel) return nullptr;
    switch (kind) {
    case 16:
        return new typename S::Communication(manager, TVpsForm::ModeEditImmediate, panel);
    // The braces are needed for the locals: a jump to the later cases may not pass over their
    // initialisation.
    case 18: {
        const TVfhRadioFormIds::TSettings& ids = P::Ids.Settings;
        TVpsForm* form =
            new TVfhNativeSoForm(manager, panel, TVpsForm::ModeEditImmediate, ids.Bar, ids.Item, ids.Grid);
        // The object on this card is the panel itself, so its delete tool would be aimed at the
        // whole panel.
        VfhSetDeleteToolHidden(*form, true);
        return form;
    }
    case 20:
        // The one form here opened for viewing; the communication and settings cards write edits
        // at once.
        return new typename S::State(manager, TVpsForm::ModeView, panel);
    default:
        // Folders that show a unit list rather than a card have no case here and end at this nil.
        return nullptr;
    }
}

// Every radio-panel form shape of a family, in the family's one source file.
#define VFH_RADIO_FORMS_INSTANTIATE(P)                                                                              \
    template class TVfhRadioSoFormGroupT<P>;                                                                        \
    template class TVfhRadioSoFormOutputT<P>;                                                                       \
    template class TVfhRadioSoFormSensorT<P>;                                                                       \
    template class TVfhWirelessSoFormUserT<P::Model, true>;                                                         \
    template class TVfhRadioSoFormUserCodeOnlyT<P>;                                                                 \
    template class TVfhRadioSoFormZoneT<P>;

} // namespace Vek
