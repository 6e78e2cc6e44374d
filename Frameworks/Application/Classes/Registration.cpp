/*
 * Feeds two static registries with what they need to know about the application classes: an icon
 * id per class, and the add hint, delete hint and delete question per class. Both tables sit
 * inside a lambda that runs under a once flag, with the icon rows going to TVfaClassIconIds first
 * and the text rows to TVfaClassManagementStrings after them. The key in both cases is the
 * ClassInfo object returned by StaticClassInfo, so a class must be declared in one of the included
 * headers before it can get a row.
 */
#include "Frameworks/Application/Classes/Registration.h"

#include <mutex>

#include "Frameworks/Application/Classes/Catalogs.h"
#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Application/Classes/Users.h"

namespace Vek {

void VfaRegisterApplicationClasses()
{
    // The flag is shared by all callers. A thread that arrives while the lambda is running waits
    // for it to finish, so it returns with both tables filled. If the lambda throws, the flag
    // stays unset and the next call starts again from the first icon row.
    static std::once_flag once;
    std::call_once(once, [] {
        struct TIcon {
            // Held by reference, so a row points at the class's own ClassInfo object and not at a
            // copy of it.
            const ClassInfo& Class;
            const char* Id;
        };
        const TIcon icons[] = {
            {TVfaFilter::StaticClassInfo(), "Vek.Application.Filter"},
            {TVfaCatalog::StaticClassInfo(), "Vek.Application.Catalog"},
            {TVfaCatalogDynamic::StaticClassInfo(), "Vek.Application.CatalogDynamic"},
            {TVfaCatalogStatic::StaticClassInfo(), "Vek.Application.CatalogStatic"},
            {TVfaCatalogStaticItem::StaticClassInfo(), "Vek.Application.CatalogStaticItem"},
            {TVfaDomainClassFields::StaticClassInfo(), "Vek.Application.DomainClassField"},
            {TVfaField::StaticClassInfo(), "Vek.Application.Field"},
            {TVfaSchedule::StaticClassInfo(), "Vek.Application.Schedule"},
            {TVfaGrid::StaticClassInfo(), "Vek.Application.Grid"},
            {TVfaGridColumn::StaticClassInfo(), "Vek.Application.GridColumn"},
            {TVfaReport::StaticClassInfo(), "Vek.Application.Report"},
            {TVfaShortCut::StaticClassInfo(), "Vek.Application.ShortCut"},
            {TVfaShortCutList::StaticClassInfo(), "Vek.Application.ShortCutList"},
            {TVfaSecurityRole::StaticClassInfo(), "Vek.Application.SecurityRole"},
            {TVfaUser::StaticClassInfo(), "Vek.Application.User"},
            {TVfaDomainAssignment::StaticClassInfo(), "Vek.Application.DomainAssignment"},
            {TVfaFolder::StaticClassInfo(), "Vek.Application.Folder"},
            {TVfaImage::StaticClassInfo(), "Vek.Application.Image"},
            {TVfaImageList::StaticClassInfo(), "Vek.Application.Image"},
            {TVfaMessage::StaticClassInfo(), "Vek.Application.Message"},
        };
        for (const TIcon& icon : icons) TVfaClassIconIds::Register(icon.Class, icon.Id);

        // Rows are filled by position, so their order must be class, add hint, delete question,
        // delete hint. Three of the fields have the same type, and the compiler would accept a row
        // with two texts swapped.
        struct TTexts {
            const ClassInfo& Class;
            const char* AddHint;
            const char* DeleteQuestion;
            const char* DeleteHint;
        };
        // This list is not parallel to the icon table: TVfaDomainObject has a row with general
        // wording here but no icon, while TVfaGrid and TVfaFolder have an icon but no texts.
        const TTexts texts[] = {
            {TVfaCatalog::StaticClassInfo(), "Добавить новый статический или динамический справочник",
             "Вы действительно хотите удалить выбранный справочник?", "Удалить выбранный справочник"},
            {TVfaCatalogStaticItem::StaticClassInfo(), "Добавить новый элемент к списку",
             "Вы действительно хотите удалить выбранный элемент из списка?", "Удалить выбранный элемент из списка"},
            {TVfaDomainObject::StaticClassInfo(), "Добавить новый элемент",
             "Вы действительно хотите удалить выбранный элемент", "Удалить выбранный элемент"},
            {TVfaField::StaticClassInfo(), "Добавить поле", "Вы действительно хотите удалить выбранное поле?",
             "Удалить выбранное поле"},
            {TVfaFilter::StaticClassInfo(), "Добавить новый фильтр", "Вы действительно хотите удалить выбранный фильтр?",
             "Удалить выбранный фильтр"},
            {TVfaGridColumn::StaticClassInfo(), "Добавить новую колонку",
             "Вы действительно хотите удалить выбранную колонку?", "Удалить выбранную колонку"},
            {TVfaMessage::StaticClassInfo(), "Добавление введенной заметки",
             "Вы действительно хотите удалить выбранную заметку?", "Удаление выбранной заметки"},
            {TVfaReport::StaticClassInfo(), "Добавить новый отчет", "Вы действительно хотите удалить выбранный отчет?",
             "Удалить выбранный отчет"},
            {TVfaSchedule::StaticClassInfo(), "Добавить новое расписание",
             "Вы действительно хотите удалить выбранное расписание?", "Удалить выбранное расписание"},
            {TVfaShortCutList::StaticClassInfo(), "Добавить новый список клавиш быстрого доступа",
             "Вы действительно хотите удалить выбранный список клавиш быстрого доступа?",
             "Удалить выбранный список клавиш быстрого доступа"},
            {TVfaUser::StaticClassInfo(), "Добавить нового пользователя",
             "Вы действительно хотите удалить выбранного пользователя?", "Удалить выбранного пользователя"},
        };
        // Register takes the delete hint before the delete question, the reverse of the row order,
        // so the fields are passed by name.
        for (const TTexts& t : texts)
            TVfaClassManagementStrings::Register(t.Class, t.AddHint, t.DeleteHint, t.DeleteQuestion);
    });
}

} // namespace Vek
