#pragma once
// A control panel's device pane on the workbench's presentation store, for
// the panel families' pane tests: a new pane of the family's device type
// (the family registered first), its objects by number, its forms, and what
// its saves hand to the renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Presentation/So/CaPanelController.h"

namespace Vek::Testing {

template <std::uint16_t TypeId, void (*Register)()>
class PanelPaneFixture : public ServerFixture {
protected:
    static void SetUpTestSuite() { Register(); }

    void SetUp() override { Pane = Make(); }
    void TearDown() override
    {
        for (auto* pane : {&Pane, &Opened}) VfcInTransaction(Server, [&] { pane->reset(); });
    }

    std::unique_ptr<TVfhSoCaDevicePane> Make()
    {
        return VfcInTransaction(Server,
                                [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(TypeId, Root()); });
    }
    // The object of exactly class T with the number.
    template <class T>
    static T* ById(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(T::StaticClassInfo()))
            if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id)
                return static_cast<T*>(o);
        return nullptr;
    }
    // The bytes the pane's save handed to the renderer.
    std::vector<std::uint8_t> Saved(const char* filter, const char* name)
    {
        VfcInTransaction(Server, [&] { Pane->Save(filter, name); });
        auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
        EXPECT_FALSE(saves.empty());
        return saves.empty() ? std::vector<std::uint8_t>{}
                             : static_cast<TVfpDialogSaveExecute*>(saves.back())->Data;
    }
    TVfhSoCaPanelController& Controller()
    {
        return static_cast<TVfhSoCaPanelController&>(*Pane->ModeController());
    }
    TVpsForm* Open(TObject* instance)
    {
        return VfcInTransaction(Server, [&] { return Controller().Forms().OpenFormFor(instance); });
    }
    static bool DeleteShown(TVpsForm* form) { return form->DeleteButton() && !form->DeleteButton()->GetHidden(); }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

} // namespace Vek::Testing
