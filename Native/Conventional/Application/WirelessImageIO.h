#pragma once
// What the radio panels' image generators and parsers share, over a family's
// traits (W) and its image layout (TImageLayout): the settings header, the
// users with their codes, rights, lists and phones, the call-back and GSM
// numbers, the expansion slots, key fob and zone records, the output records'
// common part, the communicator tail with event delivery, call controls and
// the firmware location. A family's generator and parser derive from
// TGeneratorT / TParserT and add what only its image has; the differences
// that are mere values (where a list lies, how it is read, which bit a
// protocol takes) are the layout's data.
//
// Included only by the image sources of radio families (it pulls in the
// radio layer's template bodies).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "Application/PanelImageIO.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Rtl/Url.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/FirmwareLocation.h"
#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Conventional/Application/PanelImage.h"
#include "Native/Conventional/Application/PanelLayoutWords.h"
#include "Native/Conventional/Application/WirelessImpl.h"

namespace Vek::VfhWirelessImage {

inline void WriteList(std::span<std::uint8_t> set, const TListCodec& codec, std::uint8_t kind,
                      std::span<const std::uint32_t> bits)
{
    if (codec.MeaningfulBits != 0) VfhWriteListSet(set, kind, bits);
    else VfhWriteListSet(set, codec.Shape, kind, bits);
}
inline TVfhListSet ReadList(std::span<const std::uint8_t> set, const TListCodec& codec)
{
    return codec.MeaningfulBits != 0 ? VfhReadListSet(set, codec.MeaningfulBits) : VfhReadListSet(set, codec.Shape);
}

// An output's number in the image: its Id, or for a radio device's output
// its number through all the panel's radio devices.
template <class W>
std::uint32_t OutputNumber(const TVfhNativeDeviceItem* output)
{
    return std::uint32_t(VfhWireless::LogicalId<W>(output));
}

// The lists an output record holds for a reaction type: those the model
// keeps for it (the family's OutputKept).
struct TOperands {
    bool Groups = false;
    bool Zones = false;
    bool Troubles = false;
};
template <class W>
TOperands OperandsOf(std::uint8_t reactionType) noexcept
{
    const std::uint8_t kept = W::OutputKept(reactionType);
    return {(kept & VfhMeta::vfhKeptGroups) != 0, (kept & VfhMeta::vfhKeptZones) != 0,
            (kept & VfhMeta::vfhKeptTroubles) != 0};
}

inline TVfcDuration Seconds(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Seconds); }
inline TVfcDuration Minutes(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Minutes); }
inline std::uint32_t SecondsOf(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Seconds)); }
inline std::uint32_t MinutesOf(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Minutes)); }

// A special user's name as the panel holds it, where its field holds text of
// the panel's page; empty where it holds none: an erased field, a control
// byte or one the page has no character for, or the user's caption written
// in another page, which this page would show as letters of its own (a
// panel whose page changed after its names were written reads "Админ." as
// "Àäìèí.").
inline std::string SpecialUserName(std::span<const std::uint8_t> field, int codePage, const std::string& caption)
{
    if (std::all_of(field.begin(), field.end(), [](std::uint8_t b) { return b == 0xFF; })) return {};
    const std::string bytes(field.begin(), std::find(field.begin(), field.end(), std::uint8_t(0)));
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x20 || b == 0x7F) return {};
        if (b >= 0x80 && DecodeCodePageText(codePage, std::string(1, c)).empty()) return {};
    }
    for (const int other : {1250, 1251, 1252})
        if (other != codePage && EncodeCodePageText(other, caption) == bytes) return {};
    return DecodeCodePageText(codePage, bytes);
}

// The caption of special user n (the first after the ordinary users).
template <class W>
std::string SpecialUserCaption(std::uint32_t n)
{
    const std::size_t special = std::min<std::size_t>(n - std::uint32_t(W::OrdinaryUsers) - 1,
                                                      std::size(VfhSpecialUserCaptions) - 1);
    return VfhSpecialUserCaptions[special];
}

// The name field a read showed as the special user's caption, to be given
// back as it was: the user still has that caption, and the bytes still hold
// no name of the page (its page may have changed since).
template <class User>
bool NameReadKept(const User& user, const std::string& caption, int codePage, std::size_t fieldSize)
{
    const std::vector<std::uint8_t>& field = user.NameRead;
    return !field.empty() && field.size() == fieldSize && user.Name == caption &&
           (field.front() == 0 || SpecialUserName(field, codePage, caption).empty());
}

// The first slot of the expansion table whose type and serial bytes are all
// FF; the table's count when none is.
inline std::uint32_t FindFreeSlot(const TImageLayout& layout, std::span<const std::uint8_t> image)
{
    const TVfhImageReader reader(image);
    for (std::uint32_t n = 1; n <= layout.Expansions.Count; ++n)
        if (reader.AllEqual(layout.Expansions.Field(n, ExpansionEntry::Key), 0xFF)) return n - 1;
    return layout.Expansions.Count;
}

// ---------------------------------------------------------------- generator

template <class W>
class TGeneratorT {
public:
    TGeneratorT(const TImageLayout& layout, TVfcStorageAbstractClient* client, typename W::Panel* panel,
                std::span<std::uint8_t> image)
        : L(layout), C(client), P(panel), Wr(image), CodePage(CodePageByIndex(panel->CodePage))
    {
    }

protected:
    using Panel = typename W::Panel;

    void Check(bool condition) const { VFH_PANEL_IO_CHECK(L.Unit, condition); }
    template <class T>
    std::vector<T*> OfPanel()
    {
        return VfhPanelIO::Select<T>(C, [&](T* t) { return t->Device == P; });
    }
    template <class T>
    std::vector<T*> ManagedById()
    {
        return VfhPanelIO::SelectById<T>(C, [&](T* t) { return t->GetManagedBy() == P; });
    }
    template <class T>
    std::vector<T*> ExpansionsById()
    {
        return VfhPanelIO::SelectById<T>(C, [&](T* t) { return t->Master == P; });
    }
    // Every object's number lies in 1..count of its table.
    template <class T, class NumberOf>
    void CheckWithin(const std::vector<T*>& objects, std::uint32_t count, NumberOf numberOf)
    {
        for (T* object : objects) {
            const auto n = std::int64_t(numberOf(object));
            Check(n >= 1 && n <= std::int64_t(count));
        }
    }
    template <class T>
    void CheckIds(const std::vector<T*>& objects, std::uint32_t count)
    {
        CheckWithin(objects, count, [](T* t) { return t->Id; });
    }
    // The numbers shared by every radio family: users, phone numbers, key fobs.
    void CheckSharedNumbers()
    {
        CheckIds(OfPanel<typename W::User>(), L.Users.Count);
        CheckIds(OfPanel<typename W::PhoneNumberCallback>(), L.CallbackNumbers().Count);
        CheckIds(OfPanel<typename W::PhoneNumberGsm>(), L.GsmNumbers().Count);
        CheckIds(ExpansionsById<typename W::Pendant>(), L.Fobs.Count);
        // The kinds' capacities may add up to more than the table holds.
        Check(VfhWirelessExpansionsOf<W>(C, P).size() <= L.Expansions.Count);
    }

    // The outputs of the panel and of its radio devices.
    std::vector<typename W::Output*> PanelOutputs()
    {
        return VfhPanelIO::Select<typename W::Output>(C, [&](typename W::Output* o) { return o->GetManagedBy() == P; });
    }
    // The numbers of a panel whose radio sensors are bound to zones.
    void CheckZoneSensorNumbers(const TVfhImageTable& groups, const TVfhImageTable& keypads)
    {
        CheckSharedNumbers();
        CheckIds(OfPanel<typename W::Group>(), groups.Count);
        CheckIds(ManagedById<typename W::Zone>(), L.Zones.Count);
        CheckWithin(PanelOutputs(), L.Outputs.Count, [](typename W::Output* o) { return OutputNumber<W>(o); });
        CheckIds(ExpansionsById<typename W::Keyboard>(), keypads.Count);
        CheckIds(ExpansionsById<typename W::Transmitter>(), W::Transmitters);
        CheckIds(ExpansionsById<typename W::SensorWireless>(), L.GenericSensors.Count);
    }
    // Its groups, its zones by number and the outputs by through-number.
    void WritePanelItems(const TVfhImageTable& groups, const TVfhImageTable& groupNames,
                         const TVfhImageField& mastersSet)
    {
        for (auto* group : OfPanel<typename W::Group>()) WriteGroup(group, groups, groupNames, mastersSet);
        for (auto* zone : ManagedById<typename W::Zone>()) WriteZone(zone, L.Zones, L.ZoneNames);
        for (auto* output : PanelOutputs()) WriteOutput(output, OutputNumber<W>(output), L.Outputs, L.OutputNames);
    }
    void WriteRepeaters()
    {
        for (auto* repeater : ExpansionsById<typename W::Transmitter>()) WriteEntry(repeater);
    }

    // The cleared image with the users' template, the numbers' F digits and
    // the free expansion slots.
    void Preset()
    {
        Wr.Fill(VfhImageField::Set(0, L.Size), 0);
        for (std::uint32_t n = 1; n <= L.Users.Count; ++n) {
            auto record = Wr.Bytes(L.Users.Whole(n));
            std::copy(L.UserTemplate.begin(), L.UserTemplate.end(), record.begin());
        }
        for (const TVfhImageTable& numbers : {L.GsmNumbers(), L.UserPhones(), L.CallbackNumbers()})
            for (std::uint32_t n = 1; n <= numbers.Count; ++n) Wr.Fill(numbers.Whole(n), 0xFF);
        for (std::uint32_t n = 1; n <= L.Expansions.Count; ++n) {
            auto slot = Wr.Bytes(L.Expansions.Whole(n));
            std::copy(std::begin(ExpansionEntry::Free), std::end(ExpansionEntry::Free), slot.begin());
        }
    }

    // A group's record and name; the masters set holds the bits of the
    // groups linked over it.
    void WriteGroup(typename W::Group* group, const TVfhImageTable& groups, const TVfhImageTable& names,
                    const TVfhImageField& mastersSet)
    {
        namespace GroupRecord = VfhPanelImage::GroupRecord;
        const auto n = std::uint32_t(group->Id);
        Wr.Set(groups.Field(n, GroupRecord::Account), group->Account);
        Wr.Set(groups.Field(n, GroupRecord::EnterTimeout), SecondsOf(group->EnterTimeout));
        Wr.Set(groups.Field(n, GroupRecord::ExitTimeout), SecondsOf(group->ExitTimeout));
        Wr.Set(groups.Field(n, GroupRecord::FireDelayedZoneTimeout), SecondsOf(group->FireDelayedZoneTimeout));
        auto masters = Wr.Bytes(groups.Field(n, mastersSet));
        using Link = typename W::GroupsLinkage;
        for (auto* link : VfhPanelIO::Select<Link>(C, [&](Link* l) { return l->Slave == group && l->Master; }))
            if (link->Master->Id >= 1 && std::size_t(link->Master->Id) <= 8 * masters.size())
                WriteBit(masters, std::size_t(link->Master->Id - 1), true);
        Wr.SetName(names.Field(n, L.NameField), group->Name, CodePage);
    }

    void WriteZone(typename W::Zone* zone, const TVfhImageTable& zones, const TVfhImageTable& names)
    {
        namespace ZoneRecord = VfhPanelImage::ZoneRecord;
        const auto n = std::uint32_t(zone->Id);
        Wr.Set(zones.Field(n, ZoneRecord::Type), VfhPanelImage::ZoneTypeToCode(zone->ZoneType));
        VfhPanelIO::WriteZoneAttributes<W>(Wr, zones, n, zone->Attributes);
        Wr.Set(zones.Field(n, ZoneRecord::Group), zone->Group ? std::uint32_t(zone->Group->Id - 1) : 0);
        Wr.SetName(names.Field(n, L.NameField), zone->Name, CodePage);
    }

    void WriteOutput(typename W::Output* output, std::uint32_t n, const TVfhImageTable& outputs,
                     const TVfhImageTable& names)
    {
        const bool onSensor = output->Device && output->Device->InheritsFrom(W::SensorWireless::StaticClassInfo());
        Wr.Set(outputs.Field(n, OutputRecord::ReactionCode), ReactionToCode(output->ReactionType));
        Wr.Put(outputs.Field(n, OutputRecord::SignalType), !onSensor && output->SignalType != 0);
        Wr.Put(outputs.Field(n, OutputRecord::Inversed), output->Inversed);
        Wr.Put(outputs.Field(n, OutputRecord::AllowUserEditing), output->AllowUserEditing);
        Wr.Set(outputs.Field(n, OutputRecord::Duration), SecondsOf(output->Duration));
        const TOperands operands = OperandsOf<W>(output->ReactionType);
        using G = typename W::OutputReactionGroup;
        using Z = typename W::OutputReactionZone;
        using T = typename W::OutputReactionTrouble;
        if (operands.Groups)
            WriteList(Wr.Bytes(outputs.Field(n, L.OutputGroupsSet)), L.OutputGroups, output->ReactionGroupsType,
                      VfhPanelIO::ListedBits<G>(C, output, &G::Output, &G::Group));
        if (operands.Zones)
            WriteList(Wr.Bytes(outputs.Field(n, L.OutputZonesSet)), L.OutputZones, output->ReactionZonesType,
                      VfhPanelIO::ListedBits<Z>(C, output, &Z::Output, &Z::Zone));
        if (operands.Troubles) {
            std::vector<std::uint32_t> bits;
            for (T* r : VfhPanelIO::SelectOwned<T>(C, output, &T::Output))
                if (r->TroubleType < TroubleBits.size()) bits.push_back(TroubleBits[r->TroubleType]);
            WriteList(Wr.Bytes(outputs.Field(n, OutputRecord::TroublesSet)), L.OutputTroubles,
                      output->ReactionTroublesType, bits);
        }
        Wr.SetName(names.Field(n, L.NameField), output->Name, CodePage);
    }

    void WriteUsers()
    {
        std::vector<bool> written(L.Users.Count + 1, false);
        for (auto* user : OfPanel<typename W::User>()) {
            WriteUser(user);
            written[std::size_t(user->Id)] = true;
        }
        // A read always gives the special users: a slot the configuration
        // lacks is written as a new configuration holds it but with no code,
        // so that neither the code the technician removed nor a well-known
        // default one is active on the panel, and a read asks for one.
        for (std::uint32_t n = std::uint32_t(W::OrdinaryUsers) + 1; n <= L.Users.Count; ++n) {
            if (written[n]) continue;
            typename W::User absent(nullptr, P, std::int32_t(n), std::string());
            absent.InitializeDefaults(nullptr);
            absent.Code.clear();
            WriteUser(&absent);
        }
    }

    void WriteUser(typename W::User* user)
    {
        const auto n = std::uint32_t(user->Id);
        std::string card = user->CardCode;
        // The device keeps upper-case digits only; the editor also takes a to f.
        for (char& c : card) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        Wr.SetCode(L.Users.Field(n, UserRecord::CardCode), card);
        Wr.SetCode(L.Users.Field(n, UserRecord::Code), user->Code);
        Wr.Set(L.Users.Field(n, UserRecord::InUse), 1);
        const bool rights[] = {user->AllowArm,
                               user->AllowDisarm,
                               user->AllowZonesBypass,
                               user->AllowCommandMode,
                               user->AllowBurglaryAlarmCancel,
                               user->AllowFireAlarmCancel,
                               user->AllowSystemAlarmCancel};
        for (std::uint8_t bit = 0; bit < 7; ++bit) Wr.Put(L.Users.Field(n, VfhImageField::Bit(9, bit)), rights[bit]);
        Wr.Set(L.Users.Field(n, UserRecord::RemoteRights), 0x07);
        using UG = typename W::UserGroupControl;
        using UO = typename W::UserOutputControl;
        WriteList(Wr.Bytes(L.Users.Field(n, L.UserGroupsSet)), L.UserGroups, user->GroupsControlType,
                  VfhPanelIO::ListedBits<UG>(C, user, &UG::User, &UG::Group));
        std::vector<std::uint32_t> outputs;
        for (UO* r : VfhPanelIO::SelectOwned<UO>(C, user, &UO::User))
            if (r->Output && OutputNumber<W>(r->Output) >= 1) outputs.push_back(OutputNumber<W>(r->Output) - 1);
        WriteList(Wr.Bytes(L.Users.Field(n, L.UserOutputsSet)), L.UserOutputs, user->OutputsControlType, outputs);
        const TVfhImageTable phones = L.UserPhones();
        if (n <= phones.Count && user->PhoneNumber) {
            const auto* phone = user->PhoneNumber;
            Wr.SetPhone(VfhImageField::Phone(phones.Record(n), phones.RecordSize), phone->Number);
            const bool flags[] = {phone->SendEventsAlarmRestore, phone->SendEventsArmDisarm,
                                  phone->SendEventsSystem,       phone->AlarmCallBreak,
                                  phone->SmsArmAllowed,          phone->SmsDisarmAllowed,
                                  phone->SmsManagementAllowed,   phone->SmsGetStateAllowed};
            for (std::uint8_t bit = 0; bit < 8; ++bit)
                Wr.Put(Header::UserPhoneFlags.Field(n, VfhImageField::Bit(0, bit)), flags[bit]);
        }
        // A special user's name is its caption, which no one can retype: where
        // the code page cannot hold it the field stays empty, so that a read
        // keeps the caption rather than the blanks the page would leave of it.
        const bool held = user->Id <= W::OrdinaryUsers || TVfhEditorCodePageText::NotHeld(user->Name, CodePage).empty();
        const TVfhImageField name = L.UserNames.Field(n, L.NameField);
        const std::span<std::uint8_t> bytes = Wr.Bytes(name);
        if (user->Id > W::OrdinaryUsers && NameReadKept(*user, SpecialUserCaption<W>(n), CodePage, bytes.size()))
            std::copy(user->NameRead.begin(), user->NameRead.end(), bytes.begin());
        else
            Wr.SetName(name, held ? user->Name : std::string(), CodePage);
    }

    void WriteCallbackNumbers()
    {
        const TVfhImageTable numbers = L.CallbackNumbers();
        for (auto* number : OfPanel<typename W::PhoneNumberCallback>()) {
            const auto n = std::uint32_t(number->Id);
            const std::string& text = number->Number;
            // The device keeps the last ten digits.
            const std::string last = text.size() > 10 ? text.substr(text.size() - 10) : text;
            Wr.SetPhone(VfhImageField::Phone(numbers.Record(n), 5), last);
            Wr.Set(numbers.Field(n, VfhImageField::Bits(5, 0, 4)), VfhPanelImage::CallTypeToCode(number->CallType));
        }
    }

    void WriteGsmNumbers()
    {
        const TVfhImageTable numbers = L.GsmNumbers();
        const TVfhImageField flags = L.InTail(Tail::GsmNumberFlags);
        for (auto* number : OfPanel<typename W::PhoneNumberGsm>()) {
            const auto n = std::uint32_t(number->Id);
            Wr.SetPhone(VfhImageField::Phone(numbers.Record(n), numbers.RecordSize), number->Number);
            Wr.Put(VfhImageField::Bit(flags.Offset, 4 * (n - 1)), number->EnableAlarmMessagesPriority);
            Wr.Put(VfhImageField::Bit(flags.Offset, 4 * (n - 1) + 1), number->SameOperator);
        }
    }

    // The slot of a radio device, taken from the free ones; its index.
    std::uint32_t WriteEntry(typename W::Expansion* device)
    {
        const std::uint32_t index = FindFreeSlot(L, Wr.Image());
        Check(index < L.Expansions.Count);
        const std::uint32_t n = index + 1;
        Wr.Set(L.Expansions.Field(n, ExpansionEntry::TypeCode), device->TypeId & 0xFF);
        std::array<std::uint8_t, 6> serial{};
        if (ParseMacAddress(serial, device->Serial) == vfhMacParsed) {
            auto bytes = Wr.Bytes(L.Expansions.Field(n, ExpansionEntry::Serial));
            std::copy(serial.begin() + 3, serial.end(), bytes.begin());
        }
        Wr.Set(L.Expansions.Field(n, ExpansionEntry::FirmwareVersion), device->FirmwareVersion);
        Wr.Set(L.Expansions.Field(n, ExpansionEntry::Number), std::uint32_t(device->Id - 1));
        return index;
    }

    void WriteKeypadBits(typename W::Keyboard* keypad, const TVfhImageTable& keypads)
    {
        const auto n = std::uint32_t(keypad->Id);
        Wr.Put(keypads.Field(n, KeypadRecord::ConnectionControlEnabled), keypad->ConnectionControlEnabled);
        Wr.Put(keypads.Field(n, KeypadRecord::ExitBuzzerEnabled), keypad->ExitBuzzerEnabled);
        Wr.Put(keypads.Field(n, KeypadRecord::AlarmBuzzerEnabled), keypad->AlarmBuzzerEnabled);
        if (keypad->InheritsFrom(W::KeyboardCorvand::StaticClassInfo())) {
            auto* corvand = static_cast<typename W::KeyboardCorvand*>(keypad);
            Wr.Put(Header::ButtonPanicEnabled, corvand->ButtonPanicEnabled);
            Wr.Put(Header::ButtonFireEnabled, corvand->ButtonFireEnabled);
        }
    }

    // Keypads serving a list of groups, by number: slot, switches, the list
    // and the indication time. (Families whose keypads have group lists.)
    void WriteKeypadsWithGroupLists(const TVfhImageTable& keypads, const TVfhImageField& groupsSet,
                                    const TListCodec& groups, const TVfhImageField& indicationTimeout)
    {
        using KG = typename W::KeyboardGroup;
        for (auto* keypad : ExpansionsById<typename W::Keyboard>()) {
            WriteEntry(keypad);
            const auto n = std::uint32_t(keypad->Id);
            WriteKeypadBits(keypad, keypads);
            WriteList(Wr.Bytes(keypads.Field(n, groupsSet)), groups, keypad->GroupsAssignmentType,
                      VfhPanelIO::ListedBits<KG>(C, keypad, &KG::Keyboard, &KG::Group));
            Wr.Set(keypads.Field(n, indicationTimeout), SecondsOf(keypad->IndicationTimeout));
        }
    }

    // Key fobs by number, each with its slot and buttons 1 to 4. (The store's
    // own order follows where objects happen to lie in memory: a model read
    // back would take other slots.)
    void WriteFobs()
    {
        using Button = typename W::PendantButton;
        for (auto* fob : ExpansionsById<typename W::Pendant>()) {
            WriteEntry(fob);
            const auto n = std::uint32_t(fob->Id);
            for (auto* button : VfhPanelIO::Select<Button>(C, [&](Button* b) {
                     return b->Device == fob && b->Id >= 1 && b->Id <= W::Pendant::ButtonCount;
                 })) {
                const auto b = std::uint32_t(button->Id);
                Wr.Set(L.Fobs.Field(n, FobRecord::Action(b)), button->Action);
                std::uint32_t source = button->Action == VfhActionAlarmCancel ? L.FobNoSource : 0;
                if (auto* item = button->ActionSource) {
                    const std::uint32_t number =
                        item->InheritsFrom(W::Output::StaticClassInfo()) ? OutputNumber<W>(item)
                                                                         : std::uint32_t(item->Id);
                    source = number - 1;
                }
                Wr.Set(L.Fobs.Field(n, FobRecord::Source(b)), source);
            }
        }
    }

    // Radio sensors bound to a zone, by number: the generic ones, then those
    // with outputs (the valve and arm-confirmation sensors), each with its
    // slot and its record. (Families whose sensors are bound to a zone.)
    void WriteZoneSensors()
    {
        for (auto* sensor : ExpansionsById<typename W::SensorGeneric>()) {
            WriteEntry(sensor);
            WriteSensorZone(L.GenericSensors, sensor);
        }
        WriteOutputSensors<typename W::SensorValve>();
        WriteOutputSensors<typename W::SensorArmConfirmation>();
    }

    void WriteCommunicator()
    {
        const auto* gsm = P->CommunicatorGsm;
        Check(gsm && gsm->Sim1 && gsm->Sim2);
        const std::uint32_t mask = L.ArmConfirmationBytes();
        Wr.Put(Header::GsmEnabled, gsm->Enabled);
        Wr.Put(L.InTail(Tail::Sim1Enabled), gsm->Sim1->Enabled);
        Wr.Put(L.InTail(Tail::Sim2Enabled), gsm->Sim2->Enabled);
        Wr.Put(L.InTail(Tail::Sim1GprsAllowed), gsm->Sim1->GprsAllowed);
        Wr.Put(L.InTail(Tail::Sim2GprsAllowed), gsm->Sim2->GprsAllowed);
        Wr.Put(L.InTail(Tail::ReturningToPreviousSim), gsm->ReturningToPreviousSim);
        Wr.Put(L.InTail(Tail::SendHeartBeatBeforeEvent), gsm->SendHeartBeatBeforeEvent);
        Wr.Put(L.InTail(Tail::HeartBeatSendingType), gsm->HeartBeatSendingType == 1);
        Wr.Put(L.InTail(Tail::InternetProtocol), gsm->InternetProtocol == 1);
        Wr.Set(L.InTail(Tail::Server1Port), gsm->Server1Port);
        Wr.Set(L.InTail(Tail::ServerAddress1), std::uint32_t(gsm->ServerAddress1));
        Wr.SetText(L.InTail(Tail::ServerName1), gsm->ServerName1);
        Wr.Set(L.InTail(Tail::Server2Port), gsm->Server2Port);
        Wr.Set(L.InTail(Tail::ServerAddress2), std::uint32_t(gsm->ServerAddress2));
        Wr.SetText(L.InTail(Tail::ServerName2), gsm->ServerName2);
        Wr.Set(L.InTail(Tail::CloudServerPort), gsm->CloudServerPort);
        Wr.Set(L.InTail(Tail::CloudServerAddress), std::uint32_t(gsm->CloudServerAddress));
        Wr.SetText(L.InTail(Tail::CloudServerName), gsm->CloudServerName);
        Wr.Set(L.InTail(Tail::TestPeriodGprs), SecondsOf(gsm->TestPeriodGprs));
        Wr.Set(L.InTail(Tail::WaitTimeout), SecondsOf(gsm->WaitTimeout));
        WriteSim(gsm->Sim1, Tail::Sim1AccessPoint, Tail::Sim1Login, Tail::Sim1LoginRest(mask), Tail::Sim1Password,
                 Tail::Sim1PasswordRest(mask));
        WriteSim(gsm->Sim2, Tail::Sim2AccessPoint, Tail::Sim2Login, Tail::Sim2LoginRest(mask), Tail::Sim2Password,
                 Tail::Sim2PasswordRest(mask));
    }

    void WriteSettings()
    {
        Wr.Put(Header::SystemEventCounterEnabled, P->SystemEventCounterEnabled);
        Wr.Put(Header::RestoreEventsOnAlarmCancelEnabled, P->RestoreEventsOnAlarmCancelEnabled);
        Wr.Put(Header::ArmConfirmationType, P->ArmConfirmationType == 1);
        Wr.Put(Header::NearAlarmEventEnabled, P->NearAlarmEventEnabled);
        Wr.Put(Header::BellControl, P->BellControl);
        if (L.InputTerminalResistance)
            Wr.Put(Header::InputTerminalResistanceType, P->InputTerminalResistanceType == 1);
        Wr.Put(Header::FullExitTimeout, P->FullExitTimeout);
        Wr.Put(Header::TestAlarmConfirmationType, P->TestAlarmConfirmationType == 1);
        Wr.Put(Header::SmsEnabled, P->SmsEnabled);
        Wr.Put(Header::SmsDisarmProtected, P->SmsDisarmProtected);
        Wr.Put(Header::RearmAfterRemoteControlDisarm, P->RearmAfterRemoteControlDisarm);
        Wr.Set(Header::Account, P->Account);
        Wr.Set(Header::EventOverflowCounter, std::uint32_t(P->EventOverflowCounter));
        Wr.Put(Header::FastExitAllowed, P->FastExitAllowed);
        Wr.Set(Header::PowerCheckMode, P->PowerCheckMode == 1 ? 1u : P->PowerCheckMode == 2 ? 2u : 0u);
        Wr.Put(Header::CancelAlarmAutomatically, P->CancelAlarmAutomatically);
        Wr.Set(Header::SmsLanguage, P->SmsLanguage);
        Wr.Set(Header::Ac220LossTimeout, MinutesOf(P->Ac220LossTimeout));
        // Tens of minutes, rounded half to even.
        Wr.Set(Header::SystemEventCounterResetTime,
               std::uint32_t(std::lrint(double(MinutesOf(P->SystemEventCounterResetTime)) / 10.0)));
        Wr.Set(Header::TestAlarmTimeout, SecondsOf(P->TestAlarmTimeout));
        Wr.Set(Header::AlarmEventCounterResetTime, MinutesOf(P->AlarmEventCounterResetTime));
        Wr.SetCode(Header::RemoteUserCode, P->RemoteUserCode);
        Wr.Set(Header::SensorTroublesSendDelay, MinutesOf(P->SensorTroublesSendDelay));
        Wr.Set(Header::KeyboardAlarmSoundDuration, SecondsOf(P->KeyboardAlarmSoundDuration));
        Wr.Set(L.InTail(L.CodePage), std::uint32_t(CodePage));
    }

    void WriteCalls()
    {
        Wr.Set(L.InTail(Tail::TriggerOutputByCall),
               P->TriggerOutputByCall ? OutputNumber<W>(P->TriggerOutputByCall) : 0xFFu);
        Wr.Set(L.InTail(Tail::ArmGroupByCall), P->ArmGroupByCall ? std::uint32_t(P->ArmGroupByCall->Id) : 0xFFu);
        Wr.Set(L.InTail(Tail::SmsDailyLimit), std::uint32_t(P->SmsDailyLimit));
        if (P->ArmConfirmationOutput) {
            const std::uint32_t number = OutputNumber<W>(P->ArmConfirmationOutput);
            if (number >= 1 && number <= L.ArmConfirmationBits)
                WriteBit(Wr.Bytes(L.InTail(Tail::ArmConfirmationOutputsSet(L.ArmConfirmationBytes()))), number - 1,
                         true);
        }
    }

    void WriteDelivery()
    {
        const auto* delivery = P->EventsDelivery;
        Check(delivery != nullptr);
        auto word = [&](bool finished, bool started, std::uint8_t protocol) {
            std::uint32_t value = 0;
            if (finished) value |= 1u << DeliveryFinishedBySms;
            if (started) value |= 1u << DeliveryStartedWithSms;
            for (const TProtocolBit& p : L.Protocols)
                if (p.Protocol == protocol) value |= 1u << p.Bit;
            return value;
        };
        Wr.Set(L.InTail(Tail::AlarmDelivery), word(delivery->AlarmEventFinishedBySms,
                                                   delivery->AlarmEventStartedWithSms, delivery->AlarmProtocol));
        Wr.Set(L.InTail(Tail::NonAlarmDelivery), word(delivery->NonAlarmEventFinishedBySms, false,
                                                      delivery->NonAlarmProtocol));
        const std::uint32_t minutes = MinutesOf(P->TestPeriodGsm);
        Wr.Set(L.InTail(Tail::TestPeriodGsmHours), minutes / 60);
        Wr.Set(L.InTail(Tail::TestPeriodGsmMinutes), minutes % 60);
    }

    // The address's six parts, each ended by a 0 byte; a text that is no
    // address leaves the field zero. Panels that look for new firmware also
    // keep the period.
    void WriteFirmwareLocation()
    {
        TVfcUrl url;
        if (TVfcUrl::Parse(P->FirmwareUpdateUrl, url)) {
            // Six parts a 0 byte apart are no one text ending at its first 0:
            // written as the bytes they take, a change in any part counts
            // (the write's weighing compares a text up to its first 0), and
            // the panel's bytes after the last are none of the address's.
            const TVfhImageField field = L.InTail(Tail::FirmwareLocation);
            std::vector<std::uint8_t> bytes(field.Width, 0);
            const std::size_t written = WriteText(VfhFirmwareLocation::Text(url), bytes);
            std::ranges::copy(std::span(bytes).first(written),
                              Wr.Bytes(VfhImageField::Set(field.Offset, std::uint32_t(written))).begin());
        }
        Wr.Fill(L.InTail(Tail::FirmwareReserved), 0);
        if constexpr (requires { W::FirmwareUpdateCheck; })
            if constexpr (W::FirmwareUpdateCheck)
                Wr.Set(L.InTail(Tail::FirmwareCheckPeriod), MinutesOf(P->FirmwareUpdateCheckPeriod));
    }

    const TImageLayout& L;
    TVfcStorageAbstractClient* C;
    Panel* P;
    TVfhImageWriter Wr;
    int CodePage;

private:
    // A sensor without a zone (a model that missed its editor) is written
    // with none rather than as zone 1.
    void WriteSensorZone(const TVfhImageTable& records, typename W::SensorWireless* sensor)
    {
        const auto* zone = sensor->Zone;
        const bool bound = zone && zone->Id >= 1 && std::uint32_t(zone->Id) <= L.Zones.Count;
        Wr.Set(records.Field(std::uint32_t(sensor->Id), SensorRecord::Zone),
               bound ? std::uint32_t(zone->Id - 1) : SensorRecord::NoZone);
    }

    template <class Sensor>
    void WriteOutputSensors()
    {
        using Output = typename W::Output;
        for (auto* sensor : ExpansionsById<Sensor>()) {
            WriteEntry(sensor);
            WriteSensorZone(L.OutputSensors, sensor);
            for (auto* output : VfhPanelIO::Select<Output>(C, [&](Output* o) {
                     return o->Device == sensor && o->Id >= 1 && o->Id <= W::OutputsPerDevice;
                 }))
                Wr.Set(L.OutputSensors.Field(std::uint32_t(sensor->Id),
                                             SensorRecord::Output(std::uint32_t(output->Id))),
                       OutputNumber<W>(output) - 1);
        }
    }

    void WriteSim(const typename W::Sim* sim, const TVfhImageField& accessPoint, const TVfhImageField& login,
                  const TVfhImageField& loginRest, const TVfhImageField& password, const TVfhImageField& passwordRest)
    {
        Wr.SetText(L.InTail(accessPoint), sim->AccessPoint);
        Wr.SetTextSplit(L.InTail(login), L.InTail(loginRest), sim->Login);
        Wr.SetTextSplit(L.InTail(password), L.InTail(passwordRest), sim->Password);
    }
};

// A family's ordinary users (held by their byte) and its special ones.
template <class W>
struct TUsersOf {
    static constexpr std::uint32_t Ordinary = std::uint32_t(W::OrdinaryUsers);
    static bool Special(std::uint32_t n) { return n > Ordinary; }
};
template <class W>
TUsersOf<W> UsersOf(const TGeneratorT<W>*);

// A family generator's one road in: a missing client or panel, an image not
// the family's size or a store pending invalid refused before a byte is
// written.
template <class Generator, class Panel>
void Generate(const TImageLayout& layout, TVfcStorageAbstractClient* client, Panel* panel,
              std::span<std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(layout.Unit, client && panel && image.size() == layout.Size);
    VFH_PANEL_IO_CHECK(layout.Unit, client->State() != TVfcStorageAbstractClient::vfcClientPendingInvalid);
    Generator(client, panel, image).Run();
    // The image holds every byte the panel keeps: what it takes from the
    // users the panel holds now (read for the write) is all the write asks.
    using Users = decltype(UsersOf(static_cast<const Generator*>(nullptr)));
    VfhNoteWholeImageUsers(panel, image, layout.Users, UserRecord::Code, UserRecord::InUse, Users::Ordinary,
                           &Users::Special, [&layout](std::span<const std::uint8_t> base, std::uint32_t n) {
                               // As a read names an ordinary user.
                               const TVfhImageReader panelImage(base);
                               return panelImage.GetNameUnlessErased(
                                   layout.UserNames.Field(n, layout.NameField),
                                   NormalizeCodePage(int(panelImage.Get(layout.InTail(layout.CodePage)))));
                           });
}

// ---------------------------------------------------------------- parser

template <class W>
class TParserT {
public:
    TParserT(const TImageLayout& layout, TVfcStorageAbstractClient* client, typename W::Panel* panel,
             std::span<const std::uint8_t> image)
        : L(layout), C(client), P(panel), R(image),
          CodePage(NormalizeCodePage(int(R.Get(layout.InTail(layout.CodePage)))))
    {
    }

    // An image that is not the family's size is refused before anything
    // changes.
    static void CheckSize(const TImageLayout& layout, std::span<const std::uint8_t> image)
    {
        if (image.size() == layout.Size) return;
        LogMessage(2, std::string(layout.LogName) + " of " + std::to_string(image.size()) + " bytes refused; " +
                          std::to_string(layout.Size) + " expected");
        throw Exception("Невозможно выполнить команду");
    }

protected:
    using Panel = typename W::Panel;

    void Skipped(const std::string& what) const { LogMessage(1, std::string(L.LogName) + ": " + what); }

    template <class T>
    std::vector<T*> OfPanel()
    {
        return VfhPanelIO::Select<T>(C, [&](T* t) { return t->Device == P; });
    }
    template <class T>
    T* OfPanelById(std::int32_t id)
    {
        return VfhWireless::First<T>(C, [&](T* t) { return t->Device == P && t->Id == id; });
    }
    template <class T>
    std::vector<T*> ManagedBy()
    {
        return VfhPanelIO::Select<T>(C, [&](T* t) { return t->GetManagedBy() == P; });
    }
    // The panel's output of that number in the image; nil when none.
    typename W::Output* OutputByNumber(std::uint32_t number)
    {
        return VfhWireless::First<typename W::Output>(
            C, [&](typename W::Output* o) { return o->GetManagedBy() == P && OutputNumber<W>(o) == number; });
    }
    template <class T, class Test>
    TVfhCaDeviceItemsGrowArray Collect(Test&& test)
    {
        TVfhCaDeviceItemsGrowArray items;
        for (T* item : VfhPanelIO::Select<T>(C, std::forward<Test>(test))) items.Add(item);
        return items;
    }
    template <class T>
    TVfhCaDeviceItemsGrowArray Collect()
    {
        return Collect<T>([&](T* t) { return t->Device == P; });
    }
    // An erased field (a blank panel's) holds no name.
    std::string Name(const TVfhImageTable& table, std::uint32_t n) const
    {
        return R.GetNameUnlessErased(table.Field(n, L.NameField), CodePage);
    }

    // Group n's name, account and times from its record.
    void ReadGroup(typename W::Group* group, const TVfhImageTable& groups, const TVfhImageTable& names,
                   std::uint32_t n)
    {
        namespace GroupRecord = VfhPanelImage::GroupRecord;
        group->Name = Name(names, n);
        group->Account = std::uint16_t(R.Get(groups.Field(n, GroupRecord::Account)));
        group->EnterTimeout = Seconds(R.Get(groups.Field(n, GroupRecord::EnterTimeout)));
        group->ExitTimeout = Seconds(R.Get(groups.Field(n, GroupRecord::ExitTimeout)));
        group->FireDelayedZoneTimeout = Seconds(R.Get(groups.Field(n, GroupRecord::FireDelayedZoneTimeout)));
        C->UpdateInstance(group);
    }

    // The table's groups read in place (created when missing), then their
    // master links rebuilt from each record's masters bits: bit m - 1 names
    // master m. A bit past the table is no group of the panel and is skipped.
    // With dropOthers, groups the panel holds beyond the table (from
    // elsewhere) go.
    void ReadGroupsWithMasters(const TVfhImageTable& table, const TVfhImageTable& names,
                               const TVfhImageField& mastersField, bool dropOthers)
    {
        using Group = typename W::Group;
        using Link = typename W::GroupsLinkage;
        TVfhCaDeviceItemsGrowArray existing = Collect<Group>();
        std::vector<Group*> groups;
        for (std::uint32_t n = 1; n <= table.Count; ++n) {
            auto* group = static_cast<Group*>(existing.ExtractById(std::int32_t(n)));
            if (!group) group = Group::Create(C, P, std::int32_t(n));
            ReadGroup(group, table, names, n);
            groups.push_back(group);
        }
        if (dropOthers) existing.DeleteRemaining(*C);
        VfhDeleteAll(C, VfhPanelIO::Select<Link>(C, [&](Link* l) { return l->Slave && l->Slave->Device == P; }));
        for (std::uint32_t n = 1; n <= table.Count; ++n) {
            const auto masters = R.Bytes(table.Field(n, mastersField));
            for (std::uint32_t bit = 0; bit < masters.size() * 8; ++bit) {
                if (!ReadBit(masters, bit)) continue;
                if (bit >= groups.size()) {
                    Skipped("group " + std::to_string(n) + " names master " + std::to_string(bit + 1) +
                            ", no group of the panel");
                    continue;
                }
                C->AddInstance(std::make_unique<Link>(groups[bit], groups[n - 1]));
            }
        }
    }

    // The groups from number first on that the panel does not hold go: one
    // is held when a zone belongs to it or its record or name holds anything
    // (a group written always has its fire-delay time, 10 s at least), so
    // that a group without zones keeps its settings and the lists naming it
    // through a read written back.
    void DeleteGroupsNotHeld(const TVfhImageTable& groups, const TVfhImageTable& names, std::int32_t first)
    {
        using Group = typename W::Group;
        const auto zones = ManagedBy<typename W::Zone>();
        std::vector<Group*> unused;
        for (auto* group : OfPanel<Group>()) {
            if (group->Id < first) continue;
            if (std::any_of(zones.begin(), zones.end(), [&](typename W::Zone* z) { return z->Group == group; }))
                continue;
            const auto n = std::uint32_t(group->Id);
            const bool inTable = group->Id >= 1 && n <= groups.Count;
            if (inTable && !(R.AllEqual(groups.Whole(n), 0) && R.AllEqual(names.Whole(n), 0))) continue;
            unused.push_back(group);
        }
        VfhDeleteAll(C, unused);
    }

    void ReadZoneAttributes(typename W::Zone* zone, const TVfhImageTable& zones, std::uint32_t n)
    {
        namespace ZoneRecord = VfhPanelImage::ZoneRecord;
        if (!zone->Attributes) return;
        if (zone->Attributes->InheritsFrom(W::ZoneAttributesCommon::StaticClassInfo())) {
            auto* a = static_cast<typename W::ZoneAttributesCommon*>(zone->Attributes);
            a->AllowForcedArm = R.Test(zones.Field(n, ZoneRecord::AllowForcedArm));
            a->AllowBypass = R.Test(zones.Field(n, ZoneRecord::AllowBypass));
            a->AllowAlarmsOverflowCounter = R.Test(zones.Field(n, ZoneRecord::AllowAlarmsOverflowCounter));
            C->UpdateInstance(a);
        } else if (zone->Attributes->InheritsFrom(W::ZoneAttributesArm::StaticClassInfo())) {
            auto* a = static_cast<typename W::ZoneAttributesArm*>(zone->Attributes);
            a->ArmSignalType = R.Test(zones.Field(n, ZoneRecord::ArmSignalType)) ? 1 : 0;
            a->AllowBurglaryAlarmCancel = R.Test(zones.Field(n, ZoneRecord::AllowBurglaryAlarmCancel));
            a->AllowFireAlarmCancel = R.Test(zones.Field(n, ZoneRecord::AllowFireAlarmCancel));
            a->AllowDisarm = R.Test(zones.Field(n, ZoneRecord::AllowDisarm));
            a->AllowArm = R.Test(zones.Field(n, ZoneRecord::AllowArm));
            a->AllowSystemAlarmCancel = R.Test(zones.Field(n, ZoneRecord::AllowSystemAlarmCancel));
            C->UpdateInstance(a);
        }
    }

    // A list read through the owner's setter, its records made to match. A
    // whole list ("Все", "Исключить все") leaves no records, even those the
    // model held under the same kind before (as a file may bring them, and
    // the setter deletes them only on a change): a later switch to "Кроме
    // тех, что в списке" would leave them out of what the panel reacts to.
    template <class Assoc, class Owner, class Setter, class Target, class OwnerOf, class TargetOf, class BitOf>
    void ReadSet(Owner* owner, Setter setter, const TVfhImageField& field, const TListCodec& codec, OwnerOf ownerOf,
                 TargetOf targetOf, const std::vector<Target*>& targets, BitOf bitOf)
    {
        TVfhListSet list = ReadList(R.Bytes(field), codec);
        (owner->*setter)(C, list.Kind);
        if (list.Kind != vfhListOnlyListed) list.Bits.clear();
        VfhPanelIO::ReconcileListedBy<Assoc>(C, owner, ownerOf, targetOf, targets, list, bitOf);
    }
    // A list the record does not carry for the owner's reaction type: "Исключить
    // все", with no records left, for the same reason.
    template <class Assoc, class Owner, class Setter, class OwnerOf>
    void ReadExcluded(Owner* owner, Setter setter, OwnerOf ownerOf)
    {
        (owner->*setter)(C, vfhListNone);
        VfhDeleteAll(C, VfhPanelIO::SelectOwned<Assoc>(C, owner, ownerOf));
    }
    template <class Assoc, class Owner, class Setter, class Target, class OwnerOf, class TargetOf>
    void ReadSet(Owner* owner, Setter setter, const TVfhImageField& field, const TListCodec& codec, OwnerOf ownerOf,
                 TargetOf targetOf, const std::vector<Target*>& targets)
    {
        ReadSet<Assoc>(owner, setter, field, codec, ownerOf, targetOf, targets,
                       [](Target* t) { return std::int64_t(t->Id) - 1; });
    }

    // The reaction type of a device code; one the family does not offer
    // reads as "Охранно-пожарная тревога".
    static std::uint8_t ReactionOf(std::uint8_t code)
    {
        const std::uint8_t type = ReactionFromCode(code);
        return type < W::ReactionTypeCaptions().size() ? type : 1;
    }

    // The record's reaction type is set through the output's setter by the
    // caller; this reads the rest of the record.
    void ReadOutput(typename W::Output* output, std::uint32_t n, const TVfhImageTable& outputs,
                    const std::vector<typename W::Group*>& groups, const std::vector<typename W::Zone*>& zones)
    {
        using Out = typename W::Output;
        output->Duration = Seconds(R.Get(outputs.Field(n, OutputRecord::Duration)));
        output->SignalType = R.Test(outputs.Field(n, OutputRecord::SignalType)) ? 1 : 0;
        output->Inversed = R.Test(outputs.Field(n, OutputRecord::Inversed));
        output->AllowUserEditing = R.Test(outputs.Field(n, OutputRecord::AllowUserEditing));
        // A radio sensor's output has no signal type of its own.
        if (output->Device && output->Device->InheritsFrom(W::SensorWireless::StaticClassInfo()))
            output->SignalType = 0;
        const TOperands operands = OperandsOf<W>(output->ReactionType);
        using G = typename W::OutputReactionGroup;
        using Z = typename W::OutputReactionZone;
        using T = typename W::OutputReactionTrouble;
        if (!operands.Troubles) ReadExcluded<T>(output, &Out::SetReactionTroublesType, &T::Output);
        if (!operands.Groups && operands.Troubles) ReadExcluded<G>(output, &Out::SetReactionGroupsType, &G::Output);
        if (!operands.Zones && (operands.Troubles || operands.Groups))
            ReadExcluded<Z>(output, &Out::SetReactionZonesType, &Z::Output);
        if (operands.Groups)
            ReadSet<G>(output, &Out::SetReactionGroupsType, outputs.Field(n, L.OutputGroupsSet), L.OutputGroups,
                       &G::Output, &G::Group, groups);
        if (operands.Zones)
            ReadSet<Z>(output, &Out::SetReactionZonesType, outputs.Field(n, L.OutputZonesSet), L.OutputZones,
                       &Z::Output, &Z::Zone, zones);
        if (operands.Troubles) ReadTroubles(output, outputs.Field(n, OutputRecord::TroublesSet));
    }

    void ReadTroubles(typename W::Output* output, const TVfhImageField& field)
    {
        TVfhListSet list = ReadList(R.Bytes(field), L.OutputTroubles);
        output->SetReactionTroublesType(C, list.Kind);
        // A whole list leaves no records, as ReadSet's lists do: "Все" with a
        // record for every trouble is no list the editors make, and would
        // compare and save as another one.
        if (list.Kind != vfhListOnlyListed) list.Bits.clear();
        using T = typename W::OutputReactionTrouble;
        std::vector<bool> present(TroubleBits.size(), false);
        std::vector<TObject*> superfluous;
        for (T* r : VfhPanelIO::SelectOwned<T>(C, output, &T::Output)) {
            const bool wanted = r->TroubleType < present.size() && !present[r->TroubleType] &&
                                VfhPanelIO::HasBit(list, TroubleBits[r->TroubleType]);
            if (wanted) present[r->TroubleType] = true;
            else superfluous.push_back(r);
        }
        VfhDeleteAll(C, superfluous);
        for (std::uint8_t type = 0; type < present.size(); ++type)
            if (!present[type] && VfhPanelIO::HasBit(list, TroubleBits[type]))
                C->AddInstance(std::make_unique<T>(output, type));
    }

    // Users 1 to the ordinary count are read when in use; the special users
    // after them always.
    void ReadUsers()
    {
        using User = typename W::User;
        TVfhCaDeviceItemsGrowArray existing = Collect<User>();
        const auto groups = OfPanel<typename W::Group>();
        const auto outputs = ManagedBy<typename W::Output>();
        for (std::uint32_t n = 1; n <= L.Users.Count; ++n) {
            const bool special = n > std::uint32_t(W::OrdinaryUsers);
            if (!special && R.Get(L.Users.Field(n, UserRecord::InUse)) != 1) continue;
            auto* user = static_cast<User*>(existing.ExtractById(std::int32_t(n)));
            if (special) {
                if (!user) user = User::Create(C, P, std::int32_t(n));
                // The name the user gave it, where the panel holds one; a
                // panel that keeps none leaves the special user's own, and
                // one that holds no text of its page shows the caption.
                const auto field = R.Bytes(L.UserNames.Field(n, L.NameField));
                const std::string caption = SpecialUserCaption<W>(n);
                std::string name = field.empty() || field.front() == 0 ? std::string()
                                                                       : SpecialUserName(field, CodePage, caption);
                if (!field.empty() && field.front() != 0) user->Name = name.empty() ? caption : name;
                if (name.empty())
                    user->NameRead.assign(field.begin(), field.end());
                else
                    user->NameRead.clear();
            } else {
                const std::string name = Name(L.UserNames, n);
                if (!user) user = User::Create(C, P, std::int32_t(n), name);
                // The image's name, none too: a new user takes its caption
                // only where the panel's name was not read.
                user->Name = name;
            }
            // The F nibbles after a code are the field's filling, not digits:
            // a short code comes back as it went, and a code of F digits only
            // is no code (two such users would fail the codes' uniqueness).
            // A card code has all its ten digits.
            user->Code = VfhWirelessCodeText(R.GetCode(L.Users.Field(n, UserRecord::Code)));
            user->CardCode = R.GetCode(L.Users.Field(n, UserRecord::CardCode));
            if (VfhWirelessCodeText(user->CardCode).empty()) user->CardCode.clear();
            // A special user's rights and controls are written as an
            // ordinary user's: read so, a write gives the panel its own back.
            ReadUserRights(user, n, groups, outputs);
            if (!special) ReadUserPhone(user, n);
            C->UpdateInstance(user);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadCallbackNumbers()
    {
        using Number = typename W::PhoneNumberCallback;
        const TVfhImageTable numbers = L.CallbackNumbers();
        TVfhCaDeviceItemsGrowArray existing = Collect<Number>();
        for (std::uint32_t n = 1; n <= numbers.Count; ++n) {
            const std::string text = R.GetPhone(VfhImageField::Phone(numbers.Record(n), 5));
            if (text.empty()) continue;
            auto* number = NumberById<Number>(existing, std::int32_t(n));
            number->Number = text;
            number->CallType =
                VfhPanelImage::CallTypeFromCode(std::uint8_t(R.Get(numbers.Field(n, VfhImageField::Bits(5, 0, 4)))));
            C->UpdateInstance(number);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadGsmNumbers()
    {
        using Number = typename W::PhoneNumberGsm;
        const TVfhImageTable numbers = L.GsmNumbers();
        TVfhCaDeviceItemsGrowArray existing = Collect<Number>();
        const TVfhImageField flags = L.InTail(Tail::GsmNumberFlags);
        for (std::uint32_t n = 1; n <= numbers.Count; ++n) {
            const std::string text = R.GetPhone(VfhImageField::Phone(numbers.Record(n), numbers.RecordSize));
            if (text.empty()) continue;
            auto* number = NumberById<Number>(existing, std::int32_t(n));
            number->Number = text;
            number->EnableAlarmMessagesPriority = R.Test(VfhImageField::Bit(flags.Offset, 4 * (n - 1)));
            number->SameOperator = R.Test(VfhImageField::Bit(flags.Offset, 4 * (n - 1) + 1));
            C->UpdateInstance(number);
        }
        existing.DeleteRemaining(*C);
    }

    // Every used slot of the expansion table, by its type code: the device of
    // that type and number found among the panel's or made (make), its
    // family fields read (read), its serial and firmware; then the devices no
    // slot names are deleted. A number beyond its kind's capacity is skipped.
    template <class Make, class Read>
    void ReadExpansions(Make&& make, Read&& read)
    {
        using Expansion = typename W::Expansion;
        TVfhCaDevicesGrowArray existing;
        for (auto* expansion : VfhWirelessExpansionsOf<W>(C, P)) existing.Add(expansion);
        for (std::uint32_t slot = 1; slot <= L.Expansions.Count; ++slot) {
            const auto typeCode = std::uint8_t(R.Get(L.Expansions.Field(slot, ExpansionEntry::TypeCode)));
            const TVfhWirelessKind kind = VfhWirelessKindOf(W::TypeCodes, typeCode);
            if (kind == TVfhWirelessKind::None) continue;
            const auto id = std::int32_t(R.Get(L.Expansions.Field(slot, ExpansionEntry::Number)) + 1);
            const TVfhWirelessKindInfo info = VfhWirelessKindInfo<W>(kind);
            if (id > info.MaxId) {
                Skipped("expansion entry " + std::to_string(slot - 1) + " of type " + std::to_string(typeCode) +
                        " numbered " + std::to_string(id) + " is beyond its kind's " + std::to_string(info.MaxId));
                continue;
            }
            auto* device = existing.ExtractByTypeAndId<Expansion>(typeCode, id);
            if (!device) device = make(kind, id, typeCode);
            read(kind, device, slot - 1);
            const auto serial = R.Bytes(L.Expansions.Field(slot, ExpansionEntry::Serial));
            device->Serial = VfhWirelessTableSerial(typeCode, {serial[0], serial[1], serial[2]});
            device->FirmwareVersion =
                std::uint16_t(R.Get(L.Expansions.Field(slot, ExpansionEntry::FirmwareVersion)));
            C->UpdateInstance(device);
        }
        existing.DeleteRemaining(*C);
    }

    // The radio devices of a panel whose sensors are bound to zones: made by
    // kind, their key fob and sensor records read here, a keypad's and a
    // network module's own fields by the family (readKeypad, readModule).
    template <class ReadKeypad, class ReadModule>
    void ReadZoneSensorExpansions(ReadKeypad&& readKeypad, ReadModule&& readModule)
    {
        using E = typename W::Expansion;
        auto make = [&](TVfhWirelessKind kind, std::int32_t id, std::uint8_t typeCode) -> E* {
            switch (kind) {
            case TVfhWirelessKind::KeyboardCorvand: return E::template Create<typename W::KeyboardCorvand>(C, id, P);
            case TVfhWirelessKind::KeyboardMildrew: return E::template Create<typename W::KeyboardMildrew>(C, id, P);
            case TVfhWirelessKind::Transmitter: return E::template Create<typename W::Transmitter>(C, id, P);
            case TVfhWirelessKind::Pendant: return E::template Create<typename W::Pendant>(C, id, P, typeCode);
            case TVfhWirelessKind::Sensor: return E::template Create<typename W::SensorGeneric>(C, id, P, typeCode);
            case TVfhWirelessKind::SensorValve: return E::template Create<typename W::SensorValve>(C, id, P, typeCode);
            case TVfhWirelessKind::SensorArmConfirmation:
                return E::template Create<typename W::SensorArmConfirmation>(C, id, P, typeCode);
            case TVfhWirelessKind::Ethernet:
                if constexpr (requires { typename W::ExpansionVesprin; })
                    return E::template Create<typename W::ExpansionVesprin>(C, id, P);
                break;
            case TVfhWirelessKind::Wifi:
            case TVfhWirelessKind::None: break;
            }
            AssertionFailure(L.Unit, __LINE__);
        };
        auto read = [&](TVfhWirelessKind kind, E* device, std::uint32_t) {
            switch (kind) {
            case TVfhWirelessKind::KeyboardCorvand:
            case TVfhWirelessKind::KeyboardMildrew: readKeypad(static_cast<typename W::Keyboard*>(device)); break;
            case TVfhWirelessKind::Pendant: ReadFob(static_cast<typename W::Pendant*>(device)); break;
            case TVfhWirelessKind::Sensor:
                ReadSensorZone(static_cast<typename W::SensorWireless*>(device), L.GenericSensors);
                break;
            case TVfhWirelessKind::SensorValve:
            case TVfhWirelessKind::SensorArmConfirmation:
                ReadSensorZone(static_cast<typename W::SensorWireless*>(device), L.OutputSensors);
                break;
            case TVfhWirelessKind::Ethernet: readModule(device); break;
            case TVfhWirelessKind::Transmitter:
            case TVfhWirelessKind::Wifi:
            case TVfhWirelessKind::None: break;
            }
        };
        ReadExpansions(make, read);
    }

    void ReadKeypadBits(typename W::Keyboard* keypad, const TVfhImageTable& keypads)
    {
        const auto n = std::uint32_t(keypad->Id);
        keypad->ConnectionControlEnabled = R.Test(keypads.Field(n, KeypadRecord::ConnectionControlEnabled));
        keypad->ExitBuzzerEnabled = R.Test(keypads.Field(n, KeypadRecord::ExitBuzzerEnabled));
        keypad->AlarmBuzzerEnabled = R.Test(keypads.Field(n, KeypadRecord::AlarmBuzzerEnabled));
        if (keypad->InheritsFrom(W::KeyboardCorvand::StaticClassInfo())) {
            auto* corvand = static_cast<typename W::KeyboardCorvand*>(keypad);
            corvand->ButtonPanicEnabled = R.Test(Header::ButtonPanicEnabled);
            corvand->ButtonFireEnabled = R.Test(Header::ButtonFireEnabled);
        }
    }

    // Each button 1 to 4 the fob has: its action through the setter (codes
    // above 11 read as none), then its source by the action.
    void ReadFob(typename W::Pendant* fob)
    {
        using Button = typename W::PendantButton;
        const auto n = std::uint32_t(fob->Id);
        for (auto* button : VfhPanelIO::Select<Button>(C, [&](Button* b) {
                 return b->Device == fob && b->Id >= 1 && b->Id <= W::Pendant::ButtonCount;
             })) {
            const auto b = std::uint32_t(button->Id);
            const auto code = std::uint8_t(R.Get(L.Fobs.Field(n, FobRecord::Action(b))));
            const std::uint8_t action = code <= 11 ? code : 0;
            button->SetAction(C, action);
            const auto source = R.Get(L.Fobs.Field(n, FobRecord::Source(b)));
            if (VfhIsOutputAction(action))
                button->ActionSource = OutputByNumber(source + 1);
            else if (VfhIsGroupAction(action) ||
                     (L.AlarmCancelTakesGroup && action == VfhActionAlarmCancel && source != L.FobNoSource))
                button->ActionSource = OfPanelById<typename W::Group>(std::int32_t(source + 1));
            else
                button->ActionSource = nullptr;
            C->UpdateInstance(button);
        }
    }

    // The zones of a panel whose radio sensors are bound to zones: every
    // zone record of a code other than 0, its group the one its byte names
    // (group 1 when the panel has no such group). A sensor bound to a zone
    // the image drops lets go of it first; the radio devices' pass binds the
    // sensors anew.
    void ReadPanelZones()
    {
        namespace ZoneRecord = VfhPanelImage::ZoneRecord;
        using Zone = typename W::Zone;
        using Group = typename W::Group;
        using Sensor = typename W::SensorWireless;
        TVfhCaDeviceItemsGrowArray existing = Collect<Zone>([&](Zone* z) { return z->GetManagedBy() == P; });
        std::vector<Zone*> kept;
        for (std::uint32_t n = 1; n <= L.Zones.Count; ++n) {
            const auto code = std::uint8_t(R.Get(L.Zones.Field(n, ZoneRecord::Type)));
            const std::uint8_t type = VfhPanelImage::ZoneTypeFromCode(code);
            if (type == 16) continue;
            const auto groupId = std::int32_t(R.Get(L.Zones.Field(n, ZoneRecord::Group)) + 1);
            auto* group = OfPanelById<Group>(groupId);
            if (!group) {
                Skipped("zone " + std::to_string(n) + " names no group " + std::to_string(groupId) +
                        "; group 1 taken");
                group = OfPanelById<Group>(1);
            }
            const std::string name = Name(L.ZoneNames, n);
            auto* zone = static_cast<Zone*>(existing.ExtractById(std::int32_t(n)));
            if (zone) {
                zone->Name = name;
                zone->Group = group;
                zone->SetZoneType(C, type);
            } else {
                zone = Zone::Create(C, group, std::int32_t(n), type, name);
                // The image's name, none too: a new item takes its caption
                // only where the panel's name was not read.
                zone->Name = name;
            }
            ReadZoneAttributes(zone, L.Zones, n);
            C->UpdateInstance(zone);
            kept.push_back(zone);
        }
        for (auto* sensor : VfhPanelIO::Select<Sensor>(C, [&](Sensor* s) {
                 return s->Master == P && s->Zone && std::find(kept.begin(), kept.end(), s->Zone) == kept.end();
             })) {
            sensor->Zone = nullptr;
            C->UpdateInstance(sensor);
        }
        existing.DeleteRemaining(*C);
    }

    // The zone byte names a zone the image keeps, or none.
    void ReadSensorZone(typename W::SensorWireless* sensor, const TVfhImageTable& records)
    {
        const auto zone = R.Get(records.Field(std::uint32_t(sensor->Id), SensorRecord::Zone));
        sensor->Zone = zone < L.Zones.Count
                           ? VfhWireless::First<typename W::Zone>(C,
                                                                   [&](typename W::Zone* z) {
                                                                       return z->GetManagedBy() == P &&
                                                                              z->Id == std::int32_t(zone + 1);
                                                                   })
                           : nullptr;
    }

    // The outputs of the sensors with outputs (one on an arm-confirmation
    // sensor, three on a valve sensor), each at the slot of its
    // through-number; the outputs no slot names are deleted unless keep
    // says so (the panel's own). A number past the table is skipped with a
    // log line.
    template <class Keep>
    void ReadSensorOutputs(Keep&& keep)
    {
        using Output = typename W::Output;
        TVfhCaDeviceItemsGrowArray existing =
            Collect<Output>([&](Output* o) { return o->GetManagedBy() == P && !keep(o); });
        const auto groups = OfPanel<typename W::Group>();
        const auto zones = ManagedBy<typename W::Zone>();
        auto read = [&](typename W::SensorWireless* sensor, std::int32_t count) {
            for (std::int32_t id = 1; id <= count; ++id) {
                const std::int64_t n = std::int64_t(W::OutputsPerDevice) * (sensor->Id - 1) + id;
                // The panel's own numbers follow the sensors': a sensor's
                // output stops short of them.
                if (n > std::int64_t(L.SensorOutputSlots) && n <= std::int64_t(L.Outputs.Count)) continue;
                if (n < 1 || n > std::int64_t(L.SensorOutputSlots)) {
                    Skipped("output " + std::to_string(id) + " of sensor " + std::to_string(sensor->Id) +
                            " lies beyond the sensors' output slots");
                    continue;
                }
                const auto slot = std::uint32_t(n);
                const std::uint8_t type =
                    ReactionOf(std::uint8_t(R.Get(L.Outputs.Field(slot, OutputRecord::ReactionCode))));
                const std::string name = Name(L.OutputNames, slot);
                auto* output = static_cast<Output*>(existing.ExtractByDeviceAndId(sensor, id));
                if (output) {
                    output->Name = name;
                    output->SetReactionType(C, type);
                } else {
                    output = Output::Create(C, sensor, id, name, type);
                    output->Name = name;
                }
                ReadOutput(output, slot, L.Outputs, groups, zones);
                C->UpdateInstance(output);
            }
        };
        using Confirmation = typename W::SensorArmConfirmation;
        using Valve = typename W::SensorValve;
        for (auto* sensor : VfhPanelIO::SelectById<Confirmation>(C, [&](Confirmation* s) { return s->Master == P; }))
            read(sensor, 1);
        for (auto* sensor : VfhPanelIO::SelectById<Valve>(C, [&](Valve* s) { return s->Master == P; }))
            read(sensor, W::OutputsPerDevice);
        existing.DeleteRemaining(*C);
    }

    void ReadCommunicator()
    {
        auto* gsm = P->CommunicatorGsm;
        VFH_PANEL_IO_CHECK(L.Unit, gsm && gsm->Sim1 && gsm->Sim2);
        const std::uint32_t mask = L.ArmConfirmationBytes();
        gsm->Enabled = R.Test(Header::GsmEnabled);
        gsm->TestPeriodGprs = Seconds(R.Get(L.InTail(Tail::TestPeriodGprs)));
        gsm->WaitTimeout = Seconds(R.Get(L.InTail(Tail::WaitTimeout)));
        gsm->ReturningToPreviousSim = R.Test(L.InTail(Tail::ReturningToPreviousSim));
        gsm->SendHeartBeatBeforeEvent = R.Test(L.InTail(Tail::SendHeartBeatBeforeEvent));
        gsm->HeartBeatSendingType = R.Test(L.InTail(Tail::HeartBeatSendingType)) ? 1 : 0;
        gsm->InternetProtocol = R.Test(L.InTail(Tail::InternetProtocol)) ? 1 : 0;
        gsm->Server1Port = std::uint16_t(R.Get(L.InTail(Tail::Server1Port)));
        gsm->ServerAddress1 = std::int32_t(R.Get(L.InTail(Tail::ServerAddress1)));
        gsm->ServerName1 = R.GetText(L.InTail(Tail::ServerName1));
        gsm->Server2Port = std::uint16_t(R.Get(L.InTail(Tail::Server2Port)));
        gsm->ServerAddress2 = std::int32_t(R.Get(L.InTail(Tail::ServerAddress2)));
        gsm->ServerName2 = R.GetText(L.InTail(Tail::ServerName2));
        gsm->CloudServerPort = std::uint16_t(R.Get(L.InTail(Tail::CloudServerPort)));
        gsm->CloudServerAddress = std::int32_t(R.Get(L.InTail(Tail::CloudServerAddress)));
        gsm->CloudServerName = R.GetText(L.InTail(Tail::CloudServerName));
        ReadSim(gsm->Sim1, Tail::Sim1Enabled, Tail::Sim1GprsAllowed, Tail::Sim1AccessPoint, Tail::Sim1Login,
                Tail::Sim1LoginRest(mask), Tail::Sim1Password, Tail::Sim1PasswordRest(mask));
        ReadSim(gsm->Sim2, Tail::Sim2Enabled, Tail::Sim2GprsAllowed, Tail::Sim2AccessPoint, Tail::Sim2Login,
                Tail::Sim2LoginRest(mask), Tail::Sim2Password, Tail::Sim2PasswordRest(mask));
        C->UpdateInstance(gsm);
    }

    void ReadDelivery()
    {
        auto* delivery = P->EventsDelivery;
        VFH_PANEL_IO_CHECK(L.Unit, delivery);
        auto protocol = [&](std::uint32_t word) -> std::uint8_t {
            for (const TProtocolBit& p : L.Protocols)
                if (word >> p.Bit & 1) return p.Protocol;
            return 0;
        };
        const std::uint32_t alarm = R.Get(L.InTail(Tail::AlarmDelivery));
        const std::uint32_t nonAlarm = R.Get(L.InTail(Tail::NonAlarmDelivery));
        delivery->AlarmProtocol = protocol(alarm);
        delivery->AlarmEventFinishedBySms = alarm >> DeliveryFinishedBySms & 1;
        delivery->AlarmEventStartedWithSms = alarm >> DeliveryStartedWithSms & 1;
        delivery->NonAlarmProtocol = protocol(nonAlarm);
        delivery->NonAlarmEventFinishedBySms = nonAlarm >> DeliveryFinishedBySms & 1;
        C->UpdateInstance(delivery);
        P->TestPeriodGsm = Minutes(R.Get(L.InTail(Tail::TestPeriodGsmHours)) * 60 +
                                   R.Get(L.InTail(Tail::TestPeriodGsmMinutes)));
    }

    void ReadSettings()
    {
        P->SystemEventCounterEnabled = R.Test(Header::SystemEventCounterEnabled);
        P->RestoreEventsOnAlarmCancelEnabled = R.Test(Header::RestoreEventsOnAlarmCancelEnabled);
        P->ArmConfirmationType = R.Test(Header::ArmConfirmationType) ? 1 : 0;
        P->NearAlarmEventEnabled = R.Test(Header::NearAlarmEventEnabled);
        P->BellControl = R.Test(Header::BellControl);
        if (L.InputTerminalResistance)
            P->InputTerminalResistanceType = R.Test(Header::InputTerminalResistanceType) ? 1 : 0;
        P->FullExitTimeout = R.Test(Header::FullExitTimeout);
        P->TestAlarmConfirmationType = R.Test(Header::TestAlarmConfirmationType) ? 1 : 0;
        P->SmsEnabled = R.Test(Header::SmsEnabled);
        P->SmsDisarmProtected = R.Test(Header::SmsDisarmProtected);
        P->RearmAfterRemoteControlDisarm = R.Test(Header::RearmAfterRemoteControlDisarm);
        P->Account = std::uint16_t(R.Get(Header::Account));
        P->EventOverflowCounter = std::int32_t(R.Get(Header::EventOverflowCounter));
        P->FastExitAllowed = R.Test(Header::FastExitAllowed);
        static constexpr std::uint8_t powerModes[] = {0, 1, 2, 1};
        P->PowerCheckMode = powerModes[R.Get(Header::PowerCheckMode) & 3];
        P->CancelAlarmAutomatically = R.Test(Header::CancelAlarmAutomatically);
        if (const auto language = R.Get(Header::SmsLanguage); language <= 3) P->SmsLanguage = std::uint8_t(language);
        P->Ac220LossTimeout = Minutes(R.Get(Header::Ac220LossTimeout));
        P->SystemEventCounterResetTime = Minutes(R.Get(Header::SystemEventCounterResetTime) * 10);
        P->TestAlarmTimeout = Seconds(R.Get(Header::TestAlarmTimeout));
        P->AlarmEventCounterResetTime = Minutes(R.Get(Header::AlarmEventCounterResetTime));
        P->RemoteUserCode = R.GetCode(Header::RemoteUserCode);
        P->SensorTroublesSendDelay = Minutes(R.Get(Header::SensorTroublesSendDelay));
        P->KeyboardAlarmSoundDuration = Seconds(R.Get(Header::KeyboardAlarmSoundDuration));
        P->CodePage = std::uint8_t(CodePageToIndex(int(R.Get(L.InTail(L.CodePage)))));
    }

    // No bit in the arm-confirmation mask is no output (as a file holds it):
    // keeping the model's would switch the confirmation on at the next
    // write. With several bits the lowest wins.
    void ReadCalls()
    {
        P->SmsDailyLimit = std::int32_t(R.Get(L.InTail(Tail::SmsDailyLimit)));
        const auto group = R.Get(L.InTail(Tail::ArmGroupByCall));
        P->ArmGroupByCall = group == 0xFF ? nullptr : OfPanelById<typename W::Group>(std::int32_t(group));
        const auto output = R.Get(L.InTail(Tail::TriggerOutputByCall));
        P->TriggerOutputByCall = output == 0xFF ? nullptr : OutputByNumber(output);
        const auto mask = R.Bytes(L.InTail(Tail::ArmConfirmationOutputsSet(L.ArmConfirmationBytes())));
        P->ArmConfirmationOutput = nullptr;
        for (std::uint32_t bit = 0; bit < L.ArmConfirmationBits; ++bit)
            if (ReadBit(mask, bit)) {
                P->ArmConfirmationOutput = OutputByNumber(bit + 1);
                break;
            }
    }

    void ReadFirmwareLocation()
    {
        const auto bytes = R.Bytes(L.InTail(Tail::FirmwareLocation));
        const std::vector<std::string> parts = VfhFirmwareLocation::Parts(bytes);
        // The panel keeps no scheme, and the port whether it was typed or
        // not: an address the model holds that the panel holds as it is
        // stays as the user typed it (an explicit ":21" among it).
        const std::vector<std::uint8_t> held = VfhFirmwareLocation::Bytes(P->FirmwareUpdateUrl);
        if (std::any_of(held.begin(), held.end(), [](std::uint8_t b) { return b != 0; }) &&
            VfhFirmwareLocation::Parts(held) == parts) {
            ReadFirmwareCheckPeriod();
            return;
        }
        P->FirmwareUpdateUrl = VfhFirmwareLocation::Url(parts);
        ReadFirmwareCheckPeriod();
    }
    void ReadFirmwareCheckPeriod()
    {
        if constexpr (requires { W::FirmwareUpdateCheck; })
            if constexpr (W::FirmwareUpdateCheck)
                P->FirmwareUpdateCheckPeriod = Minutes(R.Get(L.InTail(Tail::FirmwareCheckPeriod)));
        C->UpdateInstance(P);
    }

    const TImageLayout& L;
    TVfcStorageAbstractClient* C;
    Panel* P;
    TVfhImageReader R;
    int CodePage;

private:
    template <class T>
    T* NumberById(TVfhCaDeviceItemsGrowArray& existing, std::int32_t id)
    {
        if (auto* number = static_cast<T*>(existing.ExtractById(id))) return number;
        return C->AddInstance(TVfhNativeDeviceItem::Create<T>(C, id, P));
    }

    void ReadUserRights(typename W::User* user, std::uint32_t n, const std::vector<typename W::Group*>& groups,
                        const std::vector<typename W::Output*>& outputs)
    {
        bool* rights[] = {&user->AllowArm,
                          &user->AllowDisarm,
                          &user->AllowZonesBypass,
                          &user->AllowCommandMode,
                          &user->AllowBurglaryAlarmCancel,
                          &user->AllowFireAlarmCancel,
                          &user->AllowSystemAlarmCancel};
        for (std::uint8_t bit = 0; bit < 7; ++bit) *rights[bit] = R.Test(L.Users.Field(n, VfhImageField::Bit(9, bit)));
        // Byte 10 is written 0x07 whatever the user holds: what a write gives.
        user->GrantRemoteRights();
        using User = typename W::User;
        using UG = typename W::UserGroupControl;
        using UO = typename W::UserOutputControl;
        ReadSet<UG>(user, &User::SetGroupsControlType, L.Users.Field(n, L.UserGroupsSet), L.UserGroups, &UG::User,
                    &UG::Group, groups);
        ReadSet<UO>(user, &User::SetOutputsControlType, L.Users.Field(n, L.UserOutputsSet), L.UserOutputs,
                    &UO::User, &UO::Output, outputs,
                    [](typename W::Output* o) { return std::int64_t(OutputNumber<W>(o)) - 1; });
    }

    void ReadUserPhone(typename W::User* user, std::uint32_t n)
    {
        const TVfhImageTable phones = L.UserPhones();
        if (n > phones.Count) {
            // The panel holds no phone for a user past its first ones.
            if (auto* phone = user->PhoneNumber) {
                user->PhoneNumber = nullptr;
                C->DeleteInstance(phone);
            }
            return;
        }
        using Phone = typename W::UserPhoneNumber;
        if (!user->PhoneNumber) user->PhoneNumber = C->AddInstance(std::make_unique<Phone>());
        Phone* phone = user->PhoneNumber;
        phone->Number = R.GetPhone(VfhImageField::Phone(phones.Record(n), phones.RecordSize));
        bool* flags[] = {&phone->SendEventsAlarmRestore, &phone->SendEventsArmDisarm, &phone->SendEventsSystem,
                         &phone->AlarmCallBreak,         &phone->SmsArmAllowed,       &phone->SmsDisarmAllowed,
                         &phone->SmsManagementAllowed,   &phone->SmsGetStateAllowed};
        for (std::uint8_t bit = 0; bit < 8; ++bit)
            *flags[bit] = R.Test(Header::UserPhoneFlags.Field(n, VfhImageField::Bit(0, bit)));
        C->UpdateInstance(phone);
    }

    void ReadSim(typename W::Sim* sim, const TVfhImageField& enabled, const TVfhImageField& gprs,
                 const TVfhImageField& accessPoint, const TVfhImageField& login, const TVfhImageField& loginRest,
                 const TVfhImageField& password, const TVfhImageField& passwordRest)
    {
        sim->Enabled = R.Test(L.InTail(enabled));
        sim->GprsAllowed = R.Test(L.InTail(gprs));
        sim->AccessPoint = R.GetText(L.InTail(accessPoint));
        sim->Login = R.GetTextSplit(L.InTail(login), L.InTail(loginRest));
        sim->Password = R.GetTextSplit(L.InTail(password), L.InTail(passwordRest));
        C->UpdateInstance(sim);
    }
};

// The record of a radio sensor bound to a zone, with its `outputs` outputs'
// numbers (none for a generic sensor).
inline std::vector<TVfhLayoutField> SensorFields(std::uint32_t outputs)
{
    using VfhLayoutWords::Field;
    std::vector<TVfhLayoutField> fields{Field(SensorRecord::Zone, "зона")};
    for (std::uint32_t output = 1; output <= outputs; ++output)
        fields.push_back(Field(SensorRecord::Output(output), "выход " + std::to_string(output)));
    return fields;
}

// A slot of the expansion table holds a radio device unless its key bytes
// are all FF.
inline bool ExpansionHeld(std::span<const std::uint8_t> record, std::uint32_t) noexcept
{
    const TVfhImageField key = ExpansionEntry::Key;
    return std::any_of(record.begin() + key.Offset, record.begin() + key.End(),
                       [](std::uint8_t b) { return b != 0xFF; });
}

// The layout a write weighs a radio panel's image by; `sensors` are the
// family's own tables of its radio sensors where the layout names none. The
// radio panels' codes are the configuration's own: a file carries them, and
// every user's record is held by its in-use byte.
inline TVfhPanelLayout PanelLayout(const TImageLayout& layout,
                                   std::initializer_list<TVfhPanelLayoutTable> sensors = {})
{
    namespace P = VfhPanelImage;
    namespace Words = VfhLayoutWords;
    using TShow = TVfhFieldShow;
    using VfhLayoutWords::Field;
    const auto names = P::NameFields(layout.NameField);
    std::vector<TVfhLayoutField> users = P::UserFields(layout.UserGroupsSet, layout.UserOutputsSet);
    users.insert(users.begin(), Field(UserRecord::CardCode, "код Proximity-карточки", TShow::Code));
    // A keypad's switches, then its group or groups and its indication time.
    const TVfhImageTable& keypads = layout.Keypads;
    const std::vector<TVfhLayoutField> keypad{
        Field(KeypadRecord::ConnectionControlEnabled, "контроль связи"),
        Field(KeypadRecord::ExitBuzzerEnabled, "сигнал при задержке на выход"),
        Field(KeypadRecord::AlarmBuzzerEnabled, "сигнал при тревоге"),
        Field(VfhImageField::Set(1, keypads.RecordSize - 2), "разделы"),
        Field(VfhImageField::Byte(keypads.RecordSize - 1), "время индикации", TShow::Number, "с")};
    TVfhPanelLayout named{
        // The users' phones' switches before the header, which holds them;
        // they go with their users, as the phones do.
        .Tables = {{Header::UserPhoneFlags, Words::UserPhoneSettings, false, P::SmsFlagFields(), nullptr, layout.Users},
                   {layout.Header, Words::PanelSettings},
                   {layout.Zones, Words::Zone, false, P::ZoneFields()},
                   {layout.Groups, Words::Group, false,
                    P::GroupFields(VfhImageField::Set(5, layout.Groups.RecordSize - 5))},
                   {layout.Outputs, Words::Output, false,
                    P::OutputFields(OutputRecord::ReactionCode,
                                    VfhImageField::Set(2, layout.Outputs.RecordSize - 2))},
                   {layout.Users, Words::User, false, users, &P::UserHeld<~0u>},
                   {layout.ZoneNames, Words::ZoneName, false, names},
                   {layout.GroupNames, Words::GroupName, false, names},
                   {layout.OutputNames, Words::OutputName, false, names},
                   {layout.UserNames, Words::UserName, false, names, nullptr, layout.Users},
                   {layout.Expansions,
                    Words::RadioDevice,
                    true,
                    {Field(ExpansionEntry::Number, "номер"),
                     Field(ExpansionEntry::TypeCode, "тип"),
                     Field(ExpansionEntry::Serial, "серийный №"),
                     Field(ExpansionEntry::FirmwareVersion, "версия")},
                    &ExpansionHeld},
                   {keypads, Words::Keypad, true, keypad},
                   {layout.Fobs, Words::KeyFob, true, P::KeyFields()}},
        .Hidden = {},
        .Users = layout.Users,
    };
    // A table the family's image lacks is left at its default: one record
    // of no bytes.
    if (layout.GenericSensors.Size() != 0)
        named.Tables.push_back({layout.GenericSensors, Words::ZoneSensor, false, SensorFields(0)});
    if (layout.OutputSensors.Size() != 0)
        named.Tables.push_back({layout.OutputSensors, Words::SensorWithOutputs, false, SensorFields(3)});
    named.Tables.insert(named.Tables.end(), sensors);
    // The tail's numbers before the tail, which holds them.
    named.Tables.push_back({layout.GsmNumbers(), Words::GsmNumber, false, P::NumberFields(8), &P::NumberHeld});
    named.Tables.push_back(
        {layout.UserPhones(), Words::UserPhone, false, P::NumberFields(8), &P::NumberHeld, layout.Users});
    named.Tables.push_back({layout.CallbackNumbers(), Words::CallbackNumber, false,
                            P::CallbackFields(VfhImageField::Phone(0, 5), VfhImageField::Bits(5, 0, 4)),
                            &P::NumberHeld});
    named.Tables.push_back({layout.TailArea(), Words::PanelSettings});
    return named;
}

} // namespace Vek::VfhWirelessImage
