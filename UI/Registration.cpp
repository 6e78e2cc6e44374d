#include "UI/Registration.h"

#include <memory>
#include <mutex>

#include "Application/Registration.h"
#include "CaAmbrel/Presentation/Pane.h"
#include "CaCarvex/Presentation/Pane.h"
#include "CaCordane/Presentation/Pane.h"
#include "CaDunmar/Presentation/Pane.h"
#include "CaDelvan/Presentation/Pane.h"
#include "CaOstrel/Presentation/Pane.h"
#include "CaTormel/Presentation/Pane.h"
#include "CaWendal/Presentation/Pane.h"
#include "CaElvost/Presentation/Pane.h"
#include "CaFarrin/Presentation/Pane.h"
#include "CaFennik/Presentation/Pane.h"
#include "CaGravet/Presentation/Pane.h"
#include "CaQuendral/Presentation/Pane.h"
#include "CaTesolin/Presentation/Pane.h"
#include "CaVossic/Presentation/Pane.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Registration.h"
#include "Frameworks/PresentationRendering/Renderers/Actions.h"
#include "Frameworks/PresentationRendering/Renderers/ApplicationRenderer.h"
#include "Native/Jarvel/Application/Jarvel.h"
#include "UI/Settings.h"

namespace Vek {

namespace {

// The ribbon of the workbench window: the actions of the main form and of
// its pane, for as long as the form is shown.
class TVfhRibbonExtension : public TVprFormExtension {
public:
    explicit TVfhRibbonExtension(TVprApplication& application) : FActions(application, application.MainWindow())
    {
        FActions.SetShortcuts(&VfhWorkbenchShortcuts);
    }

private:
    TVprActionManager FActions;
};

std::unique_ptr<TVprFormExtension> CreateRibbon(TVprApplicationRenderer& renderer)
{
    return std::make_unique<TVfhRibbonExtension>(renderer.Application());
}

} // namespace

QList<QKeySequence> VfhWorkbenchShortcuts(const TVfpAction& action, const TVfpActionControl& control)
{
    // The desktop's own keys where it has them; reading and writing the
    // device have none: R for reading (as a refresh), U for writing (as
    // programming tools upload).
    if (action.Category == "Новый") return QKeySequence::keyBindings(QKeySequence::New);
    if (control.Caption == "Открыть") return QKeySequence::keyBindings(QKeySequence::Open);
    if (control.Caption == "Сохранить шаблон") return QKeySequence::keyBindings(QKeySequence::Save);
    if (control.Caption == "Вычитать") return {QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F5)};
    if (control.Caption == "Записать") return {QKeySequence(Qt::CTRL | Qt::Key_U)};
    return {};
}

void RegisterWorkbenchUI()
{
    RegisterPresentationRendering();
    RegisterWorkbench();
    // Each family registers its model, device jobs, file blocks and pane.
    RegisterCordane();
    RegisterAmbrel();
    RegisterCarvex();
    RegisterVossic();
    RegisterDelvan();
    RegisterWendal();
    RegisterDunmar();
    RegisterOstrel();
    RegisterTormel();
    // Model only: its class icons are all it registers.
    RegisterJarvelModel();
    RegisterElvost();
    RegisterFarrin();
    RegisterFennik();
    RegisterGravet();
    RegisterQuendral();
    RegisterTesolin();
    static std::once_flag once;
    std::call_once(once, [] { TVprApplicationRenderer::RegisterFormExtension(&CreateRibbon); });
    VfhSetSettingsOpener(&VfhOpenProgramSettings);
}

} // namespace Vek
