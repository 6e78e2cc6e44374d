/*
 * Shows a splitter model as a panel with a fixed part, a part that fills the rest and, if the
 * model is resizable, a bar between them. Init builds the fixed part, then the bar, then the fill,
 * and ModelChanged rebuilds just the parts whose model was exchanged. The model's Position sets
 * the bar and the fixed size; a drag goes the other way, through BarMoved into the model and on to
 * the application. Without a bar, the fixed part takes its preferred size.
 */
#include "Frameworks/PresentationRendering/Renderers/Splitters.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Bars.h"
#include "Frameworks/Presentation/Splitters.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Qt/Splitter.h"

#include <cmath>

namespace Vek {

namespace {

// Gives the side on which the fixed part lies: a fixed first control is left or top, a fixed
// second control right or bottom.
TVprSplitSide SideOf(const TVfpSplitter* s)
{
    const bool first = s->Alignment == TVfpSplitter::FirstFixed;
    if (s->Orientation == TVfpSplitter::SideBySide) return first ? TVprSplitSide::Left : TVprSplitSide::Right;
    return first ? TVprSplitSide::Top : TVprSplitSide::Bottom;
}

} // namespace

TVprSplitterRenderer::TVprSplitterRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                           TVfpControl* model)
    : TVprAbstractRenderer(application, parent, model)
{
}

TVprSplitterRenderer::~TVprSplitterRenderer() = default;

TVfpSplitter* TVprSplitterRenderer::Splitter() const
{
    return static_cast<TVfpSplitter*>(Model());
}

TVprSplitPanel* TVprSplitterRenderer::Panel() const
{
    return static_cast<TVprSplitPanel*>(Control());
}

TVprSplitter* TVprSplitterRenderer::Bar() const
{
    return FBar;
}

TVprAbstractRenderer* TVprSplitterRenderer::FixedRenderer() const
{
    // The child may have been released on its own, leaving the stored pointer stale. The
    // application is asked first, so callers get null instead.
    return FFixedRenderer && Application().HasRenderer(FFixedRenderer) ? FFixedRenderer : nullptr;
}

TVprAbstractRenderer* TVprSplitterRenderer::FillRenderer() const
{
    return FFillRenderer && Application().HasRenderer(FFillRenderer) ? FFillRenderer : nullptr;
}

bool TVprSplitterRenderer::Horizontal() const
{
    return Splitter()->Orientation == TVfpSplitter::SideBySide;
}

QWidget* TVprSplitterRenderer::CreateControl()
{
    auto* panel = new TVprSplitPanel(ParentControl());
    // The panel needs a size before Init, because GetFixedSize takes the fixed part as a share of
    // the panel's width or height.
    if (ParentControl()) panel->setGeometry(ParentControl()->rect());
    return panel;
}

void TVprSplitterRenderer::PlaceChild(TVprAbstractRenderer& child)
{
    // The panel places its parts itself; the part's side is set once it is known.
    if (QWidget* widget = child.Control()) widget->setParent(Panel());
}

// The fixed part comes before the bar, since CreateBar calls RefreshBar, which reads FFixedModel
// to decide whether the bar is shown.
void TVprSplitterRenderer::Init()
{
    TVprAbstractRenderer::Init();
    Panel()->SetFixed(nullptr, SideOf(Splitter()));
    BuildFixed();
    if (Splitter()->Resizable) CreateBar();
    BuildFill();
}

bool TVprSplitterRenderer::FixedIsCollapsedPane() const
{
    // The cast gives null both for a missing fixed model and for one that is not a navigation bar,
    // so either counts as not collapsed.
    const auto* bar = dynamic_cast<const TVfpNavigationBar*>(FFixedModel);
    return bar && bar->Collapsed;
}

void TVprSplitterRenderer::BuildFixed()
{
    // Drops the subscription to the previous fixed model before that pointer is replaced. On the
    // first call there is none yet.
    VfcUnsubscribe(FFixedSubscription, &Application().PresentationClient());
    FFixedModel = Splitter()->Alignment == TVfpSplitter::FirstFixed ? Splitter()->FirstControl : Splitter()->SecondControl;
    FFixedRenderer = nullptr;
    if (!FFixedModel) {
        Panel()->SetFixed(nullptr, SideOf(Splitter()));
        return;
    }
    FFixedRenderer = Application().CreateRenderer(this, FFixedModel);
    Panel()->SetFixed(FFixedRenderer ? FFixedRenderer->Control() : nullptr, SideOf(Splitter()));
    Panel()->SetFixedSize(GetFixedSize());
    if (Splitter()->Resizable) {
        // The server's changes of the fixed part (hidden, collapsed) refresh the bar.
        TVfcSubscriptionRequest::ForInstance(FFixedModel)
            .From(&Application().PresentationClient())
            .OnState(vfcInstanceChanged)
            .WithOrigins(2)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprSplitterRenderer::FixedChanged>(this),
                                  FFixedSubscription);
    }
}

// Takes the control that BuildFixed did not. It gets no size and no subscription, as it only
// receives the space left over.
void TVprSplitterRenderer::BuildFill()
{
    FFillModel = Splitter()->Alignment == TVfpSplitter::FirstFixed ? Splitter()->SecondControl : Splitter()->FirstControl;
    FFillRenderer = FFillModel ? Application().CreateRenderer(this, FFillModel) : nullptr;
    Panel()->SetFill(FFillRenderer ? FFillRenderer->Control() : nullptr);
}

void TVprSplitterRenderer::CreateBar()
{
    FBar = new TVprSplitter(Panel());
    FBar->resize(4, 4);
    // Called when the bar moves; Release clears it because the lambda holds `this`.
    FBar->OnMoved = [this] { BarMoved(); };
    Panel()->SetBar(FBar);
    RefreshBar();
}

// Brings the bar in line with the model and does nothing for a splitter without one. A collapsed
// navigation bar disables the bar, while a hidden or missing fixed part hides it. The panel is
// laid out last, when all of this is set.
void TVprSplitterRenderer::RefreshBar()
{
    if (!FBar) return;
    FBar->SetPosition(Splitter()->Position);
    FBar->SetProportional(Splitter()->Position != 0);
    FBar->resize(4, 4);
    FBar->SetMinSize(1);
    FBar->SetEnabled(Splitter()->Resizable && !FixedIsCollapsedPane());
    const bool hidden = !FFixedModel || FFixedModel->Hidden;
    FBar->setVisible(!hidden);
    if (!hidden && FBar->Enabled()) FBar->ParentResized();
    Panel()->Relayout();
}

int TVprSplitterRenderer::GetFixedSize() const
{
    if (Splitter()->Resizable) {
        const int w = Horizontal() ? Panel()->width() : Panel()->height();
        const double p = Splitter()->Position;
        const bool firstFixed = Splitter()->Alignment == TVfpSplitter::FirstFixed;
        double size;
        // The sign of the position tells which part it measures: zero or below is the first part's
        // share, above zero the second's. With a width of 400, -0.25 makes the first part 100 and
        // the second 300, and 0.25 makes them 300 and 100. Each branch returns whichever of the
        // two is fixed.
        if (firstFixed) size = p <= 0 ? w * std::fabs(p) : w * (1 - p);
        else size = p <= 0 ? w * (1 - std::fabs(p)) : w * p;
        return static_cast<int>(std::trunc(size));
    }
    TVprAbstractRenderer* fixed = FixedRenderer();
    if (!fixed) return 0;
    const int preferred = Horizontal() ? fixed->GetPreferredWidth() : fixed->GetPreferredHeight();
    // A child that wants the remaining space may report -1, as this class does itself; that must
    // not become a negative size.
    return std::max(0, preferred);
}

void TVprSplitterRenderer::BarMoved()
{
    if (!FBar || !Application().IsIdle()) return;
    // An unchanged position is not sent, which also ends a call caused by RefreshBar setting the
    // model's own value. A fixed part without size gives no position worth storing.
    if (FBar->Position() == Splitter()->Position || Panel()->FixedSize() <= 0) return;
    try {
        Splitter()->Position = FBar->Position();
        Application().ApplyModelChange(Splitter());
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

void TVprSplitterRenderer::FixedChanged(TObject*, const TVfcNotification&)
{
    RefreshBar();
}

// The parts are compared with the remembered models, so an ordinary change keeps both child
// renderers. Changing the alignment swaps the two roles and rebuilds both.
void TVprSplitterRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprAbstractRenderer::ModelChanged(notification);
    TVfpControl* fixed = Splitter()->Alignment == TVfpSplitter::FirstFixed ? Splitter()->FirstControl : Splitter()->SecondControl;
    TVfpControl* fill = Splitter()->Alignment == TVfpSplitter::FirstFixed ? Splitter()->SecondControl : Splitter()->FirstControl;
    if (fixed != FFixedModel) BuildFixed();
    if (fill != FFillModel) BuildFill();
    // A splitter has to stay under the same parent for as long as it is rendered.
    VFC_ASSERT(!ParentRenderer() || reinterpret_cast<TVfpControl*>(Splitter()->Parent) == ParentRenderer()->Model());
    RefreshBar();
    RequestLayout();
}

// Returns -1 when the control takes the remaining space. Stacked parts add up, together with a
// visible bar; parts side by side need only the taller one.
int TVprSplitterRenderer::GetPreferredHeight() const
{
    if (Model()->OccupyRestSpace) return -1;
    auto visible = [](TVprAbstractRenderer* r) { return r && r->Control() && !r->Control()->isHidden(); };
    TVprAbstractRenderer* a = FixedRenderer();
    TVprAbstractRenderer* b = FillRenderer();
    if (Splitter()->Orientation == TVfpSplitter::Stacked) {
        int h = 0;
        // A part that reports -1 adds nothing: with the other part at 100 and a bar of 4 the sum
        // is 104, not 103.
        if (visible(a)) h += std::max(0, a->GetPreferredHeight());
        if (visible(b)) h += std::max(0, b->GetPreferredHeight());
        if (FBar && FBar->isVisible()) h += FBar->height();
        return h;
    }
    int h = 0;
    if (visible(a)) h = std::max(h, a->GetPreferredHeight());
    if (visible(b)) h = std::max(h, b->GetPreferredHeight());
    return h;
}

// The flag stops a nested call, should setting the fixed size lead back here. It is cleared before
// the base class is called, so the request still goes on from there. Only a splitter that is not
// resizable takes its size from the child at this point; otherwise Position decides.
void TVprSplitterRenderer::RequestLayout()
{
    if (FLayingOut) return;
    FLayingOut = true;
    if (FBar) FBar->SetEnabled(Splitter()->Resizable && !FixedIsCollapsedPane());
    if (!Splitter()->Resizable && Panel()) Panel()->SetFixedSize(GetFixedSize());
    FLayingOut = false;
    TVprAbstractRenderer::RequestLayout();
}

// Goes through the checked accessors, because a child may already be gone. Clearing both pointers
// afterwards keeps a later call from releasing them again.
void TVprSplitterRenderer::ReleaseChildren()
{
    if (TVprAbstractRenderer* r = FixedRenderer()) r->Release();
    if (TVprAbstractRenderer* r = FillRenderer()) r->Release();
    FFixedRenderer = nullptr;
    FFillRenderer = nullptr;
}

void TVprSplitterRenderer::Release()
{
    // A repeated call ends here, before it touches the bar or the base class.
    if (Released()) return;
    if (FBar) FBar->OnMoved = nullptr;
    TVprAbstractRenderer::Release();
}

// The subscription exists only for a resizable splitter with a fixed part. BuildFixed makes the
// same call before its first subscription, so an empty one has to be accepted.
void TVprSplitterRenderer::Unsubscribe()
{
    VfcUnsubscribe(FFixedSubscription, &Application().PresentationClient());
    TVprAbstractRenderer::Unsubscribe();
}

} // namespace Vek
