// The question before a write, read as the technician reads it, over the
// notes a write's weighing leaves on the device model: what happened to each
// record, by the window's words and values, runs of records on one line.
#include "Presentation/So/PanelWriteQuestions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {
namespace {

constexpr std::uint16_t kType = 0x7A51;
constexpr std::uint16_t kBareType = 0x7A52;

// A small panel: settings, four groups (an entry delay in seconds), four
// zone names, 64 users (held by their byte, a hidden code) and four keypad
// slots (held by a serial).
constexpr TVfhImageTable Header{0, 16, 1};
constexpr TVfhImageTable Groups{16, 4, 4};
constexpr TVfhImageTable ZoneNames{32, 8, 4};
constexpr TVfhImageTable Users{64, 4, 64};
constexpr TVfhImageTable Keypads{320, 4, 4};
// GSM numbers, held by their digits, in each of two communicator blocks.
constexpr TVfhImageTable Numbers1{400, 8, 4};
constexpr TVfhImageTable Numbers2{440, 8, 4};
enum : std::int32_t { tHeader, tGroups, tZoneNames, tUsers, tKeypads, tNumbers1, tNumbers2 };
enum : std::int32_t { fInUse, fCode };

bool UserHeld(std::span<const std::uint8_t> record, std::uint32_t) { return record[0] == 1; }
bool KeypadHeld(std::span<const std::uint8_t> record, std::uint32_t) { return record[0] != 0 || record[1] != 0; }
bool NumberHeld(std::span<const std::uint8_t> record, std::uint32_t) { return record[0] != 0xFF; }

const TVfhPanelLayout& Layout()
{
    static const TVfhPanelLayout layout{
        .Tables = {{Header, {"настройки прибора", "настройки прибора"}},
                   {Groups,
                    {"раздел", "разделы"},
                    false,
                    {{VfhImageField::Byte(0), "задержка на вход", TVfhFieldShow::Number, "с"}}},
                   {ZoneNames,
                    {"имя зоны", "имена зон", TVfhWordGender::Neuter},
                    false,
                    {{VfhImageField::Name(0, 8), "", TVfhFieldShow::Name, ""}}},
                   {Users,
                    {"пользователь", "пользователи"},
                    false,
                    {{VfhImageField::Byte(0), "", TVfhFieldShow::None, ""}, {VfhImageField::Code(1, 3), "код", TVfhFieldShow::Code, ""}},
                    &UserHeld},
                   {Keypads,
                    {"клавиатура №", "клавиатуры №", TVfhWordGender::Feminine},
                    true,
                    {{VfhImageField::U16BE(0), "серийный №", TVfhFieldShow::Number, ""}},
                    &KeypadHeld},
                   {Numbers1,
                    {"телефонный номер", "телефонные номера"},
                    false,
                    {{VfhImageField::Phone(0, 8), "", TVfhFieldShow::Phone, ""}},
                    &NumberHeld},
                   {Numbers2,
                    {"телефонный номер", "телефонные номера"},
                    false,
                    {{VfhImageField::Phone(0, 8), "", TVfhFieldShow::Phone, ""}},
                    &NumberHeld}},
        .Hidden = {{Users, VfhImageField::Code(1, 3)}},
        .Users = Users,
    };
    return layout;
}
// The same tables before their fields were declared.
const TVfhPanelLayout& BareLayout()
{
    static const TVfhPanelLayout layout = [] {
        TVfhPanelLayout bare = Layout();
        for (TVfhPanelLayoutTable& table : bare.Tables) {
            table.Fields.clear();
            table.Held = nullptr;
        }
        return bare;
    }();
    return layout;
}

using TBytes = std::vector<std::uint8_t>;
// A zone's name as the panel keeps it, in its code page.
TBytes NameBytes(const std::string& text)
{
    TBytes bytes(8, 0);
    TVfhImageWriter(bytes).SetName(VfhImageField::Name(0, 8), text, 1251);
    return bytes;
}

// A phone number as the panel keeps it.
TBytes PhoneBytes(const std::string& number)
{
    TBytes bytes(8, 0xFF);
    TVfhImageWriter(bytes).SetPhone(VfhImageField::Phone(0, 8), number);
    return bytes;
}

// A field of a record as the weighing notes it.
TVfhPanelChange Field(std::int32_t table, std::uint32_t n, std::int32_t field, TBytes was, TBytes panel, TBytes here,
                      bool both = false)
{
    const TVfhPanelLayoutTable& t = Layout().Tables[std::size_t(table)];
    const TVfhImageField at = t.Table.Field(n, t.Fields[std::size_t(field)].Field);
    return {{at.Offset, at.Width}, both, table, n, field, std::move(was), std::move(panel), std::move(here)};
}
TVfhPanelChange CodeChange(std::uint32_t user, bool both = false, TBytes here = {0x13, 0x57, 0x9F})
{
    return Field(tUsers, user, fCode, {0x12, 0x34, 0x56}, {0x65, 0x43, 0x21}, std::move(here), both);
}
TVfhUserChange User(std::uint32_t n, std::string name = {})
{
    TVfhUserChange change;
    change.Record = n;
    change.Name = std::move(name);
    return change;
}

struct TCase {
    const char* Name;
    TVfhOriginMatch Match;
    std::function<void(TVfhDeviceWriteNotes&)> Notes;
    std::vector<std::string> Says = {};
    std::vector<std::string> Never = {};
    // The configuration's users, as the list names them.
    std::map<std::int32_t, TVfhSoListedUser> Listed = {};
    std::uint16_t Type = kType;
};

constexpr const char* kKeepClosing =
    "\nОставить изменения, сделанные на приборе?\n«Да» — оставить их (конфигурация примет их) и записать остальное; "
    "«Нет» — записать конфигурацию поверх них; «Отмена» — ничего не записывать.";

class PanelWriteQuestion : public ::testing::Test {
protected:
    PanelWriteQuestion()
    {
        VfhRegisterPanelLayout(kType, &Layout());
        VfhRegisterPanelLayout(kBareType, &BareLayout());
    }
    ~PanelWriteQuestion() override
    {
        VfhRegisterPanelLayout(kType, nullptr);
        VfhRegisterPanelLayout(kBareType, nullptr);
    }

    // The question over the notes, the model connected to panel A, its
    // configuration from A, from B, or from nowhere known.
    static std::string Asked(const TCase& c)
    {
        TVfhNativeDevice model(nullptr, c.Type);
        TVfhPanelIdentity a{c.Type, 0x0105, "00:00:30:00:00:0A", 1};
        VfhDevicePanelConnected(&model, a);
        TVfhDeviceImageBase& base = model.ImageBase();
        base.ImageNumber = 7;
        base.OriginKnown = c.Match != vfhOriginUnknown;
        base.Origin = a;
        if (c.Match == vfhOriginOther) base.Origin.Serial = "00:00:30:00:00:0B";
        c.Notes(base.Notes);
        return VfhSoPanelWriteQuestion(&model, true, c.Listed);
    }
};

// What happened to each record, as the window names it and its values, and
// never a code.
TEST_F(PanelWriteQuestion, SaysWhatHappenedToEachRecordByTheWindowsWordsAndValues)
{
    const TCase cases[] = {
        {"users enrolled at the keypad are one line",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             for (std::uint32_t n = 10; n <= 40; ++n)
                 notes.Records.push_back({tUsers, n, TVfhRecordFate::AddedOnPanel});
         },
         {"\n• пользователи 10–40 добавлены на приборе\n", kKeepClosing},
         {"11", "пользователь 10"}},
        {"a user removed at the keypad is removed, not changed",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             notes.Records.push_back({tUsers, 1, TVfhRecordFate::RemovedOnPanel});
             notes.Users.push_back(User(1, "Иванов"));
         },
         {"\n• пользователь 1\u00A0«Иванов» удалён на приборе\n"},
         {"изменён"}},
        {"a group's entry delay and a zone renamed, with their values",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             notes.PanelChanges.push_back(Field(tGroups, 1, 0, {30}, {60}, {30}));
             notes.PanelChanges.push_back(Field(tZoneNames, 1, 0, NameBytes("Зона 1"), NameBytes("Склад"), NameBytes("Зона 1")));
         },
         {"На приборе изменено:\n• раздел 1: задержка на вход 30\u00A0с → 60\u00A0с\n• имя зоны 1 изменено на приборе: «Зона 1» "
          "→ «Склад»\n"}},
        {"the same change in several records is one line",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             for (std::uint32_t n = 1; n <= 4; ++n) notes.PanelChanges.push_back(Field(tGroups, n, 0, {30}, {60}, {30}));
         },
         {"\n• разделы 1–4: задержка на вход 30\u00A0с → 60\u00A0с\n"}},
        {"a keypad the technician removed that the panel changed since, a sentence of its own",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             notes.Records.push_back(
                 {tKeypads, 1, TVfhRecordFate::RemovedHere, {Field(tKeypads, 1, 0, {0, 5}, {0, 6}, {0, 0})}});
         },
         {"\nКлавиатура №1 удалена в конфигурации, а на приборе с тех пор изменено: серийный № 5 → 6 — запись "
          "удалит её с прибора.\n"}},
        {"a keypad registered at the panel, by its gender",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) { notes.Records.push_back({tKeypads, 2, TVfhRecordFate::AddedOnPanel}); },
         {"\n• клавиатура №2 добавлена на приборе\n"}},
        {"a code changed at the keypad is named, never shown",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) { notes.PanelChanges.push_back(CodeChange(3)); },
         {"\n• код пользователя 3\u00A0«Петров» изменён на приборе\n"},
         {"123456", "654321", "13579", "12 34", "→"},
         {{3, {"Петров", "******"}}}},
        {"a field both changed: the configuration's value, on a line of its own",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             notes.PanelChanges.push_back(Field(tZoneNames, 2, 0, NameBytes("Зона 2"), NameBytes("Склад 2"), NameBytes("Коридор"), true));
         },
         {"\nИзменено и на приборе, и в конфигурации, будет записано из конфигурации:\n• имя зоны 2 «Коридор» (на приборе "
          "«Склад 2»)\n",
          "Изменённое и на приборе, и в конфигурации записывается из конфигурации при ответе и «Да», и «Нет»."},
         {"На приборе изменено"}},
        {"a user the technician removed whose code the keypad changed since",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             notes.Records.push_back({tUsers, 1, TVfhRecordFate::RemovedHere, {CodeChange(1, true, {0xFF, 0xFF, 0xFF})}});
             notes.Users.push_back(User(1, "Хозорган 1"));
         },
         {"\nПользователь 1\u00A0«Хозорган 1» удалён в конфигурации, а на приборе с тех пор изменён его код: запись "
          "удалит его с прибора.\n",
          "Удалённое в конфигурации записывается из конфигурации при ответе и «Да», и «Нет»."},
         {"Оставить изменения", "код пользователя 1"}},
        {"a user removed at the keypad whose code the technician changed: the removal stands by «Да»",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             notes.Records.push_back({tUsers, 4, TVfhRecordFate::RemovedOnPanel, {CodeChange(4, true)}});
         },
         {"\n• пользователь 4\u00A0«Сидоров» удалён на приборе (в конфигурации изменено: код): «Да» оставит "
          "удаление\n",
          kKeepClosing},
         {},
         {{4, {"Сидоров", "******"}}}},
        {"a user enrolled at the keypad named by the panel's name, never by an empty one",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             notes.Records.push_back({tUsers, 7, TVfhRecordFate::AddedOnPanel});
             notes.Records.push_back({tUsers, 9, TVfhRecordFate::AddedOnPanel});
             notes.Users.push_back(User(7, "Петров "));
             notes.Users.push_back(User(9, "   "));
         },
         {"\n• пользователи 7\u00A0«Петров», 9 добавлены на приборе\n"},
         {"«»", "« »"}},
        {"a layout without fields yet names records by their words",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             for (std::uint32_t n : {1u, 2u, 3u, 4u}) {
                 const TVfhImageField at = ZoneNames.Whole(n);
                 notes.PanelChanges.push_back({{at.Offset, 2}});
             }
             notes.PanelChanges.push_back({{Header.Offset + 3, 1}});
             // Past every table: the panel's settings too, named once.
             notes.PanelChanges.push_back({{1000, 1}});
         },
         {"\n• имена зон 1–4\n• настройки прибора\nОставить"},
         {},
         {},
         kBareType},
        {"another panel's keypad the write erases, with its serial",
         vfhOriginOther,
         [](TVfhDeviceWriteNotes& notes) {
             const TVfhImageField at = Keypads.Whole(2);
             notes.Replaced.push_back({{at.Offset, at.Width}, false, tKeypads, 2, -1, {}, {0x12, 0x34, 0, 0}, {0, 0, 0, 0}});
             const TVfhImageField other = Keypads.Whole(3);
             notes.Replaced.push_back(
                 {{other.Offset, other.Width}, false, tKeypads, 3, -1, {}, {0x00, 0x07, 0, 0}, {0x00, 0x09, 0, 0}});
             // A slot the panel left free loses nothing there.
             const TVfhImageField free = Keypads.Whole(4);
             notes.Replaced.push_back({{free.Offset, free.Width}, false, tKeypads, 4, -1, {}, {0, 0, 0, 0}, {0, 5, 0, 0}});
         },
         {"\nВ подключённом приборе будет удалена клавиатура №2 (серийный №\u00A04660).",
          "\nВ подключённом приборе будет заменена клавиатура №3 (серийный №\u00A07).", "\nЗаписать настройки?"},
         {"заменены", "№4"}},
        {"a file of this panel without its base names every field the write changes, in values",
         vfhOriginSame,
         [](TVfhDeviceWriteNotes& notes) {
             notes.BaseMissing = true;
             TVfhUserChange removed = User(5, "Охрана");
             removed.Removed = true;
             notes.Users.push_back(removed);
             const TVfhImageField user5 = Users.Whole(5);
             notes.WithoutBase.push_back({{user5.Offset, user5.Width}, true, tUsers, 5, -1, {}, {1, 0x11, 0x22, 0x33}, {0, 0xFF, 0xFF, 0xFF}});
             TVfhPanelChange code = CodeChange(6, true);
             code.Was.clear();
             notes.WithoutBase.push_back(code);
             TVfhPanelChange delay = Field(tGroups, 2, 0, {}, {45}, {30}, true);
             notes.WithoutBase.push_back(delay);
             notes.WithoutBase.push_back(Field(tZoneNames, 1, 0, {}, NameBytes("Склад"), NameBytes("Зона 1"), true));
         },
         {"Конфигурация получена из подключённого прибора, но файл не хранит образ, из которого она получена",
          "\nКоды пользователей взяты с прибора, как он хранит их сейчас.\n",
          "\nЗапись изменит на приборе:\n",
          "\n• пользователь 5\u00A0«Охрана» удалён\n", "\n• пользователь 6: код\n",
          "\n• раздел 2: задержка на вход 45\u00A0с → 30\u00A0с\n", "\n• имя зоны 1: «Склад» → «Зона 1»\n",
          "\nЗаписать настройки?"},
         // Each user once: not again as an unknown origin's.
         {"будут удалены пользователи", "Оставить изменения", "будет спрошен"}},
        {"a user written removed for want of a code is not removed where the panel never held him",
         vfhOriginOther,
         [](TVfhDeviceWriteNotes& notes) {
             notes.CodesNotCarried = {1, 2};
             TVfhUserChange held = User(1);
             held.RemovedForCode = held.Removed = held.CodeHeld = true;
             notes.Users.push_back(held);
             TVfhUserChange never = User(2);
             never.RemovedForCode = true;
             notes.Users.push_back(never);
         },
         {"поэтому будут удалены пользователи: 1\u00A0«Иванов».\n",
          "\nПо той же причине не будут записаны в прибор пользователи: 2.\n",
          "ответьте «Нет» и введите им коды."},
         {"удалены пользователи: 1\u00A0«Иванов», 2"},
         {{1, {"Иванов", "******"}}, {2, {"", "******"}}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string message = Asked(c) + "\n";
        for (const std::string& said : c.Says) EXPECT_NE(message.find(said), std::string::npos) << said << "\nin:\n" << message;
        for (const std::string& never : c.Never) EXPECT_EQ(message.find(never), std::string::npos) << never << "\nin:\n" << message;
    }
}

// 57 users enrolled at the keypad and a dozen fields changed make a
// question of a few lines, each record named once.
TEST_F(PanelWriteQuestion, ManyRecordsMakeAFewLines)
{
    const TCase many{"many", vfhOriginSame, [](TVfhDeviceWriteNotes& notes) {
                         for (std::uint32_t n = 4; n <= 60; ++n) {
                             notes.Records.push_back({tUsers, n, TVfhRecordFate::AddedOnPanel});
                             notes.Users.push_back(User(n, "Польз. " + std::to_string(n)));
                         }
                         for (std::uint32_t n = 1; n <= 4; ++n) {
                             notes.PanelChanges.push_back(Field(tGroups, n, 0, {30}, {45}, {30}));
                             notes.PanelChanges.push_back(
                                 Field(tZoneNames, n, 0, NameBytes("Зона"), NameBytes("Склад" + std::to_string(n)), NameBytes("Зона")));
                         }
                     }};
    const std::string message = Asked(many);
    EXPECT_NE(message.find("\n• пользователи 4–60 добавлены на приборе\n"), std::string::npos) << message;
    EXPECT_NE(message.find("\n• имена зон 1–4 изменены на приборе\n"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 6) << message;
}

// Each field once, under the heading whose outcome it gets; runs of one
// change on one line; a table the image holds twice (two communicator
// blocks) said of once; a record a move renumbered by both its numbers.
TEST_F(PanelWriteQuestion, NamesEachRecordOnce)
{
    auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    };
    // A code cleared in the configuration that the keypad changed: written
    // cleared, so said under what is written from the configuration alone.
    const TCase cleared{"a code cleared here, changed at the keypad", vfhOriginSame, [](TVfhDeviceWriteNotes& notes) {
                            TVfhUserChange user = User(2, "Хозорган 2");
                            user.CodeCleared = user.CodeHeld = true;
                            user.ChangedOnPanel = user.CodeChangedOnPanel = true;
                            notes.Users.push_back(user);
                            notes.PanelChanges.push_back(CodeChange(2, true, {0xFF, 0xFF, 0xFF}));
                        }};
    std::string message = Asked(cleared);
    EXPECT_EQ(count(message, "пользовател"), 1u) << message;
    EXPECT_NE(message.find("\n• пользователь 2\u00A0«Хозорган 2»: код (в конфигурации удалён, на приборе изменён)"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("На приборе изменено"), std::string::npos) << message;

    // Four names the keypad changed, each to a name of its own: a line.
    const TCase names{"names", vfhOriginSame, [](TVfhDeviceWriteNotes& notes) {
                          for (std::uint32_t n = 1; n <= 4; ++n)
                              notes.PanelChanges.push_back(
                                  Field(tZoneNames, n, 0, NameBytes("Зона"), NameBytes("Склад" + std::to_string(n)), NameBytes("Зона")));
                      }};
    message = Asked(names);
    EXPECT_NE(message.find("\n• имена зон 1–4 изменены на приборе\n"), std::string::npos) << message;
    EXPECT_EQ(message.find("Склад"), std::string::npos) << message;

    // Number 3 deleted here while the panel changed number 4, which the
    // configuration now holds as number 3; number 1 deleted here that the
    // panel changed too: in both communicator blocks.
    const TCase numbers{"numbers", vfhOriginSame, [](TVfhDeviceWriteNotes& notes) {
                            for (std::int32_t t : {tNumbers1, tNumbers2}) {
                                const TVfhPanelLayoutTable& table = Layout().Tables[std::size_t(t)];
                                const TVfhImageField third = table.Table.Field(3, table.Fields[0].Field);
                                TVfhPanelChange moved{{third.Offset, third.Width}, false, t, 3, 0, PhoneBytes("84951234564"),
                                                      PhoneBytes("84959999994"), PhoneBytes("84951234564")};
                                moved.PanelRecord = 4;
                                notes.PanelChanges.push_back(moved);
                                const TVfhImageField first = table.Table.Field(1, table.Fields[0].Field);
                                notes.Records.push_back({t, 1, TVfhRecordFate::RemovedHere,
                                                         {{{first.Offset, first.Width}, false, t, 1, 0,
                                                           PhoneBytes("84951234561"), PhoneBytes("84951234560"), {}}}});
                            }
                        }};
    message = Asked(numbers);
    EXPECT_EQ(count(message, "телефонный номер 4 (теперь 3) изменён на приборе: 84951234564 → 84959999994"), 1u) << message;
    EXPECT_EQ(count(message, "Телефонный номер 1 удалён в конфигурации, а на приборе с тех пор изменено: 84951234561 → "
                             "84951234560"),
              1u)
        << message;
}

// Without the panel's own changes the question keeps two answers; a keypad
// question's advice names the answer that sends nothing.
TEST_F(PanelWriteQuestion, TheAnswerThatSendsNothingIsTheOneNamed)
{
    const TCase mixed{"codes and a zone renamed", vfhOriginSame, [](TVfhDeviceWriteNotes& notes) {
                          notes.CodesNotCarried = {2};
                          TVfhUserChange moved = User(2);
                          moved.RemovedForCode = moved.Removed = true;
                          notes.Users.push_back(moved);
                          notes.PanelChanges.push_back(Field(tZoneNames, 1, 0, NameBytes("Зона 1"), NameBytes("Склад"), NameBytes("Зона 1")));
                      }};
    const std::string message = Asked(mixed);
    EXPECT_NE(message.find("ответьте «Отмена» и введите им коды"), std::string::npos) << message;
    EXPECT_EQ(message.find("ответьте «Нет»"), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with(kKeepClosing)) << message;

    TVfhDeviceWriteNotes notes;
    EXPECT_FALSE(VfhSoPanelWriteOffersKeep(notes));
    notes.Records.push_back({tUsers, 3, TVfhRecordFate::AddedOnPanel});
    EXPECT_TRUE(VfhSoPanelWriteOffersKeep(notes)) << "a user enrolled at the keypad is the panel's change";
}

} // namespace
} // namespace Vek
