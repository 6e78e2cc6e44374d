#pragma once
// For tests only: answers the next modal window in code, as a user would.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Vek::Testing {

// Waits (through the event loop the modal window runs) until a modal window
// of type T is up, then hands it to `answer`, which must close it. Gives up
// after `attempts` looks, 10 ms apart, so a dialog that never shows does not
// leave a timer behind for the next test.
template <class T>
void AnswerModal(std::function<void(T*)> answer, int attempts = 300)
{
    auto look = std::make_shared<std::function<void(int)>>();
    *look = [answer, look](int left) {
        if (auto* modal = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            answer(modal);
            *look = nullptr;
            return;
        }
        if (left <= 0) {
            *look = nullptr;
            return;
        }
        QTimer::singleShot(10, [look, left] { if (*look) (*look)(left - 1); });
    };
    QTimer::singleShot(0, [look, attempts] { if (*look) (*look)(attempts); });
}

} // namespace Vek::Testing
