// Refused values in the program's window (offscreen, or under Xvfb for the
// screenshots): a blank radio panel's settings page, each red value saying
// its reason (with the values allowed, as the strip says it) when the pointer
// rests on it and the strip leading to every reason; the code page row and
// what choosing another does; a renamed output's tab; the strip's order; an
// empty phone number in every family's lists; a mistyped server address.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QTabBar>
#include <QToolTip>

#include <algorithm>
#include <set>
#include <type_traits>
#include <vector>

#include "CaTesolin/TesolinImageFixture.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Native/Conventional/Application/Events.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Conventional/Application/AddressText.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

class RefusalsWindow : public PanelWindow {
protected:
    void LoadImage(TVfhSoCaDevicePane& pane, const std::vector<std::uint8_t>& image)
    {
        TVfhCaDeviceIONotifyValue value;
        value.Image = image;
        InPresentation([&] { pane.ControllerEvent(nullptr, vfhNotifyImage, value); });
    }
    // The card views of the window showing a value that fails its validation.
    std::vector<std::pair<TVprCardView*, TVprCardView::TValueAt>> RedValues()
    {
        std::vector<std::pair<TVprCardView*, TVprCardView::TValueAt>> red;
        // The card view has no meta-object of its own: found by its base.
        for (QAbstractScrollArea* area : Window->findChildren<QAbstractScrollArea*>()) {
            auto* card = dynamic_cast<TVprCardView*>(area);
            if (!card || !card->isVisible() || !card->DataModel()) continue;
            for (const auto& line : card->ValueLines())
                if (card->DataModel()->Invalid(line.Record, line.Column)) red.emplace_back(card, line);
        }
        return red;
    }
    QString Hover(TVprCardView* card, const TVprCardView::TValueAt& line)
    {
        QToolTip::hideText();
        QCoreApplication::processEvents();
        const QPoint at = line.Rect.center();
        QHelpEvent help(QEvent::ToolTip, at, card->viewport()->mapToGlobal(at));
        QApplication::sendEvent(card->viewport(), &help);
        QCoreApplication::processEvents();
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // The attribute set through its setter, as its editor sets it, and the
    // window given its turn to show what follows.
    static void SetValue(TVfcStorageAbstractClient& client, TObject* instance, const char* attribute,
                         const TVfcDataContainer& value)
    {
        VfcInTransaction(client, [&] {
            client.Catalogue().GetMetadata(instance)->GetAttributeByName(attribute)->SetValue(&client, instance, value);
        });
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    static std::string PaneValidationText(TVfhSoCaDevicePane& pane)
    {
        auto* strip = dynamic_cast<TVpsStaticText*>(pane.SecondControl());
        return strip ? strip->Model()->Text : std::string();
    }
    void ClickStripLine(TVfhSoCaDevicePane& pane, std::int32_t line)
    {
        auto* strip = dynamic_cast<TVpsStaticText*>(pane.SecondControl());
        ASSERT_NE(strip, nullptr);
        Window->Application()->PostEvent(std::make_unique<TVfpStaticTextClickEvent>(strip->Model(), line));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
};

// A blank Tesolin: its settings page shows many red values; each says its
// reason under the pointer, and the strip's last line turns to the reasons
// it does not show at once.
TEST_F(RefusalsWindow, ABlankPanelsRedValuesSayTheirReasonsAndTheStripReachesEveryOne)
{
    TVfhSoCaDevicePane& pane = NewPane(TVfhTesolinTraits::PanelTypeId);
    LoadImage(pane, std::vector<std::uint8_t>(VfhTesolinImage::ImageSize, 0xFF));
    ASSERT_GT(pane.ValidationMessages().size(), VfhValidationStripLines);
    ASSERT_NE(OpenPage(pane, 18), nullptr);
    Screenshot("blank-tesolin-settings");

    const auto red = RedValues();
    ASSERT_FALSE(red.empty());
    std::set<std::string> reasons;
    for (const auto& m : pane.ValidationMessages()) reasons.insert(m.Text);
    for (const auto& [card, line] : red) {
        const QString said = Hover(card, line);
        EXPECT_FALSE(said.isEmpty()) << "a red value without its reason";
        // The reason, and for a value out of bounds the values allowed.
        std::string reason = said.toStdString();
        if (const auto allowed = reason.find(", допустимо "); allowed != std::string::npos) reason.resize(allowed);
        EXPECT_TRUE(reasons.count(reason)) << said.toStdString();
    }
    Hover(red.front().first, red.front().second);
    Screenshot("blank-tesolin-red-value-tooltip");
    QToolTip::hideText();

    // The panel's erased name fields hold no names: no group is a row of
    // "я" (0xFF read in 1251), and one page of the strip is not the next.
    for (auto* group : pane.Client().GetInstances(TVfhTesolinGroup::StaticClassInfo()))
        EXPECT_EQ(static_cast<TVfhTesolinGroup*>(group)->Name, "") << static_cast<TVfhTesolinGroup*>(group)->Id;
    const std::string firstPage = PaneValidationText(pane);
    EXPECT_EQ(firstPage.find("яяя"), std::string::npos) << firstPage;
    const std::string first = pane.ShownMoreLine();
    EXPECT_EQ(first.rfind("Ещё ", 0), 0u) << first;
    ClickStripLine(pane, static_cast<std::int32_t>(pane.ShownMessages().size()));
    EXPECT_NE(pane.ShownMoreLine(), first) << "the strip turned to the next messages";
    const auto linesOf = [](const std::string& text) { return text.substr(0, text.rfind("\n\r")); };
    EXPECT_NE(linesOf(PaneValidationText(pane)), linesOf(firstPage)) << "the next page reads as the first";
    Screenshot("blank-tesolin-strip-next");
}

// A red value's tooltip says what the strip says of it: out of bounds, with
// the values its field allows.
TEST_F(RefusalsWindow, ARedValuesTooltipGivesTheRangeTheStripGives)
{
    TVfhSoCaDevicePane& pane = NewPane(TVfhTesolinTraits::PanelTypeId);
    TVpsForm* settings = OpenPage(pane, 18);
    ASSERT_NE(settings, nullptr);
    TVfcStorageAbstractClient& client = *settings->Application()->DomainClient();
    auto* panel = static_cast<TVfhTesolin*>(settings->Instance());
    // Beyond the 250 s the panel keeps; set as a file would hold it.
    VfcInTransaction(client, [&] {
        panel->KeyboardAlarmSoundDuration = MakeDuration(300, TVfcDurationUnits::Seconds);
        client.UpdateInstance(panel);
    });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const auto red = RedValues();
    ASSERT_EQ(red.size(), 1u);
    const std::string said = Hover(red.front().first, red.front().second).toStdString();
    Screenshot("tesolin-out-of-bounds-tooltip");
    QToolTip::hideText();
    EXPECT_EQ(said.rfind(std::string(SVfcEditorValueOutOfBounds) + ", допустимо от ", 0), 0u) << said;
    EXPECT_NE(PaneValidationText(pane).find(" — " + said), std::string::npos) << PaneValidationText(pane);
}

// A server address of digits and dots that makes no address is called
// mistyped, under the pointer as in the strip.
TEST_F(RefusalsWindow, AMistypedServerAddressIsCalledMalformed)
{
    TVfhSoCaDevicePane& pane = NewPane(TVfhQuendralTraits::PanelTypeId);
    TVpsForm* communication = OpenPage(pane, 16);
    ASSERT_NE(communication, nullptr);
    TVfcStorageAbstractClient& client = *communication->Application()->DomainClient();
    auto* panel = static_cast<TVfhQuendral*>(communication->Instance());
    ASSERT_NE(panel, nullptr);
    SetValue(client, panel->CommunicatorGsm->Sim1, "Server1Address", TVfcDataAccessorString::FromValue("1.2.3.256"));
    const auto red = RedValues();
    ASSERT_EQ(red.size(), 1u);
    const QString said = Hover(red.front().first, red.front().second);
    Screenshot("quendral-malformed-address");
    QToolTip::hideText();
    EXPECT_EQ(said.toStdString(), SVfhAddressMalformed);
    EXPECT_NE(PaneValidationText(pane).find("1.2.3.256 — Неверный формат адреса"), std::string::npos)
        << PaneValidationText(pane);
}

// The strip lists the objects of a kind by their numbers, whatever order
// their refusals came in.
TEST_F(RefusalsWindow, TheStripListsTheObjectsOfAKindByNumber)
{
    TVfhSoCaDevicePane& pane = NewPane(TVfhTesolinTraits::PanelTypeId);
    const auto refuse = [&](std::int32_t id) {
        auto* output = ById<TVfhTesolinOutput>(pane, id);
        ASSERT_NE(output, nullptr);
        VfcInTransaction(pane.Client(), [&] {
            output->Duration = MakeDuration(300, TVfcDurationUnits::Seconds);
            pane.Client().UpdateInstance(output);
        });
    };
    // One at a time, then two in one change.
    refuse(3);
    refuse(1);
    VfcInTransaction(pane.Client(), [&] {
        for (std::int32_t id : {4, 2}) {
            auto* output = ById<TVfhTesolinOutput>(pane, id);
            if (!output) continue;
            output->Duration = MakeDuration(300, TVfcDurationUnits::Seconds);
            pane.Client().UpdateInstance(output);
        }
    });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::vector<std::int32_t> listed;
    for (const auto& m : pane.ValidationMessages())
        if (m.Instance && m.Instance->InheritsFrom(TVfhTesolinOutput::StaticClassInfo()))
            listed.push_back(static_cast<TVfhTesolinOutput*>(m.Instance)->Id);
    ASSERT_GE(listed.size(), 3u);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << ::testing::PrintToString(listed);
    Screenshot("tesolin-strip-outputs-in-order");
}

// A number added to any family's list and left without digits is named
// under its field, in the words Farrin's lists use: the panel keeps no
// record without a number, so written as it is it would be gone unsaid.
// A new number of the list's class on the device, as the list's add tool
// makes it: numbered after the others, without digits.
using TAddNumber = TVfhNativeDevicePhoneNumber* (*)(TVfcStorageAbstractClient&, std::int32_t, TVfhNativeDevice*);
template <class T>
TVfhNativeDevicePhoneNumber* AddNumber(TVfcStorageAbstractClient& client, std::int32_t id, TVfhNativeDevice* device)
{
    if constexpr (std::is_constructible_v<T, TVfcStorageAbstractClient*, TVfhNativeDevice*, std::int32_t>)
        return client.AddInstance(TVfhNativeDeviceItem::Create<T>(&client, device, id));
    else
        return client.AddInstance(TVfhNativeDeviceItem::Create<T>(&client, id, device));
}
struct TNumberList {
    const ClassInfo* Class;
    TAddNumber Add;
};
template <class... T>
std::vector<TNumberList> NumberLists()
{
    return {{&T::StaticClassInfo(), &AddNumber<T>}...};
}

TEST_F(RefusalsWindow, AnEmptyNumberInEveryFamilysListsIsNamed)
{
    const struct {
        std::uint16_t Type;
        std::vector<TNumberList> Lists;
    } families[] = {
        {TVfhQuendralTraits::PanelTypeId, NumberLists<TVfhQuendralPhoneNumberGsm, TVfhQuendralPhoneNumberCallback>()},
        {81, NumberLists<TVfhFarrinPhoneNumberGsm, TVfhFarrinPhoneNumberSms, TVfhFarrinPhoneNumberCallback>()},
        {TVfhCordaneTraits::PanelTypeId, NumberLists<TVfhCordanePhoneNumberGsm, TVfhCordanePhoneNumberSms,
                                                     TVfhCordanePhoneNumberCallback, TVfhCordanePhoneNumberLine>()},
        {TVfhDelvanTraits::PanelTypeId,
         NumberLists<TVfhDelvanPhoneNumberGsm, TVfhDelvanPhoneNumberSms, TVfhDelvanPhoneNumberCallback>()},
        {TVfhAmbrelTraits::PanelTypeId,
         NumberLists<TVfhAmbrelPhoneNumberGsm, TVfhAmbrelPhoneNumberSms, TVfhAmbrelPhoneNumberCallback>()},
        {TVfhWendalTraits::PanelTypeId, NumberLists<TVfhWendalPhoneNumberGsm>()},
        {TVfhElvostTraits::PanelTypeId,
         NumberLists<TVfhElvostPhoneNumberGsm, TVfhElvostPhoneNumberCallback, TVfhElvostPhoneNumberLine>()},
        {TVfhTesolinTraits::PanelTypeId, NumberLists<TVfhTesolinPhoneNumberGsm, TVfhTesolinPhoneNumberCallback>()},
        {TVfhFennikTraits::PanelTypeId, NumberLists<TVfhFennikPhoneNumberGsm, TVfhFennikPhoneNumberCallback>()},
        {TVfhGravetTraits::PanelTypeId, NumberLists<TVfhGravetPhoneNumberGsm, TVfhGravetPhoneNumberCallback>()},
    };
    for (const auto& family : families) {
        TVfhSoCaDevicePane& pane = NewPane(family.Type);
        TVfcStorageAbstractClient& client = pane.Client();
        for (const TNumberList& list : family.Lists) {
            SCOPED_TRACE(std::to_string(family.Type) + " " + list.Class->Name());
            std::int32_t id = 1;
            for (TObject* o : client.GetInstances(*list.Class))
                id = std::max(id, static_cast<TVfhNativeDevicePhoneNumber*>(o)->Id + 1);
            TVfhNativeDevicePhoneNumber* number =
                VfcInTransaction(client, [&] { return list.Add(client, id, pane.Device()); });
            for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
            std::vector<std::string> said;
            for (const auto& m : pane.ValidationMessages())
                if (m.Instance == number && m.Attribute && m.Attribute->Name() == "Number") said.push_back(m.Text);
            EXPECT_EQ(said, std::vector<std::string>{SVfhPhoneNumberMissing});
            // Nothing else is said of the new row.
            for (const auto& m : pane.ValidationMessages()) {
                if (m.Instance == number) {
                    EXPECT_EQ(m.Attribute->Name(), "Number") << m.Text;
                }
            }
            EXPECT_NE(PaneValidationText(pane).find(std::string(": ") + SVfhPhoneNumberMissing), std::string::npos)
                << PaneValidationText(pane);
            if (family.Type == TVfhQuendralTraits::PanelTypeId && list.Class == family.Lists.front().Class)
                Screenshot("quendral-empty-number-strip");
            VfcInTransaction(client, [&] { client.DeleteInstance(number); });
        }
    }
}

// The code page row on a new Tesolin's settings; choosing Western European
// says once which of the new panel's Cyrillic names it cannot hold.
TEST_F(RefusalsWindow, TheCodePageIsChosenOnTheSettingsAndTheNamesItCannotHoldSaySo)
{
    TVfhSoCaDevicePane& pane = NewPane(TVfhTesolinTraits::PanelTypeId);
    TVpsForm* settings = OpenPage(pane, 18);
    ASSERT_NE(settings, nullptr);
    Screenshot("tesolin-settings-code-page");
    const std::size_t before = pane.ValidationMessages().size();
    SetValue(pane.Client(), pane.Device(), "CodePage", TVfcDataAccessorOrdinal32S::FromValue(2));
    ASSERT_EQ(pane.ValidationMessages().size(), before + 1) << PaneValidationText(pane);
    EXPECT_NE(PaneValidationText(pane).find("\"Выход 1\""), std::string::npos) << PaneValidationText(pane);
    // The field named as the card names it.
    EXPECT_NE(PaneValidationText(pane).find(std::string(", ") + VfhCodePageRowCaption + ": "), std::string::npos)
        << PaneValidationText(pane);
    Screenshot("tesolin-code-page-1252");
}

// A panel's account out of bounds: the strip names the field as the red line
// of the settings card names it ("Пультовой номер (аккаунт)" on most cards,
// the model's "Аккаунт" where a card keeps it), for every family whose pane
// has that card.
TEST_F(RefusalsWindow, TheStripNamesARefusedAccountAsTheSettingsCardDoes)
{
    std::vector<std::uint16_t> types;
    for (auto& a : Window->MainForm()->CreateActions()) types.push_back(a->Descriptor().Descriptor->GetTypeId());
    int checked = 0;
    int renamed = 0;
    for (const std::uint16_t type : types) {
        SCOPED_TRACE(type);
        TVfhSoCaDevicePane& pane = NewPane(type);
        if (!pane.FolderTree() || !OpenPage(pane, 18)) continue;
        SetValue(pane.Client(), pane.Device(), "Account", TVfcDataAccessorOrdinal32S::FromValue(0xFFFF));
        QString card;
        for (const auto& [view, line] : RedValues()) card = view->DataModel()->Column(line.Column).Caption;
        ASSERT_FALSE(card.isEmpty()) << "no red line on the settings card";
        auto* strip = dynamic_cast<TVpsStaticText*>(pane.SecondControl());
        ASSERT_NE(strip, nullptr);
        const QString text = QString::fromStdString(strip->Model()->Text);
        EXPECT_TRUE(text.contains(", " + card + ": FFFF — ")) << text.toStdString() << " / " << card.toStdString();
        if (card == QStringLiteral("Пультовой номер (аккаунт)") && renamed++ == 0)
            Screenshot(QStringLiteral("account-refused-strip"));
        ++checked;
    }
    EXPECT_GE(checked, 8);
    // Most cards name the account line otherwise than the model does.
    EXPECT_GE(renamed, 5);
}

// An output renamed in its form: its tab says the new name.
TEST_F(RefusalsWindow, ARenamedOutputsTabSaysItsNewName)
{
    TVfhSoCaDevicePane& pane = NewPane(TVfhTesolinTraits::PanelTypeId);
    auto* output = ById<TVfhTesolinOutput>(pane, 2);
    ASSERT_NE(output, nullptr);
    TVpsForm* form = nullptr;
    InPresentation([&] { form = pane.GetFormManager()->OpenFormFor(output); });
    ASSERT_NE(form, nullptr);
    SetValue(*form->Application()->DomainClient(), form->Instance(), "Name",
             TVfcDataAccessorString::FromValue("Сирена на фасаде"));
    bool shown = false;
    for (QTabBar* tabs : Window->findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).contains(QStringLiteral("Сирена на фасаде")) ||
                tabs->tabToolTip(i).contains(QStringLiteral("Сирена на фасаде")))
                shown = true;
    EXPECT_TRUE(shown) << "the tab keeps the old name";
    Screenshot("tesolin-output-renamed-tab");
}

} // namespace
} // namespace Vek::Testing
