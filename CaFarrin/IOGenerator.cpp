// The Farrin memory image generator: the factory image, then every value the
// model holds written through the image's declaration.
#include "CaFarrin/IO.h"

#include <algorithm>

#include "Application/IO.h"
#include "CaFarrin/IOCommon.h"
#include "Native/Conventional/Application/PanelImage.h"
#include "Native/Conventional/Application/PanelLayoutWords.h"

namespace Vek {

namespace {

using namespace VfhFarrinImage;
using namespace VfhFarrinIO;

// The span in whole seconds (minutes ...), of which the image keeps the low bits.
std::uint32_t In(const TVfcDuration& duration, TVfcDurationUnits units)
{
    return static_cast<std::uint32_t>(duration.ToInt64(units));
}

// Codes are write-only: one read from the panel shows as '*' and keeps the
// panel's code.
bool CodeWritten(const std::string& code) { return !code.empty() && code.find('*') == std::string::npos; }

// A listed item's bit is the opposite of the list's fill.
constexpr TVfhListedBit ListedBit = TVfhListedBit::OppositeToFill;

// Tens of minutes, halves to even.
std::uint32_t TensOfMinutes(std::uint32_t minutes)
{
    std::uint32_t tens = minutes / 10;
    const std::uint32_t rest = minutes % 10;
    if (rest > 5 || (rest == 5 && tens % 2 == 1)) ++tens;
    return tens;
}

class TGenerator {
public:
    TGenerator(TVfcStorageAbstractClient* client, TVfhFarrin* device, std::span<std::uint8_t> image)
        : FClient(client), FDevice(device), FImage(image)
    {
    }

    void Run()
    {
        const bool overPanel = VfhLoadDeviceImageBase(FDevice, ResourceName, FImage.Bytes(Set(0, ImageSize)));
        if (overPanel) FBase.assign(FImage.Image().begin(), FImage.Image().end());
        // The slave module's zones a read of the base takes, before the
        // settings say whether the model keeps the module.
        const bool baseSlave = FImage.Test(SettingsField::SlaveModuleRegistered);
        GenerateSettings();
        // A number without a zone (or a disabled zone) keeps code 0; over the
        // panel's image a zone the panel cannot carry (the slave module's,
        // without the module in the model or the base) is never read, and
        // stays as the panel gave it. Deleting the module switches its zones off.
        const std::uint32_t carried =
            FDevice->SlaveModuleRegistered || baseSlave ? VfhFarrin::Zones : VfhFarrin::PanelZones;
        for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
            if (overPanel && n > carried) continue;
            FImage.Set(Zones.Field(n, ZoneRecord::Code), 0);
            FImage.Set(Zones.Field(n, ZoneRecord::CodeHigh), 0);
        }
        for (TVfhFarrinZone* zone : Items<TVfhFarrinZone>(Zones)) GenerateZone(zone);
        GenerateGroup();
        for (TVfhFarrinOutput* output : Items<TVfhFarrinOutput>(Outputs)) GenerateOutput(output);
        // A user or number the model lacks goes as a new panel has its
        // record: a deleted user's code must not open the panel, nor a
        // deleted number be called or obeyed. A number record a read would
        // not take keeps its bytes.
        Absent<TVfhFarrinUser>(Users, [](std::uint32_t) { return true; });
        for (TVfhFarrinUser* user : Items<TVfhFarrinUser>(Users)) GenerateUser(user);
        Absent<TVfhFarrinPhoneNumberGsm>(GsmNumbers, [&](std::uint32_t n) {
            return HoldsNumber(GsmNumbers.Field(n, GsmRecord::Number));
        });
        for (auto* number : Items<TVfhFarrinPhoneNumberGsm>(GsmNumbers)) GenerateGsmNumber(number);
        Absent<TVfhFarrinPhoneNumberCallback>(CallbackNumbers, [&](std::uint32_t n) {
            return HoldsNumber(CallbackNumbers.Field(n, CallbackRecord::Number)) &&
                   CallTypeFromCode(std::uint8_t(FImage.Get(CallbackNumbers.Field(n, CallbackRecord::CallType))));
        });
        for (auto* number : Items<TVfhFarrinPhoneNumberCallback>(CallbackNumbers)) GenerateCallbackNumber(number);
        for (std::uint32_t n : Absent<TVfhFarrinPhoneNumberSms>(SmsNumbers, [&](std::uint32_t n) {
                 return HoldsNumber(SmsNumbers.Field(n, SmsRecord::Number));
             }))
            AsFactory(SmsFlags.Whole(n));
        for (auto* number : Items<TVfhFarrinPhoneNumberSms>(SmsNumbers)) GenerateSmsNumber(number);
        GenerateGsm();
        GenerateGprs();
        // The panel always holds its ten users: only their codes come and go.
        if (!FBase.empty())
            VfhNoteUserChanges(FDevice, FBase, FImage.Image(), Users, UserRecord::Code, UserRecord::CodeEnd, 0,
                               [](std::uint32_t n) { return n >= std::uint32_t(VfhFarrin::Admin); });
    }

private:
    // The device's objects of class T whose number has a record in the table:
    // a number outside 1..count (a file may hold one) would address another
    // record, so it is passed over.
    template <class T>
    std::vector<T*> Items(const TVfhImageTable& table)
    {
        return SelectById<T>(FClient, [&](T* item) { return item->Device == FDevice && InTable(item->Id, table); });
    }

    // The field as a new panel has it.
    void AsFactory(const TVfhImageField& field)
    {
        const auto from = TVfhImageReader(FactoryImage()).Bytes(field);
        std::copy(from.begin(), from.end(), FImage.Bytes(field).begin());
    }
    bool HoldsNumber(const TVfhImageField& field) const
    {
        return !DecodePhoneNumberInternational(FImage.Bytes(field)).empty();
    }
    // Records of the table whose item the model lacks and which the image
    // holds (held(n)) take the factory's bytes; their numbers.
    template <class T, class Held>
    std::vector<std::uint32_t> Absent(const TVfhImageTable& table, Held&& held)
    {
        const auto items = Items<T>(table);
        std::vector<std::uint32_t> cleared;
        for (std::uint32_t n = 1; n <= table.Count; ++n)
            if (std::none_of(items.begin(), items.end(), [&](T* item) { return item->Id == std::int32_t(n); }) &&
                held(n)) {
                AsFactory(table.Whole(n));
                cleared.push_back(n);
            }
        return cleared;
    }

    void GenerateSettings()
    {
        namespace S = SettingsField;
        const TVfhFarrin& d = *FDevice;
        FImage.Put(S::FireCommunicator, d.FireCommunicator);
        FImage.Put(S::ZonesNumbering, d.ZonesNumbering == 1);
        FImage.Put(S::ButtonPanicEnabled, d.ButtonPanicEnabled);
        FImage.Put(S::ButtonFireEnabled, d.ButtonFireEnabled);
        FImage.Put(S::SystemEventCounterEnabled, d.SystemEventCounterEnabled);
        FImage.Set(S::InputTerminalResistanceType, d.InputTerminalResistanceType);
        FImage.Put(S::RestoreEventsOnAlarmCancelEnabled, d.RestoreEventsOnAlarmCancelEnabled);
        FImage.Set(S::ArmConfirmationType, d.ArmConfirmationType);
        FImage.Put(S::CommunicatorMode, d.CommunicatorMode);
        FImage.Set(S::InputSensivity, d.InputSensivity);
        FImage.Put(S::FullExitTimeout, d.FullExitTimeout);
        FImage.Put(S::CardReaderEnabled, d.CardReaderEnabled);
        FImage.Set(S::TestAlarmConfirmationType, d.TestAlarmConfirmationType);
        FImage.Put(S::PowerControl, d.PowerControl);
        FImage.Set(S::Account, d.Account);
        FImage.Set(S::EventOverflowCounter, static_cast<std::uint32_t>(d.EventOverflowCounter));
        FImage.Set(S::SystemEventCounterResetTime,
                   TensOfMinutes(In(d.SystemEventCounterResetTime, TVfcDurationUnits::Minutes)));
        FImage.Set(S::TestAlarmTimeout, In(d.TestAlarmTimeout, TVfcDurationUnits::Seconds));
        FImage.Put(S::KeyboardRegistered, d.KeyboardRegistered);
        FImage.Put(S::SlaveModuleRegistered, d.SlaveModuleRegistered);
        FImage.Set(S::AlarmEventCounterResetTime, In(d.AlarmEventCounterResetTime, TVfcDurationUnits::Minutes));
        if (const TVfhFarrinGsm* gsm = d.Gsm) {
            FImage.Put(S::SmsDisarmProtection, gsm->SmsDisarmProtection);
            FImage.Put(S::SmsAccessEnabled, gsm->SmsAccessEnabled);
            const std::uint32_t minutes = In(gsm->TestPeriod, TVfcDurationUnits::Minutes) & 0xFFFF;
            FImage.Set(S::TestPeriodHours, minutes / 60);
            FImage.Set(S::TestPeriodMinutes, minutes % 60);
        }
    }

    void GenerateZone(TVfhFarrinZone* zone)
    {
        const auto n = static_cast<std::uint32_t>(zone->Id);
        FImage.Set(Zones.Field(n, ZoneRecord::Code), ZoneTypeToCode(zone->ZoneType));
        if (auto* common = dynamic_cast<TVfhFarrinZoneAttributesCommon*>(zone->Attributes)) {
            FImage.Put(Zones.Field(n, ZoneRecord::AllowForcedArm), common->AllowForcedArm);
            FImage.Put(Zones.Field(n, ZoneRecord::AllowZoneBypass), common->AllowZoneBypass);
            FImage.Put(Zones.Field(n, ZoneRecord::EnableAlarmsOverflowCounter), common->EnableAlarmsOverflowCounter);
        } else if (auto* arm = dynamic_cast<TVfhFarrinZoneAttributesArm*>(zone->Attributes)) {
            FImage.Set(Zones.Field(n, ZoneRecord::ArmSignalType), arm->ArmSignalType);
        }
    }

    void GenerateGroup()
    {
        if (const TVfhFarrinGroup* group = FDevice->Group) {
            FImage.Set(GroupField::EntranceTimeout, In(group->EntranceTimeout, TVfcDurationUnits::Seconds));
            FImage.Set(GroupField::ExitTimeout, In(group->ExitTimeout, TVfcDurationUnits::Seconds));
        }
    }

    void GenerateOutput(TVfhFarrinOutput* output)
    {
        const auto n = static_cast<std::uint32_t>(output->Id);
        auto field = [&](const TVfhImageField& f) { return Outputs.Field(n, f); };
        FImage.Set(field(OutputRecord::Reaction), ReactionToCode(output->ReactionType));
        if (output->ReactionType == VfhFarrin::ReactionBeacon) {
            FImage.Put(field(OutputRecord::ReactionGroupType), output->ReactionGroupType);
            return;
        }
        // A following output has no working time: its byte stays as the
        // panel has it (the factory's output 3 holds 30 s there).
        if (output->SignalType != 1)
            FImage.Set(field(OutputRecord::Duration), In(output->Duration, TVfcDurationUnits::Seconds));
        FImage.Set(field(OutputRecord::SignalType), output->SignalType);
        FImage.Put(field(OutputRecord::Inversed), output->Inversed);
        // Taken where it is written: the bytes taken are the ones the write's
        // weighing counts as the configuration's, and a group reaction
        // writes no list.
        const auto list = [&] { return FImage.Bytes(field(OutputRecord::List)); };
        switch (output->ReactionType) {
        case 0: {
            FImage.Put(field(OutputRecord::ReactionGroupType), output->ReactionGroupType);
            const auto zones = VfhPanelIO::ListedBits<TVfhFarrinOutputReactionZone>(
                FClient, output, &TVfhFarrinOutputReactionZone::Output, &TVfhFarrinOutputReactionZone::Zone);
            VfhWriteListSet(list(), OutputRecord::ListShape, output->ReactionZonesType, zones, ListedBit);
            break;
        }
        case 1: {
            std::vector<std::uint32_t> troubles;
            for (auto* r : Select<TVfhFarrinOutputReactionTrouble>(
                     FClient, [&](TVfhFarrinOutputReactionTrouble* r) { return r->Output == output; }))
                if (r->TroubleType < VfhFarrin::TroubleTypeCount) troubles.push_back(r->TroubleType);
            VfhWriteListSet(list(), OutputRecord::ListShape, output->ReactionTroublesType, troubles, ListedBit);
            break;
        }
        case 2: FImage.Put(field(OutputRecord::ReactionGroupType), output->ReactionGroupType); break;
        default: break;
        }
    }

    // Codes are write-only: one read hidden goes back as the panel gave it,
    // from the record it was read from, wherever the user was moved since.
    // An ordinary user's hidden code nobody knows (the panel took another
    // image since) is a new panel's: never the code of whoever held the
    // number before. The administrator's and the engineer's records are
    // always their own. A code left empty is none on the panel, as a new
    // panel's slot has it, whoever the user and whatever the base: the panel
    // always holds its ten users, and clearing a code is how one's access is
    // taken away.
    void GenerateUserCode(const TVfhFarrinUser* user, std::uint32_t n)
    {
        const TVfhImageField code = Users.Field(n, UserRecord::Code);
        const TVfhImageField end = Users.Field(n, UserRecord::CodeEnd);
        if (user->Code.empty()) {
            FImage.Fill(code, VfhNoCodeByte);
            AsFactory(end);
            return;
        }
        if (CodeWritten(user->Code)) {
            FImage.SetCode(code, user->Code);
            FImage.Set(end, 0);
            return;
        }
        const TVfhHiddenCodeSource source = !FBase.empty()
                                                ? VfhHiddenCodeSourceOf(FDevice, user->CodeSlot, user->Id, Users.Count)
                                                : TVfhHiddenCodeSource{};
        if (const std::uint32_t from = source.Record) {
            const TVfhImageReader base(source.Image);
            for (const auto& [to, of] : {std::pair{code, UserRecord::Code}, std::pair{end, UserRecord::CodeEnd}}) {
                const auto bytes = base.Bytes(Users.Field(from, of));
                std::copy(bytes.begin(), bytes.end(), FImage.Bytes(to).begin());
            }
        } else if (!FBase.empty()) {
            // Over the panel's image a hidden code no record of it holds
            // cannot be carried (the technician was told): it is written blank.
            FImage.Fill(code, VfhNoCodeByte);
            AsFactory(end);
        } else if (n < std::uint32_t(VfhFarrin::Admin)) {
            AsFactory(code);
            AsFactory(end);
        }
    }

    void GenerateUser(TVfhFarrinUser* user)
    {
        const auto n = static_cast<std::uint32_t>(user->Id);
        auto field = [&](const TVfhImageField& f) { return Users.Field(n, f); };
        GenerateUserCode(user, n);
        FImage.Put(field(UserRecord::AllowArm), user->AllowArm);
        FImage.Put(field(UserRecord::AllowDisarm), user->AllowDisarm);
        FImage.Put(field(UserRecord::AllowZonesBypass), user->AllowZonesBypass);
        FImage.Put(field(UserRecord::AllowCommandMode), user->AllowCommandMode);
        FImage.Put(field(UserRecord::AllowBurglaryAlarmCancel), user->AllowBurglaryAlarmCancel);
        FImage.Put(field(UserRecord::AllowFireAlarmCancel), user->AllowFireAlarmCancel);
        FImage.Put(field(UserRecord::AllowSystemAlarmCancel), user->AllowSystemAlarmCancel);
        FImage.Put(field(UserRecord::AllowUnderDuressCode), user->AllowUnderDuressCode);
        FImage.Put(field(UserRecord::GroupControl), user->GroupControl);
        std::vector<std::uint32_t> outputs;
        for (auto* r : Select<TVfhFarrinUserOutputControl>(
                 FClient, [&](TVfhFarrinUserOutputControl* r) { return r->User == user; }))
            if (r->Output) {
                VFH_FARRIN_CHECK(r->Output->Id <= VfhFarrin::Outputs);
                if (r->Output->Id >= 1) outputs.push_back(UserRecord::OutputBit(r->Output->Id));
            }
        VfhWriteListSet(FImage.Bytes(field(UserRecord::Outputs)), UserRecord::OutputsShape, user->OutputsControlType,
                        outputs, ListedBit);
    }

    void GenerateGsmNumber(TVfhFarrinPhoneNumberGsm* number)
    {
        const auto n = static_cast<std::uint32_t>(number->Id);
        FImage.SetPhone(GsmNumbers.Field(n, GsmRecord::Number), number->Number);
        FImage.Put(GsmNumbers.Field(n, GsmRecord::EnableAlarmMessagesPriority), number->EnableAlarmMessagesPriority);
        FImage.Put(GsmNumbers.Field(n, GsmRecord::SameOperator), number->SameOperator);
    }

    void GenerateCallbackNumber(TVfhFarrinPhoneNumberCallback* number)
    {
        const auto n = static_cast<std::uint32_t>(number->Id);
        std::string_view text = number->Number;
        if (text.size() > CallbackRecord::Digits) text.remove_prefix(text.size() - CallbackRecord::Digits);
        FImage.SetPhone(CallbackNumbers.Field(n, CallbackRecord::Number), text);
        FImage.Set(CallbackNumbers.Field(n, CallbackRecord::CallType), CallTypeToCode(number->CallType));
        FImage.Put(CallbackNumbers.Field(n, CallbackRecord::Marker), true);
    }

    void GenerateSmsNumber(TVfhFarrinPhoneNumberSms* number)
    {
        const auto n = static_cast<std::uint32_t>(number->Id);
        FImage.SetPhone(SmsNumbers.Field(n, SmsRecord::Number), number->Number);
        auto flag = [&](const TVfhImageField& f, bool value) { FImage.Put(SmsFlags.Field(n, f), value); };
        flag(SmsFlag::NotifyAlarmRestore, number->NotifyAlarmRestore);
        flag(SmsFlag::NotifyArmDisarm, number->NotifyArmDisarm);
        flag(SmsFlag::NotifySystem, number->NotifySystem);
        flag(SmsFlag::NotifyCall, number->NotifyCall);
        flag(SmsFlag::AllowSmsArm, number->AllowSmsArm);
        flag(SmsFlag::AllowSmsDisarm, number->AllowSmsDisarm);
        flag(SmsFlag::AllowSmsControl, number->AllowSmsControl);
        flag(SmsFlag::AllowSmsQuery, number->AllowSmsQuery);
    }

    void WriteProtocol(const GsmField::TProtocolBits& bits, bool finishedBySms, std::uint8_t protocol)
    {
        FImage.Put(bits.FinishedBySms, finishedBySms);
        FImage.Put(bits.DataCall, protocol == 1);
        FImage.Put(bits.UltraFast, protocol == 2);
        FImage.Put(bits.Bell110, protocol == 3);
    }

    void GenerateGsm()
    {
        if (const TVfhFarrinGsm* gsm = FDevice->Gsm) {
            WriteProtocol(GsmField::Alarm, gsm->AlarmEventFinishedBySms, gsm->AlarmProtocol);
            FImage.Put(GsmField::AlarmEventStartedWithSms, gsm->AlarmEventStartedWithSms);
            WriteProtocol(GsmField::NonAlarm, gsm->NonAlarmEventFinishedBySms, gsm->NonAlarmProtocol);
            // Cleared, the panel keeps none; hidden, the panel it came from
            // keeps its own, and any other takes none (the technician was
            // told), never the factory's well-known code.
            if (gsm->SmsAccessCode.empty()) FImage.Fill(GsmField::SmsAccessCode, VfhNoCodeByte);
            else if (CodeWritten(gsm->SmsAccessCode)) FImage.SetCode(GsmField::SmsAccessCode, gsm->SmsAccessCode);
            else if (!FBase.empty() && !VfhHiddenPanelCodeKept(FDevice, VfhSmsAccessCodeNote))
                FImage.Fill(GsmField::SmsAccessCode, VfhNoCodeByte);
        }
        if (const TVfhFarrinGprs* gprs = FDevice->Gprs) {
            FImage.Put(GsmField::GprsEnabled, gprs->Enabled);
            FImage.Put(GsmField::GprsPacketsAttribute, gprs->PacketsAttribute);
        }
    }

    void GenerateGprs()
    {
        const TVfhFarrinGprs* gprs = FDevice->Gprs;
        if (!gprs) return;
        namespace G = GprsField;
        FImage.SetText(G::AccessPoint, gprs->AccessPoint);
        FImage.SetText(G::Login, gprs->Login);
        FImage.SetText(G::Password, gprs->Password);
        FImage.Set(G::Port, gprs->Port);
        FImage.Set(G::ServerPort, gprs->ServerPort);
        FImage.Set(G::ServerAddress1, static_cast<std::uint32_t>(gprs->ServerAddress1));
        FImage.Set(G::TestPeriod, In(gprs->TestPeriod, TVfcDurationUnits::Seconds));
        FImage.Set(G::WaitTimeout, In(gprs->WaitTimeout, TVfcDurationUnits::Seconds));
        FImage.Set(G::ServerAddress2, static_cast<std::uint32_t>(gprs->ServerAddress2));
        FImage.SetText(G::ServerName1, gprs->ServerName1);
        FImage.SetText(G::ServerName2, gprs->ServerName2);
    }

    TVfcStorageAbstractClient* FClient;
    TVfhFarrin* FDevice;
    TVfhImageWriter FImage;
    // The panel's own image, before any step; empty over the factory image.
    std::vector<std::uint8_t> FBase;
};

} // namespace

void TVfhCaFarrinIOMemoryMapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhFarrin* device,
                                                std::span<std::uint8_t> image)
{
    VFH_FARRIN_CHECK(client && device && image.size() == VfhFarrinImage::ImageSize);
    TGenerator(client, device, image).Run();
    VfhHiddenCodesGenerated<TVfhFarrinUser>(client, device, image);
}

const TVfhPanelLayout& VfhFarrinPanelLayout()
{
    using namespace VfhFarrinImage;
    namespace Words = VfhLayoutWords;
    using VfhLayoutWords::Field;
    using TShow = TVfhFieldShow;
    // The group's times, where they lie in its record.
    auto inGroups = [](TVfhImageField field) {
        field.Offset -= GroupArea.Offset;
        return field;
    };
    // The panel always holds its ten users: their records are never free.
    std::vector<TVfhLayoutField> users{Field(UserRecord::Code, "код", TShow::Code), Field(UserRecord::CodeEnd, "")};
    for (TVfhLayoutField& right : VfhPanelImage::UserRightsFields()) users.push_back(std::move(right));
    users.insert(users.end(), {Field(UserRecord::AllowUnderDuressCode, "код под принуждением"),
                               Field(UserRecord::GroupControl, "управление разделом"),
                               Field(VfhImageField::Bits(UserRecord::Outputs.Offset, 4, 3), "выходы")});
    static const TVfhPanelLayout layout{
        .Tables = {{Settings, Words::PanelSettings},
                   {Zones,
                    Words::Zone,
                    false,
                    {Field(ZoneRecord::Code, "тип"),
                     Field(ZoneRecord::CodeHigh, ""),
                     Field(VfhImageField::Bit(1, 0), ""),
                     Field(ZoneRecord::AllowZoneBypass, "разрешить пропуск"),
                     Field(ZoneRecord::EnableAlarmsOverflowCounter, "счетчик переполнения тревог")}},
                   {GroupArea,
                    Words::GroupSettings,
                    false,
                    {Field(inGroups(GroupField::EntranceTimeout), "задержка на вход", TShow::Number, "с"),
                     Field(inGroups(GroupField::ExitTimeout), "задержка на выход", TShow::Number, "с")}},
                   {Outputs,
                    Words::Output,
                    false,
                    {Field(OutputRecord::Reaction, "тип"),
                     Field(OutputRecord::SignalType, "режим"),
                     Field(OutputRecord::Inversed, "инверсия"),
                     Field(OutputRecord::Duration, "время работы выхода", TShow::Number, "с"),
                     Field(OutputRecord::List, "зоны или неисправности"),
                     Field(OutputRecord::ReactionGroupType, "")}},
                   {Users, Words::User, false, users},
                   {CallbackNumbers, Words::CallbackNumber, false,
                    VfhPanelImage::CallbackFields(CallbackRecord::Number, CallbackRecord::CallType),
                    &VfhPanelImage::NumberHeld},
                   {GsmNumbers,
                    Words::GsmNumber,
                    false,
                    {Field(GsmRecord::Number, "", TShow::Phone),
                     Field(GsmRecord::EnableAlarmMessagesPriority, "только тревоги"),
                     Field(GsmRecord::SameOperator, "оператор SIM1")},
                    &VfhPanelImage::NumberHeld},
                   {SmsNumbers, Words::SmsNumber, false, {Field(SmsRecord::Number, "", TShow::Phone)},
                    &VfhPanelImage::NumberHeld},
                   {GsmFlags, Words::GsmSettings},
                   {SmsAccess, Words::SmsAccessCode, false, {Field(VfhImageField::Code(0, 3), "", TShow::Code)}},
                   // A number's switches go with it.
                   {SmsFlags, Words::SmsNumberSettings, false, VfhPanelImage::SmsFlagFields(), nullptr, SmsNumbers},
                   {Gprs, Words::GprsSettings}},
        .Hidden = {{Users, UserRecord::Code}, {SmsAccess, VfhImageField::Code(0, 3)}},
        .Users = Users,
    };
    return layout;
}

} // namespace Vek
