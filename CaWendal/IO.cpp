#include "CaWendal/IO.h"

#include <algorithm>

#include "Application/PanelImageGenerator.h"
#include "Application/PanelImageParser.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Native/Wendal/Application/Wendal.h"

namespace Vek {

namespace {

constexpr const char* Unit = "Vek.Hardware.CaWendal.IO";
using VfhPanelIO::Select;
using VfhPanelIO::SelectById;

// A user is on the panel by a code of its own; an ordinary one (1 to 16)
// also by its in-use byte, which not every writer sets (some leave it 0
// under a code). Left out of the model, the next write would take the code
// away. A remote configuration blanks the user records to zeros.
bool UserHeld(const TVfhImageReader& image, std::uint32_t n)
{
    using namespace VfhPanelImage;
    const VfhPanelImage::TPanelImageMap& map = VfhWendalImage::Map;
    if (n <= 16 && image.Get(map.Users.Field(n, UserRecord::InUse)) == 1) return true;
    const auto code = image.Bytes(map.Users.Field(n, UserRecord::Code));
    const auto all = [&](std::uint8_t v) {
        return std::all_of(code.begin(), code.end(), [&](std::uint8_t b) { return b == v; });
    };
    return !all(0xFF) && !all(0x00);
}

// A number within 1..count, or an assertion.
std::uint32_t Within(std::int32_t id, std::uint32_t count)
{
    VFH_PANEL_IO_CHECK(Unit, id >= 1 && std::uint32_t(id) <= count);
    return std::uint32_t(id);
}

class TGenerator {
public:
    TGenerator(TVfcStorageAbstractClient* client, TVfhWendal* panel, std::span<std::uint8_t> image)
        : FClient(client), FPanel(panel), FImage(image)
    {
    }

    void Run()
    {
        FOverPanel = VfhLoadDeviceImageBase(FPanel, VfhWendalImage::ResourceName,
                                 FImage.Bytes(VfhImageField::Set(0, VfhWendalImage::ImageSize)));
        const std::vector<std::uint8_t> base(FImage.Image().begin(), FImage.Image().end());
        WriteModuleRecords<TVfhWendalExpansionNorvath>(M.GsmSlots);
        WriteModuleRecords<TVfhWendalExpansionKalvet>(M.EthernetSlots);
        WriteZones();
        WriteOutputs();
        WriteUsers();
        WritePhoneNumbers();
        WriteGsmModules();
        WriteEthernet();
        WritePanel();
        VfhPanelIO::WriteEventsDelivery(FImage, M.Communicators.Record(1), FPanel->EventsDelivery,
                                        FPanel->TestPeriodGsm);
        // Users 1-16 are held by their byte, the special users keep their
        // records with or without a code, and user 21 is there by his code.
        if (FOverPanel)
            VfhNoteUserChanges(
                FPanel, base, FImage.Image(), M.Users, VfhPanelImage::UserRecord::Code, VfhPanelImage::UserRecord::InUse,
                16, [](std::uint32_t n) { return n >= std::uint32_t(TVfhWendalUser::Admin); }, {},
                [](std::uint32_t n) { return n == std::uint32_t(TVfhWendalUser::Last); });
    }

private:
    static constexpr const VfhPanelImage::TPanelImageMap& M = VfhWendalImage::Map;

    // The field as a new panel has it.
    void AsFactory(const TVfhImageField& field)
    {
        const auto from = TVfhImageReader(VfhWendalImage::FactoryImage()).Bytes(field);
        std::copy(from.begin(), from.end(), FImage.Bytes(field).begin());
    }

    template <class T>
    std::vector<T*> OfPanel()
    {
        return SelectById<T>(FClient, [&](T* m) { return m->Master == FPanel; });
    }

    // The built-in GSM/GPRS module keeps its presence and version bytes. A
    // slot the base holds a module in and the model lacks is written as a
    // new panel has it (absent).
    template <class T>
    void WriteModuleRecords(const TVfhImageTable& slots)
    {
        using namespace VfhPanelImage;
        const auto modules = OfPanel<T>();
        VFH_PANEL_IO_CHECK(Unit, modules.size() <= slots.Count);
        constexpr bool isGsm = std::is_same_v<T, TVfhWendalExpansionNorvath>;
        for (std::uint32_t n = isGsm ? 2 : 1; n <= slots.Count; ++n) {
            if (std::any_of(modules.begin(), modules.end(), [&](T* m) { return m->Id == std::int32_t(n); }) ||
                FImage.Get(slots.Field(n, ModuleRecord::Present)) != 1)
                continue;
            AsFactory(slots.Whole(n));
        }
        std::vector<std::pair<std::uint32_t, VfhPanelIO::TVfhModuleBytes>> written;
        for (T* module : modules) {
            VFH_PANEL_IO_CHECK(Unit, module->Id > 0);
            if (std::uint32_t(module->Id) > slots.Count) continue;
            const std::uint32_t n = std::uint32_t(module->Id);
            // The built-in communicator's serial is never read back: only a
            // typed one is written.
            if (std::is_same_v<T, TVfhWendalExpansionNorvath> && n == 1) {
                std::array<std::uint8_t, 6> serial{};
                if (ParseMacAddress(serial, module->Serial) == vfhMacParsed)
                    std::copy(serial.begin() + 1, serial.end(),
                              FImage.Bytes(slots.Field(n, ModuleRecord::Serial)).begin());
                continue;
            }
            // Slots the model lacks were cleared above, so the image still
            // shows what the panel holds in this one.
            if (FOverPanel) VfhNoteRecordFrom(FPanel, slots, n, module->Slot);
            const auto how = VfhPanelIO::ModuleBytesOf(FPanel, FOverPanel, module->ReportedBy,
                                                       FImage.Get(slots.Field(n, ModuleRecord::Present)) == 1);
            written.emplace_back(n, how);
            VfhPanelIO::WriteModuleSerial(FImage, slots.Field(n, ModuleRecord::Serial), module->Serial, how);
            VfhPanelIO::WriteModuleVersion(FImage, slots.Field(n, ModuleRecord::FirmwareVersion),
                                           module->FirmwareVersion, how);
            FImage.Set(slots.Field(n, ModuleRecord::Present), 1);
        }
        VfhPanelIO::DropSerialsGivenElsewhere(FImage, slots, VfhPanelImage::ModuleRecord::Serial, written);
    }

    void WriteZones()
    {
        using namespace VfhPanelImage;
        for (std::uint32_t n = 1; n <= VfhWendalImage::Zones; ++n) FImage.Set(M.Zones.Field(n, ZoneRecord::Type), 0);
        for (auto* zone : SelectById<TVfhWendalZone>(FClient, [&](auto* z) { return z->Device == FPanel; })) {
            const std::uint32_t n = Within(zone->Id, VfhWendalImage::Zones);
            FImage.Set(M.Zones.Field(n, ZoneRecord::Type), VfhWendalImage::ZoneTypeToCode(zone->ZoneType));
            VfhPanelIO::SetTextKept(FImage, M.ZoneNames.Field(n, NameField), zone->Name);
        }
    }

    void WriteOutputs()
    {
        using namespace VfhPanelImage;
        for (auto* output : SelectById<TVfhWendalOutput>(FClient, [&](auto* o) { return o->Device == FPanel; })) {
            const std::uint32_t n = Within(output->Id, VfhWendalImage::Outputs);
            // Several codes mean one reaction: over the panel's own image a
            // code that already means the output's reaction stays as the panel
            // gave it (the factory's codes are another panel's).
            const TVfhImageField code = M.Outputs.Field(n, OutputRecord::Code);
            if (!FOverPanel || VfhWendalImage::ReactionFromCode(std::uint8_t(FImage.Get(code))) != output->ReactionType)
                FImage.Set(code, VfhWendalImage::ReactionToCode(output->ReactionType));
            if (output->ReactionType != vfhWendalReactionIndication) {
                FImage.Set(M.Outputs.Field(n, OutputRecord::Duration), VfhPanelIO::Seconds(output->Duration));
                FImage.Set(M.Outputs.Field(n, OutputRecord::SignalType), output->SignalType);
                FImage.Put(M.Outputs.Field(n, OutputRecord::Inversed), output->Inversed);
                if (output->ReactionType == vfhWendalReactionZones) {
                    const auto zones = VfhPanelIO::ListedBits<TVfhWendalOutputReactionZone>(
                        FClient, output, &TVfhWendalOutputReactionZone::Output, &TVfhWendalOutputReactionZone::Zone);
                    VfhWriteListSet(FImage.Bytes(M.Outputs.Field(n, M.OutputZonesSet)), output->ReactionZonesType,
                                    zones);
                } else if (output->ReactionType == vfhWendalReactionTroubles) {
                    std::vector<std::uint32_t> troubles;
                    for (auto* r : Select<TVfhWendalOutputReactionTrouble>(
                             FClient, [&](auto* r) { return r->Output == output; }))
                        if (r->TroubleType < VfhWendalImage::TroubleBits.size())
                            troubles.push_back(VfhWendalImage::TroubleBits[r->TroubleType]);
                    VfhWriteListSet(FImage.Bytes(M.Outputs.Field(n, OutputRecord::TroublesSet)),
                                    output->ReactionTroublesType, troubles);
                }
            }
            VfhPanelIO::SetTextKept(FImage, M.OutputNames.Field(n, NameField), output->Name);
        }
    }

    void WriteUsers()
    {
        using namespace VfhPanelImage;
        // Whom the panel held when the configuration came from it, where its
        // base tells: a user the keypad deleted since is still the
        // configuration's, written in use for the weighing to name his
        // removal (kept by «Да») rather than take it unasked. Otherwise
        // whom the panel holds now.
        const std::vector<std::uint8_t>* known = FOverPanel ? VfhDeviceBase(FPanel) : nullptr;
        const bool fromBase = known && known->size() == FImage.Image().size() &&
                              VfhConnectedPanelMatch(FPanel) == vfhOriginSame;
        const TVfhImageReader was(fromBase ? std::span<const std::uint8_t>(*known)
                                           : std::span<const std::uint8_t>(FImage.Image()));
        std::vector<bool> held(17, false);
        for (std::uint32_t n = 1; n <= 16; ++n) {
            held[n] = was.Get(M.Users.Field(n, UserRecord::InUse)) == 1;
            FImage.Set(M.Users.Field(n, UserRecord::InUse), 0);
        }
        const auto users = Select<TVfhWendalUser>(FClient, [&](auto* u) { return u->Device == FPanel; });
        // A user the model lacks has a new panel's code and in-use byte: a
        // deleted user's code must not open the panel.
        for (std::uint32_t n = 1; n <= M.Users.Count; ++n)
            if (std::none_of(users.begin(), users.end(), [&](auto* u) { return u->Id == std::int32_t(n); })) {
                AsFactory(M.Users.Field(n, UserRecord::Code));
                AsFactory(M.Users.Field(n, UserRecord::InUse));
            }
        for (auto* user : users) {
            const std::uint32_t n = Within(user->Id, M.Users.Count);
            const bool coded = !user->Code.empty() && user->Code.front() != '*';
            const TVfhImageField field = M.Users.Field(n, UserRecord::Code);
            const TVfhHiddenCodeSource source = VfhPanelIO::HiddenCodeSource(*user, FPanel, FOverPanel, M.Users.Count);
            const std::uint32_t from = source.Record;
            VfhPanelIO::WriteUserCode(
                FImage, field, VfhPanelIO::CodeWritten(*user, FOverPanel, from),
                from ? TVfhImageReader(source.Image).Bytes(M.Users.Field(from, UserRecord::Code))
                     : std::span<const std::uint8_t>(),
                n < std::uint32_t(TVfhWendalUser::Admin) ? TVfhImageReader(VfhWendalImage::FactoryImage()).Bytes(field)
                                                         : std::span<const std::uint8_t>());
            // The byte a read takes an ordinary user by: set for a user given
            // a code, or one the panel held (where it was read, when it was
            // moved since); a user without a code (a file's) is not made on a
            // panel without it.
            // A code carried from the base was his there.
            if (n <= 16 && (coded || (from ? from <= 16 && (source.InBase || held[from]) : held[n])))
                FImage.Set(M.Users.Field(n, UserRecord::InUse), 1);
        }
    }

    template <class Write>
    void BothBlocks(Write&& write)
    {
        for (std::uint32_t block = 1; block <= M.Communicators.Count; ++block) write(M.Communicators.Record(block));
    }

    void WritePhoneNumbers()
    {
        namespace C = VfhPanelImage::CommunicatorBlock;
        // The model holds no call-back or SMS numbers: whatever image it is
        // written over, the panel is left with none it could call or obey.
        // Over the panel's image a call-back record's number bytes alone
        // mark it absent: its call-type byte stays as the panel gave it.
        BothBlocks([&](std::uint32_t block) {
            for (std::uint32_t n = 1; n <= C::CallbackNumbers.Count; ++n)
                FImage.Fill(FOverPanel ? C::CallbackNumbers.Field(n, C::CallbackNumber).At(block)
                                       : C::CallbackNumbers.Whole(n).At(block),
                            0xFF);
            FImage.Fill(VfhImageField::Set(block + C::GsmNumbers.Offset, C::GsmNumbers.Size()), 0xFF);
            FImage.Fill(VfhImageField::Set(block + C::SmsNumbers.Offset, C::SmsNumbers.Size()), 0xFF);
        });
        for (auto* number : Select<TVfhWendalPhoneNumberGsm>(FClient, [&](auto* p) { return p->Device == FPanel; })) {
            const std::uint32_t n = Within(number->Id, C::GsmNumbers.Count);
            BothBlocks([&](std::uint32_t block) {
                FImage.SetPhone(C::GsmNumbers.Field(n, C::Number8).At(block), number->Number);
                FImage.Put(C::GsmPriority(n).At(block), number->EnableAlarmMessagesPriority);
                FImage.Put(C::GsmSameOperator(n).At(block), number->SameOperator);
            });
        }
    }

    // Module k goes into block k and header bit k, where a read takes module k
    // from, whichever modules exist.
    void WriteGsmModules()
    {
        using namespace VfhPanelImage;
        for (const TVfhImageField& enabled : HeaderField::GsmEnabled) FImage.Put(enabled, false);
        const auto modules = OfPanel<TVfhWendalExpansionNorvath>();
        VFH_PANEL_IO_CHECK(Unit, modules.size() <= M.Communicators.Count);
        for (auto* module : modules) {
            if (module->Id < 1 || std::uint32_t(module->Id) > M.Communicators.Count) continue;
            const std::uint32_t k = std::uint32_t(module->Id);
            FImage.Put(HeaderField::GsmEnabled[k - 1], module->Enabled);
            VfhPanelIO::WriteGsmModuleBlock(FImage, M.Communicators.Record(k), *module);
        }
    }

    void WriteEthernet()
    {
        const auto modules = OfPanel<TVfhWendalExpansionKalvet>();
        auto* module = modules.empty() ? nullptr : modules.front();
        FImage.Put(VfhPanelImage::HeaderField::EthernetEnabled, module && module->Enabled);
        if (module) VfhPanelIO::WriteEthernetBlock(FImage, M.Ethernet.Offset, *module);
    }

    // Power check modes past the family's two leave the header bits alone.
    void WritePanel()
    {
        namespace H = VfhPanelImage::HeaderField;
        FImage.Set(H::Account, FPanel->Account);
        if (FPanel->PowerCheckMode <= 1) FImage.Set(H::PowerCheckMode, FPanel->PowerCheckMode);
    }

    TVfcStorageAbstractClient* FClient;
    TVfhWendal* FPanel;
    TVfhImageWriter FImage;
    // Written over the image last read from the panel, not the factory's.
    bool FOverPanel = false;
};

class TParser {
public:
    TParser(TVfcStorageAbstractClient* client, TVfhWendal* panel, std::span<const std::uint8_t> image)
        : C(client), P(panel), R(image)
    {
    }

    void Run()
    {
        ReadModules<TVfhWendalExpansionNorvath>(M.GsmSlots);
        ReadModules<TVfhWendalExpansionKalvet>(M.EthernetSlots);
        ReadZones();
        ReadOutputs();
        ReadUsers();
        ReadGsmNumbers();
        ReadGsmModules();
        if (auto* ethernet = First<TVfhWendalExpansionKalvet>())
            VfhPanelIO::ReadEthernetBlock(C, R, M.Ethernet.Offset, *ethernet);
        VfhPanelIO::ReadEventsDelivery(C, R, M.Communicators.Record(1), *P);
        C->UpdateInstance(P);
        namespace H = VfhPanelImage::HeaderField;
        P->Account = std::uint16_t(R.Get(H::Account));
        // Bit 2 of the field is not the family's: 2 reads as 0, 3 as 1.
        P->PowerCheckMode = std::uint8_t(R.Get(H::PowerCheckMode) & 1);
        C->UpdateInstance(P);
    }

private:
    static constexpr const VfhPanelImage::TPanelImageMap& M = VfhWendalImage::Map;

    template <class T>
    T* First()
    {
        const auto modules = Select<T>(C, [&](T* m) { return m->Master == P; });
        return modules.empty() ? nullptr : modules.front();
    }
    template <class T>
    T* ModuleOfNumber(std::int32_t id)
    {
        for (T* m : Select<T>(C, [&](T* m) { return m->Master == P && m->Id == id; })) return m;
        return nullptr;
    }
    template <class T>
    void DeleteOf(TVfhWendalOutput* output)
    {
        VfhDeleteAll(C, Select<T>(C, [&](T* r) { return r->Output == output; }));
    }

    // The built-in GSM/GPRS module is always there; its record is not its own.
    template <class T>
    void ReadModules(const TVfhImageTable& slots)
    {
        using namespace VfhPanelImage;
        constexpr bool isGsm = std::is_same_v<T, TVfhWendalExpansionNorvath>;
        VfhPanelIO::TVfhCaExpansionsGrowArrayT<T> existing;
        for (T* module : Select<T>(C, [&](T* m) { return m->Master == P; })) existing.Add(module);
        for (std::uint32_t n = 1; n <= slots.Count; ++n) {
            const bool builtIn = isGsm && n == 1;
            if (!builtIn && R.Get(slots.Field(n, ModuleRecord::Present)) != 1) continue;
            T* module = existing.ExtractById(std::int32_t(n));
            if (!module) module = TVfhWendalExpansion::Create<T>(C, P, std::int32_t(n));
            if (!builtIn) {
                const auto serial = R.Bytes(slots.Field(n, ModuleRecord::Serial));
                module->Serial = serial[0] == 0xFF ? std::string() : VfhPanelIO::SerialText("00:", serial);
                module->FirmwareVersion = std::uint16_t(R.Get(slots.Field(n, ModuleRecord::FirmwareVersion)));
                module->ReportedBy = VfhPanelIO::ReportingPanel(P);
            }
            C->UpdateInstance(module);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadZones()
    {
        using namespace VfhPanelImage;
        TVfhCaDeviceItemsGrowArray existing;
        for (auto* zone : Select<TVfhWendalZone>(C, [&](auto* z) { return z->Device == P; })) existing.Add(zone);
        for (std::uint32_t n = 1; n <= VfhWendalImage::Zones; ++n) {
            std::uint8_t type = 0;
            if (!VfhWendalImage::ZoneTypeFromCode(std::uint8_t(R.Get(M.Zones.Field(n, ZoneRecord::Type))), type))
                continue;
            const std::string name = R.GetText(M.ZoneNames.Field(n, NameField));
            if (auto* zone = static_cast<TVfhWendalZone*>(existing.ExtractById(std::int32_t(n)))) {
                zone->Name = name;
                zone->ZoneType = type;
                C->UpdateInstance(zone);
            } else {
                // A new zone given an empty name takes its default one; the
                // panel holds an empty name apart from that.
                auto* created = TVfhWendalZone::Create(C, type, std::int32_t(n), name, P);
                if (created->Name != name) {
                    created->Name = name;
                    C->UpdateInstance(created);
                }
            }
        }
        existing.DeleteRemaining(*C);
    }

    void ReadOutputs()
    {
        using namespace VfhPanelImage;
        TVfhCaDeviceItemsGrowArray existing;
        for (auto* output : Select<TVfhWendalOutput>(C, [&](auto* o) { return o->Device == P; })) existing.Add(output);
        const auto zones = Select<TVfhWendalZone>(C, [&](auto* z) { return z->Device == P; });
        for (std::uint32_t n = 1; n <= VfhWendalImage::Outputs; ++n) {
            auto* output = static_cast<TVfhWendalOutput*>(existing.ExtractById(std::int32_t(n)));
            VFH_PANEL_IO_CHECK(Unit, output != nullptr);
            output->Name = R.GetText(M.OutputNames.Field(n, NameField));
            output->SetReactionType(
                C, VfhWendalImage::ReactionFromCode(std::uint8_t(R.Get(M.Outputs.Field(n, OutputRecord::Code)))));
            if (output->ReactionType == vfhWendalReactionIndication) {
                DeleteOf<TVfhWendalOutputReactionTrouble>(output);
                DeleteOf<TVfhWendalOutputReactionZone>(output);
            } else {
                output->Duration = VfhPanelIO::SecondsOf(R.Get(M.Outputs.Field(n, OutputRecord::Duration)));
                output->SignalType = std::uint8_t(R.Get(M.Outputs.Field(n, OutputRecord::SignalType)));
                output->Inversed = R.Test(M.Outputs.Field(n, OutputRecord::Inversed));
                if (output->ReactionType == vfhWendalReactionZones) {
                    DeleteOf<TVfhWendalOutputReactionTrouble>(output);
                    ReadZoneList(output, n, zones);
                } else {
                    DeleteOf<TVfhWendalOutputReactionZone>(output);
                    ReadTroubleList(output, n);
                }
            }
            C->UpdateInstance(output);
        }
        existing.DeleteRemaining(*C);
    }

    static bool Listing(std::uint8_t kind) { return kind == vfhListOnlyListed || kind == vfhListAllButListed; }

    // The zone bits are the first four of the field and the trouble bits nine
    // scattered ones: the others are spare, and tell "Кроме тех, что в списке"
    // (written with them set) from "Только те, что в списке" (clear), so that
    // a read written back gives the panel the same bytes. Records follow the
    // bits of a listing kind alone: "Все" and "Исключить все" hold none, or a
    // later switch to a listing kind would start from stale items.
    void ReadZoneList(TVfhWendalOutput* output, std::uint32_t n, const std::vector<TVfhWendalZone*>& zones)
    {
        static constexpr std::uint8_t ZoneBits[VfhWendalImage::Zones] = {0, 1, 2, 3};
        const TVfhListSet list = VfhPanelIO::ReadListSetAt(R.Bytes(M.Outputs.Field(n, M.OutputZonesSet)), ZoneBits);
        output->SetReactionZonesType(C, list.Kind);
        if (!Listing(output->ReactionZonesType)) {
            DeleteOf<TVfhWendalOutputReactionZone>(output);
            return;
        }
        VfhPanelIO::ReconcileListed<TVfhWendalOutputReactionZone>(C, output, &TVfhWendalOutputReactionZone::Output,
                                                                  &TVfhWendalOutputReactionZone::Zone, zones, list);
    }

    void ReadTroubleList(TVfhWendalOutput* output, std::uint32_t n)
    {
        const TVfhListSet list = VfhPanelIO::ReadListSetAt(
            R.Bytes(M.Outputs.Field(n, VfhPanelImage::OutputRecord::TroublesSet)), VfhWendalImage::TroubleBits);
        output->SetReactionTroublesType(C, list.Kind);
        if (!Listing(output->ReactionTroublesType)) {
            DeleteOf<TVfhWendalOutputReactionTrouble>(output);
            return;
        }
        const auto records = Select<TVfhWendalOutputReactionTrouble>(C, [&](auto* r) { return r->Output == output; });
        for (std::uint8_t type = 0; type < VfhWendalTroubleTypeCount; ++type) {
            const bool listed = VfhPanelIO::HasBit(list, VfhWendalImage::TroubleBits[type]);
            std::vector<TVfhWendalOutputReactionTrouble*> present;
            for (auto* r : records)
                if (r->TroubleType == type) present.push_back(r);
            if (listed && present.empty())
                C->AddInstance(std::make_unique<TVfhWendalOutputReactionTrouble>(output, type));
            if (!listed) VfhDeleteAll(C, present);
        }
    }

    bool Held(std::uint32_t n) const { return UserHeld(R, n); }

    // Codes are write-only: a read shows only whether the user's record
    // holds one.
    std::string CodeShown(std::int32_t id) const
    {
        using namespace VfhPanelImage;
        if (id < 1 || std::uint32_t(id) > M.Users.Count) return "******";
        return VfhCodeShown(R.Bytes(M.Users.Field(std::uint32_t(id), UserRecord::Code)));
    }

    // A read shows the users the panel holds. The special users are always
    // there; an ordinary user (and user 21) the panel no longer holds (a
    // keypad deleted him) leaves the model, since the window gives him
    // neither a form nor a deletion: kept without a code, he would stand
    // for nothing on the panel.
    void ReadUsers()
    {
        using namespace VfhPanelImage;
        TVfhCaDeviceItemsGrowArray existing;
        std::vector<TVfhWendalUser*> gone;
        for (auto* user : Select<TVfhWendalUser>(C, [&](auto* u) { return u->Device == P; })) {
            if (!user->MayHaveNoCode() &&
                (user->Id < 1 || std::uint32_t(user->Id) > M.Users.Count || !Held(std::uint32_t(user->Id)))) {
                gone.push_back(user);
                continue;
            }
            user->Code = CodeShown(user->Id);
            C->UpdateInstance(user);
            existing.Add(user);
        }
        VfhDeleteAll(C, gone);
        for (std::uint32_t n = 1; n <= M.Users.Count; ++n) {
            if (existing.ExtractById(std::int32_t(n)) || !Held(n)) continue;
            auto* user = TVfhWendalUser::Create(C, std::int32_t(n), {}, P);
            user->Code = CodeShown(std::int32_t(n));
            C->UpdateInstance(user);
        }
    }

    void ReadGsmNumbers()
    {
        namespace B = VfhPanelImage::CommunicatorBlock;
        const std::uint32_t block = M.Communicators.Record(1);
        TVfhCaDeviceItemsGrowArray existing;
        for (auto* number : Select<TVfhWendalPhoneNumberGsm>(C, [&](auto* p) { return p->Device == P; }))
            existing.Add(number);
        for (std::uint32_t n = 1; n <= B::GsmNumbers.Count; ++n) {
            const std::string text = R.GetPhone(B::GsmNumbers.Field(n, B::Number8).At(block));
            if (text.empty()) continue;
            auto* number = static_cast<TVfhWendalPhoneNumberGsm*>(existing.ExtractById(std::int32_t(n)));
            if (!number)
                number = C->AddInstance(TVfhNativeDeviceItem::Create<TVfhWendalPhoneNumberGsm>(C, std::int32_t(n), P));
            number->Number = text;
            number->EnableAlarmMessagesPriority = R.Test(B::GsmPriority(n).At(block));
            number->SameOperator = R.Test(B::GsmSameOperator(n).At(block));
            C->UpdateInstance(number);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadGsmModules()
    {
        using namespace VfhPanelImage;
        for (std::uint32_t k = 1; k <= M.Communicators.Count; ++k) {
            auto* module = ModuleOfNumber<TVfhWendalExpansionNorvath>(std::int32_t(k));
            if (!module) continue;
            module->Enabled = R.Test(HeaderField::GsmEnabled[k - 1]);
            VfhPanelIO::ReadGsmModuleBlock(C, R, M.Communicators.Record(k), *module);
        }
    }

    TVfcStorageAbstractClient* C;
    TVfhWendal* P;
    TVfhImageReader R;
};

} // namespace

void TVfhCaWendalIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhWendal* panel,
                                                std::span<std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(Unit, client && panel && image.size() == VfhWendalImage::ImageSize);
    VFH_PANEL_IO_CHECK(Unit, client->State() != TVfcStorageAbstractClient::vfcClientPendingInvalid);
    TGenerator(client, panel, image).Run();
    const TVfhGeneration generation = VfhHiddenCodesGenerated<TVfhWendalUser>(client, panel, image);
    VfhRecordSlotsGenerated<TVfhWendalExpansion>(client, generation,
                                                 [&](auto* m) { return m->Master == panel ? m->Id : 0; });
}

void TVfhCaWendalIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhWendal* panel,
                                          std::span<const std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(Unit, client && panel);
    if (image.size() != VfhWendalImage::ImageSize) {
        LogMessage(2, "Wendal memory image of " + std::to_string(image.size()) + " bytes refused; " +
                          std::to_string(VfhWendalImage::ImageSize) + " expected");
        throw Exception("Невозможно выполнить команду");
    }
    TParser(client, panel, image).Run();
    VfhRememberDeviceImage(panel, image);
    VfhHiddenCodesRead<TVfhWendalUser>(client, panel);
    VfhRecordSlotsRead<TVfhWendalExpansion>(client, panel, [&](auto* m) { return m->Master == panel ? m->Id : 0; });
}

TVfhCaWendalIOJobSetSettings* TVfhCaWendalIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaWendalIOJobSetSettings>(controller);
}

std::vector<TObject*> TVfhCaWendalIOJobSetSettings::LeftOff() const
{
    // Over the image generated: a write that sent nothing (or kept a
    // record the panel changed) leaves them off all the same.
    const std::span<const std::uint8_t> image = GeneratedImage();
    auto* panel = FController ? static_cast<TVfhWendal*>(FController->Device()) : nullptr;
    TVfcStorageAbstractClient* client = FController ? FController->Client() : nullptr;
    if (!panel || !client || image.size() != VfhWendalImage::ImageSize) return {};
    // The window keeps an ordinary user (and user 21) without a code, as a
    // file or a renumbering brings him; the panel took no record of him, and
    // its next read will not show him: the technician hears whom he lost.
    const TVfhImageReader written(image);
    std::vector<TObject*> left;
    for (auto* user : SelectById<TVfhWendalUser>(client, [&](auto* u) { return u->Device == panel; }))
        if (!user->MayHaveNoCode() && user->Id >= 1 && std::uint32_t(user->Id) <= VfhWendalImage::Map.Users.Count &&
            !UserHeld(written, std::uint32_t(user->Id)))
            left.push_back(user);
    return left;
}

std::string TVfhCaWendalIOJobSetSettings::NotWritten() const
{
    TVfcStorageAbstractClient* client = FController ? FController->Client() : nullptr;
    std::string text;
    for (TObject* o : LeftOff()) {
        const auto* user = static_cast<const TVfhWendalUser*>(o);
        text += (text.empty() ? "" : ", ") + std::to_string(user->Id) + "\u00A0«" + VfhListedName(*client, *user) + "»";
    }
    return text.empty() ? text : "пользователи без PIN кода " + text;
}

void RegisterWendalIO()
{
    VfhRegisterMemoryMapResource(VfhWendalImage::ResourceName, &VfhWendalImage::BuildFactoryImage);
}

const TVfhPanelLayout& VfhWendalPanelLayout()
{
    // Users 1-16 are held by their byte, user 21 by his code, the special
    // users always, as the write's notes of users take them.
    static const TVfhPanelLayout layout = VfhPanelImage::PanelLayout(
        VfhWendalImage::Map,
        &VfhPanelImage::UserHeld<std::uint32_t(TVfhWendalUser::Admin - 1), std::uint32_t(TVfhWendalUser::Last)>);
    return layout;
}

} // namespace Vek
