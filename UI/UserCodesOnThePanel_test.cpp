// What the panel holds of its users' codes, as the technician sees and
// settles it on the panel road: the pane's own read and write jobs to the
// project's simulated panel on a pseudo-terminal.
//
// - A code held by a user the window gives no form (the remote and the
//   system user, set at a keypad or by another program) shows in the user
//   list, and the list's code tool clears it: the write leaves it off.
// - A user the panel holds without a code is named so, with what settles it.
// - An Elvost administrator or engineer without a code reads back without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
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
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/DeviceRoadFixture_test.h"

namespace Vek::Testing {
namespace {

// A family's users and how one is made where the panel has none.
struct TCodeFamily {
    std::uint16_t Type;
    const ClassInfo& UserClass;
    TObject* (*NewUser)(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id);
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

const TCodeFamily kCordane{TVfhCordaneTraits::PanelTypeId, TVfhCordaneUser::StaticClassInfo(),
                           &NewPanelUser<TVfhCordaneUser>};
const TCodeFamily kDelvan{TVfhDelvanTraits::PanelTypeId, TVfhDelvanUser::StaticClassInfo(),
                          &NewPanelUser<TVfhDelvanUser>};
const TCodeFamily kAmbrel{TVfhAmbrelTraits::PanelTypeId, TVfhAmbrelUser::StaticClassInfo(),
                          &NewPanelUser<TVfhAmbrelUser>};
const TCodeFamily kElvost{TVfhElvostTraits::PanelTypeId, TVfhElvostUser::StaticClassInfo(),
                          &NewPanelUser<TVfhElvostUser>};
const TCodeFamily kWendal{TVfhWendalTraits::PanelTypeId, TVfhWendalUser::StaticClassInfo(), &NewWendalUser};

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

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Other;
};

// The panel holds the code 24 68 02 for a user the window opens no form for
// (set at a keypad or by another program). A pane reads it: the user list
// shows the user holding a code, and the list's code tool, offered for that
// user, clears it; the write leaves the code off the panel, and the next
// read shows the user without one. An ordinary user's code is offered
// nothing (deleting the user revokes it).
TEST_F(UserCodesOnThePanel, ACodeOfAUserWithoutAFormIsShownAndClearedFromTheList)
{
    const struct {
        const TCodeFamily& Family;
        std::int32_t Id;
    } cases[] = {
        {kCordane, TVfhCordaneUser::Remote}, {kCordane, TVfhCordaneUser::System},
        {kDelvan, TVfhDelvanUser::Remote},   {kDelvan, TVfhDelvanUser::System},
        {kAmbrel, TVfhAmbrelUser::System},   {kWendal, TVfhWendalUser::Remote},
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
        EXPECT_EQ(ListedCode(*Pane, user), "******");
        TVfhSoUserCodeTools* tools = CodeTools(*Pane);
        ASSERT_NE(tools, nullptr);
        EXPECT_FALSE(tools->GetHidden());
        EXPECT_EQ(tools->ClearButton()->Button()->Caption, "Очистить PIN код");

        // An ordinary user holding a code: nothing to clear from the list.
        TObject* ordinary = UserOf(*Pane, c.Family, 1);
        ASSERT_NE(ordinary, nullptr);
        EXPECT_EQ(ListedCode(*Pane, ordinary), "******");
        VfcInTransaction(Server, [&] { Pane->UnitList()->SelectInstance(ordinary); });
        EXPECT_TRUE(tools->ClearButton()->GetDisabled());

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
        EXPECT_EQ(CodeOf(*Pane, c.Family, 1), "******");
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }
}

// A user the panel holds without a code keeps the write back, and the message
// says so and what settles it, never a bare empty field: an ordinary user in
// use whose code bytes are blank (the shared wired families, Elvost), and a
// Wendal user the panel does not hold, which the read keeps.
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
        const std::string messages = Texts(*Pane);
        EXPECT_NE(messages.find(SVfhUserCodeMissing), std::string::npos) << messages;
        EXPECT_EQ(messages.find(SVfcEditorValueEmpty), std::string::npos) << messages;
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }

    // Wendal: a user of the configuration the panel does not hold stays, without a code.
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(kWendal, [&](TVfhSoCaDevicePane& pane) { return ImageOf(pane); });
    Pane = NewPane(kWendal.Type);
    SetCode(*Pane, UserMade(*Pane, kWendal, 5), "482916");
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    EXPECT_EQ(CodeOf(*Pane, kWendal, 5), "");
    const std::string messages = Texts(*Pane);
    EXPECT_NE(messages.find(SVfhUserCodeMissing), std::string::npos) << messages;
    EXPECT_EQ(messages.find(SVfcEditorValueEmpty), std::string::npos) << messages;
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// Wendal user 21 is on the panel by its code alone: one without a code would
// be written blank and be missing from the next read, so it is refused as an
// ordinary user is; one with a code goes to the panel and comes back.
TEST_F(UserCodesOnThePanel, WendalUser21IsKeptOnlyWithACode)
{
    Pane = NewPane(kWendal.Type);
    TObject* last = UserMade(*Pane, kWendal, TVfhWendalUser::Last);
    EXPECT_EQ(CodeOf(*Pane, kWendal, TVfhWendalUser::Last), "");
    EXPECT_NE(Texts(*Pane).find(SVfhUserCodeMissing), std::string::npos) << Texts(*Pane);
    SetCode(*Pane, last, "246802");
    EXPECT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
    const std::vector<std::uint8_t> image = ImageOf(*Pane);
    DeviceRoadFixture::Drop(Pane);

    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(kWendal.Type, entry));
    std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
    line->PanelLine->Panel.SetImage(image);
    Pane = NewPane(kWendal.Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    EXPECT_EQ(CodeOf(*Pane, kWendal, TVfhWendalUser::Last), "******");
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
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

} // namespace
} // namespace Vek::Testing
