#include "Native/Dunmar/Application/Dunmar.h"

#include <mutex>

#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"

namespace Vek {

void TVfhDunmar::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhDunmar;
    auto text32 = [] { return new TVfcEditorStringExtended(0, 0, 32); };
    VfcAttribute<&T::GprsReceiverAccessPoint>(*c, "GprsReceiverAccessPoint", "Точка доступа", {.Editor = text32()});
    VfcAttribute<&T::GprsReceiverAccessPointLogin>(*c, "GprsReceiverAccessPointLogin", "Пользователь",
                                                   {.Editor = text32()});
    VfcAttribute<&T::GprsReceiverAccessPointPassword>(*c, "GprsReceiverAccessPointPassword", "Пароль",
                                                      {.Editor = text32()});
    VfcAttribute<&T::UseEthernetServer>(*c, "UseEthernetServer", "Использовать Ethernet для нотификации событий");
    VfcAttribute<&T::EthernetServer>(*c, "EthernetServer", "Сервер 1: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::EthernetServerPort>(*c, "EthernetServerPort", "Порт сервера",
                                         {.Editor = TVfcEditorIntegerLine::CreateRange(0, 65535)});
    VfcAttribute<&T::UseGprsReceiver>(*c, "UseGprsReceiver", "Использовать GSM-приемник");
}

void TVfhDunmar::BindEthernetEditors(TVfcMetadataClass* c)
{
    using E = TVfhReceiverEthernetShape;
    TVfhReceiverEthernetShape::BindEditors(
        c->Catalogue().GetMetadataByInstanceClass(&TVfhOstrelEthernet::StaticClassInfo()),
        E::EditAddress | E::EditPortIncomming | E::EditSubnetMask);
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
