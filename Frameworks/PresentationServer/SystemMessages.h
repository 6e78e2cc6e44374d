#pragma once
// The system grid and the removal plan (unit
// Vek.PresentationServer.SystemMessages): a grid of rows about domain
// objects (element type, element, field, field value, message) kept current
// while the objects change or disappear; the removal plan lists the
// references that refused a deletion and lets the user clear each one or
// delete its referring object too.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/References.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"

namespace Vek {

class TVfcMetadataAttribute;
class TVpsGridSystem;

// One row about a domain object (or a bare message).
class TVpsGridSystemItem : public TVpsItem {
    VEK_CLASS_IN(TVpsGridSystemItem, TVpsItem, "Vek.PresentationServer.SystemMessages")
public:
    // Adds the row to the grid, which owns it, and fills its cells.
    static TVpsGridSystemItem* Create(TVpsGridSystem& grid, TObject* instance, const TVfcMetadataAttribute* attribute,
                                      std::string message, std::int32_t backgroundColor);
    // Deletes the row unless the grid is going, and leaves the index.
    ~TVpsGridSystemItem() override;

    TVpsGridSystem& GridSystem() const noexcept { return *FGrid; }
    TVfpGridItem* Row() const noexcept { return FRow; }
    // The domain object the row is about; nil for a bare message.
    TObject* Subject() const noexcept { return FSubject; }
    const TVfcMetadataAttribute* Attribute() const noexcept { return FAttribute; }
    const std::string& Message() const noexcept { return FMessage; }
    // The cell of the column; nil when the row has none.
    TVfpGridItemField* Cell(const TVfpGridField* column) const;

    void SetBackgroundColor(std::int32_t color);
    // Stores the text when it differs; the cell must exist.
    void SetCell(const TVfpGridField* column, const std::string& text);

protected:
    TVpsGridSystemItem() = default;
    virtual void FillCells();
    void AddCell(const TVfpGridField* column, const std::string& text);
    void Reevaluate() override;

    template <class T>
    static T* Insert(std::unique_ptr<T> item, TVpsGridSystem& grid, TObject* instance,
                     const TVfcMetadataAttribute* attribute, std::string message, std::int32_t backgroundColor)
    {
        T* raw = item.get();
        Setup(std::move(item), grid, instance, attribute, std::move(message), backgroundColor);
        return raw;
    }

private:
    friend class TVpsGridSystem;
    friend class TVpsGridRemovalPlan;
    static void Setup(std::unique_ptr<TVpsGridSystemItem> item, TVpsGridSystem& grid, TObject* instance,
                      const TVfcMetadataAttribute* attribute, std::string message, std::int32_t backgroundColor);

    TVpsGridSystem* FGrid = nullptr;
    TVfpGridItem* FRow = nullptr;
    TObject* FSubject = nullptr;
    const TVfcMetadataAttribute* FAttribute = nullptr;
    std::int32_t FBackgroundColor = 0xFFFFFF;
    std::string FMessage;
    std::map<const TVfpGridField*, TVfpGridItemField*> FCells;
};

class TVpsGridSystem : public TVpsControl {
    VEK_CLASS_IN(TVpsGridSystem, TVpsControl, "Vek.PresentationServer.SystemMessages")
public:
    enum : std::uint8_t { ReadOnly = 0x01, FieldColumns = 0x02, MessageColumn = 0x04 };

    // Widths: one per column in creation order. The caller holds a
    // presentation transaction open.
    TVpsGridSystem(TVpsApplication& application, std::uint8_t options, std::span<const std::int32_t> widths);
    // Ends the subscriptions and frees the rows.
    ~TVpsGridSystem() override;

    TVfpGrid* Grid() const noexcept { return FGrid; }
    TVpsItemManager& Rows() const noexcept { return *FRows; }
    TVfpGridField* TypeColumn() const noexcept { return FTypeColumn; }
    TVfpGridField* ElementColumn() const noexcept { return FElementColumn; }
    TVfpGridField* FieldColumn() const noexcept { return FFieldColumn; }
    TVfpGridField* ValueColumn() const noexcept { return FValueColumn; }
    TVfpGridField* MessageColumnField() const noexcept { return FMessageColumn; }
    // The row of the model row; nil when none.
    TVpsGridSystemItem* RowOf(const TObject* row) const;
    std::vector<TVpsGridSystemItem*> RowsOf(const TObject* instance) const;

    Delegate<void(TVpsGridSystemItem* row)> OnRowDoubleClick;

protected:
    // The next column index.
    std::int32_t NextColumnIndex() const noexcept { return FColumnCount; }
    TVfpGridField* AddColumn(std::string caption, std::int32_t sortingIndex, std::int32_t width);
    // The renderer changed the grid; the cell of this grid changed.
    virtual void GridChanged() {}
    virtual void CellChanged(TVfpGridItemField*) {}

private:
    friend class TVpsGridSystemItem;
    void OnDomainChanged(TObject*, const TVfcNotification& notification);
    void OnDomainDestroyed(TObject*, const TVfcNotification& notification);
    void OnGridChanged(TObject*, const TVfcNotification&);
    void OnDoubleClick(TObject*, const TVfcNotification& notification);
    void OnCellChanged(TObject*, const TVfcNotification& notification);

    TVfpGrid* FGrid;
    std::vector<std::int32_t> FWidths;
    std::int32_t FColumnCount = 0;
    TVfpGridField* FTypeColumn = nullptr;
    TVfpGridField* FElementColumn = nullptr;
    TVfpGridField* FFieldColumn = nullptr;
    TVfpGridField* FValueColumn = nullptr;
    TVfpGridField* FMessageColumn = nullptr;
    std::multimap<const TObject*, TVpsGridSystemItem*> FIndex;
    std::unique_ptr<TVpsItemManagerWrapper> FRows;
    TVfcSubscription FDomainChanged, FDomainDestroyed, FGridChanged, FDoubleClicks, FCellChanged;
};

// A row of the plan: one blocking reference and what to do with it.
class TVpsGridRemovalPlanItem : public TVpsGridSystemItem {
    VEK_CLASS_IN(TVpsGridRemovalPlanItem, TVpsGridSystemItem, "Vek.PresentationServer.SystemMessages")
public:
    enum TAction : std::uint8_t { ClearReference = 0, DeleteElement = 1 };

    const TVfcReference& Reference() const noexcept { return FReference; }
    std::uint8_t Action() const noexcept { return FAction; }
    // The reference may be cleared (its attribute may be empty).
    bool Clearable() const;
    void SetAction(std::uint8_t action);

protected:
    void FillCells() override;

private:
    friend class TVpsGridRemovalPlan;
    TVfcReference FReference;
    std::uint8_t FAction = ClearReference;
};

class TVpsGridRemovalPlan : public TVpsGridSystem {
    VEK_CLASS_IN(TVpsGridRemovalPlan, TVpsGridSystem, "Vek.PresentationServer.SystemMessages")
public:
    static constexpr const char* ClearText = "Очистить ссылку";
    static constexpr const char* DeleteText = "Удалить элемент";

    TVpsGridRemovalPlan(TVpsApplication& application, const TVfcReferenceDynArray& references);
    ~TVpsGridRemovalPlan() override;

    TVfpGridField* ActionColumn() const noexcept { return FActionColumn; }
    std::vector<TVpsGridRemovalPlanItem*> PlanRows() const;

protected:
    void GridChanged() override;
    void CellChanged(TVfpGridItemField* cell) override;

private:
    TVfpGridField* FActionColumn = nullptr;
    // The cell the lookup on offer was made for.
    const TVfpGridItemField* FEditorCell = nullptr;
};

// The plan under a tool bar with "Выполнить удаление" and "Отмена".
class TVpsTooledGridRemovalPlan : public TVpsTooledControl {
    VEK_CLASS_IN(TVpsTooledGridRemovalPlan, TVpsTooledControl, "Vek.PresentationServer.SystemMessages")
public:
    // The most instances a plan may start from.
    static constexpr std::size_t MaxInstances = 0x0FFFFFFF;

    TVpsTooledGridRemovalPlan(TVpsApplication& application, std::span<TObject* const> instances,
                              TVfcReferenceDynArray references);
    ~TVpsTooledGridRemovalPlan() override;

    TVpsGridRemovalPlan* Plan() const;
    const std::vector<TObject*>& Instances() const noexcept { return FInstances; }
    TVpsToolButton* ApplyButton() const noexcept { return FApply; }
    TVpsToolButton* CancelButton() const noexcept { return FCancel; }

    // (sender, whether the deletion was carried out). The plan may be freed
    // by the handler; it touches nothing of itself afterwards.
    Delegate<void(TObject* sender, bool done)> OnFinished;

    // Carries out the plan; a further refusal shows a new plan.
    void Execute();
    void Cancel();

private:
    void OnApplyClick(TObject*) { Execute(); }
    void OnCancelClick(TObject*) { Cancel(); }
    void ShowPlan(TVfcReferenceDynArray references);

    std::vector<TObject*> FInstances;
    std::shared_ptr<bool> FAlive;
    TVpsToolButton* FApply = nullptr;
    TVpsToolButton* FCancel = nullptr;
};

} // namespace Vek
