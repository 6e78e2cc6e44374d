#include "Presentation/So/ModeController.h"

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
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
    return FFormById(*this, id, FDevice);
}

std::string VfhSoAddRefusal(const ClassInfo* cls)
{
    if (!cls) return {};
    if (cls->InheritsFrom(TVfhNativeDevice::StaticClassInfo()))
        return "Модули и датчики не добавляются вручную: подключите их к прибору, зарегистрируйте "
               "(«Регистрация модулей и датчиков») и вычитайте настройки («Вычитать»).";
    return "Элементы этого списка задаёт прибор: новые не добавляются.";
}

void VfhSoAddFromUnitList(TVpsSoUnitList& list, TVpsFormManager& forms)
{
    TVfcInstanceFactory* factory = list.InstanceFactory();
    if (!factory) return;
    std::unique_ptr<TObject> made = factory->ExtractInstance();
    factory->Prepare();
    if (made) forms.OpenFormFor(made.release());
}

} // namespace Vek
