/*
 * Puts together the working area of a receiver pane and decides which page opens for what. Create
 * builds the tree, the unit list and the detail pane, sets a controller over them, opens the two
 * pinned pages and then gives the list its view. Pages come from the form manager, which lives
 * inside the detail pane; the controller reaches it through Forms, so the detail pane has to exist
 * before a page can be opened. The receiver pointer is only passed through to the settings page.
 */
#include "CaOstrel/Presentation/Controller.h"

#include "CaOstrel/Presentation/FormAccount.h"
#include "CaOstrel/Presentation/Layouts.h"
#include "CaOstrel/Presentation/Pane.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms/Events.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Ostrel/Application/Ostrel.h"

namespace Vek {

TVpsForm* TVfhSoCaOstrelController::TFormManager::CreateFormFor(TObject* instance)
{
    // The class is compared by identity, so an object of a class derived from the account gets
    // null, as a null instance does. The page's constructor asserts the same condition.
    if (!instance || &instance->GetClassInfo() != &TVfhOstrelAccount::StaticClassInfo()) return nullptr;
    return new TVfhOstrelSoCaFormAccount(*FPane, TVpsForm::ModeEditImmediate, instance, *this);
}

TVpsForm* TVfhSoCaOstrelController::TFormManager::CreateFormById(std::int32_t id)
{
    switch (id) {
    case SettingsFormId: {
        TVpsForm* form = FPane->CreateSettingsForm(*this, FReceiver);
        // The pane makes this form and its result may be null, so the tool is hidden only on a
        // form that exists.
        if (form) VfhSetDeleteToolHidden(*form, true);
        return form;
    }
    case EventsFormId: return new TVfhSoFormEvents(*this);
    default: return nullptr;
    }
}

std::unique_ptr<TVfhSoCaOstrelController> TVfhSoCaOstrelController::Create(TVfhSoCaOstrelPane& pane,
                                                                           std::uint8_t flags, TVfhOstrel* receiver,
                                                                           TParts& parts)
{
    TVpsApplication& application = *pane.Application();
    parts.Tree = std::make_unique<TVfhNativeSoTreePane>(application, 0);
    parts.UnitList = std::make_unique<TVpsSoUnitList>(application, UnitListTools);
    // The pane goes in twice: as the manager's owner, and as the typed pane that the two create
    // methods use.
    parts.DetailPane = std::make_unique<TVpsDetailPane>(application, std::make_unique<TFormManager>(pane, pane, receiver));
    // The controller gets plain pointers while parts keeps the ownership, so the caller must hold
    // the parts for as long as the controller uses them.
    auto controller = std::make_unique<TVfhSoCaOstrelController>(application, flags, parts.Tree.get(),
                                                                 parts.UnitList.get(), parts.DetailPane.get());
    parts.UnitList->SetHidden(false);
    parts.Tree->SetHidden(true);
    controller->OpenPinned(EventsFormId);
    controller->OpenPinned(SettingsFormId);
    // The list has no view yet; this direct call gives it the accounts view and switches adding
    // off.
    controller->TreeNodeChanged();
    return controller;
}

TVfhSoCaOstrelController::TVfhSoCaOstrelController(TVpsApplication& application, std::uint8_t flags,
                                                   TVfhNativeSoTreePane* tree, TVpsSoUnitList* unitList,
                                                   TVpsDetailPane* detailPane)
    : TVpsSoModeController(application, tree, unitList, detailPane, flags)
{
}

TVfhSoCaOstrelController::TFormManager& TVfhSoCaOstrelController::Forms() const
{
    // The cast holds because Create gives the detail pane a TFormManager; a controller built over
    // another detail pane must keep to this.
    return static_cast<TFormManager&>(DetailPane().FormManager());
}

TVpsForm* TVfhSoCaOstrelController::OpenPinned(std::int32_t id)
{
    TVpsForm* form = Forms().OpenFormById(id);
    // Pinned pages stay for as long as the pane: the user cannot unpin them.
    if (form && form->PinToggle()) {
        form->PinToggle()->SetChecked(true);
        form->PinToggle()->SetHidden(true);
    }
    return form;
}

void TVfhSoCaOstrelController::NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item)
{
    TVpsSoModeController::NewUnitListItem(sender, item);
    TVfcInstanceFactory* factory = UnitList().InstanceFactory();
    // TreeNodeChanged leaves the list without a factory, and then only the base's work above is
    // done.
    if (!factory) return;
    // The finished instance is taken out before Prepare readies the factory again, and the page is
    // opened last.
    std::unique_ptr<TObject> made = factory->ExtractInstance();
    factory->Prepare();
    if (made) Forms().OpenFormFor(made.release());
}

void TVfhSoCaOstrelController::TreeNodeChanged()
{
    TVpsSoUnitList& list = UnitList();
    // The view is found by the id under which VfhOstrelDefineLayouts stored it, so the layouts
    // must be in the store before this runs.
    auto* view = static_cast<TVpsSoConfigurationUnitList*>(list.Application()->FindConfiguration(vfhOstrelViewAccounts));
    list.SetView(&TVfhOstrelAccount::StaticClassInfo(), view);
    // Accounts come only from a Read.
    list.SetInstanceFactory(nullptr);
    list.SetCanAdd(false, "Счета приёмника не добавляются вручную: вычитайте настройки приёмника («Вычитать»), "
                          "и его счета появятся в списке.");
}

} // namespace Vek
