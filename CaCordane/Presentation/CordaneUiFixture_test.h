#pragma once
// A Cordane pane's stores without the pane: the domain store with the
// workbench's layout classes and the Cordane model, one panel in it and its
// default layouts; the presentation store with a main form whose application
// works on the domain store, for the tests of the family's forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CaCordane/Presentation/Layouts.h"
#include "Frameworks/Application/Classes/Catalogs.h"
#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Ordering.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/Registration.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Application/CordaneFixture.h"

namespace Vek::Testing {

inline void RegisterCordaneUiCatalogue(TVfcMetadataCatalogue& catalogue)
{
    RegisterLayoutClasses(catalogue);
    RegisterPanelFamilies(catalogue);
}

class CordaneUiFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterPresentation();
        RegisterCordaneModel();
    }

    TDeviceModelStore Model{true, &RegisterCordaneUiCatalogue};
    TVfcStorageClient& Domain = Model.Client;
    TVfhCordane* Panel = Model.InTransaction([&] {
        VfhCordaneDefineLayouts(Domain);
        return TVfhCordane::Create(&Domain);
    });

    // The presentation side: the server writes through a reacting client.
    TVfcStorage Presentation{BuildPresentationCatalogue()};
    TVfcStorageClient Server{Presentation, TVfcStorageAbstractClient::vfcClientReacting};
    TVfcStorageClient Renderer{Presentation, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit};

    template <class F>
    decltype(auto) InPresentation(F&& f)
    {
        return VfcInTransaction(Server, std::forward<F>(f));
    }
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> result;
        for (TObject* instance : Domain.GetInstances(T::StaticClassInfo()))
            if (&instance->GetClassInfo() == &T::StaticClassInfo()) result.push_back(static_cast<T*>(instance));
        VfcSortById(result);
        return result;
    }
    template <class T>
    T* ById(std::int32_t id)
    {
        for (T* item : All<T>())
            if (item->Id == id) return item;
        return nullptr;
    }
    // Sets an attribute through its setter, as an editor does.
    void SetInt(TVfcStorageAbstractClient& client, TObject* instance, const char* name, std::int32_t value)
    {
        VfcInTransaction(client, [&] {
            TVfcMetadataAttribute* attribute = client.Catalogue().GetMetadata(instance)->GetAttributeByName(name);
            TVfcDataContainer container = attribute->EmptyValue();
            container = TVfcDataAccessorOrdinal32S::FromValue(value);
            attribute->SetValue(&client, instance, container);
        });
    }
};

} // namespace Vek::Testing
