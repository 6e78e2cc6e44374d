#pragma once
// A control panel's device pane made from the pane factory on a presentation
// store, for the families' pane tests: its objects by number, its pages
// opened as the form manager opens them, attributes set as editors set them,
// the unit list's add tool clicked, and what a save hands the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Presentation/So/CaPanelController.h"

namespace Vek::Testing {

// P: the family's pane class, C its controller, Device its panel class.
template <class P, class C, class Device, std::uint16_t TypeId>
class PanelPaneFixture : public ServerFixture {
protected:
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
    template <class T>
    static T* ById(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(T::StaticClassInfo()))
            if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id)
                return static_cast<T*>(o);
        return nullptr;
    }
    // The data of the save request this save made (the store lists its
    // instances by address, not by age).
    std::vector<std::uint8_t> Saved(const char* filter, const char* name)
    {
        const auto before = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
        VfcInTransaction(Server, [&] { Pane->Save(filter, name); });
        for (TObject* save : Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()))
            if (std::find(before.begin(), before.end(), save) == before.end())
                return static_cast<TVfpDialogSaveExecute*>(save)->Data;
        ADD_FAILURE() << "nothing saved";
        return {};
    }
    static std::vector<std::uint8_t> Image(TVfhSoCaDevicePane& pane)
    {
        TVfcByteDynArray image;
        static_cast<P&>(pane).GenerateMemoryImage(image);
        return image;
    }
    C& Controller() { return static_cast<C&>(*Pane->ModeController()); }
    TVpsForm* Open(TObject* instance)
    {
        return VfcInTransaction(Server, [&] { return Controller().Forms().OpenFormFor(instance); });
    }
    static bool DeleteShown(TVpsForm* form) { return form->DeleteButton() && !form->DeleteButton()->GetHidden(); }
    Device* Panel() { return static_cast<Device*>(Pane->Device()); }
    // Sets an attribute as an editor does: through the attribute's setter.
    void SetInt(TObject* instance, const char* name, std::int32_t value)
    {
        TVfcStorageAbstractClient& client = Pane->Client();
        VfcInTransaction(client, [&] {
            TVfcMetadataAttribute* attribute = client.Catalogue().GetMetadata(instance)->GetAttributeByName(name);
            TVfcDataContainer container = attribute->EmptyValue();
            container = TVfcDataAccessorOrdinal32S::FromValue(value);
            attribute->SetValue(&client, instance, container);
        });
    }
    void ClickAdd()
    {
        TVpsToolButton* add = Pane->UnitList()->AddButton();
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(add->Button(), add->Button(), nullptr));
        });
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

} // namespace Vek::Testing
