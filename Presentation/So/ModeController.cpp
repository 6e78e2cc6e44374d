/*
 * Remembers which tree folder the user chose, creates a device pane's forms, and backs the add
 * tool of its unit lists. The mode controller loads the folder kind once at construction and
 * writes it back only on a change. The form manager decides nothing itself: it passes each request
 * to one of two function pointers given at construction. The two free functions cover adding: one
 * opens a form for a prepared object, the other words the refusal.
 */
#include "Presentation/So/ModeController.h"

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Presentation/So/Settings.h"

namespace Vek {

TVfhSoCaDeviceModeController::TVfhSoCaDeviceModeController(TVpsApplication& application, TVpsTree* tree,
                                                           TVpsSoUnitList* unitList, TVpsDetailPane* detailPane,
                                                           std::uint8_t flags)
    : TVpsSoModeController(application, tree, unitList, detailPane, flags)
{
    LoadFolderTreeIndex(FFolderTreeIndex);
}

void TVfhSoCaDeviceModeController::SetFolderTreeIndex(std::uint32_t index)
{
    if (index == FFolderTreeIndex) return;
    FFolderTreeIndex = index;
    SaveFolderTreeIndex(index);
}

TVpsForm* TVfhSoCaFormManager::CreateFormFor(TObject* instance)
{
    if (!instance || !FFormFor) return nullptr;
    return FFormFor(*this, instance);
}

TVpsForm* TVfhSoCaFormManager::CreateFormById(std::int32_t id)
{
    if (!FFormById) return nullptr;
    // FDevice is null until SetDevice is called, and the rule then gets that null.
    return FFormById(*this, id, FDevice);
}

std::string VfhSoAddRefusal(const ClassInfo* cls, const TObject* device)
{
    if (!cls) return {};
    if (!cls->InheritsFrom(TVfhNativeDevice::StaticClassInfo()))
        return "Элементы этого списка задаёт прибор: новые не добавляются.";
    // The pane offers registration only for a device whose type has it.
    const auto* native = device && device->InheritsFrom(TVfhNativeDevice::StaticClassInfo())
                             ? static_cast<const TVfhNativeDevice*>(device)
                             : nullptr;
    // A null device, one of another class or one without a descriptor gives flags 0, so the text
    // below that leaves out registration is returned.
    const std::uint16_t flags = native && native->Descriptor ? native->Descriptor->GetFlags() : 0;
    if (flags & DeviceFlagRegistration)
        return "Модули и датчики не добавляются вручную: подключите их к прибору, зарегистрируйте "
               "(«Регистрация модулей и датчиков») и вычитайте настройки («Вычитать»).";
    return "Модули и датчики не добавляются вручную: подключите их к прибору и вычитайте настройки («Вычитать»).";
}

void VfhSoAddFromUnitList(TVpsSoUnitList& list, TVpsFormManager& forms)
{
    TVfcInstanceFactory* factory = list.InstanceFactory();
    if (!factory) return;
    std::unique_ptr<TObject> made = factory->ExtractInstance();
    factory->Prepare();
    // With nothing ready no form opens, yet Prepare has already run for a later press. release()
    // ends this function's ownership, so the object is not freed on return.
    if (made) forms.OpenFormFor(made.release());
}

} // namespace Vek
