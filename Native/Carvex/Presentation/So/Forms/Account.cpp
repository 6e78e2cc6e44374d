#include "Native/Carvex/Presentation/So/Forms/Account.h"

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Conventional/Presentation/So/FormParts.h"

namespace Vek {

TVfhCarvexSoFormAccount::TVfhCarvexSoFormAccount(TVpsFormManager& manager, std::uint8_t mode, TObject* account)
    : TVpsForm(manager, account, mode)
{
    VFC_ASSERT(account && &account->GetClassInfo() == &TVfhCarvexAccountSystem::StaticClassInfo());
    auto* main = static_cast<TVfhCarvexAccountSystem*>(Instance());
    TVpsApplication& application = *Application();
    const bool readOnly = mode == ModeView;
    auto owned = std::make_unique<TVpsExplorerBar>(application, Bar);
    TVpsExplorerBar* bar = owned.get();
    SetContent(std::move(owned));

    VfhHostCard(*bar, AccountItem, AccountGrid, main, readOnly);

    auto additional = std::make_unique<TVpsTooledGrid>(application);
    additional->SetReadOnly(readOnly);
    additional->SetGrid(VfhTableReport(application, AdditionalGrid, "SystemAccount", main, readOnly));
    auto factory = std::make_unique<TVfcInstanceFactory>(application.DomainClient(),
                                                         TVfhCarvexAccountAdditional::StaticClassInfo());
    factory->AddAttributeDefinition("SystemAccount", TVfcDataAccessorInstance::FromValue(main));
    factory->AddAttributeDefinition("Carvex", TVfcDataAccessorInstance::FromValue(main ? main->Carvex : nullptr));
    additional->SetInstanceFactory(std::move(factory));
    FAdditional = additional.get();
    bar->ItemControlByConfigurationId(AdditionalItem)->SetChild(std::move(additional));

    bar->ItemControlByConfigurationId(DescriptionItem)
        ->SetChild(std::make_unique<TVpsEditControl>(application, main, "$.[Description]", readOnly, true));

    // Held on the form until applied, a deletion left the account in the
    // list while the form called it deleted: the form and the list say the
    // same only when the account goes from both at once.
    if (DeleteButton()) {
        DeleteButton()->OnClick = TVpsNotifyEvent::Bind<&TVfhCarvexSoFormAccount::OnDelete>(this);
        // Nothing is asked: the receiver keeps the account until the next
        // write, and a read brings it back. The tool says so.
        DeleteButton()->SetHint(SDeleteHint);
    }
}

void TVfhCarvexSoFormAccount::DeleteAccount()
{
    TObject* original = WatchedOriginal();
    if (!original) {
        Delete();
        return;
    }
    TObject* instances[] = {original};
    FormManager().Application().DeleteInstances(instances);
}

void TVfhCarvexSoFormAccount::ReleaseContent()
{
    FAdditional = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
