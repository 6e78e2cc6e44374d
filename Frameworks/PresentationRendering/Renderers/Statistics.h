#pragma once
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

class QTableWidget;

namespace Vek {

class TVfpStatistics;
class TVfpStatisticsItem;
class TVprChartItem;
class TVprChartPie;

// Shows a model statistics control with its items: subscribes to the items of
// this control (whoever changed them) and hands them to ItemAdded,
// ItemChanged and ItemRemoved.
class TVprAbstractStatisticsRenderer : public TVprAbstractRenderer {
public:
    TVfpStatistics* Statistics() const;
    // A pie for chart type 0, a table for 1, nothing for any other.
    static TVprAbstractRenderer* Create(TVprApplication& application, TVprAbstractRenderer* parent,
                                        TVfpControl* model);

protected:
    using TVprAbstractRenderer::TVprAbstractRenderer;

    void Subscribe() override;
    void Unsubscribe() override;
    virtual void ItemAdded(TVfpStatisticsItem* item) = 0;
    virtual void ItemChanged(TVfpStatisticsItem* item) = 0;
    virtual void ItemRemoved(TVfpStatisticsItem* item) = 0;
    // The items of this control, in ascending Order.
    std::vector<TVfpStatisticsItem*> Items() const;

private:
    void OnItemAdded(TObject* sender, const TVfcNotification& notification);
    void OnItemChanged(TObject* sender, const TVfcNotification& notification);
    void OnItemRemoved(TObject* sender, const TVfcNotification& notification);

    TVfcSubscription FAdded;
    TVfcSubscription FChanged;
    TVfcSubscription FRemoved;
};

// The items as a pie with a legend; a click on a legend entry posts a
// statistics item click event.
class TVprPieStatisticsRenderer : public TVprAbstractStatisticsRenderer {
public:
    TVprPieStatisticsRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);

    TVprChartPie* Pie() const;
    int GetPreferredHeight() const override;
    void Release() override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void Subscribe() override;
    void ItemAdded(TVfpStatisticsItem* item) override;
    void ItemChanged(TVfpStatisticsItem* item) override;
    void ItemRemoved(TVfpStatisticsItem* item) override;

private:
    void Apply(TVfpStatisticsItem* model, TVprChartItem* item);
    void Clicked(TVprChartItem* item);
};

// The items as a two-column table of captions and values in the items'
// colours; "Пусто" when there are none.
class TVprTableStatisticsRenderer : public TVprAbstractStatisticsRenderer {
public:
    TVprTableStatisticsRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);

    QTableWidget* Table() const;
    // The rows' heights together; 0 without rows.
    int GetPreferredHeight() const override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void ItemAdded(TVfpStatisticsItem* item) override;
    void ItemChanged(TVfpStatisticsItem* item) override;
    void ItemRemoved(TVfpStatisticsItem* item) override;

private:
    void Fill(TVfpStatisticsItem* model, int row);
};

inline constexpr const char* VprStatisticsEmptyText = "Пусто";

} // namespace Vek
