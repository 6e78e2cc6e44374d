/*
 * Fills in and publishes the settings that the receiver families share: defaults are copied into
 * the Ethernet and RS232 objects, and attributes with their captions and editors are added to the
 * metadata class a family passes in. Ethernet registration runs in two stages, attributes first
 * and most editors by name afterwards, so that the family's Editors bits decide which of those
 * fields can be edited. For line cards, the model name found through TypeId is the source of both
 * the caption and the type text.
 */
#include "Native/Conventional/Application/Receivers.h"

#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"

namespace Vek {

// Both bounds are inclusive, so with 0 and 255 s each end can itself be entered.
TVfcEditor* VfhReceiverDurationEditor(TVfcDuration low, TVfcDuration high)
{
    return new TVfcEditorDuration(vfcBoundInclusive, low, vfcBoundInclusive, high);
}

// The one default port fills both directions. Gateway, Server1 and Server2 get nothing here and
// keep what the object holds, which is 0 in a new one.
void TVfhReceiverEthernetShape::ApplyDefaults(const TVfhReceiverEthernetDefaults& defaults)
{
    Address = defaults.Address;
    SubnetMask = defaults.SubnetMask;
    PortIncomming = defaults.Port;
    PortOutgoing = defaults.Port;
    HeartBeatPeriod = VfhReceiverSeconds(defaults.HeartBeatSeconds);
}

void TVfhReceiverEthernetShape::RegisterSharedAttributes(TVfcMetadataClass* c,
                                                         const TVfhReceiverEthernetDefaults& defaults)
{
    using T = TVfhReceiverEthernetShape;
    VfcAttribute<&T::Address>(*c, "Address", "IP адрес");
    VfcAttribute<&T::HeartBeatPeriod>(*c, "HeartBeatPeriod", "Тестовый период",
                                      {.Editor = VfhReceiverDurationEditor(
                                           VfhReceiverSeconds(defaults.HeartBeatLowSeconds),
                                           VfhReceiverSeconds(defaults.HeartBeatHighSeconds))});
    VfcAttribute<&T::Gateway>(*c, "Gateway", "IP адрес шлюза");
    VfcAttribute<&T::PortIncomming>(*c, "PortIncomming", "Порт");
    // The outgoing port has no bit in Editors, so its editor is given here for every family.
    VfcAttribute<&T::PortOutgoing>(*c, "PortOutgoing", "Порт сервера",
                                   {.Editor = TVfcEditorIntegerLine::CreateRange(0, 65535)});
    VfcAttribute<&T::Server1>(*c, "Server1", "Сервер 1: адрес");
    VfcAttribute<&T::Server2>(*c, "Server2", "Сервер 2: адрес");
    VfcAttribute<&T::SubnetMask>(*c, "SubnetMask", "Маска подсети");
    // Has to follow the registrations above, because the editors are attached to attributes looked
    // up by name.
    BindEditors(c, defaults.Editors);
}

void TVfhReceiverEthernetShape::BindEditors(TVfcMetadataClass* c, std::uint8_t editors)
{
    // The factory runs only for a set bit, so a clear bit allocates no editor. The attribute found
    // is dereferenced at once, so its name must already be registered on c. Editors of 0x05, for
    // instance, binds Address and PortIncomming and leaves the gateway, the servers and the mask
    // alone.
    auto bind = [&](std::uint8_t bit, const char* name, auto make) {
        if (editors & bit) TVfcMetadataAttributeEditorStatic::Create(*c->GetAttributeByName(name), *c, make());
    };
    auto ip = [] { return new TVfcEditorIPAddress(); };
    bind(EditAddress, "Address", ip);
    bind(EditGateway, "Gateway", ip);
    bind(EditPortIncomming, "PortIncomming", [] { return TVfcEditorIntegerLine::CreateRange(0, 65535); });
    bind(EditServers, "Server1", ip);
    bind(EditServers, "Server2", ip);
    bind(EditSubnetMask, "SubnetMask", ip);
}

void TVfhReceiverRS232Shape::ApplyDefaults(const TVfhReceiverRS232Defaults& defaults)
{
    BaudRate = defaults.BaudRate;
    HeartBeatPeriod = VfhReceiverSeconds(defaults.HeartBeatSeconds);
}

void TVfhReceiverRS232Shape::RegisterSharedAttributes(TVfcMetadataClass* c, TVfcAttributeSetter accountSetter)
{
    using T = TVfhReceiverRS232Shape;
    // Spelled out with its accessor, unlike the fields below, so that the caller's setter can be
    // put into it. The range ends at 0xFFFE, which keeps 0xFFFF from being entered as an account.
    Detail::MakeFieldAttribute(*c, "Account", "Аккаунт",
                               {.Editor = TVfcEditorIntegerLine::CreateRange(0, 0xFFFE, 1),
                                .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false)},
                               TVfcMetadataAttributeAccessorField<&T::Account>::Create(accountSetter),
                               Detail::FieldShapeOf<std::uint16_t>());
    VfcAttribute<&T::BaudRate>(*c, "BaudRate", "Скорость передачи данных",
                               {.Editor = TVfcEditorIntegerLine::CreateRange(2400, 115200)});
    VfcAttribute<&T::HeartBeatPeriod>(
        *c, "HeartBeatPeriod", "Тестовый период",
        {.Editor = VfhReceiverDurationEditor(VfhReceiverSeconds(0), VfhReceiverSeconds(HeartBeatHighSeconds))});
}

// ---------------------------------------------------------------- line cards

std::string TVfhReceiverCommunicatorShape::GetDefaultCaption() const
{
    // Looked up from TypeId on each call, so TypeId must be set before a caption is taken from
    // here, as the constructor does.
    return std::string(GetDeviceDescriptor(TypeId).GetModelName());
}

// The store is told of the version only when it really changed; a card whose version is already 0
// causes no update of its own here.
void TVfhReceiverCommunicatorShape::ResetStates(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItemCommunicatorGsm::ResetStates(client);
    if (FirmwareVersion != 0) {
        FirmwareVersion = 0;
        client->UpdateInstance(this);
    }
}

// Computed from TypeId rather than read from Caption, so the type text is right even while a
// stored caption still differs.
void TVfhReceiverCommunicatorShape::ReadTypeCaption(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorString::FromValue(GetDefaultCaption());
}

// Brings a caption that differs from the model name back to it, then lets the item set its
// defaults.
void TVfhReceiverCommunicatorShape::InitializeInstance(TObject* client, bool)
{
    TVfcStorageAbstractClient* storageClient = VfhCheckClient(client);
    const std::string caption = GetDefaultCaption();
    if (Caption != caption) {
        Caption = caption;
        // Only an instance the store already holds is reported as changed; one still being added
        // is corrected silently.
        if (storageClient->ContainsInstance(this)) storageClient->InstanceChanged(this);
    }
    // The qualified name calls the base item's version directly, bypassing any override in a
    // derived card class.
    TVfhNativeDeviceItem::InitializeDefaults(storageClient);
}

void TVfhReceiverCommunicatorShape::RegisterSharedAttributes(TVfcMetadataClass* c)
{
    using T = TVfhReceiverCommunicatorShape;
    VfcAttribute<&T::FirmwareVersion>(*c, "FirmwareVersion", "Версия",
                                      {.Visualizer = std::make_unique<TVfhVisualizerDeviceFirmwareVersion>()});
    VfcCalculatedAttribute<std::string, &T::ReadTypeCaption>(*c, "TypeCaption", "Тип устройства");
    VfcAttribute<&T::TypeId>(*c, "TypeId", "Тип");
    c->InitializeCallback = VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&T::InitializeInstance>();
}

// Empty and malformed text match nothing, not even six zero bytes, because the parse result is
// tested before the bytes are compared.
bool VfhReceiverSerialIs(const std::string& text, const std::array<std::uint8_t, 6>& bytes)
{
    std::array<std::uint8_t, 6> parsed{};
    return ParseMacAddress(parsed, text) == vfhMacParsed && parsed == bytes;
}

} // namespace Vek
