/*
 * Gives tests a ready metadata catalogue and plain objects to use with it. Each class pairs a
 * RegisterMetadata, which enters the class in a catalogue, with a RegisterAttributes handed over
 * as that entry's event, which ties attribute names to member fields. MakeScriptCatalogue runs the
 * registrations and then builds the catalogue, while MakeDevice and MakeZone make objects without
 * needing one. References between objects are bare pointers that own nothing, so a device has to
 * outlive the use of a zone that points to it.
 */
#pragma once
// A small domain for the script language's tests and benchmarks: devices,
// zones that refer to them, a derived zone class and a calculated attribute.
#include <cstdint>
#include <memory>
#include <string>

#include "Frameworks/Core/MetaContainers/User.h"
#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek::Testing {

class TScDevice : public TObject {
    VEK_CLASS(TScDevice, TObject)
public:
    std::string Caption;
    std::int32_t Id = 0;
    // A field's C++ type and the accessor class named for it in RegisterAttributes go together:
    // this byte with Ordinal8U, Mask with Ordinal16U, Id with Ordinal32S. A change to one needs
    // the matching change to the other.
    std::uint8_t Level = 0;
    std::uint16_t Mask = 0;
    std::string ToString() const override { return Caption; }

    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        // The string passed in is the attribute's name; the Caption set on the returned attribute
        // is a separate text, which Id, Level and Mask are not given here.
        TVfcMetadataAttribute::Create(*c, "Caption", TVfcMetadataAttributeAccessorField<&TScDevice::Caption>::Create(),
                                      TVfcDataAccessorString::Class())
            ->Caption = "Название";
        TVfcMetadataAttribute::Create(*c, "Id", TVfcMetadataAttributeAccessorField<&TScDevice::Id>::Create(),
                                      TVfcDataAccessorOrdinal32S::Class());
        TVfcMetadataAttribute::Create(*c, "Level", TVfcMetadataAttributeAccessorField<&TScDevice::Level>::Create(),
                                      TVfcDataAccessorOrdinal8U::Class());
        TVfcMetadataAttribute::Create(*c, "Mask", TVfcMetadataAttributeAccessorField<&TScDevice::Mask>::Create(),
                                      TVfcDataAccessorOrdinal16U::Class());
    }
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 1)
            ->Caption = "Прибор";
    }
};

class TScZone : public TObject {
    VEK_CLASS(TScZone, TObject)
public:
    std::string Caption;
    std::int32_t Number = 0;
    std::uint8_t Level = 0;
    TScDevice* Device = nullptr;
    TScDevice* Output = nullptr;
    // Declared and registered as TObject, so a device, a zone or an event fits here, while Device
    // and Output take devices only.
    TObject* Peer = nullptr;
    std::string ToString() const override { return Caption; }

    // The cast is unchecked: the instance has to be a TScZone or derived from it, which is why the
    // getter is registered on the zone's own class. Nothing is stored; a Number of 7 gives 14,
    // worked out at each call. The product is a signed 32-bit one, so Number has to lie between
    // -1073741824 and 1073741823.
    static void Twice(TObject*, TObject* instance, TVfcDataContainer& value)
    {
        value = TVfcDataAccessorOrdinal32S::FromValue(static_cast<TScZone*>(instance)->Number * 2);
    }
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        TVfcMetadataAttribute::Create(*c, "Caption", TVfcMetadataAttributeAccessorField<&TScZone::Caption>::Create(),
                                      TVfcDataAccessorString::Class())
            ->Caption = "Название";
        TVfcMetadataAttribute::Create(*c, "Number", TVfcMetadataAttributeAccessorField<&TScZone::Number>::Create(),
                                      TVfcDataAccessorOrdinal32S::Class());
        TVfcMetadataAttribute::Create(*c, "Level", TVfcMetadataAttributeAccessorField<&TScZone::Level>::Create(),
                                      TVfcDataAccessorOrdinal8U::Class());
        TVfcMetadataObjectAttribute::Create(*c, "Device",
                                            TVfcMetadataAttributeAccessorField<&TScZone::Device>::Create(),
                                            TScDevice::StaticClassInfo(), vfcRefClear)
            ->Caption = "Прибор";
        TVfcMetadataObjectAttribute::Create(*c, "Output",
                                            TVfcMetadataAttributeAccessorField<&TScZone::Output>::Create(),
                                            TScDevice::StaticClassInfo(), vfcRefClear);
        TVfcMetadataObjectAttribute::Create(*c, "Peer", TVfcMetadataAttributeAccessorField<&TScZone::Peer>::Create(),
                                            TObject::StaticClassInfo(), vfcRefClear);
        TVfcMetadataAttribute::Create(*c, "Twice",
                                      TVfcMetadataAttributeAccessorCalculated::Create(
                                          TVfcAttributeGetter::FromFunction<&TScZone::Twice>()),
                                      TVfcDataAccessorOrdinal32S::Class());
    }
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 1)
            ->Caption = "Зона";
    }
};

class TScRadioZone : public TScZone {
    VEK_CLASS(TScRadioZone, TScZone)
public:
    bool Radio = true;

    // Registers only what this class adds. The function has to exist even for a single attribute:
    // without it, the name used in RegisterMetadata below would resolve to TScZone's function and
    // enter the zone's attributes again under this class.
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        TVfcMetadataAttribute::Create(*c, "Radio", TVfcMetadataAttributeAccessorField<&TScRadioZone::Radio>::Create(),
                                      TVfcDataAccessorBoolean::Class());
    }
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 0)
            ->Caption = "Радиозона";
    }
};

// An event of a zone, shown in a grid by the zone's caption.
class TScEvent : public TObject {
    VEK_CLASS(TScEvent, TObject)
public:
    std::int32_t Code = 0;
    // Can point to a TScRadioZone too, since that class derives from TScZone.
    TScZone* Zone = nullptr;
    TScDevice* Output = nullptr;

    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        TVfcMetadataAttribute::Create(*c, "Code", TVfcMetadataAttributeAccessorField<&TScEvent::Code>::Create(),
                                      TVfcDataAccessorOrdinal32S::Class());
        TVfcMetadataObjectAttribute::Create(*c, "Zone", TVfcMetadataAttributeAccessorField<&TScEvent::Zone>::Create(),
                                            TScZone::StaticClassInfo(), vfcRefClear);
        TVfcMetadataObjectAttribute::Create(*c, "Output",
                                            TVfcMetadataAttributeAccessorField<&TScEvent::Output>::Create(),
                                            TScDevice::StaticClassInfo(), vfcRefClear);
    }
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 1)
            ->Caption = "Событие";
    }
};

// A translation map that drops every reference it is asked for.
inline TObject* MapToNil(void*, TObject*) { return nullptr; }

// Returns a fresh catalogue owned by the caller, so tests do not share one. A class is registered
// after the class it derives from and those its attributes name, and Build comes once, after the
// last registration; a new class of this domain needs its line above Build.
inline std::unique_ptr<TVfcMetadataCatalogue> MakeScriptCatalogue()
{
    auto catalogue = std::make_unique<TVfcMetadataCatalogue>();
    TVfcUser::RegisterMetadata(*catalogue);
    TScDevice::RegisterMetadata(*catalogue);
    TScZone::RegisterMetadata(*catalogue);
    TScRadioZone::RegisterMetadata(*catalogue);
    TScEvent::RegisterMetadata(*catalogue);
    catalogue->Build();
    return catalogue;
}

inline std::unique_ptr<TScDevice> MakeDevice(std::string caption, std::int32_t id)
{
    auto device = std::make_unique<TScDevice>();
    device->Caption = std::move(caption);
    device->Id = id;
    return device;
}

// T may be any class with the zone's Caption, Number and Device, so MakeZone<TScRadioZone> gives a
// zone whose Radio is already true. The device is borrowed and may be null; Level, Output and Peer
// keep their defaults.
template <class T = TScZone>
std::unique_ptr<T> MakeZone(std::string caption, std::int32_t number, TScDevice* device = nullptr)
{
    auto zone = std::make_unique<T>();
    zone->Caption = std::move(caption);
    zone->Number = number;
    zone->Device = device;
    return zone;
}

} // namespace Vek::Testing
