#pragma once
// The memory image generator the panel families share: the factory image with
// the model's values written over it, field by field through the family's
// image declaration. A family gives its model traits (F) and its image
// traits (I):
//
//   I::Unit, I::ImageSize, I::ResourceName, I::Map (a TPanelImageMap),
//   I::KeyActionStored(action), and I::WriteFamily(client, panel, writer)
//   for the bytes only the family has.
//
// A family may also give hooks for records it adds to the shared ones,
// I::WriteGroup(group, n, writer) and I::WritePhoneNumbers(client, panel,
// writer), and switches where its panels were written otherwise:
// GsmModulesByOrder (communicator blocks taken by the modules in order of Id
// rather than by Id), KeepsAbsentUsers (ordinary users the model lacks take
// a new panel's in-use byte rather than 0), CallbackTypesKept (of the call-back number records
// only the numbers are cleared before the numbers are written: the call
// type byte keeps its high nibble, and an absent number's byte as it was).
//
// Numbers that index the image's tables are checked first (an assertion of
// the family's unit): a model that would write beyond a table, or a sensor
// without a zone or a place in it, is refused before any byte is sent.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Application/PanelImageIO.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/PanelImage.h"

namespace Vek {

namespace VfhPanelIO {

inline std::uint32_t Seconds(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Seconds)); }

// What every family's GSM/GPRS module writes into its communicator block:
// the SIM flags and texts, the return to SIM 1, both servers and the GPRS
// timings.
template <class Module>
void WriteGsmModuleBlock(const TVfhImageWriter& image, std::uint32_t block, const Module& module)
{
    namespace C = VfhPanelImage::CommunicatorBlock;
    if (module.Sim1) {
        image.Put(C::Sim1Enabled.At(block), module.Sim1->Enabled);
        image.Put(C::Sim1GprsAllowed.At(block), module.Sim1->GprsAllowed);
    }
    if (module.Sim2) {
        image.Put(C::Sim2Enabled.At(block), module.Sim2->Enabled);
        image.Put(C::Sim2GprsAllowed.At(block), module.Sim2->GprsAllowed);
    }
    image.Put(C::ReturningToPreviousSim.At(block), module.ReturningToPreviousSim);
    std::uint32_t s = 1;
    for (auto* sim : {module.Sim1, module.Sim2}) {
        if (sim) {
            image.SetText(C::SimTexts.Field(s, C::AccessPoint).At(block), sim->AccessPoint);
            image.SetText(C::SimTexts.Field(s, C::Login).At(block), sim->Login);
            image.SetText(C::SimTexts.Field(s, C::Password).At(block), sim->Password);
        }
        ++s;
    }
    image.Set(C::Servers.Field(1, C::ServerPort).At(block), module.Server1Port);
    image.Set(C::Servers.Field(1, C::ServerAddress).At(block), std::uint32_t(module.ServerAddress1));
    image.SetText(C::Servers.Field(1, C::ServerName).At(block), module.ServerName1);
    image.Set(C::Servers.Field(2, C::ServerPort).At(block), module.Server2Port);
    image.Set(C::Servers.Field(2, C::ServerAddress).At(block), std::uint32_t(module.ServerAddress2));
    image.SetText(C::Servers.Field(2, C::ServerName).At(block), module.ServerName2);
    image.Set(C::TestPeriodGprs.At(block), Seconds(module.TestPeriodGprs));
    image.Set(C::WaitTimeout.At(block), Seconds(module.WaitTimeout));
}

// The Ethernet module's settings block at the offset.
template <class Module>
void WriteEthernetBlock(const TVfhImageWriter& image, std::uint32_t at, const Module& module)
{
    namespace E = VfhPanelImage::EthernetBlock;
    image.Set(E::IpAddress.At(at), std::uint32_t(module.IpAddress));
    image.Set(E::SubnetMask.At(at), std::uint32_t(module.SubnetMask));
    image.Set(E::Gateway1.At(at), std::uint32_t(module.Gateway1));
    image.Set(E::Gateway2.At(at), std::uint32_t(module.Gateway2));
    image.Set(E::DNServer.At(at), std::uint32_t(module.DNServer));
    image.Set(E::ServerAddress1.At(at), std::uint32_t(module.ServerAddress1));
    image.Set(E::ServerAddress2.At(at), std::uint32_t(module.ServerAddress2));
    image.Set(E::Port.At(at), module.Port);
    image.Set(E::ServerPort.At(at), module.ServerPort);
    image.Set(E::TestPeriod.At(at), Seconds(module.TestPeriod));
    image.Set(E::WaitTimeout.At(at), Seconds(module.WaitTimeout));
    image.SetText(E::ServerName1.At(at), module.ServerName1);
    image.SetText(E::ServerName2.At(at), module.ServerName2);
}

// The panel's event delivery (when it has one) and GSM test period, in the
// communicator block at the offset.
template <class Delivery>
void WriteEventsDelivery(const TVfhImageWriter& image, std::uint32_t block, const Delivery* d,
                         const TVfcDuration& testPeriodGsm)
{
    namespace C = VfhPanelImage::CommunicatorBlock;
    if (d) {
        for (auto [byte, protocol, finished] :
             {std::tuple{C::AlarmDelivery, d->AlarmProtocol, d->AlarmEventFinishedBySms},
              std::tuple{C::NonAlarmDelivery, d->NonAlarmProtocol, d->NonAlarmEventFinishedBySms}}) {
            image.Put(C::FinishedBySms(byte).At(block), finished);
            image.Put(C::GsmCsd(byte).At(block), protocol == 1);
            image.Put(C::Bell110(byte).At(block), protocol == 3);
            image.Put(C::GsmDtmf(byte).At(block), protocol == 2);
        }
        image.Put(C::StartedWithSms(C::AlarmDelivery).At(block), d->AlarmEventStartedWithSms);
    }
    const auto minutes = std::uint32_t(testPeriodGsm.ToInt64(TVfcDurationUnits::Minutes));
    image.Set(C::TestPeriodGsmHours.At(block), minutes / 60);
    image.Set(C::TestPeriodGsmMinutes.At(block), minutes % 60);
}

// Writes a user's code into the code field of its record. Codes are
// write-only: one read hidden ("******") goes back as the panel gave it, from
// `hidden`, the code bytes of the base's record it was read from, wherever the
// user was moved since. A hidden code nobody knows (the panel took another
// image since) is written as `unknown` holds it, a new panel's code: never the
// code of whoever held the number before; with `unknown` empty the record's
// bytes stay as the base holds them (a special user's record is always its
// own). A code left empty is none on the panel, whoever the user and whatever
// the base: clearing it is how access is taken away.
inline void WriteUserCode(const TVfhImageWriter& image, const TVfhImageField& field, const std::string& code,
                          std::span<const std::uint8_t> hidden, std::span<const std::uint8_t> unknown)
{
    if (code.empty()) {
        image.Fill(field, VfhNoCodeByte);
    } else if (code.front() != '*') {
        image.SetCode(field, code);
    } else if (!hidden.empty()) {
        std::copy(hidden.begin(), hidden.end(), image.Bytes(field).begin());
    } else if (!unknown.empty()) {
        std::copy(unknown.begin(), unknown.end(), image.Bytes(field).begin());
    }
}

// The record whose code bytes are a user's hidden code, and the image it
// is in; record 0 for a code typed or cleared, and where no record holds it.
template <class User>
TVfhHiddenCodeSource HiddenCodeSource(const User& user, const TVfhNativeDevice* panel, bool overPanel,
                                      std::uint32_t count)
{
    if (!overPanel || user.Code.empty() || user.Code.front() != '*') return {};
    return VfhHiddenCodeSourceOf(panel, user.CodeSlot, user.Id, count);
}

// The code a user's record is written with: over the panel's image a hidden
// code no record of it holds cannot be carried (the technician was told),
// and is written blank rather than left as whoever held the record had it.
template <class User>
const std::string& CodeWritten(const User& user, bool overPanel, std::uint32_t from)
{
    static const std::string none;
    const bool hidden = !user.Code.empty() && user.Code.front() == '*';
    return overPanel && hidden && from == 0 ? none : user.Code;
}

} // namespace VfhPanelIO

template <class F, class I>
class TVfhPanelImageGeneratorT {
public:
    static void Generate(TVfcStorageAbstractClient* client, typename F::Panel* panel, std::span<std::uint8_t> image)
    {
        VFH_PANEL_IO_CHECK(I::Unit, client && panel && image.size() == I::ImageSize);
        // A model with open validation errors is never turned into an image.
        VFH_PANEL_IO_CHECK(I::Unit, client->State() != TVfcStorageAbstractClient::vfcClientPendingInvalid);
        TVfhPanelImageGeneratorT(client, panel, image).Run();
        const TVfhGeneration generation = VfhHiddenCodesGenerated<typename F::User>(client, panel, image);
        VfhRecordSlotsGenerated<Expansion>(client, generation,
                                           [&](Expansion* m) { return m->Master == panel ? m->Id : 0; });
    }

private:
    using Panel = typename F::Panel;
    using Expansion = typename F::Expansion;
    using Zone = typename F::Zone;
    using Output = typename F::Output;
    using User = typename F::User;
    static constexpr const VfhPanelImage::TPanelImageMap& M = I::Map;
    static constexpr const VfhPanelImage::TPanelImageCodes& Codes = VfhPanelImage::CodesOf<I>();
    using Tables = TVfhPanelTables<F>;

    TVfhPanelImageGeneratorT(TVfcStorageAbstractClient* client, Panel* panel, std::span<std::uint8_t> image)
        : FClient(client), FPanel(panel), FImage(image)
    {
    }

    static bool SpecialUser(std::uint32_t n) { return n > std::uint32_t(F::OrdinaryUsers); }
    static std::uint32_t Seconds(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Seconds)); }
    static std::uint32_t Minutes(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Minutes)); }
    template <class T, class Test>
    std::vector<T*> Select(Test&& test)
    {
        return VfhPanelIO::Select<T>(FClient, std::forward<Test>(test));
    }
    template <class T, class Test>
    std::vector<T*> SelectById(Test&& test)
    {
        return VfhPanelIO::SelectById<T>(FClient, std::forward<Test>(test));
    }
    // A number within 1..count, or an assertion.
    static std::uint32_t Within(std::int32_t id, std::uint32_t count)
    {
        VFH_PANEL_IO_CHECK(I::Unit, id >= 1 && std::uint32_t(id) <= count);
        return std::uint32_t(id);
    }

    void Run()
    {
        FOverPanel = VfhLoadDeviceImageBase(FPanel, I::ResourceName, FImage.Bytes(VfhImageField::Set(0, I::ImageSize)));
        FBase.assign(FImage.Image().begin(), FImage.Image().end());
        WriteGroups();
        WriteModules();
        WriteWirelessRanges();
        WriteZones();
        WriteOutputs();
        WriteUsers();
        WritePhoneNumbers();
        WriteRadio();
        WriteGsmModules();
        WriteEthernet();
        WritePanel();
        WriteEventsDelivery();
        I::WriteFamily(FClient, FPanel, FImage);
        if (FOverPanel)
            VfhNoteUserChanges(FPanel, FBase, FImage.Image(), M.Users, VfhPanelImage::UserRecord::Code,
                               VfhPanelImage::UserRecord::InUse, std::uint32_t(F::OrdinaryUsers), &SpecialUser,
                               &VfhPanelIO::UserNameOf<M>);
    }

    static constexpr bool GsmModulesByOrder = requires { requires I::GsmModulesByOrder; };
    static constexpr bool KeepsAbsentUsers = requires { requires I::KeepsAbsentUsers; };
    static constexpr bool CallbackTypesKept = requires { requires I::CallbackTypesKept; };

    // The same field in both communicator blocks.
    template <class Write>
    void BothBlocks(Write&& write)
    {
        for (std::uint32_t block = 1; block <= M.Communicators.Count; ++block) write(M.Communicators.Record(block));
    }

    // The image the model is written over, as it was before any step.
    TVfhImageReader Base() const { return TVfhImageReader(FBase); }
    TVfhImageReader Factory() const { return TVfhImageReader(VfhMemoryMapResource(I::ResourceName)); }
    // The field as a new panel has it.
    void AsFactory(const TVfhImageField& field)
    {
        const auto from = Factory().Bytes(field);
        std::copy(from.begin(), from.end(), FImage.Bytes(field).begin());
    }

    // Whether a read of the base image takes zone n: the panel's own zones,
    // and those of the modules the base holds (a wireless-zone module's
    // range, a wired-zone module's block of eight).
    bool BaseCarriesZone(std::uint32_t n) const
    {
        using namespace VfhPanelImage;
        if (n <= std::uint32_t(F::PanelZones)) return true;
        if constexpr (Tables::ZonesOnPanel) {
            return false;
        } else {
            const TVfhImageReader base = Base();
            for (std::uint32_t k = 1; k <= M.WirelessZoneSlots.Count && k <= M.WirelessRanges.Count; ++k)
                if (base.Get(M.WirelessZoneSlots.Field(k, ModuleRecord::Present)) == 1 &&
                    base.Get(M.WirelessRanges.Field(k, WirelessRange::First)) + 1 <= n &&
                    n <= base.Get(M.WirelessRanges.Field(k, WirelessRange::Last)) + 1)
                    return true;
            const std::uint32_t wired = (n - std::uint32_t(F::PanelZones) - 1) / 8 + 1;
            return wired <= M.WiredZoneSlots.Count &&
                   base.Get(M.WiredZoneSlots.Field(wired, ModuleRecord::Present)) == 1;
        }
    }

    // A type's code. Over the panel's image a code the panel gave that reads
    // as the model's type stays: a code only the panel knows (read as the
    // type it falls back to) goes back as it was while the type is left so.
    void SetCode(const TVfhImageField& field, std::uint32_t given, std::uint8_t type,
                 std::uint8_t (*toCode)(std::uint8_t) noexcept, std::uint8_t (*fromCode)(std::uint8_t) noexcept)
    {
        if (FOverPanel && fromCode(std::uint8_t(given)) == type) FImage.Set(field, given);
        else FImage.Set(field, toCode(type));
    }

    void WriteGroups()
    {
        using namespace VfhPanelImage;
        for (auto* group : Select<typename F::Group>([&](auto* g) { return g->Device == FPanel; })) {
            const std::uint32_t n = Within(group->Id, M.Groups.Count);
            std::vector<std::uint32_t> masters;
            for (auto* link : Select<typename F::GroupsLinkage>([&](auto* l) { return l->Slave == group; }))
                if (link->Master && link->Master->Id >= 1) masters.push_back(std::uint32_t(link->Master->Id - 1));
            FImage.Set(M.Groups.Field(n, GroupRecord::Account), group->Account);
            FImage.Set(M.Groups.Field(n, GroupRecord::EnterTimeout), Seconds(group->EnterTimeout));
            FImage.Set(M.Groups.Field(n, GroupRecord::ExitTimeout), Seconds(group->ExitTimeout));
            FImage.Set(M.Groups.Field(n, GroupRecord::FireDelayedZoneTimeout), Seconds(group->FireDelayedZoneTimeout));
            VfhWriteListSet(FImage.Bytes(M.Groups.Field(n, GroupRecord::Masters)), vfhListOnlyListed, masters);
            if constexpr (requires { I::WriteGroup(group, n, FImage); }) I::WriteGroup(group, n, FImage);
            VfhPanelIO::SetTextKept(FImage, M.GroupNames.Field(n, NameField), group->Name);
        }
    }

    template <class T>
    void WriteModuleClass(const TVfhImageTable& slots)
    {
        using namespace VfhPanelImage;
        const auto modules = SelectById<T>([&](auto* m) { return m->Master == FPanel; });
        VFH_PANEL_IO_CHECK(I::Unit, modules.size() <= slots.Count);
        // A slot the base holds a module in and the model lacks (deleted or
        // renumbered) is written absent: as a new panel has it, or as a free
        // slot where a new panel has a module there (keypad 1). A slot the
        // base already holds absent keeps its bytes.
        constexpr bool isGsm = std::is_same_v<T, typename F::ExpansionNorvath>;
        for (std::uint32_t n = isGsm ? 2 : 1; n <= slots.Count; ++n) {
            const bool held = std::any_of(modules.begin(), modules.end(),
                                          [&](T* m) { return m->Id == std::int32_t(n); });
            if (held || Base().Get(slots.Field(n, ModuleRecord::Present)) != 1) continue;
            if (Factory().Get(slots.Field(n, ModuleRecord::Present)) == 1)
                FImage.Fill(slots.Whole(n), 0xFF);
            else
                AsFactory(slots.Whole(n));
        }
        std::vector<std::pair<std::uint32_t, VfhPanelIO::TVfhModuleBytes>> written;
        for (T* module : modules) {
            VFH_PANEL_IO_CHECK(I::Unit, module->Id > 0);
            if (std::uint32_t(module->Id) > slots.Count) continue;
            const std::uint32_t n = std::uint32_t(module->Id);
            // The built-in communicator keeps its presence and version bytes,
            // and its serial, which no read gives to the model, unless one is
            // typed.
            const bool builtIn = std::is_same_v<T, typename F::ExpansionNorvath> && n == 1;
            if (builtIn) {
                std::array<std::uint8_t, 6> serial{};
                if (ParseMacAddress(serial, module->Serial) == vfhMacParsed)
                    std::copy(serial.begin() + 1, serial.end(), FImage.Bytes(slots.Field(n, ModuleRecord::Serial)).begin());
            } else {
                // Over the connected panel's image a serial and version the
                // model did not have from that panel (a new configuration's,
                // a file's, another panel's) never replace the panel's own.
                if (FOverPanel) VfhNoteRecordFrom(FPanel, slots, n, module->Slot);
                const auto how = VfhPanelIO::ModuleBytesOf(FPanel, FOverPanel, module->ReportedBy,
                                                           Base().Get(slots.Field(n, ModuleRecord::Present)) == 1);
                written.emplace_back(n, how);
                VfhPanelIO::WriteModuleSerial(FImage, slots.Field(n, ModuleRecord::Serial), module->Serial, how);
                FImage.Set(slots.Field(n, ModuleRecord::Present), 1);
                VfhPanelIO::WriteModuleVersion(FImage, slots.Field(n, ModuleRecord::FirmwareVersion),
                                               module->FirmwareVersion, how);
            }
            if constexpr (std::is_same_v<T, typename F::ExpansionJorral> && Tables::KeypadSettings) {
                // Over the panel's image a value that already means "no
                // group" stays as the panel gave it.
                const std::uint32_t group = FImage.Get(slots.Field(n, ModuleRecord::KeypadGroup));
                if (module->Group || !FOverPanel || (group != 0 && group <= M.Groups.Count))
                    FImage.Set(slots.Field(n, ModuleRecord::KeypadGroup), module->Group ? module->Group->Id : 0);
                FImage.Put(slots.Field(n, ModuleRecord::ConnectionControlEnabled), module->ConnectionControlEnabled);
                FImage.Put(slots.Field(n, ModuleRecord::ExitBuzzerEnabled), module->ExitBuzzerEnabled);
                FImage.Put(slots.Field(n, ModuleRecord::AlarmBuzzerEnabled), module->AlarmBuzzerEnabled);
            }
        }
        VfhPanelIO::DropSerialsGivenElsewhere(FImage, slots, VfhPanelImage::ModuleRecord::Serial, written, FBase);
    }

    void WriteModules()
    {
        WriteModuleClass<typename F::ExpansionJorral>(M.KeypadSlots);
        WriteModuleClass<typename F::ExpansionLormand>(M.WiredZoneSlots);
        WriteModuleClass<typename F::ExpansionMirvane>(M.TransistorSlots);
        WriteModuleClass<typename F::ExpansionKalvet>(M.EthernetSlots);
        WriteModuleClass<typename F::ExpansionIstrin>(M.WirelessZoneSlots);
        WriteModuleClass<typename F::ExpansionNorvath>(M.GsmSlots);
        WriteModuleClass<typename F::ExpansionPardel>(M.RelaySlots);
    }

    // Entry k - 1 belongs to module k, the entry the parser reads it from,
    // whichever modules exist.
    void WriteWirelessRanges()
    {
        using namespace VfhPanelImage;
        const auto modules = SelectById<typename F::ExpansionIstrin>([&](auto* m) { return m->Master == FPanel; });
        VFH_PANEL_IO_CHECK(I::Unit, modules.size() <= M.WirelessRanges.Count);
        for (auto* module : modules) {
            if (module->Id < 1 || std::uint32_t(module->Id) > M.WirelessRanges.Count) continue;
            const std::uint32_t n = std::uint32_t(module->Id);
            FImage.Set(M.WirelessRanges.Field(n, WirelessRange::First), std::uint32_t(module->FirstZoneId - 1));
            FImage.Set(M.WirelessRanges.Field(n, WirelessRange::Last), std::uint32_t(module->LastZoneId - 1));
        }
    }

    void WriteZones()
    {
        using namespace VfhPanelImage;
        // A zone number no part of the panel carries, in the model or in the
        // base, is never read: over the panel's image its record stays as the
        // panel gave it. The zones of a module the model no longer holds are
        // switched off.
        std::vector<std::uint32_t> given(M.Zones.Count + 1, 0);
        for (std::uint32_t n = 1; n <= M.Zones.Count; ++n) {
            given[n] = FImage.Get(M.Zones.Field(n, ZoneRecord::Type));
            if (!FOverPanel || Zone::HasOwner(FClient, FPanel, std::int32_t(n)) || BaseCarriesZone(n))
                FImage.Set(M.Zones.Field(n, ZoneRecord::Type), 0);
        }
        for (auto* zone : SelectById<Zone>([&](auto* z) { return z->GetManagedBy() == FPanel; })) {
            const std::uint32_t n = Within(zone->Id, M.Zones.Count);
            SetCode(M.Zones.Field(n, ZoneRecord::Type), given[n], zone->ZoneType, Codes.ZoneTypeToCode,
                    Codes.ZoneTypeFromCode);
            VfhPanelIO::WriteZoneAttributes<F>(FImage, M.Zones, n, zone->Attributes);
            FImage.Set(M.Zones.Field(n, ZoneRecord::Group), zone->Group ? std::uint32_t(zone->Group->Id - 1) : 0);
            VfhPanelIO::SetTextKept(FImage, M.ZoneNames.Field(n, NameField), zone->Name);
        }
    }

    void WriteOutputs()
    {
        using namespace VfhPanelImage;
        using VfhPanelIO::ListedBits;
        for (auto* output : SelectById<Output>([&](auto* o) { return o->GetManagedBy() == FPanel; })) {
            const std::uint32_t n = Within(output->Id, M.Outputs.Count);
            const auto groups = ListedBits<typename F::OutputReactionGroup>(
                FClient, output, &F::OutputReactionGroup::Output, &F::OutputReactionGroup::Group);
            const auto zones = ListedBits<typename F::OutputReactionZone>(
                FClient, output, &F::OutputReactionZone::Output, &F::OutputReactionZone::Zone);
            std::vector<std::uint32_t> troubles;
            for (auto* r : Select<typename F::OutputReactionTrouble>([&](auto* r) { return r->Output == output; }))
                if (r->TroubleType < Codes.TroubleBits.size()) troubles.push_back(Codes.TroubleBits[r->TroubleType]);

            const TVfhImageField code = M.Outputs.Field(n, OutputRecord::Code);
            SetCode(code, FImage.Get(code), output->ReactionType, Codes.ReactionToCode, Codes.ReactionFromCode);
            // Taken where it is written: the bytes taken are the ones the
            // write's weighing counts as the configuration's.
            const auto groupsSet = [&] { return FImage.Bytes(M.Outputs.Field(n, OutputRecord::GroupsSet)); };
            // "Status" outputs keep the panel's signal bits and duration, and
            // in some families its lists too.
            if (output->ReactionType == Tables::StatusReaction) {
                if (Tables::StatusKeepsGroups) VfhWriteListSet(groupsSet(), output->ReactionGroupsType, groups);
            } else {
                FImage.Set(M.Outputs.Field(n, OutputRecord::Duration), Seconds(output->Duration));
                FImage.Set(M.Outputs.Field(n, OutputRecord::SignalType), output->SignalType);
                FImage.Put(M.Outputs.Field(n, OutputRecord::Inversed), output->Inversed);
                FImage.Put(M.Outputs.Field(n, OutputRecord::AllowUserEditing), output->AllowUserEditing);
                switch (Tables::ReactionClass(output->ReactionType)) {
                case 1: VfhWriteListSet(groupsSet(), output->ReactionGroupsType, groups); break;
                case 2:
                    VfhWriteListSet(FImage.Bytes(M.Outputs.Field(n, Codes.TroublesSet)),
                                    output->ReactionTroublesType, troubles);
                    break;
                case 3:
                    VfhWriteListSet(groupsSet(), output->ReactionGroupsType, groups);
                    VfhWriteListSet(FImage.Bytes(M.Outputs.Field(n, M.OutputZonesSet)), output->ReactionZonesType,
                                    zones);
                    break;
                default: break;
                }
            }
            VfhPanelIO::SetTextKept(FImage, M.OutputNames.Field(n, NameField), output->Name);
        }
    }

    void WriteUsers()
    {
        using namespace VfhPanelImage;
        using VfhPanelIO::ListedBits;
        // Ordinary users the model lacks are absent from the panel, or as a
        // new panel has them, whichever image the model is written over. A
        // user the base holds and the model lacks (a special user's slot
        // always counts as held) takes a new panel's record, code and name
        // included: a deleted user's code must not open the panel, nor his
        // name stay on it.
        const auto users = Select<User>([&](auto* u) { return u->Device == FPanel; });
        for (std::uint32_t n = 1; n <= M.Users.Count; ++n)
            if (std::none_of(users.begin(), users.end(), [&](User* u) { return u->Id == std::int32_t(n); }))
                WriteAbsentUser(n);
        for (auto* user : users) {
            const std::uint32_t n = Within(user->Id, M.Users.Count);
            // The panel keeps an ordinary user only with a code: one whose
            // code cannot be carried (the technician was told) is left out
            // as a deleted one is, never left in use without a code.
            if (!WriteUserCode(user, n)) {
                WriteAbsentUser(n);
                continue;
            }
            const auto groups = ListedBits<typename F::UserGroupControl>(FClient, user, &F::UserGroupControl::User,
                                                                         &F::UserGroupControl::Group);
            const auto outputs = ListedBits<typename F::UserOutputControl>(FClient, user, &F::UserOutputControl::User,
                                                                           &F::UserOutputControl::Output);
            // A special user is there whatever its byte says: over the
            // panel's image the byte stays as the panel gave it.
            if (!FOverPanel || user->Id <= F::OrdinaryUsers) FImage.Set(M.Users.Field(n, UserRecord::InUse), 1);
            FImage.Put(M.Users.Field(n, UserRecord::AllowArm), user->AllowArm);
            FImage.Put(M.Users.Field(n, UserRecord::AllowDisarm), user->AllowDisarm);
            FImage.Put(M.Users.Field(n, UserRecord::AllowZonesBypass), user->AllowZonesBypass);
            FImage.Put(M.Users.Field(n, UserRecord::AllowCommandMode), user->AllowCommandMode);
            FImage.Put(M.Users.Field(n, UserRecord::AllowBurglaryAlarmCancel), user->AllowBurglaryAlarmCancel);
            FImage.Put(M.Users.Field(n, UserRecord::AllowFireAlarmCancel), user->AllowFireAlarmCancel);
            FImage.Put(M.Users.Field(n, UserRecord::AllowSystemAlarmCancel), user->AllowSystemAlarmCancel);
            FImage.Put(M.Users.Field(n, UserRecord::AllowRCArm), user->AllowRCArm);
            FImage.Put(M.Users.Field(n, UserRecord::AllowRCDisarm), user->AllowRCDisarm);
            FImage.Put(M.Users.Field(n, UserRecord::AllowRCOutputManagement), user->AllowRCOutputManagement);
            // Lists fixed by role stay as the panel gave them (the parser leaves them).
            if (!FOverPanel || (user->Id != User::Admin && user->Id != User::Engineer)) {
                VfhWriteListSet(FImage.Bytes(M.Users.Field(n, UserRecord::GroupsSet)), user->GroupsControlType, groups);
                VfhWriteListSet(FImage.Bytes(M.Users.Field(n, M.UserOutputsSet)), user->OutputsControlType, outputs);
            }
            VfhPanelIO::SetTextKept(FImage, M.UserNames.Field(n, NameField), user->Name);
        }
    }

    // A user the model lacks (or one left out) takes a new panel's record.
    void WriteAbsentUser(std::uint32_t n)
    {
        using namespace VfhPanelImage;
        const bool ordinary = n <= std::uint32_t(F::OrdinaryUsers);
        if (!ordinary || Base().Get(M.Users.Field(n, UserRecord::InUse)) == 1) {
            AsFactory(M.Users.Whole(n));
            AsFactory(M.UserNames.Whole(n));
        }
        if (ordinary)
            FImage.Set(M.Users.Field(n, UserRecord::InUse),
                       KeepsAbsentUsers ? Factory().Get(M.Users.Field(n, UserRecord::InUse)) : 0);
    }

    // Whether the user is written with his code: false for an ordinary user
    // whose hidden code the write cannot carry over the panel's image, whose
    // record is left for the caller (a special user's is written blank).
    bool WriteUserCode(User* user, std::uint32_t n)
    {
        using namespace VfhPanelImage;
        const bool ordinary = n <= std::uint32_t(F::OrdinaryUsers);
        const TVfhImageField field = M.Users.Field(n, UserRecord::Code);
        const TVfhHiddenCodeSource from = VfhPanelIO::HiddenCodeSource(*user, FPanel, FOverPanel, M.Users.Count);
        const std::string& code = VfhPanelIO::CodeWritten(*user, FOverPanel, from.Record);
        if (ordinary && code.empty() && !user->Code.empty()) return false;
        VfhPanelIO::WriteUserCode(FImage, field, code,
                                  from.Record ? TVfhImageReader(from.Image).Bytes(M.Users.Field(from.Record, UserRecord::Code))
                                              : std::span<const std::uint8_t>(),
                                  ordinary ? Factory().Bytes(field) : std::span<const std::uint8_t>());
        return true;
    }

    void WritePhoneNumbers()
    {
        using namespace VfhPanelImage;
        namespace C = CommunicatorBlock;
        BothBlocks([&](std::uint32_t block) {
            if constexpr (CallbackTypesKept) {
                for (std::uint32_t n = 1; n <= C::CallbackNumbers.Count; ++n)
                    FImage.Fill(C::CallbackNumbers.Field(n, C::CallbackNumber).At(block), 0xFF);
            } else {
                // Over the panel's image an absent call-back number keeps its
                // call-type byte: its number bytes alone mark it absent.
                std::vector<std::uint32_t> types;
                for (std::uint32_t n = 1; n <= C::CallbackNumbers.Count; ++n)
                    types.push_back(FImage.Get(C::CallbackNumbers.Field(n, VfhImageField::Byte(5)).At(block)));
                FImage.Fill(VfhImageField::Set(block + C::CallbackNumbers.Offset, C::CallbackNumbers.Size()), 0xFF);
                if (FOverPanel)
                    for (std::uint32_t n = 1; n <= C::CallbackNumbers.Count; ++n)
                        FImage.Set(C::CallbackNumbers.Field(n, VfhImageField::Byte(5)).At(block), types[n - 1]);
            }
            FImage.Fill(VfhImageField::Set(block + C::GsmNumbers.Offset, C::GsmNumbers.Size()), 0xFF);
            FImage.Fill(VfhImageField::Set(block + C::SmsNumbers.Offset, C::SmsNumbers.Size()), 0xFF);
        });
        auto ofPanel = [&](auto* p) { return p->Device == FPanel; };
        for (auto* number : Select<typename F::PhoneNumberCallback>(ofPanel)) {
            const std::uint32_t n = Within(number->Id, C::CallbackNumbers.Count);
            // The panel keeps the last ten digits.
            const std::string& text = number->Number;
            const std::string last = text.size() > 10 ? text.substr(text.size() - 10) : text;
            BothBlocks([&](std::uint32_t block) {
                FImage.SetPhone(C::CallbackNumbers.Field(n, C::CallbackNumber).At(block), last);
                FImage.Set(C::CallbackNumbers.Field(n, C::CallbackType).At(block), CallTypeToCode(number->CallType));
            });
        }
        if constexpr (requires { I::WritePhoneNumbers(FClient, FPanel, FImage); })
            I::WritePhoneNumbers(FClient, FPanel, FImage);
        for (auto* number : Select<typename F::PhoneNumberGsm>(ofPanel)) {
            const std::uint32_t n = Within(number->Id, C::GsmNumbers.Count);
            BothBlocks([&](std::uint32_t block) {
                FImage.SetPhone(C::GsmNumbers.Field(n, C::Number8).At(block), number->Number);
                FImage.Put(C::GsmPriority(n).At(block), number->EnableAlarmMessagesPriority);
                FImage.Put(C::GsmSameOperator(n).At(block), number->SameOperator);
            });
        }
        for (auto* number : Select<typename F::PhoneNumberSms>(ofPanel)) {
            const std::uint32_t n = Within(number->Id, C::SmsNumbers.Count);
            BothBlocks([&](std::uint32_t block) {
                FImage.SetPhone(C::SmsNumbers.Field(n, C::Number8).At(block), number->Number);
            });
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SendEventsAlarmRestore), number->SendEventsAlarmRestore);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SendEventsArmDisarm), number->SendEventsArmDisarm);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SendEventsSystem), number->SendEventsSystem);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::AlarmCallBreak), number->AlarmCallBreak);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SmsArmAllowed), number->SmsArmAllowed);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SmsDisarmAllowed), number->SmsDisarmAllowed);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SmsManagementAllowed), number->SmsManagementAllowed);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SmsGetStateAllowed), number->SmsGetStateAllowed);
        }
    }

    // The serial bytes s4 to s6 of a radio device, when its serial parses.
    void WriteAddress(std::uint32_t slot, const std::string& serialText)
    {
        std::array<std::uint8_t, 6> serial{};
        if (ParseMacAddress(serial, serialText) == vfhMacParsed)
            std::copy(serial.begin() + 3, serial.end(),
                      FImage.Bytes(M.RadioSlots.Field(slot, VfhPanelImage::RadioSlot::Address)).begin());
    }

    void WriteRadio()
    {
        using namespace VfhPanelImage;
        for (std::uint32_t n = 1; n <= M.RadioSlots.Count; ++n)
            FImage.Set(M.RadioSlots.Field(n, RadioSlot::Zone), RadioSlot::Free);
        FImage.Fill(VfhImageField::Set(M.ZoneSensors.Offset, M.ZoneSensors.Size()), 0xFF);

        for (auto* sensor : Select<typename F::Sensor>([&](auto* s) { return s->Master == FPanel; })) {
            const std::uint32_t slot = Within(sensor->Id, M.RadioSlots.Count);
            // A sensor without a zone or a place in it fails the model's
            // validation (a full zone gives place 0); writing it would put its
            // entry into the previous zone's.
            VFH_PANEL_IO_CHECK(I::Unit, sensor->Zone && sensor->InZoneId >= 1 && sensor->InZoneId <= 4);
            const std::uint32_t zone = Within(sensor->Zone->Id, M.Zones.Count);
            FImage.Set(M.ZoneSensors.Field(zone, ZoneSensorPosition(std::uint32_t(sensor->InZoneId))), slot - 1);
            FImage.Set(M.RadioSlots.Field(slot, RadioSlot::Zone), zone - 1);
            FImage.Set(M.RadioSlots.Field(slot, RadioSlot::InZone), std::uint32_t(sensor->InZoneId - 1));
            TVfhNativeDevice* device = sensor->Zone->Device;
            if (device && device->InheritsFrom(F::ExpansionIstrin::StaticClassInfo()))
                FImage.Set(M.RadioSlots.Field(slot, RadioSlot::Module),
                           std::uint32_t(static_cast<typename F::ExpansionIstrin*>(device)->Id - 1));
            FImage.Set(M.RadioSlots.Field(slot, RadioSlot::Type), sensor->TypeId);
            WriteAddress(slot, sensor->Serial);
        }

        // In the order of their numbers, so that the slots they take do not
        // depend on how the store enumerates them.
        const auto remotes = SelectById<typename F::RemoteControl>([&](auto* r) { return r->Master == FPanel; });
        for (auto* remote : remotes) {
            // Its keys go to the key record of its Id: an Id beyond the key
            // table would overwrite the communicator block.
            const std::uint32_t id = Within(remote->Id, M.Keys.Count);
            std::uint32_t slot = 0;
            for (std::uint32_t n = 1; n <= M.RadioSlots.Count && slot == 0; ++n)
                if (FImage.Get(M.RadioSlots.Field(n, RadioSlot::Zone)) == RadioSlot::Free) slot = n;
            VFH_PANEL_IO_CHECK(I::Unit, slot != 0);
            FImage.Set(M.RadioSlots.Field(slot, RadioSlot::Zone), RadioSlot::RemoteControlMark);
            FImage.Set(M.RadioSlots.Field(slot, RadioSlot::RemoteId), id - 1);
            FImage.Set(M.RadioSlots.Field(slot, RadioSlot::Type), remote->TypeId);
            WriteAddress(slot, remote->Serial);
            for (auto* key : Select<typename F::RemoteControlKey>([&](auto* k) { return k->Device == remote; })) {
                if (key->Id < 1 || key->Id > 4) continue;
                const std::uint32_t k = std::uint32_t(key->Id);
                if (I::KeyActionStored(key->Action)) FImage.Set(M.Keys.Field(id, KeyAction(k)), key->Action);
                if (key->ActionSource)
                    FImage.Set(M.Keys.Field(id, KeyTarget(k)), std::uint32_t(key->ActionSource->Id - 1));
            }
        }
    }

    // Module k goes into block k and header bit k, where the parser reads
    // module k from, whichever modules exist; by order, the k-th module in
    // order of Id does.
    void WriteGsmModules()
    {
        using namespace VfhPanelImage;
        namespace C = CommunicatorBlock;
        for (const TVfhImageField& enabled : HeaderField::GsmEnabled) FImage.Put(enabled, false);
        const auto modules = SelectById<typename F::ExpansionNorvath>([&](auto* m) { return m->Master == FPanel; });
        VFH_PANEL_IO_CHECK(I::Unit, modules.size() <= M.Communicators.Count);
        for (std::uint32_t i = 0; i < modules.size(); ++i) {
            auto* module = modules[i];
            if (!GsmModulesByOrder && (module->Id < 1 || std::uint32_t(module->Id) > M.Communicators.Count)) continue;
            const std::uint32_t k = GsmModulesByOrder ? i + 1 : std::uint32_t(module->Id);
            const std::uint32_t block = M.Communicators.Record(k);
            FImage.Put(HeaderField::GsmEnabled[k - 1], module->Enabled);
            VfhPanelIO::WriteGsmModuleBlock(FImage, block, *module);
            FImage.Put(C::SendHeartBeatBeforeEvent.At(block), module->SendHeartBeatBeforeEvent);
            FImage.Put(C::HeartBeatSendingType.At(block), module->HeartBeatSendingType == 1);
            FImage.Put(C::InternetProtocol.At(block), module->InternetProtocol == 1);
        }
    }

    void WriteEthernet()
    {
        using namespace VfhPanelImage;
        const auto modules = Select<typename F::ExpansionKalvet>([&](auto* m) { return m->Master == FPanel; });
        auto* module = modules.empty() ? nullptr : modules.front();
        FImage.Put(HeaderField::EthernetEnabled, module && module->Enabled);
        if (module) VfhPanelIO::WriteEthernetBlock(FImage, M.Ethernet.Offset, *module);
    }

    void WritePanel()
    {
        using namespace VfhPanelImage;
        namespace H = HeaderField;
        Panel* p = FPanel;
        FImage.Put(H::ButtonPanicEnabled, p->ButtonPanicEnabled);
        FImage.Put(H::ButtonFireEnabled, p->ButtonFireEnabled);
        FImage.Put(H::SystemEventCounterEnabled, p->SystemEventCounterEnabled);
        FImage.Put(H::RestoreEventsOnAlarmCancelEnabled, p->RestoreEventsOnAlarmCancelEnabled);
        FImage.Set(H::ArmConfirmationType, p->ArmConfirmationType);
        FImage.Put(H::NearAlarmEventEnabled, p->NearAlarmEventEnabled);
        if (Tables::HasBellControl) FImage.Put(H::BellControl, p->BellControl);
        FImage.Put(H::AllowUserCodeChange, p->AllowUserCodeChange);
        FImage.Set(H::InputTerminalResistanceType, p->InputTerminalResistanceType);
        FImage.Set(H::InputSensivity, p->InputSensivity);
        FImage.Put(H::FullExitTimeout, p->FullExitTimeout);
        FImage.Set(H::TestAlarmConfirmationType, p->TestAlarmConfirmationType);
        FImage.Put(H::CardReaderEnabled, p->CardReaderEnabled);
        FImage.Put(H::SmsEnabled, p->SmsEnabled);
        FImage.Put(H::SmsDisarmProtected, p->SmsDisarmProtected);
        FImage.Put(H::RearmAfterRemoteControlDisarm, p->RearmAfterRemoteControlDisarm);
        FImage.Set(H::Account, p->Account);
        FImage.Set(H::EventOverflowCounter, std::uint32_t(p->EventOverflowCounter));
        FImage.Put(H::FastExitAllowed, p->FastExitAllowed);
        FImage.Set(H::PowerCheckMode, PowerCheckModeToBits(p->PowerCheckMode));
        if (p->SmsLanguage < F::SmsLanguages) FImage.Set(H::SmsLanguage, p->SmsLanguage);
        FImage.Set(H::Ac220LossTimeout, Minutes(p->Ac220LossTimeout));
        FImage.Set(H::SystemEventCounterResetTime,
                   TensOfMinutes(p->SystemEventCounterResetTime.ToInt64(TVfcDurationUnits::Minutes)));
        FImage.Set(H::TestAlarmTimeout, Seconds(p->TestAlarmTimeout));
        FImage.Set(H::AlarmEventCounterResetTime, Minutes(p->AlarmEventCounterResetTime));
        FImage.SetCode(H::SmsUsersCode, p->SmsUsersCode);
        FImage.Set(H::SensorTroublesSendDelay, Minutes(p->SensorTroublesSendDelay));
        FImage.Set(H::KeyboardAlarmSoundDuration, Seconds(p->KeyboardAlarmSoundDuration));
    }

    void WriteEventsDelivery()
    {
        VfhPanelIO::WriteEventsDelivery(FImage, M.Communicators.Record(1), FPanel->EventsDelivery,
                                        FPanel->TestPeriodGsm);
    }

    TVfcStorageAbstractClient* FClient;
    Panel* FPanel;
    TVfhImageWriter FImage;
    // Written over the image last read from the panel, not the factory's.
    bool FOverPanel = false;
    std::vector<std::uint8_t> FBase;
};

} // namespace Vek
