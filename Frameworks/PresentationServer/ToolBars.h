#pragma once
// Tool bars on the server side (unit Vek.PresentationServer.ToolBars): forms,
// tooled grids and device panes build buttons, two-state buttons and small
// edit fields in code; each object owns one model object and turns what the
// renderer posts back into calls of its owner's handlers.
//
// A tool item's shortcut text comes from the current user's shortcut list in
// the domain store, looked up by the item's shortcut id and kept in step with
// it. A button may ask a confirmation question before its handler runs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Pages.h"

namespace Vek {

class TVfaShortCut;
class TVfpDialogConfirmation;
class TVfpIcon;
class TVpsDialogConfirmation;
class TVpsEditor;
class TVpsToolGroup;
class TVpsToolItem;
class TVpsToolSection;

// Children below are owned by their parent from construction on: the bar
// frees its sections, a section its groups, a group its items; freeing a
// child earlier takes it out of its parent's list.
class TVpsToolBar : public TVpsControl {
    VEK_CLASS_IN(TVpsToolBar, TVpsControl, "Vek.PresentationServer.ToolBars")
public:
    // Inserts the model bar (caller's presentation transaction).
    explicit TVpsToolBar(TVpsApplication& application);
    ~TVpsToolBar() override;

    TVfpToolBar* Model() const noexcept { return FModel; }
    const std::vector<TVpsToolSection*>& Sections() const noexcept { return FSections; }
    void ChildRemoved(TVpsControl& child) override;

private:
    friend class TVpsToolSection;
    TVfpToolBar* FModel;
    std::vector<TVpsToolSection*> FSections;
};

class TVpsToolSection : public TVpsControl {
    VEK_CLASS_IN(TVpsToolSection, TVpsControl, "Vek.PresentationServer.ToolBars")
public:
    // Order is the section's index in the bar.
    TVpsToolSection(TVpsToolBar& bar, std::string caption);
    ~TVpsToolSection() override;

    TVpsToolBar& Bar() const noexcept { return *FBar; }
    TVfpToolSection* Model() const noexcept { return FModel; }
    const std::vector<TVpsToolGroup*>& Groups() const noexcept { return FGroups; }
    void ChildRemoved(TVpsControl& child) override;

private:
    friend class TVpsToolGroup;
    TVpsToolBar* FBar;
    TVfpToolSection* FModel;
    std::vector<TVpsToolGroup*> FGroups;
};

class TVpsToolGroup : public TVpsControl {
    VEK_CLASS_IN(TVpsToolGroup, TVpsControl, "Vek.PresentationServer.ToolBars")
public:
    // Order is the group's index in the section, or the largest order when
    // placed last.
    TVpsToolGroup(TVpsToolSection& section, bool placeLast = false);
    ~TVpsToolGroup() override;

    TVpsToolSection& Section() const noexcept { return *FSection; }
    TVfpToolGroup* Model() const noexcept { return FModel; }
    const std::vector<TVpsToolItem*>& Items() const noexcept { return FItems; }
    void SetOrder(std::int32_t order);
    void ChildRemoved(TVpsControl& child) override;

private:
    friend class TVpsToolItem;
    TVpsToolSection* FSection;
    TVfpToolGroup* FModel;
    std::vector<TVpsToolItem*> FItems;
};

class TVpsToolItem : public TVpsControl {
    VEK_CLASS_IN(TVpsToolItem, TVpsControl, "Vek.PresentationServer.ToolBars")
public:
    ~TVpsToolItem() override;

    TVpsToolGroup& Group() const noexcept { return *FGroup; }
    TVfpToolItem* Model() const noexcept { return static_cast<TVfpToolItem*>(GetModel()); }
    std::int32_t ShortCutId() const noexcept { return FShortCutId; }
    // The user's shortcut behind the text; nil when none.
    TVfaShortCut* ShortCut() const noexcept { return FShortCut; }

    // Each records a change only when the value differs.
    void SetHint(const std::string& hint);
    void SetIcon(TVfpIcon* icon);
    void SetOrder(std::int32_t order);

protected:
    // Appends the item to the group and resolves its shortcut (id 0: none).
    TVpsToolItem(TVpsToolGroup& group, std::int32_t shortCutId);
    // Fills the common attributes of the new model and inserts it.
    template <class T>
    T* InsertModel(std::unique_ptr<T> model, std::string caption, TVfpIcon* icon, std::string hint, bool showCaption)
    {
        model->Order = static_cast<std::int32_t>(FGroup->FItems.size());
        model->Caption = std::move(caption);
        model->ShowCaption = showCaption;
        model->Hint = std::move(hint);
        model->Icon = icon;
        model->ShortCut = ShortCutText();
        T* stored = PresentationClient().AddInstance(std::move(model));
        SetModel(stored);
        return stored;
    }
    std::string ShortCutText() const;

private:
    void Resolve();
    void EndShortCutSubscriptions();
    void UpdateText();
    void OnShortCutChanged(TObject*, const TVfcNotification&);
    void OnShortCutDestroyed(TObject*, const TVfcNotification&);
    void OnUserChanged(TObject*, const TVfcNotification&);

    TVpsToolGroup* FGroup;
    std::int32_t FShortCutId;
    TVfaShortCut* FShortCut = nullptr;
    TVfcSubscription FShortCutChanged, FShortCutDestroyed, FUserChanged;
};

class TVpsToolButton : public TVpsToolItem {
    VEK_CLASS_IN(TVpsToolButton, TVpsToolItem, "Vek.PresentationServer.ToolBars")
public:
    TVpsToolButton(TVpsToolGroup& group, std::string caption, TVfpIcon* icon, std::string hint,
                   std::int32_t shortCutId, bool showCaption);
    ~TVpsToolButton() override;

    TVfpToolButton* Button() const noexcept { return static_cast<TVfpToolButton*>(GetModel()); }
    // The question asked before OnClick runs; nil without one.
    TVfpDialogConfirmation* Confirmation() const;

    TVpsNotifyEvent OnClick;

    // A non-empty text asks it (a warning with Yes and No, No by default)
    // before every click runs OnClick; an empty text stops asking.
    void SetConfirmation(const std::string& text);

private:
    void OnClickEvent(TObject*, const TVfcNotification& notification);
    void OnConfirmed(TVpsDialogConfirmation*, std::uint8_t result);

    TVfcSubscription FClicks;
    std::unique_ptr<TVpsDialogConfirmation> FConfirmation;
};

class TVpsToolBoolean : public TVpsToolItem {
    VEK_CLASS_IN(TVpsToolBoolean, TVpsToolItem, "Vek.PresentationServer.ToolBars")
public:
    TVpsToolBoolean(TVpsToolGroup& group, std::string caption, TVfpIcon* icon, std::string hint,
                    std::int32_t shortCutId, bool showCaption);
    ~TVpsToolBoolean() override;

    TVfpToolBoolean* Boolean() const noexcept { return static_cast<TVfpToolBoolean*>(GetModel()); }
    // Runs when the user toggles the button, and when SetChecked changes it.
    TVpsNotifyEvent OnChange;

    bool GetChecked() const { return Boolean()->Value; }
    // Inside the caller's presentation transaction.
    void SetChecked(bool checked);

private:
    void OnModelChanged(TObject*, const TVfcNotification&);
    TVfcSubscription FModelChanged;
};

class TVpsToolEditor : public TVpsToolItem {
    VEK_CLASS_IN(TVpsToolEditor, TVpsToolItem, "Vek.PresentationServer.ToolBars")
public:
    TVpsToolEditor(TVpsToolGroup& group, std::string caption, TVfpIcon* icon, std::string hint,
                   std::int32_t shortCutId, bool showCaption);
    // Frees the server editor.
    ~TVpsToolEditor() override;

    TVfpToolEditor* Editor() const noexcept { return static_cast<TVfpToolEditor*>(GetModel()); }
    TVpsEditor* ServerEditor() const noexcept { return FEditor.get(); }
    // Runs when the user changes the value.
    TVpsNotifyEvent OnChange;

    const TVfcDataContainer& GetValue() const { return Editor()->Value; }
    // Frees the editor held and shows the new one's descriptor (nil: none).
    void SetEditor(std::unique_ptr<TVpsEditor> editor);

private:
    void OnModelChanged(TObject*, const TVfcNotification&);
    std::unique_ptr<TVpsEditor> FEditor;
    TVfcSubscription FModelChanged;
};

// A splitter whose first part is a tool bar with one uncaptioned section,
// and whose second part is the main control.
class TVpsTooledControl : public TVpsSplitterCustom {
    VEK_CLASS_IN(TVpsTooledControl, TVpsSplitterCustom, "Vek.PresentationServer.ToolBars")
public:
    explicit TVpsTooledControl(TVpsApplication& application);

    TVpsToolBar& ToolBar() const noexcept { return *FToolBar; }
    TVpsToolSection& Section() const noexcept { return *FSection; }
    TVpsControl* GetControl() const noexcept { return SecondControl(); }

private:
    TVpsToolBar* FToolBar;
    TVpsToolSection* FSection;
};

} // namespace Vek
