// What the question before a write says it does to the panel's users, read
// as the technician reads it, and what the panel holds after "Да": the
// pane's own jobs and dialogs to the project's simulated panel on a
// pseudo-terminal, every family that asks.
//
// - A new configuration says it is one, names the panel connected, names a
//   user it removes by the name the panel holds, and calls a special user's
//   (or a Farrin user's) cleared code a code removed, not a user removed.
// - A file of one panel written to another: the ordinary users whose codes
//   cannot go with it, whom the panel keeps only with a code (Cordane,
//   Delvan, Ambrel, Elvost), are named as removed where the panel held them
//   (as not written where it did not) and written so; a read of
//   that panel then shows no user in use without a code, and "Записать" is
//   open. The same in the program's window (offscreen) for a Cordane and a
//   Delvan, with the user records the panel held before and after.
// - Another panel's keypad the write erases is named as removed; while the
//   question is open the pane says the write waits for its answer.
// - After 57 users enrolled at the keypad the question names them on one
//   line, and its box fits the screen with its buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Application/IOController.h"
#include "CaCordane/Memorymap.h"
#include "CaDelvan/Memorymap.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Presentation/MainForm.h"
#include "Testing/QuietJobs.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Panels.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "Testing/QuestionLists.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/DeviceRoadFixture_test.h"
#include "UI/SerialLineWindow_test.h"

namespace Vek::Testing {
namespace {

// A family whose write asks about the panel's users.
struct TAskingFamily {
    const char* Name;
    std::uint16_t Type;
    const ClassInfo& UserClass;
    TObject* (*NewUser)(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id);
    std::int32_t Admin;
    // A user whose code the window may clear and who stays on the panel
    // without one: a special user, any Farrin user.
    std::int32_t Uncoded;
    // The panel keeps its users' names.
    bool Names = false;
    // Every user is always on the panel (Farrin): none is ever removed.
    bool AlwaysHeld = false;
    // The panel keeps an ordinary user only with a code.
    bool CodeHoldsUser = false;
    // What validation asks of a new configuration of the family.
    void (*Settle)(TVfhSoCaDevicePane& pane) = nullptr;
};
template <class User>
TObject* NewUserOf(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return User::Create(client, panel, id);
}
TObject* NewAskingWendalUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return TVfhWendalUser::Create(client, id, std::string(), panel);
}
void SettleGravetGroups(TVfhSoCaDevicePane& pane)
{
    ::Vek::Testing::GiveGroupsAnAccount<TVfhGravetGroup>(pane);
}

const TAskingFamily kAsking[] = {
    {.Name = "Cordane", .Type = TVfhCordaneTraits::PanelTypeId, .UserClass = TVfhCordaneUser::StaticClassInfo(),
     .NewUser = &NewUserOf<TVfhCordaneUser>, .Admin = TVfhCordaneUser::Admin, .Uncoded = TVfhCordaneUser::System,
     .Names = true, .CodeHoldsUser = true},
    {.Name = "Delvan", .Type = TVfhDelvanTraits::PanelTypeId, .UserClass = TVfhDelvanUser::StaticClassInfo(),
     .NewUser = &NewUserOf<TVfhDelvanUser>, .Admin = TVfhDelvanUser::Admin, .Uncoded = TVfhDelvanUser::System,
     .Names = true, .CodeHoldsUser = true},
    {.Name = "Ambrel", .Type = TVfhAmbrelTraits::PanelTypeId, .UserClass = TVfhAmbrelUser::StaticClassInfo(),
     .NewUser = &NewUserOf<TVfhAmbrelUser>, .Admin = TVfhAmbrelUser::Admin, .Uncoded = TVfhAmbrelUser::System,
     .Names = true, .CodeHoldsUser = true},
    {.Name = "Elvost", .Type = TVfhElvostTraits::PanelTypeId, .UserClass = TVfhElvostUser::StaticClassInfo(),
     .NewUser = &NewUserOf<TVfhElvostUser>, .Admin = TVfhElvostTraits::Admin, .Uncoded = TVfhElvostTraits::Engineer,
     .CodeHoldsUser = true},
    {.Name = "Farrin", .Type = VfhFarrin::TypeId, .UserClass = TVfhFarrinUser::StaticClassInfo(),
     .NewUser = &NewUserOf<TVfhFarrinUser>, .Admin = VfhFarrin::Admin, .Uncoded = 3, .AlwaysHeld = true},
    {.Name = "Wendal", .Type = TVfhWendalTraits::PanelTypeId, .UserClass = TVfhWendalUser::StaticClassInfo(),
     .NewUser = &NewAskingWendalUser, .Admin = TVfhWendalUser::Admin, .Uncoded = TVfhWendalUser::Remote},
    {.Name = "Tesolin", .Type = TVfhTesolinTraits::PanelTypeId, .UserClass = TVfhTesolinUser::StaticClassInfo(),
     .NewUser = &NewUserOf<TVfhTesolinUser>, .Admin = TVfhTesolinUser::Admin, .Uncoded = TVfhTesolinUser::System,
     .Names = true},
    {.Name = "Fennik", .Type = TVfhFennikTraits::PanelTypeId, .UserClass = TVfhFennikUser::StaticClassInfo(),
     .NewUser = &NewUserOf<TVfhFennikUser>, .Admin = TVfhFennikUser::Admin, .Uncoded = TVfhFennikUser::System,
     .Names = true},
    {.Name = "Gravet", .Type = TVfhGravetTraits::PanelTypeId, .UserClass = TVfhGravetUser::StaticClassInfo(),
     .NewUser = &NewUserOf<TVfhGravetUser>, .Admin = TVfhGravetUser::Admin, .Uncoded = TVfhGravetUser::System,
     .Names = true, .Settle = &SettleGravetGroups},
};

class WriteQuestionWording : public DeviceRoadFixture {
protected:
    void Drop() override
    {
        DeviceRoadFixture::Drop(Pane);
        DeviceRoadFixture::Drop(Other);
    }

    static TObject* UserOf(TVfhSoCaDevicePane& pane, const TAskingFamily& family, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(family.UserClass))
            if (auto* user = static_cast<TVfhNativeDeviceItem*>(o); user->Device == pane.Device() && user->Id == id)
                return o;
        return nullptr;
    }
    // The user's attribute set as an editor sets it; the user made first
    // where the configuration has none.
    static void Set(TVfhSoCaDevicePane& pane, const TAskingFamily& family, std::int32_t id, const std::string& name,
                    const std::string& value)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        TObject* user = UserOf(pane, family, id);
        if (!user) user = VfcInTransaction(client, [&] { return family.NewUser(&client, pane.Device(), id); });
        VfcInTransaction(client, [&] {
            client.Catalogue().GetMetadata(user)->GetAttributeByName(name)->SetValue(
                &client, user, TVfcDataAccessorString::FromValue(value));
        });
    }
    static std::string CodeOf(TVfhSoCaDevicePane& pane, const TAskingFamily& family, std::int32_t id)
    {
        TObject* user = UserOf(pane, family, id);
        if (!user) return "(no user)";
        return pane.Client().Catalogue().GetMetadata(user)->GetAttributeByName("Code")->ReadFor(&pane.Client(), user).ToText(0);
    }
    static std::string Texts(const TVfhSoCaDevicePane& pane)
    {
        std::string text;
        for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages()) text += m.Text + "\n";
        return text;
    }

    // A line whose panel holds what a new configuration of the family holds
    // once `configure` has run over it; the serial where given.
    template <class Configure>
    std::unique_ptr<TDeviceRoadLine> LineHolding(const TAskingFamily& family, Configure&& configure,
                                                 const TSimulatedDevice::TSerial* serial = nullptr)
    {
        TDevicePaneDescriptor entry;
        EXPECT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(family.Type, entry)) << family.Type;
        std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false, serial);
        Other = NewPane(family.Type);
        if (family.Settle) family.Settle(*Other);
        configure(*Other);
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Other), "");
        const TVfcByteDynArray image = TPaneImage::Of(*Other);
        line->PanelLine->Panel.SetImage(std::vector<std::uint8_t>(image.begin(), image.end()));
        DeviceRoadFixture::Drop(Other);
        return line;
    }

    // The question a write asks once it read the panel, when one is open.
    TVfpDialogConfirmation* WriteQuestion()
    {
        for (TObject* o : Renderer.GetInstances(TVfpDialogConfirmation::StaticClassInfo()))
            if (auto* box = static_cast<TVfpDialogConfirmation*>(o); box->Message.find("Записать настройки?") != std::string::npos)
                return box;
        return nullptr;
    }
    // "Записать" pressed: the question's text, once the write asks it.
    std::string Asked(TVfhSoCaDevicePane& pane)
    {
        Steps().Press(pane.WriteAction());
        if (!Pump.PumpUntil([&] { return WriteQuestion() != nullptr; }, std::chrono::seconds(30)))
            return "(no question: " + pane.StatusText() + ")";
        // The panel read, nothing sent: the pane says what it waits for.
        EXPECT_EQ(pane.StatusText(), "Настройки вычитаны из устройства, запись ждёт ответа на вопрос");
        return WriteQuestion()->Message;
    }
    void Answer(std::uint8_t answer)
    {
        TVfpDialogConfirmation* question = WriteQuestion();
        ASSERT_NE(question, nullptr);
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(question, answer, nullptr));
        });
        ASSERT_TRUE(Pump.PumpUntil([&] { return !TDeviceRoad::Has(*Pane, TVfhSoCaDevicePane::StateBusy); },
                                   std::chrono::seconds(60)))
            << Pane->StatusText();
    }
    // The line of the question that starts with `intro`, up to its end.
    static std::string LineOf(const std::string& message, const std::string& intro)
    {
        const std::size_t at = message.find(intro);
        if (at == std::string::npos) return {};
        return message.substr(at, message.find('\n', at) - at);
    }
    static bool Has(const std::vector<std::int32_t>& ids, std::int32_t id)
    {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    // A user as a question names him: the number and the name on one line.
    static std::string Named(std::int32_t id, const std::string& name)
    {
        return std::to_string(id) + "\u00A0«" + name + "»";
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Other;
};

constexpr const char* kRemovedUsers = "В подключённом приборе будут удалены пользователи: ";
constexpr const char* kClearedCodes = "В подключённом приборе будут удалены коды пользователей: ";
constexpr const char* kLeftOut = "поэтому будут удалены пользователи: ";
constexpr const char* kBlank = "будут записаны пустыми: ";
constexpr const char* kNotWritten = "не будут записаны в прибор пользователи: ";

// A panel holds users 1 and 5 (named "Охрана" where the panel keeps names)
// with codes, and a code for a user who stays without one (a special user,
// a Farrin user). A new configuration gives user 1 a code and clears the
// other's. The question says it is a new configuration and names the panel
// connected; it names user 5 as removed, by the panel's name, and the
// cleared code as a code removed, not a user; a Farrin user is never removed.
TEST_F(WriteQuestionWording, ANewConfigurationSaysItIsOneAndNamesWhatItRemovesAsThePanelHoldsIt)
{
    for (const TAskingFamily& family : kAsking) {
        SCOPED_TRACE(family.Name);
        Drop();
        std::unique_ptr<TDeviceRoadLine> line = LineHolding(family, [&](TVfhSoCaDevicePane& pane) {
            Set(pane, family, 1, "Code", "246802");
            Set(pane, family, 5, "Code", "135791");
            if (family.Names) Set(pane, family, 5, "Name", "Охрана");
            Set(pane, family, family.Uncoded, "Code", "975310");
        });
        Pane = NewPane(family.Type);
        if (family.Settle) family.Settle(*Pane);
        Set(*Pane, family, 1, "Code", "864213");
        Set(*Pane, family, family.Uncoded, "Code", "");
        ASSERT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
        ASSERT_EQ(Steps().Connect(*Pane, *line), "");
        const std::string message = Asked(*Pane);

        EXPECT_EQ(message.rfind("Новая конфигурация, подключён прибор (", 0), 0u) << message;
        EXPECT_EQ(message.find("Неизвестно"), std::string::npos) << message;
        const auto removed = ListedUsers(message, kRemovedUsers);
        const auto cleared = ListedUsers(message, kClearedCodes);
        EXPECT_FALSE(Has(removed, family.Uncoded)) << "a code cleared called a user removed: " << message;
        EXPECT_TRUE(Has(cleared, family.Uncoded)) << message;
        EXPECT_NE(LineOf(message, kClearedCodes).find(std::to_string(family.Uncoded) + "\u00A0«"), std::string::npos)
            << "named: " << message;
        if (family.AlwaysHeld) {
            EXPECT_TRUE(removed.empty()) << message;
            EXPECT_TRUE(Has(cleared, 5)) << message;
        } else {
            EXPECT_TRUE(Has(removed, 5)) << message;
            if (family.Names) {
                EXPECT_NE(LineOf(message, kRemovedUsers).find(Named(5, "Охрана")), std::string::npos) << message;
            }
        }
        Answer(vfpResultNo);
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }
}

// The special user 65 of a Cordane is named as the list names him.
TEST_F(WriteQuestionWording, ACordaneSystemUsersClearedCodeIsNamedAsACodeRemoved)
{
    const TAskingFamily& cordane = kAsking[0];
    ASSERT_EQ(TVfhCordaneUser::System, 65);
    std::unique_ptr<TDeviceRoadLine> line =
        LineHolding(cordane, [&](TVfhSoCaDevicePane& pane) { Set(pane, cordane, 65, "Code", "975310"); });
    Pane = NewPane(cordane.Type);
    // Edited, so that connecting reads nothing over it.
    Set(*Pane, cordane, 1, "Code", "864213");
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    const std::string message = Asked(*Pane);
    EXPECT_NE(message.find("будут удалены коды пользователей: 65\u00A0«Система»"), std::string::npos) << message;
    EXPECT_EQ(message.find("будут удалены пользователи: 65"), std::string::npos) << message;
    Answer(vfpResultNo);
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// Wendal's user 21 has no in-use byte: his code is all that holds him on
// the panel, so a write that leaves him without one removes him, and says so.
TEST_F(WriteQuestionWording, AWendalUserHeldByHisCodeAloneIsNamedAsRemoved)
{
    const TAskingFamily* wendal = nullptr;
    for (const TAskingFamily& family : kAsking)
        if (family.Type == TVfhWendalTraits::PanelTypeId) wendal = &family;
    ASSERT_NE(wendal, nullptr);
    const std::int32_t last = TVfhWendalUser::Last;
    std::unique_ptr<TDeviceRoadLine> line =
        LineHolding(*wendal, [&](TVfhSoCaDevicePane& pane) { Set(pane, *wendal, last, "Code", "975310"); });
    Pane = NewPane(wendal->Type);
    // Edited, so that connecting reads nothing over it.
    Set(*Pane, *wendal, 1, "Code", "864213");
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    const std::string message = Asked(*Pane);
    EXPECT_TRUE(Has(ListedUsers(message, kRemovedUsers), last)) << message;
    EXPECT_FALSE(Has(ListedUsers(message, kClearedCodes), last)) << message;
    Answer(vfpResultNo);
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// A file of panel A (users 1 and 2 and the administrator with codes) is
// written to panel B (users 1 and 5 with codes of its own). The users whose
// codes cannot go with the file and whom the panel keeps only with a code
// are named as removed, by the list's names; the administrator's code is
// named as written blank; B's user 5, whom the file lacks, is named by B's
// name. After "Да" a read of B shows none of them, nothing to settle, and
// "Записать" open.
TEST_F(WriteQuestionWording, AUserWhoseCodeCannotBeCarriedIsRemovedAndNamedSo)
{
    const TSimulatedDevice::TSerial serial{1, 2, 3, 4, 5, 9};
    for (const TAskingFamily& family : kAsking) {
        if (!family.CodeHoldsUser) continue;
        SCOPED_TRACE(family.Name);
        Drop();
        const std::int32_t admin = family.Admin;
        std::unique_ptr<TDeviceRoadLine> first = LineHolding(family, [&](TVfhSoCaDevicePane& pane) {
            Set(pane, family, 1, "Code", "246802");
            if (family.Names) Set(pane, family, 1, "Name", "Иванов");
            Set(pane, family, 2, "Code", "246913");
            Set(pane, family, admin, "Code", "247024");
        });
        const TVfcByteDynArray file = SiteFile(family.Type, *first);
        Steps().Unplug(first);
        ASSERT_FALSE(file.empty());

        std::unique_ptr<TDeviceRoadLine> other = LineHolding(
            family,
            [&](TVfhSoCaDevicePane& pane) {
                Set(pane, family, 1, "Code", "135790");
                Set(pane, family, 5, "Code", "135901");
                if (family.Names) Set(pane, family, 5, "Name", "Охрана");
            },
            &serial);
        Pane = OpenSiteFile(file);
        ASSERT_TRUE(Pane);
        ASSERT_EQ(Steps().Connect(*Pane, *other), "");
        const std::string message = Asked(*Pane);
        // Panel B held user 1, never user 2: 2 is not removed from it, he
        // is not written.
        EXPECT_EQ(ListedUsers(message, kLeftOut), (std::vector<std::int32_t>{1})) << message;
        EXPECT_EQ(ListedUsers(message, kNotWritten), (std::vector<std::int32_t>{2})) << message;
        const auto blank = ListedUsers(message, kBlank);
        EXPECT_TRUE(Has(blank, admin) && !Has(blank, 1) && !Has(blank, 2)) << message;
        EXPECT_EQ(ListedUsers(message, kRemovedUsers), std::vector<std::int32_t>{5}) << message;
        if (family.Names) {
            EXPECT_NE(LineOf(message, "Коды пользователей не могут быть перенесены в подключённый прибор, а")
                          .find(Named(1, "Иванов")),
                      std::string::npos)
                << message;
            EXPECT_NE(LineOf(message, kRemovedUsers).find(Named(5, "Охрана")), std::string::npos) << message;
        }
        Answer(vfpResultYes);
        EXPECT_EQ(Pane->StatusText().rfind("Настройки записаны в устройство", 0), 0u) << Pane->StatusText();
        Steps().Disconnect(*Pane);
        DeviceRoadFixture::Drop(Pane);

        Pane = NewPane(family.Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *other), "");
        for (std::int32_t id : {1, 2, 5}) EXPECT_EQ(CodeOf(*Pane, family, id), "(no user)") << "user " << id;
        EXPECT_EQ(CodeOf(*Pane, family, admin), "") << "the administrator's code written blank";
        EXPECT_EQ(Texts(*Pane), "");
        EXPECT_TRUE(Pane->WriteAction()->GetEnabled()) << "\"Записать\" closed: " << Pane->StatusText();
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(other);
    }
}

// A file of panel A, with no keypad 2, written to panel B, where keypad 2 is
// registered: the question says the write removes B's keypad 2, and never
// that it replaces "устройства".
TEST_F(WriteQuestionWording, AnotherPanelsKeypadTheWriteErasesIsNamedAsRemoved)
{
    const TAskingFamily& cordane = kAsking[0];
    const TSimulatedDevice::TSerial serial{1, 2, 3, 4, 5, 9};
    std::unique_ptr<TDeviceRoadLine> first = LineHolding(cordane, [](TVfhSoCaDevicePane&) {});
    const TVfcByteDynArray file = SiteFile(cordane.Type, *first);
    Steps().Unplug(first);
    ASSERT_FALSE(file.empty());

    std::unique_ptr<TDeviceRoadLine> other = LineHolding(cordane, [](TVfhSoCaDevicePane&) {}, &serial);
    std::vector<std::uint8_t> image = other->PanelLine->Panel.Image();
    const TVfhImageWriter keypad(image);
    const TVfhImageTable& keypads = VfhCordaneImage::Map.KeypadSlots;
    keypad.Set(keypads.Field(2, VfhPanelImage::ModuleRecord::Present), 1);
    keypad.Fill(keypads.Field(2, VfhPanelImage::ModuleRecord::Serial), 0x42);
    other->PanelLine->Panel.SetImage(image);

    Pane = OpenSiteFile(file);
    ASSERT_TRUE(Pane);
    ASSERT_EQ(Steps().Connect(*Pane, *other), "");
    const std::string message = Asked(*Pane);
    const std::string line = LineOf(message, "В подключённом приборе будет");
    EXPECT_NE(line.find("клавиатура №2"), std::string::npos) << message;
    EXPECT_EQ(line.find("заменен"), std::string::npos) << message;
    EXPECT_EQ(message.find("будут заменены устройства"), std::string::npos) << message;
    Answer(vfpResultNo);
    Steps().Disconnect(*Pane);
    DeviceRoadFixture::Drop(Pane);
    Steps().Unplug(other);
}

// A file of panel A, whose system user 65 holds a code the file cannot
// carry, written to panel B: a code written blank is named only where B
// held one there; where B held none nothing changes, and 65 goes unnamed.
TEST_F(WriteQuestionWording, ACodeWrittenBlankIsNamedOnlyWhereThePanelHeldOne)
{
    const TAskingFamily& cordane = kAsking[0];
    const std::int32_t system = TVfhCordaneUser::System;
    const TSimulatedDevice::TSerial serial{1, 2, 3, 4, 5, 9};
    std::unique_ptr<TDeviceRoadLine> first =
        LineHolding(cordane, [&](TVfhSoCaDevicePane& pane) { Set(pane, cordane, system, "Code", "975310"); });
    const TVfcByteDynArray file = SiteFile(cordane.Type, *first);
    Steps().Unplug(first);
    ASSERT_FALSE(file.empty());

    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "B held a code for 65" : "B held none for 65");
        std::unique_ptr<TDeviceRoadLine> other = LineHolding(
            cordane,
            [&](TVfhSoCaDevicePane& pane) {
                if (held) Set(pane, cordane, system, "Code", "864213");
            },
            &serial);
        Pane = OpenSiteFile(file);
        ASSERT_TRUE(Pane);
        ASSERT_EQ(Steps().Connect(*Pane, *other), "");
        const std::string message = Asked(*Pane);
        const auto blank = ListedUsers(message, kBlank);
        EXPECT_EQ(Has(blank, system), held) << message;
        // B's own administrator code (a new configuration's) still goes blank, and says so.
        EXPECT_TRUE(Has(blank, cordane.Admin)) << message;
        Answer(vfpResultNo);
        Steps().Disconnect(*Pane);
        DeviceRoadFixture::Drop(Pane);
        Steps().Unplug(other);
    }
}

// The program's window against simulated panels on pseudo-terminals.
class WriteQuestionWindow : public SerialLineWindowFixture {
protected:
    void SetUp() override
    {
        SerialLineWindowFixture::SetUp();
        if (!HasFatalFailure()) Start();
    }
    void StopLines() override
    {
        for (auto& line : Lines) line->Stop();
    }

    bool Connected() const { return Pane().StateFlags() & TVfhSoCaDevicePane::StateConnected; }
    bool Busy() const { return Pane().StateFlags() & TVfhSoCaDevicePane::StateBusy; }
    std::string StatusBar() const
    {
        return Form().StatusTextItem() ? Form().StatusTextItem()->Value.ToText(vfcTextDisplay) : std::string();
    }
    // The text of the next message box, answered with the button.
    std::shared_ptr<QString> Answer(QMessageBox::StandardButton button)
    {
        auto text = std::make_shared<QString>();
        AnswerModal<QMessageBox>(
            [text, button](QMessageBox* box) {
                *text = box->text();
                box->button(button)->click();
            },
            3000);
        return text;
    }
    // "Новый -> <family> (port)": a new pane on view, one with unsaved
    // changes given up first.
    void NewPane(std::uint16_t type, std::uint32_t port)
    {
        TVpsAction* action = nullptr;
        for (auto& a : Form().CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == type && a->Port() == port) action = a.get();
        ASSERT_NE(action, nullptr) << "no action for port " << port;
        const TVfhSoCaDevicePane* previous = Form().Pane();
        if (previous && Form().Modified()) Answer(QMessageBox::No);
        Press(*action);
        ASSERT_TRUE(WaitUntil([&] { return Form().Pane() && Form().Pane() != previous; }));
    }
    // A simulated panel of the type holding the image, with the serial, on
    // a line plugged in and probed: its port.
    std::uint32_t PlugPanel(std::uint16_t type, const std::vector<std::uint8_t>& image,
                            const TSimulatedDevice::TSerial* serial = nullptr)
    {
        auto line = std::make_unique<TSimulatedPanelLine>(type, GetDeviceDescriptor(type).GetMemorySize());
        if (serial) line->Device.Serial = *serial;
        line->Panel.SetImage(image);
        line->AnswerProbes = true;
        line->Start();
        Source->Plug(line->Path());
        const std::uint32_t port = TVfhMcSerialPortRegistry::Instance().NumberOf(line->Path());
        EXPECT_TRUE(WaitUntil([&] { return Scanner->Ports()[port] && Scanner->Probes().empty(); },
                              std::chrono::seconds(10)));
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (auto& a : Form().CreateActions())
                    if (a->Descriptor().Descriptor->GetTypeId() == type && a->Port() == port) return true;
                return false;
            },
            std::chrono::seconds(10)));
        Lines.push_back(std::move(line));
        return port;
    }
    TSimulatedGildoran& PanelOn(std::size_t line) { return Lines.at(line)->Panel; }
    void Unplug(std::size_t line)
    {
        const std::uint32_t port = Lines.at(line)->PortNumber();
        Source->Unplug(Lines.at(line)->Path());
        EXPECT_TRUE(WaitUntil([&] { return !Scanner->Ports()[port]; }, std::chrono::seconds(10)));
    }
    // The pane on view's users given codes (and names), as editors give them.
    template <class User>
    void GiveUsers(std::initializer_list<std::tuple<std::int32_t, const char*, const char*>> users)
    {
        TVfcStorageAbstractClient& client = Pane().Client();
        VfcInTransaction(client, [&] {
            for (const auto& [id, code, name] : users) {
                User* user = nullptr;
                for (TObject* o : client.GetInstances(User::StaticClassInfo()))
                    if (auto* u = static_cast<User*>(o); u->Device == Pane().Device() && u->Id == id) user = u;
                if (!user) user = User::Create(&client, Pane().Device(), id);
                TVfcMetadataClass* meta = client.Catalogue().GetMetadata(user);
                meta->GetAttributeByName("Code")->SetValue(&client, user, TVfcDataAccessorString::FromValue(code));
                if (*name) meta->GetAttributeByName("Name")->SetValue(&client, user, TVfcDataAccessorString::FromValue(name));
            }
        });
    }
    std::vector<std::uint8_t> ImageOnView()
    {
        const TVfcByteDynArray image = TPaneImage::Of(Pane());
        return {image.begin(), image.end()};
    }
    // "<in-use byte> | <code bytes>" of user n's record, in hex.
    static std::string UserRecord(const VfhPanelImage::TPanelImageMap& map, const std::vector<std::uint8_t>& image,
                                  std::uint32_t n)
    {
        const TVfhImageReader reader(image);
        std::string text;
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", unsigned(reader.Get(map.Users.Field(n, VfhPanelImage::UserRecord::InUse))));
        text += std::string(hex) + " |";
        for (std::uint8_t b : reader.Bytes(map.Users.Field(n, VfhPanelImage::UserRecord::Code))) {
            std::snprintf(hex, sizeof hex, "%02X", unsigned(b));
            text += std::string(" ") + hex;
        }
        return text;
    }

    std::vector<std::unique_ptr<TSimulatedPanelLine>> Lines;
};

// A Cordane's and a Delvan's configuration read from panel A and saved is
// opened and written to panel B (another serial) as the technician does it
// in the window. The question names users 1 and 2, whose codes cannot go,
// as removed; "Да" writes them removed (in-use byte 00), not in use without
// a code. "Новый" on B then reads it: no user to settle, "Записать" open.
// The records B held before and after are kept with the test's result.
TEST_F(WriteQuestionWindow, AFileWrittenToAnotherPanelLeavesNoUserWithoutACode)
{
    const TSimulatedDevice::TSerial serialB{1, 2, 3, 4, 5, 9};
    struct TCase {
        const char* Name;
        std::uint16_t Type;
        const VfhPanelImage::TPanelImageMap& Map;
        std::int32_t Admin;
    };
    const TCase cases[] = {
        {"Cordane", TVfhCordaneTraits::PanelTypeId, VfhCordaneImage::Map, TVfhCordaneUser::Admin},
        {"Delvan", TVfhDelvanTraits::PanelTypeId, VfhDelvanImage::Map, TVfhDelvanUser::Admin},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t first = Lines.size();
        // Panels A and B as a technician set them up some time before.
        ASSERT_NO_FATAL_FAILURE(NewPane(c.Type, 0));
        using TUsers = std::initializer_list<std::tuple<std::int32_t, const char*, const char*>>;
        const auto give = [&](TUsers users) {
            if (c.Type == TVfhCordaneTraits::PanelTypeId) GiveUsers<TVfhCordaneUser>(users);
            else GiveUsers<TVfhDelvanUser>(users);
        };
        give({{1, "246802", "Иванов"}, {2, "246913", ""}, {c.Admin, "247024", ""}});
        const std::vector<std::uint8_t> imageA = ImageOnView();
        ASSERT_NO_FATAL_FAILURE(NewPane(c.Type, 0));
        give({{1, "135790", "Петров"}, {5, "135901", "Охрана"}});
        const std::vector<std::uint8_t> imageB = ImageOnView();

        // Panel A read by "Новый" on its line, and saved.
        const std::uint32_t portA = PlugPanel(c.Type, imageA);
        ASSERT_NO_FATAL_FAILURE(NewPane(c.Type, portA));
        ASSERT_TRUE(WaitUntil([&] { return Connected() && !Busy(); }, std::chrono::seconds(30))) << StatusBar();
        EXPECT_EQ(StatusBar(), "Настройки вычитаны из устройства");
        const std::string file = Folder.filePath(QString::fromUtf8(c.Name) + ".dlc").toStdString();
        InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterConfiguration, file); });
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(file)); }));
        InPresentation([&] { Pane().ToggleConnection(); });
        ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));
        Unplug(first);

        // The file opened and written to panel B.
        const std::uint32_t portB = PlugPanel(c.Type, imageB, &serialB);
        TSimulatedGildoran& panelB = PanelOn(first + 1);
        const std::vector<std::uint8_t> before = panelB.Image();
        TVfcByteDynArray bytes;
        TVfhDelmaroMainForm::ReadWholeFile(file, bytes);
        const TVfhSoCaDevicePane* read = Form().Pane();
        InPresentation([&] { Form().OpenFile(file, bytes); });
        ASSERT_TRUE(WaitUntil([&] { return Form().Pane() && Form().Pane() != read; }));
        InPresentation([&] { Pane().ConnectSerial(portB); });
        ASSERT_TRUE(WaitUntil([&] { return Connected() && !Busy(); }, std::chrono::seconds(30))) << StatusBar();
        auto asked = Answer(QMessageBox::Yes);
        Press(*Pane().WriteAction());
        ASSERT_TRUE(WaitUntil([&] { return !asked->isEmpty(); }, std::chrono::seconds(30))) << StatusBar();
        const std::string question = asked->toStdString();
        // B never held user 2: he is not written, not removed.
        EXPECT_NE(question.find("поэтому будут удалены пользователи: 1\u00A0«Иванов».\n"), std::string::npos) << question;
        EXPECT_NE(question.find("не будут записаны в прибор пользователи: 2\u00A0«"), std::string::npos) << question;
        EXPECT_NE(question.find("будут записаны пустыми: " + std::to_string(c.Admin) + "\u00A0«Админ.»"),
                  std::string::npos)
            << question;
        EXPECT_NE(question.find("В подключённом приборе будут удалены пользователи: 5\u00A0«Охрана»."), std::string::npos)
            << question;
        ASSERT_TRUE(WaitUntil([&] { return !Busy(); }, std::chrono::seconds(60))) << StatusBar();
        EXPECT_EQ(StatusBar().rfind("Настройки записаны в устройство", 0), 0u) << StatusBar();

        // What B's user records held before the write and after it.
        const std::vector<std::uint8_t> after = panelB.Image();
        for (std::int32_t n : {1, 2, 5, c.Admin}) {
            const std::string was = UserRecord(c.Map, before, std::uint32_t(n));
            const std::string is = UserRecord(c.Map, after, std::uint32_t(n));
            RecordProperty(std::string(c.Name) + " user " + std::to_string(n), was + " -> " + is);
            if (n != c.Admin) {
                EXPECT_EQ(is.substr(0, 2), "00") << "user " << n << " left in use: " << was << " -> " << is;
            }
        }
        EXPECT_EQ(UserRecord(c.Map, before, 1).substr(0, 2), "01");
        EXPECT_NE(UserRecord(c.Map, after, std::uint32_t(c.Admin)).find("| FF FF FF"), std::string::npos)
            << "the administrator's code written blank";

        // "Новый" on B reads what it holds now: nothing to settle.
        if (Connected()) {
            InPresentation([&] { Pane().ToggleConnection(); });
            ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));
        }
        ASSERT_NO_FATAL_FAILURE(NewPane(c.Type, portB));
        ASSERT_TRUE(WaitUntil([&] { return Connected() && !Busy(); }, std::chrono::seconds(30))) << StatusBar();
        EXPECT_EQ(StatusBar(), "Настройки вычитаны из устройства");
        for (TObject* o : Pane().Client().GetInstances(TVfhNativeDeviceItem::StaticClassInfo())) {
            auto* item = static_cast<TVfhNativeDeviceItem*>(o);
            const bool user = o->Is<TVfhCordaneUser>() || o->Is<TVfhDelvanUser>();
            EXPECT_FALSE(user && item->Device == Pane().Device() && (item->Id == 1 || item->Id == 2 || item->Id == 5))
                << "user " << item->Id << " read back";
        }
        std::string messages;
        for (const TVfcMetadataValidationMessage& m : Pane().ValidationMessages()) messages += m.Text + "\n";
        EXPECT_EQ(messages, "");
        EXPECT_TRUE(WaitUntil([&] { return Pane().WriteAction()->GetEnabled(); })) << "\"Записать\" closed";
        InPresentation([&] { Pane().ToggleConnection(); });
        ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));
        Unplug(first + 1);
    }
}

// A Cordane read in the window, then 57 users enrolled at its keypad and
// every zone renamed there: the write's question names the users on one
// line, and its box fits the screen (a 1280x800 one at most) with its three
// buttons on it.
TEST_F(WriteQuestionWindow, TheQuestionAfter57UsersEnrolledAtTheKeypadFitsTheScreenWithItsButtons)
{
    const std::uint16_t type = TVfhCordaneTraits::PanelTypeId;
    const VfhPanelImage::TPanelImageMap& map = VfhCordaneImage::Map;
    ASSERT_NO_FATAL_FAILURE(NewPane(type, 0));
    GiveUsers<TVfhCordaneUser>({{1, "246802", "Иванов"}});
    const std::uint32_t port = PlugPanel(type, ImageOnView());
    ASSERT_NO_FATAL_FAILURE(NewPane(type, port));
    ASSERT_TRUE(WaitUntil([&] { return Connected() && !Busy(); }, std::chrono::seconds(30))) << StatusBar();

    std::vector<std::uint8_t> changed = PanelOn(0).Image();
    const TVfhImageWriter keypad(changed);
    for (std::uint32_t n = 2; n <= 58; ++n) {
        keypad.Set(map.Users.Field(n, VfhPanelImage::UserRecord::InUse), 1);
        keypad.SetCode(map.Users.Field(n, VfhPanelImage::UserRecord::Code), std::to_string(100000 + n));
    }
    for (std::uint32_t n = 1; n <= map.ZoneNames.Count; ++n)
        keypad.SetName(map.ZoneNames.Field(n, VfhPanelImage::NameField), "Sklad " + std::to_string(n), 1251);
    PanelOn(0).SetImage(changed);

    QRect area, box;
    std::string question;
    std::vector<std::pair<std::string, QRect>> buttons;
    AnswerModal<QMessageBox>(
        [&](QMessageBox* shown) {
            area = shown->screen()->availableGeometry();
            box = shown->frameGeometry();
            question = shown->text().toStdString();
            for (QAbstractButton* b : shown->buttons())
                buttons.emplace_back(b->isVisible() ? b->text().toStdString() : std::string(),
                                     QRect(b->mapTo(shown, QPoint(0, 0)), b->size()));
            shown->button(QMessageBox::Cancel)->click();
        },
        3000);
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !question.empty(); }, std::chrono::seconds(30))) << StatusBar();
    ASSERT_TRUE(WaitUntil([&] { return !Busy(); }, std::chrono::seconds(30))) << StatusBar();
    EXPECT_NE(question.find("\n• пользователи 2–58 добавлены на приборе\n"), std::string::npos) << question;
    EXPECT_TRUE(area.contains(box)) << "box " << box.width() << "x" << box.height() << " on a screen of "
                                    << area.width() << "x" << area.height() << ":\n"
                                    << question;
    EXPECT_LE(box.width(), 1280);
    EXPECT_LE(box.height(), 800);
    ASSERT_EQ(buttons.size(), 3u);
    for (const auto& [caption, at] : buttons) {
        EXPECT_FALSE(caption.empty()) << "a button hidden";
        EXPECT_TRUE(QRect(QPoint(0, 0), box.size()).contains(at)) << caption << " off the box";
    }
    EXPECT_EQ(PanelOn(0).Image(), changed) << "«Отмена» sent something";
    InPresentation([&] { Pane().ToggleConnection(); });
    ASSERT_TRUE(WaitUntil([&] { return !Connected(); }));
    Unplug(0);
}

} // namespace
} // namespace Vek::Testing
