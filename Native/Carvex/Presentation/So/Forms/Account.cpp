#include "Native/Carvex/Presentation/So/Forms/Account.h"

#include <cstdio>

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Dialogs.h"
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
    // same only when the account goes from both at once. The form closes
    // with it, so nothing it shows afterwards is seen: the tool asks first,
    // naming the account as it is then.
    if (DeleteButton()) {
        DeleteButton()->SetConfirmation(std::string());
        DeleteButton()->OnClick = TVpsNotifyEvent::Bind<&TVfhCarvexSoFormAccount::OnDelete>(this);
        DeleteButton()->SetHint(SDeleteHint);
    }
}

std::string TVfhCarvexSoFormAccount::DeleteQuestion() const
{
    // Spelled as the list shows it (four hexadecimal digits).
    char name[8] = {};
    if (const auto* account = static_cast<const TVfhCarvexAccount*>(Instance()))
        std::snprintf(name, sizeof name, "%04X", unsigned(account->Account));
    return "Вы действительно хотите удалить аккаунт «" + std::string(name) +
           "»?\nАккаунт будет удален из конфигурации; из приемника он будет удален при записи настроек "
           "(\"Записать\").";
}

void TVfhCarvexSoFormAccount::OnDelete(TObject*)
{
    // A new account never applied is nobody's yet: it only leaves the form.
    if (!WatchedOriginal()) {
        DeleteAccount();
        return;
    }
    // The question outlives the form it was asked on (the deletion closes
    // it): asked on the pane's application, freed once answered, its answer
    // finds the form only while it is there.
    struct TAnswer {
        std::weak_ptr<TVfhCarvexSoFormAccount*> Form;
        void Answered(TVpsDialogConfirmation*, std::uint8_t answer)
        {
            auto held = Form.lock();
            TVfhCarvexSoFormAccount* form = held ? *held : nullptr;
            std::unique_ptr<TAnswer> self(this);
            if (form && answer == vfpResultYes) form->DeleteAccount();
        }
    };
    auto* relay = new TAnswer{FSelf};
    TVpsApplication& application = FormManager().Application();
    VfcInTransaction(application.PresentationClient(), [&] {
        auto* question = new TVpsDialogConfirmation(application, DeleteQuestion(), vfpMessageWarning, vfpButtonsYesNo,
                                                    vfpDefaultNo, TVpsDialogResultEvent::Bind<&TAnswer::Answered>(relay),
                                                    true);
        question->Execute();
    });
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
    *FSelf = nullptr;
    FAdditional = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
