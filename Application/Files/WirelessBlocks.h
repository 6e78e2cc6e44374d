#pragma once
// The configuration-file blocks of the radio panels (Native/Conventional/
// Application/Wireless.h), written once over a family's traits: the radio
// devices of one class under the panel (type code, Id, serial, then the
// class's fields), the key-fob buttons, the keypads' groups, and the zones
// and outputs bound to a sensor's inputs and relays. A family declares its
// registered classes over these and keeps its Id ranges and fields as data.
#include "Application/Files/PanelBlocks.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include "Native/Conventional/Application/Wireless.h"

namespace Vek {

// Serials compared as the device shows them, whatever the case.
inline bool VfhWirelessSerialEquals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// The radio devices of one class under the panel, replaced by the file's.
// A record is the type code, the Id and the serial text, then the class's
// fields (Fields, the first Count). A class of one type code is made with its
// own code whatever the record says; the others take the record's, which must
// be one of the kind's (Kind). An Id past the kind's places (MaxId), or one
// Id twice, is no file this program wrote: the image could not hold it.
template <class W, class T, TVfhWirelessKind Kind, std::int32_t MaxId, const TVfhCaFileField* Fields = nullptr,
          std::size_t Count = 0>
class TVfhCaTesolinFileBlockExtensions : public TVfhCaFileBlockCycleWithReplace {
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    typename W::Panel& Panel() const { return static_cast<typename W::Panel&>(GetDevice()); }
    TVfhCaFileFields GetExpansionFields() const
    {
        if constexpr (Count == 0)
            return {};
        else
            return TVfhCaFileFields(Fields, Count);
    }

    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        const TVfhNativeDevice* panel = &GetDevice();
        VfhCaFileSelect<T>(instanceClass, filter, order, [panel](T* o) { return o->Master == panel; });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* expansion = static_cast<T*>(instance);
        WriteWord(buffer, position, expansion->TypeId);
        WriteInteger(buffer, position, expansion->Id);
        WriteAttribute(expansion, "Serial", buffer, position);
        TVfhCaFileRecord(*this, GetClient()).Write(expansion, GetExpansionFields(), buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        const std::uint16_t type = ReadWord(bytes, position);
        const std::int32_t id = ReadInteger(bytes, position);
        T* expansion = CreateExpansion(type, id);
        ReadAttribute(expansion, "Serial", bytes, position);
        ReadExpansionFields(expansion, bytes, position);
        GetClient().UpdateInstance(expansion);
    }
    virtual T* CreateExpansion(std::uint16_t type, std::int32_t id)
    {
        if (id < 1 || id > MaxId) throw EVfhCaFileUnknownFormat();
        const TVfhNativeDevice* panel = &GetDevice();
        if (VfhCaFileFind<T>(GetClient(), id, [panel](T* e) { return e->Master == panel; }))
            throw EVfhCaFileUnknownFormat();
        if constexpr (requires { T::FixedTypeId; }) {
            return W::Expansion::template Create<T>(&GetClient(), id, &Panel());
        } else {
            const bool known = std::any_of(std::begin(W::TypeCodes), std::end(W::TypeCodes),
                                           [type](const TVfhWirelessTypeCode& c) { return c.Code == type && c.Kind == Kind; });
            if (!known) throw EVfhCaFileUnknownFormat();
            return W::Expansion::template Create<T>(&GetClient(), id, &Panel(), type);
        }
    }
    virtual void ReadExpansionFields(T* expansion, const TVfhCaFileBytes& bytes, size_t& position)
    {
        TVfhCaFileRecord(*this, GetClient()).Read(expansion, GetExpansionFields(), bytes, position);
    }
};

// Key-fob buttons: an action byte past the table reads as none (as in the
// image); a missing target leaves the setter's choice, except that
// cancelling an alarm (9) keeps the group the file names, as the panel's
// image holds it.
template <class W>
struct TVfhWirelessFilePendantButtonRules {
    using Holder = typename W::Pendant;
    using Key = typename W::PendantButton;
    static constexpr TVfhCaFileKeyTarget Targets[] = {
        vfhKeyNoTarget,     vfhKeyGroupTarget,  vfhKeyGroupTarget, vfhKeyNoTarget,
        vfhKeyOutputTarget, vfhKeyOutputTarget, vfhKeyOutputTarget, vfhKeyGroupTarget,
        vfhKeyNoTarget,     vfhKeyGroupTarget,  vfhKeyGroupTarget, vfhKeyGroupTarget};
    static constexpr bool UnknownActionIsNone = true;
    static TVfhNativeDeviceItem* FindTarget(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel,
                                            TVfhCaFileKeyTarget kind, std::int32_t id)
    {
        if (kind == vfhKeyOutputTarget)
            return VfhCaFileFind<typename W::Output>(client, id,
                                                     [panel](typename W::Output* o) { return o->Device == panel; });
        if (kind == vfhKeyGroupTarget)
            return VfhCaFileFind<typename W::Group>(client, id,
                                                    [panel](typename W::Group* g) { return g->Device == panel; });
        return nullptr;
    }
    static void Apply(TVfhCaFileRecord& record, TVfcStorageAbstractClient& client, Key* button, std::uint8_t action,
                      TVfhCaFileKeyTarget kind, TVfhNativeDeviceItem* target)
    {
        record.StoreDirect(button, "ActionSource", TVfcDataAccessorInstance::FromValue(target));
        button->SetAction(&client, action);
        // The setter knows no target for a cancel; the file's group stays.
        if (kind == vfhKeyGroupTarget && target && button->ActionSource != target)
            record.StoreDirect(button, "ActionSource", TVfcDataAccessorInstance::FromValue(target));
    }
};

// The action of each key-fob button and its target (an output or a group).
template <class W>
class TVfhCaWirelessFileBlockPendantButtonsT : public TVfhCaFileBlockKeyActionsT<TVfhWirelessFilePendantButtonRules<W>> {
public:
    using TVfhCaFileBlockKeyActionsT<TVfhWirelessFilePendantButtonRules<W>>::TVfhCaFileBlockKeyActionsT;
};

// The groups each keypad serves; reading only adds links.
inline constexpr TVfhCaFileField kVfhWirelessKeyboardGroupFields[] = {VfhKey("Keyboard"), VfhKey("Group")};

template <class W>
class TVfhCaWirelessFileBlockKeyboardGroupsT
    : public TVfhCaFileBlockLinks<TVfhCaFileBlockCycle, typename W::KeyboardGroup, typename W::Keyboard,
                                  typename W::Group> {
public:
    using TVfhCaFileBlockLinks<TVfhCaFileBlockCycle, typename W::KeyboardGroup, typename W::Keyboard,
                               typename W::Group>::TVfhCaFileBlockLinks;

protected:
    TVfhCaFileFields GetLinkFields() const override { return kVfhWirelessKeyboardGroupFields; }
    bool HasFrom(typename W::Keyboard* keyboard) const override { return keyboard->Master == &this->GetDevice(); }
    bool HasTo(typename W::Group* group) const override { return group->Device == &this->GetDevice(); }
};

// The zones bound to the sensors' inputs (TItem an input) or the outputs
// bound to their relays (a relay): a record names the sensor by serial and
// Id, then the zone or output, and a relay also by its own Id. A sensor whose
// serial does not parse is written as six zero bytes, which find no sensor.
template <class W, class TItem, class TBound>
class TVfhCaWirelessFileBlockSensorItemsT : public TVfhCaFileBlockCycle {
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    using Sensor = typename W::SensorWireless;
    static constexpr bool Relays = std::is_base_of_v<TVfhNativeDeviceItemRelay, TItem>;

    Sensor* SensorOf(TItem* item) const
    {
        if (!item->Device || !item->Device->InheritsFrom(Sensor::StaticClassInfo())) return nullptr;
        auto* sensor = static_cast<Sensor*>(item->Device);
        return sensor->Master == &GetDevice() ? sensor : nullptr;
    }
    static TVfhNativeDeviceItem* BoundItem(TBound* bound)
    {
        if constexpr (Relays)
            return bound->Relay;
        else
            return bound->Input;
    }
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string&) override
    {
        instanceClass = &TItem::StaticClassInfo();
        filter = new TVfhCaFileFilter([this](TObject* o) { return SensorOf(static_cast<TItem*>(o)) != nullptr; });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* item = static_cast<TItem*>(instance);
        Sensor* sensor = SensorOf(item);
        WriteMacAddress(buffer, position, sensor->Serial);
        WriteInteger(buffer, position, sensor->Id);
        const TVfhNativeDevice* panel = &GetDevice();
        TBound* bound = nullptr;
        for (TObject* o : GetClient().GetInstances(TBound::StaticClassInfo())) {
            auto* candidate = static_cast<TBound*>(o);
            if (candidate->Device == panel && BoundItem(candidate) == item) {
                bound = candidate;
                break;
            }
        }
        WriteInteger(buffer, position, bound ? bound->Id : 0);
        if constexpr (Relays) WriteInteger(buffer, position, item->Id);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = GetClient();
        const TVfhNativeDevice* panel = &GetDevice();
        const std::string serial = ReadMacAddress(bytes, position);
        const std::int32_t sensorId = ReadInteger(bytes, position);
        const std::int32_t boundId = ReadInteger(bytes, position);
        std::int32_t itemId = 0;
        if constexpr (Relays) itemId = ReadInteger(bytes, position);
        Sensor* sensor = VfhCaFileFind<Sensor>(client, sensorId, [&](Sensor* s) {
            return s->Master == panel && VfhWirelessSerialEquals(s->Serial, serial);
        });
        TBound* bound = VfhCaFileFind<TBound>(client, boundId, [panel](TBound* b) { return b->Device == panel; });
        if (!sensor || !bound) return;
        TItem* item = nullptr;
        for (TObject* o : client.GetInstances(TItem::StaticClassInfo())) {
            auto* candidate = static_cast<TItem*>(o);
            if (candidate->Device == sensor && (!Relays || candidate->Id == itemId)) {
                item = candidate;
                break;
            }
        }
        TVfhCaFileRecord(*this, client)
            .StoreDirect(bound, Relays ? "Relay" : "Input", TVfcDataAccessorInstance::FromValue(item));
        client.UpdateInstance(bound);
    }
};

} // namespace Vek
