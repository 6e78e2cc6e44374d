#include "CaAmbrel/Presentation/Pane.h"

#include "CaAmbrel/IO.h"
#include "Native/Ambrel/Presentation/So/Pages.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"

namespace Vek {

namespace {

template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

const TVfhSoCaPanelFolder kFolders[] = {
    {3, vfhAmbrelViewModules, Of<TVfhAmbrelExpansionLormand>(), false},
    {4, vfhAmbrelViewModules, Of<TVfhAmbrelExpansionIstrin>(), false},
    {5, vfhAmbrelViewModules, Of<TVfhAmbrelExpansionPardel>(), false},
    {6, vfhAmbrelViewModules, Of<TVfhAmbrelExpansionMirvane>(), false},
    {7, vfhAmbrelViewModules, Of<TVfhAmbrelExpansionJorral>(), false},
    {8, vfhAmbrelViewModules, Of<TVfhAmbrelExpansionKalvet>(), false},
    {10, vfhAmbrelViewModules, Of<TVfhAmbrelExpansionNorvath>(), false},
    {11, vfhAmbrelViewGroups, Of<TVfhAmbrelGroup>(), true},
    {12, vfhAmbrelViewZones, Of<TVfhAmbrelZone>(), true},
    {13, vfhAmbrelViewOutputs, Of<TVfhAmbrelOutput>(), false},
    {14, vfhAmbrelViewUsers, Of<TVfhAmbrelUser>(), false},
    {21, vfhAmbrelViewSensors, Of<TVfhAmbrelSensor>(), false},
    {22, vfhAmbrelViewRemoteControls, Of<TVfhAmbrelRemoteControl>(), false},
};

constexpr std::uint8_t kHidden[] = {2, 15, 18};

TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    if (kind == TVfhSoCaAmbrelController::SettingsKind) return new TVfhAmbrelSoFormSettings(manager, mode, panel);
    if (kind == TVfhSoCaAmbrelController::PhoneNumbersKind)
        return new TVfhAmbrelSoFormPhoneNumbers(manager, mode, panel);
    return nullptr;
}

const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TVfhSoCaAmbrelController::NodeMask,
    .SettingsKind = TVfhSoCaAmbrelController::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &VfhPanelFormFor<TVfhAmbrelTraits, TVfhAmbrelSoPages>,
    .FormById = &FormById,
};

} // namespace

const TVfhSoCaPanelKinds& TVfhSoCaAmbrelController::Kinds() { return kKinds; }

void VfhAmbrelDefineLayouts(TVfcStorageAbstractClient& client)
{
    VfcInTransaction(client, [&] {
        // In the order of the pages' registry, then each page.
        TVfhAmbrelSoForms::CreateConfigurations(client);
        TVfhAmbrelSoFormSettings::CreateConfigurations(client);
        TVfhAmbrelSoFormGroup::DefineConfigurations(client);
        TVfhAmbrelSoFormOutput::DefineConfigurations(client);
        TVfhAmbrelSoFormPhoneNumbers::DefineConfigurations(client);
        TVfhAmbrelSoFormRemoteControl::DefineConfigurations(client);
        TVfhAmbrelSoFormUser::DefineConfigurations(client);
        TVfhAmbrelSoFormZone::CreateConfigurations(client);
        TVfhAmbrelSoFormIstrin::DefineConfigurations(client);
        VfhPanelStoreUnitListViews<TVfhAmbrelTraits>(client, vfhAmbrelViewModules);
    });
}

static_assert(TVfhSoCaAmbrelPaneData::ImageSize == VfhAmbrelImage::ImageSize);
const TVfhSoCaImageRange TVfhSoCaAmbrelPaneData::RemoteBlank{VfhAmbrelImage::Map.Users.Offset,
                                                             VfhAmbrelImage::Map.Users.Size()};

const TVfhSoCaPanelIO<TVfhAmbrel> TVfhSoCaAmbrelPaneData::IO =
    VfhSoCaPanelIO<TVfhAmbrel, TVfhCaAmbrelIOMemorymapGenerator, TVfhCaAmbrelIOMemorymapParser,
                   TVfhCaAmbrelIOJobConnection, TVfhCaAmbrelIOJobSetSettings>();

TVfhSoCaAmbrelPane::TVfhSoCaAmbrelPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaPanelPaneT(application, channel)
{
}

void RegisterAmbrelPane()
{
    RegisterAmbrelModel();
    RegisterAmbrelIO();
    VfhRegisterDevicePane<TVfhSoCaAmbrelPane>(2, TVfhAmbrelTraits::PanelTypeId, vfhPaneKindPanel);
}



} // namespace Vek
