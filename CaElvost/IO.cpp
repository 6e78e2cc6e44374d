/*
 * Turns an Elvost panel's model into its memory image and back. Generate starts from the image
 * last read from the panel, or from the factory's when there is none, and writes the model over it
 * part by part, so that bytes the model does not cover keep their base value. Parse goes the other
 * way: it matches records to objects already in the store, makes missing ones and deletes those
 * left over. Both address the image through the same table and field definitions, so an offset or
 * an inversion must change on both sides. The factory image has to be registered before a first
 * Generate.
 */
#include "CaElvost/IO.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "Application/PanelImageIO.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/PanelLayoutWords.h"
#include "Native/Elvost/Application/Elvost.h"

namespace Vek {

namespace {

using namespace VfhElvostImage;
using F = TVfhElvostTraits;
namespace EI = VfhElvostImage;

constexpr const char* Unit = "Vek.Hardware.CaElvost.IO";
constexpr const char* LogName = "Elvost memory image";

#define ELVOST_CHECK(cond) VFH_PANEL_IO_CHECK(Unit, cond)

// These two give whole units as the 32-bit number that TVfhImageWriter::Set takes; SecondsOf and
// MinutesOf are their counterparts in the parser.
std::uint32_t Seconds(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Seconds)); }
std::uint32_t Minutes(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Minutes)); }
// The number is cut to 16 bits before it becomes a duration, so 65535 is the longest that can be
// expressed and 65536 would come out as 0.
TVfcDuration SecondsOf(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Seconds); }
TVfcDuration MinutesOf(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Minutes); }

// A number within 1..count, or an assertion.
std::uint32_t Within(std::int32_t id, std::uint32_t count)
{
    // Zero and negative numbers fail before the cast to unsigned. Within(16, 16) gives 16, while
    // Within(17, 16) and Within(0, 16) stop the work. Callers use the result as a table or vector
    // index without a further test.
    ELVOST_CHECK(id >= 1 && std::uint32_t(id) <= count);
    return std::uint32_t(id);
}

template <class T, class Test>
std::vector<T*> Of(TVfcStorageAbstractClient* client, Test&& test)
{
    // The result is a list of its own, so a caller can add instances to the store or delete others
    // while it walks the list.
    return VfhPanelIO::Select<T>(client, std::forward<Test>(test));
}

// The list-set bits of an owner's links (target Id n at bit n - 1).
template <class Assoc, class Owner, class OwnerOf, class TargetOf>
std::vector<std::uint32_t> Listed(TVfcStorageAbstractClient* client, Owner* owner, OwnerOf ownerOf, TargetOf targetOf)
{
    return VfhPanelIO::ListedBits<Assoc>(client, owner, ownerOf, targetOf);
}

void WriteList(const TVfhImageWriter& image, const TVfhImageField& field, std::uint8_t kind,
               const std::vector<std::uint32_t>& bits)
{
    // kind is the list type stored in the model, the same value the parser gets back as the Kind
    // of a list set. bits are zero-based, so group 3 is bit 2.
    VfhWriteListSet(image.Bytes(field), kind, bits, TVfhListedBit::OppositeToFill);
}

// A serial's stored bytes; false when the text does not parse.
bool SerialBytes(const std::string& text, std::array<std::uint8_t, 6>& serial)
{
    return ParseMacAddress(serial, text) == vfhMacParsed;
}

// ---------------------------------------------------------------- generator

class TGenerator {
public:
    // The factory image is fetched here by its resource name, so RegisterElvostIO must have run
    // before a generator is made. It is held apart from W because W may start from the panel's
    // image and still need the factory's bytes for single records.
    TGenerator(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::span<std::uint8_t> image)
        : C(client), P(panel), W(image), Factory(VfhMemoryMapResource(ResourceName))
    {
    }

    void Run()
    {
        // Fills the whole image with its base and tells which base it was: true for the image last
        // read from this panel.
        FOverPanel = VfhLoadDeviceImageBase(P, ResourceName, W.Bytes(VfhImageField::Set(0, ImageSize)));
        // The copy must be taken before the first write. From WriteGroups on, W mixes the base
        // with the model and can no longer tell what the panel held.
        if (FOverPanel) FBase.assign(W.Image().begin(), W.Image().end());
        WriteGroups();
        WriteModules();
        WriteZones();
        WriteOutputs();
        WriteUsers();
        WritePhoneNumbers();
        // WriteRadio reads the slot markers from W and not from FBase, so no earlier step may
        // touch the radio slots.
        WriteRadio();
        WriteChannels();
        WriteHeader();
        // The administrator and the engineer are held by their code alone.
        if (FOverPanel)
            VfhNoteUserChanges(P, FBase, W.Image(), Users, UserRecord::Code, UserRecord::InUse,
                               std::uint32_t(F::Admin) - 1,
                               [](std::uint32_t n) { return n >= std::uint32_t(F::Admin); });
    }

private:
    TVfcStorageAbstractClient* C;
    TVfhElvost* P;
    TVfhImageWriter W;
    const TVfhImageReader Factory;
    // Written over the image last read from the panel, not the factory's;
    // then FBase keeps that image as it was, to tell which items it holds.
    bool FOverPanel = false;
    // Stays empty when the image is written over the factory's. BaseHolds, BaseZones and
    // WriteUsers take an empty copy as a panel that held nothing.
    std::vector<std::uint8_t> FBase;

    // The factory's value of a field, whatever the base holds there.
    void AsFactory(const TVfhImageField& field) const { W.Set(field, Factory.Get(field)); }
    // An item the model lacks is written as the factory has it absent, so
    // that nothing of a deleted item (a code, a serial, a right) stays on
    // the panel over the panel's own image.
    void Absent(const TVfhImageTable& table, std::uint32_t n) const
    {
        // The whole record is copied, unnamed bytes included. Flags that belong to an item but lie
        // outside its record are not reached; phone numbers reset theirs through AsFactory.
        const auto from = Factory.Bytes(table.Whole(n));
        std::copy(from.begin(), from.end(), W.Bytes(table.Whole(n)).begin());
    }
    void AbsentModule(const TVfhImageTable& table, std::uint32_t n) const
    {
        // The order matters: the factory's record can itself be marked present, as that of keypad
        // 1 is, so the presence bit is cleared after the copy. The other way round the copy would
        // bring the deleted keypad back.
        Absent(table, n);
        W.Put(table.Field(n, ElvostModule::Present), false);
    }

    // Whether the base holds module record n of the table as present.
    bool BaseHolds(const TVfhImageTable& table, std::uint32_t n) const
    {
        // Without a panel image the answer is no, and the empty copy is not read.
        return !FBase.empty() && TVfhImageReader(FBase).Test(table.Field(n, ElvostModule::Present));
    }

    void WriteGroups()
    {
        for (auto* group : Of<TVfhElvostGroup>(C, [&](auto* g) { return g->Device == P; })) {
            // A group numbered outside the table is passed over, unlike a zone or a user, whose
            // number is checked by Within and stops the generation.
            if (group->Id < 1 || group->Id > F::Groups) continue;
            const std::uint32_t n = std::uint32_t(group->Id);
            W.Set(Groups.Field(n, GroupRecord::Account), group->Account);
            W.Set(Groups.Field(n, GroupRecord::EnterTimeout), Seconds(group->EnterTimeout));
            W.Set(Groups.Field(n, GroupRecord::ExitTimeout), Seconds(group->ExitTimeout));
            W.Set(Groups.Field(n, GroupRecord::FireDelayedZoneTimeout), Seconds(group->FireDelayedZoneTimeout));
            // The links are looked up by their slave, so the set in a group's record names its
            // masters. Masters 1 and 3 give bits 0 and 2; the parser adds the 1 back.
            std::vector<std::uint32_t> masters;
            for (auto* link : Of<TVfhElvostGroupsLinkage>(C, [&](auto* l) { return l->Slave == group; }))
                if (link->Master && link->Master->Id >= 1) masters.push_back(std::uint32_t(link->Master->Id - 1));
            VfhWriteListSet(W.Bytes(Groups.Field(n, ElvostGroup::Masters)), vfhListOnlyListed, masters);
        }
    }

    // Over the connected panel's image a serial and version the model did
    // not have from that panel (a new configuration's keypad 1, a file's,
    // another panel's read) never replace the panel's own; a serial the
    // technician typed is written whoever reported the record's.
    VfhPanelIO::TVfhModuleBytes WriteModule(const TVfhImageTable& table, std::uint32_t n, TVfhElvostExpansion* module)
    {
        using B = VfhPanelIO::TVfhModuleBytes;
        if (FOverPanel) VfhNoteRecordFrom(P, table, n, module->Slot);
        // The choice depends on who reported the module and on whether the panel's image has a
        // module in this record. It must be asked before the writes below, though BaseHolds reads
        // the untouched copy and is not affected by them.
        const B how = VfhPanelIO::ModuleBytesOf(P, FOverPanel, module->ReportedBy, BaseHolds(table, n));
        // A typed serial counts as the model's own, but an empty one does not, even when typed: it
        // falls back to the general rule. The version below follows the general rule in both
        // cases, as typing a serial says nothing about the firmware.
        const B serialHow = module->SerialTyped() && !module->Serial.empty() ? B::Model : how;
        W.Put(table.Field(n, ElvostModule::Present), true);
        VfhPanelIO::WriteModuleSerial(W, table.Field(n, ModuleRecord::Serial), module->Serial, serialHow);
        VfhPanelIO::WriteModuleVersion(W, table.Field(n, ModuleRecord::FirmwareVersion), module->FirmwareVersion, how);
        // The answer for the serial is returned, not the one for the version: WriteModules hands
        // it on to the step that looks for serials given twice.
        return serialHow;
    }

    void WriteModules()
    {
        // A slot the model lacks a module for is absent, keypad 1 (which the
        // factory has) and the slot a renumbered module left included; a
        // radio expander's zone range goes with it.
        std::vector<std::pair<TVfhElvostExpansion*, std::uint32_t>> held;  // with its record's offset
        for (auto* module : Of<TVfhElvostExpansion>(C, [&](auto* m) { return m->Device == P; })) {
            const TVfhImageTable* table = ModuleTable(module->TypeId);
            if (!table) continue;  // sensors, key fobs and unknown kinds
            // Numbers are checked only for tables with several records. A table with a single
            // record, such as the GSM module's, uses record 1 whatever the module's Id is.
            if (table->Count > 1 && (module->Id < 1 || std::uint32_t(module->Id) > table->Count)) continue;
            held.emplace_back(module, table->Record(table->Count > 1 ? std::uint32_t(module->Id) : 1));
        }
        auto holds = [&](const TVfhImageTable& table, std::uint32_t n) {
            // Records are compared by their offset in the image. Different tables lie at different
            // offsets, so one list serves modules of different kinds.
            return std::any_of(held.begin(), held.end(),
                               [&](const auto& h) { return h.second == table.Record(n); });
        };
        for (const TVfhImageTable* table :
             {&Keypads, &Relays, &Transistors, &WiredZoneModules, &RadioExpanders, &GsmModule, &EthernetModule})
            for (std::uint32_t n = 1; n <= table->Count; ++n)
                if (!holds(*table, n)) {
                    // A module moved from number 2 to 3 is in held with record 3 alone, so record
                    // 2 is cleared here and the panel does not see the module twice.
                    AbsentModule(*table, n);
                    if (table == &RadioExpanders) Absent(ExpanderRanges, n);
                }
        // Collects, for each table, the record numbers written and how their serials were chosen.
        // The duplicate check at the end needs the full list of a table.
        std::map<const TVfhImageTable*, std::vector<std::pair<std::uint32_t, VfhPanelIO::TVfhModuleBytes>>> written;
        for (const auto& [module, record] : held) {
            const TVfhImageTable& table = *ModuleTable(module->TypeId);
            const std::uint32_t n = table.Count > 1 ? std::uint32_t(module->Id) : 1;
            written[&table].emplace_back(n, WriteModule(table, n, module));
            if (module->TypeId == vfhElvostKeypad) {
                auto* keypad = static_cast<TVfhElvostExpansionJorral*>(module);
                // The mark bit of a keypad the panel has stays as the panel gave it.
                const bool panels = BaseHolds(Keypads, n);
                // The whole byte is set before the single fields in it, which would be lost if the
                // fill came later. A keypad the panel already has skips the fill, so bits without
                // a field here keep the panel's value.
                if (!panels) W.Set(Keypads.Field(n, ElvostModule::KeypadByte), 0xFF);
                // The group is stored as its Id, with 0 for no group. This differs from a zone's
                // group, which is stored less 1.
                W.Set(Keypads.Field(n, ModuleRecord::KeypadGroup), keypad->Group ? keypad->Group->Id : 0);
                W.Put(Keypads.Field(n, ModuleRecord::ConnectionControlEnabled), keypad->ConnectionControlEnabled);
                // The image holds the opposite of the model's flag: the bit set means the buzzer
                // is off. The parser negates it again.
                W.Put(Keypads.Field(n, ElvostModule::KeypadExitBuzzerOff), !keypad->ExitBuzzerEnabled);
                if (!panels) W.Put(Keypads.Field(n, ElvostModule::KeypadMark), true);
            } else if (module->TypeId == vfhElvostRadioExpander) {
                auto* expander = static_cast<TVfhElvostExpansionIstrin*>(module);
                // Zone numbers are zero-based in the image: a range of zones 41 to 48 is stored as
                // 40 and 47.
                W.Set(ExpanderRanges.Field(n, ExpanderRange::First), std::uint32_t(expander->FirstZoneId - 1));
                W.Set(ExpanderRanges.Field(n, ExpanderRange::Last), std::uint32_t(expander->LastZoneId - 1));
            }
        }
        for (const auto& [table, slots] : written)
            VfhPanelIO::DropSerialsGivenElsewhere(W, *table, ModuleRecord::Serial, slots);
    }

    // The zone numbers the base's modules carry (the panel's own, a radio
    // expander's range, a wired-zone module's eight), as the parser reads them.
    std::vector<bool> BaseZones() const
    {
        // One entry more than there are zones, so that a zone number is its own index; entry 0
        // stays unused.
        std::vector<bool> owned(Zones.Count + 1, false);
        if (FBase.empty()) return owned;
        const TVfhImageReader base(FBase);
        auto mark = [&](std::uint32_t from, std::uint32_t to) {
            // The ends come straight from image bytes and may lie outside the zones, so they are
            // clamped to 1..127. A stored 255 becomes 256: as an end it stops at 127, as a start
            // it marks nothing.
            for (std::uint32_t n = std::max(from, 1u); n <= std::min(to, 127u); ++n) owned[n] = true;
        };
        mark(1, 8);
        for (std::uint32_t n = 1; n <= RadioExpanders.Count; ++n)
            if (BaseHolds(RadioExpanders, n))
                mark(base.Get(ExpanderRanges.Field(n, ExpanderRange::First)) + 1,
                     base.Get(ExpanderRanges.Field(n, ExpanderRange::Last)) + 1);
        // Wired module n carries eight zones after the panel's own eight: module 1 has zones 9 to
        // 16, module 2 has 17 to 24. ExistingZones uses the same formula and the two must agree.
        for (std::uint32_t n = 1; n <= WiredZoneModules.Count; ++n)
            if (BaseHolds(WiredZoneModules, n)) mark(8 * n + 1, 8 * n + 8);
        return owned;
    }

    void WriteZones()
    {
        // A zone the model lacks is off. Where the base or the model has a
        // part that carries it (a zone deleted, or one of a module deleted),
        // its record is the factory's; a number nothing carries is never
        // read, and over the panel's image it stays as the panel gave it.
        const std::vector<bool> based = BaseZones();
        std::vector<bool> held(Zones.Count + 1, false);
        const auto zones = VfhPanelIO::SelectById<TVfhElvostZone>(C, [&](auto* z) { return z->GetManagedBy() == P; });
        // The numbers are checked for the whole list before the first zone record is changed.
        for (auto* zone : zones) held[Within(zone->Id, Zones.Count)] = true;
        for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
            // A record is reset in two cases: over the factory's image whenever the model lacks
            // the zone, and over the panel's when the base or the model has an owner for it. If
            // wired module 1 was deleted, zones 9 to 16 are still marked in based and are cleared.
            if (held[n] || (FOverPanel && !based[n] && !TVfhElvostZone::HasOwner(C, P, std::int32_t(n)))) continue;
            Absent(Zones, n);
            // The copy brings the factory's zone type with it, so the type is set to 0 after it.
            W.Set(Zones.Field(n, ZoneRecord::Type), 0);
        }
        // The code of a zone type is looked up for this panel's firmware. A type that gives 0 is
        // written below as a zone switched off, though the zone stays in the model.
        const std::int32_t firmware = P->FirmwareNumber();
        for (auto* zone : zones) {
            const std::uint32_t n = Within(zone->Id, Zones.Count);
            // Code 0 is a zone switched off, which a read does not take: what
            // the zone holds goes with it, so the record is the one of no zone.
            const std::uint8_t code = EI::ZoneTypeToCode(zone->ZoneType, firmware);
            if (code == 0) {
                Absent(Zones, n);
                W.Set(Zones.Field(n, ZoneRecord::Type), 0);
                continue;
            }
            W.Set(Zones.Field(n, ZoneRecord::Type), code);
            // The attributes are one of two classes and each has its own fields in the record. A
            // zone without attributes skips both branches and keeps the base's bits there.
            if (zone->Attributes && zone->Attributes->InheritsFrom(TVfhElvostZoneAttributesCommon::StaticClassInfo())) {
                auto* a = static_cast<TVfhElvostZoneAttributesCommon*>(zone->Attributes);
                W.Put(Zones.Field(n, ZoneRecord::AllowForcedArm), a->AllowForcedArm);
                W.Put(Zones.Field(n, ZoneRecord::AllowBypass), a->AllowBypass);
                W.Put(Zones.Field(n, ZoneRecord::AllowAlarmsOverflowCounter), a->AllowAlarmsOverflowCounter);
            } else if (zone->Attributes &&
                       zone->Attributes->InheritsFrom(TVfhElvostZoneAttributesArm::StaticClassInfo())) {
                auto* a = static_cast<TVfhElvostZoneAttributesArm*>(zone->Attributes);
                W.Set(Zones.Field(n, ZoneRecord::ArmSignalType), a->ArmSignalType);
                W.Put(Zones.Field(n, ZoneRecord::AllowBurglaryAlarmCancel), a->AllowBurglaryAlarmCancel);
                W.Put(Zones.Field(n, ZoneRecord::AllowFireAlarmCancel), a->AllowFireAlarmCancel);
                W.Put(Zones.Field(n, ZoneRecord::AllowDisarm), a->AllowDisarm);
                W.Put(Zones.Field(n, ZoneRecord::AllowArm), a->AllowArm);
                W.Put(Zones.Field(n, ZoneRecord::AllowSystemAlarmCancel), a->AllowSystemAlarmCancel);
            }
            // Each zone that is switched on must have a group: the record has no value for none,
            // since group 1 is already stored as 0.
            ELVOST_CHECK(zone->Group);
            W.Set(Zones.Field(n, ZoneRecord::Group), std::uint32_t(zone->Group->Id - 1));
        }
    }

    void WriteOutputs()
    {
        // An output of a module the model no longer has (or the base had) is
        // written as the factory has it; over the panel's image an output
        // number no module carries stays as the panel gave it.
        const auto outputs =
            VfhPanelIO::SelectById<TVfhElvostOutput>(C, [&](auto* o) { return o->GetManagedBy() == P; });
        // Over the factory's image this step is not needed: outputs the model lacks already have
        // the factory's bytes there.
        if (FOverPanel) {
            std::vector<bool> owned(Outputs.Count + 1, false);
            auto mark = [&](std::uint16_t type, std::int32_t id) {
                std::int32_t first = 0, last = 0;
                // A module that gives no outputs leaves first at 0 and the loop below is not
                // entered. The upper limit is 52, as in ReadOutputs.
                TVfhElvostExpansion::GetOutputRange(type, id, first, last);
                for (std::int32_t o = std::max(first, 1); first > 0 && o <= std::min<std::int32_t>(last, 52); ++o)
                    owned[std::size_t(o)] = true;
            };
            for (std::uint16_t type : {vfhElvostRelay, vfhElvostTransistor}) {
                const TVfhImageTable& table = *ModuleTable(type);
                for (std::uint32_t n = 1; n <= table.Count; ++n)
                    if (BaseHolds(table, n)) mark(type, std::int32_t(n));
            }
            for (auto* module : Of<TVfhElvostExpansion>(C, [&](auto* m) { return m->Device == P; }))
                if (module->TypeId == vfhElvostRelay || module->TypeId == vfhElvostTransistor)
                    mark(module->TypeId, module->Id);
            // Outputs the model holds are taken out again, so that bytes of their records that
            // have no field here stay as the panel gave them. Marking runs first for the base's
            // modules and then for the model's, so this has to come last.
            for (auto* output : outputs) owned[Within(output->Id, Outputs.Count)] = false;
            for (std::uint32_t n = 1; n <= Outputs.Count; ++n)
                if (owned[n]) Absent(Outputs, n);
        }
        for (auto* output : outputs) {
            const std::uint32_t n = Within(output->Id, Outputs.Count);
            const std::uint8_t type = output->ReactionType;
            W.Set(Outputs.Field(n, OutputRecord::Code), ReactionToCode(type));
            // For type 13 the signal, inversion, user editing and duration are not written and
            // keep the base's bytes. ReadOutputs leaves them unread for the same type, so the two
            // sides agree.
            const bool beacon = type == 13;
            if (!beacon) {
                W.Set(Outputs.Field(n, OutputRecord::SignalType), output->SignalType);
                W.Put(Outputs.Field(n, OutputRecord::Inversed), output->Inversed);
                W.Put(Outputs.Field(n, OutputRecord::AllowUserEditing), output->AllowUserEditing);
                W.Set(Outputs.Field(n, OutputRecord::Duration), Seconds(output->Duration));
            }
            // Class 1 uses a list of groups, class 2 a list of troubles, class 3 groups and zones.
            // Zones and troubles share the same bytes, ItemsSet, so the class alone tells which of
            // them the bits mean.
            const std::uint8_t reactionClass = VfhReactionClass(type);
            if (reactionClass == 1 || reactionClass == 3)
                WriteList(W, Outputs.Field(n, ElvostOutput::GroupsSet), output->ReactionGroupsType,
                          Listed<TVfhElvostOutputReactionGroup>(C, output, &TVfhElvostOutputReactionGroup::Output,
                                                                 &TVfhElvostOutputReactionGroup::Group));
            if (reactionClass == 3)
                WriteList(W, Outputs.Field(n, ElvostOutput::ItemsSet), output->ReactionZonesType,
                          Listed<TVfhElvostOutputReactionZone>(C, output, &TVfhElvostOutputReactionZone::Output,
                                                                &TVfhElvostOutputReactionZone::Zone));
            if (reactionClass == 2) {
                std::vector<std::uint32_t> bits;
                // A trouble's number is not its bit: TroubleBits maps one to the other. The size
                // is tested before the table is read, and a trouble whose bit lies outside the set
                // is left out of the list.
                for (auto* r : Of<TVfhElvostOutputReactionTrouble>(C, [&](auto* r) { return r->Output == output; }))
                    if (r->TroubleType < EI::TroubleBits.size() && EI::TroubleBits[r->TroubleType] < ElvostOutput::TroubleBits)
                        bits.push_back(EI::TroubleBits[r->TroubleType]);
                WriteList(W, Outputs.Field(n, ElvostOutput::ItemsSet), output->ReactionTroublesType, bits);
            }
        }
    }

    // Codes are write-only: one read hidden ("******") goes back as the panel
    // gave it, from the record it was read from, wherever the user was moved
    // since. An ordinary user's code nobody knows (made since the read, or
    // left empty) is a new panel's: never the code of whoever held the
    // number before. The administrator's and the engineer's records are
    // always their own. False where the user is not written: an ordinary
    // user whose hidden code cannot be carried (below).
    bool WriteUserCode(const TVfhElvostUser* user, std::uint32_t n, bool fixed) const
    {
        const TVfhImageField field = Users.Field(n, UserRecord::Code);
        // A code left empty is none on the panel, over any base: clearing the
        // administrator's or the engineer's code takes that access away.
        if (user->Code.empty()) {
            W.Fill(field, VfhNoCodeByte);
            return true;
        }
        // A single star is enough for a code to count as hidden. A code without one is known text
        // and is written as it stands, for ordinary and fixed users alike.
        if (user->Code.find('*') == std::string::npos) {
            W.SetCode(field, user->Code);
            return true;
        }
        // The source is the record the code was read from, not the user's present number: a user
        // read as 5 and renumbered to 9 takes the bytes of record 5 along. Over the factory's
        // image there is no source and Record stays 0.
        const TVfhHiddenCodeSource source =
            FOverPanel ? VfhHiddenCodeSourceOf(P, user->CodeSlot, user->Id, Users.Count) : TVfhHiddenCodeSource{};
        const std::uint32_t from = source.Record;
        // Over the panel's image a hidden code no record of it holds cannot be
        // carried (the technician was told): it is written blank, and an
        // ordinary user, whom the panel keeps only with a code, is left out
        // as a deleted one is, never left in use without a code.
        if (!from && FOverPanel) {
            // False tells WriteUsers to put the factory's record in place of this user's.
            if (!fixed) return false;
            W.Fill(field, VfhNoCodeByte);
            return true;
        }
        // Without a source this point is reached only over the factory's image. A fixed user then
        // gets an empty span, so nothing is copied and the base's code stays; an ordinary user
        // gets the factory's code bytes for this number.
        const auto bytes = from    ? TVfhImageReader(source.Image).Bytes(Users.Field(from, UserRecord::Code))
                           : fixed ? std::span<const std::uint8_t>()
                                   : Factory.Bytes(field);
        std::copy(bytes.begin(), bytes.end(), W.Bytes(field).begin());
        return true;
    }

    void WriteUsers()
    {
        // A user the model lacks keeps neither code nor rights on the panel,
        // the administrator and the engineer included (as the factory has
        // them when moved away); one the panel did not have starts from the
        // factory's record too, so that it takes no code it was not given.
        const auto users = Of<TVfhElvostUser>(C, [&](auto* u) { return u->Device == P; });
        std::vector<bool> held(Users.Count + 1, false);
        // Each number is checked before the first record is changed, so the loop below can use
        // user->Id directly.
        for (auto* user : users) held[Within(user->Id, Users.Count)] = true;
        auto fixed = [](std::uint32_t n) { return n == std::uint32_t(F::Admin) || n == std::uint32_t(F::Engineer); };
        const TVfhImageReader base(FBase);
        // A record is reset when the model lacks the user, when there is no panel image, or when
        // the panel's record was not in use. The tests run in this order because base must not be
        // read while FBase is empty. The administrator and the engineer skip the last test, as
        // their records count whatever the byte says.
        for (std::uint32_t n = 1; n <= Users.Count; ++n)
            if (!held[n] || FBase.empty() || (!fixed(n) && base.Get(Users.Field(n, UserRecord::InUse)) != 1))
                Absent(Users, n);
        for (auto* user : users) {
            const std::uint32_t n = std::uint32_t(user->Id);
            if (!WriteUserCode(user, n, fixed(n))) {
                // Resets the record although the first loop may have kept it: that user was held
                // by the model, so the panel's old rights could still be there.
                Absent(Users, n);
                continue;
            }
            // The administrator and the engineer are there whatever their
            // byte says: over the panel's image it stays as the panel gave it.
            if (!fixed(n) || !FOverPanel) W.Set(Users.Field(n, UserRecord::InUse), 1);
            // Nor are their rights and lists read: they stay as the panel gave them.
            if (fixed(n) && FOverPanel) continue;
            W.Put(Users.Field(n, UserRecord::AllowArm), user->AllowArm);
            W.Put(Users.Field(n, UserRecord::AllowDisarm), user->AllowDisarm);
            W.Put(Users.Field(n, UserRecord::AllowZonesBypass), user->AllowZonesBypass);
            W.Put(Users.Field(n, UserRecord::AllowCommandMode), user->AllowCommandMode);
            W.Put(Users.Field(n, UserRecord::AllowBurglaryAlarmCancel), user->AllowBurglaryAlarmCancel);
            W.Put(Users.Field(n, UserRecord::AllowFireAlarmCancel), user->AllowFireAlarmCancel);
            W.Put(Users.Field(n, UserRecord::AllowSystemAlarmCancel), user->AllowSystemAlarmCancel);
            W.Put(Users.Field(n, UserRecord::AllowRCArm), user->AllowRCArm);
            W.Put(Users.Field(n, UserRecord::AllowRCDisarm), user->AllowRCDisarm);
            W.Put(Users.Field(n, UserRecord::AllowRCOutputManagement), user->AllowRCOutputManagement);
            // The user's groups and outputs are written as a list type with the bits of the linked
            // items. ReadUsers takes the type back first and then makes the links anew.
            WriteList(W, Users.Field(n, ElvostUser::GroupsSet), user->GroupsControlType,
                      Listed<TVfhElvostUserGroupControl>(C, user, &TVfhElvostUserGroupControl::User,
                                                         &TVfhElvostUserGroupControl::Group));
            WriteList(W, Users.Field(n, ElvostUser::OutputsSet), user->OutputsControlType,
                      Listed<TVfhElvostUserOutputControl>(C, user, &TVfhElvostUserOutputControl::User,
                                                          &TVfhElvostUserOutputControl::Output));
        }
    }

    // The numbers of the table the model holds; every other one is written
    // as the factory has it absent (with its flag bits).
    template <class T>
    std::vector<T*> Numbers(const TVfhImageTable& table, const std::function<void(std::uint32_t)>& absent)
    {
        // Serves the three kinds of phone number. It checks the numbers, resets the places the
        // model leaves empty, and returns the model's numbers for the caller to write. absent
        // resets what belongs to an empty place but lies outside its table.
        const auto numbers = Of<T>(C, [&](auto* p) { return p->Device == P; });
        std::vector<bool> held(table.Count + 1, false);
        for (auto* number : numbers) held[Within(number->Id, table.Count)] = true;
        for (std::uint32_t n = 1; n <= table.Count; ++n)
            if (!held[n]) {
                Absent(table, n);
                absent(n);
            }
        return numbers;
    }

    void WritePhoneNumbers()
    {
        // The fill comes before Numbers, which copies the factory's record into each empty place.
        // After it a held place starts from 0xFF bytes and not from the number the panel had
        // there.
        W.Fill(VfhImageField::Set(GsmNumbers.Offset, GsmNumbers.Size()), 0xFF);
        W.Fill(Spare2952.Whole(1), 0xFF);
        // The flags of a GSM number lie outside the number table, so a place without a number has
        // them set back here, one by one.
        const auto gsm = Numbers<TVfhElvostPhoneNumberGsm>(GsmNumbers, [&](std::uint32_t n) {
            AsFactory(GsmPriority(n));
            AsFactory(GsmSameOperator(n));
        });
        for (auto* number : gsm) {
            const std::uint32_t n = std::uint32_t(number->Id);
            W.SetPhone(GsmNumbers.Field(n, PhoneNumber8), number->Number);
            W.Put(GsmPriority(n), number->EnableAlarmMessagesPriority);
            W.Put(GsmSameOperator(n), number->SameOperator);
        }
        // A callback number has no flag bits outside its record, so there is nothing more to
        // reset.
        for (auto* number : Numbers<TVfhElvostPhoneNumberCallback>(CallbackNumbers, [](std::uint32_t) {})) {
            const std::uint32_t n = std::uint32_t(number->Id);
            const std::string& text = number->Number;
            // Keeps the end of a number that is too long: with two characters more than
            // Callback::Digits, the first two are dropped. A shorter text is written whole.
            const std::string last =
                text.size() > Callback::Digits ? text.substr(text.size() - Callback::Digits) : text;
            W.SetPhone(CallbackNumbers.Field(n, Callback::Number), last);
            W.Set(CallbackNumbers.Field(n, Callback::Type), EI::CallTypeToCode(number->CallType));
        }
        const auto line = Numbers<TVfhElvostPhoneNumberLine>(LineNumbers, [&](std::uint32_t n) {
            AsFactory(LinePriority(n));
            AsFactory(LineSecondFlag(n));
        });
        for (auto* number : line) {
            const std::uint32_t n = std::uint32_t(number->Id);
            W.SetPhone(LineNumbers.Field(n, PhoneNumber8), number->Number);
            W.Put(LinePriority(n), number->EnableAlarmMessagesPriority);
            // This flag is cleared for a held number; the parser does not read it back.
            W.Put(LineSecondFlag(n), false);
        }
    }

    void WriteSlotTail(std::uint32_t slot, const TVfhElvostExpansion* device)
    {
        // The type takes one byte, so the low eight bits are kept: 128 is stored as 0x80.
        W.Set(RadioSlots.Field(slot, RadioSlot::Type), device->TypeId & 0xFF);
        std::array<std::uint8_t, 6> serial{};
        // The last three bytes of the serial are stored: 00:00:80:11:22:33 leaves 11 22 33. A
        // serial that does not parse leaves the address bytes as they were.
        if (SerialBytes(device->Serial, serial))
            std::copy(serial.begin() + 3, serial.end(), W.Bytes(RadioSlots.Field(slot, RadioSlot::Address)).begin());
    }

    void WriteRadio()
    {
        const auto sensors = Of<TVfhElvostSensor>(C, [&](auto* s) { return s->Device == P; });
        std::vector<bool> sensorSlot(RadioSlots.Count + 1, false);
        // This pass only marks the slots the model's sensors will take. A number outside the table
        // is ignored here and fails at Within further down.
        for (auto* sensor : sensors)
            if (sensor->Id >= 1 && std::uint32_t(sensor->Id) <= RadioSlots.Count)
                sensorSlot[std::size_t(sensor->Id)] = true;
        // Over the panel's image, a slot the panel does not use keeps its
        // bytes as the panel gave it; one it uses is freed, and unless a
        // sensor of the model takes it nothing of the radio device it held
        // (its type, its address) stays in it.
        for (std::uint32_t k = 1; k <= RadioSlots.Count; ++k) {
            // The marker is read from W and still has the base's value, because the slot is freed
            // two lines below. Over the factory's image each slot is freed.
            if (FOverPanel && !(W.Get(RadioSlots.Field(k, RadioSlot::Zone)) & 0x80)) continue;
            if (FOverPanel && !sensorSlot[k]) Absent(RadioSlots, k);
            // The key fob search below takes a slot with bit 7 clear as free, so freeing must come
            // before a sensor or a fob is placed.
            W.Set(RadioSlots.Field(k, RadioSlot::Zone), ElvostSlot::Free);
        }
        // Empties the zone-to-sensor table; the sensors below fill in the places they take, and
        // what they do not take stays 0xFF.
        W.Fill(VfhImageField::Set(ZoneSensors.Offset, ZoneSensors.Size()), 0xFF);

        // Radio devices have no number editor: their numbers are checked here,
        // before anything outside their own record is written. A sensor of zone
        // 127 or 128 would carry the markers of a key fob or of a slot the
        // panel skips.
        for (auto* sensor : sensors) {
            const std::uint32_t slot = Within(sensor->Id, RadioSlots.Count);
            const std::uint32_t place = Within(sensor->InZoneId, 4);
            ELVOST_CHECK(sensor->Zone);
            // The two highest zones are excluded, which leaves 1 to 126.
            const std::uint32_t zone = Within(sensor->Zone->Id, ZoneSensors.Count - 2);
            // The link is written in both directions and zero-based: the zone's entry holds slot -
            // 1, the slot holds zone - 1 and place - 1. Sensor 1 at place 2 of zone 41 gives 0 in
            // the zone's second place, and 40 and 1 in the slot.
            W.Set(ZoneSensors.Field(zone, ZoneSensorPosition(place)), slot - 1);
            W.Set(RadioSlots.Field(slot, RadioSlot::Zone), ElvostSlot::SensorMark + zone - 1);
            W.Set(RadioSlots.Field(slot, RadioSlot::InZone), place - 1);
            TVfhNativeDevice* owner = sensor->Zone->Device;
            // The module field is meant for zones of a radio expander and holds the expander's
            // number less 1. For a zone of another owner it keeps what the slot had.
            if (owner && owner->InheritsFrom(TVfhElvostExpansionIstrin::StaticClassInfo()))
                W.Set(RadioSlots.Field(slot, RadioSlot::Module),
                      std::uint32_t(static_cast<TVfhElvostExpansion*>(owner)->Id - 1));
            WriteSlotTail(slot, sensor);
        }
        // Key fobs take the free slots in the order of their numbers, so that
        // the same configuration always gives the same image (the store's own
        // order changes between two stores holding it).
        std::vector<TVfhElvostRemoteControl*> fobs =
            Of<TVfhElvostRemoteControl>(C, [&](auto* r) { return r->Device == P; });
        std::sort(fobs.begin(), fobs.end(), [](auto* a, auto* b) { return a->Id < b->Id; });
        // The buttons of a key fob the model lacks are the factory's.
        std::vector<bool> held(KeyFobs.Count + 1, false);
        for (auto* fob : fobs) held[Within(fob->Id, KeyFobs.Count)] = true;
        for (std::uint32_t n = 1; n <= KeyFobs.Count; ++n)
            if (!held[n]) Absent(KeyFobs, n);
        for (auto* fob : fobs) {
            const std::uint32_t entry = Within(fob->Id, KeyFobs.Count);
            std::uint32_t slot = 0;
            // Sensors have fixed slots, given by their numbers, so the fobs come after them and
            // take what is left. The marker written for one fob has bit 7 set, which keeps the
            // next fob out of its slot. If slots 1, 2 and 4 are taken, the first fob gets 3.
            for (std::uint32_t k = 1; k <= RadioSlots.Count && slot == 0; ++k)
                if ((W.Get(RadioSlots.Field(k, RadioSlot::Zone)) & 0x80) == 0) slot = k;
            // No free slot stops the generation rather than leaving a key fob out.
            ELVOST_CHECK(slot != 0);
            W.Set(RadioSlots.Field(slot, RadioSlot::Zone), ElvostSlot::RemoteControlMark);
            W.Set(RadioSlots.Field(slot, RadioSlot::RemoteId), entry - 1);
            WriteSlotTail(slot, fob);
            for (auto* key : Of<TVfhElvostRemoteControlKey>(C, [&](auto* k) { return k->Device == fob; })) {
                // Buttons are numbered 1 to 4; one with another number has no field in the fob's
                // entry and is passed over.
                if (key->Id < 1 || key->Id > 4) continue;
                W.Set(KeyFobs.Field(entry, KeyAction(std::uint32_t(key->Id))), key->Action);
                // Without a source the target byte is left as it was. ReadRemoteControls looks at
                // that byte only when the action is one on an output.
                if (key->ActionSource)
                    W.Set(KeyFobs.Field(entry, KeyTarget(std::uint32_t(key->Id))),
                          std::uint32_t(key->ActionSource->Id - 1));
            }
        }
    }

    static void SetProtocol(const TVfhImageWriter& w, const TVfhImageField& one, const TVfhImageField& two,
                            std::uint8_t value)
    {
        // Both bits are written for each value, so the one set earlier by the base is cleared: 1
        // gives one alone, 2 gives two alone, and 0 or another value gives neither. Protocol turns
        // the bits back into the value.
        w.Put(one, value == 1);
        w.Put(two, value == 2);
    }

    void WriteChannels()
    {
        namespace E = EthernetBlock;
        // The Ethernet fields are given relative to their block, so At(base) moves them to their
        // place in the image. The GPRS fields below are used as they are.
        const std::uint32_t base = Ethernet.Offset;
        // A channel the panel object lacks is skipped and its bytes keep the base's value. The
        // same holds for the other three channels.
        if (TVfhElvostEthernet* e = P->Ethernet) {
            W.Set(E::IpAddress.At(base), std::uint32_t(e->IpAddress));
            W.Set(E::SubnetMask.At(base), std::uint32_t(e->SubnetMask));
            W.Set(E::Gateway1.At(base), std::uint32_t(e->Gateway1));
            W.Set(E::Gateway2.At(base), std::uint32_t(e->Gateway2));
            W.Set(E::DNServer.At(base), std::uint32_t(e->DNServer));
            W.Set(E::ServerAddress1.At(base), std::uint32_t(e->ServerAddress1));
            W.Set(E::ServerAddress2.At(base), std::uint32_t(e->ServerAddress2));
            W.Set(E::Port.At(base), e->Port);
            W.Set(E::ServerPort.At(base), e->ServerPort);
            W.Set(E::TestPeriod.At(base), Seconds(e->TestPeriod));
            W.Set(E::WaitTimeout.At(base), Seconds(e->WaitTimeout));
            W.SetText(E::ServerName1.At(base), e->ServerName1);
            W.SetText(E::ServerName2.At(base), e->ServerName2);
            W.Put(Channel::EthernetEnabled, e->Enabled);
        }
        if (TVfhElvostGprs* g = P->Gprs) {
            W.SetText(Gprs::AccessPoint, g->AccessPoint);
            W.SetText(Gprs::Login, g->Login);
            W.SetText(Gprs::Password, g->Password);
            W.Set(Gprs::Port, g->Port);
            W.Set(Gprs::ServerPort, g->ServerPort);
            W.Set(Gprs::ServerAddress1, std::uint32_t(g->ServerAddress1));
            W.Set(Gprs::ServerAddress2, std::uint32_t(g->ServerAddress2));
            W.Set(Gprs::TestPeriod, Seconds(g->TestPeriod));
            W.Set(Gprs::WaitTimeout, Seconds(g->WaitTimeout));
            W.SetText(Gprs::ServerName1, g->ServerName1);
            W.SetText(Gprs::ServerName2, g->ServerName2);
            W.Put(Channel::GprsEnabled, g->Enabled);
        }
        if (TVfhElvostGsm* g = P->Gsm) {
            using namespace Channel;
            W.Put(FinishedBySms(Alarm), g->AlarmEventFinishedBySms);
            // Alarm and NonAlarm choose between two sets of the same flags, so the pairs here have
            // to stay in step with those in ReadChannels.
            SetProtocol(W, GsmProtocol1(Alarm), GsmProtocol2(Alarm), g->AlarmProtocol);
            W.Put(StartedWithSms, g->AlarmEventStartedWithSms);
            W.Put(FinishedBySms(NonAlarm), g->NonAlarmEventFinishedBySms);
            SetProtocol(W, GsmProtocol1(NonAlarm), GsmProtocol2(NonAlarm), g->NonAlarmProtocol);
            W.Put(GsmPriorDialup, g->GsmPriorDialup);
            W.Put(GsmEnabled, g->Enabled);
            W.Put(SystemEventsByGsmOnly, g->SystemEventsByGsmOnly);
            // The period is split into hours and minutes: 90 minutes are stored as 1 and 30, and
            // the parser adds them up as 1 * 60 + 30. The line's period is split in the same way.
            const std::uint32_t minutes = Minutes(g->TestPeriod);
            W.Set(GsmTestPeriodHours, minutes / 60);
            W.Set(GsmTestPeriodMinutes, minutes % 60);
        }
        if (TVfhElvostLine* l = P->Line) {
            using namespace Channel;
            SetProtocol(W, LineProtocol1(Alarm), LineProtocol2(Alarm), l->AlarmProtocol);
            SetProtocol(W, LineProtocol1(NonAlarm), LineProtocol2(NonAlarm), l->NonAlarmProtocol);
            W.Put(LineEnabled, l->Enabled);
            // Value 1 sets the bit and other values clear it, so the parser can give back 1 or 0.
            W.Put(LinePulseDial, l->DialType == 1);
            W.Put(LineControl, l->LineControl);
            W.Put(LineSendGid, l->SendGid);
            const std::uint32_t minutes = Minutes(l->TestPeriod);
            W.Set(ElvostHeader::LineTestPeriodHours, minutes / 60);
            W.Set(ElvostHeader::LineTestPeriodMinutes, minutes % 60);
        }
    }

    void WriteHeader()
    {
        namespace H = HeaderField;
        W.Put(H::ButtonPanicEnabled, P->ButtonPanicEnabled);
        W.Put(H::ButtonFireEnabled, P->ButtonFireEnabled);
        W.Put(H::SystemEventCounterEnabled, P->SystemEventCounterEnabled);
        W.Put(H::RestoreEventsOnAlarmCancelEnabled, P->RestoreEventsOnAlarmCancelEnabled);
        W.Set(H::ArmConfirmationType, P->ArmConfirmationType);
        W.Put(H::NearAlarmEventEnabled, P->NearAlarmEventEnabled);
        W.Put(H::BellControl, P->BellControl);
        W.Put(H::AllowUserCodeChange, P->AllowUserCodeChange);
        W.Set(H::InputTerminalResistanceType, P->InputTerminalResistanceType);
        W.Set(H::InputSensivity, P->InputSensivity);
        W.Put(H::FullExitTimeout, P->FullExitTimeout);
        W.Set(H::TestAlarmConfirmationType, P->TestAlarmConfirmationType);
        W.Put(H::CardReaderEnabled, P->CardReaderEnabled);
        W.Put(H::RearmAfterRemoteControlDisarm, P->RearmAfterRemoteControlDisarm);
        W.Set(H::Account, P->Account);
        W.Set(H::EventOverflowCounter, std::uint32_t(P->EventOverflowCounter));
        // This time is stored in steps of ten minutes: 120 minutes become 12, and ReadPanel
        // multiplies by 10.
        W.Set(H::SystemEventCounterResetTime, TensOfMinutes(P->SystemEventCounterResetTime.ToInt64(TVfcDurationUnits::Minutes)));
        W.Set(H::TestAlarmTimeout, Seconds(P->TestAlarmTimeout));
        W.Set(H::AlarmEventCounterResetTime, Minutes(P->AlarmEventCounterResetTime));
        W.Set(H::SensorTroublesSendDelay, Minutes(P->SensorTroublesSendDelay));
    }
};

// ---------------------------------------------------------------- parser

void Skipped(const std::string& what) { LogMessage(1, std::string(LogName) + ": " + what); }

// Reads an image into a store that may already hold a model of the panel. Each kind starts from a
// pending list of its present objects; a record takes its object out of the list or makes a new
// one, and what is left in the list at the end is deleted. Objects that are still on the panel
// thus stay the same instances.
class TParser {
public:
    TParser(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::span<const std::uint8_t> image)
        : C(client), P(panel), R(image)
    {
    }

    void Run()
    {
        // The order follows the references: keypads and zones need groups, the zones that exist
        // depend on the modules and their ranges, outputs name groups and zones, and users and key
        // fobs name outputs. Sensors come after the zones, as they can bring back a zone that was
        // read as off.
        ReadGroups();
        ReadModules();
        ReadRanges();
        ReadKeypads();
        ReadZones();
        ReadOutputs();
        ReadUsers();
        ReadCallbackNumbers();
        ReadGsmNumbers();
        ReadLineNumbers();
        ReadSensors();
        ReadRemoteControls();
        ReadPanel();
        ReadChannels();
    }

private:
    TVfcStorageAbstractClient* C;
    TVfhElvost* P;
    TVfhImageReader R;

    TVfhElvostGroup* Group(std::int32_t id)
    {
        // Returns the first match, or null when the panel has no group of that number. Number 0
        // therefore gives null, which ReadModuleKind relies on for a keypad without a group.
        for (auto* g : Of<TVfhElvostGroup>(C, [&](auto* g) { return g->Device == P && g->Id == id; })) return g;
        return nullptr;
    }
    std::vector<TVfhElvostExpansion*> Modules(std::uint16_t typeId)
    {
        // The type decides which class an object has: expanders and keypads are made as their own
        // classes in ReadModules, and the casts of callers rest on that.
        return Of<TVfhElvostExpansion>(C, [&](auto* m) { return m->Device == P && m->TypeId == typeId; });
    }
    TVfhElvostExpansion* Module(std::uint16_t typeId, std::int32_t id)
    {
        for (auto* m : Modules(typeId))
            if (m->Id == id) return m;
        return nullptr;
    }
    TVfhElvostZone* PanelZone(std::int32_t id)
    {
        for (auto* z : Of<TVfhElvostZone>(C, [&](auto* z) { return z->GetManagedBy() == P && z->Id == id; }))
            return z;
        return nullptr;
    }

    void ReadGroups()
    {
        for (std::uint32_t n = 1; n <= Groups.Count; ++n) {
            TVfhElvostGroup* group = Group(std::int32_t(n));
            // Missing groups are made, so after this loop each number of the table has a group
            // that the later steps can point to.
            if (!group) group = TVfhElvostGroup::Create(C, P, std::int32_t(n));
            group->Account = std::uint16_t(R.Get(Groups.Field(n, GroupRecord::Account)));
            group->EnterTimeout = SecondsOf(R.Get(Groups.Field(n, GroupRecord::EnterTimeout)));
            group->ExitTimeout = SecondsOf(R.Get(Groups.Field(n, GroupRecord::ExitTimeout)));
            group->FireDelayedZoneTimeout = SecondsOf(R.Get(Groups.Field(n, GroupRecord::FireDelayedZoneTimeout)));
            C->UpdateInstance(group);
        }
        // The old links go before the new ones are made; otherwise a second read would double
        // them.
        VfhDeleteAll(C, Of<TVfhElvostGroupsLinkage>(
                            C, [&](auto* l) { return l->Slave && l->Slave->Device == P; }));
        // A second loop is needed because a group can have a master with a higher number, which
        // need not exist yet while the first loop runs.
        for (std::uint32_t n = 1; n <= Groups.Count; ++n) {
            TVfhElvostGroup* slave = Group(std::int32_t(n));
            const auto masters = R.Bytes(Groups.Field(n, ElvostGroup::Masters));
            // Bit 0 is group 1 and bit 15 group 16.
            for (std::uint32_t bit = 0; bit < 16; ++bit)
                if (ReadBit(masters, bit))
                    if (TVfhElvostGroup* master = Group(std::int32_t(bit + 1)))
                        C->AddInstance(std::make_unique<TVfhElvostGroupsLinkage>(master, slave));
        }
    }

    template <class T>
    void ReadModuleKind(std::uint16_t typeId)
    {
        const TVfhImageTable& table = *ModuleTable(typeId);
        VfhPanelIO::TVfhCaExpansionsGrowArrayT<TVfhElvostExpansion> pending;
        for (auto* module : Modules(typeId)) pending.Add(module);
        for (std::uint32_t n = 1; n <= table.Count; ++n) {
            // A record without the presence bit is passed over. If the model had a module of that
            // number, it stays in pending and is deleted after the loop.
            if (!R.Test(table.Field(n, ElvostModule::Present))) continue;
            TVfhElvostExpansion* module = pending.ExtractById(std::int32_t(n));
            if (!module) module = TVfhElvostExpansion::Create<T>(C, P, typeId, std::int32_t(n));
            const auto serial = R.Bytes(table.Field(n, ModuleRecord::Serial));
            // A first byte of 0xFF means that the record holds no serial, and the text is left
            // empty. Otherwise the record's bytes are turned into text behind the fixed start
            // "00:".
            module->Serial = serial[0] == 0xFF ? std::string() : VfhPanelIO::SerialText("00:", serial);
            module->GivenSerial = module->Serial;
            module->FirmwareVersion = std::uint16_t(R.Get(table.Field(n, ModuleRecord::FirmwareVersion)));
            // Marks the serial and version as coming from this panel. WriteModule passes this mark
            // on when it decides whose bytes go into the record.
            module->ReportedBy = VfhPanelIO::ReportingPanel(P);
            // A keypad's options byte is written from the model: read it so.
            if (typeId == vfhElvostKeypad) {
                auto* keypad = static_cast<TVfhElvostExpansionJorral*>(module);
                // A stored 0 finds no group and leaves the keypad without one.
                keypad->Group = Group(std::int32_t(R.Get(Keypads.Field(n, ModuleRecord::KeypadGroup))));
                keypad->ConnectionControlEnabled = R.Test(Keypads.Field(n, ModuleRecord::ConnectionControlEnabled));
                keypad->ExitBuzzerEnabled = !R.Test(Keypads.Field(n, ElvostModule::KeypadExitBuzzerOff));
            }
            C->UpdateInstance(module);
        }
        pending.DeleteRemaining(*C);
    }

    void ReadModules()
    {
        // The template argument is the class of a module made anew, the other argument its type.
        // Expanders and keypads need their own classes for the fields that ReadRanges and
        // ReadKeypads set.
        ReadModuleKind<TVfhElvostExpansion>(vfhElvostRelay);
        ReadModuleKind<TVfhElvostExpansion>(vfhElvostTransistor);
        ReadModuleKind<TVfhElvostExpansion>(vfhElvostWiredZones);
        ReadModuleKind<TVfhElvostExpansionIstrin>(vfhElvostRadioExpander);
        ReadModuleKind<TVfhElvostExpansion>(vfhElvostGsmModule);
        ReadModuleKind<TVfhElvostExpansion>(vfhElvostEthernetModule);
        ReadModuleKind<TVfhElvostExpansionJorral>(vfhElvostKeypad);
    }

    void ReadRanges()
    {
        // The panel's bytes are taken as they are: the range editors' rules
        // (which would move an end another expander of the old model still
        // holds) are for what a user types.
        for (std::uint32_t n = 1; n <= RadioExpanders.Count; ++n) {
            // Module may return null, and the cast keeps it null, so the test below covers
            // expanders the panel does not have.
            auto* expander = static_cast<TVfhElvostExpansionIstrin*>(Module(vfhElvostRadioExpander, std::int32_t(n)));
            if (!expander) continue;
            // The stored ends are zero-based: 40 and 47 give zones 41 to 48. This must be done
            // before ReadZones, which asks the expanders for their ranges.
            expander->FirstZoneId = std::int32_t(R.Get(ExpanderRanges.Field(n, ExpanderRange::First))) + 1;
            expander->LastZoneId = std::int32_t(R.Get(ExpanderRanges.Field(n, ExpanderRange::Last))) + 1;
            // The option is worked out from the start of the range just read, as it has no field
            // of its own here.
            expander->UseOption = expander->FirstZoneId != TVfhElvostExpansionIstrin::NoZone ? 1 : 0;
            C->UpdateInstance(expander);
        }
    }

    void ReadKeypads()
    {
        for (std::uint32_t n = 1; n <= Keypads.Count; ++n) {
            auto* keypad = static_cast<TVfhElvostExpansionJorral*>(Module(vfhElvostKeypad, std::int32_t(n)));
            if (!keypad) continue;
            keypad->ConnectionControlEnabled = R.Test(Keypads.Field(n, ModuleRecord::ConnectionControlEnabled));
            keypad->ExitBuzzerEnabled = !R.Test(Keypads.Field(n, ElvostModule::KeypadExitBuzzerOff));
            const std::uint32_t g = R.Get(Keypads.Field(n, ModuleRecord::KeypadGroup));
            // The byte is the group's Id itself, without the 1 that is added for a zone's group; 0
            // stands for no group.
            keypad->Group = g != 0 ? Group(std::int32_t(g)) : nullptr;
            C->UpdateInstance(keypad);
        }
    }

    // The zone numbers the panel's modules give (1..127).
    std::vector<bool> ExistingZones()
    {
        // 129 entries let numbers up to 128 be used as an index. The marks stop at 127, so zone
        // 128 stays false and is not read.
        std::vector<bool> exists(129, false);
        auto mark = [&](std::int32_t from, std::int32_t to) {
            for (std::int32_t id = std::max(from, 1); id <= std::min(to, 127); ++id) exists[std::size_t(id)] = true;
        };
        mark(1, 8);
        for (auto* m : Modules(vfhElvostRadioExpander)) {
            auto* expander = static_cast<TVfhElvostExpansionIstrin*>(m);
            mark(expander->FirstZoneId, expander->LastZoneId);
        }
        // Module 1 gives zones 9 to 16, next to the panel's own 1 to 8.
        for (auto* wired : Modules(vfhElvostWiredZones)) mark(8 * wired->Id + 1, 8 * wired->Id + 8);
        return exists;
    }

    // Applies zone record n to the zone (made when missing); nil when the
    // number has no owner or the zone is off and not forced.
    TVfhElvostZone* ApplyZone(TVfhElvostZone* zone, std::uint32_t n, bool force)
    {
        // Type 16 stands for a zone that is off.
        const std::uint8_t type = EI::ZoneTypeFromCode(std::uint8_t(R.Get(Zones.Field(n, ZoneRecord::Type))));
        TVfhNativeDevice* owner = nullptr;
        // An off zone is applied only when forced, which ReadSensors does for a zone with a sensor
        // in it. FindOwner also sets owner, the device a zone already in the model is moved to
        // below.
        if (!(force || type != 16) || !TVfhElvostZone::FindOwner(C, P, std::int32_t(n), owner)) return nullptr;
        const std::uint32_t groupId = R.Get(Zones.Field(n, ZoneRecord::Group)) + 1;
        TVfhElvostGroup* group = Group(std::int32_t(groupId));
        if (!group) {
            Skipped("zone " + std::to_string(n) + " names group " + std::to_string(groupId) + "; read in group 1");
            // Group 1 was made by ReadGroups if it was missing, so the check holds after a normal
            // run of the steps.
            group = Group(1);
            ELVOST_CHECK(group);
        }
        if (zone) {
            zone->Group = group;
            zone->Device = owner;
            // The type is set before the attributes are read, because the branch below goes by the
            // class of the attributes the zone has now.
            zone->SetZoneType(C, type);
            C->UpdateInstance(zone);
        } else {
            zone = TVfhElvostZone::Create(C, group, std::int32_t(n), type);
        }
        if (zone->Attributes->InheritsFrom(TVfhElvostZoneAttributesCommon::StaticClassInfo())) {
            auto* a = static_cast<TVfhElvostZoneAttributesCommon*>(zone->Attributes);
            a->AllowForcedArm = R.Test(Zones.Field(n, ZoneRecord::AllowForcedArm));
            a->AllowBypass = R.Test(Zones.Field(n, ZoneRecord::AllowBypass));
            a->AllowAlarmsOverflowCounter = R.Test(Zones.Field(n, ZoneRecord::AllowAlarmsOverflowCounter));
        } else {
            auto* a = static_cast<TVfhElvostZoneAttributesArm*>(zone->Attributes);
            // The field is read as a flag, so the result is 0 or 1.
            a->ArmSignalType = R.Test(Zones.Field(n, ZoneRecord::ArmSignalType)) ? 1 : 0;
            a->AllowBurglaryAlarmCancel = R.Test(Zones.Field(n, ZoneRecord::AllowBurglaryAlarmCancel));
            a->AllowFireAlarmCancel = R.Test(Zones.Field(n, ZoneRecord::AllowFireAlarmCancel));
            a->AllowDisarm = R.Test(Zones.Field(n, ZoneRecord::AllowDisarm));
            a->AllowArm = R.Test(Zones.Field(n, ZoneRecord::AllowArm));
            a->AllowSystemAlarmCancel = R.Test(Zones.Field(n, ZoneRecord::AllowSystemAlarmCancel));
        }
        // The attributes are an instance of their own in the store and have to be updated
        // separately from the zone.
        C->UpdateInstance(zone->Attributes);
        return zone;
    }

    void ReadZones()
    {
        const std::vector<bool> exists = ExistingZones();
        TVfhCaDeviceItemsGrowArray pending;
        for (auto* zone : Of<TVfhElvostZone>(C, [&](auto* z) { return z->GetManagedBy() == P; })) pending.Add(zone);
        for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
            // An off zone, or one no module carries, is not taken out of pending and so is deleted
            // below. The type test here matches the one in ApplyZone; without it the zone would be
            // extracted first and then left in the model unread.
            if (!exists[n] || EI::ZoneTypeFromCode(std::uint8_t(R.Get(Zones.Field(n, ZoneRecord::Type)))) == 16) continue;
            ApplyZone(static_cast<TVfhElvostZone*>(pending.ExtractById(std::int32_t(n))), n, false);
        }
        pending.DeleteRemaining(*C);
    }

    template <class Assoc>
    void DeleteLinks(TVfhElvostOutput* output)
    {
        // Removes the output's links of one kind. ReadOutputs calls it for all three kinds
        // whatever the new reaction is, so that no list of an earlier reaction stays behind.
        VfhDeleteAll(C, VfhPanelIO::SelectOwned<Assoc>(C, output, &Assoc::Output));
    }

    // The panel's groups and zones by number (the first in the store's order
    // of each), listed once for the outputs: their lists name them by bit,
    // and the outputs add links alone.
    template <class T>
    static T* ById(const std::map<std::int32_t, T*>& byId, std::int32_t id)
    {
        const auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }

    void ReadOutputGroups(TVfhElvostOutput* output, std::uint32_t n,
                          const std::map<std::int32_t, TVfhElvostGroup*>& groups)
    {
        // The set covers 16 groups. Its kind is stored as it was read; a bit whose group does not
        // exist adds no link.
        const TVfhListSet list = VfhReadListSet(R.Bytes(Outputs.Field(n, ElvostOutput::GroupsSet)), 16);
        output->SetReactionGroupsType(C, list.Kind);
        for (std::uint32_t bit : list.Bits)
            if (TVfhElvostGroup* group = ById(groups, std::int32_t(bit + 1)))
                C->AddInstance(std::make_unique<TVfhElvostOutputReactionGroup>(output, group));
    }

    void ReadOutputs()
    {
        std::vector<bool> exists(Outputs.Count + 1, false);
        // Outputs 1 to 4 belong to the panel itself; the others exist through relay and transistor
        // modules.
        for (std::uint32_t id = 1; id <= 4; ++id) exists[id] = true;
        for (std::uint16_t type : {vfhElvostRelay, vfhElvostTransistor})
            for (auto* module : Modules(type)) {
                std::int32_t first = 0, last = 0;
                module->GetOutputRange(first, last);
                // The range is held within 1..52, and a module without outputs, whose first is 0,
                // adds nothing.
                for (std::int32_t id = std::max(first, 1); id <= std::min<std::int32_t>(last, 52) && first > 0; ++id)
                    exists[std::size_t(id)] = true;
            }
        TVfhCaDeviceItemsGrowArray pending;
        for (auto* o : Of<TVfhElvostOutput>(C, [&](auto* o) { return o->GetManagedBy() == P; })) pending.Add(o);
        std::map<std::int32_t, TVfhElvostGroup*> groups;
        for (auto* g : Of<TVfhElvostGroup>(C, [&](auto* g) { return g->Device == P; })) groups.emplace(g->Id, g);
        std::map<std::int32_t, TVfhElvostZone*> zones;
        for (auto* z : Of<TVfhElvostZone>(C, [&](auto* z) { return z->GetManagedBy() == P; })) zones.emplace(z->Id, z);
        for (std::uint32_t n = 1; n <= Outputs.Count; ++n) {
            if (!exists[n]) continue;
            auto* output = static_cast<TVfhElvostOutput*>(pending.ExtractById(std::int32_t(n)));
            // Outputs are not made here. By this time each number marked above must already have
            // its output in the store, or the read stops.
            ELVOST_CHECK(output);
            output->SetReactionType(C, EI::ReactionFromCode(std::uint8_t(R.Get(Outputs.Field(n, OutputRecord::Code)))));
            DeleteLinks<TVfhElvostOutputReactionGroup>(output);
            DeleteLinks<TVfhElvostOutputReactionTrouble>(output);
            DeleteLinks<TVfhElvostOutputReactionZone>(output);
            const std::uint8_t type = output->ReactionType;
            // Type 13 has a list of groups but none of the other parameters, as WriteOutputs
            // leaves those bytes alone for it.
            if (type == 13) {
                ReadOutputGroups(output, n, groups);
            } else {
                output->Duration = SecondsOf(R.Get(Outputs.Field(n, OutputRecord::Duration)));
                output->SignalType = R.Test(Outputs.Field(n, OutputRecord::SignalType)) ? 1 : 0;
                output->Inversed = R.Test(Outputs.Field(n, OutputRecord::Inversed));
                output->AllowUserEditing = R.Test(Outputs.Field(n, OutputRecord::AllowUserEditing));
                const std::uint8_t reactionClass = VfhReactionClass(type);
                if (reactionClass == 1 || reactionClass == 3) ReadOutputGroups(output, n, groups);
                if (reactionClass == 3) {
                    // The 128 bits name zones by number less 1, so bit 40 is zone 41. Zones the
                    // panel does not have are skipped.
                    const TVfhListSet list = VfhReadListSet(R.Bytes(Outputs.Field(n, ElvostOutput::ItemsSet)), 128);
                    output->SetReactionZonesType(C, list.Kind);
                    for (std::uint32_t bit : list.Bits)
                        if (TVfhElvostZone* zone = ById(zones, std::int32_t(bit + 1)))
                            C->AddInstance(std::make_unique<TVfhElvostOutputReactionZone>(output, zone));
                } else if (reactionClass == 2) {
                    // The same bytes as the zones of class 3, here read as troubles.
                    // TroubleFromBit gives 255 for a bit that stands for no trouble, and such a
                    // bit adds no link.
                    const TVfhListSet list = VfhReadListSet(R.Bytes(Outputs.Field(n, ElvostOutput::ItemsSet)), 128);
                    output->SetReactionTroublesType(C, list.Kind);
                    for (std::uint32_t bit : list.Bits)
                        if (const std::uint8_t trouble = EI::TroubleFromBit(bit); trouble != 255)
                            C->AddInstance(std::make_unique<TVfhElvostOutputReactionTrouble>(output, trouble));
                }
            }
            C->UpdateInstance(output);
        }
        pending.DeleteRemaining(*C);
    }

    void ReadUsers()
    {
        // The map is built once for the whole table, since each user's list is looked up in it by
        // number.
        std::map<std::int32_t, TVfhElvostOutput*> outputs;
        for (auto* o : Of<TVfhElvostOutput>(C, [&](auto* o) { return o->GetManagedBy() == P; }))
            outputs.emplace(o->Id, o);
        TVfhCaDeviceItemsGrowArray pending;
        for (auto* u : Of<TVfhElvostUser>(C, [&](auto* u) { return u->Device == P; })) pending.Add(u);
        for (std::uint32_t n = 1; n <= Users.Count; ++n) {
            const bool fixed = n == std::uint32_t(F::Admin) || n == std::uint32_t(F::Engineer);
            // An ordinary user whose byte is not 1 stays in pending and is deleted. The
            // administrator and the engineer are read whatever the byte holds.
            if (R.Get(Users.Field(n, UserRecord::InUse)) != 1 && !fixed) continue;
            auto* user = static_cast<TVfhElvostUser*>(pending.ExtractById(std::int32_t(n)));
            if (!user) user = TVfhElvostUser::Create(C, P, std::int32_t(n));
            // Codes are write-only: a read shows only whether the record holds one.
            user->Code = VfhCodeShown(R.Bytes(Users.Field(n, UserRecord::Code)));
            // The rights and lists of the two fixed users are left as the model has them, matching
            // WriteUsers, which does not write them over the panel's image.
            if (!fixed) {
                user->AllowArm = R.Test(Users.Field(n, UserRecord::AllowArm));
                user->AllowDisarm = R.Test(Users.Field(n, UserRecord::AllowDisarm));
                user->AllowZonesBypass = R.Test(Users.Field(n, UserRecord::AllowZonesBypass));
                user->AllowCommandMode = R.Test(Users.Field(n, UserRecord::AllowCommandMode));
                user->AllowBurglaryAlarmCancel = R.Test(Users.Field(n, UserRecord::AllowBurglaryAlarmCancel));
                user->AllowFireAlarmCancel = R.Test(Users.Field(n, UserRecord::AllowFireAlarmCancel));
                user->AllowSystemAlarmCancel = R.Test(Users.Field(n, UserRecord::AllowSystemAlarmCancel));
                user->AllowRCArm = R.Test(Users.Field(n, UserRecord::AllowRCArm));
                user->AllowRCDisarm = R.Test(Users.Field(n, UserRecord::AllowRCDisarm));
                user->AllowRCOutputManagement = R.Test(Users.Field(n, UserRecord::AllowRCOutputManagement));
                const TVfhListSet groups = VfhReadListSet(R.Bytes(Users.Field(n, ElvostUser::GroupsSet)), 16);
                user->SetGroupsControlType(C, groups.Kind);
                // The user may have been in the model before this read, so the old links are
                // removed before new ones are made from the bits.
                VfhDeleteAll(C, Of<TVfhElvostUserGroupControl>(C, [&](auto* r) { return r->User == user; }));
                for (std::uint32_t bit : groups.Bits)
                    if (TVfhElvostGroup* group = Group(std::int32_t(bit + 1)))
                        C->AddInstance(std::make_unique<TVfhElvostUserGroupControl>(user, group));
                // The set has 56 bits, but a bit counts only if the panel has an output of that
                // number; bit 3 is output 4.
                const TVfhListSet list = VfhReadListSet(R.Bytes(Users.Field(n, ElvostUser::OutputsSet)), 56);
                user->SetOutputsControlType(C, list.Kind);
                VfhDeleteAll(C, Of<TVfhElvostUserOutputControl>(C, [&](auto* r) { return r->User == user; }));
                for (std::uint32_t bit : list.Bits)
                    if (auto it = outputs.find(std::int32_t(bit + 1)); it != outputs.end())
                        C->AddInstance(std::make_unique<TVfhElvostUserOutputControl>(user, it->second));
            }
            C->UpdateInstance(user);
        }
        pending.DeleteRemaining(*C);
    }

    template <class T>
    T* TakeNumber(TVfhCaDeviceItemsGrowArray& pending, std::uint32_t n)
    {
        // Takes the number's object out of pending, which saves it from deletion, or makes one
        // with default values. The caller fills in the fields and updates the store.
        auto* number = static_cast<T*>(pending.ExtractById(std::int32_t(n)));
        if (!number) {
            number = C->AddInstance(std::make_unique<T>(C, std::int32_t(n), P));
            number->InitializeDefaults(C);
        }
        return number;
    }

    template <class T>
    TVfhCaDeviceItemsGrowArray Pending()
    {
        // The caller owns the list and must end with DeleteRemaining, or numbers gone from the
        // panel would stay in the model.
        TVfhCaDeviceItemsGrowArray pending;
        for (auto* p : Of<T>(C, [&](auto* p) { return p->Device == P; })) pending.Add(p);
        return pending;
    }

    void ReadCallbackNumbers()
    {
        auto pending = Pending<TVfhElvostPhoneNumberCallback>();
        for (std::uint32_t n = 1; n <= CallbackNumbers.Count; ++n) {
            const std::string digits = R.GetPhone(CallbackNumbers.Field(n, Callback::Number));
            // A place without digits holds no number. The model's number of that place, if there
            // is one, stays in pending and is deleted.
            if (digits.empty()) continue;
            auto* number = TakeNumber<TVfhElvostPhoneNumberCallback>(pending, n);
            number->Number = "+" + digits;
            EI::CallTypeFromCode(std::uint8_t(R.Get(CallbackNumbers.Field(n, Callback::Type))), number->CallType);
            C->UpdateInstance(number);
        }
        pending.DeleteRemaining(*C);
    }

    void ReadGsmNumbers()
    {
        auto pending = Pending<TVfhElvostPhoneNumberGsm>();
        for (std::uint32_t n = 1; n <= GsmNumbers.Count; ++n) {
            const std::string digits = R.GetPhone(GsmNumbers.Field(n, PhoneNumber8));
            if (digits.empty()) continue;
            auto* number = TakeNumber<TVfhElvostPhoneNumberGsm>(pending, n);
            // GSM and callback numbers get a plus sign in front of the stored digits; line numbers
            // are taken as they are.
            number->Number = "+" + digits;
            number->EnableAlarmMessagesPriority = R.Test(GsmPriority(n));
            number->SameOperator = R.Test(GsmSameOperator(n));
            C->UpdateInstance(number);
        }
        pending.DeleteRemaining(*C);
    }

    void ReadLineNumbers()
    {
        auto pending = Pending<TVfhElvostPhoneNumberLine>();
        for (std::uint32_t n = 1; n <= LineNumbers.Count; ++n) {
            const std::string digits = R.GetPhone(LineNumbers.Field(n, PhoneNumber8));
            if (digits.empty()) continue;
            auto* number = TakeNumber<TVfhElvostPhoneNumberLine>(pending, n);
            number->Number = digits;
            number->EnableAlarmMessagesPriority = R.Test(LinePriority(n));
            C->UpdateInstance(number);
        }
        pending.DeleteRemaining(*C);
    }

    std::string RadioSerial(std::uint32_t slot)
    {
        // A first byte of 0xFF means no serial. Otherwise the bytes follow the fixed "00:00:",
        // where a module's serial has just "00:" in front.
        const auto tail = R.Bytes(RadioSlots.Field(slot, RadioSlot::SerialTail));
        return tail[0] == 0xFF ? std::string() : VfhPanelIO::SerialText("00:00:", tail);
    }

    // A slot the panel uses: bit 7 of byte 0 set (the generator's own test).
    bool Used(std::uint32_t slot) { return (R.Get(RadioSlots.Field(slot, RadioSlot::Zone)) & 0x80) != 0; }

    void ReadSensors()
    {
        TVfhCaDevicesGrowArray pending;
        for (auto* s : Of<TVfhElvostSensor>(C, [&](auto* s) { return s->Device == P; })) pending.Add(s);
        // Sensors are numbered in the order of their slots and not by the slot itself: sensors in
        // slots 3 and 7 become 1 and 2. WriteRadio uses the number as the slot.
        std::int32_t next = 1;
        for (std::uint32_t k = 1; k <= RadioSlots.Count; ++k) {
            const std::uint32_t marker = R.Get(RadioSlots.Field(k, RadioSlot::Zone));
            const auto type = std::uint8_t(R.Get(RadioSlots.Field(k, RadioSlot::Type)));
            // A slot counts as a sensor's when it is in use, its marker is neither of the two
            // special ones, and its type is a sensor's. Others, key fobs among them, are passed
            // over.
            if (!Used(k) || marker == ElvostSlot::Zone127Mark || marker == ElvostSlot::RemoteControlMark ||
                !IsSensorTypeCode(type))
                continue;
            // The low seven bits are the zone less 1: marker 0x85 is zone 6.
            const std::uint32_t zoneId = (marker & 0x7F) + 1;
            // A sensor in a zone no module of the panel carries stays, without
            // a zone: its validation names it, and the user gives it one.
            const bool zoneCarried = TVfhElvostZone::HasOwner(C, P, std::int32_t(zoneId));
            if (!zoneCarried)
                Skipped("sensor of slot " + std::to_string(k) + " in zone " + std::to_string(zoneId) +
                        ", which no module of the panel carries; read without a zone");
            const std::string serial = RadioSerial(k);
            // Sensors are matched by serial, since their numbers are given anew on each read and
            // would pair the wrong devices.
            auto* sensor = static_cast<TVfhElvostSensor*>(pending.ExtractBySerial(serial));
            if (!sensor) {
                sensor = TVfhElvostExpansion::Create<TVfhElvostSensor>(C, P, type, next);
                sensor->Serial = serial;
            }
            sensor->Id = next++;
            // Forced, so a zone that is off but has a sensor in it is kept or made again after
            // ReadZones removed it.
            sensor->Zone = zoneCarried ? ApplyZone(PanelZone(std::int32_t(zoneId)), zoneId, true) : nullptr;
            std::int32_t place = std::int32_t(R.Get(RadioSlots.Field(k, RadioSlot::InZone))) + 1;
            if (place > 4) {
                // The zone must already be set at this point, because the search compares the
                // zones of the other sensors with this one's. A stored 4 gives place 5 and leads
                // here.
                place = LowestFreePlace(sensor);
                Skipped("sensor of slot " + std::to_string(k) + " has number " +
                        std::to_string(R.Get(RadioSlots.Field(k, RadioSlot::InZone)) + 1) + " in its zone; read as " +
                        std::to_string(place));
            }
            sensor->InZoneId = place;
            C->UpdateInstance(sensor);
        }
        pending.DeleteRemaining(*C);
    }

    // The lowest number 1..4 no other sensor of the zone holds (0: none left).
    std::int32_t LowestFreePlace(TVfhElvostSensor* sensor)
    {
        // Bit p of taken stands for place p. With places 1 and 3 held, taken is 2 + 8 = 10, and
        // the loop returns 2.
        int taken = 0;
        for (auto* other : Of<TVfhElvostSensor>(
                 C, [&](auto* s) { return s != sensor && s->Device == P && s->Zone == sensor->Zone; }))
            if (other->InZoneId >= 1 && other->InZoneId <= 4) taken |= 1 << other->InZoneId;
        for (std::int32_t p = 1; p <= 4; ++p)
            if (!(taken & (1 << p))) return p;
        return 0;
    }

    void ReadRemoteControls()
    {
        std::map<std::int32_t, TVfhElvostOutput*> outputs;
        for (auto* o : Of<TVfhElvostOutput>(C, [&](auto* o) { return o->GetManagedBy() == P; }))
            outputs.emplace(o->Id, o);
        TVfhCaDevicesGrowArray pending;
        for (auto* r : Of<TVfhElvostRemoteControl>(C, [&](auto* r) { return r->Device == P; })) pending.Add(r);
        for (std::uint32_t k = 1; k <= RadioSlots.Count; ++k) {
            const auto type = std::uint16_t(R.Get(RadioSlots.Field(k, RadioSlot::Type)));
            if (!Used(k) || !TVfhElvostRemoteControl::IsRemoteControlType(type)) continue;
            // The slot names the fob's entry in the button table, less 1. Entry and slot are
            // independent: the number of the fob comes from the entry.
            const std::uint32_t entry = R.Get(RadioSlots.Field(k, RadioSlot::RemoteId)) + 1;
            // Checked before the fob is looked up, so a fob passed over here stays in pending if
            // the model has it, and is deleted with the rest.
            if (entry > KeyFobs.Count) {
                Skipped("key fob " + std::to_string(entry) + " of slot " + std::to_string(k) +
                        " has no entry in the button table; not read");
                continue;
            }
            const std::string serial = RadioSerial(k);
            auto* fob = static_cast<TVfhElvostRemoteControl*>(pending.ExtractBySerial(serial));
            if (!fob) {
                fob = TVfhElvostExpansion::Create<TVfhElvostRemoteControl>(C, P, type, std::int32_t(entry));
                fob->Serial = serial;
            }
            fob->Id = std::int32_t(entry);
            TVfhCaDeviceItemsGrowArray keys;
            for (auto* key : Of<TVfhElvostRemoteControlKey>(C, [&](auto* key) { return key->Device == fob; }))
                keys.Add(key);
            for (std::uint32_t b = 1; b <= 4; ++b) {
                auto* key = static_cast<TVfhElvostRemoteControlKey*>(keys.ExtractById(std::int32_t(b)));
                // Buttons are not made here. A fob lacking one of the four simply has no action
                // read for it.
                if (!key) continue;
                key->SetAction(C, KeyActionFromCode(std::uint8_t(R.Get(KeyFobs.Field(entry, KeyAction(b))))));
                // Cleared first, so that a button whose action is no longer one on an output does
                // not keep its earlier target.
                key->ActionSource = nullptr;
                if (VfhIsOutputAction(key->Action)) {
                    // The stored target is the output's number less 1. An output that does not
                    // exist leaves the button without a source.
                    const auto it = outputs.find(std::int32_t(R.Get(KeyFobs.Field(entry, KeyTarget(b)))) + 1);
                    if (it != outputs.end()) key->ActionSource = it->second;
                }
                C->UpdateInstance(key);
            }
            C->UpdateInstance(fob);
        }
        pending.DeleteRemaining(*C);
    }

    void ReadPanel()
    {
        namespace H = HeaderField;
        P->Account = std::uint16_t(R.Get(H::Account));
        P->ButtonPanicEnabled = R.Test(H::ButtonPanicEnabled);
        P->ButtonFireEnabled = R.Test(H::ButtonFireEnabled);
        P->SystemEventCounterEnabled = R.Test(H::SystemEventCounterEnabled);
        P->RestoreEventsOnAlarmCancelEnabled = R.Test(H::RestoreEventsOnAlarmCancelEnabled);
        P->ArmConfirmationType = std::uint8_t(R.Get(H::ArmConfirmationType));
        P->NearAlarmEventEnabled = R.Test(H::NearAlarmEventEnabled);
        P->BellControl = R.Test(H::BellControl);
        P->AllowUserCodeChange = R.Test(H::AllowUserCodeChange);
        P->InputTerminalResistanceType = std::uint8_t(R.Get(H::InputTerminalResistanceType));
        P->InputSensivity = std::uint8_t(R.Get(H::InputSensivity));
        P->FullExitTimeout = R.Test(H::FullExitTimeout);
        P->TestAlarmConfirmationType = std::uint8_t(R.Get(H::TestAlarmConfirmationType));
        P->CardReaderEnabled = R.Test(H::CardReaderEnabled);
        P->RearmAfterRemoteControlDisarm = R.Test(H::RearmAfterRemoteControlDisarm);
        P->EventOverflowCounter = std::int32_t(R.Get(H::EventOverflowCounter));
        // The field counts tens of minutes: 12 gives 120 minutes.
        P->SystemEventCounterResetTime = MinutesOf(R.Get(H::SystemEventCounterResetTime) * 10);
        P->TestAlarmTimeout = SecondsOf(R.Get(H::TestAlarmTimeout));
        P->AlarmEventCounterResetTime = MinutesOf(R.Get(H::AlarmEventCounterResetTime));
        P->SensorTroublesSendDelay = MinutesOf(R.Get(H::SensorTroublesSendDelay));
        C->UpdateInstance(P);
    }

    // If both bits are set the second one decides and the result is 2; WriteChannels never sets
    // the two together.
    static std::uint8_t Protocol(bool one, bool two) { return two ? 2 : one ? 1 : 0; }

    void ReadChannels()
    {
        using namespace Channel;
        namespace E = EthernetBlock;
        const std::uint32_t base = Ethernet.Offset;
        // The channel objects are not made here. One the panel object lacks is skipped and its
        // bytes are ignored.
        if (TVfhElvostEthernet* e = P->Ethernet) {
            e->Enabled = R.Test(EthernetEnabled);
            e->IpAddress = std::int32_t(R.Get(E::IpAddress.At(base)));
            e->SubnetMask = std::int32_t(R.Get(E::SubnetMask.At(base)));
            e->Gateway1 = std::int32_t(R.Get(E::Gateway1.At(base)));
            e->Gateway2 = std::int32_t(R.Get(E::Gateway2.At(base)));
            e->DNServer = std::int32_t(R.Get(E::DNServer.At(base)));
            e->ServerAddress1 = std::int32_t(R.Get(E::ServerAddress1.At(base)));
            e->ServerAddress2 = std::int32_t(R.Get(E::ServerAddress2.At(base)));
            e->Port = std::uint16_t(R.Get(E::Port.At(base)));
            e->ServerPort = std::uint16_t(R.Get(E::ServerPort.At(base)));
            e->TestPeriod = SecondsOf(R.Get(E::TestPeriod.At(base)));
            e->WaitTimeout = SecondsOf(R.Get(E::WaitTimeout.At(base)));
            e->ServerName1 = R.GetText(E::ServerName1.At(base));
            e->ServerName2 = R.GetText(E::ServerName2.At(base));
            C->UpdateInstance(e);
        }
        if (TVfhElvostGprs* g = P->Gprs) {
            g->Enabled = R.Test(GprsEnabled);
            g->AccessPoint = R.GetText(Gprs::AccessPoint);
            g->Login = R.GetText(Gprs::Login);
            g->Password = R.GetText(Gprs::Password);
            g->Port = std::uint16_t(R.Get(Gprs::Port));
            g->ServerPort = std::uint16_t(R.Get(Gprs::ServerPort));
            g->TestPeriod = SecondsOf(R.Get(Gprs::TestPeriod));
            g->WaitTimeout = SecondsOf(R.Get(Gprs::WaitTimeout));
            g->ServerAddress1 = std::int32_t(R.Get(Gprs::ServerAddress1));
            g->ServerAddress2 = std::int32_t(R.Get(Gprs::ServerAddress2));
            g->ServerName1 = R.GetText(Gprs::ServerName1);
            g->ServerName2 = R.GetText(Gprs::ServerName2);
            C->UpdateInstance(g);
        }
        if (TVfhElvostGsm* g = P->Gsm) {
            g->AlarmEventFinishedBySms = R.Test(FinishedBySms(Alarm));
            g->AlarmProtocol = Protocol(R.Test(GsmProtocol1(Alarm)), R.Test(GsmProtocol2(Alarm)));
            g->AlarmEventStartedWithSms = R.Test(StartedWithSms);
            g->NonAlarmEventFinishedBySms = R.Test(FinishedBySms(NonAlarm));
            g->NonAlarmProtocol = Protocol(R.Test(GsmProtocol1(NonAlarm)), R.Test(GsmProtocol2(NonAlarm)));
            g->GsmPriorDialup = R.Test(GsmPriorDialup);
            g->SystemEventsByGsmOnly = R.Test(SystemEventsByGsmOnly);
            g->Enabled = R.Test(GsmEnabled);
            // Stored 1 and 30 give 90 minutes.
            g->TestPeriod = MinutesOf(R.Get(GsmTestPeriodHours) * 60 + R.Get(GsmTestPeriodMinutes));
            C->UpdateInstance(g);
        }
        if (TVfhElvostLine* l = P->Line) {
            l->Enabled = R.Test(LineEnabled);
            l->DialType = R.Test(LinePulseDial) ? 1 : 0;
            l->LineControl = R.Test(LineControl);
            l->AlarmProtocol = Protocol(R.Test(LineProtocol1(Alarm)), R.Test(LineProtocol2(Alarm)));
            l->NonAlarmProtocol = Protocol(R.Test(LineProtocol1(NonAlarm)), R.Test(LineProtocol2(NonAlarm)));
            l->SendGid = R.Test(LineSendGid);
            l->TestPeriod = MinutesOf(R.Get(ElvostHeader::LineTestPeriodHours) * 60 +
                                      R.Get(ElvostHeader::LineTestPeriodMinutes));
            C->UpdateInstance(l);
        }
    }
};

// The record of its table a module of the panel stands in (0: no table's).
std::int32_t ModuleRecordOf(const TVfhElvost* panel, const TVfhElvostExpansion* module)
{
    // A module of another panel, or of a kind without a table, gives 0. In a table with a single
    // record the answer is 1 whatever the module's Id is, as in WriteModules.
    const TVfhImageTable* table = module->Device == panel ? ModuleTable(module->TypeId) : nullptr;
    if (!table) return 0;
    return table->Count > 1 ? module->Id : 1;
}

} // namespace

void TVfhCaElvostIOMemoryMapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhElvost* panel,
                                                std::span<std::uint8_t> image)
{
    // The size must match exactly, since the offsets used later are not compared with the length
    // here.
    ELVOST_CHECK(client && panel && image.size() == ImageSize);
    // A model with open validation errors is never turned into an image.
    ELVOST_CHECK(client->State() != TVfcStorageAbstractClient::vfcClientPendingInvalid);
    TGenerator(client, panel, image).Run();
    // These two steps follow Run because they need the finished image. The second one takes the
    // generation returned by the first.
    const TVfhGeneration generation = VfhHiddenCodesGenerated<TVfhElvostUser>(client, panel, image);
    VfhRecordSlotsGenerated<TVfhElvostExpansion>(client, generation, [&](auto* m) { return ModuleRecordOf(panel, m); });
}

void TVfhCaElvostIOMemoryMapParser::Parse(TVfcStorageAbstractClient* client, TVfhElvost* panel,
                                          std::span<const std::uint8_t> image)
{
    ELVOST_CHECK(client && panel);
    // A wrong length is reported to the caller as an exception and logged with both sizes. It is
    // tested before the parser starts, so the model is still unchanged.
    if (image.size() != ImageSize) {
        LogMessage(2, std::string(LogName) + " of " + std::to_string(image.size()) + " bytes refused; " +
                          std::to_string(ImageSize) + " expected");
        throw Exception("Невозможно выполнить команду");
    }
    TParser(client, panel, image).Run();
    // The image is remembered after the parse has gone through; an exception in Run skips this and
    // the two steps below. Later generations can then be written over the panel's own bytes.
    VfhRememberDeviceImage(panel, image);
    VfhHiddenCodesRead<TVfhElvostUser>(client, panel);
    VfhRecordSlotsRead<TVfhElvostExpansion>(client, panel, [&](auto* m) { return ModuleRecordOf(panel, m); });
}

TVfhCaElvostIOJobSetSettings* TVfhCaElvostIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaElvostIOJobSetSettings>(controller);
}

void RegisterElvostIO()
{
    // Binds the name the generator asks for to the function that builds the factory image. It must
    // be called before the first Generate.
    VfhRegisterMemoryMapResource(VfhElvostImage::ResourceName, &VfhElvostImage::BuildFactoryImage);
}

namespace {

// A module's slot holds one where its presence bit is set; a radio slot a
// device where its marker has bit 7 (a sensor's zone or a key fob).
bool ElvostModuleHeld(std::span<const std::uint8_t> record, std::uint32_t) noexcept
{
    // The presence flag is the lowest bit of its byte, and the other bits are masked out.
    return (record[ElvostModule::Present.Offset] & 1) != 0;
}
bool ElvostSlotHeld(std::span<const std::uint8_t> record, std::uint32_t) noexcept
{
    // The same test of bit 7 as in the parser's Used and in the generator's search for a free
    // slot.
    return (record[RadioSlot::Zone.Offset] & 0x80) != 0;
}

} // namespace

// Describes the image for display: which tables it has, what they are called, which fields they
// show and how to tell whether a record is in use. The layout is built at the first call and then
// shared, so the returned reference stays valid for the rest of the run.
const TVfhPanelLayout& VfhElvostPanelLayout()
{
    using namespace VfhElvostImage;
    namespace Words = VfhLayoutWords;
    using VfhLayoutWords::Field;
    // The outputs' lists are the groups and a set of zones or of troubles.
    static const std::vector<TVfhLayoutField> outputs = [] {
        // The renaming relies on the groups list being the last field OutputFields returns. The
        // items set is added after it, with one name for zones and troubles because the bytes
        // serve both.
        std::vector<TVfhLayoutField> fields = OutputFields(OutputRecord::Code, ElvostOutput::GroupsSet);
        fields.back().Name = "разделы";
        fields.push_back(Field(ElvostOutput::ItemsSet, "зоны или неисправности"));
        return fields;
    }();
    // One field list is shared by the module tables other than the keypads'. Keypads pass true
    // instead of false in the layout below and get a list of their own.
    const auto module = ModuleFields(ElvostModule::Present, false);
    const auto numbers = NumberFields(8);
    // The administrator and the engineer always keep their records.
    static const TVfhPanelLayout layout{
        .Tables = {{Header, Words::PanelSettings},
                   {Zones, Words::Zone, false, ZoneFields()},
                   {Groups, Words::Group, false, GroupFields(ElvostGroup::Masters)},
                   {Outputs, Words::Output, false, outputs},
                   {Users, Words::User, false, UserFields(ElvostUser::GroupsSet, ElvostUser::OutputsSet),
                    &UserHeld<std::uint32_t(F::Admin - 1)>},
                   {GsmNumbers, Words::GsmNumber, false, numbers, &NumberHeld},
                   {LineNumbers, Words::LineNumber, false, numbers, &NumberHeld},
                   {GsmFlags, Words::GsmSettings},
                   {LineFlags, Words::LineSettings},
                   {GprsBlock, Words::GprsSettings},
                   {ChannelFlags, Words::ChannelSettings},
                   {CallbackNumbers, Words::CallbackNumber, false, CallbackFields(Callback::Number, Callback::Type),
                    &NumberHeld},
                   {GprsNames, Words::GprsServer, false, {Field(Text(0, 32), "", TVfhFieldShow::Text)}},
                   {GsmTestPeriod, Words::GsmSettings},
                   {Ethernet, Words::EthernetSettings},
                   {Keypads, Words::Keypad, true, ModuleFields(ElvostModule::Present, true), &ElvostModuleHeld},
                   {Relays, Words::RelayModule, true, module, &ElvostModuleHeld},
                   {Transistors, Words::OutputModule, true, module, &ElvostModuleHeld},
                   {WiredZoneModules, Words::WiredZoneModule, true, module, &ElvostModuleHeld},
                   {RadioExpanders, Words::RadioExpander, true, module, &ElvostModuleHeld},
                   {GsmModule, Words::GsmModule, true, module, &ElvostModuleHeld},
                   {EthernetModule, Words::EthernetModule, true, module, &ElvostModuleHeld},
                   {ExpanderRanges, Words::RadioExpanderZones, false, RangeFields()},
                   {ZoneSensors, Words::ZoneSensor, false, ZoneSensorFields()},
                   {RadioSlots, Words::RadioDevice, true, RadioSlotFields(), &ElvostSlotHeld},
                   {KeyFobs, Words::KeyFob, true, KeyFields()}},
        .Hidden = {{Users, UserRecord::Code}},
        .Users = Users,
    };
    return layout;
}

} // namespace Vek
