#pragma once
// The program's window over a test serial-port scanner, offscreen, for the
// device families' window tests: a new configuration made from "Новый",
// screenshots where VEK_SCREENSHOT_DIR is set (look at them under Xvfb),
// and a check that every table column on view can be read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QLayout>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "Application/IOController.h"
#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/Ribbon.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Presentation/MainForm.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/Registration.h"
#include "UI/RibbonFits_test.h"

namespace Vek::Testing {

class PanelWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        VprBindMainThread();
        RegisterWorkbenchUI();
    }
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
        auto source = std::make_unique<TTestSerialPortSource>();
        Source = source.get();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::move(source));
        Window = std::make_unique<TVfhDelmaroUIMainForm>(std::vector<std::string>{}, Scanner.get());
        Window->resize(1280, 800);
        Window->show();
        ASSERT_TRUE(WaitUntil([&] { return Window->MainForm() != nullptr; }));
    }
    void TearDown() override
    {
        Window.reset();
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
    }
    template <class F>
    void InPresentation(F&& f)
    {
        VfcInTransaction(*Window->Client(), std::forward<F>(f));
        QCoreApplication::processEvents();
    }
    void Screenshot(const QString& name)
    {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        // On a real display the window is taken from the screen, with the
        // window manager's frame.
        if (QGuiApplication::platformName() != QLatin1String("offscreen") && QGuiApplication::primaryScreen()) {
            const QRect frame = Window->frameGeometry();
            QGuiApplication::primaryScreen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .save(QString::fromUtf8(dir) + "/" + name + ".png");
        } else
            Window->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    // Every table column on view is wide enough to be read: no sliver, and
    // where the window has room its whole caption.
    void ExpectReadableColumns(const QString& where, bool roomy)
    {
        for (auto* widget : Window->findChildren<QWidget*>()) {
            auto* view = dynamic_cast<TVprGridView*>(widget);
            if (!view || !view->isVisible() || !view->DataModel()) continue;
            auto* header = view->horizontalHeader();
            for (int c = 0; c < view->DataModel()->ColumnCount(); ++c) {
                if (view->isColumnHidden(c)) continue;
                const QString caption = view->DataModel()->Column(c).Caption;
                EXPECT_GE(header->sectionSize(c), 40) << where.toStdString() << ": " << caption.toStdString();
                if (roomy) {
                    EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(caption))
                        << where.toStdString() << ": " << caption.toStdString();
                }
            }
        }
    }
    // The drawn list on view with a cell that reads `shown`, and that cell's
    // row (list nil when none shows it).
    struct TShownRow {
        TVprGridView* List = nullptr;
        int Row = -1;
    };
    TShownRow RowShowing(const QString& shown) const
    {
        for (auto* view : Window->findChildren<TVprGridView*>()) {
            if (!view->isVisible() || !view->model()) continue;
            const QAbstractItemModel& model = *view->model();
            for (int r = 0; r < model.rowCount(); ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    if (model.index(r, c).data().toString() == shown) return {view, r};
        }
        return {};
    }
    // A button on view whose text holds `text` (nil: none).
    QAbstractButton* ButtonShowing(const QString& text) const
    {
        for (auto* button : Window->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text().contains(text)) return button;
        return nullptr;
    }
    // Every group of the ribbon on view fits a window `width` pixels wide
    // whole, without scrolling: no button or field cut off at the right.
    void ExpectRibbonFits(const QString& where, int width) { ExpectRibbonFitsWidth(*Window, where, width); }
    // The main form's create action of the device type (nil: not offered).
    TVfhDelmaroMainForm::TActionCreateDevice* CreateAction(std::uint16_t typeId)
    {
        for (auto& a : Window->MainForm()->CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == typeId) return a.get();
        return nullptr;
    }
    // A new configuration of the type, made as the user makes it; a pane
    // holding changes is let go without saving.
    // The pane's page of the kind, as its folder tree opens it.
    TVpsForm* OpenPage(TVfhSoCaDevicePane& pane, std::uint8_t kind)
    {
        InPresentation([&] { pane.FolderTree()->SelectKind(kind); });
        for (TVpsForm* form : pane.GetFormManager()->Forms())
            if (form->FormId() == kind) return form;
        return nullptr;
    }
    // Whether the form offers "Применить" to press.
    static bool ApplyOffered(TVpsForm* form)
    {
        return form->ApplyButton() && !form->ApplyButton()->GetHidden() && !form->ApplyButton()->Button()->Disabled;
    }
    TVfhSoCaDevicePane& NewPane(std::uint16_t typeId)
    {
        TVfhDelmaroMainForm& form = *Window->MainForm();
        TVpsAction* create = CreateAction(typeId);
        EXPECT_NE(create, nullptr);
        // Asked as the main form asks it: an edit not yet compared counts.
        TVfhSoCaDevicePane* previous = form.Pane();
        if (previous && previous->HoldsUnsavedWork())
            // Dropped unsaved: "Нет" to the save, or, where the work cannot
            // be saved, "OK" to going on without it.
            AnswerModal<QMessageBox>([](QMessageBox* box) {
                QAbstractButton* drop = box->button(QMessageBox::No);
                (drop ? drop : box->button(QMessageBox::Ok))->click();
            });
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(create->Model()));
        EXPECT_TRUE(WaitUntil([&] { return form.Pane() != nullptr && form.Pane() != previous; }));
        return *form.Pane();
    }
    // A new pane connected to the line, its read on connecting over; nil
    // (and a failure) when it does not get there.
    TVfhSoCaDevicePane* ConnectedPane(std::uint16_t typeId, std::uint32_t port)
    {
        TVfhSoCaDevicePane& pane = NewPane(typeId);
        InPresentation([&] { pane.ConnectSerial(port); });
        const bool connected = WaitUntil(
            [&] {
                const auto flags = pane.StateFlags();
                return (flags & TVfhSoCaDevicePane::StateConnected) && !(flags & TVfhSoCaDevicePane::StateBusy);
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(connected) << "the pane did not connect";
        return connected ? &pane : nullptr;
    }
    template <class T>
    static T* ById(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(T::StaticClassInfo()))
            if (static_cast<T*>(o)->Id == id) return static_cast<T*>(o);
        return nullptr;
    }

    QTemporaryDir Folder;
    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhDelmaroUIMainForm> Window;
};

} // namespace Vek::Testing
