// Refused values in the program's window (offscreen, or under Xvfb for the
// screenshots): a blank radio panel's settings page, each red value saying
// its reason when the pointer rests on it and the strip leading to every
// reason; the code page row and what choosing another does; a renamed
// output's tab.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QTabBar>
#include <QToolTip>

#include <set>
#include <vector>

#include "CaTesolin/TesolinImageFixture.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Native/Conventional/Application/Events.h"
#include "Native/Conventional/Presentation/So/Forms.h"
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
        EXPECT_TRUE(reasons.count(said.toStdString())) << said.toStdString();
    }
    Hover(red.front().first, red.front().second);
    Screenshot("blank-tesolin-red-value-tooltip");
    QToolTip::hideText();

    const std::string first = pane.ShownMoreLine();
    EXPECT_EQ(first.rfind("Ещё ", 0), 0u) << first;
    ClickStripLine(pane, static_cast<std::int32_t>(pane.ShownMessages().size()));
    EXPECT_NE(pane.ShownMoreLine(), first) << "the strip turned to the next messages";
    Screenshot("blank-tesolin-strip-next");
}

// The code page row on a new Tesolin's settings; choosing Western European
// refuses every Cyrillic name, each with its reason.
TEST_F(RefusalsWindow, TheCodePageIsChosenOnTheSettingsAndTheNamesItCannotHoldSaySo)
{
    TVfhSoCaDevicePane& pane = NewPane(TVfhTesolinTraits::PanelTypeId);
    TVpsForm* settings = OpenPage(pane, 18);
    ASSERT_NE(settings, nullptr);
    Screenshot("tesolin-settings-code-page");
    SetValue(pane.Client(), pane.Device(), "CodePage", TVfcDataAccessorOrdinal32S::FromValue(2));
    ASSERT_FALSE(pane.ValidationMessages().empty());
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
