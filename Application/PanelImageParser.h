#pragma once
// The memory image parser the panel families share: reconciles the store
// with an image read from a panel, section by section, through the family's
// image declaration and the model's setters. Objects the image holds are
// reused (found by number or serial), missing ones made, the others deleted.
// A family gives its model traits (F) and its image traits (I):
//
//   I::Unit, I::LogName, I::ImageSize, I::Map (a TPanelImageMap),
//   I::KeyActionFromCode(code), and I::ReadFamily(client, panel, reader) for
//   the bytes only the family has.
//
// A family may also give hooks for records it adds to the shared ones,
// I::ReadGroup(group, n, reader) and I::ReadPhoneNumbers(parser), and
// switches where its panels were read otherwise: RadioBySetters (wireless
// ranges and sensor zones set through the model's setters), SkipsMissingOutputs
// (an output the model lacks is logged and skipped rather than made).
//
// Device bytes are untrusted: every number taken from the image is checked
// against the table it indexes before it is used, and what the model cannot
// hold is skipped with a line in the diagnostic log.
#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "Application/PanelImageIO.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Native/Conventional/Application/PanelImage.h"

namespace Vek {

namespace VfhPanelIO {

inline TVfcDuration SecondsOf(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Seconds); }

// What every family's GSM/GPRS module reads from its communicator block (the
// writer's fields, WriteGsmModuleBlock); stores the module, then its SIMs.
// The family's own fields are set before, by the caller.
template <class Module>
void ReadGsmModuleBlock(TVfcStorageAbstractClient* client, const TVfhImageReader& image, std::uint32_t block,
                        Module& module)
{
    namespace B = VfhPanelImage::CommunicatorBlock;
    module.TestPeriodGprs = SecondsOf(image.Get(B::TestPeriodGprs.At(block)));
    module.WaitTimeout = SecondsOf(image.Get(B::WaitTimeout.At(block)));
    module.ReturningToPreviousSim = image.Test(B::ReturningToPreviousSim.At(block));
    module.Server1Port = std::uint16_t(image.Get(B::Servers.Field(1, B::ServerPort).At(block)));
    module.ServerAddress1 = std::int32_t(image.Get(B::Servers.Field(1, B::ServerAddress).At(block)));
    module.ServerName1 = image.GetText(B::Servers.Field(1, B::ServerName).At(block));
    module.Server2Port = std::uint16_t(image.Get(B::Servers.Field(2, B::ServerPort).At(block)));
    module.ServerAddress2 = std::int32_t(image.Get(B::Servers.Field(2, B::ServerAddress).At(block)));
    module.ServerName2 = image.GetText(B::Servers.Field(2, B::ServerName).At(block));
    client->UpdateInstance(&module);
    std::uint32_t s = 1;
    for (auto* sim : {module.Sim1, module.Sim2}) {
        if (sim) {
            sim->Enabled = image.Test((s == 1 ? B::Sim1Enabled : B::Sim2Enabled).At(block));
            sim->GprsAllowed = image.Test((s == 1 ? B::Sim1GprsAllowed : B::Sim2GprsAllowed).At(block));
            sim->AccessPoint = image.GetText(B::SimTexts.Field(s, B::AccessPoint).At(block));
            sim->Login = image.GetText(B::SimTexts.Field(s, B::Login).At(block));
            sim->Password = image.GetText(B::SimTexts.Field(s, B::Password).At(block));
            client->UpdateInstance(sim);
        }
        ++s;
    }
}

// The Ethernet module's settings block at the offset; stores the module.
template <class Module>
void ReadEthernetBlock(TVfcStorageAbstractClient* client, const TVfhImageReader& image, std::uint32_t at,
                       Module& module)
{
    namespace E = VfhPanelImage::EthernetBlock;
    module.Enabled = image.Test(VfhPanelImage::HeaderField::EthernetEnabled);
    module.IpAddress = std::int32_t(image.Get(E::IpAddress.At(at)));
    module.SubnetMask = std::int32_t(image.Get(E::SubnetMask.At(at)));
    module.Gateway1 = std::int32_t(image.Get(E::Gateway1.At(at)));
    module.Gateway2 = std::int32_t(image.Get(E::Gateway2.At(at)));
    module.DNServer = std::int32_t(image.Get(E::DNServer.At(at)));
    module.ServerAddress1 = std::int32_t(image.Get(E::ServerAddress1.At(at)));
    module.ServerAddress2 = std::int32_t(image.Get(E::ServerAddress2.At(at)));
    module.Port = std::uint16_t(image.Get(E::Port.At(at)));
    module.ServerPort = std::uint16_t(image.Get(E::ServerPort.At(at)));
    module.TestPeriod = SecondsOf(image.Get(E::TestPeriod.At(at)));
    module.WaitTimeout = SecondsOf(image.Get(E::WaitTimeout.At(at)));
    module.ServerName1 = image.GetText(E::ServerName1.At(at));
    module.ServerName2 = image.GetText(E::ServerName2.At(at));
    client->UpdateInstance(&module);
}

// A delivery byte's protocol: GSM CSD, else GSM DTMF, else Bell 110, else none.
inline std::uint8_t DeliveryProtocol(const TVfhImageReader& image, std::uint32_t byte, std::uint32_t block)
{
    namespace B = VfhPanelImage::CommunicatorBlock;
    if (image.Test(B::GsmCsd(byte).At(block))) return 1;
    if (image.Test(B::GsmDtmf(byte).At(block))) return 2;
    if (image.Test(B::Bell110(byte).At(block))) return 3;
    return 0;
}

// The panel's event delivery (stored when it has one) and GSM test period
// (not stored) from the communicator block at the offset.
template <class Panel>
void ReadEventsDelivery(TVfcStorageAbstractClient* client, const TVfhImageReader& image, std::uint32_t block,
                        Panel& panel)
{
    namespace B = VfhPanelImage::CommunicatorBlock;
    if (auto* d = panel.EventsDelivery) {
        d->AlarmProtocol = DeliveryProtocol(image, B::AlarmDelivery, block);
        d->NonAlarmProtocol = DeliveryProtocol(image, B::NonAlarmDelivery, block);
        d->AlarmEventFinishedBySms = image.Test(B::FinishedBySms(B::AlarmDelivery).At(block));
        d->AlarmEventStartedWithSms = image.Test(B::StartedWithSms(B::AlarmDelivery).At(block));
        d->NonAlarmEventFinishedBySms = image.Test(B::FinishedBySms(B::NonAlarmDelivery).At(block));
        client->UpdateInstance(d);
    }
    panel.TestPeriodGsm = MakeDuration(
        std::uint16_t(image.Get(B::TestPeriodGsmHours.At(block)) * 60 + image.Get(B::TestPeriodGsmMinutes.At(block))),
        TVfcDurationUnits::Minutes);
}

// A list whose items sit at the given bits of its set (item i at itemBits[i],
// any order), the set's other bits spare, read by the spare-bit rule: spare
// bits all set tell "Кроме тех, что в списке" (listing the items it clears),
// all clear "Только те, что в списке". The list's bits are numbered as in the
// set. A set naming every item is "Все" only with its spare bits set too: an
// "only listed" list naming every item leaves them clear, and read as "Все"
// its next write would set them. Item bits past the set are ignored.
inline TVfhListSet ReadListSetAt(std::span<const std::uint8_t> set, std::span<const std::uint8_t> itemBits)
{
    const std::uint32_t setBits = std::uint32_t(8 * set.size());
    std::vector<bool> isItem(setBits, false);
    std::vector<std::uint8_t> items;
    for (const std::uint8_t bit : itemBits)
        if (bit < setBits && !isItem[bit]) {
            isItem[bit] = true;
            items.push_back(bit);
        }
    // The items first, then the spare bits: the shape the shared rule reads.
    std::vector<std::uint8_t> packed(set.size(), 0);
    std::uint32_t at = 0;
    for (const std::uint8_t bit : items) WriteBit(packed, at++, ReadBit(set, bit));
    for (std::uint32_t bit = 0; bit < setBits; ++bit)
        if (!isItem[bit]) WriteBit(packed, at++, ReadBit(set, bit));
    TVfhListSet list = VfhReadListSet(packed, std::uint32_t(items.size()), TVfhSpareBits::SpareBitsTellKinds);
    for (std::uint32_t& bit : list.Bits) bit = items[bit];
    std::sort(list.Bits.begin(), list.Bits.end());
    return list;
}

} // namespace VfhPanelIO

template <class F, class I>
class TVfhPanelImageParserT {
public:
    // An image of another size is refused ("Невозможно выполнить команду")
    // before anything changes.
    static void Parse(TVfcStorageAbstractClient* client, typename F::Panel* panel, std::span<const std::uint8_t> image)
    {
        VFH_PANEL_IO_CHECK(I::Unit, client && panel);
        if (image.size() != I::ImageSize) {
            LogMessage(2, std::string(I::LogName) + " of " + std::to_string(image.size()) + " bytes refused; " +
                              std::to_string(I::ImageSize) + " expected");
            throw Exception("Невозможно выполнить команду");
        }
        TVfhPanelImageParserT(client, panel, image).Run();
        // What the model does not hold goes back to the panel as it gave it.
        VfhRememberDeviceImage(panel, image);
        VfhHiddenCodesRead<typename F::User>(client, panel);
        VfhRecordSlotsRead<typename F::Expansion>(client, panel,
                                                  [&](auto* m) { return m->Master == panel ? m->Id : 0; });
    }

    // Keypad 1 just put back in the model (after it was deleted) is the
    // panel's own: where the image the model last read from the panel the
    // configuration came from (or wrote to it) holds keypad 1, the keypad
    // takes its record there, settings, serial and version, as that panel
    // reported them. Otherwise it stays as every new panel has it. Caller's
    // transaction.
    static void ReadPutBack(TVfcStorageAbstractClient* client, typename F::Panel* panel, TVfhNativeDevice* module)
    {
        using Keypad = typename F::ExpansionJorral;
        if (!client || !panel || !module || &module->GetClassInfo() != &Keypad::StaticClassInfo()) return;
        auto* keypad = static_cast<Keypad*>(module);
        const TVfhDeviceImageBase* base = panel->FindImageBase();
        const TVfhPanelIdentity* origin = VfhDeviceOrigin(panel);
        if (!base || !origin || base->Image.size() != I::ImageSize || !VfhSamePanel(base->ImagePanel, *origin)) return;
        if (keypad->Id < 1 || std::uint32_t(keypad->Id) > M.KeypadSlots.Count) return;
        const std::uint32_t n = std::uint32_t(keypad->Id);
        TVfhPanelImageParserT parser(client, panel, base->Image);
        if (parser.R.Get(M.KeypadSlots.Field(n, VfhPanelImage::ModuleRecord::Present)) != 1) return;
        parser.ReadModuleRecord(keypad, M.KeypadSlots, n, base->ImagePanel);
        client->UpdateInstance(keypad);
    }

private:
    // The family's hooks read through the parser's own steps.
    friend I;

    using Panel = typename F::Panel;
    using Group = typename F::Group;
    using Zone = typename F::Zone;
    using Output = typename F::Output;
    using User = typename F::User;
    static constexpr const VfhPanelImage::TPanelImageMap& M = I::Map;
    static constexpr const VfhPanelImage::TPanelImageCodes& Codes = VfhPanelImage::CodesOf<I>();
    using Tables = TVfhPanelTables<F>;

    TVfhPanelImageParserT(TVfcStorageAbstractClient* client, Panel* panel, std::span<const std::uint8_t> image)
        : C(client), P(panel), R(image)
    {
    }

    static constexpr bool RadioBySetters = requires { requires I::RadioBySetters; };
    static constexpr bool SkipsMissingOutputs = requires { requires I::SkipsMissingOutputs; };

    static TVfcDuration Seconds(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Seconds); }
    static TVfcDuration Minutes(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Minutes); }
    static void Skipped(const std::string& what) { LogMessage(1, std::string(I::LogName) + ": " + what); }
    template <class T, class Test>
    std::vector<T*> Select(Test&& test)
    {
        return VfhPanelIO::Select<T>(C, std::forward<Test>(test));
    }
    template <class T>
    void DeleteOf(Output* output)
    {
        VfhDeleteAll(C, VfhPanelIO::SelectOwned<T>(C, output, &T::Output));
    }

    void Run()
    {
        ReadGroups();
        ReadModules();
        ReadWirelessRanges();
        ReadZones();
        ReadOutputs();
        ReadUsers();
        ReadPhoneNumbers();
        ReadSensors();
        ReadRemoteControls();
        ReadGsmModules();
        ReadEthernet();
        ReadEventsDelivery();
        ReadPanel();
        I::ReadFamily(C, P, R);
    }

    Group* PanelGroup(TVfhNativeDevice* panel, std::int32_t id)
    {
        for (auto* group : Select<Group>([&](auto* g) { return g->Device == panel && g->Id == id; })) return group;
        return nullptr;
    }
    std::vector<Group*> PanelGroups(TVfhNativeDevice* panel)
    {
        return Select<Group>([&](auto* g) { return g->Device == panel; });
    }

    // The targets an output's or a user's list is matched against. They are
    // read once the groups, zones and outputs are in place and do not change
    // while the lists are read, so one enumeration serves every owner; a
    // panel's whole class was otherwise enumerated again for each of them.
    struct TListTargets {
        std::map<TVfhNativeDevice*, std::vector<Group*>> Groups;
        std::map<TVfhNativeDevice*, std::vector<Zone*>> Zones;
        std::map<TVfhNativeDevice*, std::vector<Output*>> Outputs;
    };
    template <class T, class Test>
    const std::vector<T*>& Targets(std::map<TVfhNativeDevice*, std::vector<T*>>& kept, TVfhNativeDevice* panel,
                                   Test&& test)
    {
        auto it = kept.find(panel);
        if (it == kept.end()) it = kept.emplace(panel, Select<T>(std::forward<Test>(test))).first;
        return it->second;
    }
    const std::vector<Group*>& GroupsOf(TVfhNativeDevice* panel)
    {
        return Targets(FListTargets.Groups, panel, [&](auto* g) { return g->Device == panel; });
    }
    const std::vector<Zone*>& ZonesOf(TVfhNativeDevice* panel)
    {
        return Targets(FListTargets.Zones, panel, [&](auto* z) { return z->GetManagedBy() == panel; });
    }
    const std::vector<Output*>& OutputsOf(TVfhNativeDevice* panel)
    {
        return Targets(FListTargets.Outputs, panel, [&](auto* o) { return o->GetManagedBy() == panel; });
    }

    // The kinds whose items are records of their own.
    static bool Listing(std::uint8_t kind) { return kind == vfhListOnlyListed || kind == vfhListAllButListed; }

    // An output's zone list is "Все" only when every bit of its field is
    // set, as the generator writes it: a list naming every zone writes only
    // the zones' bits and reads back as that list.
    TVfhListSet ReadWholeSet(const TVfhImageField& field)
    {
        const auto bytes = R.Bytes(field);
        return VfhReadListSet(bytes, std::uint32_t(8 * bytes.size()));
    }

    // ---- Groups

    void ReadGroups()
    {
        using namespace VfhPanelImage;
        for (std::uint32_t n = 1; n <= M.Groups.Count; ++n) {
            Group* group = PanelGroup(P, std::int32_t(n));
            if (!group) group = Group::Create(C, P, std::int32_t(n));
            group->Name = R.GetText(M.GroupNames.Field(n, NameField));
            group->Account = std::uint16_t(R.Get(M.Groups.Field(n, GroupRecord::Account)));
            group->EnterTimeout = Seconds(R.Get(M.Groups.Field(n, GroupRecord::EnterTimeout)));
            group->ExitTimeout = Seconds(R.Get(M.Groups.Field(n, GroupRecord::ExitTimeout)));
            group->FireDelayedZoneTimeout = Seconds(R.Get(M.Groups.Field(n, GroupRecord::FireDelayedZoneTimeout)));
            if constexpr (requires { I::ReadGroup(group, n, R); }) I::ReadGroup(group, n, R);
            C->UpdateInstance(group);
        }
        VfhDeleteAll(C, Select<typename F::GroupsLinkage>([&](auto* l) { return l->Slave && l->Slave->Device == P; }));
        // A group may name itself as its own master.
        for (std::uint32_t n = 1; n <= M.Groups.Count; ++n) {
            Group* slave = PanelGroup(P, std::int32_t(n));
            const std::uint32_t masters = R.Get(M.Groups.Field(n, GroupRecord::Masters));
            for (std::uint32_t j = 0; j < M.Groups.Count && j < 8; ++j)
                if (masters & (1u << j))
                    if (Group* master = PanelGroup(P, std::int32_t(j + 1)))
                        C->AddInstance(std::make_unique<typename F::GroupsLinkage>(master, slave));
        }
    }

    // ---- Modules

    template <class T>
    void ReadModuleClass(const TVfhImageTable& slots)
    {
        using namespace VfhPanelImage;
        constexpr bool isGsm = std::is_same_v<T, typename F::ExpansionNorvath>;
        VfhPanelIO::TVfhCaExpansionsGrowArrayT<T> existing;
        for (T* module : Select<T>([&](auto* m) { return m->Master == P; })) existing.Add(module);
        for (std::uint32_t n = 1; n <= slots.Count; ++n) {
            // The built-in communicator is always there; its record is not its own.
            const bool builtIn = isGsm && n == 1;
            if (!builtIn && R.Get(slots.Field(n, ModuleRecord::Present)) != 1) continue;
            T* module = existing.ExtractById(std::int32_t(n));
            if (!module) module = F::Expansion::template Create<T>(C, P, std::int32_t(n));
            ReadModuleRecord(module, slots, n, VfhPanelIO::ReportingPanel(P));
            C->UpdateInstance(module);
        }
        existing.DeleteRemaining(*C);
    }

    // Record n of the table into the module, its serial and version as
    // `reportedBy` reported them.
    template <class T>
    void ReadModuleRecord(T* module, const TVfhImageTable& slots, std::uint32_t n, const TVfhPanelIdentity& reportedBy)
    {
        using namespace VfhPanelImage;
        const bool builtIn = std::is_same_v<T, typename F::ExpansionNorvath> && n == 1;
        if (!builtIn) {
            const auto serial = R.Bytes(slots.Field(n, ModuleRecord::Serial));
            module->Serial = serial[0] == 0xFF ? std::string() : VfhPanelIO::SerialText("00:", serial);
            module->FirmwareVersion = std::uint16_t(R.Get(slots.Field(n, ModuleRecord::FirmwareVersion)));
            module->ReportedBy = reportedBy;
        }
        if constexpr (std::is_same_v<T, typename F::ExpansionJorral> && Tables::KeypadSettings) {
            module->ConnectionControlEnabled = R.Test(slots.Field(n, ModuleRecord::ConnectionControlEnabled));
            module->ExitBuzzerEnabled = R.Test(slots.Field(n, ModuleRecord::ExitBuzzerEnabled));
            module->AlarmBuzzerEnabled = R.Test(slots.Field(n, ModuleRecord::AlarmBuzzerEnabled));
            const std::uint32_t group = R.Get(slots.Field(n, ModuleRecord::KeypadGroup));
            module->Group = group >= 1 && group <= M.Groups.Count ? PanelGroup(P, std::int32_t(group)) : nullptr;
        }
    }

    void ReadModules()
    {
        ReadModuleClass<typename F::ExpansionJorral>(M.KeypadSlots);
        ReadModuleClass<typename F::ExpansionPardel>(M.RelaySlots);
        ReadModuleClass<typename F::ExpansionMirvane>(M.TransistorSlots);
        ReadModuleClass<typename F::ExpansionLormand>(M.WiredZoneSlots);
        ReadModuleClass<typename F::ExpansionIstrin>(M.WirelessZoneSlots);
        ReadModuleClass<typename F::ExpansionNorvath>(M.GsmSlots);
        ReadModuleClass<typename F::ExpansionKalvet>(M.EthernetSlots);
    }

    template <class T>
    T* Module(std::int32_t id)
    {
        for (T* module : Select<T>([&](auto* m) { return m->Master == P && m->Id == id; })) return module;
        return nullptr;
    }

    // ---- Wireless-zone ranges

    // The range is taken as the panel holds it; zones outside the zone table
    // are never read, whatever a range claims.
    void ReadWirelessRanges()
    {
        using namespace VfhPanelImage;
        for (std::uint32_t n = 1; n <= M.WirelessRanges.Count; ++n) {
            auto* module = Module<typename F::ExpansionIstrin>(std::int32_t(n));
            if (!module) continue;
            const std::uint32_t first = R.Get(M.WirelessRanges.Field(n, WirelessRange::First));
            const std::uint32_t last = R.Get(M.WirelessRanges.Field(n, WirelessRange::Last));
            if constexpr (RadioBySetters) {
                module->SetFirstZoneId(C, std::int32_t(first + 1));
                module->SetLastZoneId(C, std::int32_t(last + 1));
            } else {
                module->FirstZoneId = std::int32_t(first + 1);
                module->LastZoneId = std::int32_t(last + 1);
            }
            module->SetUseOption(C, first != 0xFF ? 1 : 0);
            C->UpdateInstance(module);
        }
    }

    // ---- Zones

    // Applies zone record n to the zone (or makes one); the zone, or nil when
    // the record stands for no zone.
    Zone* ApplyZone(std::uint32_t n, Zone* zone, bool force)
    {
        using namespace VfhPanelImage;
        Panel* panel = P;
        std::int32_t id = std::int32_t(n);
        if (zone) {
            if (auto* own = Zone::GetZonePanel(zone)) panel = own;
            id = zone->Id;
        }
        if (id < 1 || std::uint32_t(id) > M.Zones.Count) return zone;
        const std::uint32_t record = std::uint32_t(id);
        const std::uint8_t type = Codes.ZoneTypeFromCode(std::uint8_t(R.Get(M.Zones.Field(record, ZoneRecord::Type))));
        if ((type == 16 && !force) || !Zone::HasOwner(C, panel, id)) return zone;

        const std::uint32_t groupByte = R.Get(M.Zones.Field(record, ZoneRecord::Group));
        Group* group = PanelGroup(panel, std::int32_t(groupByte + 1));
        if (!group) {
            Skipped("zone " + std::to_string(id) + " names group " + std::to_string(groupByte + 1) +
                    ", which the panel lacks; group 1 taken");
            group = PanelGroup(panel, 1);
            if (!group) return zone;
        }
        const std::string name = R.GetText(M.ZoneNames.Field(record, NameField));
        if (zone) {
            zone->Name = name;
            zone->Group = group;
            zone->SetZoneType(C, type);
            C->UpdateInstance(zone);
        } else {
            zone = Zone::Create(C, group, id, type, name);
            KeepName(zone, name);
        }
        VfhPanelIO::ReadZoneAttributes<F>(C, R, M.Zones, record, zone->Attributes);
        return zone;
    }

    // A new item given an empty name takes its default one; the panel holds
    // an empty name apart from that, so the item keeps the name read.
    template <class T>
    void KeepName(T* item, const std::string& name)
    {
        if (item->Name == name) return;
        item->Name = name;
        C->UpdateInstance(item);
    }

    Zone* PanelZone(std::int32_t id)
    {
        for (auto* zone : Select<Zone>([&](auto* z) { return z->GetManagedBy() == P && z->Id == id; })) return zone;
        return nullptr;
    }

    void ReadZones()
    {
        using namespace VfhPanelImage;
        TVfhCaDeviceItemsGrowArray existing;
        for (auto* zone : Select<Zone>([&](auto* z) { return z->GetManagedBy() == P; })) existing.Add(zone);
        for (std::uint32_t n = 1; n <= M.Zones.Count; ++n) {
            const std::uint8_t type = Codes.ZoneTypeFromCode(std::uint8_t(R.Get(M.Zones.Field(n, ZoneRecord::Type))));
            if (type == 16 || !Zone::HasOwner(C, P, std::int32_t(n))) continue;
            ApplyZone(n, static_cast<Zone*>(existing.ExtractById(std::int32_t(n))), false);
        }
        existing.DeleteRemaining(*C);
    }

    // ---- Outputs

    // The device that carries output n: the panel, or its output module.
    TVfhNativeDevice* OutputDevice(std::uint32_t n)
    {
        if (n >= 1 && n <= std::size(F::DefaultOutputs)) return P;
        auto of = [&]<class T>(T*) -> TVfhNativeDevice* {
            for (auto* m : Select<T>([&](auto* m) { return m->Master == P; }))
                if (std::int32_t(n) >= T::FirstOutput(m->Id) && std::int32_t(n) <= T::LastOutput(m->Id)) return m;
            return nullptr;
        };
        if (auto* relay = of(static_cast<typename F::ExpansionPardel*>(nullptr))) return relay;
        return of(static_cast<typename F::ExpansionMirvane*>(nullptr));
    }

    void ReadOutputs()
    {
        using namespace VfhPanelImage;
        TVfhCaDeviceItemsGrowArray existing;
        for (auto* output : Select<Output>([&](auto* o) { return o->GetManagedBy() == P; })) existing.Add(output);
        for (std::uint32_t n = 1; n <= M.Outputs.Count; ++n) {
            TVfhNativeDevice* device = OutputDevice(n);
            if (!device) continue;
            const std::uint8_t type = Codes.ReactionFromCode(std::uint8_t(R.Get(M.Outputs.Field(n, OutputRecord::Code))));
            const std::string name = R.GetText(M.OutputNames.Field(n, NameField));
            auto* output = static_cast<Output*>(existing.ExtractById(std::int32_t(n)));
            if (SkipsMissingOutputs && !output) {
                Skipped("output " + std::to_string(n) + " has no object in the model");
                continue;
            }
            if (output) {
                output->Name = name;
                output->SetReactionType(C, type);
            } else {
                output = Output::Create(C, device, std::int32_t(n), name, type);
                KeepName(output, name);
            }
            ReadReactions(output, n, type);
            C->UpdateInstance(output);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadReactions(Output* output, std::uint32_t n, std::uint8_t type)
    {
        using namespace VfhPanelImage;
        using VfhPanelIO::HasBit;
        using VfhPanelIO::ReconcileListed;
        if (type == Tables::StatusReaction && !Tables::StatusKeepsGroups) {
            // The panel keeps nothing else of an output that only acknowledges.
            DeleteOf<typename F::OutputReactionTrouble>(output);
            DeleteOf<typename F::OutputReactionZone>(output);
            DeleteOf<typename F::OutputReactionGroup>(output);
            return;
        }
        if (type != Tables::StatusReaction) {
            output->Duration = Seconds(R.Get(M.Outputs.Field(n, OutputRecord::Duration)));
            output->SignalType = std::uint8_t(R.Get(M.Outputs.Field(n, OutputRecord::SignalType)));
            output->Inversed = R.Test(M.Outputs.Field(n, OutputRecord::Inversed));
            output->AllowUserEditing = R.Test(M.Outputs.Field(n, OutputRecord::AllowUserEditing));
        }
        TVfhNativeDevice* panel = output->GetManagedBy();
        auto readGroups = [&] {
            const TVfhListSet list = VfhReadListSet(R.Bytes(M.Outputs.Field(n, OutputRecord::GroupsSet)), M.GroupBits,
                                                    TVfhSpareBits::SpareBitsTellKinds);
            output->SetReactionGroupsType(C, list.Kind);
            if (!Listing(output->ReactionGroupsType)) return DeleteOf<typename F::OutputReactionGroup>(output);
            ReconcileListed<typename F::OutputReactionGroup>(C, output, &F::OutputReactionGroup::Output,
                                                             &F::OutputReactionGroup::Group, GroupsOf(panel), list);
        };
        auto readZones = [&] {
            const TVfhListSet list = ReadWholeSet(M.Outputs.Field(n, M.OutputZonesSet));
            output->SetReactionZonesType(C, list.Kind);
            if (output->ReactionZonesType != vfhListOnlyListed) return DeleteOf<typename F::OutputReactionZone>(output);
            ReconcileListed<typename F::OutputReactionZone>(
                C, output, &F::OutputReactionZone::Output, &F::OutputReactionZone::Zone, ZonesOf(panel), list);
        };
        // Records follow the bits of an "only listed" list alone: "Все" and
        // "Исключить все" hold none, even where the model held some before
        // (the setter deletes them only on a change), or a later switch to
        // "Кроме тех, что в списке" would react to nothing.
        auto readTroubles = [&] {
            using Trouble = typename F::OutputReactionTrouble;
            const TVfhListSet list = VfhReadListSet(R.Bytes(M.Outputs.Field(n, Codes.TroublesSet)),
                                                    Codes.TroubleSetBits, TVfhSpareBits::SpareBitsTellKinds);
            output->SetReactionTroublesType(C, list.Kind);
            if (!Listing(output->ReactionTroublesType)) return DeleteOf<Trouble>(output);
            const auto bits = Codes.TroubleBits;
            auto wanted = [&](std::uint8_t t) { return HasBit(list, bits[t]); };
            std::vector<TObject*> superfluous;
            std::vector<bool> present(bits.size());
            for (auto* r : Select<Trouble>([&](auto* r) { return r->Output == output; })) {
                if (r->TroubleType < bits.size() && wanted(r->TroubleType) && !present[r->TroubleType])
                    present[r->TroubleType] = true;
                else
                    superfluous.push_back(r);
            }
            VfhDeleteAll(C, superfluous);
            for (std::uint8_t t = 0; t < bits.size(); ++t)
                if (!present[t] && wanted(t)) C->AddInstance(std::make_unique<Trouble>(output, t));
        };
        switch (Tables::ReactionClass(type)) {
        case 1:
            DeleteOf<typename F::OutputReactionTrouble>(output);
            DeleteOf<typename F::OutputReactionZone>(output);
            readGroups();
            break;
        case 2:
            DeleteOf<typename F::OutputReactionZone>(output);
            DeleteOf<typename F::OutputReactionGroup>(output);
            readTroubles();
            break;
        case 0: break;
        default:
            DeleteOf<typename F::OutputReactionTrouble>(output);
            readGroups();
            readZones();
            break;
        }
    }

    // ---- Users

    void ReadUsers()
    {
        using namespace VfhPanelImage;
        TVfhCaDeviceItemsGrowArray existing;
        for (auto* user : Select<User>([&](auto* u) { return u->Device == P; })) existing.Add(user);
        for (std::uint32_t n = 1; n <= M.Users.Count; ++n) {
            const bool ordinary = n <= std::uint32_t(F::OrdinaryUsers);
            if (ordinary && R.Get(M.Users.Field(n, UserRecord::InUse)) != 1) continue;
            auto* user = static_cast<User*>(existing.ExtractById(std::int32_t(n)));
            // The special users are always there; their names and rights are
            // read like anyone's, since the generator writes them.
            const std::string name = R.GetText(M.UserNames.Field(n, NameField));
            if (!user) user = ordinary ? User::Create(C, P, std::int32_t(n), name) : User::Create(C, P, std::int32_t(n));
            user->Name = name;
            // Codes are write-only: the panel's code is never shown, only
            // whether it holds one.
            user->Code = VfhCodeShown(R.Bytes(M.Users.Field(n, UserRecord::Code)));
            namespace U = UserRecord;
            user->AllowArm = R.Test(M.Users.Field(n, U::AllowArm));
            user->AllowDisarm = R.Test(M.Users.Field(n, U::AllowDisarm));
            user->AllowZonesBypass = R.Test(M.Users.Field(n, U::AllowZonesBypass));
            user->AllowCommandMode = R.Test(M.Users.Field(n, U::AllowCommandMode));
            user->AllowBurglaryAlarmCancel = R.Test(M.Users.Field(n, U::AllowBurglaryAlarmCancel));
            user->AllowFireAlarmCancel = R.Test(M.Users.Field(n, U::AllowFireAlarmCancel));
            user->AllowSystemAlarmCancel = R.Test(M.Users.Field(n, U::AllowSystemAlarmCancel));
            user->AllowRCArm = R.Test(M.Users.Field(n, U::AllowRCArm));
            user->AllowRCDisarm = R.Test(M.Users.Field(n, U::AllowRCDisarm));
            user->AllowRCOutputManagement = R.Test(M.Users.Field(n, U::AllowRCOutputManagement));
            // The administrator's and the engineer's group and output lists
            // are theirs by role (their editors offer one choice); the panel
            // keeps whatever it has there, which a write gives back as it was.
            if (user->Id != User::Admin && user->Id != User::Engineer) ReadUserControls(user, n);
            C->UpdateInstance(user);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadUserControls(User* user, std::uint32_t n)
    {
        using namespace VfhPanelImage;
        using VfhPanelIO::ReconcileListed;
        // A list other than "only listed" reads with no bits, so its links go
        // even where the model held some before.
        const TVfhListSet groups = VfhReadListSet(R.Bytes(M.Users.Field(n, UserRecord::GroupsSet)), M.GroupBits,
                                                  TVfhSpareBits::SpareBitsTellKinds);
        user->SetGroupsControlType(C, groups.Kind);
        ReconcileListed<typename F::UserGroupControl>(C, user, &F::UserGroupControl::User, &F::UserGroupControl::Group,
                                                      GroupsOf(P), groups);
        const TVfhListSet outputs = VfhReadListSet(R.Bytes(M.Users.Field(n, M.UserOutputsSet)), M.OutputBits,
                                                   TVfhSpareBits::SpareBitsTellKinds);
        user->SetOutputsControlType(C, outputs.Kind);
        ReconcileListed<typename F::UserOutputControl>(C, user, &F::UserOutputControl::User,
                                                       &F::UserOutputControl::Output, OutputsOf(P), outputs);
    }

    // ---- Phone numbers (from communicator block 1)

    template <class T, class Read>
    void ReadNumbers(const TVfhImageTable& table, const TVfhImageField& field, Read&& read)
    {
        const std::uint32_t block = M.Communicators.Record(1);
        TVfhCaDeviceItemsGrowArray existing;
        for (T* number : Select<T>([&](auto* p) { return p->Device == P; })) existing.Add(number);
        for (std::uint32_t n = 1; n <= table.Count; ++n) {
            const std::string text = R.GetPhone(table.Field(n, field).At(block));
            if (text.empty()) continue;
            auto* number = static_cast<T*>(existing.ExtractById(std::int32_t(n)));
            if (!number) number = C->AddInstance(TVfhNativeDeviceItem::Create<T>(C, std::int32_t(n), P));
            number->Number = text;
            read(number, n, block);
            C->UpdateInstance(number);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadPhoneNumbers()
    {
        using namespace VfhPanelImage;
        namespace B = CommunicatorBlock;
        ReadNumbers<typename F::PhoneNumberCallback>(
            B::CallbackNumbers, B::CallbackNumber, [&](auto* number, std::uint32_t n, std::uint32_t block) {
                number->CallType =
                    CallTypeFromCode(std::uint8_t(R.Get(B::CallbackNumbers.Field(n, B::CallbackType).At(block))));
            });
        if constexpr (requires { I::ReadPhoneNumbers(*this); }) I::ReadPhoneNumbers(*this);
        ReadNumbers<typename F::PhoneNumberGsm>(B::GsmNumbers, B::Number8,
                                                [&](auto* number, std::uint32_t n, std::uint32_t block) {
                                                    number->EnableAlarmMessagesPriority =
                                                        R.Test(B::GsmPriority(n).At(block));
                                                    number->SameOperator = R.Test(B::GsmSameOperator(n).At(block));
                                                });
        ReadNumbers<typename F::PhoneNumberSms>(B::SmsNumbers, B::Number8, [&](auto* number, std::uint32_t n,
                                                                               std::uint32_t) {
            number->SendEventsAlarmRestore = R.Test(SmsNumberFlags.Field(n, SmsFlag::SendEventsAlarmRestore));
            number->SendEventsArmDisarm = R.Test(SmsNumberFlags.Field(n, SmsFlag::SendEventsArmDisarm));
            number->SendEventsSystem = R.Test(SmsNumberFlags.Field(n, SmsFlag::SendEventsSystem));
            number->AlarmCallBreak = R.Test(SmsNumberFlags.Field(n, SmsFlag::AlarmCallBreak));
            number->SmsArmAllowed = R.Test(SmsNumberFlags.Field(n, SmsFlag::SmsArmAllowed));
            number->SmsDisarmAllowed = R.Test(SmsNumberFlags.Field(n, SmsFlag::SmsDisarmAllowed));
            number->SmsManagementAllowed = R.Test(SmsNumberFlags.Field(n, SmsFlag::SmsManagementAllowed));
            number->SmsGetStateAllowed = R.Test(SmsNumberFlags.Field(n, SmsFlag::SmsGetStateAllowed));
        });
    }

    // ---- Sensors

    std::string RadioSerial(std::uint32_t slot)
    {
        const auto tail = R.Bytes(M.RadioSlots.Field(slot, VfhPanelImage::RadioSlot::SerialTail));
        return tail[0] == 0xFF ? std::string() : VfhPanelIO::SerialText("00:00:", tail);
    }

    void ReadSensors()
    {
        using namespace VfhPanelImage;
        TVfhCaDevicesGrowArray existing;
        for (auto* sensor : Select<typename F::Sensor>([&](auto* s) { return s->Master == P; })) existing.Add(sensor);
        std::int32_t counter = 1;
        for (std::uint32_t slot = 1; slot <= M.RadioSlots.Count; ++slot) {
            const std::uint32_t zoneByte = R.Get(M.RadioSlots.Field(slot, RadioSlot::Zone));
            const std::uint8_t type = std::uint8_t(R.Get(M.RadioSlots.Field(slot, RadioSlot::Type)));
            if (zoneByte == RadioSlot::Free || zoneByte == RadioSlot::RemoteControlMark || !IsSensorTypeCode(type))
                continue;
            const std::int32_t id = counter++;
            const std::string serial = RadioSerial(slot);
            auto* sensor = static_cast<typename F::Sensor*>(existing.ExtractBySerial(serial));
            if (sensor) {
                sensor->SetId(id);
            } else {
                sensor = F::Sensor::Create(C, id, type, P);
                sensor->Serial = serial;
            }
            Zone* zone = nullptr;
            if (zoneByte + 1 > M.Zones.Count)
                Skipped("sensor " + std::to_string(id) + " names zone " + std::to_string(zoneByte + 1) +
                        ", beyond the zone table; no zone taken");
            else
                zone = ApplyZone(zoneByte + 1, PanelZone(std::int32_t(zoneByte + 1)), true);
            if constexpr (RadioBySetters)
                sensor->SetZone(C, zone);
            else
                sensor->Zone = zone;
            const std::int32_t inZone = std::int32_t(R.Get(M.RadioSlots.Field(slot, RadioSlot::InZone)) + 1);
            if (inZone <= 4) {
                sensor->InZoneId = inZone;
            } else {
                // The zone has four places: the sensor takes a free one.
                Skipped("sensor " + std::to_string(id) + " has place " + std::to_string(inZone) +
                        " in its zone; a free place taken");
                sensor->Zone = nullptr;
                sensor->InZoneId = 0;
                sensor->SetZone(C, zone);
            }
            C->UpdateInstance(sensor);
        }
        existing.DeleteRemaining(*C);
    }

    // ---- Key fobs

    void ReadRemoteControls()
    {
        using namespace VfhPanelImage;
        TVfhCaDevicesGrowArray existing;
        for (auto* remote : Select<typename F::RemoteControl>([&](auto* r) { return r->Master == P; }))
            existing.Add(remote);
        for (std::uint32_t slot = 1; slot <= M.RadioSlots.Count; ++slot) {
            if (R.Get(M.RadioSlots.Field(slot, RadioSlot::Zone)) != RadioSlot::RemoteControlMark ||
                R.Get(M.RadioSlots.Field(slot, RadioSlot::Type)) != RemoteControlTypeCode)
                continue;
            const std::uint32_t id = R.Get(M.RadioSlots.Field(slot, RadioSlot::RemoteId)) + 1;
            if (id > M.Keys.Count) {
                // Its keys would lie beyond the key table.
                Skipped("key fob in radio slot " + std::to_string(slot) + " has number " + std::to_string(id) +
                        ", beyond the key table; skipped");
                continue;
            }
            const std::string serial = RadioSerial(slot);
            auto* remote = static_cast<typename F::RemoteControl*>(existing.ExtractBySerial(serial));
            if (remote) {
                remote->Id = std::int32_t(id);
            } else {
                remote = F::RemoteControl::Create(C, std::int32_t(id), RemoteControlTypeCode, P);
                remote->Serial = serial;
            }
            for (auto* key : Select<typename F::RemoteControlKey>([&](auto* k) { return k->Device == remote; })) {
                if (key->Id < 1 || key->Id > 4) continue;
                const std::uint32_t k = std::uint32_t(key->Id);
                key->SetAction(C, I::KeyActionFromCode(std::uint8_t(R.Get(M.Keys.Field(id, KeyAction(k))))));
                key->ActionSource = nullptr;
                if (VfhIsOutputAction(key->Action)) {
                    const std::int32_t target = std::int32_t(R.Get(M.Keys.Field(id, KeyTarget(k)))) + 1;
                    for (auto* output : Select<Output>([&](auto* o) { return o->GetManagedBy() == P && o->Id == target; }))
                        key->ActionSource = output;
                }
                C->UpdateInstance(key);
            }
            C->UpdateInstance(remote);
        }
        existing.DeleteRemaining(*C);
    }

    // ---- Communicator modules

    void ReadGsmModules()
    {
        using namespace VfhPanelImage;
        namespace B = CommunicatorBlock;
        for (std::uint32_t k = 1; k <= M.Communicators.Count; ++k) {
            auto* module = Module<typename F::ExpansionNorvath>(std::int32_t(k));
            if (!module) continue;
            const std::uint32_t block = M.Communicators.Record(k);
            module->Enabled = R.Test(HeaderField::GsmEnabled[k - 1]);
            module->SendHeartBeatBeforeEvent = R.Test(B::SendHeartBeatBeforeEvent.At(block));
            module->HeartBeatSendingType = R.Test(B::HeartBeatSendingType.At(block)) ? 1 : 0;
            module->InternetProtocol = R.Test(B::InternetProtocol.At(block)) ? 1 : 0;
            VfhPanelIO::ReadGsmModuleBlock(C, R, block, *module);
        }
    }

    void ReadEthernet()
    {
        using namespace VfhPanelImage;
        const auto modules = Select<typename F::ExpansionKalvet>([&](auto* m) { return m->Master == P; });
        if (modules.empty()) return;
        VfhPanelIO::ReadEthernetBlock(C, R, M.Ethernet.Offset, *modules.front());
    }

    // ---- Panel settings

    void ReadEventsDelivery()
    {
        VfhPanelIO::ReadEventsDelivery(C, R, M.Communicators.Record(1), *P);
        C->UpdateInstance(P);
    }

    void ReadPanel()
    {
        using namespace VfhPanelImage;
        namespace H = HeaderField;
        Panel* p = P;
        p->ButtonPanicEnabled = R.Test(H::ButtonPanicEnabled);
        p->ButtonFireEnabled = R.Test(H::ButtonFireEnabled);
        p->SystemEventCounterEnabled = R.Test(H::SystemEventCounterEnabled);
        p->RestoreEventsOnAlarmCancelEnabled = R.Test(H::RestoreEventsOnAlarmCancelEnabled);
        p->ArmConfirmationType = std::uint8_t(R.Get(H::ArmConfirmationType));
        p->NearAlarmEventEnabled = R.Test(H::NearAlarmEventEnabled);
        if (Tables::HasBellControl) p->BellControl = R.Test(H::BellControl);
        p->AllowUserCodeChange = R.Test(H::AllowUserCodeChange);
        p->InputTerminalResistanceType = std::uint8_t(R.Get(H::InputTerminalResistanceType));
        p->InputSensivity = std::uint8_t(R.Get(H::InputSensivity));
        p->FullExitTimeout = R.Test(H::FullExitTimeout);
        p->TestAlarmConfirmationType = std::uint8_t(R.Get(H::TestAlarmConfirmationType));
        p->CardReaderEnabled = R.Test(H::CardReaderEnabled);
        p->SmsEnabled = R.Test(H::SmsEnabled);
        p->SmsDisarmProtected = R.Test(H::SmsDisarmProtected);
        p->RearmAfterRemoteControlDisarm = R.Test(H::RearmAfterRemoteControlDisarm);
        p->Account = std::uint16_t(R.Get(H::Account));
        p->EventOverflowCounter = std::int32_t(R.Get(H::EventOverflowCounter));
        p->FastExitAllowed = R.Test(H::FastExitAllowed);
        p->PowerCheckMode = PowerCheckModeFromBits(std::uint8_t(R.Get(H::PowerCheckMode)));
        if (const std::uint32_t language = R.Get(H::SmsLanguage); language < F::SmsLanguages)
            p->SmsLanguage = std::uint8_t(language);
        p->Ac220LossTimeout = Minutes(R.Get(H::Ac220LossTimeout));
        p->SystemEventCounterResetTime = Minutes(R.Get(H::SystemEventCounterResetTime) * 10);
        p->TestAlarmTimeout = Seconds(R.Get(H::TestAlarmTimeout));
        p->AlarmEventCounterResetTime = Minutes(R.Get(H::AlarmEventCounterResetTime));
        p->SmsUsersCode = R.GetCode(H::SmsUsersCode);
        p->SensorTroublesSendDelay = Minutes(R.Get(H::SensorTroublesSendDelay));
        p->KeyboardAlarmSoundDuration = Seconds(R.Get(H::KeyboardAlarmSoundDuration));
        C->UpdateInstance(p);
    }

    TVfcStorageAbstractClient* C;
    Panel* P;
    TVfhImageReader R;
    TListTargets FListTargets;
};

} // namespace Vek
