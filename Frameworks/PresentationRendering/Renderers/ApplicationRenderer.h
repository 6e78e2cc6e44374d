#pragma once
#include <QPointer>
#include <QStatusBar>

#include <memory>
#include <vector>

#include "Frameworks/PresentationRendering/Classes/Renderers.h"
#include "Frameworks/PresentationRendering/Qt/Hooks.h"


namespace Vek {

class TVfpForm;
class TVfpStatusItem;
class TVprApplicationRenderer;
class TVprStatusPanel;

// A part of the main window that lives as long as the form's renderer (the
// ribbon of actions): made by a registered factory when the form is rendered.
class TVprFormExtension {
public:
    virtual ~TVprFormExtension() = default;
};
using TVprFormExtensionFactory = std::unique_ptr<TVprFormExtension> (*)(TVprApplicationRenderer& renderer);

// Shows the model form on the program's main window: title, icon, status bar
// and content. The main window itself belongs to the program, never to the
// renderer.
class TVprApplicationRenderer : public TVprSimpleContainerRenderer {
public:
    TVprApplicationRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    ~TVprApplicationRenderer() override;

    static void RegisterFormExtension(TVprFormExtensionFactory factory);

    TVfpForm* Form() const;
    QWidget* ClientControl() const override;
    QStatusBar* StatusBar() const noexcept { return FStatusBar.data(); }
    // The panel of a status item, nil when it has none.
    TVprStatusPanel* PanelOf(const TVfpStatusItem* item);

    void Release() override;

    // The widget that takes the focus when the wheel turns over `under`: the
    // nearest enabled widget with a visible vertical scroll bar below `top`.
    static QWidget* WheelFocusTarget(QWidget* under, QWidget* top);

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    void ApplyForm();
    void AddStatusItem(TVfpStatusItem* item);
    static void ApplyStatusItem(TVprStatusPanel& panel, const TVfpStatusItem& item);
    void StatusItemCreated(TObject* sender, const TVfcNotification& notification);
    void StatusItemChanged(TObject* sender, const TVfcNotification& notification);
    void StatusItemRemoved(TObject* sender, const TVfcNotification& notification);
    void Wheel(const TVprMouseActionInfo& info);

    QPointer<TVprContainer> FHost;
    QPointer<QStatusBar> FStatusBar;
    std::vector<std::unique_ptr<TVprFormExtension>> FExtensions;
    TVfcSubscription FStatusCreated;
    TVfcSubscription FStatusChanged;
    TVfcSubscription FStatusRemoved;
    bool FWheelSubscribed = false;
};

} // namespace Vek
