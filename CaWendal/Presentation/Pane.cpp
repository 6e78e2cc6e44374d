#include "CaWendal/Presentation/Pane.h"

#include "CaWendal/IO.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Wendal/Presentation/So/Forms.h"
#include "Native/Wendal/Presentation/So/Forms/Output.h"
#include "Native/Wendal/Presentation/So/Forms/PhoneNumbers.h"

namespace Vek {

namespace {

template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

const TVfhSoCaPanelFolder kFolders[] = {
    {8, vfhWendalViewModules, Of<TVfhWendalExpansionKalvet>(), false},
    {10, vfhWendalViewModules, Of<TVfhWendalExpansionNorvath>(), false},
    {12, vfhWendalViewZones, Of<TVfhWendalZone>(), true},
    {13, vfhWendalViewOutputs, Of<TVfhWendalOutput>(), false},
    {14, vfhWendalViewUsers, Of<TVfhWendalUser>(), false},
};

constexpr std::uint8_t kHidden[] = {2, 15, 18};

// The generic form of the ids with its delete tool shown or hidden.
TVpsForm* Generic(TVpsFormManager& manager, TObject* instance, std::int32_t bar, std::int32_t item,
                  std::int32_t grid, bool deleteHidden)
{
    auto* form = new TVfhNativeSoForm(manager, instance, TVpsForm::ModeEditImmediate, bar, item, grid);
    if (deleteHidden) VfhSetDeleteToolHidden(*form, true);
    return form;
}

// Only the administrators and the engineer open a form: their code alone.
TVpsForm* FormFor(TVpsFormManager& manager, TObject* instance)
{
    using F = TVfhWendalSoForms;
    const ClassInfo& cls = instance->GetClassInfo();
    if (&cls == Of<TVfhWendalExpansionNorvath>())
        return Generic(manager, instance, F::ModuleBar, F::ModuleItem, F::NorvathGrid,
                       static_cast<TVfhWendalExpansionNorvath*>(instance)->Id == 1);
    if (&cls == Of<TVfhWendalExpansionKalvet>())
        return Generic(manager, instance, F::ModuleBar, F::ModuleItem, F::KalvetGrid, false);
    if (&cls == Of<TVfhWendalOutput>())
        return new TVfhWendalSoFormOutput(manager, TVpsForm::ModeEditImmediate, instance);
    if (&cls == Of<TVfhWendalUser>()) {
        const std::int32_t id = static_cast<TVfhWendalUser*>(instance)->Id;
        if (id < TVfhWendalUser::Admin || id > TVfhWendalUser::Engineer) return nullptr;
        return Generic(manager, instance, F::CodeUserBar, F::CodeUserItem, F::CodeUserGrid, true);
    }
    if (&cls == Of<TVfhWendalZone>()) return Generic(manager, instance, F::ZoneBar, F::ZoneItem, F::ZoneGrid, false);
    return nullptr;
}

TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    using F = TVfhWendalSoForms;
    if (kind == 15) {
        auto* form = new TVfhWendalSoFormPhoneNumbers(manager, TVpsForm::ModeEditImmediate, panel);
        VfhSetDeleteToolHidden(*form, true);
        return form;
    }
    if (kind != TVfhSoCaWendalController::SettingsKind) return nullptr;
    return Generic(manager, panel, F::SettingsBar, F::SettingsItem, F::SettingsGrid, true);
}

const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TVfhSoCaWendalController::NodeMask,
    .SettingsKind = TVfhSoCaWendalController::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &FormFor,
    .FormById = &FormById,
};

} // namespace

const TVfhSoCaPanelKinds& TVfhSoCaWendalController::Kinds() { return kKinds; }

void VfhWendalDefineLayouts(TVfcStorageAbstractClient& client)
{
    VfcInTransaction(client, [&] {
        TVfhWendalSoForms::DefineConfigurations(client);
        TVfhWendalSoFormOutput::DefineConfigurations(client);
        TVfhWendalSoFormPhoneNumbers::DefineConfigurations(client);
        VfhStoreLayoutViews(
            client,
            {{vfhWendalViewModules,
              Of<TVfhWendalExpansion>(),
              "Модули расширения",
              {{"$.[Id]", 10}, {"$.[Caption]", 30}, {"$.[Serial]", 60}}},
             {vfhWendalViewOutputs,
              Of<TVfhWendalOutput>(),
              "Выходы",
              {{"$.[Id]", 8}, {"$.[Name]", 23}, {"$.[ReactionType]", 23}, {"$.[Description]", 23}}},
             {vfhWendalViewUsers, Of<TVfhWendalUser>(), "Пользователи и SMS информирование",
              {{"$.[Id]", 10}, {"$.[Name]", 90}}},
             // The zone type stands in column 3; column 2 stays empty.
             {vfhWendalViewZones,
              Of<TVfhWendalZone>(),
              "Зоны",
              {{"$.[Id]", 10}, {"$.[Name]", 30}, {.Expression = "$.[ZoneType]", .Width = 30, .Col = 3}}}});
    });
}

// ---------------------------------------------------------------------------

static_assert(TVfhSoCaWendalPaneData::ImageSize == VfhWendalImage::ImageSize);
const TVfhSoCaImageRange TVfhSoCaWendalPaneData::RemoteBlank{VfhWendalImage::Map.Users.Offset,
                                                             VfhWendalImage::Map.Users.Size()};

const TVfhSoCaPanelIO<TVfhWendal> TVfhSoCaWendalPaneData::IO =
    VfhSoCaPanelIO<TVfhWendal, TVfhCaWendalIOMemorymapGenerator, TVfhCaWendalIOMemorymapParser,
                   TVfhCaWendalIOJobConnection, TVfhCaWendalIOJobSetSettings>();

TVfhSoCaWendalPane::TVfhSoCaWendalPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaPanelPaneT(application, channel)
{
}

void RegisterWendalPane()
{
    RegisterWendalModel();
    RegisterWendalIO();
    VfhRegisterDevicePane<TVfhSoCaWendalPane>(1, TVfhWendalTraits::PanelTypeId, vfhPaneKindPanel);
}

} // namespace Vek
