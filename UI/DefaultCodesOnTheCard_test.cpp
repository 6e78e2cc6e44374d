// The codes a new configuration gives the administrator and the engineer,
// seen on their card: its code field shows dots, and the write asks nothing
// of a code given where the panel held none (every factory panel), so the
// card itself says which code it is while the field holds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Conventional/Presentation/So/Forms.h"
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
#include "UI/DeviceRoadFixture_test.h"

namespace Vek::Testing {
namespace {

struct TDefaultCodeFamily {
    const char* Name;
    std::uint16_t Type;
    const ClassInfo* UserClass;
    std::int32_t Admin, Engineer;
    const char* EngineerCode;
    // A read shows a code as the panel holds it (the radio panels), not hidden.
    bool CodesRead = false;
    // The user list shows the codes (hidden); Elvost's and Farrin's show none.
    bool CodesListed = true;
};

const TDefaultCodeFamily kDefaultCodeFamilies[] = {
    {"Cordane", TVfhCordaneTraits::PanelTypeId, &TVfhCordaneUser::StaticClassInfo(), TVfhCordaneUser::Admin,
     TVfhCordaneUser::Engineer, "519364"},
    {"Delvan", TVfhDelvanTraits::PanelTypeId, &TVfhDelvanUser::StaticClassInfo(), TVfhDelvanUser::Admin,
     TVfhDelvanUser::Engineer, "640259"},
    {"Ambrel", TVfhAmbrelTraits::PanelTypeId, &TVfhAmbrelUser::StaticClassInfo(), TVfhAmbrelUser::Admin,
     TVfhAmbrelUser::Engineer, "316284"},
    {"Wendal", TVfhWendalTraits::PanelTypeId, &TVfhWendalUser::StaticClassInfo(), TVfhWendalUser::Admin,
     TVfhWendalUser::Engineer, "283016"},
    {"Elvost", TVfhElvostTraits::PanelTypeId, &TVfhElvostUser::StaticClassInfo(), TVfhElvostTraits::Admin,
     TVfhElvostTraits::Engineer, "470531", false, false},
    {"Farrin", VfhFarrin::TypeId, &TVfhFarrinUser::StaticClassInfo(), VfhFarrin::Admin, VfhFarrin::Engineer,
     "640259", false, false},
    {"Tesolin", TVfhTesolinTraits::PanelTypeId, &TVfhTesolinUser::StaticClassInfo(), TVfhTesolinUser::Admin,
     TVfhTesolinUser::Engineer, "719352", true},
    {"Fennik", TVfhFennikTraits::PanelTypeId, &TVfhFennikUser::StaticClassInfo(), TVfhFennikUser::Admin,
     TVfhFennikUser::Engineer, "640259", true},
    {"Gravet", TVfhGravetTraits::PanelTypeId, &TVfhGravetUser::StaticClassInfo(), TVfhGravetUser::Admin,
     TVfhGravetUser::Engineer, "640259", true},
};

struct TDefaultCodeFamilyName {
    std::string operator()(const ::testing::TestParamInfo<TDefaultCodeFamily>& info) const { return info.param.Name; }
};

class DefaultCodesOnTheCard : public DeviceRoadFixture, public ::testing::WithParamInterface<TDefaultCodeFamily> {
protected:
    void Drop() override { DeviceRoadFixture::Drop(Pane); }
    const TDefaultCodeFamily& F() const { return GetParam(); }

    TObject* UserOf(std::int32_t id) const
    {
        for (TObject* o : Pane->Client().GetInstances(*F().UserClass))
            if (auto* user = static_cast<TVfhNativeDeviceItem*>(o); user->Device == Pane->Device() && user->Id == id)
                return o;
        return nullptr;
    }
    void SetCode(std::int32_t id, const std::string& code)
    {
        TVfcStorageAbstractClient& client = Pane->Client();
        TObject* user = UserOf(id);
        ASSERT_NE(user, nullptr) << id;
        VfcInTransaction(client, [&] {
            client.Catalogue().GetMetadata(user)->GetAttributeByName("Code")->SetValue(
                &client, user, TVfcDataAccessorString::FromValue(code));
        });
    }
    // The user's card opened from the user list, as a click opens it, and
    // the hint of its code field; "(no card)" where none shows the code.
    std::string CodeHint(std::int32_t id)
    {
        TObject* user = UserOf(id);
        if (!user) return "(no user)";
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(14); });
        VfcInTransaction(Server, [&] { Pane->GetFormManager()->OpenFormFor(user); });
        TVpsForm* form = nullptr;
        if (!Pane->FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), form) || form->Instance() != user)
            return "(no card)";
        TVpsGridReport* report = static_cast<TVfhNativeSoForm*>(form)->Report();
        if (!report || report->Rows()->GetItems().empty()) return "(no card)";
        TVfpGridItemField* cell = CodeCell(*report, *static_cast<TVpsGridItem*>(report->Rows()->GetItems().front()));
        return cell ? cell->Hint : "(no code line)";
    }
    // The code's cell in a row of the grid; nil where it shows no code.
    static TVfpGridItemField* CodeCell(TVpsGrid& grid, TVpsGridItem& row)
    {
        for (TVpsItem* item : grid.Columns()->GetItems())
            if (auto* column = dynamic_cast<TVpsGridColumnExpression*>(item);
                column && column->Attribute() && column->Attribute()->Name() == "Code")
                return row.Cell(column->Column());
        return nullptr;
    }

    // The line the user's card shows while his code is the default one; ""
    // where it is hidden, "(no line)" where the card has none.
    std::string CodeLine(std::int32_t id)
    {
        TObject* user = UserOf(id);
        if (!user) return "(no user)";
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(14); });
        VfcInTransaction(Server, [&] { Pane->GetFormManager()->OpenFormFor(user); });
        TVpsForm* form = nullptr;
        if (!Pane->FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), form) || form->Instance() != user)
            return "(no card)";
        TVpsStaticText* line = static_cast<TVfhNativeSoForm*>(form)->DefaultCodeLine();
        if (!line) return "(no line)";
        return line->GetHidden() ? std::string() : line->Model()->Text;
    }

    // What the user list's code cell says of the user's code in place of
    // its dots; "(no row)" where the list does not show the user.
    std::string ListedCode(std::int32_t id)
    {
        TObject* user = UserOf(id);
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(14); });
        TVpsGrid* grid = Pane->UnitList() ? Pane->UnitList()->Grid() : nullptr;
        if (!user || !grid) return "(no list)";
        for (TVpsItem* item : grid->Rows()->GetItems()) {
            auto* row = static_cast<TVpsGridItem*>(item);
            if (row->Instance() != user) continue;
            TVfpGridItemField* cell = CodeCell(*grid, *row);
            return cell ? cell->Text : "(no code column)";
        }
        return "(no row)";
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

// The user list hides a code behind dots, but not a default one, which
// anyone may know: its cell says the code and that it is the default, for
// as long as the user holds it.
TEST_P(DefaultCodesOnTheCard, TheUserListShowsADefaultCodeAsWhatItIs)
{
    Pane = NewPane(F().Type);
    if (!F().CodesListed) {
        EXPECT_EQ(ListedCode(F().Admin), "(no code column)");
        return;
    }
    EXPECT_EQ(ListedCode(F().Admin), "905162 (по умолчанию)");
    EXPECT_EQ(ListedCode(F().Engineer), std::string(F().EngineerCode) + " (по умолчанию)");
    SetCode(F().Admin, "246813");
    EXPECT_EQ(ListedCode(F().Admin), "") << "a code of the technician's own is dots";
    SetCode(F().Admin, "905162");
    EXPECT_EQ(ListedCode(F().Admin), "905162 (по умолчанию)");
}

// A new configuration: the administrator's and the engineer's cards say
// their default codes. Changed, the administrator's card says nothing; typed
// back, it says so again. Read from a panel holding other codes for them
// (shown "******" by the wired panels, as they are by the radio ones), no
// card says a default.
TEST_P(DefaultCodesOnTheCard, TheCardNamesTheDefaultCodeWhileTheFieldHoldsIt)
{
    Pane = NewPane(F().Type);
    EXPECT_EQ(CodeHint(F().Admin), VfhDefaultCodeHint("905162"));
    EXPECT_EQ(CodeHint(F().Engineer), VfhDefaultCodeHint(F().EngineerCode));
    // Seen without a hover: a line on the card.
    EXPECT_EQ(CodeLine(F().Admin), VfhDefaultCodeHint("905162"));
    EXPECT_EQ(CodeLine(F().Engineer), VfhDefaultCodeHint(F().EngineerCode));

    SetCode(F().Admin, "246813");
    EXPECT_EQ(CodeHint(F().Admin), "") << "a changed code named as the default";
    EXPECT_EQ(CodeLine(F().Admin), "") << "a changed code named as the default";
    SetCode(F().Admin, "905162");
    EXPECT_EQ(CodeHint(F().Admin), VfhDefaultCodeHint("905162"));
    EXPECT_EQ(CodeLine(F().Admin), VfhDefaultCodeHint("905162"));

    // A panel whose administrator and engineer hold codes of their own.
    SetCode(F().Admin, "246813");
    SetCode(F().Engineer, "357924");
    if (F().Type == TVfhGravetTraits::PanelTypeId) GiveGroupsAnAccount<TVfhGravetGroup>(*Pane);
    const TVfcByteDynArray image = TPaneImage::Of(*Pane);
    DeviceRoadFixture::Drop(Pane);
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(F().Type, entry));
    std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
    ASSERT_TRUE(line);
    line->PanelLine->Panel.SetImage({image.begin(), image.end()});
    Pane = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    if (!F().CodesRead) {
        const TObject* admin = UserOf(F().Admin);
        ASSERT_NE(admin, nullptr);
        EXPECT_EQ(Pane->Client().Catalogue().GetMetadata(admin)->GetAttributeByName("Code")->ReadFor(
                      &Pane->Client(), const_cast<TObject*>(admin)).ToText(0),
                  "******");
    }
    EXPECT_EQ(CodeHint(F().Admin), "");
    EXPECT_EQ(CodeHint(F().Engineer), "");
    EXPECT_EQ(CodeLine(F().Admin), "");
    EXPECT_EQ(CodeLine(F().Engineer), "");
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// A new configuration edited and written to a factory panel: the status of
// the write names the default codes it left there. Once the administrator's
// is changed, only the engineer's is named.
TEST_P(DefaultCodesOnTheCard, AWriteThatLeavesTheDefaultCodesNamesThem)
{
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(F().Type, entry));
    std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
    ASSERT_TRUE(line);
    Pane = NewPane(F().Type);
    if (F().Type == TVfhGravetTraits::PanelTypeId) GiveGroupsAnAccount<TVfhGravetGroup>(*Pane);
    // Edited before connecting: connecting reads nothing over it.
    VfcInTransaction(Pane->Client(), [&] {
        Pane->Device()->Account = 0x1234;
        Pane->Client().UpdateInstance(Pane->Device());
    });
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    const std::string both = std::string("; коды по умолчанию: Админ. 905162, Инженер ") + F().EngineerCode +
                             ": смените их";
    EXPECT_EQ(Pane->StatusText().rfind("Настройки записаны в устройство", 0), 0u) << Pane->StatusText();
    EXPECT_NE(Pane->StatusText().find(both), std::string::npos) << Pane->StatusText();

    if (!(Pane->StateFlags() & TVfhSoCaDevicePane::StateConnected)) {
        ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    }
    SetCode(F().Admin, "246813");
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    const std::string engineer = std::string("; коды по умолчанию: Инженер ") + F().EngineerCode + ": смените их";
    EXPECT_NE(Pane->StatusText().find(engineer), std::string::npos) << Pane->StatusText();
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

INSTANTIATE_TEST_SUITE_P(Families, DefaultCodesOnTheCard, ::testing::ValuesIn(kDefaultCodeFamilies),
                         TDefaultCodeFamilyName());

} // namespace
} // namespace Vek::Testing
