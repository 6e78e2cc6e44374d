/*
 * Builds the radio panels' device windows in two stages joined by configuration ids. Each form's
 * Store first writes bars, items and grids into the configuration; a constructor later finds them
 * by the same ids and hosts cards, tables and association lists in them, so the layouts must be
 * stored before a form opens. Grids over dependent objects filter by a named variable that the
 * constructor supplies, and the name has to agree on both sides. The zone and keypad forms also
 * subscribe to their object to keep a page current, and drop the subscription before their content
 * is released.
 */
#pragma once
// Definitions of the radio panels' forms and their stored layouts; a family
// includes this in one source file and instantiates the shapes for its
// traits (VFH_WIRELESS_FORMS_INSTANTIATE).
#include <memory>
#include <vector>

#include "Frameworks/Application/Classes/AssociationEditors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Scripting/Expressions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Native/Conventional/Application/Panels.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/PanelFormsImpl.h"
#include "Native/Conventional/Presentation/So/WirelessForms.h"

namespace Vek {

namespace WirelessFormsDetail {

using PanelFormsDetail::MakeBar;
using PanelFormsDetail::Of;

// These are the only two values of the assignment type for which SetGroupsItem shows the groups
// page; 0 or 3, for example, hides it.
inline bool Listed(std::uint8_t selection) { return selection == 1 || selection == 2; }

// The groups of the keypad's panel, in number order, for its assignment.
template <class F>
class TKeyboardGroups : public TVfaEditorLookupAssociationItemInstance {
public:
    // The base receives the link class, the names of its two ends ("Keyboard" and "Group") and the
    // class of the candidates. The panel is read from Master once, here, so the keypad must
    // already belong to its panel when the form is built.
    TKeyboardGroups(TObject* client, TObject* keyboard)
        : TVfaEditorLookupAssociationItemInstance(client, keyboard, F::KeyboardGroup::StaticClassInfo(), "Keyboard",
                                                  "Group", F::Group::StaticClassInfo(), 1),
          FPanel(static_cast<typename F::Keyboard*>(keyboard)->Master)
    {
    }
    // The candidate class alone would let in the groups of another panel of the family in the same
    // store, so only those whose Device is the keypad's own panel pass. The cast relies on
    // F::Group being the candidate class given to the base.
    bool AcceptInstance(TObject* instance) override
    {
        return static_cast<typename F::Group*>(instance)->Device == FPanel;
    }
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override
    {
        // A target that holds no instance gets order 0 and so sorts ahead of groups with positive
        // numbers.
        TObject* instance = TVfcDataAccessorInstance::GetValue(target);
        return instance ? static_cast<TVfhNativeDeviceItem*>(instance)->Id : 0;
    }

private:
    TVfhNativeDevice* FPanel;
};

// The columns of a radio device's state table after its first ones: the
// icons and voltage at their columns, then the signal icon and its reading.
inline void AddStateColumns(std::vector<TVfhLayoutColumn>& columns, bool power, bool tamper, std::int32_t voltageWidth)
{
    // Column numbers are fixed, not counted: a device without a supply or a tamper leaves a gap
    // instead of shifting the rest, so the battery is at 6 in each table that uses this. A
    // caller's own columns must stay below 4, or may take 4 when power is false.
    if (power)
        columns.push_back({.Expression = "$.[Power].[State].[Icon]", .Col = 4, .Caption = "БП 220В", .ViewType = 2,
                           .Width = 10});
    if (tamper)
        columns.push_back({.Expression = "$.[Tamper].[State].[Icon]", .Col = 5, .Caption = "Тампер", .ViewType = 2,
                           .Width = 10});
    columns.push_back({.Expression = "$.[Battery].[State].[Icon]", .Col = 6, .Caption = "Батарея", .ViewType = 2,
                       .Width = 10});
    columns.push_back({.Expression = "$.[Battery].[Voltage]", .Col = 7, .Caption = "Напряжение батареи",
                       .Width = voltageWidth});
}

inline void AddSignalColumns(std::vector<TVfhLayoutColumn>& columns)
{
    // Columns 8 and 9 come right after the last one of AddStateColumns, 7, so a table can use both
    // helpers without two columns claiming one number.
    columns.push_back({.Expression = "$.[Communicator].[State].[Icon]", .Col = 8, .Caption = "Уровень сигнала",
                       .ViewType = 2, .Width = 10});
    columns.push_back({.Expression = "$.[Communicator].[SignalNoiseText]", .Col = 9, .Width = 10});
}

// A keypad's card: the fire and panic buttons on the model that has them,
// the group assignment where the family's keypads have a groups page.
inline std::vector<TVfhLayoutColumn> KeypadCard(bool buttons, bool groups)
{
    std::vector<TVfhLayoutColumn> lines = {{.Expression = "$.[Id]", .Row = 0}, {.Expression = "$.[Serial]", .Row = 1}};
    // One counter numbers the lines from here on, so lines left out close up instead of leaving
    // gaps. With both flags set the three options take rows 3 to 5, the two buttons 6 and 7, the
    // timeout 8 and the group assignment 13; without the buttons the timeout moves up to 6 and the
    // assignment to 11.
    std::int32_t row = 3;
    for (const char* e : {"$.[ConnectionControlEnabled]", "$.[ExitBuzzerEnabled]", "$.[AlarmBuzzerEnabled]"})
        lines.push_back({.Expression = e, .Row = row++});
    if (buttons)
        for (const char* e : {"$.[ButtonFireEnabled]", "$.[ButtonPanicEnabled]"})
            lines.push_back({.Expression = e, .Row = row++});
    lines.push_back({.Expression = "$.[IndicationTimeout]", .Row = row++});
    lines.push_back({.Expression = "$.[FirmwareVersion]", .Row = row++});
    lines.push_back({.Expression = "$.[Battery].[Voltage]", .Row = row++, .Caption = "Напряжение батареи"});
    lines.push_back({.Expression = "$.[Communicator].[Signal]", .Row = row++});
    lines.push_back({.Expression = "$.[Communicator].[Noise]", .Row = row++});
    if (groups) lines.push_back({.Expression = "$.[GroupsAssignmentType]", .Row = row++});
    return lines;
}

} // namespace WirelessFormsDetail

// ---------------------------------------------------------------------------
// Output

template <class F>
void TVfhWirelessOutputFormRules<F>::SetCardLines(TVpsGridReport& card, const Output* output)
{
    // Each line below is set to shown or hidden on every call, so nothing is left over from an
    // earlier type or relay when the function runs again after an edit.
    const std::uint8_t type = output->ReactionType;
    const std::uint8_t category = F::ReactionClass(type);
    TVfhNativeDeviceItemRelay* relay = output->Relay;
    // An output without a relay leaves this null: the signal type is then shown and the inversion
    // is not. A relay on the output's own device, when that is no radio sensor, shows both lines.
    // A relay on a radio sensor hides the signal type, and the inversion too unless the sensor is
    // the output's own device.
    TVfhNativeDevice* relayDevice = relay ? relay->Device : nullptr;
    VfhSetCardLineVisible(card, "$.[Duration]", !F::ReactionUndescribed(type));
    VfhSetCardLineVisible(card, "$.[ReactionTroublesType]", category == 2);
    // Classes 1 and 3 show the groups line, with type 13 as the one exception. Class 3 shows the
    // zones line beside it, while class 2 shows only the troubles line of these three.
    VfhSetCardLineVisible(card, "$.[ReactionGroupsType]", (category == 1 || category == 3) && type != 13);
    VfhSetCardLineVisible(card, "$.[ReactionZonesType]", category == 3);
    VfhSetCardLineVisible(card, "$.[SignalType]",
                          !relayDevice || !relayDevice->template Is<typename F::SensorWireless>());
    VfhSetCardLineVisible(card, "$.[Inversed]", relayDevice && relayDevice == output->Device);
}

// ---------------------------------------------------------------------------
// Users

template <class F, bool LogicalOutputs>
TVfhWirelessSoFormUserT<F, LogicalOutputs>::TVfhWirelessSoFormUserT(TVpsFormManager& manager, std::uint8_t mode,
                                                                    TObject* instance, const TIds& ids)
    : TVpsForm(manager, instance, mode)
{
    // The cast on the next line checks nothing, so the class has to be established before the
    // user's members are read.
    VFC_ASSERT(Instance() && Instance()->template Is<typename F::User>());
    auto* user = static_cast<typename F::User*>(Instance());
    TVpsApplication& application = *Application();
    TVpsExplorerBar* bar = WirelessFormsDetail::MakeBar(*this, ids.Bar);
    const bool readOnly = mode == ModeView;
    // The card is chosen once, by whether the user has a phone number object at this moment.
    // PhoneGrid holds the same lines as GeneralGrid plus the phone and SMS ones, and both are
    // stored for F::User, so the same object fits either.
    FCard = VfhHostCard(*bar, ids.GeneralItem, user->PhoneNumber ? ids.PhoneGrid : ids.GeneralGrid, user, readOnly);
    TVfcStorageAbstractClient* client = application.DomainClient();
    // "User" is the name that the filter of GroupsGrid reads as @[User], and "GroupsControlType"
    // is the attribute the card shows for the kind of control. Both are plain strings, so a change
    // of either name has to be made in Store as well.
    VfhHostAssociations(
        *bar, ids.GroupsItem, ids.GroupsGrid,
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationPanelT<F, vfhAssociationUserGroup>>(client,
                                                                                                               user),
        "GroupsControlType", "User", user, readOnly);
    // The outputs follow the same arrangement with their own link class and control attribute.
    // Whether an output is listed by Id or by LogicalId is settled in the stored columns, not
    // here.
    VfhHostAssociations(
        *bar, ids.OutputsItem, ids.OutputsGrid,
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationPanelT<F, vfhAssociationUserOutput>>(
            client, user),
        "OutputsControlType", "User", user, readOnly);
}

template <class F, bool LogicalOutputs>
void TVfhWirelessSoFormUserT<F, LogicalOutputs>::ReleaseContent()
{
    // The card belongs to the content that the base is about to release, so the pointer is dropped
    // first and Card() gives null afterwards instead of a dangling address.
    FCard = nullptr;
    TVpsForm::ReleaseContent();
}

// LogicalOutputs changes nothing but the number column of the outputs grid.
// VFH_WIRELESS_FORMS_INSTANTIATE covers the default, false; a family that wants true has to
// instantiate that form itself.
template <class F, bool LogicalOutputs>
void TVfhWirelessSoFormUserT<F, LogicalOutputs>::Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel)
{
    using PanelFormsDetail::Of;
    // One list feeds both cards, so a right added here appears on each of them and in the same
    // order.
    static constexpr const char* Rights[] = {
        "$.[AllowCommandMode]", "$.[AllowBurglaryAlarmCancel]", "$.[AllowFireAlarmCancel]", "$.[AllowZonesBypass]",
        "$.[AllowArm]",         "$.[AllowDisarm]",              "$.[AllowSystemAlarmCancel]"};
    std::vector<TVfhLayoutColumn> card = {{.Expression = "$.[Name]", .Row = 0},
                                          {.Expression = "$.[Code]", .Row = 1, .ViewType = 6},
                                          {.Expression = "$.[CardCode]", .Row = 2}};
    // On the card without a phone the seven rights stand in the second column, Col 1, at rows 0 to
    // 6, beside the name and codes in the first. The two control types follow in that column at
    // rows 10 and 11.
    std::int32_t row = 0;
    for (const char* e : Rights) card.push_back({.Expression = e, .Row = row++, .Col = 1});
    card.push_back({.Expression = "$.[GroupsControlType]", .Row = 10, .Col = 1});
    card.push_back({.Expression = "$.[OutputsControlType]", .Row = 11, .Col = 1});

    std::vector<TVfhLayoutColumn> phone = {{.Expression = "$.[Name]", .Row = 0},
                                           {.Expression = "$.[Code]", .Row = 1, .ViewType = 6},
                                           {.Expression = "$.[CardCode]", .Row = 2}};
    // The phone card keeps everything in one column. The eight phone lines take rows 4 to 11, the
    // heading of the rights stands at 20, the seven rights at 21 to 27, and the control types get
    // 28 and 29 from the running counter. Rows 12 to 19 are free, so a new phone line does not
    // disturb the rights.
    row = 4;
    for (const char* e :
         {"$.[PhoneNumber].[Number]", "$.[PhoneNumber].[AlarmCallBreak]", "$.[PhoneNumber].[SendEventsAlarmRestore]",
          "$.[PhoneNumber].[SendEventsArmDisarm]", "$.[PhoneNumber].[SendEventsSystem]",
          "$.[PhoneNumber].[SmsArmAllowed]", "$.[PhoneNumber].[SmsDisarmAllowed]",
          "$.[PhoneNumber].[SmsManagementAllowed]"})
        phone.push_back({.Expression = e, .Row = row++});
    phone.push_back({.Expression = "", .Row = 20, .Caption = "Права"});
    row = 21;
    for (const char* e : Rights) phone.push_back({.Expression = e, .Row = row++});
    phone.push_back({.Expression = "$.[GroupsControlType]", .Row = row++});
    phone.push_back({.Expression = "$.[OutputsControlType]", .Row = row++});

    // The ids given here are those the constructor hosts by. The groups and outputs grids list
    // link objects, not the groups and outputs themselves: each row is a UserGroupControl or
    // UserOutputControl whose User is the one opened, and its columns reach the far end by a path
    // such as $.[Output].[Id].
    VfhStoreLayout(
        client,
        {.Frame = "Хозорган {panel}",
         .BarId = ids.Bar,
         .BarCaption = "Хозорган",
         .Items = {{.Id = ids.GeneralItem, .IconClass = Of<typename F::User>(), .Caption = "Общие", .Order = 0},
                   {.Id = ids.GroupsItem,
                    .IconClass = Of<typename F::UserGroupControl>(),
                    .Caption = "Назначение раздела хозоргану",
                    .Order = 1,
                    .Collapsible = true},
                   {.Id = ids.OutputsItem,
                    .IconClass = Of<typename F::UserOutputControl>(),
                    .Caption = "Назначение выхода хозоргану",
                    .Order = 2,
                    .Collapsible = true}},
         .Grids = {{.Id = ids.GeneralGrid, .Class = Of<typename F::User>(), .Caption = "Общие", .Behaviour = 1,
                    .Columns = card},
                   {.Id = ids.PhoneGrid, .Class = Of<typename F::User>(), .Caption = "Общие", .Behaviour = 1,
                    .Columns = phone},
                   {.Id = ids.GroupsGrid,
                    .Class = Of<typename F::UserGroupControl>(),
                    .Caption = "Назначение раздела хозоргану",
                    .Filter = "$.[User] = @[User]",
                    .Columns = VfhLayoutAssociation("$.[Group]")},
                   {.Id = ids.OutputsGrid,
                    .Class = Of<typename F::UserOutputControl>(),
                    .Caption = "Назначение выхода хозоргану",
                    .Filter = "$.[User] = @[User]",
                    .Columns = {{.Expression = LogicalOutputs ? "$.[Output].[LogicalId]" : "$.[Output].[Id]",
                                 .Col = 0, .Width = 10, .SortingIndex = 0},
                                {.Expression = "$.[Output].[ExtendedCaption]", .Col = 1, .Width = 90}}}}},
        panel);
}

// ---------------------------------------------------------------------------
// Zone

template <class F>
TVfhWirelessSoFormZoneT<F>::TVfhWirelessSoFormZoneT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance,
                                                    const TIds& ids)
    : Base(manager, mode, instance, ids.Zone), FIds(ids)
{
    // The base constructor has built the zone's bar by now, which SetSensorItem needs. The page is
    // filled once by hand because the subscription made next is for changes that come later.
    SetSensorItem();
    VpsSubscribeInstance(*this->Application()->DomainClient(), this->Instance(), vfcInstanceChanged, 3,
                         TVfcNotificationHandler::template Bind<&TVfhWirelessSoFormZoneT::OnZoneChanged>(this),
                         FZoneChanged);
}

// Brings the sensor page in line with the zone's present input: it is either emptied and hidden,
// or filled with a new table of one row. The constructor and OnZoneChanged both use it, so it may
// run any number of times and must not depend on what the page held before.
template <class F>
void TVfhWirelessSoFormZoneT<F>::SetSensorItem()
{
    auto* zone = static_cast<typename F::Zone*>(this->Instance());
    // The page must be part of the stored bar, where Store adds it under this same id; the code
    // below uses the item on that condition.
    TVpsExplorerBarItem* item = this->ExplorerBar()->ItemControlByConfigurationId(FIds.SensorItem);
    // Cleared before the child is replaced, since the previous table goes with the replacement; in
    // the branch that hides the page it simply stays null, as SensorTable() promises.
    FSensorTable = nullptr;
    TVfhNativeDevice* device = zone->Input ? zone->Input->Device : nullptr;
    // Covers three cases alike: a zone without an input, an input without a device, and an input
    // on some device other than a radio sensor.
    if (!device || !device->template Is<typename F::SensorWireless>()) {
        item->SetChild(nullptr);
        item->SetHidden(true);
        return;
    }
    // The table is read-only whatever the form's mode is, so the sensor can be looked at from its
    // zone but not edited there.
    auto table = std::make_unique<TVpsGridReport>(*this->Application(), FIds.SensorGrid,
                                                  TVpsGrid::ReadOnly | TVpsGrid::StyledRows);
    table->Rows()->Add(device);
    // The address is taken before the move, because the item owns the table afterwards and the
    // unique_ptr here is left empty. FSensorTable only observes it.
    FSensorTable = table.get();
    item->SetChild(std::move(table));
    item->SetHidden(false);
}

template <class F>
void TVfhWirelessSoFormZoneT<F>::OnZoneChanged(TObject*, const TVfcNotification& notification)
{
    // The bar or the object can be gone once the content has been released, and SetSensorItem
    // needs both.
    if (!this->ExplorerBar() || !this->Instance()) return;
    // The sensor depends on the zone's Input alone. Without this test an edit of the zone's name,
    // for example, would throw the table away and build it again.
    if (!VfhAttributeChanged(*this->Application()->DomainClient(), this->Instance(), notification, "Input")) return;
    VfcInTransaction(this->PresentationClient(), [&] { SetSensorItem(); });
}

template <class F>
void TVfhWirelessSoFormZoneT<F>::ReleaseContent()
{
    // Unsubscribing goes through the domain client, hence the test for one. It comes before the
    // base releases its content, so that OnZoneChanged is not called for a bar that is being taken
    // down.
    if (this->Application() && this->Application()->DomainClient())
        VfcUnsubscribe(FZoneChanged, this->Application()->DomainClient());
    FSensorTable = nullptr;
    Base::ReleaseContent();
}

template <class F>
void TVfhWirelessSoFormZoneT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel)
{
    using PanelFormsDetail::Of;
    // Has to come first, because it stores the zone's bar that the search below looks for.
    Base::Store(client, ids.Zone, panel);
    std::vector<TVfhLayoutColumn> sensor = {
        {.Expression = "$.[Id]", .Col = 0, .Width = 5, .SortingIndex = 0},
        {.Expression = "$.[TypeId]", .Col = 1, .Width = 15},
        {.Expression = "$.[Serial]", .Col = 2, .Width = 30},
        {.Expression = "$.[FirmwareVersion]", .Col = 4, .Width = 10},
        {.Expression = "$.[Battery].[State].[Icon]", .Col = 5, .Caption = "Батарея", .ViewType = 2, .Width = 10},
        {.Expression = "$.[Tamper].[State].[Icon]", .Col = 6, .Caption = "Тампер", .ViewType = 2, .Width = 10},
        {.Expression = "$.[Communicator].[State].[Icon]", .Col = 10, .Caption = "Уровень сигнала", .ViewType = 2,
         .Width = 10}};
    // The sensor's item joins the zone's bar.
    TVpsConfigurationExplorerBar* bar = nullptr;
    // The bar is reached through the id objects in the store, each of which pairs a configuration
    // id with its instance. The loop does not stop at a match, so with two objects of the same id
    // the later one would count. The assertion after it fails when there is no such id or when it
    // belongs to something other than a bar.
    for (TObject* k : client.GetInstances(TVpsConfigurationObjectId::StaticClassInfo())) {
        auto* key = static_cast<TVpsConfigurationObjectId*>(k);
        if (key->ConfigurationId == ids.Zone.Bar) bar = dynamic_cast<TVpsConfigurationExplorerBar*>(key->Instance);
    }
    VFC_ASSERT(bar);
    // This item is created directly and not as part of a VfhStoreLayout call, so its frame text is
    // made here, from the same pattern that the grid's layout uses below.
    const std::string frame = VfhLayoutText("Зона {panel}", panel, {});
    CreateExplorerBarItemConfiguration(client, ids.SensorItem, false, false, 2, Of<typename F::Zone>(), nullptr, frame,
                                       "Датчик", bar);
    // Only the grid is stored in this call, with bar id 0 and no items, as the bar and the
    // sensor's item already exist by now.
    VfhStoreLayout(client,
                   {.Frame = "Зона {panel}",
                    .BarId = 0,
                    .BarCaption = "",
                    .Items = {},
                    .Grids = {{.Id = ids.SensorGrid,
                               .Class = Of<typename F::SensorWireless>(),
                               .Caption = "Датчик",
                               .Columns = sensor}}},
                   panel);
}

// ---------------------------------------------------------------------------
// Key fob

template <class F>
TVfhWirelessSoFormRemoteControlT<F>::TVfhWirelessSoFormRemoteControlT(TVpsFormManager& manager, std::uint8_t mode,
                                                                      TObject* instance, const TIds& ids)
    : TVpsForm(manager, instance, mode)
{
    TVpsExplorerBar* bar = WirelessFormsDetail::MakeBar(*this, ids.Bar);
    const bool readOnly = mode == ModeView;
    VfhHostCard(*bar, ids.GeneralItem, ids.GeneralGrid, Instance(), readOnly);
    // The buttons are objects of their own that refer to their key fob in Device. The name passed
    // here is the one the filter of ButtonsGrid reads as @[Device], so the two must be changed
    // together.
    VfhHostTable(*bar, ids.ButtonsItem, ids.ButtonsGrid, "Device", Instance(), readOnly);
}

template <class F>
void TVfhWirelessSoFormRemoteControlT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids,
                                                const std::string& panel)
{
    using PanelFormsDetail::Of;
    // The first number of an entry is its row, not a running index, and gaps are allowed: 4 to 7
    // are free here, so a line can be added between the firmware version and the radio readings
    // without renumbering.
    static constexpr TVfhLayoutRow Card[] = {{0, "$.[Id]", nullptr},
                                             {1, "$.[Serial]", nullptr},
                                             {2, "$.[TypeCaption]", nullptr},
                                             {3, "$.[FirmwareVersion]", nullptr},
                                             {8, "$.[Communicator].[Signal]", nullptr},
                                             {9, "$.[Communicator].[Noise]", nullptr}};
    // The widths of the button columns add up to 100 (10 + 40 + 40 + 10); a further column has to
    // take its width from these to keep that sum. The filter ties the table to one fob, and the
    // order by Id keeps its buttons in number order.
    VfhStoreLayout(
        client,
        {.Frame = "Брелок {panel}",
         .BarId = ids.Bar,
         .BarCaption = "Брелок",
         .Items = {{.Id = ids.GeneralItem, .IconClass = Of<typename F::Pendant>(), .Caption = "Общие", .Order = 0},
                   {.Id = ids.ButtonsItem, .IconClass = Of<typename F::PendantButton>(), .Caption = "Кнопки",
                    .Order = 1}},
         .Grids = {{.Id = ids.GeneralGrid, .Class = Of<typename F::Pendant>(), .Caption = "Общие", .Behaviour = 1,
                    .Columns = VfhLayoutRows(Card)},
                   {.Id = ids.ButtonsGrid,
                    .Class = Of<typename F::PendantButton>(),
                    .Caption = "Кнопка",
                    .Filter = "$.[Device] = @[Device]",
                    .Order = "$.[Id]",
                    .Columns = {{.Expression = "$.[Id]", .Col = 0, .Width = 10},
                                {.Expression = "$.[ActionSource]", .Col = 1, .Width = 40},
                                {.Expression = "$.[Action]", .Col = 2, .Width = 40},
                                {.Expression = "$.[State].[Icon]", .Col = 3, .Caption = "Последнее нажатие",
                                 .ViewType = 2, .Width = 10}}}}},
        panel);
}

// ---------------------------------------------------------------------------
// Keypad

template <class F>
TVfhWirelessSoFormKeyboardT<F>::TVfhWirelessSoFormKeyboardT(TVpsFormManager& manager, std::uint8_t mode,
                                                            TObject* instance, const TIds& ids, std::int32_t mainGrid)
    : TVpsForm(manager, instance, mode), FIds(ids)
{
    VFC_ASSERT(Instance() && Instance()->template Is<typename F::Keyboard>());
    // FKeyboard and FExplorerBar must both be set before SetGroupsItem is called further down,
    // since it uses them without a test.
    FKeyboard = static_cast<typename F::Keyboard*>(Instance());
    TVpsApplication& application = *Application();
    FExplorerBar = WirelessFormsDetail::MakeBar(*this, ids.Bar);
    const bool readOnly = mode == ModeView;
    // The card's grid comes from the caller and not from ids, because it depends on the model:
    // CorvandGrid has the fire and panic lines and MildrewGrid has not. The grid must be the one
    // stored for this keypad's class.
    VfhHostCard(*FExplorerBar, ids.GeneralItem, mainGrid, FKeyboard, readOnly);
    // The list is hosted whatever the assignment type is, and only the visibility of its page
    // follows the type. A switch from 0 to 1 therefore uncovers a list that is already there.
    VfhHostAssociations(*FExplorerBar, ids.GroupsItem, ids.GroupsGrid,
                        TVfaEditorLookupAssociationItem::Create<WirelessFormsDetail::TKeyboardGroups<F>>(
                            application.DomainClient(), FKeyboard),
                        "GroupsAssignmentType", "Keyboard", FKeyboard, readOnly);
    SetGroupsItem();
    // The first state has been set just above, so from here on the handler only has to follow
    // later edits, such as a new assignment type chosen on the card.
    VpsSubscribeInstance(*application.DomainClient(), FKeyboard, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::template Bind<&TVfhWirelessSoFormKeyboardT::OnKeyboardChanged>(this),
                         FKeyboardChanged);
}

// Reads the type afresh on each call and sets the visibility either way, so calling it again with
// an unchanged type leaves the page as it is.
template <class F>
void TVfhWirelessSoFormKeyboardT<F>::SetGroupsItem()
{
    FExplorerBar->ItemControlByConfigurationId(FIds.GroupsItem)
        ->SetHidden(!WirelessFormsDetail::Listed(FKeyboard->GroupsAssignmentType));
}

template <class F>
void TVfhWirelessSoFormKeyboardT<F>::OnKeyboardChanged(TObject*, const TVfcNotification&)
{
    // Once ReleaseContent has run the bar is null and a late notification ends here. The test
    // guards FKeyboard too, which is not cleared and must not be read after that.
    if (!FExplorerBar) return;
    // The notification is not examined for the attribute that changed: setting the visibility
    // again costs little and gives the same result, whereas the zone form has a table to rebuild
    // and so filters first.
    VfcInTransaction(PresentationClient(), [&] { SetGroupsItem(); });
}

template <class F>
void TVfhWirelessSoFormKeyboardT<F>::ReleaseContent()
{
    // The same order as in the zone form: the subscription ends first, then the bar pointer is
    // cleared, and only then does the base release the content they refer to.
    if (Application() && Application()->DomainClient())
        VfcUnsubscribe(FKeyboardChanged, Application()->DomainClient());
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

template <class F>
void TVfhWirelessSoFormKeyboardT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids,
                                           const std::string& panel)
{
    using PanelFormsDetail::Of;
    // The two model cards differ only in the first argument of KeypadCard, the one for the fire
    // and panic buttons. Both end with the group assignment type, the attribute that decides
    // whether the groups page next to the card is visible.
    VfhStoreLayout(
        client,
        {.Frame = "Клавиатура {panel}",
         .BarId = ids.Bar,
         .BarCaption = "Клавиатура",
         .Items = {{.Id = ids.GeneralItem, .IconClass = Of<typename F::Keyboard>(), .Caption = "Общие", .Order = 0},
                   {.Id = ids.GroupsItem, .IconClass = Of<typename F::Keyboard>(), .Caption = "Назначение в группы",
                    .Order = 1}},
         .Grids = {{.Id = ids.CorvandGrid, .Class = Of<typename F::KeyboardCorvand>(), .Caption = "{class}",
                    .Behaviour = 1, .Columns = WirelessFormsDetail::KeypadCard(true, true)},
                   {.Id = ids.MildrewGrid, .Class = Of<typename F::KeyboardMildrew>(), .Caption = "{class}",
                    .Behaviour = 1, .Columns = WirelessFormsDetail::KeypadCard(false, true)},
                   {.Id = ids.GroupsGrid,
                    .Class = Of<typename F::KeyboardGroup>(),
                    .Caption = "Назначение в группы",
                    .Filter = "$.[Keyboard] = @[Keyboard]",
                    .Columns = VfhLayoutAssociation("$.[Group]")}}},
        panel);
}

// ---------------------------------------------------------------------------
// Communication

template <class F>
TVfhWirelessSoFormCommunicationT<F>::TVfhWirelessSoFormCommunicationT(TVpsFormManager& manager, std::uint8_t mode,
                                                                      TObject* instance, const TIds& ids)
    : TVpsForm(manager, instance, mode)
{
    TVpsExplorerBar* bar = WirelessFormsDetail::MakeBar(*this, ids.Bar);
    const bool readOnly = mode == ModeView;
    // The object behind this form is the panel, not a communicator: GeneralGrid is stored for
    // F::Panel, and its lines reach the settings by a path such as $.[CommunicatorGsm].[Enabled].
    VfhHostCard(*bar, ids.GeneralItem, ids.GeneralGrid, Instance(), readOnly);
    // The two number lists are told apart by the class passed in. Each class must be the one its
    // grid is stored for in Store: PhoneNumberGsm with GsmGrid, PhoneNumberCallback with
    // CallbackGrid.
    VfhHostDeviceList(*bar, ids.GsmItem, ids.GsmGrid, F::PhoneNumberGsm::StaticClassInfo(), Instance(), readOnly);
    VfhHostDeviceList(*bar, ids.CallbackItem, ids.CallbackGrid, F::PhoneNumberCallback::StaticClassInfo(),
                      Instance(), readOnly);
    // Since the form's object is the panel itself, deleting from here would not concern the
    // settings alone, so the tool is hidden in both modes.
    VfhSetDeleteToolHidden(*this, true);
}

template <class F>
TVfpIcon* TVfhWirelessSoFormCommunicationT<F>::GetIcon() const
{
    // The icon is looked up by name because the form shows one side of the panel and not an object
    // with a picture of its own.
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.Wifi", false);
}

template <class F>
void TVfhWirelessSoFormCommunicationT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids,
                                                const std::string& panel)
{
    using PanelFormsDetail::Of;
    // Each caption is named once because it serves both the item and the grid hosted in it, and
    // the two should read the same.
    static constexpr const char* Gsm = VfhGsmNumbersCaption;
    static constexpr const char* Callback = VfhCallbackNumbersCaption;
    // These lines form the left column, rows 2 to 19. An entry with a null expression is a heading
    // for those after it, as row 13 is for 14 to 16; an entry with a null caption gives no text of
    // its own for its attribute.
    static constexpr TVfhLayoutRow First[] = {
        {2, "$.[CommunicatorGsm].[Enabled]", nullptr},
        {3, "$.[CommunicatorGsm].[Sim1].[Enabled]", "SIM1: Установлена"},
        {4, "$.[CommunicatorGsm].[Sim2].[Enabled]", "SIM2: Установлена"},
        {5, "$.[CommunicatorGsm].[ReturningToPreviousSim]", nullptr},
        {6, "$.[TestPeriodGsm]", nullptr},
        {7, "$.[CommunicatorGsm].[TestPeriodGprs]", nullptr},
        {8, "$.[CommunicatorGsm].[WaitTimeout]", nullptr},
        {9, "$.[CommunicatorGsm].[SendHeartBeatBeforeEvent]", nullptr},
        {10, "$.[CommunicatorGsm].[HeartBeatSendingType]", nullptr},
        {11, "$.[CommunicatorGsm].[InternetProtocol]", nullptr},
        {13, nullptr, "Доставка тревожных извещений: Настройки GSM"},
        {14, "$.[EventsDelivery].[AlarmEventStartedWithSms]", nullptr},
        {15, "$.[EventsDelivery].[AlarmProtocol]", nullptr},
        {16, "$.[EventsDelivery].[AlarmEventFinishedBySms]", nullptr},
        {17, nullptr, "Доставка нетревожных извещений: Настройки GSM"},
        {18, "$.[EventsDelivery].[NonAlarmProtocol]", nullptr},
        {19, "$.[EventsDelivery].[NonAlarmEventFinishedBySms]", nullptr}};
    // These lines go to the right column. Their rows carry on from 20, after the last one on the
    // left, so no row number occurs twice when the two tables are joined.
    static constexpr TVfhLayoutRow Second[] = {
        {20, nullptr, "Сервер 1"},
        {21, "$.[CommunicatorGsm].[ServerName1]", nullptr},
        {22, "$.[CommunicatorGsm].[ServerAddress1]", nullptr},
        {23, "$.[CommunicatorGsm].[Server1Port]", nullptr},
        {24, nullptr, "Сервер 2"},
        {25, "$.[CommunicatorGsm].[ServerName2]", nullptr},
        {26, "$.[CommunicatorGsm].[ServerAddress2]", nullptr},
        {27, "$.[CommunicatorGsm].[Server2Port]", nullptr},
        {28, nullptr, "Облачный сервер"},
        {29, "$.[CommunicatorGsm].[CloudServerName]", "Доменное имя"},
        {30, "$.[CommunicatorGsm].[CloudServerAddress]", "Адрес сервера"},
        {31, "$.[CommunicatorGsm].[CloudServerPort]", "Порт сервера"},
        {32, nullptr, "SIM1"},
        {33, "$.[CommunicatorGsm].[Sim1].[GprsAllowed]", "SIM1: GPRS-канал"},
        {34, "$.[CommunicatorGsm].[Sim1].[AccessPoint]", "SIM1: Точка доступа"},
        {35, "$.[CommunicatorGsm].[Sim1].[Login]", "SIM1: Пользователь"},
        {36, "$.[CommunicatorGsm].[Sim1].[Password]", "SIM1: Пароль"},
        {37, nullptr, "SIM2"},
        {38, "$.[CommunicatorGsm].[Sim2].[GprsAllowed]", "SIM2: GPRS-канал"},
        {39, "$.[CommunicatorGsm].[Sim2].[AccessPoint]", "SIM2: Точка доступа"},
        {40, "$.[CommunicatorGsm].[Sim2].[Login]", "SIM2: Пользователь"},
        {41, "$.[CommunicatorGsm].[Sim2].[Password]", "SIM2: Пароль"}};
    std::vector<TVfhLayoutColumn> card = VfhLayoutRows(First);
    // Each line is taken as a copy, so that its column and view type can be set before it joins
    // the card; the row from the table is kept.
    for (TVfhLayoutColumn line : VfhLayoutRows(Second)) {
        line.Col = 1;
        // The search is for a part of the expression and so catches three lines: ServerAddress1,
        // ServerAddress2 and CloudServerAddress. Server names and ports do not contain it. An
        // address attribute under another name would not get view type 7 from this test.
        if (line.Expression.find("ServerAddress") != std::string::npos) line.ViewType = 7;
        card.push_back(line);
    }
    // The number lists have a frame text of their own, repeated on the item and on its grid, while
    // the general card uses the form's. All three items can be collapsed, and their order starts
    // at 1 with the card.
    VfhStoreLayout(
        client,
        {.Frame = "{panel}",
         .BarId = ids.Bar,
         .BarCaption = "Коммуникация",
         .Items = {{.Id = ids.GeneralItem, .IconClass = Of<typename F::CommunicatorGsm>(), .Caption = "Коммуникация",
                    .Order = 1, .Collapsible = true},
                   {.Id = ids.GsmItem, .IconClass = Of<typename F::PhoneNumberGsm>(), .Caption = Gsm, .Order = 2,
                    .Collapsible = true, .Frame = "База номеров {panel}"},
                   {.Id = ids.CallbackItem, .IconClass = Of<typename F::PhoneNumberCallback>(), .Caption = Callback,
                    .Order = 3, .Collapsible = true, .Frame = "База номеров {panel}"}},
         .Grids = {{.Id = ids.GeneralGrid, .Class = Of<typename F::Panel>(), .Caption = "Коммуникация",
                    .Behaviour = 1, .Columns = card},
                   VfhLayoutDeviceTable(ids.GsmGrid, Of<typename F::PhoneNumberGsm>(), Gsm,
                                        {"$.[Number]", "$.[EnableAlarmMessagesPriority]", "$.[SameOperator]"},
                                        "База номеров {panel}"),
                   VfhLayoutDeviceTable(ids.CallbackGrid, Of<typename F::PhoneNumberCallback>(), Callback,
                                        {"$.[Number]", "$.[CallType]"}, "База номеров {panel}")}},
        panel);
}

// ---------------------------------------------------------------------------
// State

template <class F>
TVfhWirelessSoFormStateT<F>::TVfhWirelessSoFormStateT(TVpsFormManager& manager, std::uint8_t mode,
                                                      TObject* instance, const TIds& ids)
    : TVpsForm(manager, instance, mode)
{
    TVpsApplication& application = *Application();
    // Id 0 stands for no stored bar, so the sections have to be created in the loop below, in the
    // order of the array.
    FExplorerBar = WirelessFormsDetail::MakeBar(*this, 0);
    // The brackets around the conditional matter, because | binds tighter than ?:. Without them
    // view mode would give ReadOnly alone and lose StyledRows.
    const std::uint8_t options = (mode == ModeView ? TVpsGrid::ReadOnly : 0) | TVpsGrid::StyledRows;
    struct TSection {
        const char* Caption;
        std::int32_t Grid;
    };
    const TSection sections[] = {{"Состояние", ids.PanelGrid},
                                 {"Датчики", ids.SensorsGrid},
                                 {"Брелоки", ids.PendantsGrid},
                                 {"Клавиатуры", ids.KeyboardsGrid},
                                 {"Радиоретрансляторы", ids.TransmittersGrid}};
    // One variable list serves all five tables. The radio grids are stored with the filter
    // $.[Master] = @[Device], which takes the panel from this value, so the name set here must
    // stay the one used in Store.
    TVfcScriptVariableList variables;
    variables.SetValue("Device", TVfcDataAccessorInstance::FromValue(Instance()));
    for (const TSection& section : sections) {
        TVpsExplorerBarItem* item =
            TVpsExplorerBarItem::CreateForClass(*FExplorerBar, section.Caption, F::Panel::StaticClassInfo());
        item->SetChild(TVpsGridReport::CreateMonitored(application, section.Grid, nullptr, &variables, options));
    }
}

template <class F>
TVfpIcon* TVfhWirelessSoFormStateT<F>::GetIcon() const
{
    // As in the communication form, the icon is chosen by name, since the window shows the panel's
    // state and not the panel as an object.
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.States", false);
}

template <class F>
void TVfhWirelessSoFormStateT<F>::Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel)
{
    using namespace WirelessFormsDetail;
    // Makes the four leading columns that the radio tables have in common, at 0 to 3, right before
    // AddStateColumns starts at 4. The attribute in the second column varies: TypeId for sensors,
    // TypeCaption for key fobs, Caption for keypads and repeaters. Sorting is by Id, the first
    // column.
    auto head = [](std::int32_t firstWidth, const char* second, std::int32_t secondWidth, std::int32_t serialWidth,
                   std::int32_t firmwareWidth) {
        return std::vector<TVfhLayoutColumn>{
            {.Expression = "$.[Id]", .Col = 0, .Width = firstWidth, .SortingIndex = 0},
            {.Expression = second, .Col = 1, .Width = secondWidth},
            {.Expression = "$.[Serial]", .Col = 2, .Width = serialWidth},
            {.Expression = "$.[FirmwareVersion]", .Col = 3, .Width = firmwareWidth}};
    };
    // The panel's table does not go through head: it starts with the type instead of a number, and
    // column 1 stays free. The state columns keep the numbers of the radio tables, with power at
    // 4, tamper at 5, battery at 6 and voltage at 7. It has no signal columns, and the voltage is
    // 30 wide, which brings the widths to 100.
    std::vector<TVfhLayoutColumn> panelColumns = {
        {.Expression = "$.[TypeCaption]", .Col = 0, .Width = 20, .SortingIndex = 0},
        {.Expression = "$.[Serial]", .Col = 2, .Width = 15},
        {.Expression = "$.[FirmwareVersion]", .Col = 3, .Width = 5},
        {.Expression = "$.[Power].[State].[Icon]", .Col = 4, .Caption = "БП 220В", .ViewType = 2, .Width = 10},
        {.Expression = "$.[Tamper].[State].[Icon]", .Col = 5, .Caption = "Тампер", .ViewType = 2, .Width = 10},
        {.Expression = "$.[Battery].[State].[Icon]", .Col = 6, .Caption = "Батарея", .ViewType = 2, .Width = 10},
        {.Expression = "$.[Battery].[Voltage]", .Col = 7, .Caption = "Напряжение батареи", .Width = 30}};
    std::vector<TVfhLayoutColumn> sensors = head(5, "$.[TypeId]", 15, 15, 5);
    // Sensors have no supply column, so 4 stays free and the tamper icon still stands at 5.
    AddStateColumns(sensors, false, true, 10);
    AddSignalColumns(sensors);
    std::vector<TVfhLayoutColumn> pendants = head(5, "$.[TypeCaption]", 15, 15, 15);
    // Column 4 is available for the pressed button only because AddStateColumns is called with
    // power false just below; with true the supply icon would claim the same number. The tamper is
    // off as well, so 5 is not used in this table.
    pendants.push_back({.Expression = "$.[PressedButton].[Id]", .Col = 4, .Caption = "Последнее нажатие", .Width = 10});
    AddStateColumns(pendants, false, false, 10);
    AddSignalColumns(pendants);
    std::vector<TVfhLayoutColumn> keyboards = head(5, "$.[Caption]", 15, 15, 15);
    AddStateColumns(keyboards, false, true, 10);
    AddSignalColumns(keyboards);
    std::vector<TVfhLayoutColumn> transmitters = head(5, "$.[Caption]", 15, 15, 5);
    // Repeaters are the only radio devices with both flags on, so their table fills the columns 0
    // to 9 without a gap. The widths come to 5 + 15 + 15 + 5 from head and six times 10 from the
    // two helpers, 100 in all.
    AddStateColumns(transmitters, true, true, 10);
    AddSignalColumns(transmitters);
    // Wraps a column set into a grid that keeps the devices whose Master is the panel in @[Device]
    // and orders them by number. The columns are taken by value and then moved, so the caller's
    // vector is copied once and stays usable.
    auto radio = [](std::int32_t id, const ClassInfo* cls, const char* caption, std::vector<TVfhLayoutColumn> columns) {
        return TVfhLayoutGrid{.Id = id,
                              .Class = cls,
                              .Caption = caption,
                              .Filter = "$.[Master] = @[Device]",
                              .Order = "$.[Id]",
                              .Columns = std::move(columns),
                              .Frame = nullptr};
    };
    // Only grids are stored, with bar id 0 and no items, because the constructor makes the bar and
    // its sections itself. Each grid id has to be the one the constructor names for the same
    // section.
    VfhStoreLayout(client,
                   {.Frame = "{panel}",
                    .BarId = 0,
                    .BarCaption = "",
                    .Items = {},
                    .Grids = {{.Id = ids.PanelGrid, .Class = Of<typename F::Panel>(), .Caption = "{panel}",
                               .Columns = panelColumns},
                              radio(ids.SensorsGrid, Of<typename F::SensorWireless>(), "Датчики", sensors),
                              radio(ids.PendantsGrid, Of<typename F::Pendant>(), "Брелок", pendants),
                              radio(ids.KeyboardsGrid, Of<typename F::Keyboard>(), "Клавиатуры", keyboards),
                              radio(ids.TransmittersGrid, Of<typename F::Transmitter>(), "Радиоретрансляторы",
                                    transmitters)}},
                   panel);
}

// ---------------------------------------------------------------------------
// Generic layouts

template <class F>
void VfhWirelessStoreGenericLayouts(TVfcStorageAbstractClient& client, const TVfhWirelessGenericIds& ids,
                                    const std::string& panel)
{
    using PanelFormsDetail::Of;
    // Used twice below: as the whole Ethernet card and as the first part of the Wi-Fi card, so a
    // line added here appears on both.
    static constexpr TVfhLayoutRow Ethernet[] = {{0, "$.[Id]", nullptr},
                                                 {1, "$.[Serial]", nullptr},
                                                 {2, "$.[FirmwareVersion]", nullptr},
                                                 {10, nullptr, "Настройки Ethernet"},
                                                 {11, "$.[IPAddress]", nullptr},
                                                 {12, "$.[IPMask]", nullptr},
                                                 {13, "$.[Gateway]", nullptr},
                                                 {14, "$.[DNS]", nullptr}};
    // Starts at 15, right after the last Ethernet row, 14, because these lines are appended to
    // those and no row may occur twice on the joined card.
    static constexpr TVfhLayoutRow Wifi[] = {{15, nullptr, "Настройки Wifi"},
                                             {16, "$.[AccessPointName]", nullptr},
                                             {17, "$.[AccessPointPassword]", nullptr}};
    static constexpr TVfhLayoutRow Transmitter[] = {{0, "$.[Id]", nullptr},
                                                    {1, "$.[Serial]", nullptr},
                                                    {2, "$.[FirmwareVersion]", nullptr},
                                                    {7, "$.[Communicator].[Signal]", nullptr},
                                                    {8, "$.[Communicator].[Noise]", nullptr}};
    // The rows leave gaps at 3, 4, 6 and 7, so the firmware version and the measured values stand
    // apart from the identity lines and new lines fit between them without renumbering.
    static constexpr TVfhLayoutRow Sensor[] = {{0, "$.[Id]", nullptr},
                                               {1, "$.[TypeId]", nullptr},
                                               {2, "$.[Serial]", nullptr},
                                               {5, "$.[FirmwareVersion]", nullptr},
                                               {8, "$.[Battery].[Voltage]", "Напряжение батареи"},
                                               {9, "$.[Communicator].[Signal]", nullptr},
                                               {10, "$.[Communicator].[Noise]", nullptr}};
    // The rows fall into blocks: the general settings at 0 to 17, then headings at 20, 30 and 40,
    // each followed by its own lines. The gaps between the blocks let one grow without renumbering
    // the next; the first, for example, still has 18 and 19.
    static constexpr TVfhLayoutRow Settings[] = {
        {0, "$.[Account]", VfhAccountLineCaption},
        {1, "$.[FullExitTimeout]", nullptr},
        {2, "$.[FastExitAllowed]", nullptr},
        {3, "$.[SystemEventCounterEnabled]", nullptr},
        {4, "$.[CodePage]", VfhCodePageRowCaption},
        {6, "$.[RestoreEventsOnAlarmCancelEnabled]", nullptr},
        {7, "$.[InputTerminalResistanceType]", nullptr},
        {8, "$.[ArmConfirmationType]", nullptr},
        {9, "$.[ArmConfirmationOutput]", nullptr},
        {10, "$.[RearmAfterRemoteControlDisarm]", nullptr},
        {11, "$.[NearAlarmEventEnabled]", nullptr},
        {12, "$.[Ac220LossTimeout]", nullptr},
        {13, "$.[KeyboardAlarmSoundDuration]", nullptr},
        {14, "$.[SensorTroublesSendDelay]", nullptr},
        {15, "$.[CancelAlarmAutomatically]", nullptr},
        {16, "$.[ArmGroupByCall]", nullptr},
        {17, "$.[TriggerOutputByCall]", nullptr},
        {20, nullptr, "Настройки SMS пользователей"},
        {21, "$.[SmsEnabled]", nullptr},
        {22, "$.[SmsLanguage]", nullptr},
        {23, "$.[RemoteUserCode]", nullptr},
        {24, "$.[SmsDisarmProtected]", nullptr},
        {25, "$.[SmsDailyLimit]", nullptr},
        {30, nullptr, "Счетчики событий"},
        {31, "$.[EventOverflowCounter]", nullptr},
        {32, "$.[SystemEventCounterResetTime]", nullptr},
        {33, "$.[AlarmEventCounterResetTime]", nullptr},
        {40, nullptr, "Автоскачивание микропрограммы"},
        {42, "$.[FirmwareUpdateUrl]", nullptr}};
    // Gives the four address lines view type 7, the one the server addresses on the communication
    // card have. Whole expressions are compared, so they must be spelled exactly as in the
    // Ethernet rows; other lines pass unchanged. The list is taken by value, so a temporary can be
    // passed in and the edited copy returned.
    auto addresses = [](std::vector<TVfhLayoutColumn> lines) {
        for (TVfhLayoutColumn& line : lines)
            if (line.Expression == "$.[IPAddress]" || line.Expression == "$.[IPMask]" ||
                line.Expression == "$.[Gateway]" || line.Expression == "$.[DNS]")
                line.ViewType = 7;
        return lines;
    };
    // One bar and one item serve all these cards, and the grids differ by class. The layout starts
    // with the three grids stored for each family; the two network cards are added below when they
    // have an id. It is kept in a variable and not passed at once for that reason.
    TVfhLayoutForm modules{
        .Frame = "Модуль расширения {panel}",
        .BarId = ids.ModuleBar,
        .BarCaption = "Модуль расширения",
        .Items = {{.Id = ids.ModuleItem, .IconClass = Of<typename F::Expansion>(), .Caption = "Общие", .Order = 0}},
        .Grids = {{.Id = ids.ModuleGrid,
                   .Class = Of<typename F::Expansion>(),
                   .Caption = "Модуль расширения",
                   .Behaviour = 1,
                   .Columns = {{.Expression = "$.[Serial]", .Row = 1}, {.Expression = "$.[FirmwareVersion]", .Row = 2}},
                   .Frame = "Модуль расширения {panel}"},
                  {.Id = ids.TransmitterGrid, .Class = Of<typename F::Transmitter>(), .Caption = "{class}",
                   .Behaviour = 1, .Columns = VfhLayoutRows(Transmitter), .Frame = "{class} {panel}"},
                  {.Id = ids.SensorGrid, .Class = Of<typename F::SensorWireless>(), .Caption = "Общие",
                   .Behaviour = 1, .Columns = VfhLayoutRows(Sensor), .Frame = "{class} {panel}"}}};
    // An id of 0 skips the card at run time only. As this is a plain if and not an if constexpr,
    // F::ExpansionVesprin must exist in the traits even of a family without the module, or the
    // template does not compile.
    if (ids.EthernetGrid)
        modules.Grids.push_back({.Id = ids.EthernetGrid, .Class = Of<typename F::ExpansionVesprin>(),
                                 .Caption = "{class}", .Behaviour = 1, .Columns = addresses(VfhLayoutRows(Ethernet)),
                                 .Frame = "{class} {panel}"});
    // The same holds for F::ExpansionQuilmet. The card is the Ethernet rows 0 to 14, with the
    // address lines already marked, followed by the Wi-Fi rows 15 to 17.
    if (ids.WifiGrid) {
        std::vector<TVfhLayoutColumn> wifi = addresses(VfhLayoutRows(Ethernet));
        for (const TVfhLayoutColumn& line : VfhLayoutRows(Wifi)) wifi.push_back(line);
        modules.Grids.push_back({.Id = ids.WifiGrid, .Class = Of<typename F::ExpansionQuilmet>(),
                                 .Caption = "{class}", .Behaviour = 1, .Columns = wifi, .Frame = "{class} {panel}"});
    }
    // Called only now that the optional grids have been added: a grid pushed after this call would
    // not be in the layout that is stored.
    VfhStoreLayout(client, modules, panel);
    // The system settings form a layout of their own, since they have another bar and their frame
    // names the panel alone, without the module text.
    VfhStoreLayout(client,
                   {.Frame = "{panel}",
                    .BarId = ids.SettingsBar,
                    .BarCaption = "Системные настройки",
                    .Items = {{.Id = ids.SettingsItem, .IconClass = Of<typename F::Panel>(),
                               .Caption = "Системные настройки", .Order = 0}},
                    .Grids = {{.Id = ids.SettingsGrid, .Class = Of<typename F::Panel>(),
                               .Caption = "Системные настройки", .Behaviour = 1, .Columns = VfhLayoutRows(Settings)}}},
                   panel);
}

// Every radio form of a family, in the family's one source file.
#define VFH_WIRELESS_FORMS_INSTANTIATE(F)                                                                              \
    template class TVfhPanelSoFormOutputT<F, TVfhWirelessOutputFormRules<F>>;                                          \
    template class TVfhWirelessSoFormUserT<F>;                                                                         \
    template class TVfhPanelSoFormZoneT<F>;                                                                            \
    template class TVfhWirelessSoFormZoneT<F>;                                                                         \
    template class TVfhWirelessSoFormRemoteControlT<F>;                                                                \
    template class TVfhWirelessSoFormKeyboardT<F>;                                                                     \
    template class TVfhWirelessSoFormCommunicationT<F>;                                                                \
    template class TVfhWirelessSoFormStateT<F>;                                                                        \
    template void VfhWirelessStoreGenericLayouts<F>(TVfcStorageAbstractClient&, const TVfhWirelessGenericIds&,       \
                                                    const std::string&);

} // namespace Vek
