#include "CaFennik/Presentation/Pane.h"

#include <mutex>

#include "CaFennik/IO.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

namespace {

template <class T>
const ClassInfo* ClassInfoOf()
{
    return &T::StaticClassInfo();
}

constexpr const TVfhRadioFormIds::TViews& Views = TVfhFennikPresentation::Ids.Views;

// Groups, zones and users are added from their lists; outputs come with
// their sensors, radio devices with their registration.
const TVfhSoCaWirelessFolder kFolders[] = {
    {11, Views.Groups, ClassInfoOf<TVfhFennikGroup>(), "Device"},
    {12, Views.Zones, ClassInfoOf<TVfhFennikZone>(), "Device"},
    {13, Views.Outputs, ClassInfoOf<TVfhFennikOutput>()},
    {14, Views.Users, ClassInfoOf<TVfhFennikUser>(), "Device"},
    {21, Views.Sensors, ClassInfoOf<TVfhFennikExpansionSensorWireless>()},
    {22, Views.Pendants, ClassInfoOf<TVfhFennikExpansionPendant>()},
    {23, Views.Keyboards, ClassInfoOf<TVfhFennikExpansionKeyboard>()},
    {24, Views.Transmitters, ClassInfoOf<TVfhFennikExpansionTavrik>()},
};

// The folders with a form of their own instead of a list.
constexpr std::uint8_t kHidden[] = {2, 16, 18, TVfhSoCaFennikController::StateKind};

// The panel takes any of its users without a code, and every user's card
// takes an empty one: the list clears the code of whoever holds one.
bool FennikCodeClearable(TObject* instance) { return !static_cast<TVfhFennikUser*>(instance)->Code.empty(); }

const TVfhSoUserCodeRule kUserCodes{&TVfhFennikUser::StaticClassInfo, &FennikCodeClearable,
                                    "Очистить PIN код выбранного пользователя: при записи панель не сохранит его код"};

// A card presented while registering goes to the listed user when it is an
// ordinary one (1 to 16).
const TVfhSoCaWirelessKinds kKinds{
    .NodeMask = TVfhSoCaFennikController::NodeMask,
    .Orders = nullptr,
    .Captions = {},
    .FallbackKind = TVfhSoCaFennikController::StateKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .Radio = &VfhRadioOf<TVfhFennikExpansionWireless>,
    .SignalColumn = 10,
    .FormFor = &VfhFennikFormFor,
    .FormById = &VfhFennikFormById,
    .UsersKind = 14,
    .CardUserFirst = 1,
    .CardUserLast = TVfhFennikTraits::OrdinaryUsers,
    .UserCodes = &kUserCodes,
};

} // namespace

const TVfhSoCaWirelessKinds& TVfhSoCaFennikController::Kinds() { return kKinds; }

static_assert(TVfhSoCaFennikPaneData::ImageSize == VfhFennikImage::ImageSize);

const TVfhSoCaPanelIO<TVfhFennik> TVfhSoCaFennikPaneData::IO =
    VfhSoCaPanelIO<TVfhFennik, TVfhCaFennikIOMemorymapGenerator, TVfhCaFennikIOMemorymapParser,
                   TVfhCaFennikIOJobConnection, TVfhCaFennikIOJobSetSettings>();

void TVfhSoCaFennikPaneData::DefineLayouts(TVfcStorageAbstractClient& client) { VfhFennikDefineLayouts(client); }

TVfhSoCaFennikPane::TVfhSoCaFennikPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaWirelessPaneT(application, channel)
{
}

void RegisterFennikPane()
{
    RegisterFennikModel();
    static std::once_flag once;
    std::call_once(once, [] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        if (!factory.FindByDeviceType(TVfhFennikTraits::PanelTypeId, entry))
            factory.RegisterPane(8, TVfhSoCaDevicePane::ClassOf<TVfhSoCaFennikPane>(), TVfhFennikTraits::PanelTypeId,
                                 vfhPaneKindPanel);
    });
}

} // namespace Vek
