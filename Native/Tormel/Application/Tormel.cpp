/*
 * Describes the Tormel module with its Ethernet and Wi-Fi settings to the metadata catalogue:
 * captions, editors, value lists and a key check. Fixed editors are attached when an attribute is
 * registered, while handlers build those that depend on the instance, such as the key editor or
 * the channel list. Edits of the Wi-Fi network type and encryption go through setters that keep
 * the two consistent and save through the storage client. RegisterTormelMetadata fills the
 * catalogue, and RegisterTormelModel assigns the class icons.
 */
#include "Native/Tormel/Application/Tormel.h"

#include <cctype>
#include <mutex>

#include "Application/Registration.h"
#include "Frameworks/Core/MetaContainers/AttributeEditors.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

namespace {

// These values are stored in SecurityMode and follow the order of its captions, so 3 is the fourth
// caption, WEP. Renumbering them would change the meaning of saved settings.
constexpr std::uint8_t SecurityNone = 0;
constexpr std::uint8_t SecurityWpa = 1;
constexpr std::uint8_t SecurityWpa2 = 2;
constexpr std::uint8_t SecurityWep = 3;

// An empty text is not accepted as hex, although the loop finds nothing wrong with it.
bool HexDigits(const std::string& text)
{
    // The unsigned type matters: std::isxdigit has undefined behaviour for negative values, which
    // a plain char can give for non-ASCII text.
    for (unsigned char ch : text)
        if (!std::isxdigit(ch)) return false;
    return !text.empty();
}

} // namespace

// ---------------------------------------------------------------- Ethernet

void TVfhTormelEthernet::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhTormelEthernet;
    VfcAttribute<&T::DNServer1>(*c, "DNServer1", "DNS сервер 1", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::DNServer2>(*c, "DNServer2", "DNS сервер 2", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::Gateway1>(*c, "Gateway1", "IP адрес шлюза 1", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::Gateway2>(*c, "Gateway2", "IP адрес шлюза 2", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::IpAddress>(*c, "IpAddress", "IP адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::SubnetMask>(*c, "SubnetMask", "Маска подсети", {.Editor = new TVfcEditorIPAddress()});
}

TVfcMetadataClass* TVfhTormelEthernet::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhTormelEthernet, &RegisterAttributes>(catalogue, "Настройки Ethernet");
}

// ---------------------------------------------------------------- Wi-Fi

void TVfhTormelWifi::SetNetworkType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VfhCheckClient(client);
    // Writing the current value again must not reset the encryption and lose the key.
    if (value == NetworkType) return;
    NetworkType = value;
    // The new type is saved before the encryption is reset. Going from type 0 with WPA2 to type 1
    // updates twice: here, and again in SetSecurityMode, which sets mode 0 and clears the key. If
    // the mode is already 0, that second call returns early.
    client->UpdateInstance(this);
    // The encryptions differ by network type: what was chosen may not exist.
    SetSecurityMode(client, SecurityNone);
}

void TVfhTormelWifi::SetSecurityMode(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VfhCheckClient(client);
    if (value == SecurityMode) return;
    SecurityMode = value;
    // A key belongs to the mode it was entered for, so it goes when the mode changes. Clearing it
    // before UpdateInstance lets one update carry both changes.
    SecurityKey.clear();
    client->UpdateInstance(this);
}

void TVfhTormelWifi::WriteNetworkType(TObject* client, const TVfcDataContainer& value)
{
    // Attribute edits take the setter's path, so a change made in an editor resets the encryption
    // just as a direct call does.
    SetNetworkType(VfhCheckClient(client), static_cast<std::uint8_t>(value.ToInteger()));
}

void TVfhTormelWifi::WriteSecurityMode(TObject* client, const TVfcDataContainer& value)
{
    SetSecurityMode(VfhCheckClient(client), static_cast<std::uint8_t>(value.ToInteger()));
}

// Returns SBadKey for a key that fails and an empty text otherwise. Only WEP keys are checked,
// chiefly by length in bytes: "12345678" has 8 and fails, while "12345ABCDE" has 10 and passes
// because its characters are all hex digits. Choosing WEP clears the key, so the check fails until
// a new one is entered.
std::string TVfhTormelWifi::ValidateSecurityKey() const
{
    if (SecurityMode != SecurityWep) return {};
    switch (SecurityKey.size()) {
    case 5:
    case 13:
    case 26: return {};
    case 10: return HexDigits(SecurityKey) ? std::string() : SBadKey;
    default: return SBadKey;
    }
}

// Static adapter for the validation event. The instance is cast without a check, so the handler
// may be attached only to attributes of this class.
void TVfhTormelWifi::Validate(TObject* client, TObject* instance, std::string& text)
{
    VfhCheckClient(client);
    text = static_cast<TVfhTormelWifi*>(instance)->ValidateSecurityKey();
}

TVfcEditor* TVfhTormelWifi::CreateIdEditor(TObject*, TObject* client, TObject* instance,
                                           const TVfcMetadataAttribute* attribute)
{
    // Made by a handler because the editor needs the client and the instance, which are not known
    // at registration.
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, 2,
                                                       &TVfhTormelWifi::StaticClassInfo());
}

TVfcEditor* TVfhTormelWifi::CreateSecurityKeyEditor(TObject*, TObject*, TObject* instance,
                                                    const TVfcMetadataAttribute*)
{
    // The editor suits the mode at the moment of the call, so one created before a mode change no
    // longer fits. Without encryption there is no key to enter and the result is null.
    switch (static_cast<TVfhTormelWifi*>(instance)->SecurityMode) {
    case SecurityWpa:
    case SecurityWpa2: return new TVfcEditorStringExtended(0, 0, 64);
    case SecurityWep: return new TVfcEditorStringMasked("(.{13})|((\\d|[A-F]|[a-f]){26})");
    default: return nullptr;
    }
}

// Offers only the encryptions that the current network type has: type 0 gives 0, 1 and 2, type 1
// gives 0 and 3, and another value leaves just "no encryption". This is why SetNetworkType falls
// back to SecurityNone, the one entry present in all cases.
TVfcEditor* TVfhTormelWifi::CreateSecurityModeLookup(TObject*, TObject*, TObject* instance,
                                                     const TVfcMetadataAttribute*)
{
    const auto* wifi = static_cast<TVfhTormelWifi*>(instance);
    auto* lookup = new TVfcEditorLookup();
    lookup->AddItem(SecurityNone, "Без шифрования", SecurityNone);
    if (wifi->NetworkType == 0) {
        lookup->AddItem(SecurityWpa, "WPA", SecurityWpa);
        lookup->AddItem(SecurityWpa2, "WPA2", SecurityWpa2);
    } else if (wifi->NetworkType == 1) {
        lookup->AddItem(SecurityWep, "WEP", SecurityWep);
    }
    return lookup;
}

void TVfhTormelWifi::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhTormelWifi;
    // Id is not registered in this method; it must already be in the class, since the lookup
    // result is dereferenced at once.
    TVfcMetadataAttributeEditor::Create(*c->GetAttributeByName("Id"), *c,
                                        TVfcAttributeEditorEvent::FromFunction<&T::CreateIdEditor>());
    // The caption order fixes the meaning of the values that CreateSecurityModeLookup tests: 0 is
    // the access point, 1 the direct connection.
    VfcAttribute<&T::NetworkType, &T::WriteNetworkType>(*c, "NetworkType", "Тип сети",
                                                        {.Captions = {"Точка доступа", "Прямое подключение"}});
    VfcAttribute<&T::ScanType>(*c, "ScanType", "Тип сканирования", {.Captions = {"Активное", "Пасивное"}});
    VfcAttribute<&T::SecurityKey>(*c, "SecurityKey", "Ключ",
                                  {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::CreateSecurityKeyEditor>()});
    // The captions name all four values, while the lookup handler narrows the choice for the
    // instance being edited.
    VfcAttribute<&T::SecurityMode, &T::WriteSecurityMode>(
        *c, "SecurityMode", "Шифрование",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::CreateSecurityModeLookup>(),
         .Captions = {"Без шифрования", "WPA", "WPA2", "WEP"}});
    // 32 is also the longest SSID that Wi-Fi allows, in bytes.
    VfcAttribute<&T::SsId>(*c, "SsId", "SSId", {.Editor = new TVfcEditorStringExtended(0, 0, 32)});
    // Must follow the registration of SecurityKey above, because the attribute is found by name.
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("SecurityKey"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::Validate>());
}

TVfcMetadataClass* TVfhTormelWifi::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhTormelWifi, &RegisterAttributes>(catalogue, "Настройки Wifi");
}

// ---------------------------------------------------------------- module

void TVfhTormel::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    InitializeModule(client);
}

TVfcEditor* TVfhTormel::CreateSelectedChannelLookup(TObject*, TObject*, TObject* instance,
                                                    const TVfcMetadataAttribute*)
{
    // Bit n of the mask makes channel n available. A mask of 5 (binary 101) lists Ethernet as 0
    // and RS485 as 2 and skips WiFi; a mask with none of the low three bits set gives an empty
    // list.
    const std::uint8_t mask = static_cast<TVfhTormel*>(instance)->ChannelMask;
    auto* lookup = new TVfcEditorLookup(0);
    // The index is the stored channel number, so this order must match the SelectedChannel
    // captions and the mask bits.
    const char* names[] = {"Ethernet", "WiFi", "RS485"};
    for (std::uint8_t channel = 0; channel < 3; ++channel)
        if (mask & (1u << channel)) lookup->AddItem(channel, names[channel], channel);
    return lookup;
}

void TVfhTormel::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhTormel;
    VfcAttribute<&T::Ethernet>(*c, "Ethernet", "Настройки Ethernet", {.Reference = vfcRefOwned});
    VfcAttribute<&T::HeartBeat>(
        *c, "HeartBeat", "Тестовый период",
        {.Editor = VfhReceiverDurationEditor(VfhReceiverSeconds(0), VfhReceiverSeconds(255))});
    // The lower bound keeps the port above the well-known range, which ends at 1023.
    VfcAttribute<&T::Port>(*c, "Port", "Порт", {.Editor = TVfcEditorIntegerLine::CreateRange(1025, 65535)});
    VfcAttribute<&T::RS485BusId>(*c, "RS485BusId", "№ на шине RS485",
                                 {.Editor = TVfcEditorIntegerLine::CreateRange(0, 31)});
    VfcAttribute<&T::SelectedChannel>(
        *c, "SelectedChannel", "Канал связи",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::CreateSelectedChannelLookup>(),
         .Captions = {"Ethernet", "WiFi", "RS485"}});
    VfcAttribute<&T::ServerAddress1>(*c, "ServerAddress1", "Сервер 1: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::ServerAddress2>(*c, "ServerAddress2", "Сервер 2: адрес", {.Editor = new TVfcEditorIPAddress()});
    // Matches 1 to 32 word characters, dots or hyphens. A name with a colon and port does not
    // match; the port has its own attribute, ServerPort.
    const char* name = "[\\w\\d\\.-]{1,32}";
    VfcAttribute<&T::ServerName1>(*c, "ServerName1", "Сервер 1: доменное имя",
                                  {.Editor = new TVfcEditorStringMasked(name)});
    VfcAttribute<&T::ServerName2>(*c, "ServerName2", "Сервер 2: доменное имя",
                                  {.Editor = new TVfcEditorStringMasked(name)});
    VfcAttribute<&T::ServerPort>(*c, "ServerPort", "Порт сервера",
                                 {.Editor = TVfcEditorIntegerLine::CreateRange(1025, 65535)});
}

TVfcMetadataClass* TVfhTormel::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhTormel, &RegisterAttributes>(catalogue, "Настройки устройства");
}

// ---------------------------------------------------------------- registration

void RegisterTormelMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfhTormel::RegisterMetadata(catalogue);
    TVfhTormelEthernet::RegisterMetadata(catalogue);
    TVfhTormelWifi::RegisterMetadata(catalogue);
}

void RegisterTormelModel()
{
    // Stands outside the once guard, so it runs on each call, before the icons are registered.
    RegisterWorkbench();
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished, and later calls skip the block.
    // If the block throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        TVfaClassIconIds::Register(TVfhTormel::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Settings");
        TVfaClassIconIds::Register(TVfhTormelEthernet::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Ethernet");
        TVfaClassIconIds::Register(TVfhTormelWifi::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Wifi");
    });
}

} // namespace Vek
