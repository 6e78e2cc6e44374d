/*
 * Keeps one panel in a storage client and adds items to it through helpers that run in
 * transactions, so a test sees the state left when a transaction has ended. Zones need a device
 * whose range holds their number, so a module or expander is added before its zones, and zones
 * before the sensors placed in them. EditBroadly and FillRadioSlots chain these steps into two
 * ready-made states, while Where, Ids and the lookups by number read the result back. The client
 * owns the items, and the pointers handed out are borrowed from it.
 */
#pragma once
// An Elvost panel in a pane-like store, for the family's model, image and job
// tests: making modules, zones and radio devices as the pane and the parser
// do.
#include <string>

#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Elvost/Application/Elvost.h"

namespace Vek::Testing {

class TElvostModel {
public:
    // A caching client applies at the end of each transaction, as the pane's
    // does, and keeps the validation messages of what it holds.
    explicit TElvostModel(bool caching = true)
        : M((RegisterElvostModel(), caching), &RegisterElvostMetadata)
    {
        // The comma in the initialiser runs RegisterElvostModel before M is built and passes
        // caching on as the value. The panel is made last, because the helpers create their items
        // under it or under its groups.
        Panel = M.InTransaction([&] { return TVfhElvost::Create(M.Client); });
    }

    // A module is given a serial of its kind and number, as a user must.
    template <class T = TVfhElvostExpansion>
    T* NewModule(std::uint16_t typeId, std::int32_t id)
    {
        return M.InTransaction([&] {
            T* module = TVfhElvostExpansion::Create<T>(M.Client, Panel, typeId, id);
            // Kinds for which MaxIdOf gives no positive number keep the serial that Create left.
            if (TVfhElvostExpansion::MaxIdOf(typeId) > 0) {
                static constexpr char Hex[] = "0123456789ABCDEF";
                // Takes the low eight bits as two hex digits, so 26 becomes 1A. Kinds and numbers
                // therefore have to stay below 256 for the serials to differ.
                const auto byte = [](unsigned v) { return std::string{Hex[(v >> 4) & 15], Hex[v & 15]}; };
                module->Serial = "00:5E:" + byte(typeId) + ":" + byte(unsigned(id)) + ":00:01";
                M.Client->UpdateInstance(module);
            }
            return module;
        });
    }
    // A module of the kind and number as a user adds it, before its serial is typed.
    template <class T = TVfhElvostExpansion>
    T* NewModuleWithoutSerial(std::uint16_t typeId, std::int32_t id)
    {
        return M.InTransaction([&] { return TVfhElvostExpansion::Create<T>(M.Client, Panel, typeId, id); });
    }
    // A radio expander using zones first..last.
    TVfhElvostExpansionIstrin* NewExpander(std::int32_t id, std::int32_t first, std::int32_t last)
    {
        // The module is stored with its defaults first and gets its use and range in a second
        // transaction. The fields are set directly, past the editors, so the caller must pick a
        // range clear of wired-zone modules and other expanders.
        auto* expander = NewModule<TVfhElvostExpansionIstrin>(vfhElvostRadioExpander, id);
        M.InTransaction([&] {
            // Use 1 is the choice that includes zones; with 0 the range editors would admit
            // nothing but NoZone.
            expander->UseOption = 1;
            expander->FirstZoneId = first;
            expander->LastZoneId = last;
            M.Client->UpdateInstance(expander);
        });
        return expander;
    }
    TVfhElvostZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay, std::int32_t group = 1)
    {
        // Create asserts when no device of the panel holds the number. Zone 10, for example, needs
        // wired-zone module 1 (9..16) or an expander over it to be there first.
        return M.InTransaction([&] { return TVfhElvostZone::Create(M.Client, Group(group), id, type); });
    }
    TVfhElvostSensor* NewSensor(std::int32_t id, TVfhElvostZone* zone, std::int32_t inZone,
                                std::string serial = "00:00:80:01:02:03", std::uint16_t typeId = 128)
    {
        // The third byte of the default serial is the default typeId in hex (128 is 80), so a
        // caller with another typeId passes a serial to match. Two sensors made with the default
        // would share one serial.
        return M.InTransaction([&] {
            auto* sensor = TVfhElvostExpansion::Create<TVfhElvostSensor>(M.Client, Panel, typeId, id);
            sensor->Serial = std::move(serial);
            // The sensor is a device of the panel even when its zone sits on an expander; Zone and
            // InZoneId alone tie it to its place.
            sensor->Zone = zone;
            sensor->InZoneId = inZone;
            M.Client->UpdateInstance(sensor);
            return sensor;
        });
    }
    TVfhElvostRemoteControl* NewFob(std::int32_t id, std::uint16_t typeId = 131,
                                    std::string serial = "00:00:83:0A:0B:0C")
    {
        // Serial and typeId pair up as for sensors: 131 is 83 in the third byte.
        return M.InTransaction([&] {
            auto* fob = TVfhElvostExpansion::Create<TVfhElvostRemoteControl>(M.Client, Panel, typeId, id);
            fob->Serial = std::move(serial);
            M.Client->UpdateInstance(fob);
            return fob;
        });
    }
    // 250 radio sensors, four in each of zones 1..63 but the last: every
    // radio slot taken.
    void FillRadioSlots()
    {
        // Modules 1..7 hold zones 9..64. They must exist before the zones below, or creating those
        // would assert.
        for (std::int32_t module = 1; module <= 7; ++module) NewModule(vfhElvostWiredZones, module);
        M.InTransaction([&] {
            for (std::int32_t id = 9; id <= 64; ++id) TVfhElvostZone::Create(M.Client, Group(1), id, 12);
            const auto zones = M.All<TVfhElvostZone>();
            for (std::int32_t id = 1; id <= 250; ++id) {
                auto* s = TVfhElvostExpansion::Create<TVfhElvostSensor>(M.Client, Panel, 128, id);
                // Four sensors in a row share a zone: ids 1..4 take index 0, and 249 and 250 take
                // index 62. The index follows the order in which All returns the zones, not their
                // numbers.
                s->Zone = zones[std::size_t((id - 1) / 4)];
                // Places run 1..4 and start again with each zone, so sensor 5 is at place 1 and
                // sensor 250 at place 2.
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
        // The range 40..47 stays clear of wired-zone module 1 (9..16) and makes room for zone 41
        // below.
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
        // Goes through the attribute, so SetZoneType runs and the zone's attribute record follows
        // its type.
        M.SetInt(Zone(4), "ZoneType", 11);
        M.InTransaction([&] {
            // The cast holds because zone 10 was made with type 11, which brings the arm record.
            // Changing that type means changing this cast.
            auto* arm = static_cast<TVfhElvostZoneAttributesArm*>(zone10->Attributes);
            arm->AllowArm = arm->AllowDisarm = true;
            arm->ArmSignalType = 1;
            M.Client->UpdateInstance(arm);
            // Zone 5 still has the common record it got with its default type.
            auto* common = static_cast<TVfhElvostZoneAttributesCommon*>(Zone(5)->Attributes);
            common->AllowBypass = true;
            M.Client->UpdateInstance(common);
            Group(2)->Account = 0x1234;
            Group(2)->EnterTimeout = MakeDuration(45, TVfcDurationUnits::Seconds);
            M.Client->UpdateInstance(Group(2));
            M.Client->AddInstance(std::make_unique<TVfhElvostGroupsLinkage>(Group(1), Group(3)));
        });

        TVfhElvostOutput* siren = Output(1);
        // The list kinds are set through their attributes, and so through the setters, before
        // entries are added.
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
        // SetReactionType settles the fields that depend on the type, so the type is written ahead
        // of the groups list.
        M.SetInt(Output(10), "ReactionType", 8);
        M.SetInt(Output(10), "ReactionGroupsType", vfhListOnlyListed);
        M.InTransaction(
            [&] { M.Client->AddInstance(std::make_unique<TVfhElvostOutputReactionGroup>(Output(10), Group(4))); });

        auto* user = M.InTransaction([&] { return TVfhElvostUser::Create(M.Client, Panel, 7); });
        // User 7 starts with all groups and no outputs, so both kinds change before single entries
        // mean anything.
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
            // A generic lambda whose type can't be deduced from its arguments, hence the explicit
            // operator() calls below. Defaults go in before the text so that they can't overwrite
            // it.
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
        // Relies on the keys having been stored along with the fob: front() on an empty result is
        // undefined.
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
            // Each part of the panel is an instance of its own, so each gets its own update after
            // its fields are set.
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

    // Returns the matches in the order of All; the vector is empty when nothing matches.
    template <class T, class Test>
    std::vector<T*> Where(Test&& test)
    {
        std::vector<T*> result;
        for (T* item : M.All<T>())
            if (test(item)) result.push_back(item);
        return result;
    }
    template <class T>
    std::vector<std::int32_t> Ids()
    {
        std::vector<std::int32_t> ids;
        for (T* item : M.All<T>()) ids.push_back(item->Id);
        return ids;
    }
    // These lookups go by type and number without naming a panel, which is enough while the model
    // holds one panel.
    TVfhElvostGroup* Group(std::int32_t id) { return M.ById<TVfhElvostGroup>(id); }
    TVfhElvostZone* Zone(std::int32_t id) { return M.ById<TVfhElvostZone>(id); }
    TVfhElvostOutput* Output(std::int32_t id) { return M.ById<TVfhElvostOutput>(id); }
    TVfhElvostUser* User(std::int32_t id) { return M.ById<TVfhElvostUser>(id); }

    // Declared ahead of Panel, which points to an instance held by this model's client.
    TPanelModel M;
    TVfhElvost* Panel = nullptr;
};

} // namespace Vek::Testing
