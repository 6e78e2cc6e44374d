/*
 * Declares a chart control, the items it shows and the event sent when one is clicked. Items are
 * separate objects that refer to the control, so adding one does not touch the control's own
 * fields.
 */
#pragma once
// Statistics shown as a pie chart or a table (unit Vek.Presentation.Statistics).
#include <cstdint>
#include <string>

#include "Frameworks/Presentation/Events.h"

namespace Vek {

class TVfpStatistics : public TVfpControl {
    VEK_CLASS_IN(TVfpStatistics, TVfpControl, "Vek.Presentation.Statistics")
    VFP_METADATA
public:
    // Other values get no renderer.
    enum : std::uint8_t { PieChart = 0, Table = 1 };

    std::uint8_t ChartType = PieChart;
    std::string Caption;
};

class TVfpStatisticsItem : public TVfpObject {
    VEK_CLASS_IN(TVfpStatisticsItem, TVfpObject, "Vek.Presentation.Statistics")
    VFP_METADATA
public:
    // Null until the item is attached; IsChildOf then answers false for any object.
    TVfpStatistics* Statistics = nullptr;
    std::string Caption;
    // Whole numbers only: a fractional quantity has to be scaled before it is stored here.
    std::int32_t Value = 0;
    std::int32_t BackgroundColor = 0;
    std::int32_t TextColor = 0;
    std::int32_t Order = 0;

    bool IsChildOf(const TObject* object) const override;
};

// Sender is the statistics control.
class TVfpStatisticsItemClickEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpStatisticsItemClickEvent, TVfpEvent, "Vek.Presentation.Statistics")
    VFP_METADATA
public:
    TVfpStatisticsItemClickEvent() = default;
    // The control goes to the base class as Sender and only the item is kept here.
    TVfpStatisticsItemClickEvent(TVfpStatistics* statistics, TVfpStatisticsItem* item)
        : TVfpEvent(statistics), StatisticsItem(item)
    {
    }

    TVfpStatisticsItem* StatisticsItem = nullptr;
};

} // namespace Vek
