#include "CaCordane/Presentation/Controller.h"

#include "CaCordane/Presentation/Layouts.h"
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

namespace {

template <class T>
const ClassInfo* Of()
{
    return &T::StaticClassInfo();
}

const TVfhSoCaPanelFolder kFolders[] = {
    {3, vfhCordaneViewModules, Of<TVfhCordaneExpansionLormand>(), false},
    {4, vfhCordaneViewModules, Of<TVfhCordaneExpansionIstrin>(), false},
    {5, vfhCordaneViewModules, Of<TVfhCordaneExpansionPardel>(), false},
    {6, vfhCordaneViewModules, Of<TVfhCordaneExpansionMirvane>(), false},
    {7, vfhCordaneViewModules, Of<TVfhCordaneExpansionJorral>(), false},
    {8, vfhCordaneViewModules, Of<TVfhCordaneExpansionKalvet>(), false},
    {10, vfhCordaneViewModules, Of<TVfhCordaneExpansionNorvath>(), false},
    {11, vfhCordaneViewGroups, Of<TVfhCordaneGroup>(), true},
    {12, vfhCordaneViewZones, Of<TVfhCordaneZone>(), true},
    {13, vfhCordaneViewOutputs, Of<TVfhCordaneOutput>(), false},
    {14, vfhCordaneViewUsers, Of<TVfhCordaneUser>(), true},
    {21, vfhCordaneViewSensors, Of<TVfhCordaneSensor>(), false},
    {22, vfhCordaneViewRemoteControls, Of<TVfhCordaneRemoteControl>(), false},
};

constexpr std::uint8_t kHidden[] = {2, 15, TVfhSoCaCordaneController::SettingsKind, 19};

TVpsForm* FormFor(TVpsFormManager& manager, TObject* instance)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    using F = TVfhCordaneSoForms;
    const ClassInfo& cls = instance->GetClassInfo();
    auto exactly = [&]<class T>() { return &cls == &T::StaticClassInfo(); };

    if (exactly.operator()<TVfhCordaneExpansionNorvath>()) {
        auto* form = new TVfhNativeSoForm(manager, instance, mode, F::ModuleBar, F::ModuleItem, F::NorvathGrid);
        VfhSetDeleteToolHidden(*form, static_cast<TVfhCordaneExpansionNorvath*>(instance)->Id == 1);
        return form;
    }
    if (exactly.operator()<TVfhCordaneExpansionIstrin>()) return new TVfhCordaneSoFormIstrin(manager, mode, instance);
    if (instance->Is<TVfhCordaneExpansion>()) {
        std::int32_t grid = F::ModuleGrid;
        if (exactly.operator()<TVfhCordaneExpansionJorral>()) grid = F::JorralGrid;
        if (exactly.operator()<TVfhCordaneExpansionKalvet>()) grid = F::KalvetGrid;
        return new TVfhNativeSoForm(manager, instance, mode, F::ModuleBar, F::ModuleItem, grid);
    }
    if (exactly.operator()<TVfhCordaneGroup>()) return new TVfhCordaneSoFormGroup(manager, mode, instance);
    if (exactly.operator()<TVfhCordaneOutput>()) return new TVfhCordaneSoFormOutput(manager, mode, instance);
    if (exactly.operator()<TVfhCordaneRemoteControl>())
        return new TVfhCordaneSoFormRemoteControl(manager, mode, instance);
    if (exactly.operator()<TVfhCordaneSensor>())
        return new TVfhNativeSoForm(manager, instance, mode, F::SensorBar, F::SensorItem, F::SensorGrid);
    if (exactly.operator()<TVfhCordaneUser>()) {
        const std::int32_t id = static_cast<TVfhCordaneUser*>(instance)->Id;
        if (id == 64 || id == 65) return nullptr;
        if (id >= 61 && id <= 63) {
            auto* form = new TVfhNativeSoForm(manager, instance, mode, F::CodeUserBar, F::CodeUserItem, F::CodeUserGrid);
            VfhSetDeleteToolHidden(*form, true);
            return form;
        }
        return new TVfhCordaneSoFormUser(manager, mode, instance);
    }
    if (exactly.operator()<TVfhCordaneZone>()) return new TVfhCordaneSoFormZone(manager, mode, instance);
    return nullptr;
}

TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* device)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    switch (kind) {
    case 15: return new TVfhCordaneSoFormPhoneNumbers(manager, mode, device);
    case TVfhSoCaCordaneController::SettingsKind: return new TVfhCordaneSoFormSettings(manager, mode, device);
    case 19: return new TVfhCordaneSoFormSchedule(manager, mode, device);
    default: return nullptr;
    }
}

const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TVfhSoCaCordaneController::NodeMask,
    .SettingsKind = TVfhSoCaCordaneController::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &FormFor,
    .FormById = &FormById,
};

} // namespace

const TVfhSoCaPanelKinds& TVfhSoCaCordaneController::Kinds() { return kKinds; }

std::unique_ptr<TVfhSoCaCordaneController> TVfhSoCaCordaneController::Create(TVpsObject& owner, std::uint8_t flags,
                                                                             TVfhCordane* device, TParts& parts)
{
    MakeParts(owner, kKinds, parts);
    return std::make_unique<TVfhSoCaCordaneController>(*owner.Application(), flags, kKinds, device, parts);
}

} // namespace Vek
