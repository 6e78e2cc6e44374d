// The Farrin memory image: the factory image, the generator's fields, the
// code tables both ways and generate -> parse -> generate round trips.
#include <algorithm>
#include <functional>

#include "CaFarrin/FarrinImageFixture.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/PanelConnected.h"

namespace Vek::Testing {
namespace {

using namespace VfhFarrinImage;

TVfcDuration Min(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Minutes); }

// The fixture is itself a model, so each test starts from its own fresh configuration and can use
// M, Panel, Zone or Generate directly. Tests that compare two configurations, or need a new one
// per case, make further TFarrinModel objects; the helpers ending in Here work on whichever of
// those Here points to.
class FarrinImage : public ::testing::Test, public TFarrinModel {
public:
    // Runs the edit inside one transaction of the fixture's own model. It does not call
    // UpdateInstance, so the edit has to do that for the objects it changes.
    template <class F>
    void Edit(F&& f)
    {
        M.InTransaction([&] { f(); });
    }
    void Store(TObject* instance) { M.Client->UpdateInstance(instance); }

    // Making items in another model, inside its open transaction.
    TFarrinModel* Here = nullptr;
    // Here is null until the case loop sets it, so this and the helpers below can run only from
    // within a case.
    template <class T, class... Args>
    T* NewRecordHere(Args... args)
    {
        return Here->M.Client->AddInstance(std::make_unique<T>(args...));
    }
    TVfhFarrinZone* NewZoneHere(std::int32_t id) { return TVfhFarrinZone::Create(Here->M.Client, Here->Panel, id, 12); }
    // A new configuration already holds users 1 to 10, so an existing one is handed back rather
    // than a second user with the same number being made.
    TVfhFarrinUser* NewUserHere(std::int32_t id)
    {
        auto* user = Here->M.ById<TVfhFarrinUser>(id);
        return user ? user : TVfhFarrinUser::Create(Here->M.Client, Here->Panel, id);
    }
    // The number is set after the defaults, so that they cannot overwrite it. Callers go on to set
    // flags through the returned pointer, within the same transaction.
    template <class T>
    T* NewNumberHere(std::int32_t id, std::string number)
    {
        T* made = Here->M.Client->AddInstance(std::make_unique<T>(Here->M.Client, Here->Panel, id));
        made->InitializeDefaults(Here->M.Client);
        made->Number = std::move(number);
        return made;
    }
};

// Compares the built-in image with known bytes at chosen offsets. The other image tests lean on
// it, since bytes the generator has no value for are expected to be those of the factory image.
TEST_F(FarrinImage, TheFactoryImageIsTheFactoryTable)
{
    const TImage factory = Factory();
    ASSERT_EQ(factory.size(), 576u);
    EXPECT_EQ(VfhMemoryMapResource("Vek.Hardware.Application.MemoryMaps.Farrin").size(), 576u) << "any letter case";
    // Several rows sit at the last record of a table and so fix its stride too: user 8 at 0x050 +
    // 7 * 11 = 0x09D, callback 11 at 0x0BE + 10 * 6 = 0x0FA, GSM number 12 at 0x100 + 11 * 9 =
    // 0x163.
    const struct {
        std::size_t Offset;
        TImage Bytes;
    } rows[] = {
        {0x000, {0x1C, 0x2C, 0x00, 0x00, 0x06, 0x1E, 0x03, 0x00, 0x12, 0x1E, 0x00, 0x05, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x010, {0x21, 0x08, 0x20, 0x22, 0x08, 0x20, 0x2D, 0x00, 0x20, 0x27, 0x00, 0x20, 0x27, 0x00, 0x20, 0x27,
                 0x00, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x028, {0x00, 0x00, 0x1E, 0x1E, 0x0F, 0xA0, 0x00, 0x00, 0x1E, 0x1E, 0x0F, 0x00, 0x00, 0x00, 0x1E, 0x1E,
                 0x0F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x040, {0x0F, 0x1E, 0xFF, 0x01, 0x04, 0x1E, 0xFF, 0x01, 0x17, 0x1E, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x09D, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x33, 0x0F}},  // user 8
        {0x0A8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}},  // user 9
        {0x0B3, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},  // user 10
        {0x0FA, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},                               // callback 11
        {0x163, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}},             // GSM 12
        {0x187, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}},             // SMS 4
        {0x190, {0x0D, 0x05, 0x00, 0x21, 0x30, 0x46, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {0x1E0, {0xDC, 0xD6, 0xDC, 0xD6, 0x00, 0x00, 0x00, 0x00, 0x5A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00,
                 0xFF}},
        {0x1FF, {0xFF, 0x00}},
    };
    for (const auto& row : rows) EXPECT_EQ(Slice(factory, row.Offset, row.Bytes.size()), row.Bytes) << row.Offset;
    // The two long runs of zeros are counted instead of listed. Each is 64 bytes, and the second
    // reaches the end of the image: 0x240 - 0x200 = 0x40.
    EXPECT_EQ(std::count(factory.begin() + 0x1A0, factory.begin() + 0x1E0, 0), 0x40);
    EXPECT_EQ(std::count(factory.begin() + 0x200, factory.end(), 0), 0x40);
}

TEST_F(FarrinImage, ANewConfigurationWritesItsZonesAndUsers)
{
    const TImage image = Generate();
    // Six records of three bytes. Zones 1 to 3 exist and have their codes; zones 4 to 6 do not, so
    // their first byte is 0 while the other two stay as in the factory image.
    EXPECT_EQ(Slice(image, 0x010, 18), (TImage{0x01, 0x08, 0x20, 0x03, 0x09, 0x20, 0x07, 0x08, 0x20, 0x00, 0x00, 0x20,
                                               0x00, 0x00, 0x20, 0x00, 0x00, 0x20}));
    // The code takes bytes 5 to 7 of the eleven, two digits to a byte, and the byte after it
    // changes from the factory's 0xFF to 0.
    EXPECT_EQ(Slice(image, 0x0A8, 11), (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x90, 0x51, 0x62, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(image, 0x0B3 + 5, 6), (TImage{0x64, 0x02, 0x59, 0x00, 0x00, 0x00}))
        << "the engineer: code, no rights, no outputs";
    EXPECT_EQ(Slice(image, 0x1E4, 4), (TImage{0xC0, 0xA8, 0x01, 0x01}));
    EXPECT_EQ(Slice(image, 0x1E0, 2), (TImage{0xDC, 0xD6}));

    // Without any item only the zones' first bytes differ from the factory image.
    Edit([&] {
        // The items are collected before anything is deleted and go in one call, so no selection
        // is walked while it shrinks.
        std::vector<TObject*> items;
        for (auto* o : M.All<TVfhFarrinZone>()) items.push_back(o);
        for (auto* o : M.All<TVfhFarrinOutput>()) items.push_back(o);
        for (auto* o : M.All<TVfhFarrinUser>()) items.push_back(o);
        TVfcInstanceDynArray deleted;
        M.Client->DeleteInstances(items, deleted);
    });
    TImage expected = Factory();
    // Zone records are three bytes apart, and a zone that is not there still gets code 0 written
    // over the factory's code.
    for (std::size_t n = 0; n < 6; ++n) expected[0x010 + 3 * n] = 0;
    TImage bare = Generate();
    // The settings the model holds differ from the factory bytes here and there.
    std::copy_n(expected.begin(), 12, bare.begin());
    std::copy_n(expected.begin() + 0x190, 16, bare.begin() + 0x190);
    std::copy_n(expected.begin() + 0x1A0, 160, bare.begin() + 0x1A0);
    std::copy_n(expected.begin() + 0x028, 24, bare.begin() + 0x028);
    // After the copies the comparison still covers 0x00C to 0x027 and 0x040 to 0x18F, which are
    // the zones, outputs, users and phone numbers. The blocks copied over are settings that the
    // model always holds, so they would differ without any item being involved.
    EXPECT_EQ(bare, expected);
}

TEST_F(FarrinImage, TheGeneratorWritesTheFieldsAsDeclared)
{
    // The lambdas below capture these three by reference while they are still null. The loop
    // points them at each case's model before it calls the edit, so one table can serve many
    // models.
    TVfhFarrinOutput* zones = nullptr;
    TVfhFarrinOutput* troubles = nullptr;
    TVfhFarrin* P = nullptr;
    // Each case gives an edit and the bytes expected at one offset; the rest of the image is not
    // looked at. Numbers in the settings are written high byte first, as 1234 = 0x04D2 shows. The
    // reset time is rounded to tens of minutes with halves going to the even ten: 15 / 10 = 1.5
    // and 25 / 10 = 2.5 both give 2, which would read back as 20 minutes.
    const struct {
        const char* Name;
        std::function<void()> Edit;
        std::size_t Offset;
        TImage Bytes;
    } cases[] = {
        {"account", [&] { P->Account = 1234; }, 0x002, {0x04, 0xD2}},
        {"GSM test period of 90 minutes", [&] { P->Gsm->TestPeriod = Min(90); }, 0x006, {0x01, 0x1E}},
        {"180 minutes in tens", [&] { P->SystemEventCounterResetTime = Min(180); }, 0x008, {18}},
        {"15 minutes: halves to even", [&] { P->SystemEventCounterResetTime = Min(15); }, 0x008, {2}},
        {"25 minutes: halves to even", [&] { P->SystemEventCounterResetTime = Min(25); }, 0x008, {2}},
        {"flags", [&] {
             // The four flags belong to two objects, the panel and its GSM part, yet land in the
             // same two bytes.
             P->ZonesNumbering = 1;
             P->PowerControl = true;
             P->Gsm->SmsAccessEnabled = true;
             P->KeyboardRegistered = true;
         }, 0x000, {0x1E, 0xEC}},
        {"zones listed", [&] {
             // Zone n is bit n - 1: zone 2 gives 0x02 and zone 5 gives 0x10, together 0x12.
             zones->ReactionZonesType = 1;
             NewRecordHere<TVfhFarrinOutputReactionZone>(zones, Here->Zone(2));
             NewRecordHere<TVfhFarrinOutputReactionZone>(zones, NewZoneHere(5));
         }, 0x046, {0x12}},
        {"all but the listed", [&] {
             // The same two zones excluded give the complement: 0xFF - 0x12 = 0xED. Bits 6 and 7,
             // which have no zone, stay set.
             P->SlaveModuleRegistered = true;
             zones->ReactionZonesType = 2;
             NewRecordHere<TVfhFarrinOutputReactionZone>(zones, Here->Zone(2));
             NewRecordHere<TVfhFarrinOutputReactionZone>(zones, NewZoneHere(5));
         }, 0x046, {0xED}},
        {"all", [&] { zones->ReactionZonesType = 0; }, 0x046, {0xFF}},
        {"none", [&] { zones->ReactionZonesType = 3; }, 0x046, {0x00}},
        {"troubles listed", [&] {
             // Trouble numbers are bit numbers directly, with no shift by one: 0 gives 0x01 and 7
             // gives 0x80.
             troubles->ReactionTroublesType = 1;
             NewRecordHere<TVfhFarrinOutputReactionTrouble>(troubles, std::uint8_t(0));
             NewRecordHere<TVfhFarrinOutputReactionTrouble>(troubles, std::uint8_t(7));
         }, 0x04A, {0x81}},
        {"a beacon keeps its working time out", [&] {
             // Of these three edits only the group flag reaches the image, turning the last byte
             // from 0x01 to 0x00. The working time stays 0x1E and the first byte is not marked as
             // inverted.
             Here->Output(1)->Duration = Sec(90);
             Here->Output(1)->Inversed = true;
             Here->Output(1)->ReactionGroupType = false;
         }, 0x040, {0x0F, 0x1E, 0xFF, 0x00}},
        {"an inverted following output keeps the panel's working time", [&] {
             // The low half of the first byte is the reaction code 4, 0x10 marks a following
             // output and 0x20 an inverted one, hence 0x34. The 7 seconds are dropped, because a
             // following output has no working time, and the panel's 0x1E remains.
             zones->SignalType = 1;
             zones->Inversed = true;
             zones->Duration = Sec(7);
         }, 0x044, {0x34, 0x1E}},
        {"a callback number keeps its last ten digits", [&] {
             // Ten digits fill five bytes, so the leading 7 of the eleven is lost. In the sixth
             // byte the low digit 2 is the code of call type 0.
             NewNumberHere<TVfhFarrinPhoneNumberCallback>(2, "+71234567890")->CallType = 0;
         }, 0x0C4, {0x12, 0x34, 0x56, 0x78, 0x90, 0x22}},
        {"a GSM number", [&] {
             // Here all eleven digits are kept, two to a byte. The odd one is padded to 0x7F, the
             // unused bytes are 0xFF, and the same-operator flag turns the last byte from 0xF0
             // into 0xF2.
             auto* number = NewNumberHere<TVfhFarrinPhoneNumberGsm>(1, "+79161234567");
             number->SameOperator = true;
         }, 0x100, {0x79, 0x16, 0x12, 0x34, 0x56, 0x7F, 0xFF, 0xFF, 0xF2}},
        {"an SMS number and its flags", [&] {
             // The number's own record does not show the flags; the next case makes the same edit
             // and looks at the flag table.
             auto* number = NewNumberHere<TVfhFarrinPhoneNumberSms>(4, "+1234567890");
             number->NotifyCall = number->AllowSmsQuery = true;
         }, 0x187, {0x12, 0x34, 0x56, 0x78, 0x90, 0xFF, 0xFF, 0xFF, 0xF0}},
        {"SMS flags of number 4", [&] {
             // One byte per number, and it is written as a whole: the factory's 0xFF gives way to
             // 0x88, the bits of just the two flags set here.
             auto* number = NewNumberHere<TVfhFarrinPhoneNumberSms>(4, "+1234567890");
             number->NotifyCall = number->AllowSmsQuery = true;
         }, 0x199, {0x88}},
        {"numbers outside their table are passed over", [&] {
             // The GSM table has records 1 to 12 and the SMS table 1 to 4. The slice begins one
             // byte before GSM record 1, because a record 0 would end exactly there.
             NewNumberHere<TVfhFarrinPhoneNumberGsm>(0, "+1111111111");
             NewNumberHere<TVfhFarrinPhoneNumberGsm>(13, "+1111111111");
             NewNumberHere<TVfhFarrinPhoneNumberSms>(-3, "+1111111111");
         }, 0x0FF, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}},
        {"a hidden code keeps the panel's", [&] { Here->User(9)->Code = "******"; }, 0x0AD, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"an SMS access code", [&] { P->Gsm->SmsAccessCode = "123"; }, 0x193, {0x00, 0x01, 0x23}},
        {"a hidden SMS access code", [&] { P->Gsm->SmsAccessCode = "******"; }, 0x193, {0x21, 0x30, 0x46}},
        {"a user's outputs 1 and 3", [&] {
             // Outputs 1 and 3 are bits 4 and 6 of the user's last byte, 0x50; the low half of the
             // byte comes out as 0x0F.
             auto* user = NewUserHere(1);
             user->OutputsControlType = 1;
             NewRecordHere<TVfhFarrinUserOutputControl>(user, Here->Output(1));
             NewRecordHere<TVfhFarrinUserOutputControl>(user, Here->Output(3));
         }, 0x05A, {0x5F}},
        {"a text cut to its field", [&] { P->Gprs->Login = std::string(20, 'L'); }, 0x1C0,
         TImage(16, 'L')},
        {"an empty text writes one 0", [&] { P->Gprs->Password = ""; }, 0x1D0, {0x00}},
        {"GPRS", [&] {
             // Unlike the account, these multi-byte fields are written low byte first: 0x1234
             // becomes 34 12, and the address 01 02 03 04. Both times are single bytes of seconds.
             P->Gprs->ServerAddress2 = 0x04030201;
             P->Gprs->TestPeriod = Sec(250);
             P->Gprs->WaitTimeout = Sec(30);
             P->Gprs->ServerPort = 0x1234;
         }, 0x1E2, {0x34, 0x12, 0xC0, 0xA8, 0x01, 0x01, 250, 30, 0x0A, 0x00, 0x01, 0x02, 0x03, 0x04}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case gets a fresh model, so no edit can show up in a later case.
        TFarrinModel model;
        Here = &model;
        zones = model.Output(2);
        troubles = model.Output(3);
        P = model.Panel;
        // The objects the edits touch most are updated here once for all cases, which is why the
        // edits only assign fields. The order counts: the edit first, then the updates, all in one
        // transaction.
        model.M.InTransaction([&] {
            c.Edit();
            for (TObject* o : {static_cast<TObject*>(model.Panel), static_cast<TObject*>(model.Panel->Gsm),
                               static_cast<TObject*>(model.Panel->Gprs)})
                model.M.Client->UpdateInstance(o);
            for (auto* o : model.M.All<TVfhFarrinOutput>()) model.M.Client->UpdateInstance(o);
        });
        const TImage image = model.Generate();
        EXPECT_EQ(Slice(image, c.Offset, c.Bytes.size()), c.Bytes);
    }
}

TEST_F(FarrinImage, CodeTablesReadBackEachValue)
{
    // Zone types: code 0 reads as "Отключена", a code of no type as none.
    for (std::uint8_t type = 0; type < 23; ++type) {
        // Types that are written as code 0 share it, so they cannot be told apart afterwards and
        // all read back as type 16. Every other type must return as itself.
        const std::uint8_t code = ZoneTypeToCode(type);
        EXPECT_EQ(ZoneTypeFromCode(code), code == 0 ? std::uint8_t(16) : type) << int(type);
    }
    EXPECT_FALSE(ZoneTypeFromCode(0x04));
    EXPECT_FALSE(ZoneTypeFromCode(0x1F));
    // Reactions on 4 bits, call types 2/0/1/3 as the other panels.
    const std::uint8_t reactions[] = {4, 7, 10, 15, 13};
    // The position in the array is the model's value and the entry is the panel's code, checked in
    // both directions.
    for (std::uint8_t type = 0; type < 5; ++type) {
        EXPECT_EQ(ReactionToCode(type), reactions[type]);
        EXPECT_EQ(ReactionFromCode(reactions[type]), type);
    }
    EXPECT_FALSE(ReactionFromCode(5));
    const std::uint8_t calls[] = {2, 0, 1, 3};
    for (std::uint8_t type = 0; type < 4; ++type) {
        EXPECT_EQ(CallTypeToCode(type), calls[type]);
        EXPECT_EQ(CallTypeFromCode(calls[type]), type);
    }
    EXPECT_FALSE(CallTypeFromCode(4));

    // Through the parser: a zone of code 0x04 goes, code 0 is a disabled zone;
    // reaction code 5 stops the outputs; call type 4 drops the number.
    Edit([&] {
        // A value that occurs nowhere else in the test, so that finding it again later proves
        // output 3 was not written to.
        Output(3)->Duration = Sec(77);
        Store(Output(3));
    });
    // The parse below deletes this object, so the pointer must not be followed after it.
    auto* callback = NewNumber<TVfhFarrinPhoneNumberCallback>(3, "+1234567890");
    TImage image = Generate();
    // Zone records start at 0x010 and are three bytes apart, so these two lines change the codes
    // of zones 1 and 2. Zone 3 is left alone and has to survive.
    image[0x010] = 0x04;
    image[0x013] = 0x00;
    // Output records start at 0x040 and are four bytes long, which makes this the reaction of
    // output 2; the low half of the byte is the code.
    image[0x044] = 0x05;
    image[0x049] = 0x0A;  // output 3 would be "Постановка/Снятие" with 10 s
    // The low digit of the last byte of the record is the call type, here 4, which has no meaning.
    // The digits of the number stay valid, so only the type can be the reason for its removal.
    image[CallbackNumbers.Record(3) + 5] = 0x24;
    Parse(image);
    EXPECT_EQ(Ids<TVfhFarrinZone>(), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(Zone(2)->ZoneType, 16);
    // Output 2 itself also keeps its reaction, because the parser returns before it sets anything.
    EXPECT_EQ(Output(2)->ReactionType, 0);
    EXPECT_EQ(Output(3)->ReactionType, 1) << "the step stopped at output 2";
    EXPECT_EQ(Output(3)->Duration, Sec(77));
    (void)callback;
    EXPECT_EQ(Count<TVfhFarrinPhoneNumberCallback>(), 0u);
}

TEST_F(FarrinImage, TheParserReadsTheRecords)
{
    TImage image = Generate();
    // Without this flag the parser would delete zones 4 to 6 whatever codes are set below.
    image[0x00A] = 0x02;  // slave module: zones 4-6 come
    image[0x019] = 0x01;  // zone 4: entry/exit
    // Zone 5 is at 0x010 + 4 * 3 = 0x01C, and the following byte holds the signal type its
    // attributes are checked for.
    image[0x01C] = 0x06;  // zone 5: arm zone, following
    image[0x01D] = 0x01;
    image[0x050 + 10] = 0x31;  // user 1: group control, outputs 1 and 2
    // 0x70 has the bits of all three outputs, which reads as the kind for all; 0x00 on the next
    // line has none of them. Neither kind leaves records.
    image[0x0A8 + 10] = 0x70;
    image[0x0B3 + 10] = 0x00;
    image[0x190] = 0x14;  // UltraFast and Bell 110: UltraFast wins
    image[0x191] = 0x00;
    std::fill_n(image.begin() + 0x1A0, 32, 'A');  // no terminator
    Parse(image);
    EXPECT_EQ(Ids<TVfhFarrinZone>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Zone(4)->ZoneType, 10);
    EXPECT_EQ(Zone(6)->ZoneType, 16) << "a number without a zone comes back disabled";
    auto* arm = dynamic_cast<TVfhFarrinZoneAttributesArm*>(Zone(5)->Attributes);
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->ArmSignalType, 1);
    EXPECT_EQ(Ids<TVfhFarrinUser>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Users 1-8 of a new configuration have no code, as a new panel's slots.
    for (auto* user : M.All<TVfhFarrinUser>()) EXPECT_EQ(user->Code, user->Id >= 9 ? "******" : "") << user->Id;
    EXPECT_EQ(Panel->Gsm->SmsAccessCode, "******");
    EXPECT_TRUE(User(1)->GroupControl);
    EXPECT_EQ(User(1)->OutputsControlType, vfhListOnlyListed);
    std::vector<std::int32_t> outputs;
    // Records of all users are gathered, so the result also shows that nobody but user 1 got any.
    for (auto* r : M.All<TVfhFarrinUserOutputControl>()) outputs.push_back(r->Output->Id);
    std::sort(outputs.begin(), outputs.end());
    EXPECT_EQ(outputs, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(User(9)->OutputsControlType, vfhListAll);
    EXPECT_EQ(User(10)->OutputsControlType, vfhListNone);
    EXPECT_EQ(Panel->Gsm->AlarmProtocol, 2);
    EXPECT_EQ(Panel->Gsm->NonAlarmProtocol, 0);
    EXPECT_EQ(Panel->Gprs->AccessPoint, std::string(32, 'A'));

    // The slave module's flag cleared: zones 4-6 go whatever their codes.
    image[0x00A] = 0x00;
    // The second parse runs on the same model, so zones 4 to 6 exist at this point and have to be
    // removed, not merely left unmade.
    Parse(image);
    EXPECT_EQ(Ids<TVfhFarrinZone>(), (std::vector<std::int32_t>{1, 2, 3}));
}

// A panel from the factory reads into a valid model and is written back as it
// was: its output 3 follows, with 30 s in the working time no following
// output has.
TEST_F(FarrinImage, TheFactoryImageReadsValidAndWritesBackItsOutputs)
{
    const TImage factory = Factory();
    Parse(factory);
    // An empty list of messages means that validation finds nothing wrong with what was read.
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
    EXPECT_EQ(Output(3)->SignalType, 1);
    EXPECT_EQ(Output(3)->Duration.ToInt64(TVfcDurationUnits::Seconds), 0);
    EXPECT_EQ(Output(2)->Duration.ToInt64(TVfcDurationUnits::Seconds), 30);
    // Three outputs of four bytes. The 30 seconds of output 3 are still there although the model
    // holds 0, because the working time of a following output is not written.
    EXPECT_EQ(Slice(Generate(), Outputs.Offset, 12), Slice(factory, Outputs.Offset, 12));

    // Turned pulse, it gets a working time the panel keeps.
    M.SetInt(Output(3), "SignalType", 0);
    M.Set(Output(3), "Duration", TVfcDataAccessorDuration::FromValue(Sec(40)));
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
    // Clearing the following bit turns 0x17 into 0x07, and from then on the 40 seconds are
    // written.
    EXPECT_EQ(Slice(Generate(), Outputs.Record(3), 2), (TImage{0x07, 40}));
}

TEST_F(FarrinImage, AnImageOfAnotherSizeIsRefusedBeforeAnythingChanges)
{
    TImage image = Generate();
    // Gives the image an account other than the model's 0, so that a refused parse which had
    // already assigned something would be noticed.
    image[0x002] = 0x12;
    // Empty, one byte short and one byte long, around the 576 that are required.
    for (std::size_t size : {0u, 575u, 577u}) {
        TImage wrong = image;
        wrong.resize(size, 0x00);
        EXPECT_THROW(Parse(wrong), Exception) << size;
        EXPECT_EQ(Panel->Account, 0);
        EXPECT_EQ(Ids<TVfhFarrinUser>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
}

// A model as a user leaves it comes back from its image unchanged: the image
// of the model read back equals the first once the write-only codes are set
// again.
TEST_F(FarrinImage, GenerateParseGenerateGivesTheSameImage)
{
    using TEdit = std::function<void(TFarrinModel&)>;
    std::vector<std::pair<std::string, TEdit>> cases;
    // Types are captured by value, because the lambdas run long after this loop has ended. The
    // slave module is switched on first, since otherwise zones 4 to 6 would not come back from the
    // image.
    for (std::uint8_t type : VfhFarrin::OfferedZoneTypes())
        cases.emplace_back("zone type " + std::to_string(type), [type](TFarrinModel& m) {
            m.M.InTransaction([&] {
                m.Panel->SlaveModuleRegistered = true;
                m.M.Client->UpdateInstance(m.Panel);
            });
            for (std::int32_t id = 1; id <= 6; ++id) {
                // Zones 1 to 3 are already in the model and are reused; 4 to 6 are made with some
                // type and then changed like the others.
                TVfhFarrinZone* zone = m.Zone(id) ? m.Zone(id) : m.NewZone(id, 12);
                m.M.SetInt(zone, "ZoneType", type);
            }
        });
    for (std::uint8_t reaction = 0; reaction < 5; ++reaction)
        for (std::uint8_t kind : {0, 1, 3})
            cases.emplace_back("reaction " + std::to_string(reaction) + " list " + std::to_string(kind),
                               [=](TFarrinModel& m) {
                                   auto* output = m.Output(1);
                                   m.M.InTransaction([&] {
                                       output->SetReactionType(m.M.Client, reaction);
                                       // The output is a pulse one so that its 200 seconds count;
                                       // for a following output the parser would read 0.
                                       output->SignalType = 0;
                                       output->Inversed = true;
                                       output->Duration = MakeDuration(200, TVfcDurationUnits::Seconds);
                                       output->SetReactionZonesType(m.M.Client, kind);
                                       output->SetReactionTroublesType(m.M.Client, kind);
                                       // Zone records matter only to reaction 0 and trouble
                                       // records only to reaction 1, so the other reactions get
                                       // none.
                                       if (kind == 1 && reaction == 0)
                                           for (std::int32_t id = 1; id <= 3; ++id)
                                               m.M.Client->AddInstance(
                                                   std::make_unique<TVfhFarrinOutputReactionZone>(output, m.Zone(id)));
                                       if (kind == 1 && reaction == 1)
                                           m.M.Client->AddInstance(
                                               std::make_unique<TVfhFarrinOutputReactionTrouble>(output, 6));
                                       m.M.Client->UpdateInstance(output);
                                   });
                               });
    cases.emplace_back("users with rights and output lists", [](TFarrinModel& m) {
        for (std::int32_t id = 1; id <= 8; ++id) {
            auto* user = m.NewUser(id, std::to_string(100000 + 7 * id));
            m.M.InTransaction([&] {
                user->AllowZonesBypass = id % 2 == 0;
                user->AllowUnderDuressCode = id % 3 == 0;
                user->GroupControl = id != 4;
                // Over eight users id % 4 gives each of the four kinds twice. Users 1 and 5 have a
                // list: the step id % 3 + 1 is 2 for user 1, giving outputs 1 and 3, and 3 for
                // user 5, giving output 1 alone.
                user->SetOutputsControlType(m.M.Client, id % 4);
                if (id % 4 == 1)
                    for (std::int32_t o = 1; o <= 3; o += id % 3 + 1)
                        m.M.Client->AddInstance(std::make_unique<TVfhFarrinUserOutputControl>(user, m.Output(o)));
                m.M.Client->UpdateInstance(user);
            });
        }
    });
    cases.emplace_back("all phone kinds", [](TFarrinModel& m) {
        // The loops fill the three tables completely, with 11, 12 and 4 records, so the last
        // record of each is tested too.
        for (std::int32_t id = 1; id <= 11; ++id)
            m.NewNumber<TVfhFarrinPhoneNumberCallback>(id, "+" + std::to_string(1000000000LL + id))->CallType =
                std::uint8_t(id % 4);
        for (std::int32_t id = 1; id <= 12; ++id) {
            // The lengths run from 5 to 16 digits, so both even and odd counts are packed and
            // unpacked.
            auto* gsm = m.NewNumber<TVfhFarrinPhoneNumberGsm>(id, "+" + std::string(id + 4, '7'));
            gsm->SameOperator = id % 2 == 0;
            gsm->EnableAlarmMessagesPriority = id % 3 == 0;
        }
        for (std::int32_t id = 1; id <= 4; ++id) {
            auto* sms = m.NewNumber<TVfhFarrinPhoneNumberSms>(id, "+1234567890123456");
            sms->NotifyCall = sms->AllowSmsControl = id % 2 == 1;
            sms->NotifySystem = id > 2;
        }
    });
    cases.emplace_back("full-length texts and settings", [](TFarrinModel& m) {
        m.M.InTransaction([&] {
            auto& g = *m.Panel->Gprs;
            // Texts exactly as long as their fields leave no room for a terminator; the shorter
            // ones further down need one.
            g.AccessPoint = std::string(32, 'a');
            g.Login = std::string(16, 'b');
            g.Password = "пароль";
            g.ServerName1 = std::string(32, 'c');
            g.ServerName2 = "srv.example";
            g.Port = 1;
            g.ServerPort = 65535;
            g.ServerAddress2 = -1;
            g.Enabled = false;
            g.PacketsAttribute = true;
            m.Panel->Gsm->AlarmProtocol = 3;
            m.Panel->Gsm->NonAlarmProtocol = 1;
            // 5999 minutes are 99 hours and 59 minutes, which tests both bytes of the period.
            m.Panel->Gsm->TestPeriod = MakeDuration(5999, TVfcDurationUnits::Minutes);
            m.Panel->Account = 0xBEEF;
            m.Panel->FireCommunicator = m.Panel->CommunicatorMode = true;
            m.Panel->InputSensivity = 1;
            m.Panel->KeyboardRegistered = true;
            m.Panel->Group->EntranceTimeout = MakeDuration(250, TVfcDurationUnits::Seconds);
            for (TObject* o : {static_cast<TObject*>(m.Panel), static_cast<TObject*>(m.Panel->Gsm),
                               static_cast<TObject*>(m.Panel->Gprs), static_cast<TObject*>(m.Panel->Group)})
                m.M.Client->UpdateInstance(o);
        });
    });
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        TFarrinModel edited;
        edit(edited);
        const TImage first = edited.Generate();
        // The image goes into a second, untouched model, so nothing can match merely because it
        // was still there from the edit.
        TFarrinModel read;
        read.Parse(first);
        // Reading shows each held code as asterisks, and asterisks tell the generator to keep the
        // bytes it starts from. The true codes are put back so that they are written out again and
        // the images can be compared byte by byte.
        read.M.InTransaction([&] {
            for (auto* user : edited.M.All<TVfhFarrinUser>()) {
                read.User(user->Id)->Code = user->Code;
                read.M.Client->UpdateInstance(read.User(user->Id));
            }
            read.Panel->Gsm->SmsAccessCode = edited.Panel->Gsm->SmsAccessCode;
            read.M.Client->UpdateInstance(read.Panel->Gsm);
        });
        // It is the images that are compared, not the models, so two list kinds that write the
        // same bits count as equal.
        EXPECT_EQ(read.Generate(), first);
    }
}

TEST_F(FarrinImage, AListOfAllButTheListedReadsBackAsTheOthers)
{
    Edit([&] {
        Output(2)->SetReactionZonesType(M.Client, vfhListAllButListed);
        M.Client->AddInstance(std::make_unique<TVfhFarrinOutputReactionZone>(Output(2), Zone(2)));
    });
    const TImage image = Generate();
    // All but zone 2: 0xFF - 0x02 = 0xFD.
    EXPECT_EQ(image[0x046], 0xFD);
    TFarrinModel read;
    read.Parse(image);
    EXPECT_EQ(read.Output(2)->ReactionZonesType, vfhListOnlyListed);
    std::vector<std::int32_t> zones;
    for (auto* r : read.M.All<TVfhFarrinOutputReactionZone>()) zones.push_back(r->Zone->Id);
    std::sort(zones.begin(), zones.end());
    // The byte also has bits set for zones 4 to 6, but the model has only zones 1 to 3, so only 1
    // and 3 get records.
    EXPECT_EQ(zones, (std::vector<std::int32_t>{1, 3}));
}

// The administrator's list has no "Исключить все" and the engineer's nothing
// else: an image naming no output for the one, or some for the other, reads
// into what each list holds, valid, and the administrator's writes back as
// it came (the codes a read hides are not written).
TEST_F(FarrinImage, EveryUsersOutputListReadsAsOneItsEditorOffers)
{
    Edit([&] {
        // Excluding all three outputs is how a model of the administrator comes to write an empty
        // list without using the kind for none.
        User(VfhFarrin::Admin)->SetOutputsControlType(M.Client, vfhListAllButListed);
        for (std::int32_t id = 1; id <= 3; ++id)
            M.Client->AddInstance(std::make_unique<TVfhFarrinUserOutputControl>(User(VfhFarrin::Admin), Output(id)));
    });
    TImage image = Generate();
    // The spans taken from this writer point into image itself: a change through them is what the
    // next Parse reads, and image must not be resized while they are in use.
    const TVfhImageWriter writer(image);
    const auto admin = writer.Bytes(Users.Field(VfhFarrin::Admin, UserRecord::Outputs));
    EXPECT_EQ(admin[0] & 0x70, 0);  // outputs 1 to 3
    TFarrinModel read;
    read.Parse(image);
    EXPECT_EQ(read.M.Messages(), std::vector<std::string>{});
    EXPECT_EQ(read.User(VfhFarrin::Admin)->OutputsControlType, vfhListOnlyListed);
    EXPECT_TRUE(read.M.All<TVfhFarrinUserOutputControl>().empty());
    TImage again = read.Generate();
    // The whole byte is compared and not only the three output bits, so the neighbouring bits have
    // to come back as well.
    EXPECT_EQ(TVfhImageWriter(again).Bytes(Users.Field(VfhFarrin::Admin, UserRecord::Outputs))[0], admin[0]);

    const auto engineer = writer.Bytes(Users.Field(VfhFarrin::Engineer, UserRecord::Outputs));
    engineer[0] |= 0x70;  // outputs 1 to 3
    // The same model is read into again, so this also covers an engineer who already has a list
    // kind from the first read.
    read.Parse(image);
    EXPECT_EQ(read.M.Messages(), std::vector<std::string>{});
    EXPECT_EQ(read.User(VfhFarrin::Engineer)->OutputsControlType, vfhListNone);
}

// A panel configured elsewhere, read into a pane that deletes what it held:
// the write leaves nothing of it, over the read image as over the factory
// image of a configuration that made the same items itself.
TEST_F(FarrinImage, WhatThePaneDeletesLeavesThePanel)
{
    // Makes one item of each kind that can be deleted. Zone 5 needs the slave module, so that flag
    // is set before the zone is made.
    auto configure = [](TFarrinModel& m) {
        m.NewUser(3, "482916");
        m.M.InTransaction([&] {
            m.Panel->SlaveModuleRegistered = true;
            m.M.Client->UpdateInstance(m.Panel);
        });
        m.NewZone(5, 12);
        m.NewNumber<TVfhFarrinPhoneNumberGsm>(2, "79031234567");
        m.NewNumber<TVfhFarrinPhoneNumberCallback>(2, "4951234567");
        auto* sms = m.NewNumber<TVfhFarrinPhoneNumberSms>(1, "79057654321");
        m.M.InTransaction([&] {
            sms->AllowSmsDisarm = true;
            m.M.Client->UpdateInstance(sms);
        });
    };
    const TImage factory = Factory();
    // In the first round the pane writes over the image it has read, which contains the items; in
    // the second it has read nothing and writes over the factory image. The items must be gone in
    // both.
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "over the read image" : "over the factory image");
        TFarrinModel elsewhere;
        configure(elsewhere);
        TFarrinModel pane;
        if (read)
            pane.Parse(elsewhere.Generate());
        else
            configure(pane);
        // Shows that there is something to delete; without it the checks at the end could pass on
        // items that never arrived.
        ASSERT_NE(pane.User(3), nullptr);
        ASSERT_NE(pane.Zone(5), nullptr);
        pane.M.InTransaction([&] {
            for (TObject* item : std::initializer_list<TObject*>{
                     pane.User(3), pane.Zone(5), pane.ById<TVfhFarrinPhoneNumberGsm>(2),
                     pane.ById<TVfhFarrinPhoneNumberCallback>(2), pane.ById<TVfhFarrinPhoneNumberSms>(1)})
                pane.M.Client->DeleteInstance(item);
            pane.Panel->SlaveModuleRegistered = false;
            pane.M.Client->UpdateInstance(pane.Panel);
        });
        const TImage image = pane.Generate();
        auto asFactory = [&](const TVfhImageField& field) {
            return Slice(image, field.Offset, field.Width) == Slice(factory, field.Offset, field.Width);
        };
        // Whole gives the complete record, so no leftover digit or flag can go unnoticed. An SMS
        // number has parts in two tables, and both are checked.
        EXPECT_TRUE(asFactory(Users.Whole(3)));
        EXPECT_TRUE(asFactory(GsmNumbers.Whole(2)));
        EXPECT_TRUE(asFactory(CallbackNumbers.Whole(2)));
        EXPECT_TRUE(asFactory(SmsNumbers.Whole(1)));
        EXPECT_TRUE(asFactory(SmsFlags.Whole(1)));
        // The zone is not compared with the factory image, because a missing zone is written as
        // code 0 while the factory image has 0x27 there.
        EXPECT_EQ(TVfhImageReader(image).Get(Zones.Field(5, ZoneRecord::Code)), 0u);
    }
}

// Revoking a code: a code cleared in a pane that read the panel, or in a new
// configuration, is written as the panel's blank code (and its slot's end
// byte as a new panel's), whatever code the panel held; a read then shows
// the user without a code. The SMS users' code goes the same way.
TEST_F(FarrinImage, AClearedCodeIsNoneOnThePanelOverEitherImage)
{
    const TImage factory = Factory();
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "over the read image" : "over the factory image");
        TFarrinModel elsewhere;
        elsewhere.NewUser(3, "482916");
        TFarrinModel pane;
        if (read) {
            ConnectToPanel(pane.Panel);
            pane.Parse(elsewhere.Generate());
            // Makes sure that the code being cleared was really read as one the panel holds, and
            // not as an empty one.
            ASSERT_EQ(pane.User(3)->Code, "******");
        }
        for (const std::int32_t id : {3, VfhFarrin::Admin, VfhFarrin::Engineer}) {
            // The value goes in through the property accessor, as an edit would, and not by
            // assigning the field, so that validation of the empty code can be checked on the next
            // line.
            pane.M.Set(pane.User(id), "Code", TVfcDataAccessorString::FromValue(std::string()));
            EXPECT_EQ(pane.M.Messages(pane.User(id), "Code"), std::vector<std::string>{}) << id;
        }
        pane.M.Set(pane.Panel->Gsm, "SmsAccessCode", TVfcDataAccessorString::FromValue(std::string()));
        const TImage image = pane.Generate();
        for (const std::int32_t id : {3, VfhFarrin::Admin, VfhFarrin::Engineer}) {
            SCOPED_TRACE(id);
            const auto n = std::uint32_t(id);
            EXPECT_EQ(Slice(image, Users.Field(n, UserRecord::Code).Offset, 3), TImage(3, 0xFF));
            // The byte after the code is compared with the factory's for the same slot, so a
            // cleared slot looks like one never used.
            EXPECT_EQ(Slice(image, Users.Field(n, UserRecord::CodeEnd).Offset, 1),
                      Slice(factory, Users.Field(n, UserRecord::CodeEnd).Offset, 1));
        }
        // The factory image itself holds bytes other than 0xFF here, so a blank result means that
        // clearing really overwrites them, whichever image the write starts from.
        EXPECT_EQ(Slice(image, 0x193, 3), TImage(3, 0xFF));
        TFarrinModel fresh;
        // A new configuration has codes for two of its users, so finding none shows that reading a
        // blank slot clears a code the model held.
        fresh.Parse(image);
        for (auto* user : fresh.M.All<TVfhFarrinUser>()) EXPECT_EQ(user->Code, "") << user->Id;
        EXPECT_EQ(fresh.Panel->Gsm->SmsAccessCode, "");
    }
}

} // namespace
} // namespace Vek::Testing
