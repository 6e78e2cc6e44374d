#pragma once
// Domain classes this program only names: their icon ids and add/delete texts
// are registered, and nothing else of them is used here.
#include <string>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Containers/Editors.h"

namespace Vek {

class TVfaField : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaField, TVfaDomainObject, "Vek.Application.Classes.Shells")
public:
    explicit TVfaField(std::string caption = {}) : TVfaDomainObject(std::move(caption)) { ApplyDefaultCaption(); }
    std::string GetDefaultCaption() const override { return "Поле"; }
};

class TVfaDomainClassFields : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaDomainClassFields, TVfaDomainObject, "Vek.Application.Classes.Shells")
public:
    using TVfaDomainObject::TVfaDomainObject;
};

class TVfaSchedule : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaSchedule, TVfaDomainObject, "Vek.Application.Classes.Shells")
public:
    explicit TVfaSchedule(std::string caption = {}) : TVfaDomainObject(std::move(caption)) { ApplyDefaultCaption(); }
    std::string GetDefaultCaption() const override { return "Расписание"; }
};

class TVfaReport : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaReport, TVfaDomainObject, "Vek.Application.Classes.Shells")
public:
    explicit TVfaReport(std::string caption = {}) : TVfaDomainObject(std::move(caption)) { ApplyDefaultCaption(); }
    std::string GetDefaultCaption() const override { return "Отчёт"; }
};

class TVfaSecurityRole : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaSecurityRole, TVfaDomainObject, "Vek.Application.Classes.Shells")
public:
    using TVfaDomainObject::TVfaDomainObject;
};

// Media and notes: binary objects and a named note, with nothing more.
class TVfaSound : public TVfaBinaryObject {
    VEK_CLASS_IN(TVfaSound, TVfaBinaryObject, "Vek.Application.Classes.Shells")
};

class TVfaImage : public TVfaBinaryObject {
    VEK_CLASS_IN(TVfaImage, TVfaBinaryObject, "Vek.Application.Classes.Shells")
};

class TVfaImageList : public TVfaBinaryObject {
    VEK_CLASS_IN(TVfaImageList, TVfaBinaryObject, "Vek.Application.Classes.Shells")
};

// Editors of attributes that hold a sound, an icon or an image list: they
// carry no settings of their own; the presentation server turns each into the
// editor that loads and removes such objects.
class TVfaEditorSound : public TVfcEditor {
    VEK_CLASS_IN(TVfaEditorSound, TVfcEditor, "Vek.Application.Classes.Shells")
public:
    using TVfcEditor::TVfcEditor;
};

class TVfaEditorIcon : public TVfcEditor {
    VEK_CLASS_IN(TVfaEditorIcon, TVfcEditor, "Vek.Application.Classes.Shells")
public:
    using TVfcEditor::TVfcEditor;
};

class TVfaEditorImageList : public TVfcEditor {
    VEK_CLASS_IN(TVfaEditorImageList, TVfcEditor, "Vek.Application.Classes.Shells")
public:
    using TVfcEditor::TVfcEditor;
};

class TVfaMessage : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaMessage, TVfaDomainObject, "Vek.Application.Classes.Shells")
public:
    using TVfaDomainObject::TVfaDomainObject;
};

} // namespace Vek
