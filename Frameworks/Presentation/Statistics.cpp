/*
 * Registers the statistics control, its items and the item click event, and answers what an item
 * lies inside. Items point up to their control, and a click names both the control, as Sender, and
 * the item.
 */
#include "Frameworks/Presentation/Statistics.h"

namespace Vek {

void TVfpStatistics::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpStatistics::ChartType>(*c, "ChartType");
    VfpAttribute<&TVfpStatistics::Caption>(*c, "Caption");
}
VFP_REGISTER(TVfpStatistics, 0)

bool TVfpStatisticsItem::IsChildOf(const TObject* object) const
{
    // False for an item without a control; otherwise the control itself matches first, then
    // whatever contains it.
    return Statistics && (Statistics == object || Statistics->IsChildOf(object));
}

void TVfpStatisticsItem::RegisterAttributes(TVfcMetadataClass* c)
{
    // The cascade flag makes an item go with its control.
    VfpReference<&TVfpStatisticsItem::Statistics>(*c, "Statistics", vfcRefCascadeUp);
    VfpAttribute<&TVfpStatisticsItem::Caption>(*c, "Caption");
    VfpAttribute<&TVfpStatisticsItem::Value>(*c, "Value");
    VfpAttribute<&TVfpStatisticsItem::BackgroundColor>(*c, "BackgroundColor");
    VfpAttribute<&TVfpStatisticsItem::TextColor>(*c, "TextColor");
    VfpAttribute<&TVfpStatisticsItem::Order>(*c, "Order");
}
VFP_REGISTER(TVfpStatisticsItem, 0)

void TVfpStatisticsItemClickEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpStatisticsItemClickEvent::StatisticsItem>(*c, "StatisticsItem", vfcRefCascadeUp);
}
VFP_REGISTER(TVfpStatisticsItemClickEvent, 0)

} // namespace Vek
