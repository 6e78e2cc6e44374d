// The main window as a user first sees it: title, a note, icons at the three
// sizes, status panels and a question. With VEK_SCREENSHOT_DIR set, the window
// and the question are saved there as PNG files to be looked at.
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Data/Variant.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/FormApplication.h"
#include "Frameworks/PresentationRendering/Renderers/Dialogs.h"
#include "Frameworks/PresentationRendering/Renderers/StaticText.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdlib>

namespace Vek {
namespace {

using Testing::AnswerModal;

QString ShotFolder()
{
    const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
    return dir && *dir ? QString::fromLocal8Bit(dir) : QString();
}

// Share of an icon's pixels that are neither clear nor solid: the blur that
// edges off the pixel grid leave.
double BlurredShare(const QPixmap& icon)
{
    const QImage image = icon.toImage();
    int partial = 0, inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            if (a == 0) continue;
            ++inked;
            if (a < 250) ++partial;
        }
    return inked ? double(partial) / inked : 1.0;
}

class VprLookTest : public Testing::RenderingFixture {
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        VprApplyApplicationLook();
        VprRegisterRenderers();
    }
};

TEST_F(VprLookTest, TheMainWindowWithANoteIconsAndStatusPanels)
{
    auto note = std::make_unique<TVfpStaticText>();
    note->Text = "Конфигурация прочитана из устройства.\n\rПроверьте настройки зон перед записью.";
    note->TextType = TVfpStaticText::Information;
    TVfpStaticText* stored = Add(std::move(note));
    AddForm("Delmaro — конфигуратор охранных устройств", stored);

    // A sheet of icons at 16, 24 and 32 pixels under the note.
    QWidget* host = App->ApplicationRenderer()->ClientControl();
    auto* sheet = new QWidget(host);
    auto* grid = new QGridLayout(sheet);
    const char* ids[] = {"Vek.Hardware.Presentation.Action.Read", "Vek.Hardware.Presentation.Action.Write",
                         "Vek.Hardware.Presentation.Action.Save", "Vek.Hardware.Presentation.Common.Zones",
                         "Vek.Hardware.Application.State.Normal", "Vek.Hardware.Application.SignalLevel.Good",
                         "Vek.Hardware.Presentation.Common.Settings", "STATICTEXT.WARNING"};
    int column = 0;
    for (const char* id : ids) {
        for (int c = 0; c < VprIconSizeClassCount; ++c) {
            auto* label = new QLabel(sheet);
            const QPixmap* bitmap = TVprIconsManager::Instance()->GetBitmap(c, id);
            ASSERT_NE(bitmap, nullptr) << id;
            label->setPixmap(*bitmap);
            grid->addWidget(label, c, column);
        }
        ++column;
    }
    host->layout()->addWidget(sheet);
    static_cast<QVBoxLayout*>(host->layout())->addStretch();
    // Drawn on the pixel grid of 16 and 32 pixels, icons of straight lines
    // keep solid edges at those sizes (round ones cannot, and are not
    // measured; 24 pixels is three quarters of the grid and a little soft).
    for (const char* id : {"Vek.Hardware.Presentation.Action.Save", "Vek.Hardware.Presentation.Action.Read",
                           "Vek.Hardware.Presentation.Common.Zones", "Vek.Hardware.Application.SignalLevel.Good"})
        for (int c : {0, 2})
            EXPECT_LT(BlurredShare(*TVprIconsManager::Instance()->GetBitmap(c, id)), 0.2) << id << " " << c;

    auto status = [&](std::int32_t order, std::uint8_t view, bool right, TVfcVariant value) {
        auto item = std::make_unique<TVfpStatusItem>(order, view, right);
        TVfcDataContainer data;
        TVfcDataAccessor::ForKind(view == 1 ? vfcKindOrdinal32S : vfcKindString)->FromVariant(value, data);
        item->SetValue(data);
        Add(std::move(item));
    };
    status(0, 0, false, TVfcVariant::FromString("Соединение установлено"));
    status(1, 1, false, TVfcVariant::FromInteger(60));
    status(0, 0, true, TVfcVariant::FromString("ttyUSB0"));

    Window.resize(720, 320);
    Window.show();
    QCoreApplication::processEvents();
    const QImage shot = Window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The note's band is drawn in its colour behind the Russian text.
    EXPECT_EQ(Window.windowTitle(), QString("Delmaro — конфигуратор охранных устройств"));
    const QString folder = ShotFolder();
    if (!folder.isEmpty()) shot.save(QDir(folder).filePath("vek-main-window.png"));

    // And a question, as the program asks it.
    QImage question;
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
        QCoreApplication::processEvents();
        question = box->grab().toImage();
        box->close();
    });
    TVprDialogs::Instance()->Confirm({}, "Конфигурация не сохранена.\n\rХотите закрыть приложение без сохранения?", 1,
                                     2, 2);
    ASSERT_FALSE(question.isNull());
    if (!folder.isEmpty()) question.save(QDir(folder).filePath("vek-question.png"));

    // And the open dialog with the program's filters.
    QImage files;
    QString cancel;
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->resize(640, 400);
        QCoreApplication::processEvents();
        files = dialog->grab().toImage();
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
            if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) cancel = b->text();
        dialog->reject();
    });
    std::string name;
    int index = 1;
    TVprDialogs::Instance()->OpenFile(name, index,
                                      "Конфигурация (*.dlc)|*.dlc|Удаленная конфигурация (*.dlrc)|*.dlrc|Все файлы (*.*)|*.*");
    ASSERT_FALSE(files.isNull());
    EXPECT_EQ(cancel, QString("Отмена")) << "Qt's own dialogs speak Russian";
    if (!folder.isEmpty()) files.save(QDir(folder).filePath("vek-open-file.png"));

    // And the exit prompt.
    TVprFormClosePrompt prompt(&Window, true);
    prompt.show();
    QCoreApplication::processEvents();
    const QImage exit = prompt.grab().toImage();
    EXPECT_EQ(exit.size(), QSize(310, 108));
    if (!folder.isEmpty()) exit.save(QDir(folder).filePath("vek-exit-prompt.png"));
}

} // namespace
} // namespace Vek
