/*
 * Keeps a tabbed page control in step with a model page list and hands the user's tab choices and
 * close requests back to the model. The list renderer makes a page renderer for each page found;
 * that renderer creates the sheet with a hidden tab, and the list records the pair in Mapper().
 * Model changes only request a postponed update, which sorts the tabs and copies captions, icons
 * and state from the pages. While FApplying is raised the control's callbacks are ignored, so
 * changes made by this code are not taken for the user's.
 */
#include "Frameworks/PresentationRendering/Renderers/Pages.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Pages.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/Applying.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/PageControl.h"

#include <algorithm>

namespace Vek {

namespace {

// Height of a page without a child, and the least a page list asks for unless it takes the rest of
// the space.
constexpr int MinimumHeight = 70;

} // namespace

// ---------------------------------------------------------------------------
// TVprPageRenderer

TVprPageRenderer::TVprPageRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model)
    : TVprSimpleContainerRenderer(application, parent, model)
{
}

TVfpPage* TVprPageRenderer::Page() const
{
    return static_cast<TVfpPage*>(Model());
}

TVprPageListRenderer* TVprPageRenderer::List() const
{
    return static_cast<TVprPageListRenderer*>(ParentRenderer());
}

QWidget* TVprPageRenderer::CreateControl()
{
    // The parent control has to be the list's page control, since the sheet becomes one of its
    // tabs. The sheet is made without a parent because addTab gives it one.
    auto* control = dynamic_cast<TVprPageControl*>(ParentControl());
    VFC_ASSERT(control != nullptr);
    auto* sheet = new QWidget;
    sheet->setAutoFillBackground(true);
    const int index = control->addTab(sheet, QString());
    // The tab shows once the list applies the page.
    control->setTabVisible(index, false);
    return sheet;
}

void TVprPageRenderer::ModelChanged(const TVfcNotification& notification)
{
    // Order, caption, icon and visibility of a page show on its tab, which the list draws, so a
    // change in the page is passed on as an update of the list.
    TVprSimpleContainerRenderer::ModelChanged(notification);
    if (TVprPageListRenderer* list = List()) list->RequestPostponedUpdate();
}

int TVprPageRenderer::GetPreferredHeight() const
{
    // -1 stands for "take the rest of the space" and is not a height. Otherwise a child that wants
    // 200 makes the page ask for 201.
    if (Model()->OccupyRestSpace) return -1;
    if (TVprAbstractRenderer* child = ChildRenderer()) return child->GetPreferredHeight() + 1;
    return MinimumHeight;
}

void TVprPageRenderer::Release()
{
    if (Released()) return;
    // The list takes the tab out before the base class does its own release. It is asked only if
    // it is still registered with the application, as it may have gone before its pages, and not
    // at all while the application is being destroyed.
    if (!Application().Destroying() && List() && Application().HasRenderer(List())) List()->SheetReleased(Page(), Sheet());
    TVprSimpleContainerRenderer::Release();
}

// ---------------------------------------------------------------------------
// TVprPageListRenderer

TVprPageListRenderer::TVprPageListRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                           TVfpControl* model)
    : TVprContainerRenderer(application, parent, model)
{
}

TVprPageListRenderer::~TVprPageListRenderer() = default;

TVfpPageList* TVprPageListRenderer::List() const
{
    return static_cast<TVfpPageList*>(Model());
}

TVprPageControl* TVprPageListRenderer::PageControl() const
{
    return static_cast<TVprPageControl*>(Control());
}

TVfpPage* TVprPageListRenderer::PageOfSheet(const QWidget* sheet) const
{
    const void* model = nullptr;
    // Mapper() has no const access, hence the cast. The result is null for a sheet that AddPage
    // has not recorded yet, which callers must expect.
    if (!sheet || !const_cast<TVprPageListRenderer*>(this)->Mapper().TryGetModel(sheet, model)) return nullptr;
    return static_cast<TVfpPage*>(const_cast<void*>(model));
}

QWidget* TVprPageListRenderer::SheetOfPage(const TVfpPage* page) const
{
    QWidget* sheet = nullptr;
    if (!page) return nullptr;
    return const_cast<TVprPageListRenderer*>(this)->Mapper().TryGetTarget(page, sheet) ? sheet : nullptr;
}

void TVprPageListRenderer::SheetReleased(TVfpPage* page, QWidget* sheet)
{
    // Removing the current tab makes Qt select another one. With FApplying raised, ActiveChanged
    // does not write that choice into the model.
    TVprApplying applying(FApplying);
    if (PageControl()) {
        const int index = PageControl()->indexOf(sheet);
        // removeTab takes the sheet out of the control but does not delete it.
        if (index >= 0) PageControl()->removeTab(index);
    }
    Mapper().Remove(page);
    RequestPostponedUpdate();
}

void TVprPageListRenderer::PlaceChild(TVprAbstractRenderer&)
{
    // A page's sheet went into the page control when it was made.
}

QWidget* TVprPageListRenderer::CreateControl()
{
    auto* control = new TVprPageControl(ParentControl());
    control->OnActiveChanged = [this](int index) { ActiveChanged(index); };
    control->OnCloseRequest = [this](int index) { CloseRequested(index); };
    return control;
}

void TVprPageListRenderer::Init()
{
    TVprApplying applying(FApplying);
    TVprContainerRenderer::Init();
    RequestPostponedUpdate();
    TVprPageControl* control = PageControl();
    control->MarkActivePage = List()->AllowMarkActivePage ? 1 : 0;
    control->setFocusPolicy(Qt::NoFocus);
    control->MiddleClickCloses = false;
    control->tabBar()->setVisible(List()->Behaviour != TVfpPageList::BehaviourNoTabs);
    control->setMovable(List()->AllowPagesReorder && List()->Behaviour != TVfpPageList::BehaviourNoTabs);
    std::vector<TVfpPage*> pages;
    // The client returns the pages of all lists, so they are filtered by parent. Pages created
    // later arrive through PageCreated.
    for (TObject* o : Application().PresentationClient().GetInstances(TVfpPage::StaticClassInfo())) {
        auto* page = static_cast<TVfpPage*>(o);
        if (page->Parent == List()) pages.push_back(page);
    }
    for (TVfpPage* page : pages) AddPage(page);
}

void TVprPageListRenderer::AddPage(TVfpPage* page)
{
    // A page that already has a sheet is left alone, so it cannot get a second tab when both Init
    // and PageCreated come across it.
    if (SheetOfPage(page)) return;
    auto* renderer = TVprAbstractRenderer::Make<TVprPageRenderer>(Application(), this, page);
    // The pair is recorded only after the renderer has added its tab; until then PageOfSheet
    // returns null for the new sheet.
    Mapper().Add(page, renderer->Sheet());
}

void TVprPageListRenderer::Subscribe()
{
    TVprContainerRenderer::Subscribe();
    TVfcSubscriptionRequest::ForClass(TVfpPage::StaticClassInfo())
        .From(&Application().PresentationClient())
        .OnState(vfcInstanceCreated)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprPageListRenderer::PageCreated>(this), FPageCreated);
    // Without tabs there is nothing to hover, close or middle-click, so the settings below are
    // left as they are.
    if (List()->Behaviour == TVfpPageList::BehaviourNoTabs) return;
    PageControl()->SetAutoActivate(List()->AllowPagesAutoActivate);
    PageControl()->MiddleClickCloses = List()->AllowPagesReorder;
    // Pages the user arranges can be closed by the user too.
    PageControl()->SetCloseButtonVisible(List()->AllowPagesReorder);
}

void TVprPageListRenderer::Unsubscribe()
{
    VfcUnsubscribe(FPageCreated, &Application().PresentationClient());
    TVprContainerRenderer::Unsubscribe();
}

void TVprPageListRenderer::Release()
{
    if (Released()) return;
    // The callbacks capture this renderer, so they are cleared before the base class releases it
    // and a late signal from the control finds nothing to call.
    if (TVprPageControl* control = PageControl()) {
        control->OnActiveChanged = nullptr;
        control->OnCloseRequest = nullptr;
        control->SetAutoActivate(false);
    }
    TVprContainerRenderer::Release();
}

void TVprPageListRenderer::PageCreated(TObject*, const TVfcNotification& notification)
{
    auto* page = static_cast<TVfpPage*>(notification.Instance);
    if (page->Parent != List()) return;
    // The new sheet lands behind the others with its tab hidden; the postponed update moves it to
    // its place and shows it.
    RequestPostponedUpdate();
    TVprApplying applying(FApplying);
    AddPage(page);
}

void TVprPageListRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprContainerRenderer::ModelChanged(notification);
    RequestPostponedUpdate();
}

void TVprPageListRenderer::PostponedUpdate()
{
    TVprApplying applying(FApplying);
    TVprPageControl* control = PageControl();
    control->SetPagesPosition(List()->PagesPosition);
    // Sheets in the pages' order.
    std::vector<std::pair<TVfpPage*, QWidget*>> sheets;
    // Sheets without a recorded page are left out of the sorting.
    for (int i = 0; i < control->count(); ++i)
        if (TVfpPage* page = PageOfSheet(control->widget(i))) sheets.emplace_back(page, control->widget(i));
    // A stable sort keeps pages of equal Order in their present sequence, so their tabs do not
    // swap on each update.
    std::stable_sort(sheets.begin(), sheets.end(), [](const auto& a, const auto& b) { return a.first->Order < b.first->Order; });
    for (int i = 0; i < static_cast<int>(sheets.size()); ++i) {
        // Each move shifts other tabs, so the index is looked up anew. With orders 3, 1, 2 the
        // first move gives 1, 3, 2 and the second 1, 2, 3; the last tab is then in place.
        // QTabWidget moves the sheet along with its tab.
        const int at = control->indexOf(sheets[static_cast<size_t>(i)].second);
        if (at != i) control->tabBar()->moveTab(at, i);
    }
    RefreshTabs();
    RequestLayout();
}

// Runs under the guard of PostponedUpdate, so selecting a tab here does not come back as a user's
// choice.
void TVprPageListRenderer::RefreshTabs()
{
    TVprPageControl* control = PageControl();
    TVfpPage* active = List()->ActivePage;
    int activeIndex = -1;
    for (int i = 0; i < control->count(); ++i) {
        TVfpPage* page = PageOfSheet(control->widget(i));
        if (!page) continue;
        control->setTabVisible(i, !page->Hidden);
        control->setTabText(i, QString::fromStdString(page->Caption));
        // An icon-only tab says what it holds when the pointer rests on it.
        control->setTabToolTip(i, QString::fromStdString(page->Hint.empty() ? page->Caption : page->Hint));
        control->setTabEnabled(i, !page->Locked);
        const int image = page->Icon ? TVprIconsManager::Instance()->GetImageIndex(page->Icon) : -1;
        // An empty icon is set when there is no image, which clears one the page had before.
        control->setTabIcon(i, image >= 0 ? TVprIconsManager::Instance()->GetIcon(image) : QIcon());
        control->SetTabColor(i, page->Color);
        control->SetTabBlinking(i, page->Highlighted && page != active);
        // A hidden page is not selected even if the model calls it active; the current tab then
        // stays as Qt has it.
        if (page == active && !page->Hidden) activeIndex = i;
    }
    // While PeekTab() names a tab, the current index is left alone, so an update does not end the
    // peek.
    if (activeIndex >= 0 && control->PeekTab() < 0) control->setCurrentIndex(activeIndex);
    control->SetTabWidth(control->ComputeTabWidth());
}

int TVprPageListRenderer::GetPreferredHeight() const
{
    if (Model()->OccupyRestSpace) return -1;
    TVprPageControl* control = PageControl();
    int height = 0;
    // Side tabs decide the height by themselves: three visible tabs of 30 give 98, while a single
    // one gives 38 and is raised to 70.
    if (control->SideTabs()) {
        for (int i = 0; i < control->count(); ++i)
            if (control->isTabVisible(i)) height += control->tabBar()->tabRect(i).height();
        height += 8;
    } else if (List()->Behaviour != TVfpPageList::BehaviourNoTabs) {
        QWidget* sheet = SheetOfPage(List()->ActivePage);
        // Only the active page counts. A page asking for 201 under a tab bar of 25 makes 227.
        // Without an active page the sheet is null, no renderer matches, and just the tab bar is
        // added.
        for (TVprAbstractRenderer* r : Application().Renderers())
            if (r->ParentRenderer() == this && r->Control() == sheet && sheet) height = std::max(height, r->GetPreferredHeight());
        height += control->tabBar()->sizeHint().height() + 1;
    }
    return std::max(height, MinimumHeight);
}

void TVprPageListRenderer::ActiveChanged(int index)
{
    // Only a choice made by the user while the application is idle goes to the model.
    if (FApplying || Released() || !Application().IsIdle()) return;
    // An index of -1, sent when the last tab goes, yields a null widget and so no page.
    TVfpPage* page = PageOfSheet(PageControl()->widget(index));
    if (!page || List()->ActivePage == page) return;
    try {
        List()->ActivePage = page;
        Application().PostModelChange(List());
    } catch (const std::exception& e) {
        // Exceptions end here because Qt does not support them passing through its event handling.
        TVprApplication::HandleException(e);
    }
}

void TVprPageListRenderer::CloseRequested(int index)
{
    if (FApplying || Released() || !Application().IsIdle()) return;
    TVfpPage* page = PageOfSheet(PageControl()->widget(index));
    if (!page) return;
    try {
        // Only a query is posted. The tab stays until the page's renderer is released.
        Application().PostEvent(std::make_unique<TVfpCloseQueryEvent>(page));
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

} // namespace Vek
