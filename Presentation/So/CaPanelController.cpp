/*
 * Turns the folder selected in a tree into a class, view and add tool for the unit list beside it,
 * and into an open form. MakeParts builds the tree, list and detail pane, and the constructor
 * links them to one device and selects the settings folder. TreeNodeChanged then reconfigures the
 * list for the selected kind, and UpdateDetailPane opens that kind's form. The add tool either
 * makes an object through the list's instance factory or puts back a module the panel lacks;
 * UpdateAddTool and NewUnitListItem both decide this through Restorable, so the tool's state and
 * its action agree.
 */
#include "Presentation/So/CaPanelController.h"

#include <algorithm>

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"

namespace Vek {

// Narrows the list to one type code. With TypeId 5, a native device of type 5 stays and one of
// type 7 is left out, while an object that is no native device stays whatever its class. Zero lets
// everything through.
class TVfhSoCaPanelController::TTypeFilter : public TVpsSoUnitListController {
public:
    std::uint16_t TypeId = 0;
    bool AcceptInstance(TObject* instance, TObject*) override
    {
        // The order of the tests matters: the cast is reached only once InheritsFrom has confirmed
        // the class.
        return TypeId == 0 || !instance->InheritsFrom(TVfhNativeDevice::StaticClassInfo()) ||
               static_cast<TVfhNativeDevice*>(instance)->TypeId == TypeId;
    }
    void Update() override {}
};

std::unique_ptr<TVpsSoUnitListController> TVfhSoCaPanelController::CreateUnitListController()
{
    // One folder with a type code is enough to need the filter. Without it FTypeFilter stays nil,
    // which TreeNodeChanged checks for.
    if (std::ranges::none_of(FKinds.Folders, [](const TVfhSoCaPanelFolder& f) { return f.TypeId != 0; }))
        return nullptr;
    auto filter = std::make_unique<TTypeFilter>();
    // The plain pointer is kept before ownership leaves with the return value, so that
    // TreeNodeChanged can change the code later.
    FTypeFilter = filter.get();
    return filter;
}

void TVfhSoCaPanelController::MakeParts(TVpsObject& owner, const TVfhSoCaPanelKinds& kinds, TParts& parts)
{
    TVpsApplication& application = *owner.Application();
    parts.Tree = std::make_unique<TVfhNativeSoTreePane>(application, kinds.NodeMask);
    parts.UnitList = std::make_unique<TVpsSoUnitList>(application, UnitListTools);
    // The form manager keeps a reference to the kinds, as the controller does, so the record must
    // outlive both.
    parts.DetailPane = std::make_unique<TVpsDetailPane>(application, std::make_unique<TFormManager>(owner, kinds));
}

// Takes only plain pointers from the parts, which stay with the caller. They must outlive the
// controller, since its destructor still uses the list and the form manager.
TVfhSoCaPanelController::TVfhSoCaPanelController(TVpsApplication& application, std::uint8_t flags,
                                                 const TVfhSoCaPanelKinds& kinds, TObject* device, TParts& parts)
    : TVpsSoModeController(application, parts.Tree.get(), parts.UnitList.get(), parts.DetailPane.get(), flags),
      FKinds(kinds),
      FFolderTree(parts.Tree.get())
{
    UnitList().Ordered = false;
    // The device is set before the folder is selected below, because a folder's factory and its
    // restore test both read it from the form manager.
    Forms().SetDevice(device);
    Forms().FController = this;
    if (kinds.UserCodes) FUserCodeTools = new TVfhSoUserCodeTools(UnitList(), *kinds.UserCodes);
    FFolderTree->SelectKind(kinds.SettingsKind);
}

TVfhSoCaPanelController::~TVfhSoCaPanelController()
{
    Unsubscribe();
    // The form manager lives on with the detail pane; with no controller, OpenFormForValue falls
    // back to the object's own form.
    Forms().FController = nullptr;
}

void TVfhSoCaPanelController::Unsubscribe()
{
    TVfcStorageAbstractClient* domain = UnitList().Application()->DomainClient();
    for (TVfcSubscription* s : {&FModuleAdded, &FModuleChanged, &FModuleRemoved}) VfcUnsubscribe(*s, domain);
}

bool TVfhSoCaPanelController::Restorable(const TVfhSoCaPanelFolder& folder) const
{
    TVfcStorageAbstractClient* domain = UnitList().Application()->DomainClient();
    // The pointer tests come first because the class, the domain and both callbacks are used
    // without further checks, here and in NewUnitListItem.
    return !folder.CanAdd && folder.Class && FKinds.LacksModule && FKinds.PutBackModule && domain &&
           Forms().Device() && FKinds.LacksModule(*domain, Forms().Device(), *folder.Class);
}

void TVfhSoCaPanelController::UpdateAddTool()
{
    // A list that is not editable gets an empty folder, whose nil class makes Restorable false.
    const TVfhSoCaPanelFolder folder =
        (Flags() & EditableUnitList) ? FolderOf(FFolderTree->GetSelectedKind()) : TVfhSoCaPanelFolder{};
    TVpsSoUnitList& list = UnitList();
    if (Restorable(folder))
        list.SetCanAdd(true, {}, "Вернуть модуль №1: он есть у каждого нового прибора");
    else
        list.SetCanAdd(list.InstanceFactory() != nullptr,
                       folder.AddRefusal ? folder.AddRefusal : VfhSoAddRefusal(folder.Class, Forms().Device()));
}

void TVfhSoCaPanelController::ModulesChanged(TObject*, const TVfcNotification&)
{
    // Heard inside the domain's commit: the list's tools are the
    // presentation's.
    VfcInTransaction(UnitList().Application()->PresentationClient(), [&] { UpdateAddTool(); });
}

TVpsForm* TVfhSoCaPanelController::ShowFolder(std::uint8_t kind)
{
    FFolderTree->SelectKind(kind);
    return Forms().OpenFormById(kind);
}

TVpsForm* TVfhSoCaPanelController::TFormManager::OpenFormForValue(TObject* instance,
                                                                const TVfcMetadataAttribute* attribute)
{
    const std::uint8_t kind = FKinds.FolderShowing ? FKinds.FolderShowing(Device(), instance, attribute) : 0;
    if (kind == 0 || !FController) return OpenFormFor(instance);
    return FController->ShowFolder(kind);
}

TVfhSoCaPanelController::TFormManager& TVfhSoCaPanelController::Forms() const
{
    // The cast holds because MakeParts gives the detail pane a TFormManager; parts built with
    // another manager would break it.
    return static_cast<TFormManager&>(DetailPane().FormManager());
}

TVfhSoCaPanelFolder TVfhSoCaPanelController::FolderOf(std::uint8_t kind) const
{
    // The first match wins, so a second folder of the same kind would never be found.
    for (const TVfhSoCaPanelFolder& folder : FKinds.Folders)
        if (folder.Kind == kind) return folder;
    return {};
}

void TVfhSoCaPanelController::UpdateDetailPane()
{
    TVpsSoModeController::UpdateDetailPane();
    Forms().OpenFormById(FFolderTree->GetSelectedKind());
    // The tree and the list have just changed what the list shows and selects.
    if (FUserCodeTools) VfcInTransaction(UnitList().PresentationClient(), [&] { FUserCodeTools->Update(); });
}

void TVfhSoCaPanelController::SetupUnitList()
{
    TVpsSoModeController::SetupUnitList();
    // Repeated after the base's setup, so that this value is the one that stands.
    UnitList().Ordered = false;
}

void TVfhSoCaPanelController::NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item)
{
    TVpsSoModeController::NewUnitListItem(sender, item);
    item = nullptr;
    const TVfhSoCaPanelFolder folder =
        (Flags() & EditableUnitList) ? FolderOf(FFolderTree->GetSelectedKind()) : TVfhSoCaPanelFolder{};
    // Tested again at the moment of adding, since the module may have come back after the tool was
    // last updated.
    if (!UnitList().InstanceFactory() && Restorable(folder)) {
        // The module comes back as a new panel has it, and its page opens.
        TVfcStorageAbstractClient& domain = *UnitList().Application()->DomainClient();
        TObject* back = VfcInTransaction(domain, [&] { return FKinds.PutBackModule(domain, Forms().Device(), *folder.Class); });
        // Once the module is back Restorable turns false, so the tool is refreshed before the new
        // object is selected.
        UpdateAddTool();
        if (back && UnitList().Grid()) UnitList().Grid()->SelectInstance(back);
        if (back) Forms().OpenFormFor(back);
        return;
    }
    VfhSoAddFromUnitList(UnitList(), Forms());
}

void TVfhSoCaPanelController::TreeNodeChanged()
{
    const std::uint8_t kind = FFolderTree->GetSelectedKind();
    const TVfhSoCaPanelFolder folder = (Flags() & EditableUnitList) ? FolderOf(kind) : TVfhSoCaPanelFolder{};
    TVpsSoUnitList& list = UnitList();

    std::unique_ptr<TVfcInstanceFactory> factory;
    // A folder with CanAdd must also name a class, which is dereferenced here unchecked.
    if (folder.CanAdd) {
        factory = std::make_unique<TVfcInstanceFactory>(list.Application()->DomainClient(), *folder.Class);
        factory->AddAttributeDefinition("Device", TVfcDataAccessorInstance::FromValue(Forms().Device()));
    }
    TVpsSoConfigurationUnitList* setting = nullptr;
    if (folder.View != 0)
        setting = static_cast<TVpsSoConfigurationUnitList*>(list.Application()->FindConfiguration(folder.View));
    // Set ahead of SetView, so the filter already holds the new folder's code when the list
    // changes class.
    if (FTypeFilter) FTypeFilter->TypeId = folder.TypeId;
    list.SetView(folder.Class, setting);
    list.SetInstanceFactory(std::move(factory));
    // A module the panel always has may go (deleted, renumbered) and come
    // back while its folder is on view: the add tool follows.
    Unsubscribe();
    TVfcStorageAbstractClient* domain = list.Application()->DomainClient();
    // The watch covers the class, not just this panel's modules; a change on another panel merely
    // makes UpdateAddTool ask again for this device.
    if (!folder.CanAdd && folder.Class && FKinds.LacksModule && domain) {
        const auto watch = [&](TVfcInstanceState state, TVfcSubscription& subscription) {
            TVfcSubscriptionRequest::ForClass(*folder.Class).From(domain).OnState(state).WithOrigins(3).SubscribeWithOrigins(
                TVfcNotificationHandler::Bind<&TVfhSoCaPanelController::ModulesChanged>(this), subscription);
        };
        watch(vfcInstanceCreated, FModuleAdded);
        watch(vfcInstanceChanged, FModuleChanged);
        watch(vfcInstanceDestroyed, FModuleRemoved);
    }
    UpdateAddTool();
    list.SetHidden(kind == 0 || std::ranges::find(FKinds.HiddenKinds, kind) != FKinds.HiddenKinds.end());
    // The empty-handler test binds each grid once; cells are then refreshed to get their text
    // through the new handler.
    if (TVpsGrid* grid = list.Grid(); grid && FUserCodeTools && !grid->OnGetCellText) {
        grid->OnGetCellText =
            Delegate<void(TVpsGridItem*, TVpsGridColumn*, std::string&)>::Bind<&TVfhSoCaPanelController::GetCellText>(
                this);
        grid->RefreshCells();
    }
}

void TVfhSoCaPanelController::GetCellText(TVpsGridItem* row, TVpsGridColumn* column, std::string& text)
{
    // With no domain the text stays as the grid passed it.
    if (TVfcStorageAbstractClient* domain = UnitList().Application()->DomainClient())
        text = VfhUserListCodeText(*domain, row, column);
}

} // namespace Vek
