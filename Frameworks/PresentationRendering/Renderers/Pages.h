#pragma once
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

namespace Vek {

class TVfpPage;
class TVfpPageList;
class TVprPageControl;
class TVprPageListRenderer;

// One page of a page list: a sheet of the page control holding the page's content.
class TVprPageRenderer : public TVprSimpleContainerRenderer {
public:
    TVprPageRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);

    TVfpPage* Page() const;
    QWidget* Sheet() const { return Control(); }
    int GetPreferredHeight() const override;
    void Release() override;

protected:
    QWidget* CreateControl() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    TVprPageListRenderer* List() const;
};

// Shows a model page list as a page control: one sheet per page, tabs in the
// pages' order with their captions, icons and colours; a highlighted background
// page blinks. The active tab, close requests (close button, middle click) and
// peeking at a page go back to the model.
class TVprPageListRenderer : public TVprContainerRenderer {
public:
    TVprPageListRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    ~TVprPageListRenderer() override;

    TVfpPageList* List() const;
    TVprPageControl* PageControl() const;
    TVfpPage* PageOfSheet(const QWidget* sheet) const;
    QWidget* SheetOfPage(const TVfpPage* page) const;
    // A page renderer going away takes its sheet out.
    void SheetReleased(TVfpPage* page, QWidget* sheet);

    void PlaceChild(TVprAbstractRenderer& child) override;
    int GetPreferredHeight() const override;
    void Release() override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void PostponedUpdate() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    void AddPage(TVfpPage* page);
    void RefreshTabs();
    void PageCreated(TObject* sender, const TVfcNotification& notification);
    void ActiveChanged(int index);
    void CloseRequested(int index);

    TVfcSubscription FPageCreated;
    int FApplying = 0;
};

} // namespace Vek
