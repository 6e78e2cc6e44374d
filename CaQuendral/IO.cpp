/*
 * Turns the stored settings of a Quendral panel into its fixed-size memory image and back.
 * Generate lays the model over a base image, the panel's own or the blank one, by running
 * TGenerator twice, on a spare copy and then on the caller's area. Parse checks the image's size
 * and lets TParser update, make and delete zones, users and numbers until the model matches. Both
 * directions use the same field tables, and an item's Id is its slot number, counted from 1. The
 * layout table at the end describes those fields for display, and its predicates repeat the
 * parser's tests for a slot in use, so the three have to change together.
 */
#include "CaQuendral/IO.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/PanelImage.h"
#include "Native/Conventional/Application/PanelLayoutWords.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Application/PanelImageIO.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Native/Quendral/Application/Quendral.h"

namespace Vek {

namespace {

using namespace VfhQuendralImage;
using VfhPanelIO::Select;
using VfhPanelIO::SelectById;

constexpr const char* Unit = "Vek.Hardware.CaQuendral.IO";

// Keeps the full signed 64-bit count, so that Check can see a value that is negative or too large
// before it is narrowed: 300 seconds arrive as 300, not as the 44 that a byte would keep.
std::int64_t Seconds(const TVfcDuration& d) { return d.ToInt64(TVfcDurationUnits::Seconds); }
std::int64_t Minutes(const TVfcDuration& d) { return d.ToInt64(TVfcDurationUnits::Minutes); }

template <class T>
bool OfPanel(const T* item, const TVfhQuendral* panel)
{
    // The owner is compared by address. The store may hold other panels too, and their zones,
    // users and numbers must not get into this panel's image or be deleted by its parser.
    return item->Device == panel;
}

// ---------------------------------------------------------------------------

// Writes the model over an image: the connected panel's, read for the
// write, or the blank one. Over the panel's image what the model does not
// hold stays as the panel has it (the reserved bytes, users past the fourth,
// a slot without a zone or number), and a field whose read would give the
// model's value already keeps the panel's bytes (a zone code only the panel
// knows, a name's bytes after its end), so that a read written back changes
// nothing. A zone, user or number the model lacks where the image holds one
// takes the blank image's record.
class TGenerator {
public:
    TGenerator(TVfcStorageAbstractClient* client, TVfhQuendral* panel, const TVfhImageWriter& image, bool overPanel)
        : C(client), P(panel), W(image), Over(overPanel)
    {
    }

    // The steps share areas of the image: WriteUsers sets flags that lie inside the settings
    // header, and WriteCommunicator sets bits among the delivery fields. WriteHeader and
    // WriteDelivery therefore set single fields; filling either area whole there would undo the
    // earlier steps.
    void Run()
    {
        WriteZones();
        WriteCallbacks();
        WriteGsmNumbers();
        WriteUsers();
        WriteCommunicator();
        WriteHeader();
        WriteDelivery();
    }

    // What the image cannot hold is refused before a byte is written.
    static void Check(TVfcStorageAbstractClient* client, TVfhQuendral* panel)
    {
        // The writing steps follow these pointers without testing them, so a panel that lacks one
        // of the parts has to be stopped here.
        VFH_PANEL_IO_CHECK(Unit, client && panel && panel->CommunicatorGsm && panel->CommunicatorGsm->Sim1 &&
                                     panel->CommunicatorGsm->Sim2 && panel->EventsDelivery && panel->Bridge);
        // A byte of seconds and sixteen bits of seconds: a file may bring more,
        // which its validation reports too; the image refuses it by name.
        const std::int64_t testAlarm = Seconds(panel->TestAlarmTimeout);
        const std::int64_t gprs = Seconds(panel->CommunicatorGsm->TestPeriodGprs);
        // Both ends matter, since the later casts to an unsigned type would turn -1 into
        // 4294967295. 255 seconds for the test alarm and 65535 for GPRS still pass; 256 and 65536
        // do not.
        if (testAlarm < 0 || testAlarm > 0xFF || gprs < 0 || gprs > 0xFFFF)
            throw Exception(SVfcEditorValueOutOfBounds);
        // Comes after the range test, so that a time-out out of bounds is reported with its own
        // message even if validation has also put the client into the invalid state.
        VFH_PANEL_IO_CHECK(Unit, client->State() != TVfcStorageAbstractClient::vfcClientPendingInvalid);
        // The pointer argument only carries the type and is null, so it must not be dereferenced.
        // Ids count slots from 1: an Id of 0 or of count + 1 would address a record outside its
        // table.
        auto within = [&]<class T>(T*, std::int32_t count) {
            for (T* item : Select<T>(client, [&](T* i) { return OfPanel(i, panel); }))
                VFH_PANEL_IO_CHECK(Unit, item->Id >= 1 && item->Id <= count);
        };
        within(static_cast<TVfhQuendralZone*>(nullptr), std::int32_t(Zones.Count));
        within(static_cast<TVfhQuendralPhoneNumberCallback*>(nullptr), std::int32_t(CallbackNumbers.Count));
        within(static_cast<TVfhQuendralPhoneNumberGsm*>(nullptr), std::int32_t(GsmNumbers.Count));
        // Users are bounded by the phone table and not by the Users table, which has more slots:
        // the model covers only the users that have a phone record.
        within(static_cast<TVfhQuendralUser*>(nullptr), std::int32_t(UserPhones.Count));
    }

private:
    template <class T>
    std::vector<T*> Items()
    {
        return SelectById<T>(C, [&](T* i) { return OfPanel(i, P); });
    }
    // Tells whether some item claims slot n. The clearing loops use it to pass over the slots that
    // the writing loops fill afterwards.
    template <class T>
    static bool Has(const std::vector<T*>& items, std::uint32_t n)
    {
        return std::any_of(items.begin(), items.end(), [&](T* item) { return item->Id == std::int32_t(n); });
    }

    // The field as the blank image has it.
    void AsBlank(const TVfhImageField& field)
    {
        // The blank image is looked up by name, so Generate has to register it before a generator
        // runs. Source and target are the same field of two images and so have the same length.
        // Over the blank base this changes nothing.
        const auto from = TVfhImageReader(VfhMemoryMapResource(ResourceName)).Bytes(field);
        std::copy(from.begin(), from.end(), W.Bytes(field).begin());
    }
    // Over the panel's image a field that already reads as the model's value
    // keeps its bytes.
    void Text(const TVfhImageField& field, const std::string& text)
    {
        // The decoded text is compared, not the bytes, so leftovers after the end of a text do not
        // count as a difference. Over the blank image the text is written without a comparison.
        if (!Over || W.GetTextUnlessErased(field) != text) W.SetText(field, text);
    }
    void Phone(const TVfhImageField& field, const std::string& number)
    {
        if (!Over || W.GetPhone(field) != number) W.SetPhone(field, number);
    }

    // Works in two passes over separate slots. The first returns to the blank record each slot
    // that reads as a zone but has none in the model; the second writes each zone of the model
    // into the slot of its Id.
    void WriteZones()
    {
        const auto zones = Items<TVfhQuendralZone>();
        // A switched-off zone's code says no zone: its slot is written as an
        // empty one, since a read drops whatever else it held.
        auto written = [&](std::uint32_t n) {
            return std::any_of(zones.begin(), zones.end(), [&](TVfhQuendralZone* zone) {
                return zone->Id == std::int32_t(n) && ZoneTypeToCode(zone->ZoneType) != 0;
            });
        };
        for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
            // A slot is passed over if the second pass will write it, or if it already reads as no
            // zone. The second case keeps whatever bytes the panel has in an empty slot, so that
            // an unchanged configuration gives an unchanged image.
            if (written(n) || ZoneTypeFromCode(std::uint8_t(W.Get(Zones.Field(n, ZoneRecord::Type)))) < 0) continue;
            AsBlank(Zones.Whole(n));
            AsBlank(ZoneNames.Whole(n));
        }
        for (auto* zone : zones) {
            const std::uint32_t n = std::uint32_t(zone->Id);
            const std::uint8_t code = ZoneTypeToCode(zone->ZoneType);
            // The first pass has already blanked this slot if the image held a zone there. Going
            // on would put a name and attributes into a slot that reads as empty.
            if (code == 0) continue;
            // A code only the panel knows, read as the zone's type, stays.
            const TVfhImageField type = Zones.Field(n, ZoneRecord::Type);
            if (!Over || ZoneTypeFromCode(std::uint8_t(W.Get(type))) != std::int32_t(zone->ZoneType)) W.Set(type, code);
            VfhPanelIO::WriteZoneAttributes<TVfhQuendralTraits>(W, Zones, n, zone->Attributes);
            Text(ZoneNames.Field(n, NameField), zone->Name);
        }
    }

    void WriteCallbacks()
    {
        const auto numbers = Items<TVfhQuendralPhoneNumberCallback>();
        // A slot whose number already reads as empty is left as it is; only a number that the
        // model no longer has is replaced by the blank record.
        for (std::uint32_t n = 1; n <= CallbackNumbers.Count; ++n)
            if (!Has(numbers, n) && !W.GetPhone(CallbackNumbers.Field(n, CallbackNumber)).empty())
                AsBlank(CallbackNumbers.Whole(n));
        for (auto* number : numbers) {
            const std::uint32_t n = std::uint32_t(number->Id);
            // Ten digits: a "+" in front (or any longer form) loses its head.
            std::string digits = number->Number;
            // Keeps the last ten characters: "+74951234567" has twelve, so the first two go and
            // "4951234567" is left. A shorter number is not padded or cut.
            if (digits.size() > CallbackDigits) digits.erase(0, digits.size() - CallbackDigits);
            Phone(CallbackNumbers.Field(n, CallbackNumber), digits);
            const TVfhImageField type = CallbackNumbers.Field(n, CallbackType);
            // The panel's code is decoded before it is compared, so a code that already reads as
            // the model's call type is not replaced by that type's own code.
            if (!Over || VfhPanelImage::CallTypeFromCode(std::uint8_t(W.Get(type))) != number->CallType)
                W.Set(type, VfhPanelImage::CallTypeToCode(number->CallType));
        }
    }

    void WriteGsmNumbers()
    {
        const auto numbers = Items<TVfhQuendralPhoneNumberGsm>();
        for (std::uint32_t n = 1; n <= GsmNumbers.Count; ++n) {
            if (Has(numbers, n) || W.GetPhone(GsmNumbers.Field(n, Number8)).empty()) continue;
            AsBlank(GsmNumbers.Whole(n));
            // The two flags are addressed apart from the number's record, so blanking the record
            // does not reach them. Without these lines an empty slot could keep the settings of
            // the number that was removed.
            W.Put(GsmPriority(n), false);
            W.Put(GsmSameOperator(n), false);
        }
        for (auto* number : numbers) {
            const std::uint32_t n = std::uint32_t(number->Id);
            // An item whose number is empty leaves its slot reading as unused, so the next Parse
            // of the image finds nothing in that slot and deletes the item.
            Phone(GsmNumbers.Field(n, Number8), number->Number);
            W.Put(GsmPriority(n), number->EnableAlarmMessagesPriority);
            W.Put(GsmSameOperator(n), number->SameOperator);
        }
    }

    // The user's number and its flags as the blank image has them.
    void BlankPhone(std::uint32_t n)
    {
        AsBlank(UserPhones.Whole(n));
        AsBlank(SmsNumberFlags.Whole(n));
    }

    void WriteUsers()
    {
        const auto users = Items<TVfhQuendralUser>();
        // A user the model lacks leaves nothing of his on the panel: his name
        // and number go with him.
        for (std::uint32_t n = 1; n <= UserPhones.Count; ++n) {
            // Only the value 1 marks a slot as used, here as in ReadUsers and UserHeld. If the
            // tests differed, a slot the parser never showed to the user could be wiped here.
            // Slots past the phone table are not visited and stay as the panel has them.
            if (Has(users, n) || W.Get(Users.Field(n, UserInUse)) != 1) continue;
            AsBlank(Users.Whole(n));
            AsBlank(UserNames.Whole(n));
            BlankPhone(n);
        }
        for (auto* user : users) {
            const std::uint32_t n = std::uint32_t(user->Id);
            // Only the in-use mark is set; the other bytes of the user's record stay as the base
            // image has them.
            W.Set(Users.Field(n, UserInUse), 1);
            Text(UserNames.Field(n, NameField), user->Name);
            const TVfhQuendralUserPhoneNumber* phone = user->PhoneNumber;
            if (!phone) {
                // A user without a phone object must not keep the number and rights that the base
                // image has for this slot. When the image is read again the user gets a phone
                // object with the blank image's values.
                BlankPhone(n);
                continue;
            }
            Phone(UserPhones.Field(n, Number8), phone->Number);
            auto flag = [&](const TVfhImageField& bit, bool value) { W.Put(SmsNumberFlags.Field(n, bit), value); };
            flag(SmsFlag::SendEventsAlarmRestore, phone->SendEventsAlarmRestore);
            flag(SmsFlag::SendEventsArmDisarm, phone->SendEventsArmDisarm);
            flag(SmsFlag::SendEventsSystem, phone->SendEventsSystem);
            flag(SmsFlag::AlarmCallBreak, phone->AlarmCallBreak);
            flag(SmsFlag::SmsArmAllowed, phone->SmsArmAllowed);
            flag(SmsFlag::SmsDisarmAllowed, phone->SmsDisarmAllowed);
            flag(SmsFlag::SmsManagementAllowed, phone->SmsManagementAllowed);
            flag(SmsFlag::SmsGetStateAllowed, phone->SmsGetStateAllowed);
        }
    }

    void WriteServer(std::uint32_t record, const std::string& address, std::uint16_t port)
    {
        W.Set(Servers.Field(record, ServerPort), port);
        // A numeric address in any of its forms ("10.5" is 10.0.0.5) goes as
        // bytes: the panel connects to the address field, never resolves a
        // name that is a number. A name goes where the address field holds
        // none (all 0 or all 0xFF).
        const TVfhImageField field = Servers.Field(record, ServerAddress);
        // The name text is left as it stands in this case, because ReadServer looks at it only
        // when the address bytes are all 0 or all 0xFF.
        if (auto bytes = ServerAddressBytes(address)) {
            std::copy(bytes->begin(), bytes->end(), W.Bytes(field).begin());
            return;
        }
        if (!W.AllEqual(field, 0) && !W.AllEqual(field, 0xFF)) W.Fill(field, 0);
        Text(Servers.Field(record, ServerName), address);
    }

    void WriteCommunicator()
    {
        namespace D = DeliveryField;
        const TVfhQuendralCommunicatorGsm& gsm = *P->CommunicatorGsm;
        W.Put(QuendralHeader::GsmEnabled, gsm.Enabled);
        // Check has already held this period to 0 to 65535 seconds, so the cast loses nothing.
        W.Set(TestPeriodGprs, std::uint32_t(Seconds(gsm.TestPeriodGprs)));
        W.Set(WaitTimeout, std::uint32_t(Seconds(gsm.WaitTimeout)));
        W.Put(D::Sim1Enabled, gsm.Sim1->Enabled);
        W.Put(D::Sim2Enabled, gsm.Sim2->Enabled);
        W.Put(D::Sim1GprsAllowed, gsm.Sim1->GprsAllowed);
        W.Put(D::Sim2GprsAllowed, gsm.Sim2->GprsAllowed);
        W.Put(D::ReturningToPreviousSim, gsm.ReturningToPreviousSim);
        W.Put(D::SendHeartBeatBeforeEvent, gsm.SendHeartBeatBeforeEvent);
        // The model keeps such two-way settings as numbers and the image as one bit. The value 1
        // sets the bit and any other clears it, so a 2 would read back as 0.
        W.Put(D::HeartBeatSendingType, gsm.HeartBeatSendingType == 1);
        W.Put(D::InternetProtocol, gsm.InternetProtocol == 1);
        // The SIM's number, counted from 1, picks both its text record and, through ServerRecord,
        // its two servers. The list below must therefore stay in the order Sim1, Sim2, as it is in
        // ReadCommunicator.
        std::uint32_t s = 1;
        for (const TVfhQuendralCommunicatorGsmSimCard* sim : {gsm.Sim1, gsm.Sim2}) {
            Text(SimTexts.Field(s, AccessPoint), sim->AccessPoint);
            Text(SimTexts.Field(s, Login), sim->Login);
            Text(SimTexts.Field(s, Password), sim->Password);
            WriteServer(ServerRecord(s, 1), sim->Server1Address, sim->Server1Port);
            WriteServer(ServerRecord(s, 2), sim->Server2Address, sim->Server2Port);
            ++s;
        }
    }

    void WriteHeader()
    {
        namespace H = HeaderField;
        const TVfhQuendral& p = *P;
        W.Set(H::Account, p.Account);
        W.Put(H::ButtonPanicEnabled, p.ButtonPanicEnabled);
        W.Put(H::ButtonFireEnabled, p.ButtonFireEnabled);
        W.Put(H::SystemEventCounterEnabled, p.SystemEventCounterEnabled);
        W.Put(H::RestoreEventsOnAlarmCancelEnabled, p.RestoreEventsOnAlarmCancelEnabled);
        W.Put(H::ArmConfirmationType, p.ArmConfirmationType == 1);
        W.Put(H::NearAlarmEventEnabled, p.NearAlarmEventEnabled);
        W.Put(H::AllowUserCodeChange, p.AllowUserCodeChange);
        W.Put(H::InputTerminalResistanceType, p.InputTerminalResistanceType == 1);
        W.Put(H::InputSensivity, p.InputSensivity == 1);
        W.Put(H::FullExitTimeout, p.FullExitTimeout);
        W.Put(H::TestAlarmConfirmationType, p.TestAlarmConfirmationType == 1);
        W.Put(H::CardReaderEnabled, p.CardReaderEnabled);
        W.Put(H::SmsEnabled, p.SmsEnabled);
        W.Put(H::SmsDisarmProtected, p.SmsDisarmProtected);
        W.Put(H::RearmAfterRemoteControlDisarm, p.RearmAfterRemoteControlDisarm);
        W.Put(H::FastExitAllowed, p.FastExitAllowed);
        // Either bit reads as 1: the panel's bits stay while they read so.
        if (p.PowerCheckMode <= 1 &&
            (!Over || PowerCheckModeFromBits(std::uint8_t(W.Get(H::PowerCheckMode))) != p.PowerCheckMode))
            W.Set(H::PowerCheckMode, p.PowerCheckMode);
        W.Put(QuendralHeader::SystemAccountOnly, p.SystemAccountOnly);
        W.Set(H::EventOverflowCounter, std::uint32_t(p.EventOverflowCounter));
        // A language above 3 is not written and the base image keeps its own, which matches
        // ReadHeader, where a code above 3 does not change the model.
        if (p.SmsLanguage <= 3) W.Set(H::SmsLanguage, p.SmsLanguage);
        W.Set(H::Ac220LossTimeout, std::uint32_t(Minutes(p.Ac220LossTimeout)));
        // The image counts this period in tens of minutes and ReadHeader multiplies by 10: 120
        // minutes are held as 12. A period that is not a multiple of ten cannot come back exactly.
        W.Set(H::SystemEventCounterResetTime, TensOfMinutes(Minutes(p.SystemEventCounterResetTime)));
        W.Set(H::TestAlarmTimeout, std::uint32_t(Seconds(p.TestAlarmTimeout)));
        W.Set(H::AlarmEventCounterResetTime, std::uint32_t(Minutes(p.AlarmEventCounterResetTime)));
        if (!Over || W.GetCode(H::SmsUsersCode) != p.SmsUsersCode) W.SetCode(H::SmsUsersCode, p.SmsUsersCode);
        W.Set(H::SensorTroublesSendDelay, std::uint32_t(Minutes(p.SensorTroublesSendDelay)));
        W.Set(H::KeyboardAlarmSoundDuration, std::uint32_t(Seconds(p.KeyboardAlarmSoundDuration)));
        // Any code but 6 reads as protocol 0.
        const TVfhImageField bridge = QuendralHeader::BridgeProtocol;
        // For any protocol but 1 the byte is cleared only if it holds the bridge code; a 3, say,
        // already reads as protocol 0 and stays. No test of Over is needed, since neither branch
        // changes a byte that already reads as the model's value.
        if (p.Bridge->Protocol == 1) W.Set(bridge, QuendralHeader::BridgeProtocolCode);
        else if (W.Get(bridge) == QuendralHeader::BridgeProtocolCode) W.Set(bridge, 0);
        W.Set(QuendralHeader::BridgeHandshake, std::uint32_t(Seconds(p.Bridge->Handshake)));
    }

    // A delivery byte: the protocol's bit (the others of the three cleared)
    // and the SMS flags, each a field of its own; over the panel's image
    // protocol bits that read as the model's protocol stay.
    void WriteDeliveryByte(const TVfhImageField& byte, std::uint8_t protocol, bool finishedBySms,
                           const bool* startedWithSms)
    {
        namespace D = DeliveryField;
        // Turns a mask into a one-bit field by counting up to its lowest set bit: mask 0x08 gives
        // n = 3. The mask must have a bit set, as the loop ends only when it finds one.
        auto bit = [&](std::uint8_t mask) {
            std::uint32_t n = 0;
            while (!(mask >> n & 1)) ++n;
            return VfhImageField::Bit(byte.Offset, n);
        };
        // The three protocol bits exclude each other, so all are written: protocol 2 clears the
        // first, sets the second and clears the third. Protocol 0 matches none of them and leaves
        // all three clear.
        if (!Over || ProtocolFromBits(std::uint8_t(W.Get(byte))) != protocol)
            for (std::uint8_t p : {1, 2, 3}) W.Put(bit(ProtocolBits[p]), protocol == p);
        // Stands outside the protocol test on purpose: the SMS flags follow the model even when
        // the protocol bits are kept.
        W.Put(bit(D::FinishedBySmsBit), finishedBySms);
        // A null pointer means that the model has no such setting for this byte, and the bit stays
        // as the base image has it.
        if (startedWithSms) W.Put(bit(D::StartedWithSmsBit), *startedWithSms);
    }

    void WriteDelivery()
    {
        namespace D = DeliveryField;
        const TVfhQuendralEventsDelivery& d = *P->EventsDelivery;
        const bool started = d.AlarmEventStartedWithSms;
        WriteDeliveryByte(D::Alarm, d.AlarmProtocol, d.AlarmEventFinishedBySms, &started);
        WriteDeliveryByte(D::NonAlarm, d.NonAlarmProtocol, d.NonAlarmEventFinishedBySms, nullptr);
        const std::int64_t minutes = Minutes(P->TestPeriodGsm);
        // Minutes of 60 or more read too: the panel's pair stays while it
        // reads as the model's period.
        if (Over && W.Get(D::TestPeriodGsmHours) * 60 + W.Get(D::TestPeriodGsmMinutes) == std::uint32_t(minutes))
            return;
        // 95 minutes are written as 1 hour and 35 minutes. A panel pair of 0 and 95 gives the same
        // period and has already left through the return above, so any new delivery field must be
        // written before that return.
        W.Set(D::TestPeriodGsmHours, std::uint32_t(minutes / 60));
        W.Set(D::TestPeriodGsmMinutes, std::uint32_t(minutes % 60));
    }

    TVfcStorageAbstractClient* C;
    TVfhQuendral* P;
    // A reference, not a copy: Generate passes a temporary writer that lives only to the end of
    // the statement, which also calls Run. A generator must not be kept beyond that statement.
    const TVfhImageWriter& W;
    // True when the base is the panel's own image. Fields that already read as the model's value
    // then keep their bytes.
    const bool Over;
};

// ---------------------------------------------------------------------------

class TParser {
public:
    TParser(TVfcStorageAbstractClient* client, TVfhQuendral* panel, std::span<const std::uint8_t> image)
        : C(client), P(panel), R(image)
    {
    }

    // Expects an image of the right size and a panel with all its parts; Parse checks both first.
    // The list readers share one pattern: gather the items the model has, claim one by number for
    // each slot in use, make those that are missing and delete those that no slot claimed.
    void Run()
    {
        ReadZones();
        ReadUsers();
        ReadNumbers<TVfhQuendralPhoneNumberCallback>(CallbackNumbers, CallbackNumber,
                                                     [&](auto* number, std::uint32_t n) {
                                                         number->CallType = VfhPanelImage::CallTypeFromCode(
                                                             std::uint8_t(R.Get(CallbackNumbers.Field(n, CallbackType))));
                                                     });
        ReadNumbers<TVfhQuendralPhoneNumberGsm>(GsmNumbers, Number8, [&](auto* number, std::uint32_t n) {
            number->EnableAlarmMessagesPriority = R.Test(GsmPriority(n));
            number->SameOperator = R.Test(GsmSameOperator(n));
        });
        ReadCommunicator();
        ReadDelivery();
        ReadHeader();
    }

private:
    // The panel's items of T, to be claimed by number.
    template <class T>
    TVfhCaDeviceItemsGrowArray Existing()
    {
        TVfhCaDeviceItemsGrowArray existing;
        for (T* item : Select<T>(C, [&](T* i) { return OfPanel(i, P); })) existing.Add(item);
        return existing;
    }

    // The name the panel holds, an empty one too: making an item gives an
    // empty name its default caption.
    template <class T>
    void KeepName(T* item, std::string name)
    {
        // If the new item already holds the name, nothing is stored a second time.
        if (item->Name == name) return;
        item->Name = std::move(name);
        C->UpdateInstance(item);
    }

    void ReadZones()
    {
        TVfhCaDeviceItemsGrowArray existing = Existing<TVfhQuendralZone>();
        for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
            const std::int32_t type = ZoneTypeFromCode(std::uint8_t(R.Get(Zones.Field(n, ZoneRecord::Type))));
            // The slot holds no zone. A zone of this number in the model stays unclaimed and is
            // deleted after the loop.
            if (type < 0) continue;
            std::string name = R.GetTextUnlessErased(ZoneNames.Field(n, NameField));
            auto* zone = static_cast<TVfhQuendralZone*>(existing.ExtractById(std::int32_t(n)));
            if (zone) {
                zone->Name = std::move(name);
                // Comes before ReadZoneAttributes below, which works on whatever attributes object
                // the zone has once its type is set.
                zone->SetZoneType(C, std::uint8_t(type));
                C->UpdateInstance(zone);
            } else {
                // The name is passed without a move, because KeepName still needs the panel's text
                // to compare with what the new zone holds.
                zone = TVfhQuendralZone::Create(C, std::uint8_t(type), std::int32_t(n), name, P);
                KeepName(zone, std::move(name));
            }
            VfhPanelIO::ReadZoneAttributes<TVfhQuendralTraits>(C, R, Zones, n, zone->Attributes);
        }
        // What is left in the list was claimed by no slot, so the image does not hold it. This has
        // to follow the loop; any earlier, it would delete zones that a later slot still claims.
        existing.DeleteRemaining(*C);
    }

    void ReadUsers()
    {
        TVfhCaDeviceItemsGrowArray existing = Existing<TVfhQuendralUser>();
        // The model has users 1 to 4; the image's other slots are not read.
        for (std::uint32_t n = 1; n <= UserPhones.Count; ++n) {
            if (R.Get(Users.Field(n, UserInUse)) != 1) continue;
            std::string name = R.GetTextUnlessErased(UserNames.Field(n, NameField));
            auto* user = static_cast<TVfhQuendralUser*>(existing.ExtractById(std::int32_t(n)));
            if (user) {
                user->Name = std::move(name);
            } else {
                user = TVfhQuendralUser::Create(C, std::int32_t(n), name, P);
                KeepName(user, std::move(name));
            }
            // Applies to new users and to existing ones that have no phone object. The store takes
            // ownership and the user keeps a plain pointer. After a read each user therefore has a
            // phone object, even if its number is empty.
            if (!user->PhoneNumber)
                user->PhoneNumber = C->AddInstance(std::make_unique<TVfhQuendralUserPhoneNumber>());
            TVfhQuendralUserPhoneNumber& phone = *user->PhoneNumber;
            phone.Number = R.GetPhone(UserPhones.Field(n, Number8));
            auto flag = [&](const TVfhImageField& bit) { return R.Test(SmsNumberFlags.Field(n, bit)); };
            phone.SendEventsAlarmRestore = flag(SmsFlag::SendEventsAlarmRestore);
            phone.SendEventsArmDisarm = flag(SmsFlag::SendEventsArmDisarm);
            phone.SendEventsSystem = flag(SmsFlag::SendEventsSystem);
            phone.AlarmCallBreak = flag(SmsFlag::AlarmCallBreak);
            phone.SmsArmAllowed = flag(SmsFlag::SmsArmAllowed);
            phone.SmsDisarmAllowed = flag(SmsFlag::SmsDisarmAllowed);
            phone.SmsManagementAllowed = flag(SmsFlag::SmsManagementAllowed);
            phone.SmsGetStateAllowed = flag(SmsFlag::SmsGetStateAllowed);
            C->UpdateInstance(&phone);
            C->UpdateInstance(user);
        }
        existing.DeleteRemaining(*C);
    }

    // A list of numbers: a slot with an empty number holds none.
    template <class T, class Fields>
    void ReadNumbers(const TVfhImageTable& table, const TVfhImageField& numberField, Fields&& fields)
    {
        TVfhCaDeviceItemsGrowArray existing = Existing<T>();
        for (std::uint32_t n = 1; n <= table.Count; ++n) {
            std::string number = R.GetPhone(table.Field(n, numberField));
            // The item for an empty slot is not claimed, so DeleteRemaining removes it from the
            // model.
            if (number.empty()) continue;
            // The slot number becomes the Id, so gaps survive: numbers in slots 2, 5 and 7 give
            // items 2, 5 and 7, not 1, 2 and 3.
            auto* item = static_cast<T*>(existing.ExtractById(std::int32_t(n)));
            if (!item) item = C->AddInstance(TVfhNativeDeviceItem::Create<T>(C, std::int32_t(n), P));
            item->Number = std::move(number);
            // The settings that differ between the two kinds of number are filled in by the
            // caller's function, before the update, so that the item is stored complete.
            fields(item, n);
            C->UpdateInstance(item);
        }
        existing.DeleteRemaining(*C);
    }

    // A server's address: the dotted address bytes, or the name text when
    // they are all 0 or all 0xFF.
    void ReadServer(std::uint32_t record, std::string& address, std::uint16_t& port)
    {
        const auto bytes = R.Bytes(Servers.Field(record, ServerAddress));
        const bool named = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }) ||
                           std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
        address = named ? R.GetTextUnlessErased(Servers.Field(record, ServerName)) : DottedText(bytes);
        port = std::uint16_t(R.Get(Servers.Field(record, ServerPort)));
    }

    void ReadCommunicator()
    {
        namespace D = DeliveryField;
        TVfhQuendralCommunicatorGsm& gsm = *P->CommunicatorGsm;
        gsm.Enabled = R.Test(QuendralHeader::GsmEnabled);
        gsm.TestPeriodGprs = MakeDuration(std::uint16_t(R.Get(TestPeriodGprs)), TVfcDurationUnits::Seconds);
        gsm.WaitTimeout = MakeDuration(std::uint16_t(R.Get(WaitTimeout)), TVfcDurationUnits::Seconds);
        gsm.ReturningToPreviousSim = R.Test(D::ReturningToPreviousSim);
        gsm.SendHeartBeatBeforeEvent = R.Test(D::SendHeartBeatBeforeEvent);
        gsm.HeartBeatSendingType = R.Test(D::HeartBeatSendingType) ? 1 : 0;
        gsm.InternetProtocol = R.Test(D::InternetProtocol) ? 1 : 0;
        gsm.Sim1->Enabled = R.Test(D::Sim1Enabled);
        gsm.Sim1->GprsAllowed = R.Test(D::Sim1GprsAllowed);
        gsm.Sim2->Enabled = R.Test(D::Sim2Enabled);
        gsm.Sim2->GprsAllowed = R.Test(D::Sim2GprsAllowed);
        std::uint32_t s = 1;
        for (TVfhQuendralCommunicatorGsmSimCard* sim : {gsm.Sim1, gsm.Sim2}) {
            sim->AccessPoint = R.GetTextUnlessErased(SimTexts.Field(s, AccessPoint));
            sim->Login = R.GetTextUnlessErased(SimTexts.Field(s, Login));
            sim->Password = R.GetTextUnlessErased(SimTexts.Field(s, Password));
            ReadServer(ServerRecord(s, 1), sim->Server1Address, sim->Server1Port);
            ReadServer(ServerRecord(s, 2), sim->Server2Address, sim->Server2Port);
            ++s;
        }
        // The communicator and its two SIM cards are separate objects in the store, so each needs
        // its own update.
        C->UpdateInstance(&gsm);
        C->UpdateInstance(gsm.Sim1);
        C->UpdateInstance(gsm.Sim2);
    }

    void ReadDelivery()
    {
        namespace D = DeliveryField;
        TVfhQuendralEventsDelivery& d = *P->EventsDelivery;
        // The byte is read once and then taken apart, the protocol from its bits and the SMS flags
        // by mask, in step with WriteDeliveryByte.
        const std::uint8_t alarm = std::uint8_t(R.Get(D::Alarm));
        const std::uint8_t nonAlarm = std::uint8_t(R.Get(D::NonAlarm));
        d.AlarmProtocol = ProtocolFromBits(alarm);
        d.NonAlarmProtocol = ProtocolFromBits(nonAlarm);
        d.AlarmEventFinishedBySms = alarm & D::FinishedBySmsBit;
        d.AlarmEventStartedWithSms = alarm & D::StartedWithSmsBit;
        d.NonAlarmEventFinishedBySms = nonAlarm & D::FinishedBySmsBit;
        // Hours 1 and minutes 35 give 95 minutes. Minutes of 60 or more are added up and not
        // refused: 1 and 70 give 130, which is why WriteDelivery compares the sum and not the
        // pair.
        P->TestPeriodGsm = MakeDuration(std::uint16_t(R.Get(D::TestPeriodGsmHours) * 60 + R.Get(D::TestPeriodGsmMinutes)),
                                        TVfcDurationUnits::Minutes);
        // The GSM test period belongs to the panel object and not to the delivery object, so both
        // are updated.
        C->UpdateInstance(P);
        C->UpdateInstance(&d);
    }

    void ReadHeader()
    {
        namespace H = HeaderField;
        TVfhQuendral& p = *P;
        auto bit = [&](const TVfhImageField& field) { return R.Test(field); };
        // Returns sixteen bits despite its name, the width of the counts from which the periods
        // below are made.
        auto byte = [&](const TVfhImageField& field) { return std::uint16_t(R.Get(field)); };
        p.Account = std::uint16_t(R.Get(H::Account));
        p.ButtonPanicEnabled = bit(H::ButtonPanicEnabled);
        p.ButtonFireEnabled = bit(H::ButtonFireEnabled);
        p.SystemEventCounterEnabled = bit(H::SystemEventCounterEnabled);
        p.RestoreEventsOnAlarmCancelEnabled = bit(H::RestoreEventsOnAlarmCancelEnabled);
        p.ArmConfirmationType = bit(H::ArmConfirmationType) ? 1 : 0;
        p.NearAlarmEventEnabled = bit(H::NearAlarmEventEnabled);
        p.AllowUserCodeChange = bit(H::AllowUserCodeChange);
        p.InputTerminalResistanceType = bit(H::InputTerminalResistanceType) ? 1 : 0;
        p.InputSensivity = bit(H::InputSensivity) ? 1 : 0;
        p.FullExitTimeout = bit(H::FullExitTimeout);
        p.TestAlarmConfirmationType = bit(H::TestAlarmConfirmationType) ? 1 : 0;
        p.CardReaderEnabled = bit(H::CardReaderEnabled);
        p.SmsEnabled = bit(H::SmsEnabled);
        p.SmsDisarmProtected = bit(H::SmsDisarmProtected);
        p.RearmAfterRemoteControlDisarm = bit(H::RearmAfterRemoteControlDisarm);
        p.FastExitAllowed = bit(H::FastExitAllowed);
        p.PowerCheckMode = PowerCheckModeFromBits(std::uint8_t(R.Get(H::PowerCheckMode)));
        p.SystemAccountOnly = bit(QuendralHeader::SystemAccountOnly);
        p.EventOverflowCounter = std::int32_t(R.Get(H::EventOverflowCounter));
        p.SystemEventCounterResetTime = MakeDuration(std::uint16_t(byte(H::SystemEventCounterResetTime) * 10),
                                                     TVfcDurationUnits::Minutes);
        p.TestAlarmTimeout = MakeDuration(byte(H::TestAlarmTimeout), TVfcDurationUnits::Seconds);
        p.AlarmEventCounterResetTime = MakeDuration(byte(H::AlarmEventCounterResetTime), TVfcDurationUnits::Minutes);
        // An unknown language leaves the setting as it was.
        if (const std::uint32_t language = R.Get(H::SmsLanguage); language <= 3) p.SmsLanguage = std::uint8_t(language);
        p.Ac220LossTimeout = MakeDuration(byte(H::Ac220LossTimeout), TVfcDurationUnits::Minutes);
        p.SmsUsersCode = R.GetCode(H::SmsUsersCode);
        p.SensorTroublesSendDelay = MakeDuration(byte(H::SensorTroublesSendDelay), TVfcDurationUnits::Minutes);
        p.KeyboardAlarmSoundDuration = MakeDuration(byte(H::KeyboardAlarmSoundDuration), TVfcDurationUnits::Seconds);
        p.Bridge->Protocol = R.Get(QuendralHeader::BridgeProtocol) == QuendralHeader::BridgeProtocolCode ? 1 : 0;
        p.Bridge->Handshake = MakeDuration(byte(QuendralHeader::BridgeHandshake), TVfcDurationUnits::Seconds);
        // Updated once all the fields are set. The bridge is an object of its own, so the panel's
        // update is followed by one for it.
        C->UpdateInstance(P);
        C->UpdateInstance(p.Bridge);
    }

    TVfcStorageAbstractClient* C;
    TVfhQuendral* P;
    TVfhImageReader R;
};

} // namespace

// The area must be exactly ImageSize bytes. A refusal by Check or by the first run leaves it
// unchanged. The second run starts from the same base and the same model, so it makes the same
// writes as the first.
void TVfhCaQuendralIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhQuendral* panel,
                                                  std::span<std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(Unit, image.size() == ImageSize);
    TGenerator::Check(client, panel);
    // The static initialiser registers the blank image once per process, on the first call. It has
    // to come before the base is loaded and before any generator runs, as both find the blank
    // image by this name.
    static const bool registered = (VfhRegisterMemoryMapResource(ResourceName, &BuildBlankImage), true);
    (void)registered;
    std::vector<std::uint8_t> over(ImageSize);
    // The result says whether the bytes now in over are the panel's own, and so whether the
    // generator may keep fields that already read right.
    const bool overPanel = VfhLoadDeviceImageBase(panel, ResourceName, over);
    // Built aside first, so that a value the packing refuses leaves the
    // caller's area untouched; then in the area itself, where the fields it
    // writes are the fields the model holds.
    std::vector<std::uint8_t> aside = over;
    TGenerator(client, panel, TVfhImageWriter(aside), overPanel).Run();
    // The whole base is copied first because the generator writes only the fields the model holds;
    // without this the other bytes would be whatever the caller had in the area.
    std::copy(over.begin(), over.end(), image.begin());
    TGenerator(client, panel, TVfhImageWriter(image), overPanel).Run();
    // Reached only when the image is complete, since an exception from either run leaves before
    // it.
    VfhDeviceImageGenerated(panel, image);
}

void TVfhCaQuendralIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhQuendral* panel,
                                            std::span<const std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(Unit, client && panel && panel->CommunicatorGsm && panel->CommunicatorGsm->Sim1 &&
                                 panel->CommunicatorGsm->Sim2 && panel->EventsDelivery && panel->Bridge);
    // Tested before the model is touched, so an image that is too short or too long changes
    // nothing.
    if (image.size() != ImageSize) {
        // The two sizes go to the log only; the exception carries a general message that does not
        // give them.
        LogMessage(2, "Quendral memory image of " + std::to_string(image.size()) + " bytes refused; " +
                          std::to_string(ImageSize) + " expected");
        throw Exception("Невозможно выполнить команду");
    }
    TParser(client, panel, image).Run();
    // Comes after the parser has finished, so an image whose reading throws is not remembered as
    // the panel's.
    VfhRememberDeviceImage(panel, image);
}

namespace {

// A record holds what a read takes from it.
bool ZoneHeld(std::span<const std::uint8_t> record, std::uint32_t)
{
    // The reader is given one record and not the whole image, so the field is used as it is,
    // without Zones.Field. The test is the one ReadZones makes: a code that reads as a negative
    // type is no zone.
    return ZoneTypeFromCode(std::uint8_t(TVfhImageReader(record).Get(ZoneRecord::Type))) >= 0;
}
bool UserHeld(std::span<const std::uint8_t> record, std::uint32_t)
{
    // The same test as in ReadUsers: any value other than 1 is a free slot.
    return TVfhImageReader(record).Get(UserInUse) == 1;
}
bool GsmNumberHeld(std::span<const std::uint8_t> record, std::uint32_t)
{
    // An empty number means an unused slot, as in ReadNumbers; the priority and operator flags
    // have no say in it.
    return !TVfhImageReader(record).GetPhone(Number8).empty();
}
bool CallbackHeld(std::span<const std::uint8_t> record, std::uint32_t)
{
    return !TVfhImageReader(record).GetPhone(CallbackNumber).empty();
}

} // namespace

// The table is built on the first call and lives as long as the program, so callers may keep the
// reference.
const TVfhPanelLayout& VfhQuendralPanelLayout()
{
    using S = TVfhFieldShow;
    using VfhLayoutWords::Field;
    namespace W = VfhLayoutWords;
    namespace Z = ZoneRecord;
    static const TVfhPanelLayout layout{
        // A user's SMS rights lie in the settings header: their table comes
        // first, so that a byte of it is named by its user.
        .Tables = {{SmsNumberFlags, W::UserSmsRights, false, VfhPanelImage::SmsFlagFields()},
                   {Header, W::PanelSettings},
                   {Zones,
                    W::Zone,
                    false,
                    {Field(Z::Type, "тип зоны"), Field(Z::AllowForcedArm, "разрешить принудительную постановку"),
                     Field(Z::AllowBypass, "разрешить обход"), Field(Z::AllowAlarmsOverflowCounter, "счётчик тревог"),
                     Field(Z::ArmSignalType, "тип сигнала постановки"),
                     Field(Z::AllowBurglaryAlarmCancel, "отмена тревоги проникновения"),
                     Field(Z::AllowFireAlarmCancel, "отмена пожарной тревоги"), Field(Z::AllowDisarm, "снятие"),
                     Field(Z::AllowArm, "постановка"), Field(Z::AllowSystemAlarmCancel, "отмена системной тревоги")},
                    &ZoneHeld},
                   {Users, W::User, false, {Field(UserInUse, "")}, &UserHeld},
                   {ZoneNames, W::ZoneName, false, VfhPanelImage::NameFields(NameField)},
                   {UserNames, W::UserName, false, VfhPanelImage::NameFields(NameField), nullptr, Users},
                   {GsmNumbers, W::GsmNumber, false, {Field(Number8, "", S::Phone)}, &GsmNumberHeld},
                   {UserPhones, W::UserPhone, false, {Field(Number8, "", S::Phone)}, nullptr, Users},
                   {GsmFlags, W::GsmNumberSettings},
                   {CallbackNumbers, W::CallbackNumber, false,
                    VfhPanelImage::CallbackFields(CallbackNumber, CallbackType), &CallbackHeld},
                   {Delivery, W::DeliverySettings},
                   {SimTexts,
                    W::SimSettings,
                    false,
                    {Field(AccessPoint, "точка доступа", S::Text), Field(Login, "пользователь", S::Text),
                     Field(Password, "пароль", S::Code)}},
                   {Servers,
                    W::GprsServer,
                    false,
                    {Field(ServerPort, "порт", S::Number), Field(ServerAddress, "адрес"),
                     Field(ServerName, "адрес", S::Text)}},
                   {Timeouts,
                    W::GprsSettings,
                    false,
                    {Field(TestPeriodGprs, "тестовый период по GPRS", S::Number, "с"),
                     Field(WaitTimeout, "ожидание ответа", S::Number, "с")}}},
        .Hidden = {},
        .Users = Users,
    };
    return layout;
}

TVfhCaQuendralIOJobSetSettings* TVfhCaQuendralIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaQuendralIOJobSetSettings>(controller);
}

} // namespace Vek
