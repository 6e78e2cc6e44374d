/*
 * Describes the panes' pages and lists as data and writes them to the store, from which the
 * presentation code later picks them by id. Each of the two public functions wraps its work in one
 * transaction, so its layouts are stored together. The first writes the account page, the GPRS
 * receiver's settings page and the accounts view; the second adds one settings card for the
 * Ethernet receiver. The ids tie this data to the code: the account page looks up its bar items
 * and grids by them, and the settings form and the controller do the same. An id or a variable
 * name must therefore be changed on both sides.
 */
#include "CaOstrel/Presentation/Layouts.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Events.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Dunmar/Application/Dunmar.h"

namespace Vek {

namespace {

// Gives the class pointer in a form that fits straight into the initialisers below; the class must
// have a StaticClassInfo.
template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

constexpr std::uint8_t Address = 7;  // the grid's IPv4 view
// Used for both sorted columns of the events grid, which puts the newest events on top.
constexpr std::uint8_t Descending = 1;

// Makes a string of its own from the descriptor's model name, for the layouts whose texts carry
// the {panel} mark.
std::string ModelName(std::uint16_t type) { return std::string(GetDeviceDescriptor(type).GetModelName()); }

} // namespace

void VfhOstrelDefineLayouts(TVfcStorageAbstractClient& client)
{
    // The account page, the settings page and the view are stored in one transaction, so a pane
    // does not find one without the others.
    VfcInTransaction(client, [&] {
        // The account page has two items, the card above the events. The events filter compares
        // each event's Serial with the variable that the account page passes in under the same
        // name. Sorting goes by Issued first and by Id second, both descending: of two events
        // issued at the same moment with ids 7 and 9, the one with 9 stands first. The Col numbers
        // start at 1 and set the order across the grid. No text here carries the {panel} mark, so
        // the model name passed at the end is empty.
        VfhStoreLayout(
            client,
            {.Frame = "Аккаунт",
             .BarId = vfhOstrelAccountBar,
             .BarCaption = "Аккаунт",
             .Items = {{.Id = vfhOstrelAccountItem,
                        .IconClass = Of<TVfhOstrelAccount>(),
                        .Caption = "Пультовой номер (аккаунт)",
                        .Order = 0},
                       {.Id = vfhOstrelEventsItem,
                        .IconClass = Of<TVfhOstrelAccount>(),
                        .Caption = "История событий",
                        .Order = 1}},
             .Grids = {{.Id = vfhOstrelAccountGrid,
                        .Class = Of<TVfhOstrelAccount>(),
                        .Caption = "Пультовой номер (аккаунт)",
                        .Behaviour = 1,
                        .Columns = {{.Expression = "$.[SerialText]", .Row = 0}, {.Expression = "$.[Account]", .Row = 2}}},
                       {.Id = vfhOstrelEventsGrid,
                        .Class = Of<TVfhEvent>(),
                        .Caption = "История событий",
                        .Filter = "$.[Serial] = @[Serial]",
                        .Columns = {{.Expression = "$.[Issued]",
                                     .Col = 1,
                                     .Width = 10,
                                     .SortingIndex = 1,
                                     .SortingDirection = Descending},
                                    {.Expression = "$.[Text]", .Col = 2, .Width = 38},
                                    {.Expression = "$.[Code]", .Col = 3, .Width = 5},
                                    {.Expression = "$.[Source]", .Col = 4, .Width = 18},
                                    {.Expression = "$.[Id]",
                                     .Col = 5,
                                     .Width = 5,
                                     .SortingIndex = 2,
                                     .SortingDirection = Descending},
                                    {.Expression = "$.[Aux]", .Col = 6, .Width = 15},
                                    {.Expression = "$.[Channel]", .Col = 7, .Width = 6}},
                        .Frame = ""}}},
            {});

        // The name comes from the descriptor of the receiver's type and is passed with the layout
        // below, whose frame and bar caption are {panel}.
        const std::string model = ModelName(VfhOstrelTypeId);
        // The settings page has one bar, one item and one card; CreateSettingsForm names the same
        // three ids. Rows are numbered with gaps, and the Ethernet receiver's card uses the same
        // rows for the fields both have at the top: 1, 2, 6, 7 and 8. Row 3 is free here because
        // that card puts the subnet mask there. Dotted paths such as $.[RS232].[Account] reach
        // into the receiver's parts. The address column asks for the IPv4 view, so the number is
        // shown as an address.
        VfhStoreLayout(client,
                       {.Frame = "{panel}",
                        .BarId = vfhOstrelSettingsBar,
                        .BarCaption = "{panel}",
                        .Items = {{.Id = vfhOstrelSettingsItem,
                                   .IconClass = Of<TVfhOstrel>(),
                                   .Caption = "Общие",
                                   .Order = 0}},
                        .Grids = {{.Id = vfhOstrelSettingsGrid,
                                   .Class = Of<TVfhOstrel>(),
                                   .Caption = "Общие",
                                   .Behaviour = 1,
                                   .Columns = {{.Expression = "$.[RS232].[Account]", .Row = 1},
                                               {.Expression = "$.[Ethernet].[Address]", .Row = 2, .ViewType = Address},
                                               {.Expression = "$.[Ethernet].[PortIncomming]", .Row = 6},
                                               {.Expression = "$.[Protocol]", .Row = 7},
                                               {.Expression = "$.[BridgeProtocolNotice]", .Row = 8},
                                               {.Expression = "$.[Ethernet].[AccessPoint]", .Row = 10},
                                               {.Expression = "$.[Ethernet].[AccessPointLogin]", .Row = 11},
                                               {.Expression = "$.[Ethernet].[AccessPointPassword]", .Row = 12},
                                               {.Expression = "$.[UseZeroTerminatedMessages]", .Row = 13}}}}},
                       model);

        // This is the view that the controller's TreeNodeChanged looks up by id and gives to the
        // unit list. Its two columns are the account number and the serial, both read from the
        // account object.
        VfhStoreLayoutViews(client, {{vfhOstrelViewAccounts,
                                      Of<TVfhOstrelAccount>(),
                                      "Аккаунты",
                                      {{"$.[Account]", 0, nullptr, 0, 0}, {"$.[SerialText]", 0, nullptr, 1, 0}}}});
    });
}

void VfhDunmarDefineLayouts(TVfcStorageAbstractClient& client)
{
    // This function opens its own transaction and does not call the GPRS receiver's one; a pane
    // that needs both sets of layouts has to call both.
    VfcInTransaction(client, [&] {
        // Only a grid is stored: the bar id is 0 and there are no items, so the card has to be
        // placed in a bar defined elsewhere. Two entries have an empty expression and a caption of
        // their own. They show no field and head the rows that follow: row 15 stands over the
        // server fields in 16 to 18, and row 20 over the GPRS fields in 21 to 24. When a field is
        // added, its row number decides under which heading it appears. The zero-terminated option
        // sits in row 10 here, but in row 13 on the GPRS card.
        VfhStoreLayout(
            client,
            {.Frame = "{panel}",
             .BarId = 0,
             .BarCaption = "",
             .Items = {},
             .Grids = {{.Id = vfhDunmarSettingsGrid,
                        .Class = Of<TVfhDunmar>(),
                        .Caption = "Общие",
                        .Behaviour = 1,
                        .Columns = {{.Expression = "$.[RS232].[Account]", .Row = 1},
                                    {.Expression = "$.[Ethernet].[Address]", .Row = 2, .ViewType = Address},
                                    {.Expression = "$.[Ethernet].[SubnetMask]", .Row = 3, .ViewType = Address},
                                    {.Expression = "$.[Ethernet].[PortIncomming]", .Row = 6},
                                    {.Expression = "$.[Protocol]", .Row = 7},
                                    {.Expression = "$.[BridgeProtocolNotice]", .Row = 8},
                                    {.Expression = "$.[UseZeroTerminatedMessages]", .Row = 10},
                                    {.Expression = "$.[UseAccountPrefix]", .Row = 11},
                                    {.Expression = "$.[AccountPrefix]", .Row = 12},
                                    // Spelled so in the receiver's own tools.
                                    {.Expression = "", .Row = 15, .Caption = "Связь с пультом"},
                                    {.Expression = "$.[UseEthernetServer]", .Row = 16},
                                    {.Expression = "$.[EthernetServer]",
                                     .Row = 17,
                                     .Caption = "Адрес сервера",
                                     .ViewType = Address},
                                    {.Expression = "$.[EthernetServerPort]", .Row = 18, .Caption = "Порт сервера"},
                                    {.Expression = "", .Row = 20, .Caption = "Прием событий"},
                                    {.Expression = "$.[UseGprsReceiver]", .Row = 21},
                                    {.Expression = "$.[GprsReceiverAccessPoint]", .Row = 22},
                                    {.Expression = "$.[GprsReceiverAccessPointLogin]", .Row = 23},
                                    {.Expression = "$.[GprsReceiverAccessPointPassword]", .Row = 24}}}}},
            ModelName(VfhDunmarTypeId));
    });
}

} // namespace Vek
