/*
 * Sets up two linked stores so that form tests can run without a window: a domain store with the
 * panel and its layouts, and a presentation store with the forms. Members are initialised in the
 * order they are declared, and each later one uses earlier ones. A test opens a form through the
 * detail pane, changes the domain with SetInt or NewExpansion, and reads the result from the form.
 * Changes to forms go through the Server client and changes to devices through Domain, each in its
 * own transaction.
 */
#pragma once
// A Fennik pane's stores without the pane: the domain store with the
// workbench's layout classes and the Fennik model, one panel in it and its
// default layouts; the presentation store with a main form whose application
// works on the domain store, and a detail pane whose form manager opens the
// Fennik forms, for the tests of the family's forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/Registration.h"
#include "Native/Conventional/Presentation/So/RadioPanelForms.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Fennik/Presentation/So/Forms.h"
#include "Native/Fennik/Presentation/So/Forms/Communication.h"
#include "Native/Fennik/Presentation/So/Forms/Group.h"
#include "Native/Fennik/Presentation/So/Forms/Output.h"
#include "Native/Fennik/Presentation/So/Forms/Pendant.h"
#include "Native/Fennik/Presentation/So/Forms/Sensor.h"
#include "Native/Fennik/Presentation/So/Forms/User.h"
#include "Native/Fennik/Presentation/So/Forms/Zone.h"
#include "Testing/DeviceModelStore.h"

namespace Vek::Testing {

// Passed to Model as its catalogue callback, so layouts and panel objects can live in one store.
inline void RegisterFennikUiCatalogue(TVfcMetadataCatalogue& catalogue)
{
    RegisterLayoutClasses(catalogue);
    RegisterFennikMetadata(catalogue);
}

class FennikUiFixture : public ::testing::Test {
protected:
    // Supplies the one step that depends on the family, the choice of form for an instance; the
    // rest comes from the base manager.
    class TFormManager : public TVpsFormManager {
    public:
        using TVpsFormManager::TVpsFormManager;

    protected:
        TVpsForm* CreateFormFor(TObject* instance) override
        {
            return VfhFennikFormFor(*this, instance);
        }
    };

    // Runs once before the first fixture object is built, because the member initialisers already
    // rely on these registrations.
    static void SetUpTestSuite()
    {
        RegisterPresentation();
        RegisterFennikModel();
    }
    ~FennikUiFixture() override
    {
        // The pane and the main form are released inside a transaction, which the implicit
        // destruction of members would not provide. The pane goes first, since it was built on the
        // main form's application.
        VfcInTransaction(Server, [&] {
            DetailPane.reset();
            MainForm.reset();
        });
    }

    TDeviceModelStore Model{true, &RegisterFennikUiCatalogue};
    TVfcStorageClient& Domain = Model.Client;
    // The layouts are stored before the panel is created, in the same transaction;
    // VfhFennikDefineLayouts opens its own transaction inside this one.
    TVfhFennik* Panel = Model.InTransaction([&] {
        VfhFennikDefineLayouts(Domain);
        return TVfhFennik::Create(&Domain);
    });

    // The presentation side: the server writes through a reacting client.
    TVfcStorage Presentation{BuildPresentationCatalogue()};
    TVfcStorageClient Server{Presentation, TVfcStorageAbstractClient::vfcClientReacting};
    // This client is notified after a commit, so it sees the outcome of a transaction rather than
    // its separate steps.
    TVfcStorageClient Renderer{Presentation, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit};
    std::unique_ptr<TVpsMainForm> MainForm =
        VfcInTransaction(Server, [&] { return std::make_unique<TVpsMainForm>(Server, &Domain); });
    std::unique_ptr<TVpsDetailPane> DetailPane = VfcInTransaction(Server, [&] {
        return std::make_unique<TVpsDetailPane>(*MainForm->Application(), std::make_unique<TFormManager>(*MainForm));
    });

    template <class F>
    decltype(auto) InPresentation(F&& f)
    {
        return VfcInTransaction(Server, std::forward<F>(f));
    }
    TVpsForm* Open(TObject* instance)
    {
        // The result is null for an object that has no form.
        return InPresentation([&] { return DetailPane->FormManager().OpenFormFor(instance); });
    }
    // A form without a delete button counts the same as one whose button is hidden.
    static bool DeleteShown(TVpsForm* form) { return form->DeleteButton() && !form->DeleteButton()->GetHidden(); }
    template <class T>
    T* ById(std::int32_t id)
    {
        // The class must match exactly, so an instance of a derived class is passed over; the cast
        // is made after that check.
        for (TObject* instance : Domain.GetInstances(T::StaticClassInfo()))
            if (&instance->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(instance)->Id == id)
                return static_cast<T*>(instance);
        return nullptr;
    }
    template <class T, class... A>
    T* NewExpansion(std::int32_t id, A... args)
    {
        return Model.InTransaction(
            [&] { return TVfhFennikExpansion::template Create<T>(&Domain, id, Panel, args...); });
    }
    // Sets an attribute through its setter, as an editor does.
    void SetInt(TObject* instance, const char* name, std::int32_t value)
    {
        VfcInTransaction(Domain, [&] {
            // The name must belong to an attribute of the instance's own class that takes a 32-bit
            // ordinal value.
            TVfcMetadataAttribute* attribute = Domain.Catalogue().GetMetadata(instance)->GetAttributeByName(name);
            TVfcDataContainer container = attribute->EmptyValue();
            container = TVfcDataAccessorOrdinal32S::FromValue(value);
            attribute->SetValue(&Domain, instance, container);
        });
    }
};

} // namespace Vek::Testing
