// The Farrin model in a pane-like store: the configuration a new panel starts
// from, the rules of its setters and editors, and the validation messages.
#include "CaFarrin/FarrinImageFixture.h"
#include "Frameworks/Core/Rtl/Ordering.h"
#include "Native/Brenvic/Application/Brenvic.h"
#include "Testing/DeviceModelStore.h"

#include <functional>
#include <set>
#include <string_view>

namespace Vek::Testing {
namespace {


// Common base of the tests below. TFarrinModel supplies the store M, the default device Panel and
// the lookup and creation helpers, and the methods here add shortcuts for questioning an
// attribute's editor. GoogleTest builds a new fixture object for each TEST_F.
class FarrinModel : public ::testing::Test, public TFarrinModel {
public:
    // Asks the editor of OutputsControlType which list kinds it offers this user. If the cast
    // finds no lookup editor, the result is the single text "no list", which no expected set of
    // numbers can equal, so the comparison fails with a readable value.
    std::vector<std::string> Kinds(TVfhFarrinUser* user)
    {
        // The handle stays in a local because lookup is a raw pointer taken from it and is used
        // until Values returns.
        auto editor = M.Editor(user, "OutputsControlType");
        auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor.Get());
        return lookup ? Values(lookup) : std::vector<std::string>{"no list"};
    }
    // The list kinds offered.
    static std::vector<std::string> Values(TVfcEditorLookup* lookup)
    {
        std::vector<std::string> values;
        // Probes the four kinds one by one: 0 all, 1 only the listed, 2 all but the listed, 3
        // none. A kind numbered above 3 would not show up in the result, so a new one needs this
        // bound raised.
        for (std::uint64_t v = 0; v <= 3; ++v)
            if (lookup->FindItem(v)) values.push_back(std::to_string(v));
        return values;
    }
    // Returns the editor's error text. An empty result means either that the value was accepted or
    // that the attribute has no editor at the moment, so a check for "" should stand beside one
    // that expects an error on the same attribute.
    std::string Validate(TObject* instance, const char* attribute, TVfcDataContainer value)
    {
        auto editor = M.Editor(instance, attribute);
        std::string error;
        if (editor) editor->Validate(value, error);
        return error;
    }
};

// Reads the store as the fixture leaves it, before any edit, so every value here comes from the
// creation of the device.
TEST_F(FarrinModel, ANewDeviceHoldsTheDefaultConfiguration)
{
    // Asserted, not merely expected, because the next lines dereference all three pointers.
    ASSERT_TRUE(Panel->Group && Panel->Gsm && Panel->Gprs);
    EXPECT_EQ(Panel->Group->Caption, "Раздел");
    EXPECT_EQ(Panel->Gsm->Caption, "Настройки GSM");
    EXPECT_EQ(Panel->Gprs->Caption, "Настройки GPRS");
    // With the three pointers known to be set, a total of three means one object of each class and
    // no second copy left in the store.
    EXPECT_EQ(Count<TVfhFarrinGroup>() + Count<TVfhFarrinGsm>() + Count<TVfhFarrinGprs>(), 3u);
    EXPECT_EQ(Panel->SystemEventCounterResetTime.Units, TVfcDurationUnits::Hours) << "3 hours stay hours";
    // Read from the low end, 0xC0 is 192, 0xA8 is 168, and the two bytes 0x01 are the last octets.
    EXPECT_EQ(Panel->Gprs->ServerAddress1, 0x0101A8C0) << "192.168.1.1, first octet lowest";
    EXPECT_EQ(Panel->Gprs->ServerAddress2, 0);

    EXPECT_EQ(Ids<TVfhFarrinOutput>(), (std::vector<std::int32_t>{1, 2, 3}));
    // What a reaction type leaves off the panel is "Исключить все" (and no
    // group flag) from the start, as a read of the panel leaves it.
    struct TOutput {
        std::uint8_t Reaction;
        bool Group;
        std::uint8_t Zones, Troubles;
    };
    // Row n - 1 belongs to output n. Type 3 uses neither list, so both selections stand at none;
    // type 0 uses zones, so only troubles stand at none; type 1 uses troubles, so only zones do.
    const TOutput outputs[] = {
        {3, true, vfhListNone, vfhListNone},
        {0, true, vfhListAll, vfhListNone},
        {1, false, vfhListNone, vfhListAll},
    };
    for (std::int32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Output(n)->ReactionType, outputs[n - 1].Reaction);
        EXPECT_EQ(Output(n)->ReactionGroupType, outputs[n - 1].Group);
        EXPECT_EQ(Output(n)->ReactionZonesType, outputs[n - 1].Zones);
        EXPECT_EQ(Output(n)->ReactionTroublesType, outputs[n - 1].Troubles);
    }
    // No output starts with a selection that refers to listed items, so there must be no list
    // records either.
    EXPECT_EQ(Count<TVfhFarrinOutputReactionZone>() + Count<TVfhFarrinOutputReactionTrouble>(), 0u);

    // The ten users the panel always holds (a read shows every one), 1-8
    // without a code, with the rights of a new panel's slots.
    EXPECT_EQ(Ids<TVfhFarrinUser>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (std::int32_t n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(User(n)->Code, "");
        EXPECT_TRUE(User(n)->AllowArm && User(n)->AllowDisarm && User(n)->GroupControl);
        EXPECT_FALSE(User(n)->AllowCommandMode);
        EXPECT_EQ(User(n)->OutputsControlType, vfhListNone);
    }
    EXPECT_EQ(User(9)->Caption, "Админ.");
    EXPECT_EQ(User(9)->Code, "905162");
    EXPECT_TRUE(User(9)->AllowZonesBypass);
    EXPECT_EQ(User(9)->OutputsControlType, vfhListAll);
    EXPECT_EQ(User(10)->Caption, "Инженер");
    EXPECT_EQ(User(10)->Code, "640259");
    EXPECT_FALSE(User(10)->AllowArm);
    EXPECT_EQ(User(10)->OutputsControlType, vfhListNone);

    EXPECT_EQ(Ids<TVfhFarrinZone>(), (std::vector<std::int32_t>{1, 2, 3}));
    // Indexed by n - 1, like the outputs above: zone 1 has type 10, zone 2 type 15 and zone 3 type
    // 4.
    const std::uint8_t types[] = {10, 15, 4};
    for (std::int32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Zone(n)->ZoneType, types[n - 1]);
        // Attributes points to a base class and the zone type decides the class behind it. All
        // three default types give the common one; type 11, tried in the next test, gives the arm
        // one.
        auto* attributes = dynamic_cast<TVfhFarrinZoneAttributesCommon*>(Zone(n)->Attributes);
        ASSERT_TRUE(attributes);
        EXPECT_TRUE(attributes->EnableAlarmsOverflowCounter);
        // Only zone 2, the one of type 15, starts with forced arming allowed.
        EXPECT_EQ(attributes->AllowForcedArm, n == 2);
        EXPECT_FALSE(attributes->AllowZoneBypass);
    }
    // Giving a zone its type swaps the attributes object, so a total above one per zone would mean
    // that a replaced object stayed in the store.
    EXPECT_EQ(Count<TVfhFarrinZoneAttributesCommon>(), 3u) << "each zone's first attributes were replaced";
    // No instance is named here, and the untouched default configuration must give no validation
    // message.
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
}

// A script of steps run in order on one store. Each step starts from what the earlier ones left,
// so moving, adding or removing a step can change the outcome of those after it.
TEST_F(FarrinModel, SettersAndEditorsKeepTheRules)
{
    // Starts with reaction type 0, the type that uses the zones list, which the first list steps
    // below rely on.
    auto* output = Output(2);  // "Тревога в зонах"
    // Asks for a new editor on every call, so the answer follows the current state of the panel.
    // The zone's own number is among those admitted while the numbers of other zones are not: with
    // zones 1-3 present and the module registered, zone 1 gets 1, 4, 5 and 6.
    auto zoneIds = [&] { return TPanelModel::Admitted(M.Editor(Zone(1), "Id").Get()); };
    // Step changes the model and Check looks at the result. The lambdas capture locals by
    // reference, which holds because all of them run before this function returns.
    const struct {
        const char* Name;
        std::function<void()> Step;
        std::function<void()> Check;
    } steps[] = {
        {"the zone-id editor offers nothing beside zones 1-3", [] {},
         [&] { EXPECT_EQ(zoneIds(), std::vector<std::int32_t>{1}); }},
        {"the slave module widens the zone numbers",
         [&] { M.SetInt(Panel, "SlaveModuleRegistered", 1); },
         [&] { EXPECT_EQ(zoneIds(), (std::vector<std::int32_t>{1, 4, 5, 6})); }},
        {"zones 4-6 added",
         [&] {
             // These are the three numbers the editor began to admit in the step before.
             for (std::int32_t id : {4, 5, 6}) NewZone(id, 12);
         },
         [&] { EXPECT_EQ(Ids<TVfhFarrinZone>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6})); }},
        {"the same flag again deletes nothing",
         [&] { M.SetInt(Panel, "SlaveModuleRegistered", 1); },
         [&] { EXPECT_EQ(Ids<TVfhFarrinZone>().size(), 6u); }},
        {"clearing the flag deletes zones 4-6 with their attributes",
         [&] { M.SetInt(Panel, "SlaveModuleRegistered", 0); },
         [&] {
             EXPECT_EQ(Ids<TVfhFarrinZone>(), (std::vector<std::int32_t>{1, 2, 3}));
             EXPECT_EQ(Count<TVfhFarrinZoneAttributesCommon>(), 3u);
             EXPECT_EQ(zoneIds(), std::vector<std::int32_t>{1});
         }},
        {"a list of zones and troubles",
         [&] {
             // The selection is set before the record is added, because records go with the two
             // listed kinds only; the steps below show kinds 0 and 3 removing them.
             M.SetInt(output, "ReactionZonesType", vfhListOnlyListed);
             NewRecord<TVfhFarrinOutputReactionZone>(output, Zone(2));
         },
         [&] { EXPECT_EQ(Count<TVfhFarrinOutputReactionZone>(), 1u); }},
        {"selection 1 to 2 keeps the records",
         [&] { M.SetInt(output, "ReactionZonesType", vfhListAllButListed); },
         [&] { EXPECT_EQ(Count<TVfhFarrinOutputReactionZone>(), 1u); }},
        {"reaction type 3 keeps the group reaction",
         [&] { M.InTransaction([&] { output->SetReactionType(M.Client, 3); }); },
         [&] {
             // The group flag has been set since creation and type 3 still uses it, so it
             // survives. The zones list is not used by type 3, so its selection falls to none and
             // the record goes with it.
             EXPECT_TRUE(output->ReactionGroupType);
             EXPECT_EQ(output->ReactionZonesType, vfhListNone);
             EXPECT_EQ(Count<TVfhFarrinOutputReactionZone>(), 0u);
         }},
        {"reaction type 4 sets both selections to 3 and clears the group reaction",
         [&] {
             // Fills the output again so that type 4 has something to clear. Calling the setters
             // directly also allows a troubles list under type 0, where no editor offers one.
             M.InTransaction([&] {
                 output->SetReactionType(M.Client, 0);
                 output->SetReactionZonesType(M.Client, vfhListOnlyListed);
                 output->SetReactionTroublesType(M.Client, vfhListOnlyListed);
             });
             // A zone record refers to a zone object, while a trouble record holds only a number.
             NewRecord<TVfhFarrinOutputReactionZone>(output, Zone(1));
             NewRecord<TVfhFarrinOutputReactionTrouble>(output, std::uint8_t(2));
             M.InTransaction([&] { output->SetReactionType(M.Client, 4); });
         },
         [&] {
             // Type 4 uses neither list nor the group flag, so everything set up in this step has
             // to be gone.
             EXPECT_EQ(output->ReactionZonesType, vfhListNone);
             EXPECT_EQ(output->ReactionTroublesType, vfhListNone);
             EXPECT_FALSE(output->ReactionGroupType);
             EXPECT_EQ(Count<TVfhFarrinOutputReactionZone>() + Count<TVfhFarrinOutputReactionTrouble>(), 0u);
         }},
        {"selections 0 and 3 delete the records",
         [&] {
             // Type 1 is the one that uses the troubles list. It stays in force for all the output
             // steps that follow.
             M.InTransaction([&] { output->SetReactionType(M.Client, 1); });
             M.SetInt(output, "ReactionTroublesType", vfhListOnlyListed);
             NewRecord<TVfhFarrinOutputReactionTrouble>(output, std::uint8_t(5));
             // This covers kind 0. Deletion under kind 3 was seen above, when reaction types 3 and
             // 4 forced the selection to none.
             M.SetInt(output, "ReactionTroublesType", vfhListAll);
         },
         [&] { EXPECT_EQ(Count<TVfhFarrinOutputReactionTrouble>(), 0u); }},
        {"a list editor only while the reaction class uses the list",
         [] {},
         [&] {
             EXPECT_TRUE(M.Editor(output, "ReactionTroublesType"));
             EXPECT_FALSE(M.Editor(output, "ReactionZonesType"));
         }},
        {"a following output accepts only 0 s",
         [&] { M.SetInt(output, "SignalType", 1); },
         [&] {
             // The refusal of 10 s also proves that the editor exists, so the empty text for 0 s
             // on the next line really means that the value was accepted.
             EXPECT_NE(Validate(output, "Duration", TVfcDataAccessorDuration::FromValue(Sec(10))), "");
             EXPECT_EQ(Validate(output, "Duration", TVfcDataAccessorDuration::FromValue(Sec(0))), "");
         }},
        {"a pulse output up to 250 s",
         [&] { M.SetInt(output, "SignalType", 0); },
         [&] {
             // The two values stand on either side of the limit: 250 s is the last one accepted
             // and 251 s the first one refused.
             EXPECT_EQ(Validate(output, "Duration", TVfcDataAccessorDuration::FromValue(Sec(250))), "");
             EXPECT_NE(Validate(output, "Duration", TVfcDataAccessorDuration::FromValue(Sec(251))), "");
         }},
        {"the description",
         [&] {
             M.InTransaction([&] {
                 // These are plain field writes that go round the setters, so UpdateInstance has
                 // to report the change to the store within the same transaction.
                 output->Duration = Sec(90);
                 output->Inversed = true;
                 M.Client->UpdateInstance(output);
             });
         },
         [&] {
             // The 90 s become 01:30, the second part comes from signal type 0 set in the pulse
             // step, and the third from Inversed.
             EXPECT_EQ(output->GetDescription(), "01:30, Импульсный, Инверсия");
             // Output 1 still has reaction type 3, which uses no duration, signal type or
             // inversion, so there is nothing to describe.
             EXPECT_EQ(Output(1)->GetDescription(), "") << "a beacon";
         }},
        {"a zone's new type gives new attributes",
         [&] {
             // Marks the present attributes with a flag that is off by default. Types 4 and 5 both
             // use the common class, so the class alone could not tell a new object from the old
             // one; the lost mark can.
             auto* common = static_cast<TVfhFarrinZoneAttributesCommon*>(Zone(3)->Attributes);
             M.InTransaction([&] {
                 common->AllowZoneBypass = true;
                 M.Client->UpdateInstance(common);
             });
             M.SetInt(Zone(3), "ZoneType", 5);
         },
         [&] {
             auto* common = dynamic_cast<TVfhFarrinZoneAttributesCommon*>(Zone(3)->Attributes);
             // An ASSERT inside a lambda leaves only the lambda, so the loop below still goes on
             // to its next step.
             ASSERT_TRUE(common);
             EXPECT_FALSE(common->AllowZoneBypass);
             // Type 11 needs another attributes class. The count of common attributes falling from
             // three to two shows that the old object was deleted and not just detached.
             M.SetInt(Zone(3), "ZoneType", 11);
             EXPECT_TRUE(dynamic_cast<TVfhFarrinZoneAttributesArm*>(Zone(3)->Attributes));
             EXPECT_EQ(Count<TVfhFarrinZoneAttributesCommon>(), 2u);
         }},
    };
    // A failed expectation does not stop the loop. As later steps build on earlier ones, look
    // first at the earliest step named in the output.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Step();
        s.Check();
    }
}

TEST_F(FarrinModel, ValidationGivesTheFamilysMessages)
{
    // The wording is pinned once against a literal; the checks below then compare with the
    // constant.
    const std::string wrong = VfhFarrin::SPhoneNumberWrong;
    EXPECT_EQ(wrong, "Неправильный номер телефона. Он должен начинаться с \"+\", за которым следуют не менее десяти "
                     "цифр");
    // The rule is a plus followed by at least ten digits and nothing else. Ten digits pass, nine
    // fail, eleven without the plus fail, a trailing space fails, and seventeen digits pass.
    const struct {
        const char* Number;
        bool Valid;
    } numbers[] = {{"+1234567890", true},  {"+123456789", false},  {"12345678901", false},
                   {"+1234567890 ", false}, {"+12345678901234567", true}};
    auto* gsm = NewNumber<TVfhFarrinPhoneNumberGsm>(1, "");
    for (const auto& c : numbers) {
        // The value is stored even when it is wrong, because Messages judges what the instance
        // holds.
        M.Set(gsm, "Number", TVfcDataAccessorString::FromValue(c.Number));
        EXPECT_EQ(M.Messages(gsm, "Number"), c.Valid ? std::vector<std::string>{} : std::vector<std::string>{wrong})
            << c.Number;
    }
    // A number added to a list and left without digits says so, in each
    // list: written so, it would be gone after the next read.
    const std::vector<std::string> missing{SVfhPhoneNumberMissing};
    // An empty number gets a message of its own instead of the one about a wrong format.
    M.Set(gsm, "Number", TVfcDataAccessorString::FromValue(""));
    EXPECT_EQ(M.Messages(gsm, "Number"), missing);
    EXPECT_EQ(M.Messages(NewNumber<TVfhFarrinPhoneNumberSms>(1, ""), "Number"), missing);
    // Uses id 2 because callback number 1 is created just below.
    EXPECT_EQ(M.Messages(NewNumber<TVfhFarrinPhoneNumberCallback>(2, ""), "Number"), missing);
    // The callback number: '+' and exactly ten digits, as the image keeps.
    auto* callback = NewNumber<TVfhFarrinPhoneNumberCallback>(1, "");
    auto callbackEditor = M.Editor(callback, "Number");
    auto* mask = dynamic_cast<TVfcEditorStringMasked*>(callbackEditor.Get());
    ASSERT_TRUE(mask);
    // The mask is stricter than the general rule tested above: eleven digits after the plus, valid
    // for a GSM number, do not match here.
    EXPECT_TRUE(mask->MatchesMask("+1234567890"));
    EXPECT_FALSE(mask->MatchesMask("+79161234567"));
    // Numbers beyond a class's range are not offered.
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(callback, "Id").Get()).back(), 11);
    // The range depends on the class: the last id offered is 11 for a callback number and 12 for a
    // GSM number.
    EXPECT_EQ(TPanelModel::Admitted(M.Editor(gsm, "Id").Get()).back(), 12);

    auto* user = NewUser(1, "");
    // The code under duress is the code plus one. Hence user 9's own code is a duplicate, the one
    // above it is taken as that user's duress code, and the one below it is refused because its
    // duress code would be user 9's code. Two above is free. Stars and an empty code give no
    // message.
    const struct {
        const char* Code;
        const char* Message;
    } codes[] = {
        {"12345", "Введите 6 символов"},
        {"905162", "Пользователь с указанным кодом уже существует"},
        {"905163", "Указанный код уже используется в качестве кода \"под принуждением\" другого пользователя"},
        {"905161", "Для указанного кода невозможно сгенерировать код \"под принуждением\""},
        {"905164", ""},
        {"******", ""},
        {"", ""},
    };
    for (const auto& c : codes) {
        M.Set(user, "Code", TVfcDataAccessorString::FromValue(c.Code));
        EXPECT_EQ(M.Messages(user, "Code"), c.Message[0] ? std::vector<std::string>{c.Message}
                                                         : std::vector<std::string>{})
            << c.Code;
    }
    // Compared as integers: leading zeros do not matter.
    M.Set(User(10), "Code", TVfcDataAccessorString::FromValue("012345"));
    // As integers, 12345 + 1 = 12346, so this is user 10's duress code although both are written
    // with a leading zero.
    M.Set(user, "Code", TVfcDataAccessorString::FromValue("012346"));
    EXPECT_EQ(M.Messages(user, "Code"), std::vector<std::string>{std::string(SVfhUserCodeIsDuress)});

    // User 9 can be given any kind but none, user 10 only none, and an ordinary user all four.
    EXPECT_EQ(Kinds(User(9)), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Kinds(User(10)), (std::vector<std::string>{"3"}));
    EXPECT_EQ(Kinds(user), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_FALSE(M.Editor(User(9), "AllowArm")) << "users 9 and 10 have no editable rights";
    EXPECT_TRUE(M.Editor(User(9), "AllowUnderDuressCode"));
    EXPECT_TRUE(M.Editor(user, "AllowArm"));
}

// Whatever an output's editors offer under a reaction type reaches the image;
// what the type leaves unwritten is offered by none, so nothing typed there
// is lost on the way to the panel.
TEST_F(FarrinModel, AnOutputOffersWhatItsReactionTypeWritesAndNothingElse)
{
    auto* output = Output(2);
    // Maps each attribute to the reaction types under which it must be editable. The loop runs up
    // to ReactionTypeCount, so a new type has to be entered in each row that it writes.
    const struct {
        const char* Attribute;
        std::set<int> Written;  // the reaction types that write it
    } cases[] = {{"Duration", {0, 1, 2, 4}},     {"Inversed", {0, 1, 2, 4}},   {"SignalType", {0, 1, 2, 4}},
                 {"ReactionGroupType", {0, 2, 3}}, {"ReactionZonesType", {0}}, {"ReactionTroublesType", {1}}};
    for (std::uint8_t type = 0; type < VfhFarrin::ReactionTypeCount; ++type) {
        M.InTransaction([&] { output->SetReactionType(M.Client, type); });
        // One reference image per reaction type serves all attributes, because each case puts the
        // old value back at its end.
        const TImage before = Generate();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Attribute) + " under type " + std::to_string(type));
            const bool offered = bool(M.Editor(output, c.Attribute));
            // Checked in both directions: an editor missing where the type writes the attribute
            // fails just like one offered where it does not.
            EXPECT_EQ(offered, c.Written.contains(type));
            if (!offered) continue;
            const TVfcDataContainer old = M.Attribute(output, c.Attribute)->Read(output);
            // Each branch must pick a value unlike the present one, or the image would stay the
            // same. For the duration that is 77 s.
            if (std::string_view(c.Attribute) == "Duration") {
                M.Set(output, c.Attribute, TVfcDataAccessorDuration::FromValue(Sec(77)));
            } else if (std::string_view(c.Attribute).ends_with("sType")) {
                // The suffix matches ReactionZonesType and ReactionTroublesType but not
                // ReactionGroupType or SignalType. Swapping between all and none changes the
                // selection without needing any list records.
                M.SetInt(output, c.Attribute, old.ToInteger() == vfhListAll ? vfhListNone : vfhListAll);
            } else {
                M.SetInt(output, c.Attribute, old.ToInteger() ? 0 : 1);
            }
            EXPECT_NE(Generate(), before);
            // Without this the next attribute would be compared with an image that already
            // differs.
            M.Set(output, c.Attribute, old);
        }
    }
}

// The panel always has its ten users: none is deleted by the user, a code
// cleared is the deletion the panel knows. A code holding '*' is never
// written, so the SMS access code takes digits only; the stars a read shows
// stand as they are.
TEST_F(FarrinModel, UsersStayAndTheSmsAccessCodeTakesDigitsOnly)
{
    auto* user = NewUser(1, "");
    for (TVfhFarrinUser* u : {User(9), User(10), user})
        EXPECT_EQ(M.Client->GetInstanceRights(u) & 8u, 0u) << u->Id;
    // The zone is the counterpart: it has the right that the three users lack, so the checks above
    // do not pass merely because nobody has it.
    EXPECT_NE(M.Client->GetInstanceRights(Zone(1)) & 8u, 0u);

    // Every user's code may be cleared: that is how access is taken away.
    for (TVfhFarrinUser* u : {User(9), User(10), user}) {
        auto code = M.Editor(u, "Code");
        ASSERT_TRUE(code);
        std::string error;
        TVfcDataContainer empty = TVfcDataAccessorString::FromValue(std::string());
        code->Validate(empty, error);
        EXPECT_EQ(error, "") << u->Id;
    }

    auto editor = M.Editor(Panel->Gsm, "SmsAccessCode");
    auto* mask = dynamic_cast<TVfcEditorStringMasked*>(editor.Get());
    ASSERT_TRUE(mask);
    // A full code and a single digit both match, so shorter codes can be typed; a star is refused
    // wherever it stands.
    EXPECT_TRUE(mask->MatchesMask("123456"));
    EXPECT_TRUE(mask->MatchesMask("1"));
    for (const char* code : {"12*456", "******", "*"}) EXPECT_FALSE(mask->MatchesMask(code)) << code;
    // Stored directly, without the mask. A value that cannot be typed is still accepted by
    // validation when it is already there.
    M.Set(Panel->Gsm, "SmsAccessCode", TVfcDataAccessorString::FromValue("******"));
    EXPECT_EQ(M.Messages(Panel->Gsm, "SmsAccessCode"), std::vector<std::string>{});
}

// The Brenvic classes take Farrin's defaults where they mirror them.
TEST(BrenvicModel, ANewDeviceHoldsItsDefaults)
{
    RegisterBrenvicModel();
    // The classes have no metadata of their own; a store still needs to know them.
    TDeviceModelStore model(false, [](TVfcMetadataCatalogue& catalogue) {
        // Every class the device creates has to be in this list, so a class added to the model
        // needs an entry here too.
        for (const ClassInfo* cls :
             {&TVfhBrenvic::StaticClassInfo(), &TVfhBrenvicGroup::StaticClassInfo(), &TVfhBrenvicGsm::StaticClassInfo(),
              &TVfhBrenvicGprs::StaticClassInfo(), &TVfhBrenvicOutput::StaticClassInfo(),
              &TVfhBrenvicUser::StaticClassInfo(), &TVfhBrenvicZone::StaticClassInfo(),
              &TVfhBrenvicZoneAttributes::StaticClassInfo(), &TVfhBrenvicZoneAttributesArm::StaticClassInfo(),
              &TVfhBrenvicZoneAttributesCommon::StaticClassInfo()})
            TVfcMetadataClass::Create(catalogue, {}, *cls, 0);
    });
    // Only the device is created. The group, outputs, users and zones checked below come into
    // being with it.
    auto* device = model.InTransaction([&] { return TVfhBrenvic::Create(&model.Client); });
    EXPECT_EQ(device->ExtraTimeout, Sec(1));
    EXPECT_TRUE(device->ExtraFlag);
    EXPECT_FALSE(device->CardReaderEnabled);
    ASSERT_TRUE(device->Group && device->Gsm && device->Gprs);
    EXPECT_EQ(device->Group->EntranceTimeout, Sec(30));
    EXPECT_EQ(device->Group->ExitTimeout, Sec(30));
    EXPECT_EQ(device->Group->ExtraTimeout, Sec(10));
    EXPECT_TRUE(device->Gsm->AlarmEventFinishedBySms && device->Gsm->AlarmEventStartedWithSms &&
                device->Gsm->NonAlarmEventFinishedBySms);
    EXPECT_TRUE(device->Gprs->Enabled);
    EXPECT_EQ(device->Gprs->Port, 55004);
    EXPECT_EQ(device->Gprs->ServerAddress1, 0x0101A8C0);

    // T cannot be deduced from an empty argument list, so callers name it through operator().
    // Sorting by id makes the indexes below independent of the order in which the store returns
    // the instances.
    auto all = [&]<class T>() {
        std::vector<T*> items;
        for (TObject* o : model.Client.GetInstances(T::StaticClassInfo())) items.push_back(static_cast<T*>(o));
        VfcSortById(items);
        return items;
    };
    const auto outputs = all.template operator()<TVfhBrenvicOutput>();
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[1]->ReactionType, 0);
    // Differs from Farrin, where output 3 starts with the group flag off.
    EXPECT_TRUE(outputs[2]->ReactionGroupType);
    const auto users = all.template operator()<TVfhBrenvicUser>();
    // Two users here instead of Farrin's ten; they carry the codes of Farrin's users 9 and 10.
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0]->Caption, "Админ.");
    EXPECT_EQ(users[0]->Code, "905162");
    EXPECT_EQ(users[1]->Code, "640259");
    const auto zones = all.template operator()<TVfhBrenvicZone>();
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_EQ(zones[1]->ZoneType, 15);
    // As in Farrin, the zone of type 15 has common attributes with forced arming allowed.
    auto* corridor = dynamic_cast<TVfhBrenvicZoneAttributesCommon*>(zones[1]->Attributes);
    ASSERT_TRUE(corridor);
    EXPECT_TRUE(corridor->AllowForcedArm);
}

} // namespace
} // namespace Vek::Testing
