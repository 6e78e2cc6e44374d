/*
 * Builds the metadata catalogue that a presentation store needs before it can hold model objects.
 * The work runs in two phases: the registration functions in a fixed table first announce their
 * classes to an empty catalogue, then Build runs the attribute procedures of those classes.
 * Because the phases are separate, an attribute may refer to a class that stands later in the
 * table. The result is handed to the caller, and nothing is cached here.
 */
#include "Frameworks/Presentation/Catalogue.h"

#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Bars.h"
#include "Frameworks/Presentation/Clocks.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Events.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/Presentation/Images.h"
#include "Frameworks/Presentation/Pages.h"
#include "Frameworks/Presentation/Plugins.h"
#include "Frameworks/Presentation/Printing.h"
#include "Frameworks/Presentation/Schedule.h"
#include "Frameworks/Presentation/Sounds.h"
#include "Frameworks/Presentation/Splitters.h"
#include "Frameworks/Presentation/Statistics.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/Presentation/Trees.h"
#include "Frameworks/Presentation/Videos.h"

namespace Vek {

// Each call creates an independent catalogue and gives up ownership of it, so two stores never
// share one through this function.
std::unique_ptr<TVfcMetadataCatalogue> BuildPresentationCatalogue()
{
    // The version text is parsed into numbers, so leading zeros do not count: "3.025.5074" becomes
    // 3, 25, 5074, the value the test compares with.
    auto catalogue = std::make_unique<TVfcMetadataCatalogue>(TextToVersion(VfpCatalogueVersion));
    using TRegister = TVfcMetadataClass* (*)(TVfcMetadataCatalogue&);
    // Naming the functions in one explicit table means registration does not rely on static
    // initialisers running in some order. Base classes stand before the classes derived from them,
    // for example TVfpObject, TVfpControl, TVfpContainer, TVfpSimpleContainer and then TVfpForm,
    // or TVfpBarItem before TVfpExplorerBarItem. Put a new class after its base to keep that
    // order.
    static constexpr TRegister classes[] = {
        // Definitions, events, forms, printing
        &TVfpObject::RegisterMetadata, &TVfpControl::RegisterMetadata, &TVfpContainer::RegisterMetadata,
        &TVfpSimpleContainer::RegisterMetadata, &TVfpEvent::RegisterMetadata, &TVfpKeyPressEvent::RegisterMetadata,
        &TVfpExecuteProcess::RegisterMetadata, &TVfpExecuteProcessResultEvent::RegisterMetadata,
        &TVfpForm::RegisterMetadata, &TVfpStatusItem::RegisterMetadata, &TVfpPrintControlEvent::RegisterMetadata,
        // Pages, splitters, trees
        &TVfpPageList::RegisterMetadata, &TVfpPage::RegisterMetadata, &TVfpSplitter::RegisterMetadata,
        &TVfpTree::RegisterMetadata, &TVfpTreeNode::RegisterMetadata,
        // Editors
        &TVfpEditor::RegisterMetadata, &TVfpEditorBoolean::RegisterMetadata, &TVfpEditorButton::RegisterMetadata,
        &TVfpEditorColor::RegisterMetadata, &TVfpEditorDateTime::RegisterMetadata,
        &TVfpEditorDuration::RegisterMetadata, &TVfpEditorIPAddress::RegisterMetadata,
        &TVfpEditorIcon::RegisterMetadata, &TVfpEditorImageList::RegisterMetadata,
        &TVfpEditorIntegerLine::RegisterMetadata, &TVfpEditorLookup::RegisterMetadata,
        &TVfpEditorShortCut::RegisterMetadata, &TVfpEditorSound::RegisterMetadata,
        &TVfpEditorString::RegisterMetadata, &TVfpEditorStringExtended::RegisterMetadata,
        &TVfpEditorStringMasked::RegisterMetadata, &TVfpEditorIntegerInterval::RegisterMetadata,
        &TVfpEditorLookupItem::RegisterMetadata,
        // Edit controls
        &TVfpEditControl::RegisterMetadata, &TVfpStaticText::RegisterMetadata,
        &TVfpStaticTextClickEvent::RegisterMetadata, &TVfpEditControlValidationMessage::RegisterMetadata,
        // Grids
        &TVfpGrid::RegisterMetadata, &TVfpGridField::RegisterMetadata, &TVfpGridItem::RegisterMetadata,
        &TVfpGridItemField::RegisterMetadata, &TVfpGridValidationMessage::RegisterMetadata,
        &TVfpGridItemValidationMessage::RegisterMetadata, &TVfpGridItemFieldValidationMessage::RegisterMetadata,
        &TVfpGridDoubleClickEvent::RegisterMetadata,
        // Bars, tool bars, actions
        &TVfpBarItem::RegisterMetadata, &TVfpExplorerBarItem::RegisterMetadata,
        &TVfpNavigationBarItem::RegisterMetadata, &TVfpExplorerBar::RegisterMetadata,
        &TVfpNavigationBar::RegisterMetadata, &TVfpToolBar::RegisterMetadata, &TVfpToolSection::RegisterMetadata,
        &TVfpToolGroup::RegisterMetadata, &TVfpRibbon::RegisterMetadata, &TVfpRibbonTab::RegisterMetadata,
        &TVfpToolItem::RegisterMetadata, &TVfpToolBoolean::RegisterMetadata, &TVfpToolButton::RegisterMetadata,
        &TVfpToolButtonSaveAs::RegisterMetadata, &TVfpToolEditor::RegisterMetadata,
        &TVfpToolButtonClickEvent::RegisterMetadata, &TVfpAction::RegisterMetadata,
        &TVfpActionControl::RegisterMetadata, &TVfpActionExecuteEvent::RegisterMetadata,
        // Statistics, schedule, videos
        &TVfpStatistics::RegisterMetadata, &TVfpStatisticsItem::RegisterMetadata,
        &TVfpStatisticsItemClickEvent::RegisterMetadata, &TVfpSchedule::RegisterMetadata,
        &TVfpScheduleInterval::RegisterMetadata, &TVfpScheduleChangeEvent::RegisterMetadata,
        &TVfpVideoLive::RegisterMetadata, &TVfpVideoPlayer::RegisterMetadata,
        // Dialogs, clocks
        &TVfpDialog::RegisterMetadata, &TVfpDialogConfirmation::RegisterMetadata, &TVfpDialogFile::RegisterMetadata,
        &TVfpDialogFileOpen::RegisterMetadata, &TVfpDialogFileSave::RegisterMetadata,
        &TVfpDialogFileFilter::RegisterMetadata, &TVfpDialogSaveExecute::RegisterMetadata,
        &TVfpDialogSaveFailedEvent::RegisterMetadata,
        &TVfpDialogExecuteEvent::RegisterMetadata, &TVfpDialogResultEvent::RegisterMetadata,
        &TVfpCloseQueryEvent::RegisterMetadata, &TVfpDialogOpenFileResultEvent::RegisterMetadata,
        &TVfpClock::RegisterMetadata,
        // Icons, images, sounds, plug-ins
        &TVfpIcon::RegisterMetadata, &TVfpIconAddEvent::RegisterMetadata, &TVfpIconRemoveEvent::RegisterMetadata,
        &TVfpImage::RegisterMetadata, &TVfpImageListItem::RegisterMetadata, &TVfpImagePreview::RegisterMetadata,
        &TVfpImageList::RegisterMetadata, &TVfpImageListItemAddEvent::RegisterMetadata,
        &TVfpImageListItemRemoveEvent::RegisterMetadata, &TVfpSound::RegisterMetadata,
        &TVfpSoundPlay::RegisterMetadata, &TVfpSoundAddEvent::RegisterMetadata,
        &TVfpSoundRemoveEvent::RegisterMetadata, &TVfpPlugin::RegisterMetadata, &TVfpPluginCall::RegisterMetadata,
        &TVfpPluginCallResult::RegisterMetadata, &TVfpPluginInitialization::RegisterMetadata,
    };
    // Stops the build when an entry is added or dropped without a deliberate change of the number.
    // The catalogue test expects 104 classes, these 103 plus the catalogue's own root class, so
    // both numbers have to change together.
    static_assert(std::size(classes) == 103);
    // The returned metadata pointers can be ignored, since the classes are reachable through the
    // catalogue afterwards. At this point a class with attributes has just handed over its
    // RegisterAttributes as a callback; its attributes do not exist yet.
    for (TRegister registerClass : classes) registerClass(*catalogue);
    // Must follow the whole loop, because this is where the attribute callbacks run. TVfpBarItem,
    // for instance, has a reference to TVfpIcon, which is registered much later in the table; by
    // now both classes are known.
    catalogue->Build();
    return catalogue;
}

} // namespace Vek
