/*
 * Drives the panel's object model through a store client and compares the resulting objects,
 * editors and messages with fixed expected values. The fixture registers the model, opens a store
 * and creates one panel in a transaction, so each of its tests starts from the same default
 * configuration. Tests then add modules, zones, users or key fobs through the fixture's helpers,
 * change attributes through M, and read the effects back from the object fields, from the numbers
 * an editor admits, or from the message texts. Changes made through the client directly are
 * wrapped in InTransaction. One test at the end of the registration part works without the
 * fixture, because it needs only metadata.
 */
#include "Native/Delvan/Application/Delvan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Delvan/Application/DelvanFixture.h"

namespace Vek {
namespace {

using Testing::TPanelModel;

// Every rule runs through the plain client and through a caching client that
// applies at the end of each transaction, as the device pane's does.
class DelvanModel : public ::testing::TestWithParam<bool> {
public:
    // The comma expression runs the registration before M is constructed and then yields
    // GetParam() as its first argument. The fixture is built anew for each test, so registration
    // has to stand being called repeatedly in one process.
    DelvanModel() : M((RegisterDelvanModel(), GetParam()), &RegisterDelvanMetadata)
    {
        // The panel can only be made here in the body, since it needs the client of a finished M.
        Panel = M.InTransaction([&] { return TVfhDelvan::Create(M.Client); });
    }

    TVfhDelvanOutput* Output(std::int32_t id) { return M.ById<TVfhDelvanOutput>(id); }
    TVfhDelvanZone* Zone(std::int32_t id) { return M.ById<TVfhDelvanZone>(id); }
    TVfhDelvanGroup* Group(std::int32_t id) { return M.ById<TVfhDelvanGroup>(id); }
    TVfhDelvanUser* User(std::int32_t id) { return M.ById<TVfhDelvanUser>(id); }

    // Some tests pass 0 as the id to get a module that holds no valid number yet, then ask its
    // editor which numbers are left.
    template <class T>
    T* NewModule(std::int32_t id)
    {
        return Testing::NewDelvanModule<T>(M, Panel, id);
    }
    // The bounds are inclusive: first 5 and last 12 cover the eight zones 5 to 12, and 5 with 5
    // covers a single zone.
    TVfhDelvanExpansionIstrin* NewWireless(std::int32_t id, std::int32_t first, std::int32_t last)
    {
        return Testing::NewDelvanWireless(M, Panel, id, first, last);
    }
    // The zone goes into group 1, which the default configuration provides; a test that removed
    // that group could not use this helper.
    TVfhDelvanZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay)
    {
        return Testing::NewDelvanZone(M, Group(1), id, type);
    }
    // The ids come in the order the store gives the zones. Callers compare with ascending lists,
    // so they create their zones in ascending order too.
    std::vector<std::int32_t> ZoneIds()
    {
        std::vector<std::int32_t> ids;
        for (auto* zone : M.All<TVfhDelvanZone>()) ids.push_back(zone->Id);
        return ids;
    }
    template <class T>
    std::size_t Count()
    {
        return M.All<T>().size();
    }
    // The numbers the Id editor of an object still offers.
    std::vector<std::int32_t> FreeIds(TObject* instance, std::int32_t high = 40)
    {
        // The editor is asked for 1 to high. An empty result means "full" only if high lies above
        // the capacity; the default 40 is above the 32 sensors and the 21 users. The object's own
        // valid number can be among the results.
        return TPanelModel::Admitted(M.Editor(instance, "Id").Get(), 1, high);
    }

    // M is declared before Panel because the panel lives in its store; Panel only points at it and
    // is not deleted here.
    TPanelModel M;
    TVfhDelvan* Panel = nullptr;
};

// The parameter is the flag handed to M, and the lambda turns it into a readable test name: false
// gives Plain, true gives Caching.
INSTANTIATE_TEST_SUITE_P(Clients, DelvanModel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Caching" : "Plain"; });

TEST_P(DelvanModel, ANewPanelHoldsExactlyTheDefaultConfiguration)
{
    EXPECT_EQ(Panel->TypeId, 84);
    ASSERT_TRUE(Panel->EventsDelivery);
    EXPECT_EQ(Panel->EventsDelivery->AlarmProtocol, 3);
    EXPECT_EQ(Panel->EventsDelivery->NonAlarmProtocol, 3);
    EXPECT_EQ(Panel->Line, nullptr);
    EXPECT_FALSE(Panel->CommunicatorMode);
    EXPECT_FALSE(Panel->SystemEventCounterEnabled);
    EXPECT_EQ(Panel->PowerCheckMode, 1);
    EXPECT_EQ(Panel->SmsUsersCode, "213046");

    // Classes expected to be absent are summed under "other", so a failure there says that some
    // extra object exists but not of which class. A new item class belongs in that sum, or its
    // default objects go unnoticed.
    const std::map<std::string, std::size_t> counts{
        {"panels", Count<TVfhDelvan>()},
        {"delivery", Count<TVfhDelvanEventsDelivery>()},
        {"groups", Count<TVfhDelvanGroup>()},
        {"outputs", Count<TVfhDelvanOutput>()},
        {"users", Count<TVfhDelvanUser>()},
        {"zones", Count<TVfhDelvanZone>()},
        {"keypads", Count<TVfhDelvanExpansionJorral>()},
        {"gsm", Count<TVfhDelvanExpansionNorvath>()},
        {"sims", Count<TVfhDelvanExpansionNorvathSim>()},
        {"other", Count<TVfhDelvanExpansionLormand>() + Count<TVfhDelvanExpansionIstrin>() +
                      Count<TVfhDelvanExpansionMirvane>() + Count<TVfhDelvanExpansionPardel>() +
                      Count<TVfhDelvanExpansionKalvet>() + Count<TVfhDelvanSensor>() +
                      Count<TVfhDelvanRemoteControl>() + Count<TVfhDelvanPhoneNumberCallback>() +
                      Count<TVfhDelvanPhoneNumberGsm>() + Count<TVfhDelvanPhoneNumberSms>() +
                      Count<TVfhDelvanGroupsLinkage>() + Count<TVfhDelvanOutputReactionGroup>() +
                      Count<TVfhDelvanOutputReactionZone>() + Count<TVfhDelvanOutputReactionTrouble>() +
                      Count<TVfhDelvanUserGroupControl>() + Count<TVfhDelvanUserOutputControl>()},
    };
    // The five users are the special ones, 17 to 21; ordinary users 1 to 16 do not exist yet,
    // which is why other tests can create them freely.
    EXPECT_EQ(counts, (std::map<std::string, std::size_t>{{"panels", 1},
                                                           {"delivery", 1},
                                                           {"groups", 2},
                                                           {"outputs", 3},
                                                           {"users", 5},
                                                           {"zones", 4},
                                                           {"keypads", 1},
                                                           {"gsm", 1},
                                                           {"sims", 2},
                                                           {"other", 0}}));

    // The expected list is positional: outputs 1, 2 and 3 react with types 13, 4 and 7, provided
    // the store gives them in that order.
    std::vector<int> reactions;
    for (auto* output : M.All<TVfhDelvanOutput>()) reactions.push_back(output->ReactionType);
    EXPECT_EQ(reactions, (std::vector<int>{13, 4, 7}));
    EXPECT_EQ(Output(2)->Name, "Выход 2");

    const std::vector<std::pair<std::string, std::string>> users{
        {"Админ.", "905162"}, {"Админ.2", ""}, {"Инженер", "640259"}, {"Удалённый", ""}, {"Система", ""}};
    // The index is id - 17, so user 17 reads entry 0 and user 21 entry 4. The assertion inside the
    // loop ends the test before a missing user is dereferenced.
    for (std::int32_t id = 17; id <= 21; ++id) {
        ASSERT_TRUE(User(id)) << id;
        EXPECT_EQ(std::make_pair(User(id)->Name, User(id)->Code), users[std::size_t(id - 17)]);
    }
    EXPECT_TRUE(User(17)->AllowRCOutputManagement);
    EXPECT_EQ(User(19)->GroupsControlType, vfhListNone);

    std::vector<int> types;
    for (auto* zone : M.All<TVfhDelvanZone>()) {
        types.push_back(zone->ZoneType);
        EXPECT_EQ(zone->Group, Group(1));
        // The attributes object depends on the zone's type. All four default zones must carry the
        // common kind, and only zone 2 may be armed by force.
        auto* common = dynamic_cast<TVfhDelvanZoneAttributesCommon*>(zone->Attributes);
        ASSERT_TRUE(common);
        EXPECT_EQ(common->AllowForcedArm, zone->Id == 2) << zone->Id;
    }
    EXPECT_EQ(types, (std::vector<int>{10, 15, 12, 4}));

    // Keypad 1 as the factory has it; a keypad added later starts with all off.
    auto* keypad = M.All<TVfhDelvanExpansionJorral>().front();
    EXPECT_TRUE(keypad->AlarmBuzzerEnabled && keypad->ConnectionControlEnabled && keypad->ExitBuzzerEnabled);
    auto* gsm = M.All<TVfhDelvanExpansionNorvath>().front();
    // The built-in module's caption has a suffix that other numbers lack; module 2 is captioned
    // with just the model name and its number.
    EXPECT_EQ(gsm->Caption, "Модуль GSM/GPRS №1(Встроенный)");
    EXPECT_FALSE(gsm->Enabled);
    EXPECT_EQ(gsm->Server1Port, 55004);
    EXPECT_EQ(gsm->Server2Port, 55004);
    ASSERT_TRUE(gsm->Sim1 && gsm->Sim2);
    EXPECT_EQ(gsm->Sim1->Caption, "SIM1");
    EXPECT_EQ(gsm->Sim2->Caption, "SIM2");
    EXPECT_FALSE(gsm->Sim1->Enabled || gsm->Sim2->Enabled);

    // The panel's own settings offer only what the family has.
    TVfcMetadataClass* meta = M.Client->Catalogue().GetMetadata(Panel);
    TVfcMetadataAttribute* attribute = nullptr;
    EXPECT_TRUE(meta->TryGetAttributeByName("CommunicatorMode", attribute));
    // Line is a field of the panel object, read as null above, but it has no metadata attribute,
    // so a settings form cannot offer it.
    EXPECT_FALSE(meta->TryGetAttributeByName("Line", attribute));
    EXPECT_FALSE(meta->TryGetAttributeByName("Schedule", attribute));
    auto languages = M.Editor(Panel, "SmsLanguage");
    auto* lookup = dynamic_cast<TVfcEditorLookup*>(languages.Get());
    ASSERT_TRUE(lookup);
    // The comparison covers both the set of languages and their order.
    EXPECT_EQ(lookup->GetItemsText(), "Русский, Английский, Транслитерация");
}

// The last number of each class is taken: the next object finds none free.
TEST_P(DelvanModel, EveryClassRunsOutOfNumbersAtItsCapacity)
{
    // Keypad 1 came with the panel, so this one takes number 2 and the next, created with 0, finds
    // nothing left.
    auto* keypad2 = NewModule<TVfhDelvanExpansionJorral>(2);
    EXPECT_FALSE(keypad2->AlarmBuzzerEnabled || keypad2->ConnectionControlEnabled || keypad2->ExitBuzzerEnabled)
        << "only keypad 1 starts as the factory has it";
    auto* keypad3 = NewModule<TVfhDelvanExpansionJorral>(0);
    EXPECT_EQ(FreeIds(keypad3), std::vector<std::int32_t>{});

    TVfhDelvanSensor* sensor = nullptr;
    // Turns 1 to 32 take the real numbers and turn 33 passes 0. The variable is overwritten each
    // time, so afterwards it points at the sensor without a number.
    for (std::int32_t id = 1; id <= 33; ++id)
        sensor = M.InTransaction([&] { return TVfhDelvanSensor::Create(M.Client, id > 32 ? 0 : id, 128, Panel); });
    EXPECT_EQ(FreeIds(sensor), std::vector<std::int32_t>{});

    TVfhDelvanRemoteControl* fob = nullptr;
    // The same scheme with 16 key fobs: the seventeenth is the one left over.
    for (std::int32_t id = 1; id <= 17; ++id)
        fob = M.InTransaction([&] { return TVfhDelvanRemoteControl::Create(M.Client, id > 16 ? 0 : id, 131, Panel); });
    EXPECT_EQ(FreeIds(fob), std::vector<std::int32_t>{});

    // With the special users 17 to 21 already present, filling 1 to 16 makes 21 users; the next
    // would be the twenty-second.
    for (std::int32_t id = 1; id <= 16; ++id) M.InTransaction([&] { TVfhDelvanUser::Create(M.Client, Panel, id); });
    auto* user22 = M.InTransaction([&] { return TVfhDelvanUser::Create(M.Client, Panel, 0, "x"); });
    EXPECT_EQ(FreeIds(user22), std::vector<std::int32_t>{});

    // The panel starts with two groups, which is already the full number.
    auto* group3 = M.InTransaction([&] { return TVfhDelvanGroup::Create(M.Client, Panel, 0); });
    EXPECT_EQ(FreeIds(group3), std::vector<std::int32_t>{});
}

TEST_P(DelvanModel, TheWiredZoneModuleTakesOnlyNumberOneAndNotBesideARadioRange)
{
    auto* wired = NewModule<TVfhDelvanExpansionLormand>(1);
    auto editor = M.Editor(wired, "Id");
    // The module itself holds number 1 here, and its own number stays admitted.
    EXPECT_EQ(TPanelModel::Admitted(editor.Get(), 1, 10), std::vector<std::int32_t>{1});
    // The module is removed so that the radio range below is set up first and the wired-zone
    // module comes second, which is the order under test.
    M.InTransaction([&] { M.Client->DeleteInstance(wired); });

    // A radio range from 5 on leaves no number to a new wired-zone module,
    // and a wired-zone module leaves the radio expander key fobs only.
    auto* radio = NewWireless(1, 5, 8);
    auto* blocked = NewModule<TVfhDelvanExpansionLormand>(1);
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(blocked, "Id").Get(), 1, 10), std::vector<std::int32_t>{});
    // Option 0 gives up the zone range, which frees the number for the wired-zone module again.
    M.SetInt(radio, "UseOption", 0);
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(blocked, "Id").Get(), 1, 10), std::vector<std::int32_t>{1});
    auto options = M.Editor(radio, "UseOption");
    auto* lookup = dynamic_cast<TVfcEditorLookup*>(options.Get());
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->GetItemsText(), "Только брелоки");

    // Zones 5 to 12 belong to the wired-zone module.
    TVfhNativeDevice* owner = nullptr;
    // FindOwner answers twice: the result says whether an owner exists, and the last argument
    // receives it.
    EXPECT_TRUE(TVfhDelvanZone::FindOwner(M.Client, Panel, 12, owner));
    EXPECT_EQ(owner, blocked);
    // Zone 13 lies just past the module's 5 to 12. HasOwner reports that quietly, while GetOwner
    // throws, so GetOwner is for callers that already know an owner exists.
    EXPECT_FALSE(TVfhDelvanZone::HasOwner(M.Client, Panel, 13));
    EXPECT_THROW(TVfhDelvanZone::GetOwner(M.Client, Panel, 13), EAssertionFailed);

    // A module carrying zones keeps no number beside a radio range from 5 on
    // (as a file may hold them together).
    NewZone(7);
    // Zone 7 falls within 5 to 12, so it is attached to the wired-zone module without being told
    // its device.
    EXPECT_EQ(Zone(7)->Device, blocked);
    // The two fields are written directly and stored in one update instead of one SetInt after
    // another, to build the state a file could bring in.
    M.InTransaction([&] {
        radio->FirstZoneId = 9;
        radio->LastZoneId = 12;
        M.Client->UpdateInstance(radio);
    });
    // Even the number the module already holds is no longer admitted now that the radio range is 9
    // to 12.
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(blocked, "Id").Get(), 1, 10), std::vector<std::int32_t>{});
}

TEST_P(DelvanModel, TheRadioRangeDeletesTheZonesItGivesUp)
{
    // Zones 1 to 4 come with the panel and lie outside the range, so they must survive every step
    // below.
    auto* radio = NewWireless(1, 5, 12);
    for (std::int32_t id = 5; id <= 12; ++id) NewZone(id);
    EXPECT_EQ(Zone(7)->Device, radio);

    // Raising the lower bound from 5 to 7 drops zones 5 and 6.
    M.SetInt(radio, "FirstZoneId", 7);
    EXPECT_EQ(ZoneIds(), (std::vector<std::int32_t>{1, 2, 3, 4, 7, 8, 9, 10, 11, 12}));
    // Lowering the upper bound from 12 to 10 drops zones 11 and 12 and leaves the rest alone.
    M.SetInt(radio, "LastZoneId", 10);
    EXPECT_EQ(ZoneIds(), (std::vector<std::int32_t>{1, 2, 3, 4, 7, 8, 9, 10}));

    M.SetInt(radio, "UseOption", 0);
    // 256 in both fields stands for "no range"; code that reads the bounds must not take it for a
    // zone number.
    EXPECT_EQ(radio->FirstZoneId, 256);
    EXPECT_EQ(radio->LastZoneId, 256);
    EXPECT_EQ(ZoneIds(), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_P(DelvanModel, OutputModulesNumberTheirOutputsWhateverTheirId)
{
    // Both modules get number 1 on purpose: the numbers of their outputs follow from the kind of
    // module, so the outputs are told apart by their device.
    auto* relay = NewModule<TVfhDelvanExpansionPardel>(1);
    auto* transistor = NewModule<TVfhDelvanExpansionMirvane>(1);
    std::vector<std::int32_t> relayIds, transistorIds;
    for (auto* output : M.All<TVfhDelvanOutput>()) {
        if (output->Device == relay) relayIds.push_back(output->Id);
        if (output->Device == transistor) transistorIds.push_back(output->Id);
        // Outputs on a module are still managed by the panel, as are the panel's own outputs 1 to
        // 3, which land in neither list.
        EXPECT_EQ(output->GetManagedBy(), Panel);
    }
    EXPECT_EQ(relayIds, (std::vector<std::int32_t>{4, 5, 6, 7}));
    EXPECT_EQ(transistorIds, (std::vector<std::int32_t>{8, 9, 10, 11, 12, 13, 14, 15}));
    // A file may hold a module of another number: its outputs stay 4 to 7.
    M.InTransaction([&] { M.Client->DeleteInstance(relay); });
    // Number 2 does not move the block on by four: the outputs are 4 to 7 again, not 8 to 11.
    auto* relay2 = NewModule<TVfhDelvanExpansionPardel>(2);
    std::vector<std::int32_t> ids;
    for (auto* output : M.All<TVfhDelvanOutput>())
        if (output->Device == relay2) ids.push_back(output->Id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{4, 5, 6, 7}));

    auto* gsm2 = NewModule<TVfhDelvanExpansionNorvath>(2);
    EXPECT_EQ(gsm2->Caption, std::string(GetDeviceDescriptor(87).GetModelName()) + " №2");
}

// A module renumbered under its default caption is captioned by its new
// number, as one read under that number is; a caption of its own stays.
TEST_P(DelvanModel, ARenumberedModuleTakesTheCaptionOfItsNumber)
{
    // The default panel already has a keypad, which is reused; one is created only if that default
    // should go away.
    auto* keypad = M.All<TVfhDelvanExpansionJorral>().empty() ? NewModule<TVfhDelvanExpansionJorral>(1)
                                                               : M.All<TVfhDelvanExpansionJorral>().front();
    auto* gsm = M.ById<TVfhDelvanExpansionNorvath>(1);
    ASSERT_NE(gsm, nullptr);
    const std::string model(GetDeviceDescriptor(keypad->TypeId).GetModelName());
    // The id is set to 1 first so that the default caption is known to be in place before the
    // renumbering is tried.
    M.SetInt(keypad, "Id", 1);
    ASSERT_EQ(keypad->Caption, model + " №1");
    M.SetInt(keypad, "Id", 2);
    EXPECT_EQ(keypad->Caption, model + " №2");
    // The built-in module's caption with its suffix counts as a default one too, so it is replaced
    // and the suffix disappears.
    M.SetInt(gsm, "Id", 2);
    EXPECT_EQ(gsm->Caption, std::string(GetDeviceDescriptor(87).GetModelName()) + " №2");
    M.InTransaction([&] {
        keypad->Caption = "Прихожая";
        M.Client->UpdateInstance(keypad);
    });
    // The caption now differs from the default for number 2, which marks it as the user's own.
    M.SetInt(keypad, "Id", 3);
    EXPECT_EQ(keypad->Caption, "Прихожая");
}

TEST_P(DelvanModel, RulesOfItemsGiveTheirTexts)
{
    // A fifth sensor in a zone finds no place.
    NewWireless(1, 5, 5);
    TVfhDelvanZone* zone5 = NewZone(5);
    std::vector<TVfhDelvanSensor*> sensors;
    for (std::int32_t id = 1; id <= 5; ++id) {
        sensors.push_back(M.InTransaction([&] { return TVfhDelvanSensor::Create(M.Client, id, 128, Panel); }));
        M.Set(sensors.back(), "Zone", TVfcDataAccessorInstance::FromValue(zone5));
    }
    // Each sensor assigned to the zone takes the next place in it, so the fourth gets 4. The fifth
    // gets 0, the value for "no place", and its message comes from that 0.
    EXPECT_EQ(sensors[3]->InZoneId, 4);
    EXPECT_EQ(sensors[4]->InZoneId, 0);
    EXPECT_EQ(M.Messages(sensors[4], "InZoneId"), std::vector<std::string>{"Значение поля выходит за границы"});

    // User codes against each other and their duress codes.
    auto* user = M.InTransaction([&] { return TVfhDelvanUser::Create(M.Client, Panel, 1); });
    // A user made without a name starts with arming allowed and with all groups but no outputs
    // under control.
    EXPECT_TRUE(user->AllowRCArm && user->AllowArm);
    EXPECT_EQ(user->GroupsControlType, vfhListAll);
    EXPECT_EQ(user->OutputsControlType, vfhListNone);
    // The cases build on user 17's code 905162, whose duress code is 905163, one higher. Entering
    // 905163 therefore collides with that duress code, and 905161 fails because its own duress
    // code would be 905162. The masked code passes; a null text means that no message is expected.
    const std::pair<const char*, const char*> codes[] = {
        {"12345", "Введите 6 символов"},
        {"905163", "Указанный код уже используется в качестве кода \"под принуждением\" другого пользователя"},
        {"905161", "Для указанного кода невозможно сгенерировать код \"под принуждением\""},
        {"******", nullptr},
    };
    for (const auto& [code, message] : codes) {
        M.Set(user, "Code", TVfcDataAccessorString::FromValue(code));
        EXPECT_EQ(M.Messages(user), message ? std::vector<std::string>{message} : std::vector<std::string>{}) << code;
    }
    // A user made with a name keeps the defaults at nothing.
    auto* named = M.InTransaction([&] { return TVfhDelvanUser::Create(M.Client, Panel, 2, "Иван"); });
    EXPECT_FALSE(named->AllowArm || named->AllowRCArm);

    // Key fob type and keys.
    auto* fob = M.InTransaction([&] { return TVfhDelvanRemoteControl::Create(M.Client, 1, 131, Panel); });
    // The unknown type is reported as a message on the key fob.
    M.Set(fob, "TypeId", TVfcDataAccessorOrdinal16U::FromValue(130));
    EXPECT_EQ(M.Messages(fob), std::vector<std::string>{"Неизвестный тип брелка"});
    // No key is created here: the keys come into being with the key fob.
    auto* key = M.All<TVfhDelvanRemoteControlKey>().front();
    // "The first output" is the first the store gives, of the key fob's panel.
    M.SetInt(key, "Action", 4);
    auto* source = dynamic_cast<TVfhDelvanOutput*>(key->ActionSource);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetManagedBy(), Panel);
    // Changing to action 5 must clear the output chosen for action 4, or the key would keep a
    // source its action does not use.
    M.SetInt(key, "Action", 5);
    EXPECT_EQ(key->ActionSource, nullptr);

    // The output's description.
    TVfhDelvanOutput* output = Output(2);
    // The description is put together from the fields in the order duration, signal type,
    // inversion; 75 seconds are written as 01:15.
    output->Duration = MakeDuration(75, TVfcDurationUnits::Seconds);
    output->SignalType = 1;
    output->Inversed = true;
    EXPECT_EQ(output->GetDescription(), "01:15, Следование, Инверсия");
    EXPECT_EQ(Output(1)->GetDescription(), "");
}

TEST_P(DelvanModel, PanelSettingsKeepTheirRanges)
{
    // The table below holds references to these two vectors, so they have to be declared before it
    // and outlive it.
    const std::vector<std::string> none, outOfBounds{"Значение поля выходит за границы"};
    const struct {
        const char* Attribute;
        TVfcDuration Value;
        const std::vector<std::string>& Messages;
    } durations[] = {
        {"TestPeriodGsm", MakeDuration(5999, TVfcDurationUnits::Minutes), none},
        {"TestPeriodGsm", MakeDuration(6000, TVfcDurationUnits::Minutes), outOfBounds},
        {"Ac220LossTimeout", MakeDuration(0, TVfcDurationUnits::Seconds), none},
        {"TestAlarmTimeout", MakeDuration(9, TVfcDurationUnits::Seconds), outOfBounds},
    };
    // The longest test period is 5999 minutes, 99 hours 59 minutes; 6000 is just outside. Zero is
    // valid for the mains-loss timeout, while 9 seconds is too short for the test alarm.
    for (const auto& d : durations) {
        M.Set(Panel, d.Attribute, TVfcDataAccessorDuration::FromValue(d.Value));
        EXPECT_EQ(M.Messages(Panel, d.Attribute), d.Messages) << d.Attribute;
    }

    // The SMS users code: six hexadecimal digits, as the panel packs them,
    // kept upper-cased. A stored code of another shape (from a file) is a
    // message, not a refused value.
    M.Set(Panel, "SmsUsersCode", TVfcDataAccessorString::FromValue("12ab5f"));
    EXPECT_EQ(Panel->SmsUsersCode, "12AB5F");
    EXPECT_EQ(M.Messages(Panel, "SmsUsersCode"), none);
    // The four shapes are empty, too long, too short and a digit outside the hexadecimal range.
    // Each is kept unchanged and gives exactly one message.
    for (const char* code : {"", "1234567", "2954", "12345G"}) {
        M.Set(Panel, "SmsUsersCode", TVfcDataAccessorString::FromValue(code));
        EXPECT_EQ(Panel->SmsUsersCode, code);
        EXPECT_EQ(M.Messages(Panel, "SmsUsersCode").size(), 1u) << code;
    }
    auto editor = M.Editor(Panel, "SmsUsersCode");
    std::string error;
    // The editor is stricter than the attribute: it answers an overlong entry with an error text,
    // where setting the value directly stored it.
    editor->Validate(TVfcDataAccessorString::FromValue("1234567"), error);
    EXPECT_EQ(error, "Длина значения поля не может превышать 6");
}

TEST(DelvanRegistration, ThePanelIsCaptionedWithItsModelName)
{
    // The fixture is not used here, so the model has to be registered before the store is built.
    RegisterDelvanModel();
    Testing::TDeviceModelStore model(false, &RegisterDelvanMetadata);
    TVfcMetadataClass* panel = model.Store.Catalogue().GetMetadataByInstanceClass(&TVfhDelvan::StaticClassInfo());
    ASSERT_TRUE(panel);
    // The caption belongs to the class metadata, so it can be read without any panel in the store.
    EXPECT_EQ(panel->Caption, "Настройки устройства " + std::string(GetDeviceDescriptor(84).GetModelName()));
    std::string icon;
    EXPECT_TRUE(TVfaClassIconIds::FindIconId(TVfhDelvanExpansionJorral::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Presentation.Common.ModuleKeyboards");
}

// A status output keeps the panel's timing, and the special users 17 to 21
// their numbers: neither offers an editor, and no ordinary user takes a
// special number.
TEST_P(DelvanModel, StatusOutputsAndSpecialUsersOfferNoEditorForWhatThePanelKeeps)
{
    M.ExpectTimingOnlyOutsideStatus(Output(2), TVfhPanelTables<TVfhDelvanTraits>::StatusReaction, 0,
                                    {"Duration", "Inversed", "SignalType", "AllowUserEditing"});
    // An editor that is not offered comes back empty.
    for (std::int32_t id = 17; id <= 21; ++id) EXPECT_FALSE(M.Editor(User(id), "Id")) << id;
    auto* user = M.InTransaction([&] { return TVfhDelvanUser::Create(M.Client, Panel, 3); });
    // Probing up to 30 passes over 17 to 21, so a special number wrongly admitted would show up as
    // the last value instead of 16.
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(user, "Id").Get(), 0, 30).back(), 16);
}

} // namespace
} // namespace Vek
