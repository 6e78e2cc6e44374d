// Forms that outlive what they show, in the program's window (offscreen): a
// form closed by the opening of another hears nothing more of its object, and
// the form of an object deleted from it says so and offers nothing that acts
// on it.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <string>

#include "CaCarvex/Presentation/Pane.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Carvex/Presentation/So/Forms/Account.h"
#include "Native/Carvex/Presentation/So/Forms/Settings.h"
#include "Native/Carvex/Presentation/So/Forms/State.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Cordane/Application/Cordane.h"
#include "UI/ReceiverWindowFixture_test.h"

namespace Vek::Testing {
namespace {


class FormLifetimeWindow : public ReceiverWindow {
protected:
    void SelectFolder(TVfhSoCaDevicePane& pane, std::uint8_t kind)
    {
        InPresentation([&] { pane.FolderTree()->SelectKind(kind); });
    }
    static TVpsForm* FormOf(TVfhSoCaDevicePane& pane, const TObject* instance)
    {
        for (TVpsForm* form : pane.GetFormManager()->Forms())
            if (form->Instance() == instance) return form;
        return nullptr;
    }
    // What the renderer posts when the user double-clicks the object's row in
    // the unit list; the object's form is open afterwards.
    TVpsForm* DoubleClick(TVfhSoCaDevicePane& pane, TObject* instance)
    {
        TVpsGrid* grid = pane.UnitList()->Grid();
        if (!grid) return nullptr;
        auto* row = static_cast<TVpsGridItem*>(grid->Rows()->FindItemByInstance(instance));
        if (!row) return nullptr;
        Window->Application()->PostEvent(std::make_unique<TVfpGridDoubleClickEvent>(grid->Model(), row->Row()));
        WaitUntil([&] { return FormOf(pane, instance) != nullptr; });
        return FormOf(pane, instance);
    }
    void Click(TVpsToolButton* button)
    {
        ASSERT_NE(button, nullptr);
        Window->Application()->PostEvent(
            std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    // Sets an attribute as its editor does.
    template <class Accessor, class Value>
    void SetAttribute(TVfhSoCaDevicePane& pane, TObject* instance, const char* name, Value value)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        VfcInTransaction(client, [&] {
            TVfcMetadataAttribute* attribute = client.Catalogue().GetMetadata(instance)->GetAttributeByName(name);
            ASSERT_NE(attribute, nullptr) << name;
            attribute->SetValue(&client, instance, Accessor::FromValue(value));
        });
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    static std::string Notice(TVpsForm* form)
    {
        TVpsControl* area = form->MessageArea();
        return area && area->Is<TVpsStaticText>() ? static_cast<TVpsStaticText*>(area)->Model()->Text : std::string();
    }
    template <class T>
    static T* ById(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(T::StaticClassInfo()))
            if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id) return static_cast<T*>(o);
        return nullptr;
    }
};

// Look at two outputs, go back to the first and rename it: the form the
// second look closed hears nothing of it.
TEST_F(FormLifetimeWindow, AnOutputRenamedAfterItsEarlierFormClosedReachesOnlyTheOpenForm)
{
    TVfhSoCaDevicePane& pane = Create<TVfhSoCaDevicePane>(85);
    SelectFolder(pane, 13);
    ASSERT_FALSE(pane.UnitList()->GetHidden());
    TVfhCordaneOutput* first = ById<TVfhCordaneOutput>(pane, 1);
    TVfhCordaneOutput* second = ById<TVfhCordaneOutput>(pane, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    ASSERT_NE(DoubleClick(pane, first), nullptr);
    ASSERT_NE(DoubleClick(pane, second), nullptr);
    EXPECT_EQ(FormOf(pane, first), nullptr) << "the unchanged first form closed";
    TVpsForm* again = DoubleClick(pane, first);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FormOf(pane, second), nullptr);

    SetAttribute<TVfcDataAccessorString>(pane, first, "Name", std::string("Сирена"));
    SetAttribute<TVfcDataAccessorString>(pane, second, "Name", std::string("Лампа"));
    EXPECT_EQ(first->Name, "Сирена");
    EXPECT_EQ(pane.GetFormManager()->Forms(), std::vector<TVpsForm*>{again});
    EXPECT_NE(again->GetTitle().find("Сирена"), std::string::npos) << again->GetTitle();
}

// The receiver's settings page, then another page, then a change of the
// receiver: the settings form that went hears nothing of it.
TEST_F(FormLifetimeWindow, TheReceiverChangedAfterItsSettingsPageClosedReachesNoClosedForm)
{
    auto& pane = Create<TVfhSoCaCarvexPane>(VfhCarvexTypeId);
    TVpsForm* form = nullptr;
    SelectFolder(pane, 16);
    ASSERT_TRUE(pane.FindOpenForm(TVfhCarvexSoFormSettings::StaticClassInfo(), form));
    SelectFolder(pane, 20);
    ASSERT_TRUE(pane.FindOpenForm(TVfhCarvexSoFormState::StaticClassInfo(), form));
    EXPECT_FALSE(pane.FindOpenForm(TVfhCarvexSoFormSettings::StaticClassInfo(), form));

    InPresentation([&] {
        VfcInTransaction(pane.Client(), [&] {
            pane.Receiver()->Account = 0x1234;
            pane.Client().UpdateInstance(pane.Receiver());
        });
    });
    EXPECT_EQ(pane.Receiver()->Account, 0x1234);
    SelectFolder(pane, 16);
    EXPECT_TRUE(pane.FindOpenForm(TVfhCarvexSoFormSettings::StaticClassInfo(), form));
}

// An account added from the list, its form pinned and the account deleted
// from the form: the question the list asks comes first, and the form that
// stays says the account is gone and offers nothing that acts on it. The
// account form edits, then applies: the new account, its sub-account and its
// deletion reach the configuration with "Применить".
TEST_F(FormLifetimeWindow, AnAccountDeletedFromItsPinnedFormLeavesANoticeAndNoTools)
{
    auto& pane = Create<TVfhSoCaCarvexPane>(VfhCarvexTypeId);
    SelectFolder(pane, 1);
    ASSERT_FALSE(pane.UnitList()->GetHidden());
    Click(pane.UnitList()->AddButton());
    TVfhCarvexSoFormAccount* form = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        TVpsForm* open = nullptr;
        form = pane.FindOpenForm(TVfhCarvexSoFormAccount::StaticClassInfo(), open)
                   ? static_cast<TVfhCarvexSoFormAccount*>(open)
                   : nullptr;
        return form != nullptr;
    }));
    auto* account = static_cast<TVfhCarvexAccountSystem*>(form->Instance());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->Account, 1);
    ASSERT_NE(form->Additional(), nullptr);
    TVfcStorageAbstractClient& formClient = *form->Application()->DomainClient();
    const auto stored = [&](const ClassInfo& cls) { return pane.Client().GetInstances(cls).size(); };
    EXPECT_EQ(stored(TVfhCarvexAccountSystem::StaticClassInfo()), 0u) << "the new account waits for the apply";
    ASSERT_NE(form->ApplyButton(), nullptr);
    EXPECT_FALSE(form->ApplyButton()->Button()->Disabled) << "the new account is there to apply";
    // Refused with a phone number too short, it stays on the form with the reason.
    VfcInTransaction(formClient, [&] {
        formClient.Catalogue().GetMetadata(account)->GetAttributeByName("PhoneNumber1")->SetValue(
            &formClient, account, TVfcDataAccessorString::FromValue(std::string("+7900")));
    });
    Click(form->ApplyButton());
    EXPECT_EQ(stored(TVfhCarvexAccountSystem::StaticClassInfo()), 0u);
    EXPECT_NE(Notice(form).find("Телефонный №1: +7900 — Неправильный номер телефона"), std::string::npos)
        << Notice(form);
    VfcInTransaction(formClient, [&] {
        formClient.Catalogue().GetMetadata(account)->GetAttributeByName("PhoneNumber1")->SetValue(
            &formClient, account, TVfcDataAccessorString::FromValue(std::string("+79001112233")));
    });
    Click(form->ApplyButton());
    EXPECT_EQ(stored(TVfhCarvexAccountSystem::StaticClassInfo()), 1u) << Notice(form);
    EXPECT_EQ(Notice(form), "");
    EXPECT_FALSE(form->IsNew());

    // A sub-account added on the form keeps the number typed into its cell.
    Click(form->Additional()->AddButton());
    TVfhCarvexAccountAdditional* additional = nullptr;
    for (TObject* o : formClient.GetInstances(TVfhCarvexAccountAdditional::StaticClassInfo()))
        additional = static_cast<TVfhCarvexAccountAdditional*>(o);
    ASSERT_NE(additional, nullptr);
    VfcInTransaction(formClient, [&] {
        formClient.Catalogue().GetMetadata(additional)->GetAttributeByName("Account")->SetValue(
            &formClient, additional, TVfcDataAccessorOrdinal32S::FromValue(std::int32_t(5)));
    });
    EXPECT_EQ(additional->Account, 5);
    Click(form->ApplyButton());
    ASSERT_EQ(stored(TVfhCarvexAccountAdditional::StaticClassInfo()), 1u);
    EXPECT_EQ(static_cast<TVfhCarvexAccountAdditional*>(
                  pane.Client().GetInstances(TVfhCarvexAccountAdditional::StaticClassInfo())[0])
                  ->Account,
              5);

    InPresentation([&] { form->PinToggle()->SetChecked(true); });
    ASSERT_NE(form->DeleteButton(), nullptr);
    // The form's delete asks what the list's delete asks of the class.
    std::string add, hint, question;
    TVfaClassManagementStrings::Find(account->GetClassInfo(), add, hint, question);
    const std::string asked = form->DeleteButton()->Confirmation() ? form->DeleteButton()->Confirmation()->Message : "";
    const std::string listAsks =
        pane.UnitList()->RemoveButton()->Confirmation() ? pane.UnitList()->RemoveButton()->Confirmation()->Message : "";
    EXPECT_EQ(asked, question);
    EXPECT_EQ(asked, listAsks);
    // The deletion takes the account out of the configuration at once and
    // closes an unpinned form before its notice is seen: the tool asks
    // first, naming the account, with "Нет" the default, which keeps it.
    auto said = std::make_shared<QString>();
    auto noIsDefault = std::make_shared<bool>(false);
    const auto answer = [&](QMessageBox::StandardButton button) {
        said->clear();
        AnswerModal<QMessageBox>(
            [said, noIsDefault, button](QMessageBox* box) {
                *said = box->text();
                *noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
                box->button(button)->click();
            },
            3000);
        Click(form->DeleteButton());
        EXPECT_TRUE(WaitUntil([&] { return !said->isEmpty(); }));
    };
    answer(QMessageBox::No);
    EXPECT_EQ(*said, QString::fromStdString(form->DeleteQuestion()));
    EXPECT_TRUE(said->startsWith(QStringLiteral("Вы действительно хотите удалить аккаунт «0001»?"))) << said->toStdString();
    EXPECT_TRUE(*noIsDefault);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(stored(TVfhCarvexAccountSystem::StaticClassInfo()), 1u) << "\"Нет\" kept the account";
    EXPECT_NE(form->Instance(), nullptr);
    answer(QMessageBox::Yes);
    ASSERT_TRUE(WaitUntil([&] { return form->Instance() == nullptr; }));
    EXPECT_EQ(Notice(form), TVfhCarvexSoFormAccount::SDeletedNotice);
    // The account leaves the configuration, and so the list, at once: held
    // until applied, it stayed listed while its form called it deleted.
    EXPECT_EQ(stored(TVfhCarvexAccountSystem::StaticClassInfo()), 0u);

    EXPECT_EQ(pane.GetFormManager()->Forms(), std::vector<TVpsForm*>{form}) << "the pinned form stays";
    EXPECT_EQ(Notice(form), TVfhCarvexSoFormAccount::SDeletedNotice);
    EXPECT_EQ(form->Instance(), nullptr);
    EXPECT_EQ(form->Content(), nullptr);
    // Nothing acts on the deleted account: what the left group still shows is disabled.
    EXPECT_TRUE(form->LeftGroup()->GetHidden() ||
                (form->ApplyButton()->Button()->Disabled && form->DeleteButton()->Button()->Disabled));
    // The sub-accounts' tools went with the content; were they there, the
    // user could still add to the deleted account.
    if (TVpsTooledGrid* left = form->Additional()) {
        ADD_FAILURE() << "the sub-accounts' table outlived its account";
        Click(left->AddButton());
    }
    EXPECT_EQ(stored(TVfhCarvexAccountAdditional::StaticClassInfo()), 0u);

    // A new account starts afresh, and the pinned form stays as it is.
    Click(pane.UnitList()->AddButton());
    ASSERT_TRUE(WaitUntil([&] { return pane.GetFormManager()->Forms().size() == 2; }));
    EXPECT_EQ(Notice(form), TVfhCarvexSoFormAccount::SDeletedNotice);
    InPresentation([&] {
        form->PinToggle()->SetChecked(false);
        form->RequestClose();
    });
    EXPECT_EQ(pane.GetFormManager()->Forms().size(), 1u);
}

} // namespace
} // namespace Vek::Testing
