#include "Native/Dunmar/Application/Dunmar.h"

#include <mutex>
#include <type_traits>

#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Native/Conventional/Application/FixedAttributes.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

namespace {

constexpr const char* SEmpty = "Значение поля не может быть пустым";

bool ServerNotUsed(TObject*, TObject* instance) { return !static_cast<TVfhDunmar*>(instance)->UseEthernetServer; }
bool AccessPointNotUsed(TObject*, TObject* instance) { return !static_cast<TVfhDunmar*>(instance)->UseGprsReceiver; }

template <class V>
void Take(bool& changed, V& held, const V& value)
{
    if (held == value) return;
    held = value;
    changed = true;
}

} // namespace

void TVfhDunmar::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhOstrel::InitializeDefaults(client);
    if (client) KeepReportedCopies(client);
}

void TVfhDunmar::KeepReportedCopies(TVfcStorageAbstractClient* client)
{
    VFC_ASSERT(client);
    bool changed = false;
    if (!UseEthernetServer) Take(changed, EthernetServer, std::int32_t(0));
    if (!UseGprsReceiver) Take(changed, GprsReceiverAccessPoint, std::string());
    if (changed && client->ContainsInstance(this)) client->UpdateInstance(this);
    if (!Ethernet) return;
    bool copied = false;
    Take(copied, Ethernet->Server1, EthernetServer);
    Take(copied, Ethernet->PortOutgoing, EthernetServerPort);
    Take(copied, Ethernet->AccessPoint, GprsReceiverAccessPoint);
    Take(copied, Ethernet->AccessPointLogin, GprsReceiverAccessPointLogin);
    Take(copied, Ethernet->AccessPointPassword, GprsReceiverAccessPointPassword);
    if (copied && client->ContainsInstance(Ethernet)) client->UpdateInstance(Ethernet);
}

template <auto Member>
void TVfhDunmar::WriteKept(TObject* client, const TVfcDataContainer& value)
{
    TVfcStorageAbstractClient* storage = VfhCheckClient(client);
    auto& held = this->*Member;
    using V = std::remove_reference_t<decltype(held)>;
    if constexpr (std::is_same_v<V, std::string>) held = TVfcDataAccessorString::GetValue(value);
    else if constexpr (std::is_same_v<V, bool>) held = value.ToInteger() != 0;
    else held = static_cast<V>(value.ToInteger());
    storage->UpdateInstance(this);
    KeepReportedCopies(storage);
}

void TVfhDunmar::ValidateServer(TObject*, TObject* instance, std::string& text)
{
    const auto* r = static_cast<TVfhDunmar*>(instance);
    text = r->UseEthernetServer && r->EthernetServer == 0 ? SEmpty : "";
}

void TVfhDunmar::ValidateAccessPoint(TObject*, TObject* instance, std::string& text)
{
    const auto* r = static_cast<TVfhDunmar*>(instance);
    text = r->UseGprsReceiver && r->GprsReceiverAccessPoint.empty() ? SEmpty : "";
}

void TVfhDunmar::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhDunmar;
    auto text32 = [] { return VfhAnsiTextEditor(32); };
    VfcAttribute<&T::GprsReceiverAccessPoint, &T::WriteKept<&T::GprsReceiverAccessPoint>>(
        *c, "GprsReceiverAccessPoint", "Точка доступа", {.Editor = text32()});
    VfcAttribute<&T::GprsReceiverAccessPointLogin, &T::WriteKept<&T::GprsReceiverAccessPointLogin>>(
        *c, "GprsReceiverAccessPointLogin", "Пользователь", {.Editor = text32()});
    VfcAttribute<&T::GprsReceiverAccessPointPassword, &T::WriteKept<&T::GprsReceiverAccessPointPassword>>(
        *c, "GprsReceiverAccessPointPassword", "Пароль", {.Editor = text32()});
    VfcAttribute<&T::UseEthernetServer, &T::WriteKept<&T::UseEthernetServer>>(
        *c, "UseEthernetServer", "Использовать Ethernet для нотификации событий");
    VfcAttribute<&T::EthernetServer, &T::WriteKept<&T::EthernetServer>>(*c, "EthernetServer", "Сервер 1: адрес",
                                                                        {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::EthernetServerPort, &T::WriteKept<&T::EthernetServerPort>>(
        *c, "EthernetServerPort", "Порт сервера", {.Editor = TVfcEditorIntegerLine::CreateRange(0, 65535)});
    VfcAttribute<&T::UseGprsReceiver, &T::WriteKept<&T::UseGprsReceiver>>(*c, "UseGprsReceiver",
                                                                          "Использовать GSM-приемник");
    VfhMeta::FixedWhen<&ServerNotUsed>(c, {"EthernetServer"});
    VfhMeta::FixedWhen<&AccessPointNotUsed>(c, {"GprsReceiverAccessPoint"});
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("EthernetServer"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateServer>());
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("GprsReceiverAccessPoint"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateAccessPoint>());
}

void TVfhDunmar::BindEthernetEditors(TVfcMetadataClass* c)
{
    using E = TVfhReceiverEthernetShape;
    TVfcMetadataClass* ethernet = c->Catalogue().GetMetadataByInstanceClass(&TVfhOstrelEthernet::StaticClassInfo());
    TVfhReceiverEthernetShape::BindEditors(ethernet, E::EditAddress | E::EditPortIncomming | E::EditSubnetMask);
    // This receiver writes its access point from its own fields: the
    // Ethernet object's show what it reports.
    VfhMeta::FixedWhen<&VfhMeta::Always>(ethernet, {"AccessPoint", "AccessPointLogin", "AccessPointPassword"});
}

TVfcMetadataClass* TVfhDunmar::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Настройки устройства";
    c->ClassQualifierCallback = TVfcMetadataRegistrationEvent::FromFunction<&BindEthernetEditors>();
    return c;
}

void RegisterDunmarMetadata(TVfcMetadataCatalogue& catalogue)
{
    RegisterOstrelMetadata(catalogue);
    TVfhDunmar::RegisterMetadata(catalogue);
}

void RegisterDunmarModel()
{
    RegisterOstrelModel();
    static std::once_flag once;
    std::call_once(once, [] {
        TVfaClassIconIds::Register(TVfhDunmar::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Settings");
    });
}

} // namespace Vek
