/*
 * Assembles the Tormel module's pane from the hooks its base class declares: metadata, device,
 * mode controller and jobs. The controller selects its single tree node when built, and the
 * selected kind then decides both halves of the view: whether the unit list is hidden and which
 * page the detail pane opens. Jobs are made for the pane's Controller(), so the firmware upload
 * finds the connection made through the same pane. The registration at the end ties the pane class
 * to the module's type id.
 */
#include "CaTormel/Presentation/Pane.h"

#include "CaTormel/IO/Jobs.h"
#include "CaTormel/Presentation/Controller.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Tormel/Application/Tormel.h"
#include "Presentation/So/Actions.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Controller

TVfhSoCaTormelController::TFormHint::TFormHint(TVpsFormManager& manager) : TVpsForm(manager, nullptr, ModeView)
{
    auto text = std::make_unique<TVpsStaticText>(*Application(), Text, TVfpStaticText::Information);
    // Done before the move, after which text no longer holds the control.
    text->SetOccupyRestSpace(true);
    SetContent(std::move(text));
}

// The caller receives the three panes through parts and owns them, while the controller gets bare
// pointers. The panes therefore have to stay alive as long as the controller uses them.
std::unique_ptr<TVfhSoCaTormelController> TVfhSoCaTormelController::Create(TVpsObject& owner, std::uint8_t flags,
                                                                           TVfhNativeDevice* device, TParts& parts)
{
    TVpsApplication& application = *owner.Application();
    parts.Tree = std::make_unique<TVfhNativeSoTreePane>(application, NodeMask);
    parts.UnitList = std::make_unique<TVpsSoUnitList>(application, UnitListTools);
    parts.DetailPane = std::make_unique<TVpsDetailPane>(application, std::make_unique<TFormManager>(owner, device));
    return std::make_unique<TVfhSoCaTormelController>(application, flags, parts.Tree.get(), parts.UnitList.get(),
                                                      parts.DetailPane.get());
}

// Keeps its own pointer to the tree because kinds are selected and read through
// TVfhNativeSoTreePane, not through the base controller.
TVfhSoCaTormelController::TVfhSoCaTormelController(TVpsApplication& application, std::uint8_t flags,
                                                   TVfhNativeSoTreePane* tree, TVpsSoUnitList* unitList,
                                                   TVpsDetailPane* detailPane)
    : TVpsSoModeController(application, tree, unitList, detailPane, flags), FFolderTree(tree)
{
    FFolderTree->SelectKind(CommunicationKind);
}

// The base update runs first, so the page opened here is the one that stays. The selected kind
// doubles as the form id: 16 is the only id for which the form manager makes a page.
void TVfhSoCaTormelController::UpdateDetailPane()
{
    TVpsSoModeController::UpdateDetailPane();
    DetailPane().FormManager().OpenFormById(FFolderTree->GetSelectedKind());
}

void TVfhSoCaTormelController::NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item)
{
    TVpsSoModeController::NewUnitListItem(sender, item);
    TVfcInstanceFactory* factory = UnitList().InstanceFactory();
    // TreeNodeChanged leaves the list without a factory, and then nothing is left to do after the
    // base call.
    if (!factory) return;
    std::unique_ptr<TObject> made = factory->ExtractInstance();
    factory->Prepare();
    if (made) DetailPane().FormManager().OpenFormFor(made.release());
}

// Strips the list of view, factory and adding whatever the node is, so nothing stays from an
// earlier selection. Kind 0 and the communication node, kind 16, also hide it.
void TVfhSoCaTormelController::TreeNodeChanged()
{
    const std::uint8_t kind = FFolderTree->GetSelectedKind();
    TVpsSoUnitList& list = UnitList();
    list.SetView(nullptr, nullptr);
    list.SetInstanceFactory(nullptr);
    list.SetCanAdd(false);
    list.SetHidden(kind == 0 || kind == CommunicationKind);
}

// ---------------------------------------------------------------------------
// Pane

TVfhSoCaTormelPane::TVfhSoCaTormelPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaDevicePane(application, channel)
{
}

// The cast is unchecked and relies on CreateDevice making nothing but a TVfhTormel.
TVfhTormel* TVfhSoCaTormelPane::Module() const { return static_cast<TVfhTormel*>(Device()); }

// Adds the module's metadata to the base pane's catalogue instead of replacing it, so the types
// registered there stay available.
std::unique_ptr<TVfcMetadataCatalogue> TVfhSoCaTormelPane::CreateCatalogue()
{
    std::unique_ptr<TVfcMetadataCatalogue> catalogue = TVfhSoCaDevicePane::CreateCatalogue();
    RegisterTormelMetadata(*catalogue);
    return catalogue;
}

// The defaults are set with the same client the module was constructed with, before the base class
// takes ownership.
std::unique_ptr<TVfhNativeDevice> TVfhSoCaTormelPane::CreateDevice()
{
    auto module = std::make_unique<TVfhTormel>(&Client());
    module->InitializeDefaults(&Client());
    return module;
}

std::unique_ptr<TVpsSoModeController> TVfhSoCaTormelPane::CreateModeController(TModeParts& parts)
{
    TVfhSoCaTormelController::TParts own;
    auto controller = TVfhSoCaTormelController::Create(*this, ControllerFlags, Device(), own);
    // Moving a unique_ptr hands over ownership but leaves the pane at its address, so the bare
    // pointers the controller took in Create stay valid.
    parts.Tree = std::move(own.Tree);
    parts.UnitList = std::move(own.UnitList);
    parts.DetailPane = std::move(own.DetailPane);
    return controller;
}

// A channel other than serial or UDP yields no job, so the caller has to be ready for null.
TVfhCaDeviceIOControllerJob* TVfhSoCaTormelPane::CreateConnectionJob(TVfhSoActionDeviceConnect& action)
{
    switch (action.GetChannel()) {
    case vfhChannelSerial: return TVfhCaTormelIOJobConnection::CreateSerial(Controller(), action.GetSerialPort());
    case vfhChannelUdp:
        // The action's port is the remote one; the local port is picked at random for each
        // connection.
        return TVfhCaTormelIOJobConnection::CreateUdp(Controller(), action.GetIpPort(),
                                                      TVfhSoActionDeviceConnect::GetRandomLocalPort(),
                                                      action.GetIpAddress());
    default: return nullptr;
    }
}

TVfhCaDeviceIOControllerJob* TVfhSoCaTormelPane::CreateFirmwareUpdateJob(const TVfhNativeMdFirmware& firmware)
{
    return TVfhCaTormelIOJobFirmwareUpdate::Create(Controller(), firmware);
}

// Without this call nothing here links VfhTormelTypeId to the pane class. The model is registered
// first, then the pane that shows it.
void RegisterTormel()
{
    RegisterTormelModel();
    VfhRegisterDevicePane<TVfhSoCaTormelPane>(1, VfhTormelTypeId, vfhPaneKindModule);
}

} // namespace Vek
