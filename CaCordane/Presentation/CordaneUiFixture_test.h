#pragma once
// A Cordane pane's stores without the pane: the domain store with the
// workbench's layout classes and the Cordane model, one panel in it and its
// default layouts; the presentation store with a main form whose application
// works on the domain store, for the tests of the family's forms.
#include <gtest/gtest.h>

#include <memory>

#include "CaCordane/Presentation/Layouts.h"
#include "Frameworks/Application/Classes/Catalogs.h"
#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/Registration.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Application/CordaneFixture.h"

namespace Vek::Testing {

inline void RegisterCordaneUiCatalogue(TVfcMetadataCatalogue& catalogue)
{
    TVfaPerson::RegisterMetadata(catalogue);
    TVfaShortCut::RegisterMetadata(catalogue);
    TVfaShortCutList::RegisterMetadata(catalogue);
    TVfaUser::RegisterMetadata(catalogue);
    TVfaFilter::RegisterMetadata(catalogue);
    TVfaCatalog::RegisterMetadata(catalogue);
    TVfaCatalogStatic::RegisterMetadata(catalogue);
    TVfaCatalogStaticItem::RegisterMetadata(catalogue);
    TVfaGrid::RegisterMetadata(catalogue);
    TVfaGridColumn::RegisterMetadata(catalogue);
    RegisterConfigurationMetadata(catalogue);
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
};

} // namespace Vek::Testing
