#pragma once
// A command's road over a line that goes while the technician is asked, in
// the program's window (offscreen): the modal window a press opens (a
// question, a file dialog) is left open, the simulated device then stops
// answering, the pane hears its connection is lost, and only then is the
// first window answered. What the technician saw on the way is kept.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/SimulatedGildoran.h"

namespace Vek::Testing {

struct TLostLineSeen {
    std::string Question;  // the question's text (or the dialog's title) the line went under
    std::string Lost;      // the box that opened over it
    bool Answered = false; // the question answered after the loss
};

// The pictures of the moments that matter, taken while `live` holds.
using TLostLineScreenshot = std::function<void(const char* name)>;

// Starts the watch before the press. `lostBox`: the pane says the loss in a
// box over the question (answered "OK"), else the loss is heard from the
// pane's state alone (a busy pane's job tells it as its own). `live` false
// ends a chain still waiting (the test is over).
inline std::shared_ptr<TLostLineSeen> AnswerOnceTheLineWent(TVfhSoCaDevicePane& pane, TSimulatedGildoran& device,
                                                            bool lostBox, std::shared_ptr<bool> live,
                                                            TLostLineScreenshot screenshot,
                                                            std::function<void(QWidget*)> answer)
{
    auto seen = std::make_shared<TLostLineSeen>();
    auto step = std::make_shared<std::function<void(int)>>();
    auto first = std::make_shared<QPointer<QWidget>>();
    auto stage = std::make_shared<int>(0);
    *step = [=, &pane, &device](int left) {
        if (!*live) {
            *step = nullptr;
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        const bool connected = pane.StateFlags() & TVfhSoCaDevicePane::StateConnected;
        if (*stage == 0 && modal) {
            *first = modal;
            auto* box = qobject_cast<QMessageBox*>(modal);
            seen->Question = box ? box->text().toStdString() : modal->windowTitle().toStdString();
            screenshot("asked-before-the-line-went");
            device.Mode = TSimulatedGildoran::Fault::Silent;
            *stage = 1;
        } else if (*stage == 1 && lostBox && modal && modal != first->data() && !connected) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen->Lost = box->text().toStdString();
                screenshot("line-went-over-the-question");
                box->button(QMessageBox::Ok)->click();
                *stage = 2;
            }
        } else if (*stage == 1 && !lostBox && !connected) {
            screenshot("line-went-under-the-question");
            *stage = 2;
        } else if (*stage == 2 && modal && modal == first->data()) {
            seen->Answered = true;
            *stage = 3;
            answer(modal);
        }
        if (*stage == 3 || left <= 0) {
            *step = nullptr;
            return;
        }
        QTimer::singleShot(10, [step, left] { if (*step) (*step)(left - 1); });
    };
    QTimer::singleShot(0, [step] { if (*step) (*step)(6000); });
    return seen;
}

// The next message box's text, answered "OK"; empty until it came.
inline std::shared_ptr<std::string> ToldOverTheLostLine(std::shared_ptr<bool> live, TLostLineScreenshot screenshot)
{
    auto text = std::make_shared<std::string>();
    AnswerModal<QMessageBox>(
        [text, live, screenshot](QMessageBox* box) {
            *text = box->text().toStdString();
            if (*live) screenshot("nothing-sent");
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
            else box->reject();
        },
        6000);
    return text;
}

// Answers the question with the button.
inline void AnswerQuestion(QWidget* modal, QMessageBox::StandardButton button)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    box->button(button)->click();
}

inline constexpr const char* NothingSentOverALostLine = "Соединение с устройством потеряно: ничего не отправлено";

} // namespace Vek::Testing
