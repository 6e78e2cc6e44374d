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

namespace {

template <class T>
TVprAbstractRenderer* Make(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model)
{
    return TVprAbstractRenderer::Make<T>(application, parent, model);
}

} // namespace

void VprRegisterLayoutRenderers()
{
    TVprApplication::RegisterRenderer(TVfpGrid::StaticClassInfo(), &Make<TVprGridRenderer>);
    TVprApplication::RegisterRenderer(TVfpPageList::StaticClassInfo(), &Make<TVprPageListRenderer>);
    TVprApplication::RegisterRenderer(TVfpTree::StaticClassInfo(), &Make<TVprTreeRenderer>);
    TVprApplication::RegisterRenderer(TVfpSplitter::StaticClassInfo(), &Make<TVprSplitterRenderer>);
    TVprApplication::RegisterRenderer(TVfpNavigationBar::StaticClassInfo(), &Make<TVprNavigationBarRenderer>);
    TVprApplication::RegisterRenderer(TVfpExplorerBar::StaticClassInfo(), &Make<TVprExplorerBarRenderer>);
    TVprApplication::RegisterRenderer(TVfpNavigationBarItem::StaticClassInfo(), &Make<TVprBarItemRenderer>);
    TVprApplication::RegisterRenderer(TVfpExplorerBarItem::StaticClassInfo(), &Make<TVprBarItemRenderer>);
}

} // namespace Vek
