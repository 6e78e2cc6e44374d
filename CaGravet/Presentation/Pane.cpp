#include "CaGravet/Presentation/Pane.h"

#include <mutex>

#include "CaGravet/IO.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"
#include "Native/Gravet/Presentation/So/Forms.h"

namespace Vek {

namespace {

template <class T>
const ClassInfo* ClassInfoOf()
{
    return &T::StaticClassInfo();
}

constexpr const TVfhRadioFormIds::TViews& Views = TVfhGravetPresentation::Ids.Views;

// The tree's kind 8 stands for the Ethernet modules alone; the panel's
// module may be a Wi-Fi one.
constexpr TVfhSoCaWirelessCaption kCaptions[] = {{8, "Ethernet/WiFi модули"}};

// Groups, zones and users are added from their lists; outputs come with
// their sensors, radio devices with their registration.
const TVfhSoCaWirelessFolder kFolders[] = {
    {8, Views.Modules, ClassInfoOf<TVfhGravetExpansionVesprin>()},
    {11, Views.Groups, ClassInfoOf<TVfhGravetGroup>(), "Device"},
    {12, Views.Zones, ClassInfoOf<TVfhGravetZone>(), "Device"},
    {13, Views.Outputs, ClassInfoOf<TVfhGravetOutput>()},
    {14, Views.Users, ClassInfoOf<TVfhGravetUser>(), "Device"},
    {21, Views.Sensors, ClassInfoOf<TVfhGravetExpansionSensorWireless>()},
    {22, Views.Pendants, ClassInfoOf<TVfhGravetExpansionPendant>()},
    {23, Views.Keyboards, ClassInfoOf<TVfhGravetExpansionKeyboard>()},
    {24, Views.Transmitters, ClassInfoOf<TVfhGravetExpansionTavrik>()},
};

// The folders with a form of their own instead of a list.
constexpr std::uint8_t kHidden[] = {2, 16, 18, TVfhSoCaGravetController::StateKind};

// A card presented while registering goes to the listed user when it is an
// ordinary one (1 to 16).
const TVfhSoCaWirelessKinds kKinds{
    .NodeMask = TVfhSoCaGravetController::NodeMask,
    .Orders = &kVfhSoCaWirelessModuleOrders,
    .Captions = kCaptions,
    .FallbackKind = TVfhSoCaGravetController::StateKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .Radio = &VfhRadioOf<TVfhGravetExpansionWireless>,
    .SignalColumn = 10,
    .FormFor = &VfhGravetFormFor,
    .FormById = &VfhGravetFormById,
    .UsersKind = 14,
    .CardUserFirst = 1,
    .CardUserLast = TVfhGravetTraits::OrdinaryUsers,
    .UserCodes = &VfhSoUserCodeRule<TVfhGravetUser>,
};

} // namespace

const TVfhSoCaWirelessKinds& TVfhSoCaGravetController::Kinds() { return kKinds; }

static_assert(TVfhSoCaGravetPaneData::ImageSize == VfhGravetImage::ImageSize);

const TVfhSoCaPanelIO<TVfhGravet> TVfhSoCaGravetPaneData::IO =
    VfhSoCaPanelIO<TVfhGravet, TVfhCaGravetIOMemorymapGenerator, TVfhCaGravetIOMemorymapParser,
                   TVfhCaGravetIOJobConnection, TVfhCaGravetIOJobSetSettings>();

void TVfhSoCaGravetPaneData::DefineLayouts(TVfcStorageAbstractClient& client) { VfhGravetDefineLayouts(client); }

TVfhSoCaGravetPane::TVfhSoCaGravetPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaWirelessPaneT(application, channel)
{
}

void RegisterGravetPane()
{
    RegisterGravetModel();
    static std::once_flag once;
    std::call_once(once, [] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        if (!factory.FindByDeviceType(TVfhGravetTraits::PanelTypeId, entry))
            factory.RegisterPane(9, TVfhSoCaDevicePane::ClassOf<TVfhSoCaGravetPane>(), TVfhGravetTraits::PanelTypeId,
                                 vfhPaneKindPanel);
    });
}

} // namespace Vek
