#pragma once
// The Tormel module pane's mode controller (unit
// Vek.Hardware.CaTormel.Presentation.So): the single node "Коммуникация
// (связь с пультом)" with no list; its page tells what the module offers
// here, since none of its settings are shown.
#include <cstdint>
#include <memory>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"

namespace Vek {

class TVfhNativeDevice;
class TVfhNativeSoTreePane;
class TVpsSoUnitList;

class TVfhSoCaTormelController : public TVpsSoModeController {
public:
    static constexpr std::uint32_t NodeMask = 0x10000;
    static constexpr std::uint8_t CommunicationKind = 16;
    static constexpr std::uint8_t UnitListTools = 0x05;

    // The node's page: no settings (the module's are neither read nor
    // written here), only what to do with the module.
    class TFormHint : public TVpsForm {
    public:
        // Lines apart by "\n\r", as a static text takes them.
        static constexpr const char* Text =
            "Настройки модуля программа не вычитывает и не записывает.\n\r"
            "Выберите канал и порт в группе «Соединение» и нажмите «Соединиться»: появятся серийный номер "
            "и версия модуля.\n\r"
            "Соединившись, можно вычитать журнал событий модуля («Вычитать события») или обновить его "
            "микропрограмму («Обновить ПО»).";

        // A view form without an object (caller's presentation transaction).
        explicit TFormHint(TVpsFormManager& manager);
        std::string GetTitle() const override { return "Коммуникация (связь с пультом)"; }
    };

    // Makes the node's hint page and no other: the module's settings have no form.
    class TFormManager : public TVpsFormManager {
    public:
        TFormManager(TVpsObject& owner, TVfhNativeDevice* device) : TVpsFormManager(owner), FDevice(device) {}
        TVfhNativeDevice* Device() const noexcept { return FDevice; }

    protected:
        TVpsForm* CreateFormFor(TObject*) override { return nullptr; }
        TVpsForm* CreateFormById(std::int32_t id) override
        {
            return id == CommunicationKind ? new TFormHint(*this) : nullptr;
        }

    private:
        TVfhNativeDevice* FDevice;
    };

    struct TParts {
        std::unique_ptr<TVfhNativeSoTreePane> Tree;
        std::unique_ptr<TVpsSoUnitList> UnitList;
        std::unique_ptr<TVpsDetailPane> DetailPane;
    };
    // Caller's presentation transaction.
    static std::unique_ptr<TVfhSoCaTormelController> Create(TVpsObject& owner, std::uint8_t flags,
                                                             TVfhNativeDevice* device, TParts& parts);

    TVfhSoCaTormelController(TVpsApplication& application, std::uint8_t flags, TVfhNativeSoTreePane* tree,
                             TVpsSoUnitList* unitList, TVpsDetailPane* detailPane);

protected:
    void UpdateDetailPane() override;
    void NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item) override;
    void TreeNodeChanged() override;

private:
    TVfhNativeSoTreePane* FFolderTree;
};

} // namespace Vek
