/*
 * Stores the default look of the Cordane forms and unit lists in the storage client it is given.
 * Eight form classes first define their own settings, then seven list views are stored under the
 * configuration ids 19200 to 19206. A view ties an id to the class it lists, a title and its
 * columns. Nothing is returned: the result is what the client holds after the transaction.
 */
#include "CaCordane/Presentation/Layouts.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Presentation/So/Layouts.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"
#include "Native/Cordane/Presentation/So/Forms/Group.h"
#include "Native/Cordane/Presentation/So/Forms/Output.h"
#include "Native/Cordane/Presentation/So/Forms/PhoneNumbers.h"
#include "Native/Cordane/Presentation/So/Forms/RemoteControl.h"
#include "Native/Cordane/Presentation/So/Forms/Schedule.h"
#include "Native/Cordane/Presentation/So/Forms/User.h"
#include "Native/Cordane/Presentation/So/Forms/Zone.h"

namespace Vek {

void VfhCordaneDefineLayouts(TVfcStorageAbstractClient& client)
{
    // Forms and list views are stored within one transaction, so they reach the client as a single
    // change.
    VfcInTransaction(client, [&] {
        TVfhCordaneSoForms::DefineConfigurations(client);
        TVfhCordaneSoFormGroup::DefineConfigurations(client);
        TVfhCordaneSoFormOutput::DefineConfigurations(client);
        TVfhCordaneSoFormPhoneNumbers::DefineConfigurations(client);
        TVfhCordaneSoFormRemoteControl::DefineConfigurations(client);
        TVfhCordaneSoFormSchedule::DefineConfigurations(client);
        TVfhCordaneSoFormUser::DefineConfigurations(client);
        TVfhCordaneSoFormZone::DefineConfigurations(client);

        // A column is an attribute path, a width and sometimes a caption. Without a caption it
        // takes the attribute's from the catalogue, so a misspelt path ends up with an empty
        // heading. Column order matters, as the first one becomes the sort key. Widths need not
        // add up to 100: modules give 10 + 30 + 60 = 100, remote controls 90 and groups 45, with
        // both timeouts at 0.
        VfhStoreLayoutViews(
            client,
            {{vfhCordaneViewModules,
              &TVfhCordaneExpansion::StaticClassInfo(),
              "Модули расширения",
              {{"$.[Id]", 10}, {"$.[Caption]", 30}, {"$.[Serial]", 60}}},
             {vfhCordaneViewGroups,
              &TVfhCordaneGroup::StaticClassInfo(),
              "Разделы (группы)",
              {{"$.[Id]", 5},
               {"$.[Name]", 20},
               {"$.[Account]", 10},
               {"$.[ZonesCount]", 10},
               {"$.[EnterTimeout]", 0},
               {"$.[ExitTimeout]", 0}}},
             {vfhCordaneViewOutputs,
              &TVfhCordaneOutput::StaticClassInfo(),
              "Выходы",
              {{"$.[Id]", 8},
               {"$.[Name]", 23},
               {"$.[ReactionType]", 23},
               {"$.[Description]", 23},
               {"$.[Device]", 23, "Модуль"}}},
             {vfhCordaneViewRemoteControls,
              &TVfhCordaneRemoteControl::StaticClassInfo(),
              "Брелоки",
              {{"$.[Id]", 10}, {"$.[TypeCaption]", 30}, {"$.[Serial]", 50}}},
             {vfhCordaneViewSensors,
              &TVfhCordaneSensor::StaticClassInfo(),
              "Датчики",
              {{"$.[Id]", 10}, {"$.[TypeCaption]", 20}, {"$.[Serial]", 30}, {"$.[Zone]", 30}, {"$.[InZoneId]", 10}}},
             {vfhCordaneViewUsers,
              &TVfhCordaneUser::StaticClassInfo(),
              "Пользователи и SMS информирование",
              VfhUserListColumns()},
             {vfhCordaneViewZones,
              &TVfhCordaneZone::StaticClassInfo(),
              "Зоны",
              {{"$.[Id]", 10},
               {"$.[Name]", 30},
               {"$.[Group].[Id]", 10, "Раздел"},
               {"$.[ZoneType]", 30},
               {"$.[Device]", 20, "Модуль"}}}});
    });
}

} // namespace Vek
