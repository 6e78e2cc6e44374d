#pragma once
#include <QString>

#include <cstdint>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

class QLineEdit;
class QToolButton;

namespace Vek {

class TVprTimeGrid;

// What the schedule's edit fields accept: a start from 00:00 to 23:59, an end
// from 00:01 to 24:00 (00:00 would be an empty day).
inline constexpr const char* VprScheduleStartMask = "(([0-1][0-9])|([2][0-3])):([0-5][0-9])";
inline constexpr const char* VprScheduleEndMask =
    "(00:((0[1-9])|([1-5][0-9])))|(((0[1-9])|(1[0-9])|(2[0-3])):[0-5][0-9])|24:00";

// Two-digit hours and minutes of a time of day; an end at 00:00 reads "24:00".
QString FormatScheduleStart(double time);
QString FormatScheduleEnd(double time);
// The time of day of the start field's text; false when it is none.
bool ParseScheduleStart(const QString& text, double& time);
// The end field: "hh:nn", with 24 standing for the end of the day.
bool ParseScheduleEnd(const QString& text, double& time);

// The caption of line `index`: weekday names from Monday on for schedule type
// 0, numbers from 1 for any other.
QString ScheduleLineCaption(uint8_t scheduleType, int index);

// Puts the bars of a model interval on the grid. Start and finish carry the
// line in their whole part and the time of day in their fraction; an interval
// may run over several lines, and may end at 0:00 of the line after its last.
// Intervals outside the grid's lines are left out.
void PlaceScheduleInterval(TVprTimeGrid& grid, double start, double finish, const void* model);

class TVfpSchedule;
class TVfpScheduleInterval;
class TVprToolBar;

// Shows a model schedule on a time grid; unless the schedule was read-only
// when it was shown, a tool bar with "Выделить" and "Снять выделение" and the
// selection's start and end fields posts area edits back to the server.
class TVprScheduleRenderer : public TVprAbstractRenderer {
public:
    TVprScheduleRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);

    TVfpSchedule* Schedule() const;
    TVprTimeGrid* Grid() const noexcept { return FGrid; }
    // Nil for a read-only schedule.
    TVprToolBar* ToolBar() const noexcept { return FToolBar; }
    QToolButton* SelectButton() const noexcept { return FSelect; }
    QToolButton* DeselectButton() const noexcept { return FDeselect; }
    QLineEdit* StartEdit() const noexcept { return FStartEdit; }
    QLineEdit* EndEdit() const noexcept { return FEndEdit; }

    int GetPreferredHeight() const override;
    void Release() override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    void Rebuild();
    void Place(const TVfpScheduleInterval& interval);
    void SelectionChanged();
    void StartEdited(const QString& text);
    void EndEdited(const QString& text);
    void Pressed(std::uint8_t action);
    void OnIntervalCreated(TObject* sender, const TVfcNotification& notification);
    void OnIntervalChanged(TObject* sender, const TVfcNotification& notification);
    void OnIntervalDestroyed(TObject* sender, const TVfcNotification& notification);

    bool FReadOnly = false;
    TVprTimeGrid* FGrid = nullptr;
    TVprToolBar* FToolBar = nullptr;
    QToolButton* FSelect = nullptr;
    QToolButton* FDeselect = nullptr;
    QLineEdit* FStartEdit = nullptr;
    QLineEdit* FEndEdit = nullptr;
    TVfcSubscription FCreated;
    TVfcSubscription FChanged;
    TVfcSubscription FDestroyed;
};

} // namespace Vek
