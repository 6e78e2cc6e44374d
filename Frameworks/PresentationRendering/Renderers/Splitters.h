#pragma once
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

namespace Vek {

class TVfpSplitter;
class TVprSplitPanel;
class TVprSplitter;

// Shows a model splitter: the fixed part against its side, sized from the
// model's Position (a share of the panel) or from its own preferred size, the
// other part filling the rest, and a bar between them when the splitter is
// resizable. Dragging the bar writes the new share into the model.
class TVprSplitterRenderer : public TVprAbstractRenderer {
public:
    TVprSplitterRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    ~TVprSplitterRenderer() override;

    TVfpSplitter* Splitter() const;
    TVprSplitPanel* Panel() const;
    TVprSplitter* Bar() const;
    TVfpControl* FixedModel() const noexcept { return FFixedModel; }
    TVfpControl* FillModel() const noexcept { return FFillModel; }
    TVprAbstractRenderer* FixedRenderer() const;
    TVprAbstractRenderer* FillRenderer() const;

    // The fixed part's size along the split direction.
    int GetFixedSize() const;

    void PlaceChild(TVprAbstractRenderer& child) override;
    int GetPreferredHeight() const override;
    void RequestLayout() override;
    void Release() override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void Unsubscribe() override;
    void ReleaseChildren() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    void BuildFixed();
    void BuildFill();
    void CreateBar();
    void RefreshBar();
    void BarMoved();
    void FixedChanged(TObject* sender, const TVfcNotification& notification);
    bool FixedIsCollapsedPane() const;
    bool Horizontal() const;

    TVfpControl* FFixedModel = nullptr;
    TVfpControl* FFillModel = nullptr;
    TVprAbstractRenderer* FFixedRenderer = nullptr;
    TVprAbstractRenderer* FFillRenderer = nullptr;
    TVprSplitter* FBar = nullptr;
    TVfcSubscription FFixedSubscription;
    bool FLayingOut = false;
};

} // namespace Vek
