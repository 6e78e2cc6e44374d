/*
 * Enters the presentation server's classes, icons and texts in process-wide tables. The
 * application framework's registration is called on each run, the rest once under a flag.
 */
#include "Frameworks/PresentationServer/Registration.h"

#include <mutex>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Registration.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/ItemManagers.h"

namespace Vek {

void RegisterPresentation()
{
    RegisterApplicationFramework();
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished. If a registration throws, the
    // flag stays unset and the next call starts the block again from the top.
    std::call_once(once, [] {
        RegisterItemManagerContainerInfo();
        RegisterServerEditors();
        TVfaClassIconIds::Register(TVpsConfigurationObjectId::StaticClassInfo(),
                                   "Vek.PresentationServer.ConfigurationObjectId");
        TVfaClassIconIds::Register(TVpsSoConfigurationUnitListView::StaticClassInfo(),
                                   "Vek.PresentationServer.UnitList.View");
        // Shares its icon id with the unit-list view registered above.
        TVfaClassIconIds::Register(TVpsSoConfigurationUnitList::StaticClassInfo(),
                                   "Vek.PresentationServer.UnitList.View");
        TVfaClassManagementStrings::Register(TVpsSoConfigurationUnitListView::StaticClassInfo(),
                                             "Добавить вид списка элементов",
                                             "Удалить выбранный вид списка элементов",
                                             "Вы действительно хотите удалить выбранный вид списка элементов?");
    });
}

} // namespace Vek
