#pragma once
// An Elvost panel model with the image generator and parser at hand, for the
// family's image, job, fuzz and benchmark code.
#include <cstdint>
#include <vector>

#include "CaElvost/IO.h"
#include "CaElvost/Memorymap.h"
#include "Native/Elvost/Application/ElvostFixture.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

class TElvostImageModel : public TElvostModel {
public:
    explicit TElvostImageModel(bool caching = true) : TElvostModel((RegisterElvostIO(), caching)) {}

    static TImage Factory()
    {
        RegisterElvostIO();
        const auto bytes = VfhMemoryMapResource(VfhElvostImage::ResourceName);
        return TImage(bytes.begin(), bytes.end());
    }
    TImage Generate()
    {
        TImage image(VfhElvostImage::ImageSize);
        TVfhCaElvostIOMemoryMapGenerator::Generate(M.Client, Panel, image);
        return image;
    }
    // In one transaction, as the pane reads: a failure leaves the store as it was.
    void Parse(const TImage& image)
    {
        M.InTransaction([&] { TVfhCaElvostIOMemoryMapParser::Parse(M.Client, Panel, image); });
    }

    // 250 radio sensors, four in each of zones 1..63 but the last: every
    // radio slot taken.
    void FillRadioSlots()
    {
        for (std::int32_t module = 1; module <= 7; ++module) NewModule(vfhElvostWiredZones, module);
        M.InTransaction([&] {
            for (std::int32_t id = 9; id <= 64; ++id) TVfhElvostZone::Create(M.Client, Group(1), id, 12);
            const auto zones = M.All<TVfhElvostZone>();
            for (std::int32_t id = 1; id <= 250; ++id) {
                auto* s = TVfhElvostExpansion::Create<TVfhElvostSensor>(M.Client, Panel, 128, id);
                s->Zone = zones[std::size_t((id - 1) / 4)];
                s->InZoneId = 1 + (id - 1) % 4;
            }
        });
    }

    // A model edited through the attributes, as the pages edit it: modules of
    // every kind, zones on them, lists, users, numbers and radio devices.
    void EditBroadly()
    {
        auto* relay = NewModule(vfhElvostRelay, 2);
        NewModule(vfhElvostTransistor, 1);
        NewModule(vfhElvostWiredZones, 1);
        NewModule(vfhElvostGsmModule, 1)->Serial = "00:41:01:02:03:04";
        NewModule(vfhElvostEthernetModule, 1);
        auto* keypad = NewModule<TVfhElvostExpansionJorral>(vfhElvostKeypad, 3);
        auto* expander = NewExpander(1, 40, 47);
        M.InTransaction([&] {
            keypad->Group = Group(2);
            keypad->ConnectionControlEnabled = true;
            keypad->FirmwareVersion = 0x0312;
            keypad->Serial = "00:01:0A:3C:12:FA";
            M.Client->UpdateInstance(keypad);
            relay->FirmwareVersion = 0x0105;
            M.Client->UpdateInstance(relay);
        });
        auto* zone10 = NewZone(10, 11, 3);
        NewZone(41, 0, 2);
        M.SetInt(Zone(4), "ZoneType", 11);
        M.InTransaction([&] {
            auto* arm = static_cast<TVfhElvostZoneAttributesArm*>(zone10->Attributes);
            arm->AllowArm = arm->AllowDisarm = true;
            arm->ArmSignalType = 1;
            M.Client->UpdateInstance(arm);
            auto* common = static_cast<TVfhElvostZoneAttributesCommon*>(Zone(5)->Attributes);
            common->AllowBypass = true;
            M.Client->UpdateInstance(common);
            Group(2)->Account = 0x1234;
            Group(2)->EnterTimeout = MakeDuration(45, TVfcDurationUnits::Seconds);
            M.Client->UpdateInstance(Group(2));
            M.Client->AddInstance(std::make_unique<TVfhElvostGroupsLinkage>(Group(1), Group(3)));
        });

        TVfhElvostOutput* siren = Output(1);
        M.SetInt(siren, "ReactionZonesType", vfhListOnlyListed);
        M.SetInt(siren, "ReactionGroupsType", vfhListAllButListed);
        M.InTransaction([&] {
            M.Client->AddInstance(std::make_unique<TVfhElvostOutputReactionZone>(siren, Zone(3)));
            M.Client->AddInstance(std::make_unique<TVfhElvostOutputReactionZone>(siren, zone10));
            M.Client->AddInstance(std::make_unique<TVfhElvostOutputReactionGroup>(siren, Group(16)));
            siren->Duration = MakeDuration(90, TVfcDurationUnits::Seconds);
            siren->SignalType = 1;
            M.Client->UpdateInstance(siren);
        });
        M.SetInt(Output(3), "ReactionTroublesType", vfhListOnlyListed);
        M.InTransaction([&] {
            M.Client->AddInstance(std::make_unique<TVfhElvostOutputReactionTrouble>(Output(3), 3));
            M.Client->AddInstance(std::make_unique<TVfhElvostOutputReactionTrouble>(Output(3), 7));
        });
        M.SetInt(Output(10), "ReactionType", 8);
        M.SetInt(Output(10), "ReactionGroupsType", vfhListOnlyListed);
        M.InTransaction(
            [&] { M.Client->AddInstance(std::make_unique<TVfhElvostOutputReactionGroup>(Output(10), Group(4))); });

        auto* user = M.InTransaction([&] { return TVfhElvostUser::Create(M.Client, Panel, 7); });
        M.SetInt(user, "GroupsControlType", vfhListOnlyListed);
        M.SetInt(user, "OutputsControlType", vfhListOnlyListed);
        M.InTransaction([&] {
            user->Code = "123456";
            user->AllowZonesBypass = true;
            M.Client->AddInstance(std::make_unique<TVfhElvostUserGroupControl>(user, Group(2)));
            M.Client->AddInstance(std::make_unique<TVfhElvostUserOutputControl>(user, Output(22)));
            M.Client->UpdateInstance(user);
        });

        M.InTransaction([&] {
            auto number = [&]<class T>(std::int32_t id, const char* text) {
                auto* n = M.Client->AddInstance(std::make_unique<T>(M.Client, id, Panel));
                n->InitializeDefaults(M.Client);
                n->Number = text;
                M.Client->UpdateInstance(n);
                return n;
            };
            number.operator()<TVfhElvostPhoneNumberGsm>(1, "+79161234567")->SameOperator = true;
            number.operator()<TVfhElvostPhoneNumberCallback>(2, "+74951112233")->CallType = 2;
            number.operator()<TVfhElvostPhoneNumberLine>(1, "8W495*1#")->EnableAlarmMessagesPriority = true;
        });

        NewSensor(1, Zone(41), 2, "00:00:80:11:22:33");
        NewSensor(2, Zone(6), 1, "00:00:3A:44:55:66", 58);
        auto* fob = NewFob(5, 64, "00:00:40:0A:0B:0C");
        auto* key = Where<TVfhElvostRemoteControlKey>([&](auto* k) { return k->Device == fob && k->Id == 2; }).front();
        M.SetInt(key, "Action", 4);
        M.InTransaction([&] { key->ActionSource = Output(9); });
        auto* key3 = Where<TVfhElvostRemoteControlKey>([&](auto* k) { return k->Device == fob && k->Id == 3; }).front();
        M.SetInt(key3, "Action", 2);

        M.InTransaction([&] {
            Panel->Account = 0x4321;
            Panel->BellControl = true;
            Panel->InputSensivity = 1;
            Panel->SystemEventCounterResetTime = MakeDuration(40, TVfcDurationUnits::Minutes);
            M.Client->UpdateInstance(Panel);
            Panel->Gsm->AlarmProtocol = 2;
            Panel->Gsm->NonAlarmProtocol = 1;
            Panel->Gsm->TestPeriod = MakeDuration(90, TVfcDurationUnits::Minutes);
            M.Client->UpdateInstance(Panel->Gsm);
            Panel->Line->DialType = 1;
            Panel->Line->AlarmProtocol = 1;
            Panel->Line->SendGid = true;
            Panel->Line->TestPeriod = MakeDuration(24, TVfcDurationUnits::Hours);
            M.Client->UpdateInstance(Panel->Line);
            Panel->Gprs->AccessPoint = "internet.example";
            Panel->Gprs->Port = 5000;
            Panel->Gprs->ServerAddress2 = 0x0100007F;
            M.Client->UpdateInstance(Panel->Gprs);
            Panel->Ethernet->Enabled = false;
            Panel->Ethernet->ServerName1 = "monitor.example";
            Panel->Ethernet->IpAddress = 0x0A01A8C0;
            M.Client->UpdateInstance(Panel->Ethernet);
        });
        (void)expander;
    }
};

} // namespace Vek::Testing
