/*
 * Shows either a text label or a progress bar inside one status bar panel. A panel starts with the
 * label, and the first progress value replaces it with the bar for good.
 */
#include "Frameworks/PresentationRendering/Qt/StatusPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

namespace Vek {

TVprStatusPanel::TVprStatusPanel(QWidget* parent) : QFrame(parent), FLabel(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(FLabel);
}

TVprStatusPanel* TVprStatusPanel::Insert(QStatusBar* bar, int order, bool rightSnap)
{
    auto* panel = new TVprStatusPanel(bar);
    // A permanent widget goes to the right end, where order is not used; a negative order
    // otherwise means the first place.
    if (rightSnap)
        bar->addPermanentWidget(panel);
    else
        bar->insertWidget(order < 0 ? 0 : order, panel);
    panel->show();
    return panel;
}

void TVprStatusPanel::ShowText(const QString& text)
{
    FLabel->setText(text);
}

void TVprStatusPanel::ShowProgress(int position)
{
    if (!FProgress) {
        // Made once: the panel then keeps the bar's fixed width.
        FProgress = new QProgressBar(this);
        FProgress->setRange(0, 100);
        FProgress->setTextVisible(false);
        FProgress->setFixedWidth(ProgressWidth);
        FLabel->hide();
        layout()->setContentsMargins(0, 0, 0, 0);
        layout()->addWidget(FProgress);
        setFixedWidth(ProgressWidth);
    }
    // QProgressBar ignores values outside its range, so 120 is shown as 100 rather than leaving
    // the old position.
    FProgress->setValue(std::clamp(position, FProgress->minimum(), FProgress->maximum()));
}

} // namespace Vek
