/*
 * Drives a pane made of a tree, a list of accounts and a detail form for one receiver. Create
 * builds the three parts into the caller's TParts and gives the controller plain pointers to them,
 * so the parts must outlive it. The kind of the selected tree node then steers the rest:
 * TreeNodeChanged sets up the list, and UpdateDetailPane passes the kind to the form manager as a
 * form id. The form manager also makes the form for a single account and keeps the borrowed
 * receiver that both forms and new accounts refer to.
 */
#include "CaCarvex/Presentation/Controller.h"

#include "Presentation/So/ModeController.h"

#include "CaCarvex/Presentation/Layouts.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Carvex/Presentation/So/Forms/Account.h"
#include "Native/Carvex/Presentation/So/Forms/Settings.h"
#include "Native/Carvex/Presentation/So/Forms/State.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/ModeController.h"

namespace Vek {

namespace {

// The settings page's tab names the receiver's own model: the class's
// caption names the Carvex for the Vossic too, and with the Vossic's own
// name after it would read "Настройки устройства Carvex Vossic".
class TSettingsPage : public TVfhCarvexSoFormSettings {
public:
    TSettingsPage(TVpsFormManager& manager, TVfhCarvex* receiver)
        : TVfhCarvexSoFormSettings(manager, TVpsForm::ModeEditImmediate, receiver), FReceiver(receiver)
    {
    }
    std::string GetCaption() const override
    {
        // The constant ends in a space, so the model name follows directly. Without a receiver the
        // caption is empty, not a heading with no name.
        return FReceiver ? SCaption + FReceiver->GetModelName() : std::string();
    }

private:
    static constexpr const char* SCaption = "Настройки устройства ";
    TVfhCarvex* FReceiver;
};

} // namespace

TVpsForm* TVfhSoCaCarvexController::TFormManager::CreateFormFor(TObject* instance)
{
    // Only the exact class passes, which also makes the cast below valid. Null and instances of
    // derived classes get no form.
    if (!instance || &instance->GetClassInfo() != &TVfhCarvexAccountSystem::StaticClassInfo()) return nullptr;
    auto* form = new TVfhCarvexSoFormAccount(*this, TVpsForm::ModeEdit, instance);
    // The callback is optional, and calling an empty std::function would throw.
    if (FAccountSelected) FAccountSelected(static_cast<TVfhCarvexAccountSystem*>(instance)->Account);
    return form;
}

TVpsForm* TVfhSoCaCarvexController::TFormManager::CreateFormById(std::int32_t id)
{
    // Ids are the tree's node kinds. AccountsKind has no case, so that node opens no form by id.
    switch (id) {
    // The settings page hides its apply tool: its edits go to the store as
    // they are made, which only the edit-at-once mode does.
    case SettingsKind: return new TSettingsPage(*this, FReceiver);
    case StateKind: return new TVfhCarvexSoFormState(*this, TVpsForm::ModeView, FReceiver);
    default: return nullptr;
    }
}

std::unique_ptr<TVfhSoCaCarvexController> TVfhSoCaCarvexController::Create(TVpsObject& owner, std::uint8_t flags,
                                                                           TVfhCarvex* receiver,
                                                                           TAccountSelected accountSelected,
                                                                           TParts& parts)
{
    TVpsApplication& application = *owner.Application();
    parts.Tree = std::make_unique<TVfhNativeSoTreePane>(application, NodeMask);
    parts.UnitList = std::make_unique<TVpsSoUnitList>(application, UnitListTools);
    // The form manager takes over the callback and is itself owned by the detail pane, so it lives
    // as long as that part.
    parts.DetailPane = std::make_unique<TVpsDetailPane>(
        application, std::make_unique<TFormManager>(owner, receiver, std::move(accountSelected)));
    return std::make_unique<TVfhSoCaCarvexController>(application, flags, parts.Tree.get(), parts.UnitList.get(),
                                                      parts.DetailPane.get());
}

TVfhSoCaCarvexController::TVfhSoCaCarvexController(TVpsApplication& application, std::uint8_t flags,
                                                   TVfhNativeSoTreePane* tree, TVpsSoUnitList* unitList,
                                                   TVpsDetailPane* detailPane)
    : TVpsSoModeController(application, tree, unitList, detailPane, flags), FFolderTree(tree)
{
    UnitList().Ordered = false;
    FFolderTree->SelectKind(StateKind);
}

TVfhSoCaCarvexController::TFormManager& TVfhSoCaCarvexController::Forms() const
{
    // The cast holds because Create gives the detail pane a TFormManager. A pane passed to the
    // public constructor must carry one too.
    return static_cast<TFormManager&>(DetailPane().FormManager());
}

void TVfhSoCaCarvexController::UpdateDetailPane()
{
    TVpsSoModeController::UpdateDetailPane();
    Forms().OpenFormById(FFolderTree->GetSelectedKind());
}

void TVfhSoCaCarvexController::SetupUnitList()
{
    UnitList().Ordered = false;
    TVpsSoModeController::SetupUnitList();
}

void TVfhSoCaCarvexController::NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item)
{
    TVpsSoModeController::NewUnitListItem(sender, item);
    // The item is a reference to the caller's pointer, so clearing it after the base call means no
    // grid row is handed back for an account that does not exist yet.
    item = nullptr;
    // The form takes the new account and adds it to the store on submit.
    VfhSoAddFromUnitList(UnitList(), Forms());
}

void TVfhSoCaCarvexController::TreeNodeChanged()
{
    const std::uint8_t kind = FFolderTree->GetSelectedKind();
    TVpsSoUnitList& list = UnitList();
    // Flag value 2 (an editable list) lets the accounts be listed and added.
    const bool accounts = kind == AccountsKind && (Flags() & EditableUnitList);
    std::unique_ptr<TVfcInstanceFactory> factory;
    const ClassInfo* cls = nullptr;
    TVpsSoConfigurationUnitList* setting = nullptr;
    if (accounts) {
        cls = &TVfhCarvexAccountSystem::StaticClassInfo();
        factory = std::make_unique<TVfcInstanceFactory>(list.Application()->DomainClient(), *cls);
        // Presets the receiver on each account the factory makes, so a new account belongs to this
        // pane's receiver.
        factory->AddAttributeDefinition("Carvex", TVfcDataAccessorInstance::FromValue(Forms().Receiver()));
        setting = static_cast<TVpsSoConfigurationUnitList*>(list.Application()->FindConfiguration(vfhCarvexViewAccounts));
    }
    list.SetView(cls, setting);
    // Must be read before the move below, which leaves factory null.
    const bool canAdd = factory != nullptr;
    list.SetInstanceFactory(std::move(factory));
    list.SetCanAdd(canAdd);
    // Depends on the kind alone: without the editable flag the accounts node still shows the list,
    // but with no class to view and no adding.
    list.SetHidden(kind != AccountsKind);
}

} // namespace Vek
