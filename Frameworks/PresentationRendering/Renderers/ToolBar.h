#pragma once
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;

namespace Vek {

// Pixel metrics of the controls a tool bar renderer puts on its bars.
inline constexpr int ToolBarHeight = 28;
inline constexpr int ToolButtonHeight = 24;
inline constexpr int ToolTextWidth = 180;
inline constexpr int ToolComboWidth = 60;
inline constexpr int ToolSpinWidth = 60;
inline constexpr int ToolDateWidth = 130;
inline constexpr int ToolComboMaxWidth = 390;
inline constexpr int ToolComboDropDownRows = 28;

// A base width scaled by a tool editor's size: 0 unchanged, 1 doubled, 2
// halved, 3 quartered (integer division); other sizes leave it unchanged.
int ScaleToolWidth(int baseWidth, std::uint8_t size);

// Widens a tool-bar combo to its widest entry plus room for the arrow, never
// below its scaled width and never beyond ToolComboMaxWidth.
void FitToolCombo(QComboBox* combo, int scaledWidth);


class TVfpEditorLookupItem;
class TVfpToolBar;
class TVfpToolButton;
class TVfpToolButtonSaveAs;
class TVfpToolGroup;
class TVfpToolItem;
class TVfpToolSection;
class TVprPopupMenu;
class TVprToolBar;
class TVprToolItem;

// Shows a model tool bar: one bar per section, stacked in ascending Order, one
// item per model tool item hosting a button, text field, list, number or date
// field. Clicks come back as click events, values as changes of the model
// items; the export button writes its grid's export file itself.
class TVprToolBarRenderer : public TVprAbstractRenderer {
public:
    TVprToolBarRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    ~TVprToolBarRenderer() override;

    TVprToolBar* BarOf(const TVfpToolSection* section) const;
    TVprToolItem* ItemOf(const TVfpToolItem* item) const;
    // The open choice or export menu, nil when none.
    TVprPopupMenu* Popup() const { return FPopup.get(); }
    // Opens an exported file; replaced in tests.
    static std::function<void(const QString& path)> OpenFile;
    // The moment that names an export file; replaced in tests.
    static std::function<QDateTime()> Now;

    int GetPreferredHeight() const override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void PostponedUpdate() override;
    void Release() override;

private:
    void AddSection(TVfpToolSection* section);
    void AddItem(TVprToolBar* bar, TVfpToolItem* item, bool beginsGroup, bool placeLast);
    void ApplyItem(TVfpToolItem* item);
    void ApplyGroup(TVfpToolGroup* group);
    QWidget* MakeControl(TVfpToolItem* item, QWidget* existing);
    void ButtonClicked(TVfpToolItem* item);
    void ShowChoices(TVfpToolButton* button);
    void ChoiceMade(TVfpToolButton* button, int index);
    void ShowExportFormats(TVfpToolButtonSaveAs* button);
    void ExportChosen(TVfpToolButtonSaveAs* button, int format);
    void ValueEdited(TVfpToolItem* item);
    void FillCombo(TVfpToolItem* item);
    void ReleasePopup();

    void OnItemCreated(TObject* sender, const TVfcNotification& notification);
    void OnItemChanged(TObject* sender, const TVfcNotification& notification);
    void OnItemDestroyed(TObject* sender, const TVfcNotification& notification);
    void OnGroupChanged(TObject* sender, const TVfcNotification& notification);
    void OnSectionChanged(TObject* sender, const TVfcNotification& notification);

    TVfpToolBar* FToolBar;
    std::unique_ptr<TVprPopupMenu> FPopup;
    std::vector<TVfpEditorLookupItem*> FChoices;
    std::vector<TVfpToolSection*> FSections;
    TVfcSubscription FItemCreated;
    TVfcSubscription FItemChanged;
    TVfcSubscription FItemDestroyed;
    TVfcSubscription FGroupChanged;
    TVfcSubscription FSectionChanged;
};

TVprAbstractRenderer* CreateToolBarRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                            TVfpControl* model);

} // namespace Vek
