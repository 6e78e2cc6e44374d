#pragma once
// Server grids (unit Vek.PresentationServer.Grids): a set of domain objects
// shown as a model grid, one row per object and one column per script
// expression evaluated on the row's object. Rows follow the domain store
// through an item manager; columns come from a stored grid definition (which
// the user's column moves, widths and sorting update) or from code. A cell
// edited on screen is written back to the domain attribute.
//
// A change of one domain object costs the work of the rows that show it:
// the row manager finds them by instance (or through the values they read),
// and each row keeps its own cells.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Frameworks/Core/Scripting/Expressions.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"

namespace Vek {

class TVfaEditorLookupAssociationItem;
class TVfaGrid;
class TVfaGridColumn;
class TVfcInstanceFactory;
class TVfcMetadataAttribute;
class TVfcMetadataClass;
class TVfcScriptVariableList;
class TVpsEditor;
class TVpsGridColumn;
class TVpsTooledGrid;

// A row: one domain instance.
class TVpsGridItem : public TVpsItem {
    VEK_CLASS_IN(TVpsGridItem, TVpsItem, "Vek.PresentationServer.Grids")
public:
    TVpsGridItem() = default;
    // Deselects itself and removes its model row while the grid lives.
    ~TVpsGridItem() override;

    TVfpGridItem* Row() const noexcept { return static_cast<TVfpGridItem*>(Model()); }
    // The cell of the model column; nil when none.
    TVfpGridItemField* Cell(const TVfpGridField* column) const;
    const std::vector<std::pair<TVfpGridField*, TVfpGridItemField*>>& Cells() const noexcept { return FCells; }

protected:
    TVfpObject* CreateModel() override;
    void PositionChanged() override;
    void InstanceChanged() override;
    void Reevaluate() override;

private:
    friend class TVpsGrid;
    friend class TVpsGridColumn;
    friend class TVpsGridColumnReport;
    friend class TVpsGridColumnCustom;
    // Applies the row look; true when it changed the model row.
    bool ApplyLook();
    void AddCell(TVpsGridColumn& column);

    class TVpsGrid* FGrid = nullptr;
    std::vector<std::pair<TVfpGridField*, TVfpGridItemField*>> FCells;
};

class TVpsGrid : public TVpsControl {
    VEK_CLASS_IN(TVpsGrid, TVpsControl, "Vek.PresentationServer.Grids")
public:
    enum : std::uint8_t { ReadOnly = 0x01, StyledRows = 0x02, NoWriteBack = 0x04, NoDependencies = 0x08 };

    ~TVpsGrid() override;

    TVfpGrid* Model() const noexcept { return FModel; }
    // Nil until a subclass binds them.
    TVpsItemManagerApplication* Rows() const noexcept { return FRows.get(); }
    TVpsItemManager* Columns() const noexcept { return FColumns.get(); }
    TVpsGridItem* Selected() const noexcept { return FSelected; }
    TVpsEditor* CellEditor() const noexcept { return FCellEditor.get(); }
    TVpsTooledGrid* TooledGrid() const noexcept { return FTooledGrid; }
    std::uint8_t Options() const noexcept { return FOptions; }
    // Options for a row manager: without dependency tracking 3, else 7.
    std::uint8_t RowManagerFlags() const noexcept;

    Delegate<void(TVpsGrid* grid)> OnSelectionChanged;
    Delegate<void(TVpsGridItem* row)> OnDoubleClick;
    Delegate<void(TVpsGridItem* row, TVpsGridColumn* column, std::string& hint)> OnGetCellHint;
    // The text a cell shows beside its value (empty: none).
    Delegate<void(TVpsGridItem* row, TVpsGridColumn* column, std::string& text)> OnGetCellText;
    // Evaluates every cell again, as after a change of OnGetCellText
    // (caller's presentation transaction).
    void RefreshCells();

    // Selects the row (nil for none); nothing when it is selected already.
    void SelectRow(TVpsGridItem* row);
    void SelectInstance(TObject* instance);
    TObject* GetSelectedInstance() const;
    // The column item of the model column; nil when none.
    TVpsGridColumn* ColumnOf(const TObject* modelColumn) const;
    TVpsGridItem* RowOf(const TObject* modelRow) const;

    virtual void WriteCellValue(const TVfcDataContainer& value);
    virtual std::unique_ptr<TVpsEditor> CreateCellEditor(TVpsGridItem& row, TVfpGridField* column);
    virtual void GetRowAppearance(TObject* instance, std::int32_t& background, std::int32_t& text,
                                  bool& highlighted);

protected:
    // The model grid is stored and the grid subscribes (caller's presentation transaction).
    TVpsGrid(TVpsApplication& application, std::uint8_t options);
    // Each once; binding twice or nothing is a programming error.
    void BindColumns(std::unique_ptr<TVpsItemManager> columns);
    void BindRows(std::unique_ptr<TVpsItemManagerApplication> rows);
    // A manual or monitored row manager over the class (filter nil: manual).
    void BindRowManager(const ClassInfo& instanceClass, TVfcScriptExpression* order, bool monitored,
                        TVfcScriptPredicate* filter);
    void SetRowMetadata(const ClassInfo& instanceClass);
    void SetBehaviour(std::uint8_t behaviour);
    void SetOrdered(bool ordered);
    // What the grid says while it has no rows (empty: "Пусто").
    void SetEmptyText(const std::string& text);

private:
    friend class TVpsGridItem;
    friend class TVpsTooledGrid;
    void SelectionNotify();
    void OnModelChanged(TObject*, const TVfcNotification&);
    void OnCellChanged(TObject*, const TVfcNotification& notification);
    void OnDoubleClickEvent(TObject*, const TVfcNotification& notification);

    TVfpGrid* FModel;
    std::uint8_t FOptions;
    std::unique_ptr<TVpsItemManagerApplication> FRows;
    std::unique_ptr<TVpsItemManager> FColumns;
    TVpsGridItem* FSelected = nullptr;
    TVfpGridItemField* FEditingCell = nullptr;
    std::unique_ptr<TVpsEditor> FCellEditor;
    TVpsTooledGrid* FTooledGrid = nullptr;
    TVfcMetadataClass* FRowMetadata = nullptr;
    TVfcSubscription FDoubleClicks, FModelChanged, FCellChanged;
};

// A column: one model column of a grid.
class TVpsGridColumn : public TVpsItem {
    VEK_CLASS_IN(TVpsGridColumn, TVpsItem, "Vek.PresentationServer.Grids")
public:
    // Removes its cells from the rows, then its model column while the grid lives.
    ~TVpsGridColumn() override;

    TVpsGrid& Grid() const noexcept { return *FGrid; }
    TVfpGridField* Column() const noexcept { return static_cast<TVfpGridField*>(Model()); }

    virtual std::unique_ptr<TVpsEditor> CreateEditor(TVpsGridItem& row) = 0;
    virtual void Evaluate(TVpsGridItem& row, TVfcDataContainer& value) = 0;
    // Evaluates the cell and its hint; true when either changed (the
    // caller then records the cell). A value that fails its validation marks
    // the cell, and the validation's text becomes its hint.
    bool EvaluateCell(TVpsGridItem& row, TVfpGridItemField& cell);
    // The validation text of the row's value in this column; false when the
    // value passes or the column shows no attribute.
    virtual bool FailingValidation(TVpsGridItem& row, std::string& text);

protected:
    TVpsGridColumn() = default;
    // The model column, a section when asked (not inserted yet).
    std::unique_ptr<TVfpGridField> MakeColumn(TVpsGrid& grid, bool section);

    TVpsGrid* FGrid = nullptr;
};

class TVpsGridColumnExpression : public TVpsGridColumn {
    VEK_CLASS_IN(TVpsGridColumnExpression, TVpsGridColumn, "Vek.PresentationServer.Grids")
public:
    TVfcScriptExpression* Expression() const noexcept { return FExpression.Get(); }
    // The attribute the expression ends in; nil when it is no attribute path.
    TVfcMetadataAttribute* Attribute() const noexcept { return FAttribute; }

    std::unique_ptr<TVpsEditor> CreateEditor(TVpsGridItem& row) override;
    void Evaluate(TVpsGridItem& row, TVfcDataContainer& value) override;
    bool FailingValidation(TVpsGridItem& row, std::string& text) override;

protected:
    TVpsGridColumnExpression() = default;
    // Parses the text for the class (empty: no expression); a text that does
    // not parse leaves the column without expression.
    bool Parse(const std::string& text, const ClassInfo& instanceClass, TVfcScriptVariableList* variables,
               bool strict);
    // The owner of the attribute for the row: the row's instance for a
    // plain attribute.
    TObject* AttributeHolder(TVpsGridItem& row) const;

    TVfcScriptExpressionRef FExpression;
    TVfcMetadataAttribute* FAttribute = nullptr;
    std::string FParsedText;
    bool FParsedOnce = false;
};

// A column of a stored definition.
class TVpsGridColumnReport : public TVpsGridColumnExpression {
    VEK_CLASS_IN(TVpsGridColumnReport, TVpsGridColumnExpression, "Vek.PresentationServer.Grids")
public:
    TVpsGridColumnReport() = default;
    TVfaGridColumn* Definition() const;
    std::unique_ptr<TVpsEditor> CreateEditor(TVpsGridItem& row) override;

protected:
    TVfpObject* CreateModel() override;
    void ModelChanged(const TVfcNotification& notification) override;
    void InstanceChanged() override;
    void Reevaluate() override;

private:
    bool CopyDefinition();
    void ParseDefinition();
    void DefinitionChanged();
};

// A column made in code.
class TVpsGridColumnCustom : public TVpsGridColumnExpression {
    VEK_CLASS_IN(TVpsGridColumnCustom, TVpsGridColumnExpression, "Vek.PresentationServer.Grids")
public:
    struct TLook {
        std::string Caption;  // empty: the caption of the attribute
        std::uint8_t ViewType = 0;
        std::int32_t SortingIndex = -1;
        std::uint8_t SortingDirection = 0;
        std::int32_t GroupingIndex = -1;
        std::uint8_t WidthType = 0;
        std::int32_t Width = 0;
        bool Visible = true;
        bool HideCaption = false;
        bool FullHeight = false;
    };
    // Adds the column to the custom grid, which owns it.
    static TVpsGridColumnCustom* Create(class TVpsGridCustom& grid, const std::string& expressionText,
                                       std::int32_t rowIndex, std::int32_t colIndex, const TLook& look);
};

// Columns from a stored definition (TVfaGrid with its TVfaGridColumn objects).
class TVpsGridReport : public TVpsGrid {
    VEK_CLASS_IN(TVpsGridReport, TVpsGrid, "Vek.PresentationServer.Grids")
public:
    // Columns from the definition stored under the id; rows added by hand.
    TVpsGridReport(TVpsApplication& application, std::int32_t configurationId, std::uint8_t options);
    // Rows are the instances of the class that pass the predicate (nil: the
    // definition's own filter text).
    static std::unique_ptr<TVpsGridReport> CreateForDefinition(TVpsApplication& application,
                                                               const ClassInfo& instanceClass, TVfaGrid* definition,
                                                               TVfcScriptPredicate* predicate,
                                                               TVfcScriptVariableList* variables,
                                                               std::uint8_t options);
    static std::unique_ptr<TVpsGridReport> CreateMonitored(TVpsApplication& application, std::int32_t configurationId,
                                                           TVfcScriptPredicate* predicate,
                                                           TVfcScriptVariableList* variables, std::uint8_t options);

    TVfaGrid* Definition() const noexcept { return FDefinition; }
    // Only while the columns are first built.
    TVfcScriptVariableList* Variables() const noexcept { return FVariables; }

private:
    struct TTag {};
    TVpsGridReport(TVpsApplication& application, std::uint8_t options, TTag) : TVpsGrid(application, options) {}
    void Bind(TVfaGrid* definition, TVfcScriptVariableList* variables, const ClassInfo* instanceClass, bool monitored,
              TVfcScriptPredicate* predicate);

    TVfaGrid* FDefinition = nullptr;
    TVfcScriptVariableList* FVariables = nullptr;
};

// Columns made in code.
class TVpsGridCustom : public TVpsGrid {
    VEK_CLASS_IN(TVpsGridCustom, TVpsGrid, "Vek.PresentationServer.Grids")
public:
    TVpsGridCustom(TVpsApplication& application, std::uint8_t options, const ClassInfo& instanceClass,
                   std::uint8_t behaviour);

    const ClassInfo& InstanceClass() const noexcept { return *FInstanceClass; }
    // Rows added by hand, ordered by the expression (nil: none).
    void SetManualRows(TVfcScriptExpression* order);
    void SetMonitoredRows(TVfcScriptPredicate* filter, TVfcScriptExpression* order);

private:
    friend class TVpsGridColumnCustom;
    const ClassInfo* FInstanceClass;
};

// A grid under a tool bar with add, remove, up and down tools.
class TVpsTooledGrid : public TVpsTooledControl {
    VEK_CLASS_IN(TVpsTooledGrid, TVpsTooledControl, "Vek.PresentationServer.Grids")
public:
    explicit TVpsTooledGrid(TVpsApplication& application);
    // Frees the instance factory.
    ~TVpsTooledGrid() override;

    TVpsGrid* Grid() const noexcept { return FGrid; }
    TVpsToolButton* AddButton() const noexcept { return FAdd; }
    TVpsToolButton* RemoveButton() const noexcept { return FRemove; }
    TVpsToolButton* UpButton() const noexcept { return FUp; }
    TVpsToolButton* DownButton() const noexcept { return FDown; }
    TVpsToolGroup* EditGroup() const noexcept { return FEditGroup; }
    TVpsToolGroup* MoveGroup() const noexcept { return FMoveGroup; }
    bool IsReadOnly() const noexcept { return FReadOnly; }
    TVfcInstanceFactory* InstanceFactory() const noexcept { return FFactory.get(); }

    // Returns the new row (nil for none), which is then selected.
    Delegate<TVpsGridItem*(TVpsTooledGrid* sender)> OnAdd;

    // Hosts the grid (nil: none) as the second part.
    virtual void SetGrid(std::unique_ptr<TVpsGrid> grid);
    virtual void UpdateToolsEnabled();
    virtual void UpdateToolsVisible();
    void SetReadOnly(bool readOnly);
    // whyNot: what the add tool's hint says while nothing can be added (and
    // the empty grid: what to do instead); empty keeps the add hint. hint:
    // what the tool says while it can add, when it adds something else than
    // its class's new item; empty keeps the class's hint.
    void SetCanAdd(bool canAdd, const std::string& whyNot = {}, const std::string& hint = {});
    void SetCanRemove(bool canRemove);
    void SetCanMove(bool canMove);
    // Takes the factory (nil: none); it must be idle and work on the domain client.
    void SetInstanceFactory(std::unique_ptr<TVfcInstanceFactory> factory);

    void ChildRemoved(TVpsControl& child) override;

    // The add and remove hints (and the remove question) of the class.
    void SetHintsFor(const ClassInfo& cls);

protected:
    virtual void AddClicked();
    bool FCanAdd = true;
    std::string FAddRefusal;
    std::string FAddHint;
    std::string FAddHintNow;
    std::string FRemoveQuestion;
    bool FCanRemove = true;
    bool FCanMove = true;

private:
    void OnAddClick(TObject*) { AddClicked(); }
    void OnRemoveClick(TObject*);
    void OnUpClick(TObject*);
    void OnDownClick(TObject*);
    void OnFactoryState(TVfcInstanceFactory*);

    TVpsGrid* FGrid = nullptr;
    TVpsToolGroup* FEditGroup;
    TVpsToolGroup* FMoveGroup;
    TVpsToolButton* FAdd;
    TVpsToolButton* FRemove;
    TVpsToolButton* FUp;
    TVpsToolButton* FDown;
    bool FReadOnly = false;
    std::unique_ptr<TVfcInstanceFactory> FFactory;
};

// A tooled grid of association objects: the add tool links the candidate
// chosen in its "Новый элемент" field.
class TVpsTooledGridAssociations : public TVpsTooledGrid {
    VEK_CLASS_IN(TVpsTooledGridAssociations, TVpsTooledGrid, "Vek.PresentationServer.Grids")
public:
    // The attribute of the edited instance (the editor's owner) decides
    // whether the tools show: values 1 and 2 allow editing.
    TVpsTooledGridAssociations(TVpsApplication& application, const std::string& attributeName,
                               TVfaEditorLookupAssociationItem* editor);
    ~TVpsTooledGridAssociations() override;

    TVpsToolEditor* NewItemEditor() const noexcept { return FNewItem; }
    void UpdateToolsVisible() override;

protected:
    void AddClicked() override;

private:
    void OnEditorModified(TVfcEditor*);
    void OnOwnerChanged(TObject*, const TVfcNotification& notification);
    std::uint8_t GoverningValue() const;

    TVfcAutoRef<TVfaEditorLookupAssociationItem> FEditor;
    const TVfcMetadataAttribute* FAttribute = nullptr;
    TVpsToolGroup* FNewItemGroup = nullptr;
    TVpsToolEditor* FNewItem = nullptr;
    TVfcSubscription FOwnerChanged;
};

} // namespace Vek
