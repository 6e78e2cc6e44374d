#pragma once
// A presentation store with the workbench's main form on it, for the tests of
// the device pane's server controls: the server writes through a reacting
// client, a plain client plays the renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek::Testing {

class ServerFixture : public ::testing::Test {
protected:
    TVfcStorage Presentation{BuildPresentationCatalogue()};
    TVfcStorageClient Server{Presentation, TVfcStorageAbstractClient::vfcClientReacting};
    TVfcStorageClient Renderer{Presentation, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit};
    std::unique_ptr<TVpsMainForm> MainForm =
        VfcInTransaction(Server, [&] { return std::make_unique<TVpsMainForm>(Server); });

    ~ServerFixture() override
    {
        VfcInTransaction(Server, [&] { MainForm.reset(); });
    }

    TVpsApplication& Root() { return *MainForm->Application(); }
    template <class T>
    std::size_t CountModel() { return Renderer.GetInstances(T::StaticClassInfo()).size(); }
    // The text of a pane's additional information, as the ribbon shows it.
    std::string AdditionalInfo()
    {
        for (TObject* o : Renderer.GetInstances(TVfpActionControl::StaticClassInfo())) {
            auto* control = static_cast<TVfpActionControl*>(o);
            if (control->Caption == "Дополнительно")
                return control->Value.IsEmpty() ? std::string() : control->Value.ToText(vfcTextDisplay);
        }
        return "<none>";
    }
};

} // namespace Vek::Testing
