// What a read shows in a form the panel does not hold goes back to the panel
// as the panel held it, on the panel road (the pane's own read and write
// jobs to the project's simulated panel on a pseudo-terminal):
//
// - a radio panel's special users whose name fields hold no name of the
//   panel's code page (the captions written in another page) read as their
//   captions, and the read written back changes nothing;
// - keypad 1 deleted after a read and put back through its folder's add
//   tool is the panel's own keypad, its serial shown: the write leaves its
//   serial on the panel;
// - a panel seeded with bytes of its own (Testing/PanelOwnBytes.h) holds the
//   modules of the configuration it was seeded with present, with serials and
//   versions a new configuration does not give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Application/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "Testing/PanelOwnBytes.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/DeviceRoadFixture_test.h"

namespace Vek::Testing {
namespace {

class PanelOwnBytes : public DeviceRoadFixture {
protected:
    void Drop() override { DeviceRoadFixture::Drop(Pane); }

    static std::vector<std::uint8_t> ImageOf(TVfhSoCaDevicePane& pane)
    {
        const TVfcByteDynArray image = TPaneImage::Of(pane);
        return {image.begin(), image.end()};
    }
    // A line whose panel holds the image of a new configuration of the type
    // once `configure` has run over it.
    template <class Configure>
    std::unique_ptr<TDeviceRoadLine> LineHolding(std::uint16_t type, Configure&& configure)
    {
        TDevicePaneDescriptor entry;
        EXPECT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(type, entry)) << type;
        std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
        Pane = NewPane(type);
        configure(*Pane);
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
        line->PanelLine->Panel.SetImage(ImageOf(*Pane));
        DeviceRoadFixture::Drop(Pane);
        return line;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

// A radio family's special users, named as another program left them.
struct TRadioFamily {
    std::uint16_t Type;
    // Names each special user as its caption's bytes in page 1251 read in
    // `codePage` (what a panel whose page changed after its names were
    // written holds), and sets the panel's page.
    void (*NameInAnotherPage)(TVfhSoCaDevicePane& pane, std::uint8_t pageIndex, int codePage);
    // The special users' names, in their order.
    std::vector<std::string> (*SpecialNames)(TVfhSoCaDevicePane& pane);
    // What validation asks of a new configuration; nil: nothing.
    void (*Settle)(TVfhSoCaDevicePane& pane) = nullptr;
};

template <class User>
std::vector<User*> SpecialUsers(TVfhSoCaDevicePane& pane)
{
    std::vector<User*> users;
    for (std::int32_t id = User::Admin; id <= User::System; ++id)
        for (TObject* o : pane.Client().GetInstances(User::StaticClassInfo()))
            if (auto* user = static_cast<User*>(o); user->Device == pane.Device() && user->Id == id) users.push_back(user);
    return users;
}

template <class User>
void NameInAnotherPage(TVfhSoCaDevicePane& pane, std::uint8_t pageIndex, int codePage)
{
    TVfcStorageAbstractClient& client = pane.Client();
    VfcInTransaction(client, [&] {
        TVfcMetadataAttribute* page = client.Catalogue().GetMetadata(pane.Device())->GetAttributeByName("CodePage");
        TVfcDataContainer value = page->EmptyValue();
        value = TVfcDataAccessorOrdinal32S::FromValue(pageIndex);
        page->SetValue(&client, pane.Device(), value);
    });
    // The technician clears the names the page cannot hold (a new panel's
    // Cyrillic captions of groups, zones and outputs), as the page's message
    // names them.
    std::vector<std::pair<TObject*, const TVfcMetadataAttribute*>> refused;
    for (TObject* o : client.GetInstances(TVfhNativeDeviceItem::StaticClassInfo())) {
        if (static_cast<TVfhNativeDeviceItem*>(o)->Device != pane.Device() || o->InheritsFrom(User::StaticClassInfo()))
            continue;
        TVfcMetadataAttribute* name = nullptr;
        if (!client.Catalogue().GetMetadata(o)->TryGetAttributeByName("Name", name)) continue;
        const std::string text = name->ReadFor(&client, o).ToText(vfcTextDisplay);
        if (DecodeCodePageText(codePage, EncodeCodePageText(codePage, text)) != text) refused.emplace_back(o, name);
    }
    VfcInTransaction(client, [&] {
        for (const auto& [instance, attribute] : refused)
            attribute->SetValue(&client, instance, TVfcDataAccessorString::FromValue(std::string()));
        // No editor offers a special user's name: the panel held these bytes.
        for (User* user : SpecialUsers<User>(pane)) {
            user->Name = DecodeCodePageText(codePage, EncodeCodePageText(1251, user->Name));
            client.UpdateInstance(user);
        }
    });
}

template <class User>
std::vector<std::string> SpecialNames(TVfhSoCaDevicePane& pane)
{
    std::vector<std::string> names;
    for (User* user : SpecialUsers<User>(pane)) names.push_back(user->Name);
    return names;
}

template <class User>
constexpr TRadioFamily RadioFamily(std::uint16_t type, void (*settle)(TVfhSoCaDevicePane&) = nullptr)
{
    return {type, &NameInAnotherPage<User>, &SpecialNames<User>, settle};
}

// A radio panel on page 1250 or 1252 whose special users' name fields hold
// their captions written in 1251: a pane reads them as the captions, and
// its write, with nothing changed, leaves every byte of the panel as it was
// (never an empty field where the panel held those bytes).
TEST_F(PanelOwnBytes, ARadioPanelsSpecialUsersNamedInAnotherPageGoBackAsThePanelHeldThem)
{
    const TRadioFamily families[] = {RadioFamily<TVfhTesolinUser>(TVfhTesolinTraits::PanelTypeId),
                                     RadioFamily<TVfhFennikUser>(TVfhFennikTraits::PanelTypeId),
                                     RadioFamily<TVfhGravetUser>(TVfhGravetTraits::PanelTypeId,
                                                                 &GiveGroupsAnAccount<TVfhGravetGroup>)};
    const std::vector<std::string> captions = {"Админ.", "Админ.2", "Инженер", "Удалённый", "Система"};
    for (const TRadioFamily& family : families)
        for (const auto& [index, codePage] : {std::pair<std::uint8_t, int>{0, 1250}, {2, 1252}}) {
            SCOPED_TRACE("type " + std::to_string(family.Type) + ", code page " + std::to_string(codePage));
            const auto nameIt = [&, index = index, codePage = codePage](TVfhSoCaDevicePane& pane) {
                ASSERT_EQ(family.SpecialNames(pane), captions);
                if (family.Settle) family.Settle(pane);
                family.NameInAnotherPage(pane, index, codePage);
            };
            std::unique_ptr<TDeviceRoadLine> line = LineHolding(family.Type, nameIt);
            const std::vector<std::uint8_t> before = line->PanelLine->Panel.Image();

            Pane = NewPane(family.Type);
            ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
            EXPECT_EQ(family.SpecialNames(*Pane), captions) << "what the read shows";
            EXPECT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
            ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
            EXPECT_EQ(TDeviceRoad::ImageChanges(before, line->PanelLine->Panel.Image()), "");
            Steps().Disconnect(*Pane);
            Drop();
            Steps().Unplug(line);
        }
}

// A zone name on a radio panel whose field holds bytes after its
// terminator (a keypad's or the factory's padding): read, then written with
// another setting changed, the name goes back as the panel held it, its
// padding too; only the changed setting changes on the panel.
TEST_F(PanelOwnBytes, ANameReadFromARadioPanelKeepsItsBytesAfterTheTerminator)
{
    struct TFamily {
        std::uint16_t Type;
        const ClassInfo& (*Zone)();
        void (*Settle)(TVfhSoCaDevicePane& pane);
    };
    const TFamily families[] = {{TVfhTesolinTraits::PanelTypeId, &TVfhTesolinZone::StaticClassInfo, nullptr},
                                {TVfhFennikTraits::PanelTypeId, &TVfhFennikZone::StaticClassInfo, nullptr},
                                {TVfhGravetTraits::PanelTypeId, &TVfhGravetZone::StaticClassInfo,
                                 &GiveGroupsAnAccount<TVfhGravetGroup>}};
    // Letters every code page holds alike.
    const std::string name = "Sklad 1";
    const std::string& encoded = name;
    const std::vector<std::uint8_t> padding = {0x20, 0x00, 0xFF};
    for (const TFamily& family : families) {
        SCOPED_TRACE("type " + std::to_string(family.Type));
        std::size_t at = 0;
        std::unique_ptr<TDeviceRoadLine> line = LineHolding(family.Type, [&](TVfhSoCaDevicePane& pane) {
            if (family.Settle) family.Settle(pane);
            TVfcStorageAbstractClient& client = pane.Client();
            VfcInTransaction(client, [&] {
                for (TObject* o : client.GetInstances(family.Zone()))
                    if (static_cast<TVfhNativeDeviceItem*>(o)->Id == 1)
                        client.Catalogue().GetMetadata(o)->GetAttributeByName("Name")->SetValue(
                            &client, o, TVfcDataAccessorString::FromValue(name));
            });
        });
        std::vector<std::uint8_t> held = line->PanelLine->Panel.Image();
        const auto found = std::search(held.begin(), held.end(), encoded.begin(), encoded.end());
        if (found == held.end()) {
            ADD_FAILURE() << "the zone's name is not in the panel's image";
            Steps().Unplug(line);
            continue;
        }
        at = std::size_t(found - held.begin()) + encoded.size();
        EXPECT_EQ(held[at], 0) << "the name's terminator";
        std::copy(padding.begin(), padding.end(), held.begin() + std::ptrdiff_t(at) + 1);
        line->PanelLine->Panel.SetImage(held);

        Pane = NewPane(family.Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        VfcInTransaction(Pane->Client(), [&] {
            Pane->Device()->Account = 0x1234;
            Pane->Client().UpdateInstance(Pane->Device());
        });
        ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
        const std::vector<std::uint8_t> written = line->PanelLine->Panel.Image();
        EXPECT_NE(written, held) << "the account was written";
        EXPECT_EQ(std::vector<std::uint8_t>(written.begin() + std::ptrdiff_t(at) - std::ptrdiff_t(encoded.size()),
                                            written.begin() + std::ptrdiff_t(at) + 4),
                  std::vector<std::uint8_t>(held.begin() + std::ptrdiff_t(at) - std::ptrdiff_t(encoded.size()),
                                            held.begin() + std::ptrdiff_t(at) + 4));
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }
}

// A wired family whose every new panel has keypad 1 (the Ambrel panel has
// none).
struct TKeypadFamily {
    std::uint16_t Type;
    const ClassInfo& (*KeypadClass)();
    TVfhNativeDevice* (*KeypadOne)(TVfhSoCaDevicePane& pane);
};

template <class Keypad>
TVfhNativeDevice* KeypadOne(TVfhSoCaDevicePane& pane)
{
    for (TObject* o : pane.Client().GetInstances(Keypad::StaticClassInfo()))
        if (auto* keypad = static_cast<Keypad*>(o); keypad->Master == pane.Device() && keypad->Id == 1) return keypad;
    return nullptr;
}

template <class Keypad>
constexpr TKeypadFamily KeypadFamily(std::uint16_t type)
{
    return {type, &Keypad::StaticClassInfo, &KeypadOne<Keypad>};
}

// The panel's keypad 1 reports its serial; a pane reads it, the technician
// deletes keypad 1 and puts it back through the keypads' folder, which
// offers it as the panel reported it. The write keeps the keypad's serial
// on the panel: the panel ends as it was.
TEST_F(PanelOwnBytes, Keypad1PutBackAfterAReadKeepsItsSerialOnThePanel)
{
    const TKeypadFamily families[] = {KeypadFamily<TVfhCordaneExpansionJorral>(TVfhCordaneTraits::PanelTypeId),
                                      KeypadFamily<TVfhDelvanExpansionJorral>(TVfhDelvanTraits::PanelTypeId)};
    const std::string serial = "00:01:0A:3C:12:FB";
    constexpr std::uint8_t keypadsFolder = 7;
    for (const TKeypadFamily& family : families) {
        SCOPED_TRACE("type " + std::to_string(family.Type));
        std::unique_ptr<TDeviceRoadLine> line = LineHolding(family.Type, [&](TVfhSoCaDevicePane& pane) {
            TVfhNativeDevice* keypad = family.KeypadOne(pane);
            ASSERT_NE(keypad, nullptr);
            VfcInTransaction(pane.Client(), [&] {
                keypad->Serial = serial; // as the keypad reported it
                pane.Client().UpdateInstance(keypad);
            });
        });
        const std::vector<std::uint8_t> before = line->PanelLine->Panel.Image();

        Pane = NewPane(family.Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        TVfhNativeDevice* keypad = family.KeypadOne(*Pane);
        ASSERT_NE(keypad, nullptr);
        EXPECT_EQ(keypad->Serial, serial);
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(keypadsFolder); });
        ASSERT_EQ(Pane->UnitList()->InstanceClass(), &family.KeypadClass());
        VfcInTransaction(Pane->Client(), [&] { Pane->Client().DeleteInstance(keypad); });
        ASSERT_EQ(family.KeypadOne(*Pane), nullptr);
        TVpsToolButton* add = Pane->UnitList()->AddButton();
        ASSERT_NE(add, nullptr);
        ASSERT_FALSE(add->GetDisabled()) << "keypad 1 is offered back";
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(add->Button(), add->Button(), nullptr));
        });
        keypad = family.KeypadOne(*Pane);
        ASSERT_NE(keypad, nullptr) << "put back";
        EXPECT_EQ(keypad->Serial, serial) << "the keypad put back shows the serial the panel reported";
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");

        ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
        EXPECT_EQ(TDeviceRoad::ImageChanges(before, line->PanelLine->Panel.Image()), "");
        Steps().Disconnect(*Pane);
        DeviceRoadFixture::Drop(Pane);
        Pane = NewPane(family.Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        keypad = family.KeypadOne(*Pane);
        ASSERT_NE(keypad, nullptr);
        EXPECT_EQ(keypad->Serial, serial) << "what the next read shows";
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }
}

// What the write tests over a panel's own bytes take for granted: the seeded
// panel's modules are there, each with a serial and a version of the panel's
// own, so that a write that put the configuration's over them would show.
TEST_F(PanelOwnBytes, ASeededPanelHoldsItsModulesWithSerialsAndVersionsOfItsOwn)
{
    using TModule = std::pair<std::string, std::string>;
    for (const std::uint16_t type : {TVfhCordaneTraits::PanelTypeId, TVfhDelvanTraits::PanelTypeId,
                                     TVfhWendalTraits::PanelTypeId, TVfhAmbrelTraits::PanelTypeId,
                                     TVfhElvostTraits::PanelTypeId}) {
        SCOPED_TRACE("type " + std::to_string(type));
        ASSERT_FALSE(ModuleRecordsOf(type).Tables.empty());
        const auto modulesOf = [&](TVfhSoCaDevicePane& pane) {
            std::map<std::string, TModule> modules;
            for (TObject* o : pane.Client().GetInstances(TVfhNativeDevice::StaticClassInfo()))
                if (auto* module = static_cast<TVfhNativeDevice*>(o); module != pane.Device())
                    modules[std::string(module->ClassName()) + " " + std::to_string(module->TypeId)] = {
                        module->Serial, std::to_string(module->FirmwareVersion)};
            return modules;
        };
        TDevicePaneDescriptor entry;
        ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(type, entry));
        std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
        ASSERT_TRUE(line);
        Pane = NewPane(type);
        const std::map<std::string, TModule> made = modulesOf(*Pane);
        ASSERT_FALSE(made.empty()) << "a new configuration holds no module";
        line->PanelLine->Panel.SetImage(ImageOverOwnBytes(*Pane, 0x5A));
        DeviceRoadFixture::Drop(Pane);

        Pane = NewPane(type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        const std::map<std::string, TModule> read = modulesOf(*Pane);
        for (const auto& [module, held] : made) {
            // The built-in communicator: no read gives the model its serial
            // or version, the panel keeps them.
            if (held.first.empty()) continue;
            const auto found = read.find(module);
            ASSERT_NE(found, read.end()) << module << " is not on the panel";
            const auto& [serial, version] = found->second;
            EXPECT_NE(serial, held.first) << module << ": the configuration's serial";
            EXPECT_EQ(serial.find("FF:FF:FF:FF:FF"), std::string::npos) << module << ": " << serial;
            EXPECT_NE(version, "0") << module;
        }
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }
}

} // namespace
} // namespace Vek::Testing
