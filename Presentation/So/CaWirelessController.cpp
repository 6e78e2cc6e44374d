/*
 * Runs the navigation of a radio panel's pane, joining a folder tree, a unit list and a detail
 * pane under one record of family data. MakeParts comes first; the constructor then takes plain
 * pointers from the parts, so the caller must move them out only afterwards and keep them alive. A
 * change of folder sets up the list's view, add tool and cells, and the detail pane update stores
 * the folder and opens its form. The kinds record is held by reference and must outlive the
 * controller.
 */
#include "Presentation/So/CaWirelessController.h"

#include <algorithm>

#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"

namespace Vek {

void TVfhSoCaWirelessController::MakeParts(TVpsObject& owner, const TVfhSoCaWirelessKinds& kinds, TParts& parts)
{
    TVpsApplication& application = *owner.Application();
    parts.Tree = kinds.Orders ? std::make_unique<TVfhNativeSoTreePane>(application, *kinds.Orders, kinds.NodeMask)
                              : std::make_unique<TVfhNativeSoTreePane>(application, kinds.NodeMask);
    for (const TVfhSoCaWirelessCaption& caption : kinds.Captions)
        parts.Tree->SetKindCaption(caption.Kind, caption.Caption);
    parts.UnitList = std::make_unique<TVpsSoUnitList>(application, UnitListTools);
    // Forms() casts the detail pane's form manager back to TFormManager without a check, so the
    // pane must be built with exactly this type.
    parts.DetailPane = std::make_unique<TVpsDetailPane>(application, std::make_unique<TFormManager>(owner, kinds));
}

TVfhSoCaWirelessController::TVfhSoCaWirelessController(TVpsApplication& application, std::uint8_t flags,
                                                       const TVfhSoCaWirelessKinds& kinds, TObject* device,
                                                       TParts& parts)
    : TVfhSoCaDeviceModeController(application, parts.Tree.get(), parts.UnitList.get(), parts.DetailPane.get(),
                                   flags),
      FKinds(kinds),
      FFolderTree(parts.Tree.get())
{
    UnitList().Ordered = false;
    // Device() reads the panel back from the form manager, so this must come before anything that
    // asks for it, such as the presets in TreeNodeChanged.
    Forms().SetDevice(device);
    if (kinds.UserCodes) FUserCodeTools = new TVfhSoUserCodeTools(UnitList(), *kinds.UserCodes);
    // The remembered folder may be another radio family's that this tree
    // lacks.
    const std::uint32_t remembered = FolderTreeIndex();
    // The bound is tested before narrowing to eight bits: a stored 276 would otherwise become 20
    // and select an unrelated folder.
    if (remembered < 32) FFolderTree->SelectKind(static_cast<std::uint8_t>(remembered));
    if (FFolderTree->GetSelectedKind() == 0) FFolderTree->SelectKind(kinds.FallbackKind);
}

TVfhSoCaWirelessController::TFormManager& TVfhSoCaWirelessController::Forms() const
{
    return static_cast<TFormManager&>(DetailPane().FormManager());
}

TVfhSoCaWirelessFolder TVfhSoCaWirelessController::FolderOf(std::uint8_t kind) const
{
    for (const TVfhSoCaWirelessFolder& folder : FKinds.Folders)
        if (folder.Kind == kind) return folder;
    // The empty record has no class, view or panel attribute, so TreeNodeChanged builds no factory
    // for it and adding stays off.
    return {};
}

std::string TVfhSoCaWirelessController::CellText(TObject* instance, std::int32_t columnIndex) const
{
    if (columnIndex != FKinds.SignalColumn || !FKinds.Radio || !instance) return {};
    TVfhNativeDeviceItemCommunicatorSrd* radio = FKinds.Radio(instance);
    if (!radio) return {};
    return std::to_string(radio->Signal) + "/" + std::to_string(radio->Noise);
}

void TVfhSoCaWirelessController::GetCellText(TVpsGridItem* row, TVpsGridColumn* column, std::string& text)
{
    auto* report = dynamic_cast<TVpsGridColumnReport*>(column);
    TVfaGridColumn* definition = report ? report->Definition() : nullptr;
    if (!row || !definition) return;
    // The match is on the definition's ColIndex, not on where the column stands in the grid. An
    // empty result means the cell has no signal levels, and the user code text is tried instead.
    text = CellText(row->Instance(), definition->ColIndex);
    if (text.empty()) text = VfhUserListCodeText(*UnitList().Application()->DomainClient(), row, column);
}

void TVfhSoCaWirelessController::UpdateDetailPane()
{
    TVfhSoCaDeviceModeController::UpdateDetailPane();
    const std::uint8_t kind = FFolderTree->GetSelectedKind();
    SetFolderTreeIndex(kind);
    Forms().OpenFormById(kind);
    // The tree and the list have just changed what the list shows and selects.
    if (FUserCodeTools) VfcInTransaction(UnitList().PresentationClient(), [&] { FUserCodeTools->Update(); });
}

void TVfhSoCaWirelessController::SetupUnitList()
{
    TVfhSoCaDeviceModeController::SetupUnitList();
    // Set after the base's setup so that this value is the one that stays; TreeNodeChanged turns
    // it on again for the folder's view.
    UnitList().Ordered = false;
}

void TVfhSoCaWirelessController::NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item)
{
    TVfhSoCaDeviceModeController::NewUnitListItem(sender, item);
    // Whatever row the base call left is dropped, and the add goes through the unit list and the
    // forms instead.
    item = nullptr;
    VfhSoAddFromUnitList(UnitList(), Forms());
}

void TVfhSoCaWirelessController::TreeNodeChanged()
{
    const std::uint8_t kind = FFolderTree->GetSelectedKind();
    // Without the EditableUnitList flag each kind gets the empty folder, so the list has neither a
    // class nor an add tool.
    const TVfhSoCaWirelessFolder folder =
        (Flags() & EditableUnitList) ? FolderOf(kind) : TVfhSoCaWirelessFolder{};
    TVpsSoUnitList& list = UnitList();

    std::unique_ptr<TVfcInstanceFactory> factory;
    if (folder.PanelAttribute && folder.Class) {
        factory = std::make_unique<TVfcInstanceFactory>(list.Application()->DomainClient(), *folder.Class);
        // The preset ties each new object to this panel.
        factory->AddAttributeDefinition(folder.PanelAttribute, TVfcDataAccessorInstance::FromValue(Device()));
        if (folder.TypeId != 0)
            factory->AddAttributeDefinition("TypeId", TVfcDataAccessorOrdinal16U::FromValue(folder.TypeId));
    }
    TVpsSoConfigurationUnitList* setting = nullptr;
    if (folder.View != 0)
        setting = static_cast<TVpsSoConfigurationUnitList*>(list.Application()->FindConfiguration(folder.View));
    // Rows take their looks (a radio device's state colours) from their class.
    list.Ordered = true;
    list.SetView(folder.Class, setting);
    // Read before the move below, which leaves factory null and would make this false for every
    // folder.
    const bool canAdd = factory != nullptr;
    list.SetInstanceFactory(std::move(factory));
    list.SetCanAdd(canAdd, VfhSoAddRefusal(folder.Class, Device()));
    list.SetHidden(kind == 0 || std::ranges::find(FKinds.HiddenKinds, kind) != FKinds.HiddenKinds.end());
    if (TVpsGrid* grid = list.Grid()) {
        // Bound again at each folder change, then the cells are refreshed so that their text comes
        // from GetCellText.
        grid->OnGetCellText =
            Delegate<void(TVpsGridItem*, TVpsGridColumn*, std::string&)>::Bind<&TVfhSoCaWirelessController::GetCellText>(
                this);
        grid->RefreshCells();
    }
}

} // namespace Vek
