// The Tormel module's model (Wi-Fi profiles, channels, encryption and keys)
// and the Jarvel classes of the same shape.
#include <gtest/gtest.h>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Rtl/Ordering.h"
#include "Native/Jarvel/Application/Jarvel.h"
#include "Testing/DeviceModelStore.h"

namespace Vek {
namespace {

using Testing::TDeviceModelStore;

// GoogleTest builds a new fixture for each test, so the store and the module in it start afresh
// every time. The members depend on their order of declaration: Client points into Model, and
// Module's initializer uses both.
class TormelModel : public ::testing::Test {
protected:
    TDeviceModelStore Model{true, [](TVfcMetadataCatalogue& c) {
                                RegisterTormelMetadata(c);
                                RegisterJarvelClasses(c);
                            }};
    TVfcStorageAbstractClient* Client = &Model.Client;
    TVfhTormel* Module = Model.InTransaction([&] {
        // The defaults are filled in while the unique_ptr still owns the module, and the store
        // takes it over afterwards. The ContainsInstance check in InitializeModule exists for a
        // device in this state.
        auto made = std::make_unique<TVfhTormel>(Client);
        made->InitializeDefaults(Client);
        return Client->AddInstance(std::move(made));
    });

    template <class W>
    std::vector<W*> Wifi(TVfhNativeDevice* device)
    {
        std::vector<W*> result;
        // GetInstances returns the profiles of every module in the store, so the Device comparison
        // picks out the wanted ones. Sorting by Id lets a test take index 0 as profile 1.
        for (TObject* o : Client->GetInstances(W::StaticClassInfo()))
            if (static_cast<W*>(o)->Device == device) result.push_back(static_cast<W*>(o));
        VfcSortById(result);
        return result;
    }
    TVfcAutoRef<TVfcEditor> Editor(TObject* instance, const char* name) { return Testing::EditorOf(Client, instance, name); }
    // A lookup's texts in value order.
    std::vector<std::string> Choices(TObject* instance, const char* name)
    {
        auto editor = Editor(instance, name);
        auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
        // The marker text keeps an attribute without a lookup from passing for a lookup without
        // items.
        if (!lookup) return {"<no lookup>"};
        std::vector<std::string> texts;
        // Values without an item are skipped, so an index in the result is not the value: with
        // items 0 and 3 the second text belongs to value 3. Values from 8 up are not looked at.
        for (std::uint64_t v = 0; v < 8; ++v)
            if (const TVfcEditorLookupItem* item = lookup->FindItem(v)) texts.push_back(item->Text);
        return texts;
    }
    std::string Refusal(TObject* instance, const char* name, const TVfcDataContainer& value)
    {
        std::string error;
        // The text starts empty, so an empty result means that the editor accepted the value. The
        // attribute must have an editor in the instance's current state, because the pointer is
        // used unchecked.
        Editor(instance, name)->Validate(value, error);
        return error;
    }
    void SetSecurity(TVfhTormelWifi* wifi, std::uint8_t mode, const std::string& key)
    {
        Model.InTransaction([&] {
            // The mode goes first because a changed mode clears the key, which would wipe a key
            // set before it. The key is then assigned directly, without validation, so a test can
            // store a bad one.
            wifi->SetSecurityMode(Client, mode);
            wifi->SecurityKey = key;
            Client->UpdateInstance(wifi);
        });
    }
};

TEST_F(TormelModel, ANewModuleHasTwoOpenAccessPointProfiles)
{
    const auto wifi = Wifi<TVfhTormelWifi>(Module);
    ASSERT_EQ(wifi.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(wifi[i]->Id, std::int32_t(i + 1));
        EXPECT_EQ(wifi[i]->Caption, "Настройки Wifi " + std::to_string(i + 1));
        EXPECT_EQ(wifi[i]->NetworkType, 0);
        EXPECT_EQ(wifi[i]->ScanType, 0);
        EXPECT_EQ(wifi[i]->SecurityMode, 0);
        EXPECT_EQ(wifi[i]->SsId, "");
        EXPECT_EQ(wifi[i]->SecurityKey, "");
    }
    ASSERT_NE(Module->Ethernet, nullptr);
    EXPECT_EQ(Module->ChannelMask, 7);
    EXPECT_EQ(Module->HeartBeat, VfhReceiverSeconds(10));
    EXPECT_EQ(Module->Port, 28001);
    EXPECT_EQ(Module->ServerPort, 28002);
    EXPECT_EQ(Choices(wifi[0], "SecurityMode"), (std::vector<std::string>{"Без шифрования", "WPA", "WPA2"}));
    EXPECT_EQ(Choices(wifi[0], "NetworkType")[0], "Точка доступа");
    EXPECT_EQ(Choices(wifi[0], "ScanType")[0], "Активное");
}

TEST_F(TormelModel, TheChannelLookupFollowsTheMask)
{
    EXPECT_EQ(Choices(Module, "SelectedChannel"), (std::vector<std::string>{"Ethernet", "WiFi", "RS485"}));
    // Mask 2 has bit 1 alone, which leaves only Wi-Fi. Choices asks for a new editor on each call,
    // so the changed mask shows at once.
    Module->ChannelMask = 2;
    EXPECT_EQ(Choices(Module, "SelectedChannel"), (std::vector<std::string>{"WiFi"}));
}

TEST_F(TormelModel, ADirectNetworkResetsTheEncryptionAndOffersWep)
{
    TVfhTormelWifi* wifi = Wifi<TVfhTormelWifi>(Module)[0];
    SetSecurity(wifi, 2, "secret-key");
    // The same mode again keeps the key.
    Model.InTransaction([&] { wifi->SetSecurityMode(Client, 2); });
    EXPECT_EQ(wifi->SecurityKey, "secret-key");
    // Through the attribute, as an editor writes it.
    Model.InTransaction([&] {
        // Type 1 differs from the stored 0, so the encryption falls from mode 2 to 0, and that
        // change of mode in turn clears the key.
        Client->Catalogue().GetMetadata(wifi)->GetAttributeByName("NetworkType")->SetValue(
            Client, wifi, TVfcDataAccessorOrdinal32S::FromValue(std::int32_t(1)));
    });
    EXPECT_EQ(wifi->NetworkType, 1);
    EXPECT_EQ(wifi->SecurityMode, 0);
    EXPECT_EQ(wifi->SecurityKey, "");
    EXPECT_EQ(Choices(wifi, "SecurityMode"), (std::vector<std::string>{"Без шифрования", "WEP"}));
}

TEST_F(TormelModel, WepKeysHaveTheirLengthsAndWpaKeysTheirEditor)
{
    TVfhTormelWifi* wifi = Wifi<TVfhTormelWifi>(Module)[0];
    // The table holds one good key for each permitted length (5, 10, 13, 26) and a second of 10
    // with mixed-case digits. The bad ones are 10 characters with a G, 8 characters and none.
    const struct {
        const char* Key;
        bool Valid;
    } wep[] = {
        {"abcde", true},       {"0123456789", true}, {"01234567aF", true}, {"012345678G", false},
        {"abcdefghijklm", true}, {"0123456789abcdef0123456789", true},  {"abcdefgh", false}, {"", false},
    };
    for (const auto& c : wep) {
        SetSecurity(wifi, 3, c.Key);
        EXPECT_EQ(wifi->ValidateSecurityKey(), c.Valid ? "" : "Неверный ключ") << c.Key;
    }
    SetSecurity(wifi, 2, "");
    EXPECT_EQ(Refusal(wifi, "SecurityKey", TVfcDataAccessorString::FromValue(std::string(65, 'k'))),
              "Длина значения поля не может превышать 64");
    EXPECT_EQ(Refusal(wifi, "SecurityKey", TVfcDataAccessorString::FromValue(std::string(64, 'k'))), "");
    // The length rules apply to WEP alone, so a key of 64 characters passes in mode 2.
    SetSecurity(wifi, 2, std::string(64, 'k'));
    EXPECT_EQ(wifi->ValidateSecurityKey(), "");
    // Without encryption the key has no editor at all, so Refusal could not be used here.
    SetSecurity(wifi, 0, "");
    EXPECT_EQ(Editor(wifi, "SecurityKey").Get(), nullptr);
}

TEST_F(TormelModel, PortsAndBusIdsStayInTheirRanges)
{
    const auto number = [](std::int32_t v) { return TVfcDataAccessorOrdinal32S::FromValue(v); };
    EXPECT_NE(Refusal(Module, "Port", number(1024)), "");
    EXPECT_EQ(Refusal(Module, "Port", number(1025)), "");
    EXPECT_NE(Refusal(Module, "ServerPort", number(1024)), "");
    EXPECT_NE(Refusal(Module, "RS485BusId", number(32)), "");
    EXPECT_EQ(Refusal(Module, "RS485BusId", number(31)), "");
}

TEST_F(TormelModel, AJarvelSelectsItsLowestChannelAndHoldsTwoProfiles)
{
    // The mask is set before InitializeDefaults because the selected channel is derived from it
    // there. Mask 6 is binary 110, whose lowest set bit is 1, hence channel 1; mask 0 has no bit
    // set and leaves channel 0.
    auto make = [&](std::uint8_t mask) {
        return Model.InTransaction([&] {
            auto made = std::make_unique<TVfhJarvel>(Client, std::uint16_t(0));
            made->ChannelMask = mask;
            made->InitializeDefaults(Client);
            return Client->AddInstance(std::move(made));
        });
    };
    TVfhJarvel* six = make(6);
    EXPECT_EQ(six->SelectedChannel, 1);
    EXPECT_EQ(six->ServerPort2, 28002);
    EXPECT_EQ(six->Port, 28001);
    TVfhJarvel* none = make(0);
    EXPECT_EQ(none->SelectedChannel, 0);
    const auto wifi = Wifi<TVfhJarvelWifi>(six);
    ASSERT_EQ(wifi.size(), 2u);
    EXPECT_EQ(wifi[0]->Id, 1);
    EXPECT_EQ(wifi[1]->Id, 2);
    EXPECT_NE(six->Ethernet, nullptr);

    RegisterJarvelModel();
    std::string icon;
    ASSERT_TRUE(TVfaClassIconIds::FindIconId(TVfhJarvelWifi::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Presentation.Common.Wifi");
}

} // namespace
} // namespace Vek
