#pragma once
// Edit controls and static texts (unit Vek.PresentationServer.EditControls).
#include <cstdint>
#include <memory>
#include <string>

#include "Frameworks/Core/Scripting/Dependencies.h"
#include "Frameworks/Core/Scripting/Expressions.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

// Shows one attribute of one domain instance, named by an attribute path
// relative to the instance ("$.[Name]", "$.[Parent].[Name]"), and writes
// what the user enters back into the domain store. The value on screen
// follows every domain change that affects it. The control frees itself
// when its instance leaves the store, so it must be owned by a container or
// an item link that hears of it.
class TVpsEditControl : public TVpsControl {
    VEK_CLASS_IN(TVpsEditControl, TVpsControl, "Vek.PresentationServer.EditControls")
public:
    // The path must end in an attribute with a core editor (programming
    // errors otherwise); a text that does not parse raises the parser's error.
    TVpsEditControl(TVpsApplication& application, TObject* instance, const std::string& expressionText, bool readOnly,
                    bool occupyRestSpace);
    // Takes the editor descriptor along with the model control.
    ~TVpsEditControl() override;

    TVfpEditControl* Model() const noexcept { return FModel; }
    TObject* Instance() const noexcept { return FInstance; }
    TVpsEditor* Editor() const noexcept { return FEditor.get(); }

    // Evaluates the shown value again and writes it when it differs.
    void RefreshValue();

private:
    // The object that holds the attribute at the end of the path (nil when
    // a reference on the way is empty).
    TObject* Holder() const;
    void OnModelChanged(TObject*, const TVfcNotification& notification);
    void OnDomainChanged(TObject*, const TVfcNotification& notification);
    void OnDomainRemoved(TObject*, const TVfcNotification& notification);
    void OnKeyPress(TObject*, const TVfcNotification& notification);
    void CheckDependencies(TObject* instance, TVfcInstanceState state);

    TVfpEditControl* FModel = nullptr;
    TObject* FInstance;
    TVfcScriptExpressionRef FExpression;
    TVfcScriptExpressionAttribute* FPath = nullptr;
    std::unique_ptr<TVfcInstanceValueDependencyTree> FDependencies;
    TVfcInstanceValueDependency* FDependencyKey = nullptr;
    std::unique_ptr<TVpsEditor> FEditor;
    TVfcSubscription FModelChanged, FDomainChanged, FDomainRemoved, FKeyPresses;
};

// A text of several lines; clicks on its lines reach a handler.
class TVpsStaticText : public TVpsControl {
    VEK_CLASS_IN(TVpsStaticText, TVpsControl, "Vek.PresentationServer.EditControls")
public:
    using TClickEvent = Delegate<void(std::int32_t lineIndex)>;

    TVpsStaticText(TVpsApplication& application, std::string text, std::uint8_t textType);
    ~TVpsStaticText() override;

    TVfpStaticText* Model() const noexcept { return FModel; }
    // The text answers clicks exactly while a handler is set.
    void SetOnClick(TClickEvent handler);

private:
    void OnClickEvent(TObject*, const TVfcNotification& notification);

    TVfpStaticText* FModel;
    TClickEvent FOnClick;
    TVfcSubscription FClicks;
};

} // namespace Vek
