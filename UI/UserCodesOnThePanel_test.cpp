// What the panel holds of its users' codes, as the technician sees and
// settles it on the panel road: the pane's own read and write jobs to the
// project's simulated panel on a pseudo-terminal.
//
// - A code held by a user the window gives no form (the remote and the
//   system user, set at a keypad or by another program) shows in the user
//   list, and the list's code tool clears it: the write leaves it off. The
//   wired and the radio panels alike.
// - A user the panel holds without a code is named so, with what settles it;
//   a Wendal user, whom the window can neither give a code nor delete, is
//   named by nothing: a Wendal read shows the users the panel holds.
// - An Elvost administrator or engineer without a code reads back without one.
// - A file saved after a read, opened by a fresh pane on another day and
//   written back, leaves the panel as it was, codes included; written to
//   another panel, the codes that cannot go with it are named first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Elvost/Application/Elvost.h"
#include "CaWendal/Memorymap.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "Testing/QuestionLists.h"
#include "Testing/RandomPaneConfiguration.h"
#include "Testing/TempDir.h"
#include "UI/DeviceRoadFixture_test.h"
#include "UI/OfferedTypes_test.h"

namespace Vek::Testing {
namespace {

// A family's users and how one is made where the panel has none.
struct TCodeFamily {
    std::uint16_t Type;
    const ClassInfo& UserClass;
    TObject* (*NewUser)(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id);
    // A module for a family whose new configuration holds none that reports
    // a version; none where the family has no such modules.
    void (*NewModule)(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel) = nullptr;
    // A read shows a code as the panel holds it (the radio panels), not hidden.
    bool CodesRead = false;
    // What validation asks of a new configuration of the family; nil: nothing.
    void (*Settle)(TVfhSoCaDevicePane& pane) = nullptr;
};
template <class User>
TObject* NewPanelUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return User::Create(client, panel, id);
}
TObject* NewWendalUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return TVfhWendalUser::Create(client, id, std::string(), panel);
}

template <class Traits, class Module>
void NewModule(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel)
{
    Traits::Expansion::template Create<Module>(client, static_cast<typename Traits::Panel*>(panel), 1);
}

const TCodeFamily kCordane{TVfhCordaneTraits::PanelTypeId, TVfhCordaneUser::StaticClassInfo(),
                           &NewPanelUser<TVfhCordaneUser>};
const TCodeFamily kDelvan{TVfhDelvanTraits::PanelTypeId, TVfhDelvanUser::StaticClassInfo(),
                          &NewPanelUser<TVfhDelvanUser>};
const TCodeFamily kAmbrel{TVfhAmbrelTraits::PanelTypeId, TVfhAmbrelUser::StaticClassInfo(),
                          &NewPanelUser<TVfhAmbrelUser>, &NewModule<TVfhAmbrelTraits, TVfhAmbrelExpansionKalvet>};
const TCodeFamily kElvost{TVfhElvostTraits::PanelTypeId, TVfhElvostUser::StaticClassInfo(),
                          &NewPanelUser<TVfhElvostUser>};
const TCodeFamily kFarrin{VfhFarrin::TypeId, TVfhFarrinUser::StaticClassInfo(),
                          &NewPanelUser<TVfhFarrinUser>};
const TCodeFamily kWendal{TVfhWendalTraits::PanelTypeId, TVfhWendalUser::StaticClassInfo(), &NewWendalUser,
                          &NewModule<TVfhWendalTraits, TVfhWendalExpansionKalvet>};
const TCodeFamily kTesolin{TVfhTesolinTraits::PanelTypeId, TVfhTesolinUser::StaticClassInfo(),
                           &NewPanelUser<TVfhTesolinUser>, nullptr, true};
const TCodeFamily kFennik{TVfhFennikTraits::PanelTypeId, TVfhFennikUser::StaticClassInfo(),
                          &NewPanelUser<TVfhFennikUser>, nullptr, true};
const TCodeFamily kGravet{TVfhGravetTraits::PanelTypeId, TVfhGravetUser::StaticClassInfo(),
                          &NewPanelUser<TVfhGravetUser>, nullptr, true, &GiveGroupsAnAccount<TVfhGravetGroup>};

constexpr std::uint8_t kHeld[] = {0x24, 0x68, 0x02};

class UserCodesOnThePanel : public DeviceRoadFixture {
protected:
    void Drop() override
    {
        DeviceRoadFixture::Drop(Pane);
        DeviceRoadFixture::Drop(Other);
    }

    static TObject* UserOf(TVfhSoCaDevicePane& pane, const TCodeFamily& family, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(family.UserClass))
            if (auto* user = static_cast<TVfhNativeDeviceItem*>(o); user->Device == pane.Device() && user->Id == id)
                return o;
        return nullptr;
    }
    static TObject* UserMade(TVfhSoCaDevicePane& pane, const TCodeFamily& family, std::int32_t id)
    {
        if (TObject* user = UserOf(pane, family, id)) return user;
        return VfcInTransaction(pane.Client(), [&] { return family.NewUser(&pane.Client(), pane.Device(), id); });
    }
    // As an editor sets it: through the attribute's setter.
    static void SetCode(TVfhSoCaDevicePane& pane, TObject* user, const std::string& code)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        VfcInTransaction(client, [&] {
            client.Catalogue().GetMetadata(user)->GetAttributeByName("Code")->SetValue(
                &client, user, TVfcDataAccessorString::FromValue(code));
        });
    }
    static std::string CodeOf(TVfhSoCaDevicePane& pane, const TCodeFamily& family, std::int32_t id)
    {
        TObject* user = UserOf(pane, family, id);
        if (!user) return "(no user)";
        return pane.Client().Catalogue().GetMetadata(user)->GetAttributeByName("Code")->ReadFor(&pane.Client(), user).ToText(0);
    }
    // The pane's validation messages, whole, one a line.
    static std::string Texts(const TVfhSoCaDevicePane& pane)
    {
        std::string text;
        for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages()) text += m.Text + "\n";
        return text;
    }
    // A user held without a code is named with what settles it, never by a
    // bare empty field.
    static void ExpectCodeMissingNamed(const TVfhSoCaDevicePane& pane)
    {
        const std::string messages = Texts(pane);
        EXPECT_NE(messages.find(SVfhUserCodeMissing), std::string::npos) << messages;
        EXPECT_EQ(messages.find(SVfcEditorValueEmpty), std::string::npos) << messages;
    }
    static std::size_t Occurrences(const std::vector<std::uint8_t>& image, std::span<const std::uint8_t> code)
    {
        std::size_t found = 0;
        for (auto at = image.begin(); (at = std::search(at, image.end(), code.begin(), code.end())) != image.end(); ++at)
            ++found;
        return found;
    }
    static std::vector<std::uint8_t> ImageOf(TVfhSoCaDevicePane& pane)
    {
        const TVfcByteDynArray image = TPaneImage::Of(pane);
        return {image.begin(), image.end()};
    }

    // A line whose panel holds the image a new configuration of the family
    // makes once `configure` has run over it.
    template <class Configure>
    std::unique_ptr<TDeviceRoadLine> LineHolding(const TCodeFamily& family, Configure&& configure)
    {
        TDevicePaneDescriptor entry;
        EXPECT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(family.Type, entry)) << family.Type;
        std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
        Other = NewPane(family.Type);
        if (family.Settle) family.Settle(*Other);
        std::vector<std::uint8_t> image = configure(*Other);
        DeviceRoadFixture::Drop(Other);
        line->PanelLine->Panel.SetImage(image);
        return line;
    }

    // The user list's code tool on the pane, and the cell of the user's
    // code in the list.
    static TVfhSoUserCodeTools* CodeTools(TVfhSoCaDevicePane& pane)
    {
        for (TVpsToolGroup* group : pane.UnitList()->Section().Groups())
            if (auto* tools = dynamic_cast<TVfhSoUserCodeTools*>(group)) return tools;
        return nullptr;
    }
    static std::string ListedCode(TVfhSoCaDevicePane& pane, TObject* user)
    {
        TVpsGrid* grid = pane.UnitList()->Grid();
        if (!grid) return "(no list)";
        auto* row = static_cast<TVpsGridItem*>(grid->Rows()->FindItemByInstance(user));
        if (!row) return "(no row)";
        for (const auto& [column, cell] : row->Cells())
            if (column->Caption == "PIN Код") {
                EXPECT_EQ(column->ViewType, TVfpGridField::ViewPassword) << "the code is shown hidden";
                return cell->Value.ToText();
            }
        return "(no code column)";
    }
    void Click(TVpsToolButton* button)
    {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        });
    }

    // A line whose panel holds codes for the users, and the file a pane
    // saved right after reading it; the pane goes, as the program does
    // before the file is opened on another day.
    std::unique_ptr<TDeviceRoadLine> LineWithCodes(const TCodeFamily& family, std::span<const std::int32_t> users,
                                                   const TSimulatedDevice::TSerial* serial = nullptr)
    {
        TDevicePaneDescriptor entry;
        EXPECT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(family.Type, entry)) << family.Type;
        std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false, serial);
        Other = NewPane(family.Type);
        for (std::size_t i = 0; i < users.size(); ++i) SetCode(*Other, UserMade(*Other, family, users[i]), CodeOf(i));
        if (family.NewModule)
            VfcInTransaction(Other->Client(), [&] { family.NewModule(&Other->Client(), Other->Device()); });
        EXPECT_EQ(ReportVersions(*Other) > 0, family.Type != VfhFarrin::TypeId) << "modules reporting a version";
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Other), "");
        line->PanelLine->Panel.SetImage(ImageOf(*Other));
        DeviceRoadFixture::Drop(Other);
        return line;
    }
    static std::string CodeOf(std::size_t i) { return std::to_string(246802 + 111 * i); }
    // The panel's modules report firmware 2.4, which no configuration file
    // carries: a write of the file over the panel must leave it so.
    static std::size_t ReportVersions(TVfhSoCaDevicePane& pane)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        std::size_t modules = 0;
        VfcInTransaction(client, [&] {
            for (TObject* o : client.GetInstances(TVfhNativeDevice::StaticClassInfo()))
                if (o != pane.Device()) {
                    client.Catalogue().GetMetadata(o)->GetAttributeByName("FirmwareVersion")->SetValue(
                        &client, o, TVfcDataAccessorOrdinal16U::FromValue(0x0204));
                    ++modules;
                }
        });
        return modules;
    }
    TVfcByteDynArray FileOfARead(const TCodeFamily& family, std::span<const std::int32_t> users, TDeviceRoadLine& line)
    {
        Other = NewPane(family.Type);
        EXPECT_EQ(Steps().ConnectAndRead(*Other, line), "");
        for (std::int32_t id : users) EXPECT_EQ(CodeOf(*Other, family, id), "******") << "user " << id << " read";
        TVfcByteDynArray file = Save(*Other);
        Steps().Disconnect(*Other);
        DeviceRoadFixture::Drop(Other);
        return file;
    }
    void Open(const TVfcByteDynArray& file)
    {
        Pane = OpenSiteFile(file);
    }
    // The users a question names as losing a code it cannot carry, in its
    // order: each listed by number, then his name where he has one. Those
    // written blank first, then those the panel keeps only with a code,
    // named as removed.
    static std::vector<std::int32_t> NamedUsers(const std::string& message)
    {
        std::vector<std::int32_t> named = ListedUsers(message, "будут записаны пустыми: ");
        const std::vector<std::int32_t> removed = ListedUsers(message, "поэтому будут удалены пользователи: ");
        named.insert(named.end(), removed.begin(), removed.end());
        return named;
    }
    // The question naming the codes a write cannot carry, when one is open.
    TVfpDialogConfirmation* CodesQuestion()
    {
        for (TObject* o : Renderer.GetInstances(TVfpDialogConfirmation::StaticClassInfo()))
            if (auto* box = static_cast<TVfpDialogConfirmation*>(o); box->Message.find("Коды пользователей") != std::string::npos)
                return box;
        return nullptr;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Other;
};

// The panel holds the code 24 68 02 for a user the window opens no form for
// (set at a keypad or by another program). A pane reads it: the user list
// shows the user holding a code (hidden, in the radio panels too, whose read
// gives the code itself), and the list's code tool, offered for that user,
// clears it; the write leaves the code off the panel, and the next
// read shows the user without one. An ordinary user's code is offered
// nothing (deleting the user revokes it), but in Fennik's list, whose cards
// take an empty code.
TEST_F(UserCodesOnThePanel, ACodeOfAUserWithoutAFormIsShownAndClearedFromTheList)
{
    const struct {
        const TCodeFamily& Family;
        std::int32_t Id;
    } cases[] = {
        {kCordane, TVfhCordaneUser::Remote}, {kCordane, TVfhCordaneUser::System},
        {kDelvan, TVfhDelvanUser::Remote},   {kDelvan, TVfhDelvanUser::System},
        {kAmbrel, TVfhAmbrelUser::System},   {kWendal, TVfhWendalUser::Remote},
        {kTesolin, TVfhTesolinUser::Remote}, {kTesolin, TVfhTesolinUser::System},
        {kFennik, TVfhFennikUser::Remote},   {kFennik, TVfhFennikUser::System},
        {kGravet, TVfhGravetUser::Remote},   {kGravet, TVfhGravetUser::System},
    };
    const auto shown = [](const TCodeFamily& family, const std::string& code) {
        return family.CodesRead ? code : std::string("******");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.Family.Type) + ", user " + std::to_string(c.Id));
        Drop();
        std::unique_ptr<TDeviceRoadLine> line = LineHolding(c.Family, [&](TVfhSoCaDevicePane& pane) {
            SetCode(pane, UserMade(pane, c.Family, c.Id), "246802");
            SetCode(pane, UserMade(pane, c.Family, 1), "135790");
            EXPECT_EQ(TRandomPaneConfiguration::Messages(pane), "");
            return ImageOf(pane);
        });
        ASSERT_EQ(Occurrences(line->PanelLine->Panel.Image(), kHeld), 1u);

        Pane = NewPane(c.Family.Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        TObject* user = UserOf(*Pane, c.Family, c.Id);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(VfcInTransaction(Server, [&] { return Pane->GetFormManager()->OpenFormFor(user); }), nullptr)
            << "the user opens no form";
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(14); });
        ASSERT_FALSE(Pane->UnitList()->GetHidden());
        EXPECT_EQ(ListedCode(*Pane, user), shown(c.Family, "246802"));
        TVfhSoUserCodeTools* tools = CodeTools(*Pane);
        ASSERT_NE(tools, nullptr);
        EXPECT_FALSE(tools->GetHidden());
        EXPECT_EQ(tools->ClearButton()->Button()->Caption, "Очистить PIN код");
        // Deleting revokes an ordinary user's code, except where the window
        // deletes no user (Wendal's are the keypad's) or the list clears an
        // ordinary user's code too (a Fennik user's card takes an empty one).
        const bool ordinaryCleared = &c.Family == &kFennik;
        EXPECT_EQ(tools->ClearButton()->Button()->Hint.find("удалением пользователя") != std::string::npos,
                  &c.Family != &kWendal && !ordinaryCleared)
            << tools->ClearButton()->Button()->Hint;

        // An ordinary user holding a code: nothing to clear from the list,
        // but in Fennik's.
        TObject* ordinary = UserOf(*Pane, c.Family, 1);
        ASSERT_NE(ordinary, nullptr);
        EXPECT_EQ(ListedCode(*Pane, ordinary), shown(c.Family, "135790"));
        VfcInTransaction(Server, [&] { Pane->UnitList()->SelectInstance(ordinary); });
        EXPECT_EQ(tools->ClearButton()->GetDisabled(), !ordinaryCleared);

        VfcInTransaction(Server, [&] { Pane->UnitList()->SelectInstance(user); });
        ASSERT_FALSE(tools->ClearButton()->GetDisabled());
        Click(tools->ClearButton());
        EXPECT_EQ(CodeOf(*Pane, c.Family, c.Id), "");
        EXPECT_EQ(ListedCode(*Pane, user), "");
        EXPECT_TRUE(tools->ClearButton()->GetDisabled()) << "nothing left to clear";
        ASSERT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
        ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
        Steps().Disconnect(*Pane);
        EXPECT_EQ(Occurrences(line->PanelLine->Panel.Image(), kHeld), 0u) << "the code 24 68 02 on the panel";
        DeviceRoadFixture::Drop(Pane);

        Pane = NewPane(c.Family.Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        EXPECT_EQ(CodeOf(*Pane, c.Family, c.Id), "") << "the code a read shows";
        EXPECT_EQ(CodeOf(*Pane, c.Family, 1), shown(c.Family, "135790"));
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }
}

// A user the panel holds without a code keeps the write back, and the message
// says so and what settles it, never a bare empty field: an ordinary user in
// use whose code bytes are blank (the shared wired families, Elvost).
TEST_F(UserCodesOnThePanel, AUserThePanelHoldsWithoutACodeIsNamedWithWhatSettlesIt)
{
    constexpr std::uint8_t blanked[] = {0x48, 0x29, 0x16};
    for (const TCodeFamily* family : {&kCordane, &kDelvan, &kAmbrel, &kElvost}) {
        SCOPED_TRACE("type " + std::to_string(family->Type));
        Drop();
        std::unique_ptr<TDeviceRoadLine> line = LineHolding(*family, [&](TVfhSoCaDevicePane& pane) {
            SetCode(pane, UserMade(pane, *family, 5), "482916");
            std::vector<std::uint8_t> image = ImageOf(pane);
            // Another program left the user in use without a code.
            auto at = std::search(image.begin(), image.end(), std::begin(blanked), std::end(blanked));
            EXPECT_NE(at, image.end());
            if (at != image.end()) std::fill_n(at, 3, VfhNoCodeByte);
            return image;
        });
        Pane = NewPane(family->Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        ASSERT_NE(UserOf(*Pane, *family, 5), nullptr) << "the user in use is read";
        EXPECT_EQ(CodeOf(*Pane, *family, 5), "");
        ExpectCodeMissingNamed(*Pane);
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }

}

// A Wendal panel holds users 1, 2, 5 and 21 with codes; a pane reads it, then
// a keypad deletes user 2 and another program blanks user 5's code, leaving
// his record in use. Read again, the pane shows the users the panel holds:
// 1, 5 (without a code) and 21, and no user 2. The window gives Wendal's
// ordinary users neither a code editor nor a deletion, so nothing names one
// as wanting either: the write goes through and leaves the panel as it was.
TEST_F(UserCodesOnThePanel, AWendalReadShowsTheUsersThePanelHoldsAndTheWriteGoesThrough)
{
    using namespace VfhPanelImage;
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(kWendal, [&](TVfhSoCaDevicePane& pane) {
        SetCode(pane, UserMade(pane, kWendal, 1), "246802");
        SetCode(pane, UserMade(pane, kWendal, 2), "482916");
        SetCode(pane, UserMade(pane, kWendal, 5), "135791");
        SetCode(pane, UserMade(pane, kWendal, TVfhWendalUser::Last), "975310");
        EXPECT_EQ(TRandomPaneConfiguration::Messages(pane), "");
        return ImageOf(pane);
    });
    Pane = NewPane(kWendal.Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    for (std::int32_t id : {1, 2, 5, TVfhWendalUser::Last}) ASSERT_EQ(CodeOf(*Pane, kWendal, id), "******") << id;

    // The keypad gives user 2's record a new panel's bytes.
    std::vector<std::uint8_t> image = line->PanelLine->Panel.Image();
    const TVfhImageWriter panel(image);
    const TVfhImageReader factory(VfhWendalImage::FactoryImage());
    for (const TVfhImageField& field : {VfhWendalImage::Map.Users.Field(2, UserRecord::Code),
                                        VfhWendalImage::Map.Users.Field(2, UserRecord::InUse)}) {
        const auto bytes = factory.Bytes(field);
        std::copy(bytes.begin(), bytes.end(), panel.Bytes(field).begin());
    }
    panel.Fill(VfhWendalImage::Map.Users.Field(5, UserRecord::Code), VfhNoCodeByte);
    ASSERT_EQ(panel.Get(VfhWendalImage::Map.Users.Field(5, UserRecord::InUse)), 1u);
    line->PanelLine->Panel.SetImage(image);

    ASSERT_EQ(Steps().RunJob(*Pane, Pane->ReadAction(), "read"), "");
    EXPECT_EQ(UserOf(*Pane, kWendal, 2), nullptr) << "the user the keypad deleted";
    EXPECT_EQ(CodeOf(*Pane, kWendal, 1), "******");
    EXPECT_EQ(CodeOf(*Pane, kWendal, 5), "") << "the user in use without a code";
    EXPECT_EQ(CodeOf(*Pane, kWendal, TVfhWendalUser::Last), "******");
    EXPECT_EQ(Texts(*Pane), "");
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    EXPECT_EQ(TDeviceRoad::ImageChanges(image, line->PanelLine->Panel.Image()), "");
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// Wendal user 21 is on the panel by its code alone: one with a code goes to
// the panel and comes back; one without (as a file may hold him) is named by
// nothing, since the window offers him no code editor and no deletion, and
// the write leaves him off the panel: the next read shows no user 21.
TEST_F(UserCodesOnThePanel, WendalUser21IsOnThePanelOnlyWithACode)
{
    for (const std::string code : {"246802", ""}) {
        SCOPED_TRACE("code \"" + code + "\"");
        Pane = NewPane(kWendal.Type);
        SetCode(*Pane, UserMade(*Pane, kWendal, TVfhWendalUser::Last), code);
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
        const std::vector<std::uint8_t> image = ImageOf(*Pane);
        DeviceRoadFixture::Drop(Pane);

        TDevicePaneDescriptor entry;
        ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(kWendal.Type, entry));
        std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
        line->PanelLine->Panel.SetImage(image);
        Pane = NewPane(kWendal.Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        EXPECT_EQ(CodeOf(*Pane, kWendal, TVfhWendalUser::Last), code.empty() ? "(no user)" : "******");
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }
}

// An Elvost administrator or engineer without a code on the panel shows an
// empty code, as the other families' special users do, and one with a code
// shows it hidden: a road can tell a code that reached the panel from one
// that did not.
TEST_F(UserCodesOnThePanel, AnElvostSpecialUserShowsACodeOnlyWhereThePanelHoldsOne)
{
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(kElvost, [&](TVfhSoCaDevicePane& pane) {
        SetCode(pane, UserOf(pane, kElvost, TVfhElvostTraits::Admin), "");
        SetCode(pane, UserOf(pane, kElvost, TVfhElvostTraits::Engineer), "246802");
        EXPECT_EQ(TRandomPaneConfiguration::Messages(pane), "");
        return ImageOf(pane);
    });
    EXPECT_EQ(Occurrences(line->PanelLine->Panel.Image(), kHeld), 1u);
    Pane = NewPane(kElvost.Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    EXPECT_EQ(CodeOf(*Pane, kElvost, TVfhElvostTraits::Admin), "");
    EXPECT_EQ(CodeOf(*Pane, kElvost, TVfhElvostTraits::Engineer), "******");
    EXPECT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
    // Written back unchanged, the panel keeps the engineer's code and no administrator's.
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    EXPECT_EQ(Occurrences(line->PanelLine->Panel.Image(), kHeld), 1u);
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// The users given codes per family: an ordinary user, the administrator, and
// a user the window opens no form for where the family has one.
struct TCarriedCodes {
    const TCodeFamily& Family;
    std::vector<std::int32_t> Users;
};
const TCarriedCodes kCarried[] = {
    {kCordane, {1, TVfhCordaneUser::Admin, TVfhCordaneUser::System}},
    {kFarrin, {1, VfhFarrin::Admin}},
    {kDelvan, {1, TVfhDelvanUser::Admin, TVfhDelvanUser::System}},
    {kWendal, {1, TVfhWendalUser::Admin, TVfhWendalUser::Remote}},
    {kAmbrel, {1, TVfhAmbrelUser::Admin, TVfhAmbrelUser::System}},
    {kElvost, {1, TVfhElvostTraits::Admin, TVfhElvostTraits::Engineer}},
};

// The roads over the families above, each family a test of its own so that
// they run side by side (the first of them starts a program for each).
class UserCodesOnThePanelOfFamily : public UserCodesOnThePanel,
                                    public ::testing::WithParamInterface<std::size_t> {
protected:
    static const TCarriedCodes& Carried() { return kCarried[GetParam()]; }
};
struct TCarriedName {
    std::string operator()(const ::testing::TestParamInfo<std::size_t>& info) const
    {
        return TOfferedTypeName()(::testing::TestParamInfo<std::uint16_t>(kCarried[info.param].Family.Type, info.index));
    }
};

// What a panel held and what a program saved of it, kept between runs.
void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Where the first day's run leaves the panel's memory and the file for the
// second day's.
constexpr const char* kDayTwoDir = "VEK_WRITE_BACK_DIR";

// A technician reads a site's panel and keeps the configuration as a file;
// on another day the program, started afresh (nothing of the read in its
// memory), opens the file, connects to the same panel and writes: the panel
// holds exactly what it held, the codes the screen showed only as set and
// every byte no editor shows. The second day is a process of its own.
TEST_P(UserCodesOnThePanelOfFamily, AFileSavedAfterAReadIsWrittenBackOverThePanelByAFreshProgram)
{
    const TCarriedCodes& c = Carried();
    SCOPED_TRACE("type " + std::to_string(c.Family.Type));
    Drop();
    std::unique_ptr<TDeviceRoadLine> line = LineWithCodes(c.Family, c.Users);
    const TVfcByteDynArray file = FileOfARead(c.Family, c.Users, *line);
    ASSERT_FALSE(file.empty()) << "the read pane saved nothing";
    const std::vector<std::uint8_t> before = line->PanelLine->Panel.Image();
    Steps().Unplug(line);

    TempDir day;
    WriteFile(day / "site.dlc", file);
    WriteFile(day / "panel.bin", before);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kDayTwoDir, QString::fromStdString(day.Path().string()));
    environment.insert("VEK_WRITE_BACK_TYPE", QString::number(c.Family.Type));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                  {"--gtest_also_run_disabled_tests", "--gtest_filter=UserCodesOnThePanel.DISABLED_WrittenBackOnAnotherDay"});
    ASSERT_TRUE(program.waitForFinished(180000)) << "the second day never ended: " << program.errorString().toStdString();
    const std::string output = program.readAll().toStdString();
    ASSERT_EQ(program.exitCode(), 0) << output;
    ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(TDeviceRoad::ImageChanges(before, ReadFile(day / "panel-after.bin")), "");
}

// The second day of the test above, run by it in a program of its own: the
// panel with the memory the first day left, the file opened in a fresh
// pane, connected and written.
TEST_F(UserCodesOnThePanel, DISABLED_WrittenBackOnAnotherDay)
{
    const char* dir = std::getenv(kDayTwoDir);
    const char* type = std::getenv("VEK_WRITE_BACK_TYPE");
    ASSERT_TRUE(dir && type) << "run by the test of the first day";
    const std::filesystem::path day(dir);
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(std::uint16_t(std::atoi(type)), entry));
    std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
    ASSERT_TRUE(line);
    line->PanelLine->Panel.SetImage(ReadFile(day / "panel.bin"));
    const std::vector<std::uint8_t> file = ReadFile(day / "site.dlc");
    Open(TVfcByteDynArray(file.begin(), file.end()));
    ASSERT_TRUE(Pane);
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    WriteFile(day / "panel-after.bin", line->PanelLine->Panel.Image());
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// The same file written to another panel of the type (another serial): the
// codes only the first panel knows cannot go with it. The technician is told
// which users' codes will be written blank (or which users removed, where
// the panel keeps them only with a code), "Нет" the default and nothing
// sent on it; "Да" writes, and a read of that panel shows those users
// without a code, or not at all.
TEST_P(UserCodesOnThePanelOfFamily, AFileWrittenToAnotherPanelNamesTheCodesItCannotCarry)
{
    const TSimulatedDevice::TSerial serial{1, 2, 3, 4, 5, 9};
    const TCarriedCodes& c = Carried();
    SCOPED_TRACE("type " + std::to_string(c.Family.Type));
    Drop();
    std::unique_ptr<TDeviceRoadLine> first = LineWithCodes(c.Family, c.Users);
    const TVfcByteDynArray file = FileOfARead(c.Family, c.Users, *first);
    Steps().Unplug(first);
    ASSERT_FALSE(file.empty());
    std::unique_ptr<TDeviceRoadLine> other = LineWithCodes(c.Family, c.Users, &serial);
    const std::vector<std::uint8_t> before = other->PanelLine->Panel.Image();

    Open(file);
    ASSERT_TRUE(Pane);
    ASSERT_EQ(Steps().Connect(*Pane, *other), "");
    Steps().Press(Pane->WriteAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return CodesQuestion() != nullptr; }, std::chrono::seconds(10)));
    TVfpDialogConfirmation* question = CodesQuestion();
    EXPECT_EQ(question->Buttons, vfpButtonsYesNo);
    EXPECT_EQ(question->DefaultButton, vfpDefaultNo);
    // The serial stays on one line with its label.
    EXPECT_NE(question->Message.find("серийный\u00A0№\u00A001:\u206002:\u206003:\u206004:\u206005:\u206009"),
              std::string::npos)
        << question->Message;
    EXPECT_EQ(question->Message.find(" »"), std::string::npos) << "a name padded: " << question->Message;
    const std::vector<std::int32_t> named = NamedUsers(question->Message);
    EXPECT_THAT(named, ::testing::IsSupersetOf(c.Users)) << question->Message;
    for (const char* intro : {"будут записаны пустыми: ", "поэтому будут удалены пользователи: "}) {
        const std::vector<std::int32_t> listed = ListedUsers(question->Message, intro);
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << question->Message;
    }

    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(question, vfpResultNo, nullptr));
    });
    Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(TDeviceRoad::Has(*Pane, TVfhSoCaDevicePane::StateBusy)) << "\"Нет\" starts nothing";
    EXPECT_EQ(TDeviceRoad::ImageChanges(before, other->PanelLine->Panel.Image()), "");

    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    Steps().Disconnect(*Pane);
    DeviceRoadFixture::Drop(Pane);
    Pane = NewPane(c.Family.Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *other), "");
    // A Wendal user is on the panel by his code alone: written blank, he is gone.
    for (std::int32_t id : c.Users)
        EXPECT_THAT(CodeOf(*Pane, c.Family, id), ::testing::AnyOf("", "(no user)")) << "user " << id << " on the other panel";
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(other);
}

INSTANTIATE_TEST_SUITE_P(Families, UserCodesOnThePanelOfFamily, ::testing::Range<std::size_t>(0, std::size(kCarried)),
                         TCarriedName());

} // namespace
} // namespace Vek::Testing
