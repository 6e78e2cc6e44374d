#pragma once
// A control panel's device pane made from the pane factory on a presentation
// store, for the families' pane tests: its objects by number, its pages
// opened as the form manager opens them, attributes set as editors set them,
// the unit list's add tool clicked, and what a save hands the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Presentation/So/CaPanelController.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {

// A real pane's connect action offers the serial line alone; were it to offer
// UDP as well, choosing UDP would make no connection job.
template <class P>
void ExpectOnlySerialConnects(TVfcStorageClient& server, TVpsApplication& root, P& pane)
{
    struct TAccess : P {
        static TVfhCaDeviceIOControllerJob* Job(P& pane, TVfhSoActionDeviceConnect& action)
        {
            return (pane.*(&TAccess::CreateConnectionJob))(action);
        }
    };
    TVfhCaDeviceIOSerialPortsScanner scanner(std::make_unique<TTestSerialPortSource>());
    auto udp = VfcInTransaction(server, [&] {
        return std::make_unique<TVfhSoActionDeviceConnect>(
            root, 2, TVfhSoActionDeviceConnect::ChannelSerial | TVfhSoActionDeviceConnect::ChannelUdp, 0, &scanner);
    });
    ASSERT_EQ(udp->GetChannel(), 2);
    EXPECT_EQ(TAccess::Job(pane, *udp), nullptr);
    EXPECT_EQ(pane.ConnectionJob(), nullptr);
    VfcInTransaction(server, [&] { udp.reset(); });
}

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

    void Select(std::uint8_t kind)
    {
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
    }

    // A new pane opens on the settings folder, the unit list hidden and the
    // settings card (of class Form) open without a delete tool; the card's
    // lines in row order.
    std::vector<TVfpGridField*> OpeningSettingsLines(const ClassInfo& formClass)
    {
        std::vector<TVfpGridField*> lines;
        EXPECT_EQ(&Pane->GetClassInfo(), &P::StaticClassInfo());
        if (!Pane->FolderTree()) {
            ADD_FAILURE() << "no folder tree";
            return lines;
        }
        EXPECT_EQ(Pane->FolderTree()->GetSelectedKind(), 18);
        EXPECT_TRUE(Pane->UnitList()->GetHidden());
        TVpsForm* form = nullptr;
        if (!Pane->FindOpenForm(formClass, form)) {
            ADD_FAILURE() << "no settings card open";
            return lines;
        }
        EXPECT_FALSE(DeleteShown(form));
        for (TVpsItem* item : static_cast<TVfhNativeSoForm*>(form)->Report()->Columns()->GetItems())
            lines.push_back(static_cast<TVpsGridColumn*>(item)->Column());
        std::sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->RowIndex < b->RowIndex; });
        return lines;
    }
    static void ExpectEachHeadingOnce(const std::vector<TVfpGridField*>& lines,
                                      std::initializer_list<const char*> headings)
    {
        for (const char* heading : headings)
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](auto* l) { return l->Caption == heading; }), 1)
                << heading;
    }
    // The folders whose unit list adds objects are exactly those of adding;
    // the hidden ones hide the list, and the shown one shows it.
    void ExpectUnitListFolders(const std::set<std::uint8_t>& adding, std::initializer_list<std::uint8_t> hidden,
                               std::uint8_t shown)
    {
        std::set<std::uint8_t> kinds;
        for (const TVfhSoCaPanelFolder& folder : C::Kinds().Folders)
            if (folder.CanAdd) kinds.insert(folder.Kind);
        EXPECT_EQ(kinds, adding);
        for (std::uint8_t kind : hidden) {
            Select(kind);
            EXPECT_TRUE(Pane->UnitList()->GetHidden()) << int(kind);
        }
        Select(shown);
        EXPECT_FALSE(Pane->UnitList()->GetHidden());
    }
    // The page each object opens: the class of its form, and whether the form
    // lets it be deleted.
    struct TFormCase {
        TObject* Instance;
        const ClassInfo* Form;
        bool DeleteShown;
    };
    void ExpectFormsOpened(std::initializer_list<TFormCase> cases)
    {
        for (const TFormCase& c : cases) {
            ASSERT_NE(c.Instance, nullptr);
            SCOPED_TRACE(c.Form->Name());
            TVpsForm* form = Open(c.Instance);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(&form->GetClassInfo(), c.Form);
            EXPECT_EQ(DeleteShown(form), c.DeleteShown);
        }
    }
    // Users 17 to 19 open the card of their code alone and cannot be deleted;
    // the formless users open nothing. The first GSM module cannot be deleted
    // either; another one can.
    template <class User, class Expansion, class Gsm>
    void ExpectSpecialUsersAndTheFirstGsmModuleStay(std::initializer_list<std::int32_t> formless)
    {
        for (std::int32_t id : formless) {
            User* user = ById<User>(*Pane, id);
            ASSERT_NE(user, nullptr) << id;
            EXPECT_EQ(Open(user), nullptr) << id;
        }
        for (std::int32_t id : {17, 18, 19}) {
            auto* form = dynamic_cast<TVfhNativeSoForm*>(Open(ById<User>(*Pane, id)));
            ASSERT_NE(form, nullptr) << id;
            EXPECT_EQ(form->Report()->Columns()->GetItems().size(), 1u) << id;
            EXPECT_FALSE(DeleteShown(form)) << id;
        }
        auto* second = VfcInTransaction(Pane->Client(),
                                        [&] { return Expansion::template Create<Gsm>(&Pane->Client(), Panel(), 2); });
        TVpsForm* first = Open(ById<Gsm>(*Pane, 1));
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(DeleteShown(first));
        TVpsForm* other = Open(second);
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(DeleteShown(other));
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

} // namespace Vek::Testing
