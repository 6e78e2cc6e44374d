// The Farrin memory image parser: reconciles the store with an image, reusing
// the objects whose numbers the image still holds, making the missing ones
// and deleting the rest.
#include <string>

#include "CaFarrin/IO.h"
#include "CaFarrin/IOCommon.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"

namespace Vek {

namespace {

using namespace VfhFarrinImage;
using namespace VfhFarrinIO;

// The cast to sixteen bits wraps anything above 65535, so a caller has to pass a value that fits.
// The same holds for Minutes.
TVfcDuration Seconds(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Seconds); }
TVfcDuration Minutes(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Minutes); }

// Holds one run over one image. Each step reads its own fields through FImage, writes them into
// the model's objects and hands every object it changed to UpdateInstance. Two ways of matching
// are used: zones and outputs are looked up one number at a time with First, while users and phone
// numbers are collected up front, taken out one by one as the image claims them, and whatever is
// left is deleted.
class TParser {
public:
    TParser(TVfcStorageAbstractClient* client, TVfhFarrin* device, std::span<const std::uint8_t> image)
        : FClient(client), FDevice(device), FImage(image)
    {
    }

    // The order matters in two places. ParseSettings must come before ParseZones, which reads
    // SlaveModuleRegistered to know how many zones may stay. ParseZones must come before
    // ParseOutputs, because an output's zone list can only be linked to zones already in the
    // store. The GSM object is filled in two steps, ParseSettings and ParseGsm, each writing
    // different fields of it.
    void Run()
    {
        ParseSettings();
        ParseGroup();
        ParseZones();
        ParseOutputs();
        ParseUsers();
        ParseGsmNumbers();
        ParseCallbackNumbers();
        ParseSmsNumbers();
        ParseGsm();
        ParseGprs();
    }

private:
    // Finds the device's object of class T by number with a linear scan, and returns null if there
    // is none. Should two objects share a number, only the first in selection order is seen.
    template <class T>
    T* First(std::int32_t id)
    {
        auto items = SelectDeviceItems<T>(FClient, FDevice);
        for (T* item : items)
            if (item->Id == id) return item;
        return nullptr;
    }

    // Copies the current selection into an array the caller can consume: ExtractById takes out the
    // objects the image still needs, and DeleteRemaining then deletes those nobody asked for. An
    // object that is not extracted is therefore lost.
    template <class T>
    TVfhCaDeviceItemsGrowArray Collect()
    {
        TVfhCaDeviceItemsGrowArray items;
        for (T* item : SelectDeviceItems<T>(FClient, FDevice)) items.Add(item);
        return items;
    }

    void ParseSettings()
    {
        namespace S = SettingsField;
        TVfhFarrin& d = *FDevice;
        d.KeyboardRegistered = FImage.Test(S::KeyboardRegistered);
        // Assigned as read: the setter's deletion of zones is the zone step's.
        d.SlaveModuleRegistered = FImage.Test(S::SlaveModuleRegistered);
        // The model keeps this choice as a number rather than a flag, so the bit becomes 0 or 1.
        d.ZonesNumbering = FImage.Test(S::ZonesNumbering) ? 1 : 0;
        d.FireCommunicator = FImage.Test(S::FireCommunicator);
        d.ButtonPanicEnabled = FImage.Test(S::ButtonPanicEnabled);
        d.ButtonFireEnabled = FImage.Test(S::ButtonFireEnabled);
        d.SystemEventCounterEnabled = FImage.Test(S::SystemEventCounterEnabled);
        d.InputTerminalResistanceType = std::uint8_t(FImage.Get(S::InputTerminalResistanceType));
        d.RestoreEventsOnAlarmCancelEnabled = FImage.Test(S::RestoreEventsOnAlarmCancelEnabled);
        d.ArmConfirmationType = std::uint8_t(FImage.Get(S::ArmConfirmationType));
        d.CommunicatorMode = FImage.Test(S::CommunicatorMode);
        d.InputSensivity = std::uint8_t(FImage.Get(S::InputSensivity));
        d.FullExitTimeout = FImage.Test(S::FullExitTimeout);
        d.CardReaderEnabled = FImage.Test(S::CardReaderEnabled);
        d.TestAlarmConfirmationType = std::uint8_t(FImage.Get(S::TestAlarmConfirmationType));
        d.PowerControl = FImage.Test(S::PowerControl);
        d.Account = std::uint16_t(FImage.Get(S::Account));
        d.EventOverflowCounter = std::int32_t(FImage.Get(S::EventOverflowCounter));
        // The image counts this time in tens of minutes: a stored 18 becomes 180 minutes. Values
        // between the tens do not survive a write and a read.
        d.SystemEventCounterResetTime = Minutes(FImage.Get(S::SystemEventCounterResetTime) * 10);
        d.TestAlarmTimeout = Seconds(FImage.Get(S::TestAlarmTimeout));
        d.AlarmEventCounterResetTime = Minutes(FImage.Get(S::AlarmEventCounterResetTime));
        FClient->UpdateInstance(FDevice);
        // These three fields lie among the settings in the image but belong to the GSM object, so
        // they need their own null check and their own UpdateInstance. A device without GSM skips
        // them.
        if (TVfhFarrinGsm* gsm = d.Gsm) {
            gsm->SmsDisarmProtection = FImage.Test(S::SmsDisarmProtection);
            gsm->SmsAccessEnabled = FImage.Test(S::SmsAccessEnabled);
            // Hours and minutes are stored apart: 1 and 30 give 1 * 60 + 30 = 90 minutes. The mask
            // keeps the sum to the sixteen bits that Minutes would keep anyway.
            gsm->TestPeriod =
                Minutes((FImage.Get(S::TestPeriodHours) * 60 + FImage.Get(S::TestPeriodMinutes)) & 0xFFFF);
            FClient->UpdateInstance(gsm);
        }
    }

    void ParseGroup()
    {
        // The group is never made here; a device without one leaves both timeouts of the image
        // unread.
        if (TVfhFarrinGroup* group = FDevice->Group) {
            group->EntranceTimeout = Seconds(FImage.Get(GroupField::EntranceTimeout));
            group->ExitTimeout = Seconds(FImage.Get(GroupField::ExitTimeout));
            FClient->UpdateInstance(group);
        }
    }

    void ParseZones()
    {
        // Uses the flag ParseSettings has just assigned from this image, not the one the model
        // held before.
        const std::int32_t last = FDevice->SlaveModuleRegistered ? VfhFarrin::Zones : VfhFarrin::PanelZones;
        // Runs over all the zone numbers and not just to last, so that zones the panel can no
        // longer have are met and deleted.
        for (std::int32_t n = 1; n <= VfhFarrin::Zones; ++n) {
            const auto record = static_cast<std::uint32_t>(n);
            TVfhFarrinZone* zone = First<TVfhFarrinZone>(n);
            // An empty result means a code that names no type. Code 0 is not such a case: it
            // yields the type of a disabled zone, so a zone is made or kept for it.
            const auto type = ZoneTypeFromCode(std::uint8_t(FImage.Get(Zones.Field(record, ZoneRecord::Code))));
            // Either reason is enough to drop the zone. With the slave module off, zone 5 is
            // deleted even if its record holds a valid code.
            if (!type || n > last) {
                if (zone) FClient->DeleteInstance(zone);
                continue;
            }
            // An existing zone is retyped in place instead of being replaced, so the object, and
            // whatever refers to it, stays.
            if (!zone)
                zone = TVfhFarrinZone::Create(FClient, FDevice, n, *type);
            else
                zone->SetZoneType(FClient, *type);
            // The attributes are examined only after the type is settled, so that the class tested
            // is the one that goes with the type from the image. Attributes of neither class have
            // nothing to read here.
            if (auto* common = dynamic_cast<TVfhFarrinZoneAttributesCommon*>(zone->Attributes)) {
                common->AllowForcedArm = FImage.Test(Zones.Field(record, ZoneRecord::AllowForcedArm));
                common->AllowZoneBypass = FImage.Test(Zones.Field(record, ZoneRecord::AllowZoneBypass));
                common->EnableAlarmsOverflowCounter =
                    FImage.Test(Zones.Field(record, ZoneRecord::EnableAlarmsOverflowCounter));
                FClient->UpdateInstance(common);
            } else if (auto* arm = dynamic_cast<TVfhFarrinZoneAttributesArm*>(zone->Attributes)) {
                arm->ArmSignalType = FImage.Test(Zones.Field(record, ZoneRecord::ArmSignalType)) ? 1 : 0;
                FClient->UpdateInstance(arm);
            }
        }
    }

    void ParseOutputs()
    {
        // Outputs are neither made nor deleted: the step expects the model to hold them all, and a
        // missing one ends it just as an unknown reaction does.
        for (std::int32_t n = 1; n <= VfhFarrin::Outputs; ++n) {
            const auto record = static_cast<std::uint32_t>(n);
            auto field = [&](const TVfhImageField& f) { return Outputs.Field(record, f); };
            TVfhFarrinOutput* output = First<TVfhFarrinOutput>(n);
            const auto type = ReactionFromCode(std::uint8_t(FImage.Get(field(OutputRecord::Reaction))));
            // An unknown reaction stops the step: the outputs from here keep their values.
            if (!type || !output) return;
            output->SetReactionType(FClient, *type);
            // A beacon takes only its group flag from the image. Signal type, inversion, working
            // time and lists keep what the model had, because the continue skips everything below.
            if (*type == VfhFarrin::ReactionBeacon) {
                output->ReactionGroupType = FImage.Test(field(OutputRecord::ReactionGroupType));
                FClient->UpdateInstance(output);
                continue;
            }
            // Must be assigned before Duration, which looks at it to decide whether the byte
            // counts.
            output->SignalType = FImage.Test(field(OutputRecord::SignalType)) ? 1 : 0;
            output->Inversed = FImage.Test(field(OutputRecord::Inversed));
            // The working time of a following output is none, whatever its
            // byte holds (the factory's output 3 holds 30 s there).
            output->Duration = Seconds(output->SignalType == 1 ? 0 : FImage.Get(field(OutputRecord::Duration)));
            // Only reactions 0 and 2 read this flag; for the others the model's value stays.
            if (*type == 0 || *type == 2) output->ReactionGroupType = FImage.Test(field(OutputRecord::ReactionGroupType));
            FClient->UpdateInstance(output);
            const TVfhListSet list = VfhReadListSet(FImage.Bytes(field(OutputRecord::List)), OutputRecord::ListShape);
            // One list field serves both meanings: its bits are zones under reaction 0 and
            // troubles under reaction 1. Under any other reaction the field is read but not used.
            if (*type == 0) ParseOutputZones(output, list);
            if (*type == 1) ParseOutputTroubles(output, list);
        }
    }

    // A list reads with bits only as "Только те, что в списке": "Все" and
    // "Исключить все" leave no records, even where the model held some
    // before (the setters delete them only on a change), or a later switch
    // to "Кроме тех, что в списке" would leave out what the panel reacts to.
    void ParseOutputZones(TVfhFarrinOutput* output, const TVfhListSet& list)
    {
        // The kind is set before the records are reconciled, so that any records the setter
        // deletes are gone before the wanted ones are matched and added.
        output->SetReactionZonesType(FClient, list.Kind);
        // Bits 6 and 7 name no zone.
        std::vector<TVfhFarrinZone*> zones;
        // Only zones whose number has a bit in the list are offered for matching. Zone n is bit n
        // - 1, so a list of 0x12 means zones 2 and 5; a bit whose zone is not in the store gets no
        // record.
        for (TVfhFarrinZone* zone : SelectDeviceItems<TVfhFarrinZone>(FClient, FDevice))
            if (zone->Id >= 1 && zone->Id <= VfhFarrin::Zones) zones.push_back(zone);
        VfhPanelIO::ReconcileListed<TVfhFarrinOutputReactionZone>(FClient, output, &TVfhFarrinOutputReactionZone::Output,
                                                                  &TVfhFarrinOutputReactionZone::Zone, zones, list);
    }

    // A trouble is a plain number and not an object in the store, so the records are reconciled by
    // hand here. If the list holds bits 0 and 7 and the model has records for 0 and 3, record 0
    // stays, 3 is deleted and 7 is added.
    void ParseOutputTroubles(TVfhFarrinOutput* output, const TVfhListSet& list)
    {
        output->SetReactionTroublesType(FClient, list.Kind);
        // Records are gathered first and deleted after the loop, so the selection is not changed
        // while it is walked.
        std::vector<TObject*> superfluous;
        bool present[VfhFarrin::TroubleTypeCount] = {};
        for (auto* r : Select<TVfhFarrinOutputReactionTrouble>(
                 FClient, [&](TVfhFarrinOutputReactionTrouble* r) { return r->Output == output; })) {
            // The range check also protects present below: a record with a trouble number past the
            // table is never wanted, so it never becomes an index.
            const bool wanted = VfhPanelIO::HasBit(list, r->TroubleType) && r->TroubleType < VfhFarrin::TroubleTypeCount;
            // The first record of a wanted trouble is kept; a second one for the same trouble
            // finds the mark set and goes with the superfluous.
            if (wanted && !present[r->TroubleType])
                present[r->TroubleType] = true;
            else
                superfluous.push_back(r);
        }
        VfhDeleteAll(FClient, superfluous);
        // What is wanted and still unmarked had no record, so it gets one. Kept records are left
        // untouched.
        for (std::uint8_t type = 0; type < VfhFarrin::TroubleTypeCount; ++type)
            if (VfhPanelIO::HasBit(list, type) && !present[type])
                FClient->AddInstance(std::make_unique<TVfhFarrinOutputReactionTrouble>(output, type));
    }

    // The administrator's list cannot say "Исключить все" and the engineer's
    // says nothing else: no output reads as the same set in the
    // administrator's own terms, and the engineer controls none whatever the
    // panel holds.
    static std::uint8_t HeldListKind(std::int32_t user, std::uint8_t kind)
    {
        if (user == VfhFarrin::Engineer) return vfhListNone;
        // Only the kind changes, not the bits. A list of none has no bits, so the administrator
        // ends up with a list that names no output, which allows the same: nothing.
        if (user == VfhFarrin::Admin && kind == vfhListNone) return vfhListOnlyListed;
        return kind;
    }

    void ParseUsers()
    {
        TVfhCaDeviceItemsGrowArray users = Collect<TVfhFarrinUser>();
        // Every slot yields a user, even one with a blank code, so after this step the numbers 1
        // to Users are all present. What is left for DeleteRemaining are users numbered outside
        // that range or repeating a number.
        for (std::int32_t n = 1; n <= VfhFarrin::Users; ++n) {
            const auto record = static_cast<std::uint32_t>(n);
            auto field = [&](const TVfhImageField& f) { return Users.Field(record, f); };
            // The downcast holds because Collect put nothing but users into the array.
            auto* user = static_cast<TVfhFarrinUser*>(users.ExtractById(n));
            if (!user) user = TVfhFarrinUser::Create(FClient, FDevice, n);
            // The digits do not reach the model: a slot with a code gives a row of asterisks, a
            // blank one gives an empty string.
            user->Code = VfhCodeShown(FImage.Bytes(field(UserRecord::Code)));
            user->AllowArm = FImage.Test(field(UserRecord::AllowArm));
            user->AllowDisarm = FImage.Test(field(UserRecord::AllowDisarm));
            user->AllowZonesBypass = FImage.Test(field(UserRecord::AllowZonesBypass));
            user->AllowCommandMode = FImage.Test(field(UserRecord::AllowCommandMode));
            user->AllowBurglaryAlarmCancel = FImage.Test(field(UserRecord::AllowBurglaryAlarmCancel));
            user->AllowFireAlarmCancel = FImage.Test(field(UserRecord::AllowFireAlarmCancel));
            user->AllowSystemAlarmCancel = FImage.Test(field(UserRecord::AllowSystemAlarmCancel));
            user->AllowUnderDuressCode = FImage.Test(field(UserRecord::AllowUnderDuressCode));
            user->GroupControl = FImage.Test(field(UserRecord::GroupControl));
            FClient->UpdateInstance(user);
            TVfhListSet list = VfhReadListSet(FImage.Bytes(field(UserRecord::Outputs)), UserRecord::OutputsShape);
            // Adjusted before it is used twice below, so the setter and the reconciling see the
            // same kind.
            list.Kind = HeldListKind(n, list.Kind);
            user->SetOutputsControlType(FClient, list.Kind);
            // The list's bits 4-6 stand for outputs 1-3: shifted to bits 0-2 of their Ids.
            TVfhListSet byId{list.Kind, {}};
            // With 0x50 in the byte, bits 4 and 6 become 0 and 2, which are outputs 1 and 3. The
            // subtraction is unsigned, so it relies on OutputsShape giving no bit below that of
            // output 1.
            for (std::uint32_t bit : list.Bits) byId.Bits.push_back(bit - UserRecord::OutputBit(1));
            VfhPanelIO::ReconcileListed<TVfhFarrinUserOutputControl>(
                FClient, user, &TVfhFarrinUserOutputControl::User, &TVfhFarrinUserOutputControl::Output,
                SelectDeviceItems<TVfhFarrinOutput>(FClient, FDevice), byId);
        }
        users.DeleteRemaining(*FClient);
    }

    // The numbers of class T the image holds: each taken from the store by
    // number or made, the rest deleted. Read gives the number of record n,
    // empty for none; Fill sets the rest.
    template <class T, class Read, class Fill>
    void ParseNumbers(const TVfhImageTable& table, Read&& read, Fill&& fill)
    {
        TVfhCaDeviceItemsGrowArray numbers = Collect<T>();
        for (std::uint32_t n = 1; n <= table.Count; ++n) {
            std::string number;
            // Skipping leaves any stored object with this number in the array, and that is how an
            // emptied record gets its object deleted at the end.
            if (!read(n, number)) continue;
            auto* item = static_cast<T*>(numbers.ExtractById(std::int32_t(n)));
            // A new object starts from its class's defaults; a reused one keeps whatever fill does
            // not set.
            if (!item) item = VfhStoreWithDefaultsOf<T>(std::int32_t(n));
            item->Number = number;
            fill(item, n);
            FClient->UpdateInstance(item);
        }
        numbers.DeleteRemaining(*FClient);
    }

    // The defaults are applied once the object is in the store, and the caller then overwrites
    // them with what the image says. The client owns the object; the returned pointer is borrowed.
    template <class T>
    T* VfhStoreWithDefaultsOf(std::int32_t id)
    {
        T* made = FClient->AddInstance(std::make_unique<T>(FClient, FDevice, id));
        made->InitializeDefaults(FClient);
        return made;
    }

    void ParseGsmNumbers()
    {
        ParseNumbers<TVfhFarrinPhoneNumberGsm>(
            GsmNumbers,
            [&](std::uint32_t n, std::string& number) {
                number = DecodePhoneNumberInternational(FImage.Bytes(GsmNumbers.Field(n, GsmRecord::Number)));
                return !number.empty();
            },
            [&](TVfhFarrinPhoneNumberGsm* item, std::uint32_t n) {
                item->EnableAlarmMessagesPriority =
                    FImage.Test(GsmNumbers.Field(n, GsmRecord::EnableAlarmMessagesPriority));
                item->SameOperator = FImage.Test(GsmNumbers.Field(n, GsmRecord::SameOperator));
            });
    }

    void ParseCallbackNumbers()
    {
        // Shared by the two lambdas below: read leaves the type here and fill picks it up. This
        // works because ParseNumbers calls fill for a record directly after read for the same
        // record.
        std::uint8_t callType = 0;
        ParseNumbers<TVfhFarrinPhoneNumberCallback>(
            CallbackNumbers,
            [&](std::uint32_t n, std::string& number) {
                number = DecodePhoneNumberInternational(
                    FImage.Bytes(CallbackNumbers.Field(n, CallbackRecord::Number)));
                const auto type =
                    CallTypeFromCode(std::uint8_t(FImage.Get(CallbackNumbers.Field(n, CallbackRecord::CallType))));
                // The fallback 0 is never stored: without a type the next line refuses the record,
                // and the number is deleted even though its digits are valid.
                callType = type.value_or(0);
                return !number.empty() && type.has_value();
            },
            [&](TVfhFarrinPhoneNumberCallback* item, std::uint32_t) { item->CallType = callType; });
    }

    void ParseSmsNumbers()
    {
        ParseNumbers<TVfhFarrinPhoneNumberSms>(
            SmsNumbers,
            [&](std::uint32_t n, std::string& number) {
                number = DecodePhoneNumberInternational(FImage.Bytes(SmsNumbers.Field(n, SmsRecord::Number)));
                return !number.empty();
            },
            [&](TVfhFarrinPhoneNumberSms* item, std::uint32_t n) {
                // The flags are not in the number's own record but in a separate table, addressed
                // by the same number n.
                auto flag = [&](const TVfhImageField& f) { return FImage.Test(SmsFlags.Field(n, f)); };
                item->NotifyAlarmRestore = flag(SmsFlag::NotifyAlarmRestore);
                item->NotifyArmDisarm = flag(SmsFlag::NotifyArmDisarm);
                item->NotifySystem = flag(SmsFlag::NotifySystem);
                item->NotifyCall = flag(SmsFlag::NotifyCall);
                item->AllowSmsArm = flag(SmsFlag::AllowSmsArm);
                item->AllowSmsDisarm = flag(SmsFlag::AllowSmsDisarm);
                item->AllowSmsControl = flag(SmsFlag::AllowSmsControl);
                item->AllowSmsQuery = flag(SmsFlag::AllowSmsQuery);
            });
    }

    // DataCall wins over UltraFast, UltraFast over Bell 110; none is "not used".
    std::uint8_t ReadProtocol(const GsmField::TProtocolBits& bits) const
    {
        // The order of the tests is the precedence. If UltraFast and Bell 110 are both set, the
        // second line answers 2 and the third is not reached.
        if (FImage.Test(bits.DataCall)) return 1;
        if (FImage.Test(bits.UltraFast)) return 2;
        if (FImage.Test(bits.Bell110)) return 3;
        return 0;
    }

    void ParseGsm()
    {
        if (TVfhFarrinGsm* gsm = FDevice->Gsm) {
            gsm->AlarmEventFinishedBySms = FImage.Test(GsmField::Alarm.FinishedBySms);
            gsm->AlarmEventStartedWithSms = FImage.Test(GsmField::AlarmEventStartedWithSms);
            gsm->NonAlarmEventFinishedBySms = FImage.Test(GsmField::NonAlarm.FinishedBySms);
            gsm->AlarmProtocol = ReadProtocol(GsmField::Alarm);
            gsm->NonAlarmProtocol = ReadProtocol(GsmField::NonAlarm);
            // Write-only: shown only as whether the panel holds one.
            gsm->SmsAccessCode = VfhCodeShown(FImage.Bytes(GsmField::SmsAccessCode));
            FClient->UpdateInstance(gsm);
        }
        // These two GPRS flags sit among the GSM fields of the image, so they are read here;
        // ParseGprs reads the rest of the same object.
        if (TVfhFarrinGprs* gprs = FDevice->Gprs) {
            gprs->Enabled = FImage.Test(GsmField::GprsEnabled);
            gprs->PacketsAttribute = FImage.Test(GsmField::GprsPacketsAttribute);
            FClient->UpdateInstance(gprs);
        }
    }

    void ParseGprs()
    {
        TVfhFarrinGprs* gprs = FDevice->Gprs;
        if (!gprs) return;
        namespace G = GprsField;
        // A text that fills its field needs no terminator: 32 letters in the access point's field
        // read as all 32.
        gprs->AccessPoint = FImage.GetText(G::AccessPoint);
        gprs->Login = FImage.GetText(G::Login);
        gprs->Password = FImage.GetText(G::Password);
        gprs->Port = std::uint16_t(FImage.Get(G::Port));
        gprs->ServerPort = std::uint16_t(FImage.Get(G::ServerPort));
        gprs->TestPeriod = Seconds(FImage.Get(G::TestPeriod));
        gprs->WaitTimeout = Seconds(FImage.Get(G::WaitTimeout));
        gprs->ServerName1 = FImage.GetText(G::ServerName1);
        // The unsigned field is kept in a signed member, so an address with all bits set shows up
        // as -1 and is written back as the same four bytes.
        gprs->ServerAddress1 = static_cast<std::int32_t>(FImage.Get(G::ServerAddress1));
        gprs->ServerName2 = FImage.GetText(G::ServerName2);
        gprs->ServerAddress2 = static_cast<std::int32_t>(FImage.Get(G::ServerAddress2));
        FClient->UpdateInstance(gprs);
    }

    // Both pointers are borrowed: nothing here deletes the client or the device, and both must be
    // non-null, which Parse checks before it builds the parser.
    TVfcStorageAbstractClient* FClient;
    TVfhFarrin* FDevice;
    TVfhImageReader FImage;
};

} // namespace

void TVfhCaFarrinIOMemoryMapParser::Parse(TVfcStorageAbstractClient* client, TVfhFarrin* device,
                                          std::span<const std::uint8_t> image)
{
    VFH_FARRIN_CHECK(client && device);
    // Tested before the parser is built, so an image of the wrong length changes nothing in the
    // store. The sizes go to the log, while the caller gets only a general message.
    if (image.size() != VfhFarrinImage::ImageSize) {
        LogMessage(2, "Farrin memory image of " + std::to_string(image.size()) + " bytes refused; " +
                          std::to_string(VfhFarrinImage::ImageSize) + " expected");
        throw Exception("Невозможно выполнить команду");
    }
    TParser(client, device, image).Run();
    // Reached only if Run came through without an exception, so an image whose reading broke off
    // is not remembered as the device's.
    VfhRememberDeviceImage(device, image);
    VfhHiddenCodesRead<TVfhFarrinUser>(client, device);
}

} // namespace Vek
