/*
 * Writes the default layouts of the receiver's account form, its settings form and its accounts
 * list into a storage client. One function does it all in one transaction: it describes each form
 * as a frame with a bar, bar items and grids, and hands the description to VfhStoreLayout together
 * with the model name. Grid columns are expressions over a model class, so a renamed property has
 * to be renamed here as text too. The accounts view follows last, stored under its own
 * configuration id. The pane calls this while it fills its storage.
 */
#include "CaCarvex/Presentation/Layouts.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Carvex/Presentation/So/Forms/Account.h"
#include "Native/Carvex/Presentation/So/Forms/Settings.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/Layouts.h"

namespace Vek {

namespace {

// Shortens the many class references below. The layout records hold pointers to the static class
// info, so nothing here is copied or owned.
template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

constexpr std::uint8_t Address = 7;  // the grid's IPv4 view

} // namespace

void VfhCarvexDefineLayouts(TVfcStorageAbstractClient& client)
{
    // The name is looked up by the constant VfhCarvexTypeId, not by a pane's own type id, so a
    // pane built with another type id stores the same model name. Both forms get this one string.
    const std::string model(GetDeviceDescriptor(VfhCarvexTypeId).GetModelName());
    using F = TVfhCarvexSoFormAccount;
    using S = TVfhCarvexSoFormSettings;
    // The first layout is the account form. Its additional grid compares each row's SystemAccount
    // with the @[SystemAccount] value, which limits it to the accounts of one system account,
    // while the main grid has no filter.
    VfcInTransaction(client, [&] {
        VfhStoreLayout(
            client,
            {.Frame = "{panel} (аккаунты)",
             .BarId = F::Bar,
             .BarCaption = "{panel} (аккаунты)",
             .Items = {{.Id = F::AccountItem,
                        .IconClass = Of<TVfhCarvexAccount>(),
                        .Caption = "Пультовой номер (аккаунт)",
                        .Order = 0},
                       {.Id = F::AdditionalItem,
                        .IconClass = Of<TVfhCarvexAccount>(),
                        .Caption = "Дополнительные аккаунты",
                        .Order = 1},
                       {.Id = F::DescriptionItem, .IconClass = Of<TVfhCarvexAccount>(), .Caption = "Описание", .Order = 2}},
             .Grids = {{.Id = F::AccountGrid,
                        .Class = Of<TVfhCarvexAccountSystem>(),
                        .Caption = "Пультовой номер (аккаунт)",
                        .Behaviour = 1,
                        .Columns = VfhLayoutLines({"$.[Serial]", "$.[SerialReported]", "$.[Account]",
                                                   "$.[PhoneNumber1]", "$.[PhoneNumber2]", "$.[HeartBeatPeriodGsm]",
                                                   "$.[HeartBeatPeriodEthernet]"})},
                       {.Id = F::AdditionalGrid,
                        .Class = Of<TVfhCarvexAccountAdditional>(),
                        .Caption = "Дополнительные аккаунты",
                        .Filter = "$.[SystemAccount] = @[SystemAccount]",
                        .Columns = {{.Expression = "$.[Account]", .SortingIndex = 0}}}}},
            model);

        // The columns appended below number their rows by hand from 7, right after these seven
        // expressions. Adding or removing an expression here means renumbering them.
        std::vector<TVfhLayoutColumn> general =
            VfhLayoutLines({"$.[Protocol]", "$.[SoftwareCommunicationTimeout]", "$.[HeartBeatModeEthernet]",
                            "$.[HeartBeatModeGsm]", "$.[SoftwareCommunicationTroubleEnabled]",
                            "$.[HeartBeatPassThroughGsm]", "$.[HeartBeatPassThroughEthernet]"});
        // A caption row that heads the Ethernet rows 8 to 15.
        general.push_back({.Expression = "", .Row = 7, .Caption = "Настройки Ethernet"});
        // The path goes through the receiver's Ethernet object, which lets these settings share
        // the general grid of TVfhCarvex. RS232 and dial-up have grids of their own instead.
        general.push_back({.Expression = "$.[Ethernet].[Address]", .Row = 8, .ViewType = Address});
        general.push_back({.Expression = "$.[Ethernet].[SubnetMask]", .Row = 9, .ViewType = Address});
        general.push_back({.Expression = "$.[Ethernet].[Gateway]", .Row = 10, .ViewType = Address});
        // The two ports are plain numbers and keep the default view, unlike the address columns
        // around them.
        general.push_back({.Expression = "$.[Ethernet].[PortIncomming]", .Row = 11});
        general.push_back({.Expression = "$.[Ethernet].[PortOutgoing]", .Row = 12});
        general.push_back({.Expression = "$.[Ethernet].[Server1]", .Row = 13, .ViewType = Address});
        // Row 14 stays free: the receiver takes its second server from the first.
        general.push_back({.Expression = "$.[Ethernet].[HeartBeatPeriod]", .Row = 15});
        // The second layout is the settings form. The column list is moved into its general grid,
        // so it must be complete before this call and not be read after it. The RS232 and dial-up
        // items can be collapsed, the general one is left at the default.
        VfhStoreLayout(
            client,
            {.Frame = "{panel}",
             .BarId = S::Bar,
             .BarCaption = "{panel}",
             .Items = {{.Id = S::GeneralItem, .IconClass = Of<TVfhCarvex>(), .Caption = "Общие", .Order = 0},
                       {.Id = S::RS232Item,
                        .IconClass = Of<TVfhCarvexRS232>(),
                        .Caption = "Настройки RS232",
                        .Order = 2,
                        .Collapsible = true},
                       {.Id = S::DialupItem,
                        .IconClass = Of<TVfhCarvexDialup>(),
                        .Caption = "Настройки телефонной линии",
                        .Order = 3,
                        .Collapsible = true}},
             .Grids = {{.Id = S::GeneralGrid,
                        .Class = Of<TVfhCarvex>(),
                        .Caption = "Общие",
                        .Behaviour = 1,
                        .Columns = std::move(general)},
                       {.Id = S::RS232Grid,
                        .Class = Of<TVfhCarvexRS232>(),
                        .Caption = "Настройки RS232",
                        .Behaviour = 1,
                        .Columns = VfhLayoutLines({"$.[Account]", "$.[BaudRate]", "$.[HeartBeatPeriod]"})},
                       {.Id = S::DialupGrid,
                        .Class = Of<TVfhCarvexDialup>(),
                        .Caption = "Настройки телефонной линии",
                        .Behaviour = 1,
                        .Columns = VfhLayoutLines({"$.[Account]", "$.[OutgoingPhoneNumber1]",
                                                   "$.[OutgoingPhoneNumber2]", "$.[OutgoingPhoneNumber3]",
                                                   "$.[OutgoingPhoneNumber4]"})}}},
            model);

        // The last two numbers of the entries run in pairs from 0, 0 to 3, 1, which places the
        // eight fields as four groups of two. A new field needs a pair that is still free.
        VfhStoreLayoutViews(client, {{vfhCarvexViewAccounts,
                                      Of<TVfhCarvexAccountSystem>(),
                                      "Аккаунты",
                                      {{"$.[Account]", 0, nullptr, 0, 0},
                                       {"$.[Description]", 0, nullptr, 0, 1},
                                       {"$.[Serial]", 0, nullptr, 1, 0},
                                       {"$.[SerialReported]", 0, nullptr, 1, 1},
                                       {"$.[PhoneNumber1]", 0, nullptr, 2, 0},
                                       {"$.[PhoneNumber2]", 0, nullptr, 2, 1},
                                       {"$.[HeartBeatPeriodGsm]", 0, nullptr, 3, 0},
                                       {"$.[HeartBeatPeriodEthernet]", 0, nullptr, 3, 1}}}});
    });
}

} // namespace Vek
