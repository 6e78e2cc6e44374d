#pragma once
// Stand-alone edit controls and static texts (unit Vek.Presentation.EditControl).
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Events.h"

namespace Vek {

class TVfpIcon;

// Edits one value through its editor descriptor. Value holds the value in
// the form shown to the user; the server converts it back when it writes.
class TVfpEditControl : public TVfpControl {
    VEK_CLASS_IN(TVfpEditControl, TVfpControl, "Vek.Presentation.EditControl")
    VFP_METADATA
public:
    explicit TVfpEditControl(TVfpEditor* editor = nullptr) : Editor(editor) {}

    TVfpEditor* Editor = nullptr;
    bool ReadOnly = false;
    TVfcDataContainer Value;

    // The caller records the control as changed.
    void SetValue(const TVfcDataContainer& value) { Value = value; }
};

// Not a model object of its own family: it derives from the root class. No
// server code inserts one; renderers show whatever another writer inserts.
class TVfpEditControlValidationMessage : public TObject {
    VEK_CLASS_IN(TVfpEditControlValidationMessage, TObject, "Vek.Presentation.EditControl")
    VFP_METADATA
public:
    enum : std::uint8_t { Information = 0, Warning = 1, Error = 2 };

    TVfpEditControl* EditControl = nullptr;
    std::uint8_t Severity = Information;
    std::string Hint;
};

class TVfpStaticText : public TVfpControl {
    VEK_CLASS_IN(TVfpStaticText, TVfpControl, "Vek.Presentation.EditControl")
    VFP_METADATA
public:
    // Custom uses CustomIcon and the two colours; the others the renderer's own look.
    enum : std::uint8_t { Custom = 0, Information = 1, Warning = 2, Error = 3 };

    std::string Text;
    std::uint8_t TextType = Custom;
    std::int32_t CustomColorTop = 0;
    std::int32_t CustomColorBottom = 0;
    TVfpIcon* CustomIcon = nullptr;
    // When False the lines answer clicks.
    bool ReadOnly = false;
};

class TVfpStaticTextClickEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpStaticTextClickEvent, TVfpEvent, "Vek.Presentation.EditControl")
    VFP_METADATA
public:
    TVfpStaticTextClickEvent() = default;
    TVfpStaticTextClickEvent(TVfpStaticText* text, std::int32_t lineIndex) : TVfpEvent(text), LineIndex(lineIndex) {}

    // Zero-based.
    std::int32_t LineIndex = 0;
};

} // namespace Vek
