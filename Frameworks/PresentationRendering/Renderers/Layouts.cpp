/*
 * Links presentation model classes to the renderers that draw them. Each entry pairs the class
 * info of a model type with the address of a VprMakeRenderer function instantiated for one
 * renderer type, so no renderer is built here: the table is only filled, and creation is left to
 * the application when it is given a model.
 */
#include "Frameworks/PresentationRendering/Renderers/Layouts.h"

#include "Frameworks/Presentation/Bars.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/Pages.h"
#include "Frameworks/Presentation/Splitters.h"
#include "Frameworks/Presentation/Trees.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Renderers/Grids.h"
#include "Frameworks/PresentationRendering/Renderers/NavBar.h"
#include "Frameworks/PresentationRendering/Renderers/Pages.h"
#include "Frameworks/PresentationRendering/Renderers/Splitters.h"
#include "Frameworks/PresentationRendering/Renderers/Trees.h"

namespace Vek {

void VprRegisterLayoutRenderers()
{
    TVprApplication::RegisterRenderer(TVfpGrid::StaticClassInfo(), &VprMakeRenderer<TVprGridRenderer>);
    TVprApplication::RegisterRenderer(TVfpPageList::StaticClassInfo(), &VprMakeRenderer<TVprPageListRenderer>);
    TVprApplication::RegisterRenderer(TVfpTree::StaticClassInfo(), &VprMakeRenderer<TVprTreeRenderer>);
    TVprApplication::RegisterRenderer(TVfpSplitter::StaticClassInfo(), &VprMakeRenderer<TVprSplitterRenderer>);
    TVprApplication::RegisterRenderer(TVfpNavigationBar::StaticClassInfo(), &VprMakeRenderer<TVprNavigationBarRenderer>);
    TVprApplication::RegisterRenderer(TVfpExplorerBar::StaticClassInfo(), &VprMakeRenderer<TVprExplorerBarRenderer>);
    // Both kinds of bar item share TVprBarItemRenderer, yet each needs its own entry because the
    // key is the class info of the item's type.
    TVprApplication::RegisterRenderer(TVfpNavigationBarItem::StaticClassInfo(), &VprMakeRenderer<TVprBarItemRenderer>);
    TVprApplication::RegisterRenderer(TVfpExplorerBarItem::StaticClassInfo(), &VprMakeRenderer<TVprBarItemRenderer>);
}

} // namespace Vek
