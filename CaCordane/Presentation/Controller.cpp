/*
 * Supplies the Cordane-specific tables and callbacks on which the shared panel controller runs.
 * The constant set built here ties each folder kind to a list view and class or to a device form.
 * Kinds() hands that set out, and Create() builds the pane's parts from it before constructing the
 * controller over those same parts. The tables are constants, so several panes can use them at
 * once.
 */
#include "CaCordane/Presentation/Controller.h"

#include "CaCordane/IO.h"
#include "CaCordane/Presentation/Layouts.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"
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

// Each row gives the folder kind, the list view, the class listed and whether the folder adds new
// instances. The module kinds share one view, so the class is what tells their lists apart.
const TVfhSoCaPanelFolder kFolders[] = {
    {3, vfhCordaneViewModules, VfhClassOf<TVfhCordaneExpansionLormand>(), false},
    {4, vfhCordaneViewModules, VfhClassOf<TVfhCordaneExpansionIstrin>(), false},
    {5, vfhCordaneViewModules, VfhClassOf<TVfhCordaneExpansionPardel>(), false},
    {6, vfhCordaneViewModules, VfhClassOf<TVfhCordaneExpansionMirvane>(), false},
    {7, vfhCordaneViewModules, VfhClassOf<TVfhCordaneExpansionJorral>(), false},
    {8, vfhCordaneViewModules, VfhClassOf<TVfhCordaneExpansionKalvet>(), false},
    {10, vfhCordaneViewModules, VfhClassOf<TVfhCordaneExpansionNorvath>(), false},
    {11, vfhCordaneViewGroups, VfhClassOf<TVfhCordaneGroup>(), true},
    {12, vfhCordaneViewZones, VfhClassOf<TVfhCordaneZone>(), true},
    {13, vfhCordaneViewOutputs, VfhClassOf<TVfhCordaneOutput>(), false},
    {14, vfhCordaneViewUsers, VfhClassOf<TVfhCordaneUser>(), true},
    {21, vfhCordaneViewSensors, VfhClassOf<TVfhCordaneSensor>(), false},
    {22, vfhCordaneViewRemoteControls, VfhClassOf<TVfhCordaneRemoteControl>(), false},
};

// Kinds without a unit list. Each kind in NodeMask is either here or in kFolders and none is in
// both, so a new folder needs its mask bit and one entry. Kinds 15, 18 and 19 get a form from
// FormById; kind 2 gets nullptr there.
constexpr std::uint8_t kHidden[] = {2, 15, TVfhSoCaCordaneController::SettingsKind, 19};

// Compile-time map from object kinds to form classes, passed as a template argument to
// VfhPanelFormFor.
struct TForms {
    using Generic = TVfhCordaneSoForms;
    using Group = TVfhCordaneSoFormGroup;
    using Istrin = TVfhCordaneSoFormIstrin;
    using Output = TVfhCordaneSoFormOutput;
    using RemoteControl = TVfhCordaneSoFormRemoteControl;
    using User = TVfhCordaneSoFormUser;
    using Zone = TVfhCordaneSoFormZone;
};

// Makes the form that edits the panel itself, for folders that list no objects. A kind without
// such a form yields nullptr, so callers have to allow for that.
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

// Designated initializers have to follow the declaration order of the struct's fields. The two
// tables have static storage, so they stay valid for as long as any controller refers to this set.
const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TVfhSoCaCordaneController::NodeMask,
    .SettingsKind = TVfhSoCaCordaneController::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &VfhPanelFormFor<TVfhCordaneTraits, TForms>,
    .FormById = &FormById,
    .UserCodes = &VfhSoUserCodeRule<TVfhCordaneUser>,
    .LacksModule = &VfhPanelLacksModule<TVfhCordaneTraits>,
    .PutBackModule = &VfhPanelPutBackModule<TVfhCordaneTraits, &TVfhCordaneIOMemorymapParser::ReadPutBack>,
};

} // namespace

const TVfhSoCaPanelKinds& TVfhSoCaCordaneController::Kinds() { return kKinds; }

// The owner must already have an application, as its pointer is dereferenced. The parts remain
// with the caller, and Start() is a separate call on the returned controller.
std::unique_ptr<TVfhSoCaCordaneController> TVfhSoCaCordaneController::Create(TVpsObject& owner, std::uint8_t flags,
                                                                             TVfhCordane* device, TParts& parts)
{
    // Fills parts first, because the controller constructor receives them on the next line.
    MakeParts(owner, kKinds, parts);
    return std::make_unique<TVfhSoCaCordaneController>(*owner.Application(), flags, kKinds, device, parts);
}

} // namespace Vek
