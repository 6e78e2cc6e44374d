#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/MetaContainers/AttributeEditors.h"

namespace Vek {

// A stored grid definition: the class of its rows, their filter and order.
class TVfaGrid : public TVfaObject {
    VEK_CLASS_IN(TVfaGrid, TVfaObject, "Vek.Application.Classes.Grids")
public:
    TVfaGrid() = default;
    TVfaGrid(const ClassInfo* instanceClass, std::uint8_t behaviour, std::string orderExpressionText,
             std::string predicateText)
        : Behaviour(behaviour), InstanceClass(instanceClass), OrderExpressionText(std::move(orderExpressionText)),
          PredicateText(std::move(predicateText))
    {
    }

    std::uint8_t Behaviour = 0;
    const ClassInfo* InstanceClass = nullptr;
    std::string OrderExpressionText;
    std::string PredicateText;

    // The classes a grid may show; the list is kept until process end.
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue,
                                               const std::vector<const ClassInfo*>& classes = {});
    static const std::vector<const ClassInfo*>& InstanceClasses();

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    void SetInstanceClass(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* BehaviourEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* InstanceClassEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* OrderExpressionEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* PredicateEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

class TVfaGridColumn : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaGridColumn, TVfaDomainObject, "Vek.Application.Classes.Grids")
public:
    explicit TVfaGridColumn(TVfaGrid* grid = nullptr);

    std::int32_t ColIndex = 0;
    std::string ExpressionText;
    bool FullHeight = false;
    TVfaGrid* Grid;
    std::int32_t GroupingIndex = -1;
    bool HideCaption = false;
    bool ReadOnly = false;
    std::int32_t RowIndex = 0;
    std::uint8_t SortingDirection = 0;
    std::int32_t SortingIndex = -1;
    std::uint8_t ViewType = 0;
    bool Visible = true;
    std::int32_t Width = 0;
    std::uint8_t WidthType = 0;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    void SetDefaults();
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    void InitializeInstance(TObject* client, bool added);
    static void AcceptAnyCaption(TObject*, TObject*, std::string&) {}
    void SetExpressionText(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* ExpressionEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* ColIndexEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* RowIndexEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// The views a grid may take: "Карточка" and "Множество карточек" always,
// "Таблица" only while every column of the grid has an expression.
class TVfaEditorGridBehaviour : public TVfcEditorLookup {
    VEK_CLASS_IN(TVfaEditorGridBehaviour, TVfcEditorLookup, "Vek.Application.Classes.Grids")
public:
    TVfaEditorGridBehaviour(TObject* client, TVfaGrid* grid);
    ~TVfaEditorGridBehaviour() override;

    std::int32_t ColumnsWithoutExpression() const noexcept { return FCount; }
    void Detach() override;
    // In a validation pass the editor stands for every grid whose choices
    // are its own: those whose columns all have an expression, or those with
    // one lacking it, as its grid; the pass counts the columns once.
    bool CanValidateFor(TObject* instance) override;

private:
    static bool LacksExpression(const std::string& text);
    void Counted(std::int32_t delta);
    void OnCreated(TObject* instance);
    void OnChanged(TObject* instance, TObject* oldCopy);
    void OnDestroyed(TObject* instance);

    TVfaGrid* FGrid;
    std::int32_t FCount = 0;
    TVfcInstanceMonitor FMonitor;
};

// Column numbers unique within one row of a grid.
class TVfaEditorGridColumnColIndex : public TVfcEditorIntegerAttributeExclusive {
    VEK_CLASS_IN(TVfaEditorGridColumnColIndex, TVfcEditorIntegerAttributeExclusive, "Vek.Application.Classes.Grids")
public:
    TVfaEditorGridColumnColIndex(TObject* client, TObject* column, const TVfcMetadataAttribute& attribute);
    bool AcceptInstance(TObject* instance) override;
    // Recounts when the edited column's row has changed.
    void Refresh(TObject* notificationObject) override;
};

// Row numbers unique within one column of a grid.
class TVfaEditorGridColumnRowIndex : public TVfcEditorIntegerAttributeExclusive {
    VEK_CLASS_IN(TVfaEditorGridColumnRowIndex, TVfcEditorIntegerAttributeExclusive, "Vek.Application.Classes.Grids")
public:
    TVfaEditorGridColumnRowIndex(TObject* client, TObject* column, const TVfcMetadataAttribute& attribute);
    bool AcceptInstance(TObject* instance) override;
    // Recounts when the edited column's column number has changed.
    void Refresh(TObject* notificationObject) override;
};

} // namespace Vek
