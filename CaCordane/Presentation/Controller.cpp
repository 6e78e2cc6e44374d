#include "CaCordane/Presentation/Controller.h"

#include "CaCordane/Presentation/Layouts.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"
#include "Native/Cordane/Presentation/So/Forms/Group.h"
#include "Native/Cordane/Presentation/So/Forms/Istrin.h"
#include "Native/Cordane/Presentation/So/Forms/Output.h"
#include "Native/Cordane/Presentation/So/Forms/PhoneNumbers.h"
#include "Native/Cordane/Presentation/So/Forms/RemoteControl.h"
#include "Native/Cordane/Presentation/So/Forms/Schedule.h"
#include "Native/Cordane/Presentation/So/Forms/Settings.h"
#include "Native/Cordane/Presentation/So/Forms/User.h"
#include "Native/Cordane/Presentation/So/Forms/Zone.h"

namespace Vek {

// ---------------------------------------------------------------------------
// TFormManager

TVpsForm* TVfhSoCaCordaneController::TFormManager::CreateFormFor(TObject* instance)
{
    if (!instance) return nullptr;
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    using F = TVfhCordaneSoForms;
    const ClassInfo& cls = instance->GetClassInfo();
    auto exactly = [&]<class T>() { return &cls == &T::StaticClassInfo(); };

    if (exactly.operator()<TVfhCordaneExpansionNorvath>()) {
        auto* form = new TVfhNativeSoForm(*this, instance, mode, F::ModuleBar, F::ModuleItem, F::NorvathGrid);
        VfhSetDeleteToolHidden(*form, static_cast<TVfhCordaneExpansionNorvath*>(instance)->Id == 1);
        return form;
    }
    if (exactly.operator()<TVfhCordaneExpansionIstrin>()) return new TVfhCordaneSoFormIstrin(*this, mode, instance);
    if (instance->Is<TVfhCordaneExpansion>()) {
        std::int32_t grid = F::ModuleGrid;
        if (exactly.operator()<TVfhCordaneExpansionJorral>()) grid = F::JorralGrid;
        if (exactly.operator()<TVfhCordaneExpansionKalvet>()) grid = F::KalvetGrid;
        return new TVfhNativeSoForm(*this, instance, mode, F::ModuleBar, F::ModuleItem, grid);
    }
    if (exactly.operator()<TVfhCordaneGroup>()) return new TVfhCordaneSoFormGroup(*this, mode, instance);
    if (exactly.operator()<TVfhCordaneOutput>()) return new TVfhCordaneSoFormOutput(*this, mode, instance);
    if (exactly.operator()<TVfhCordaneRemoteControl>()) return new TVfhCordaneSoFormRemoteControl(*this, mode, instance);
    if (exactly.operator()<TVfhCordaneSensor>())
        return new TVfhNativeSoForm(*this, instance, mode, F::SensorBar, F::SensorItem, F::SensorGrid);
    if (exactly.operator()<TVfhCordaneUser>()) {
        const std::int32_t id = static_cast<TVfhCordaneUser*>(instance)->Id;
        if (id == 64 || id == 65) return nullptr;
        if (id >= 61 && id <= 63) {
            auto* form = new TVfhNativeSoForm(*this, instance, mode, F::CodeUserBar, F::CodeUserItem, F::CodeUserGrid);
            VfhSetDeleteToolHidden(*form, true);
            return form;
        }
        return new TVfhCordaneSoFormUser(*this, mode, instance);
    }
    if (exactly.operator()<TVfhCordaneZone>()) return new TVfhCordaneSoFormZone(*this, mode, instance);
    return nullptr;
}

TVpsForm* TVfhSoCaCordaneController::TFormManager::CreateFormById(std::int32_t id)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    switch (id) {
    case 15: return new TVfhCordaneSoFormPhoneNumbers(*this, mode, FDevice);
    case 18: return new TVfhCordaneSoFormSettings(*this, mode, FDevice);
    case 19: return new TVfhCordaneSoFormSchedule(*this, mode, FDevice);
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// TVfhSoCaCordaneController

std::unique_ptr<TVfhSoCaCordaneController> TVfhSoCaCordaneController::Create(TVpsObject& owner, std::uint8_t flags,
                                                                             TVfhCordane* device, TParts& parts)
{
    TVpsApplication& application = *owner.Application();
    parts.Tree = std::make_unique<TVfhNativeSoTreePane>(application, NodeMask);
    parts.UnitList = std::make_unique<TVpsSoUnitList>(application, UnitListTools);
    parts.DetailPane = std::make_unique<TVpsDetailPane>(application, std::make_unique<TFormManager>(owner));
    return std::make_unique<TVfhSoCaCordaneController>(application, flags, device, parts.Tree.get(),
                                                       parts.UnitList.get(), parts.DetailPane.get());
}

TVfhSoCaCordaneController::TVfhSoCaCordaneController(TVpsApplication& application, std::uint8_t flags,
                                                     TVfhCordane* device, TVfhNativeSoTreePane* tree,
                                                     TVpsSoUnitList* unitList, TVpsDetailPane* detailPane)
    : TVpsSoModeController(application, tree, unitList, detailPane, flags), FFolderTree(tree)
{
    UnitList().Ordered = false;
    Forms().SetDevice(device);
    FFolderTree->SelectKind(SettingsKind);
}

TVfhSoCaCordaneController::TFormManager& TVfhSoCaCordaneController::Forms() const
{
    return static_cast<TFormManager&>(DetailPane().FormManager());
}

TVfhSoCaCordaneController::TFolder TVfhSoCaCordaneController::FolderOf(std::uint8_t kind)
{
    auto of = [](std::int32_t view, const ClassInfo& cls, bool add) { return TFolder{view, &cls, add}; };
    switch (kind) {
    case 3: return of(vfhCordaneViewModules, TVfhCordaneExpansionLormand::StaticClassInfo(), false);
    case 4: return of(vfhCordaneViewModules, TVfhCordaneExpansionIstrin::StaticClassInfo(), false);
    case 5: return of(vfhCordaneViewModules, TVfhCordaneExpansionPardel::StaticClassInfo(), false);
    case 6: return of(vfhCordaneViewModules, TVfhCordaneExpansionMirvane::StaticClassInfo(), false);
    case 7: return of(vfhCordaneViewModules, TVfhCordaneExpansionJorral::StaticClassInfo(), false);
    case 8: return of(vfhCordaneViewModules, TVfhCordaneExpansionKalvet::StaticClassInfo(), false);
    case 10: return of(vfhCordaneViewModules, TVfhCordaneExpansionNorvath::StaticClassInfo(), false);
    case 11: return of(vfhCordaneViewGroups, TVfhCordaneGroup::StaticClassInfo(), true);
    case 12: return of(vfhCordaneViewZones, TVfhCordaneZone::StaticClassInfo(), true);
    case 13: return of(vfhCordaneViewOutputs, TVfhCordaneOutput::StaticClassInfo(), false);
    case 14: return of(vfhCordaneViewUsers, TVfhCordaneUser::StaticClassInfo(), true);
    case 21: return of(vfhCordaneViewSensors, TVfhCordaneSensor::StaticClassInfo(), false);
    case 22: return of(vfhCordaneViewRemoteControls, TVfhCordaneRemoteControl::StaticClassInfo(), false);
    default: return {};
    }
}

void TVfhSoCaCordaneController::UpdateDetailPane()
{
    TVpsSoModeController::UpdateDetailPane();
    Forms().OpenFormById(FFolderTree->GetSelectedKind());
}

void TVfhSoCaCordaneController::SetupUnitList()
{
    TVpsSoModeController::SetupUnitList();
    UnitList().Ordered = false;
}

void TVfhSoCaCordaneController::NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item)
{
    TVpsSoModeController::NewUnitListItem(sender, item);
    item = nullptr;
    TVfcInstanceFactory* factory = UnitList().InstanceFactory();
    if (!factory) return;
    std::unique_ptr<TObject> made = factory->ExtractInstance();
    factory->Prepare();
    // The form takes the new object and adds it to the store.
    if (made) Forms().OpenFormFor(made.release());
}

void TVfhSoCaCordaneController::TreeNodeChanged()
{
    const std::uint8_t kind = FFolderTree->GetSelectedKind();
    TFolder folder = (Flags() & EditableUnitList) ? FolderOf(kind) : TFolder{};
    TVpsSoUnitList& list = UnitList();

    std::unique_ptr<TVfcInstanceFactory> factory;
    if (folder.CanAdd) {
        factory = std::make_unique<TVfcInstanceFactory>(list.Application()->DomainClient(), *folder.Class);
        factory->AddAttributeDefinition("Device", TVfcDataAccessorInstance::FromValue(Forms().Device()));
    }
    TVpsSoConfigurationUnitList* setting = nullptr;
    if (folder.View != 0)
        setting = static_cast<TVpsSoConfigurationUnitList*>(list.Application()->FindConfiguration(folder.View));
    list.SetView(folder.Class, setting);
    const bool canAdd = factory != nullptr;
    list.SetInstanceFactory(std::move(factory));
    list.SetCanAdd(canAdd);
    list.SetHidden(kind == 0 || kind == 2 || kind == 15 || kind == SettingsKind || kind == 19);
}

} // namespace Vek
