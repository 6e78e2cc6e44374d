#include "CaAmbrel/Presentation/Pane.h"

#include <algorithm>
#include <mutex>

#include "CaAmbrel/IO.h"
#include "Native/Ambrel/Presentation/So/Forms.h"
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

// A page of one card, its delete tool hidden when asked.
TVpsForm* Card(TVpsFormManager& manager, TObject* instance, std::int32_t bar, std::int32_t item, std::int32_t grid,
               bool keep = false)
{
    auto* form = new TVfhNativeSoForm(manager, instance, TVpsForm::ModeEditImmediate, bar, item, grid);
    if (keep) VfhSetDeleteToolHidden(*form, true);
    return form;
}

TVpsForm* FormFor(TVpsFormManager& manager, TObject* instance)
{
    using F = TVfhAmbrelSoForms;
    const ClassInfo& cls = instance->GetClassInfo();
    auto exactly = [&]<class T>() { return &cls == &T::StaticClassInfo(); };

    if (exactly.operator()<TVfhAmbrelExpansionNorvath>())
        return Card(manager, instance, F::ModuleBar, F::ModuleItem, F::NorvathGrid,
                    static_cast<TVfhAmbrelExpansionNorvath*>(instance)->Id == 1);
    if (instance->Is<TVfhAmbrelExpansion>()) {
        std::int32_t grid = F::ModuleGrid;
        if (exactly.operator()<TVfhAmbrelExpansionIstrin>()) grid = F::IstrinGrid;
        if (exactly.operator()<TVfhAmbrelExpansionJorral>()) grid = F::JorralGrid;
        if (exactly.operator()<TVfhAmbrelExpansionKalvet>()) grid = F::KalvetGrid;
        return Card(manager, instance, F::ModuleBar, F::ModuleItem, grid);
    }
    if (exactly.operator()<TVfhAmbrelGroup>())
        return Card(manager, instance, F::GroupBar, F::GroupItem, F::GroupGrid, true);
    if (exactly.operator()<TVfhAmbrelOutput>())
        return Card(manager, instance, F::OutputBar, F::OutputItem, F::OutputGrid, true);
    if (exactly.operator()<TVfhAmbrelRemoteControl>())
        return Card(manager, instance, F::RemoteBar, F::RemoteItem, F::RemoteGrid);
    if (exactly.operator()<TVfhAmbrelSensor>())
        return Card(manager, instance, F::SensorBar, F::SensorItem, F::SensorGrid);
    if (exactly.operator()<TVfhAmbrelUser>()) {
        // The remote and system users have no page; the administrators and
        // the engineer have their code alone, and stay.
        const std::int32_t id = static_cast<TVfhAmbrelUser*>(instance)->Id;
        if (id == TVfhAmbrelUser::Remote || id == TVfhAmbrelUser::System) return nullptr;
        if (id >= TVfhAmbrelUser::Admin)
            return Card(manager, instance, F::CodeUserBar, F::CodeUserItem, F::CodeUserGrid, true);
        return Card(manager, instance, F::UserBar, F::UserItem, F::UserGrid);
    }
    if (exactly.operator()<TVfhAmbrelZone>()) return Card(manager, instance, F::ZoneBar, F::ZoneItem, F::ZoneGrid);
    return nullptr;
}

TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    using F = TVfhAmbrelSoForms;
    if (kind == TVfhSoCaAmbrelController::SettingsKind)
        return Card(manager, panel, F::SettingsBar, F::SettingsItem, F::SettingsGrid, true);
    return nullptr;
}

const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TVfhSoCaAmbrelController::NodeMask,
    .SettingsKind = TVfhSoCaAmbrelController::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &FormFor,
    .FormById = &FormById,
};

} // namespace

const TVfhSoCaPanelKinds& TVfhSoCaAmbrelController::Kinds() { return kKinds; }

void VfhAmbrelDefineLayouts(TVfcStorageAbstractClient& client)
{
    VfcInTransaction(client, [&] {
        TVfhAmbrelSoForms::CreateConfigurations(client);
        VfhPanelStoreUnitListViews<TVfhAmbrelTraits>(client, vfhAmbrelViewModules);
    });
}

static_assert(TVfhSoCaAmbrelPaneData::ImageSize == VfhAmbrelImage::ImageSize);

void TVfhSoCaAmbrelPaneData::Generate(TVfcStorageAbstractClient* client, TVfhAmbrel* panel,
                                      std::span<std::uint8_t> image)
{
    TVfhCaAmbrelIOMemorymapGenerator::Generate(client, panel, image);
}

void TVfhSoCaAmbrelPaneData::Parse(TVfcStorageAbstractClient* client, TVfhAmbrel* panel,
                                   std::span<const std::uint8_t> image)
{
    TVfhCaAmbrelIOMemorymapParser::Parse(client, panel, image);
}

TVfhCaDeviceIOControllerJob* TVfhSoCaAmbrelPaneData::Connect(TVfhCaDeviceIOController* controller,
                                                             std::uint32_t port)
{
    return TVfhCaAmbrelIOJobConnection::Create(controller, port);
}

TVfhCaDeviceIOControllerJob* TVfhSoCaAmbrelPaneData::Write(TVfhCaDeviceIOController* controller)
{
    return TVfhCaAmbrelIOJobSetSettings::Create(controller);
}

TVfhSoCaAmbrelPane::TVfhSoCaAmbrelPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaPanelPaneT(application, channel)
{
}

void TVfhSoCaAmbrelPane::GenerateRemoteMemoryImage(TVfcByteDynArray& bytes)
{
    TVfhSoCaDevicePane::GenerateRemoteMemoryImage(bytes);
    const auto& users = VfhAmbrelImage::Map.Users;
    std::fill_n(bytes.begin() + users.Offset, users.Size(), std::uint8_t(0));
}

void RegisterAmbrelPane()
{
    RegisterAmbrelModel();
    RegisterAmbrelIO();
    static std::once_flag once;
    std::call_once(once, [] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        if (!factory.FindByDeviceType(TVfhAmbrelTraits::PanelTypeId, entry))
            factory.RegisterPane(2, TVfhSoCaDevicePane::ClassOf<TVfhSoCaAmbrelPane>(), TVfhAmbrelTraits::PanelTypeId,
                                 vfhPaneKindPanel);
    });
}



} // namespace Vek
