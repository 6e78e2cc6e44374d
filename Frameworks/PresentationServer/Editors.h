#pragma once
// Server editors (unit Vek.PresentationServer.Editors): each turns one core
// value editor into the matching model editor descriptor, keeps the
// descriptor in step with the core editor while it lives, and writes a value
// entered on screen back into the domain attribute.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Expressions.h"
#include "Frameworks/Core/Scripting/Predicates.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/PresentationServer/ItemManagers.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

class TVfaIcon;
class TVfaSound;
class TVfcMetadataAttribute;
class TVfpIconAddEvent;
class TVfpIconRemoveEvent;
class TVfpSoundAddEvent;
class TVfpSoundRemoveEvent;

class TVpsEditor : public TVpsObject {
    VEK_CLASS_IN(TVpsEditor, TVpsObject, "Vek.PresentationServer.Editors")
public:
    // Keeps a reference to the core editor (nil for none) and hears its settings changes.
    TVpsEditor(TVpsControl& control, TVfcEditor* coreEditor);
    // An editor without core editor, instance or attribute.
    explicit TVpsEditor(TVpsControl& control) : TVpsEditor(control, nullptr) {}
    // Removes the descriptor unless the owner control is going (its model
    // then takes an owned descriptor along); lets go of the core editor.
    ~TVpsEditor() override;

    TVpsControl& Control() const noexcept { return *FControl; }
    // The domain instance and attribute written by AssignValue; nil for
    // editors not bound to data.
    TObject* Instance() const noexcept { return FInstance; }
    const TVfcMetadataAttribute* Attribute() const noexcept { return FAttribute; }
    TVfcEditor* CoreEditor() const noexcept { return FCoreEditor.Get(); }
    // The model descriptor, in the presentation store from construction on.
    TVfpEditor* GetModel() const noexcept { return FModel; }

    // Stores a value in display form into the attribute of the instance
    // through the attribute's visualizer; nothing when the editor is not
    // bound to data. The caller holds a domain-client transaction open.
    void AssignValue(const TVfcDataContainer& value);
    // Binds the editor to the attribute of an instance.
    void Bind(TObject* instance, const TVfcMetadataAttribute* attribute)
    {
        FInstance = instance;
        FAttribute = attribute;
    }

protected:
    // The core editor's settings changed.
    virtual void CoreEditorChanged() {}
    // Inserts the descriptor (caller's presentation transaction) and keeps it.
    template <class T>
    T* InsertModel(std::unique_ptr<T> model)
    {
        T* stored = PresentationClient().AddInstance(std::move(model));
        FModel = stored;
        return stored;
    }
    // Runs f in a presentation transaction (cancelled and raised again on failure).
    template <class F>
    void InPresentation(F&& f)
    {
        VfcInTransaction(PresentationClient(), std::forward<F>(f));
    }
    void ReleaseCoreEditor();

private:
    void OnCoreEditorModified(TVfcEditor*) { CoreEditorChanged(); }

    TVpsControl* FControl;
    TObject* FInstance = nullptr;
    const TVfcMetadataAttribute* FAttribute = nullptr;
    TVfcAutoRef<TVfcEditor> FCoreEditor;
    TVfpEditor* FModel = nullptr;
};

// Makes the server editor of a registered core editor class.
using TVpsEditorFactory = TVpsEditor* (*)(TVpsControl& control, TVfcEditor* coreEditor);

template <class T>
TVpsEditor* VpsMakeEditor(TVpsControl& control, TVfcEditor* coreEditor)
{
    return new T(control, coreEditor);
}

// Adds a core editor class and its server editor to the process-wide
// registry (start-up only). Every core class derived from it maps to the
// same server editor unless a more derived class is registered too.
void RegisterServerEditor(const ClassInfo& coreEditorClass, TVpsEditorFactory factory);
// The framework's own pairs, in their order.
void RegisterServerEditors();
// The server editor of the core editor's most derived registered ancestor;
// nil for a nil core editor. A class without registered ancestor is a
// programming error.
std::unique_ptr<TVpsEditor> CreateServerEditor(TVpsControl& control, TVfcEditor* coreEditor);
// The server editor of the attribute's core editor for the instance, bound
// to both; nil when the attribute has no core editor.
std::unique_ptr<TVpsEditor> CreateServerEditorForAttribute(TVpsControl& control, TObject* instance,
                                                           const TVfcMetadataAttribute& attribute);

// ---------------------------------------------------------------------------
// Lookups

class TVpsEditorLookup;

// A choice: one model lookup item, standing for a core choice or a domain instance.
class TVpsEditorLookupItem : public TVpsItem {
    VEK_CLASS_IN(TVpsEditorLookupItem, TVpsItem, "Vek.PresentationServer.Editors")
public:
    TVpsEditorLookupItem() = default;
    // Deselects itself when it is the selection, then removes its model item.
    ~TVpsEditorLookupItem() override;

    TVpsEditorLookup* Editor() const noexcept { return FEditor; }
    TVfpEditorLookupItem* ModelItem() const noexcept { return static_cast<TVfpEditorLookupItem*>(Model()); }
    // The core choice's value (core lookups).
    std::uint64_t Value() const noexcept { return FValue; }

protected:
    TVfpObject* CreateModel() override;
    void PositionChanged() override;
    void Reevaluate() override;

private:
    friend class TVpsEditorLookup;
    void Write(const std::string& caption, std::int32_t order);

    TVpsEditorLookup* FEditor = nullptr;
    std::uint64_t FValue = 0;
};

class TVpsEditorLookup : public TVpsEditor {
    VEK_CLASS_IN(TVpsEditorLookup, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    // Choices follow the core lookup's choices.
    TVpsEditorLookup(TVpsControl& control, TVfcEditor* coreEditor);
    // Choices are the stored instances of the class that pass the filter,
    // ordered by the expression (nil for none), captioned by GetItemText;
    // with an empty-choice text one more choice stands for "no instance" and
    // starts selected. The caller holds a presentation transaction open.
    static std::unique_ptr<TVpsEditorLookup> CreateForInstances(TVpsControl& control, std::uint8_t orderType,
                                                                const ClassInfo& instanceClass,
                                                                TVfcScriptPredicate* filter,
                                                                TVfcScriptExpression* orderExpression,
                                                                const char* emptyText);
    ~TVpsEditorLookup() override;

    TVfpEditorLookup* Model() const noexcept { return static_cast<TVfpEditorLookup*>(GetModel()); }
    TVpsItemManager& Items() const noexcept { return *FItems; }
    TVpsEditorLookupItem* Selected() const noexcept { return FSelected; }
    TVfpEditorLookupItem* EmptyItem() const noexcept { return FEmptyItem; }

    Delegate<void(TVpsEditorLookup* editor)> OnChange;

    // Makes the item (nil for none) the selection and runs OnChange.
    void SelectItem(TVpsEditorLookupItem* item);

    // The caption of a choice made from a domain instance.
    virtual std::string GetItemText(TObject* instance) const { return instance->ToString(); }

protected:
    // Runs OnChange.
    virtual void SelectionChanged();

private:
    struct TInstancesTag {};
    TVpsEditorLookup(TVpsControl& control, std::uint8_t orderType, TInstancesTag);
    void OnModelChanged(TObject*, const TVfcNotification& notification);
    void OnCoreItem(TVfcEditorLookupItem* item, TVfcInstanceState type);
    void AddCoreItem(TVfcEditorLookupItem* item);
    void SubscribeToModel();

    friend class TVpsEditorLookupItem;
    std::unique_ptr<TVpsItemManager> FItems;
    std::unordered_map<const TVfcEditorLookupItem*, TVpsEditorLookupItem*> FByCoreItem;
    TVfpEditorLookupItem* FEmptyItem = nullptr;
    TVpsEditorLookupItem* FSelected = nullptr;
    TVfcSubscription FModelSubscription;
    bool FWatchesCore = false;
};

// ---------------------------------------------------------------------------
// Integer lines

class TVpsEditorIntegerLine : public TVpsEditor {
    VEK_CLASS_IN(TVpsEditorIntegerLine, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    TVpsEditorIntegerLine(TVpsControl& control, TVfcEditor* coreEditor);
    ~TVpsEditorIntegerLine() override;

    TVfpEditorIntegerLine* Model() const noexcept { return static_cast<TVfpEditorIntegerLine*>(GetModel()); }
    std::size_t IntervalCount() const noexcept { return FIntervals.size(); }

private:
    void OnCoreItem(TVfcEditorIntegerLineItem* item, TVfcInstanceState type);
    void AddInterval(const TVfcEditorIntegerLineItem& item);

    std::unordered_map<const TVfcEditorIntegerLineItem*, TVfpEditorIntegerInterval*> FIntervals;
};

// ---------------------------------------------------------------------------
// Texts, bounded values and the editors whose class says it all

class TVpsEditorString : public TVpsEditor {
    VEK_CLASS_IN(TVpsEditorString, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    TVpsEditorString(TVpsControl& control, TVfcEditor* coreEditor);
    // Without core editor (tool bars, unit lists).
    TVpsEditorString(TVpsControl& control, std::uint8_t emptyness);

protected:
    struct TNoModel {};
    TVpsEditorString(TVpsControl& control, TVfcEditor* coreEditor, TNoModel) : TVpsEditor(control, coreEditor) {}
    void CoreEditorChanged() override;
};

class TVpsEditorStringExtended : public TVpsEditorString {
    VEK_CLASS_IN(TVpsEditorStringExtended, TVpsEditorString, "Vek.PresentationServer.Editors")
public:
    TVpsEditorStringExtended(TVpsControl& control, TVfcEditor* coreEditor);

protected:
    void CoreEditorChanged() override;
};

class TVpsEditorStringMasked : public TVpsEditorString {
    VEK_CLASS_IN(TVpsEditorStringMasked, TVpsEditorString, "Vek.PresentationServer.Editors")
public:
    TVpsEditorStringMasked(TVpsControl& control, TVfcEditor* coreEditor);

protected:
    void CoreEditorChanged() override;
};

// Keeps no core editor: a Boolean needs nothing from it.
class TVpsEditorBoolean : public TVpsEditor {
    VEK_CLASS_IN(TVpsEditorBoolean, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    TVpsEditorBoolean(TVpsControl& control, TVfcEditor* coreEditor);
    explicit TVpsEditorBoolean(TVpsControl& control) : TVpsEditorBoolean(control, nullptr) {}
};

class TVpsEditorDateTime : public TVpsEditor {
    VEK_CLASS_IN(TVpsEditorDateTime, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    TVpsEditorDateTime(TVpsControl& control, TVfcEditor* coreEditor);

protected:
    void CoreEditorChanged() override;
};

class TVpsEditorDuration : public TVpsEditor {
    VEK_CLASS_IN(TVpsEditorDuration, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    TVpsEditorDuration(TVpsControl& control, TVfcEditor* coreEditor);

protected:
    void CoreEditorChanged() override;
};

// An editor whose descriptor carries nothing but its class.
template <class TModel>
class TVpsEditorPlain : public TVpsEditor {
public:
    TVpsEditorPlain(TVpsControl& control, TVfcEditor* coreEditor) : TVpsEditor(control, coreEditor)
    {
        InsertModel(std::make_unique<TModel>());
    }
};

class TVpsEditorColor : public TVpsEditorPlain<TVfpEditorColor> {
    VEK_CLASS_IN(TVpsEditorColor, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    using TVpsEditorPlain::TVpsEditorPlain;
};
class TVpsEditorShortCut : public TVpsEditorPlain<TVfpEditorShortCut> {
    VEK_CLASS_IN(TVpsEditorShortCut, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    using TVpsEditorPlain::TVpsEditorPlain;
};
class TVpsEditorIPAddress : public TVpsEditorPlain<TVfpEditorIPAddress> {
    VEK_CLASS_IN(TVpsEditorIPAddress, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    using TVpsEditorPlain::TVpsEditorPlain;
};
class TVpsEditorImageList : public TVpsEditorPlain<TVfpEditorImageList> {
    VEK_CLASS_IN(TVpsEditorImageList, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    using TVpsEditorPlain::TVpsEditorPlain;
};

// Sound and icon editors: the renderer asks to add a file's bytes as a new
// domain sound or icon, or to clear the reference, through add and remove
// events whose Editor is this descriptor.
template <class TModel, class TAddEvent, class TRemoveEvent, class TDomain>
class TVpsEditorMedia : public TVpsEditor {
public:
    TVpsEditorMedia(TVpsControl& control, TVfcEditor* coreEditor);
    ~TVpsEditorMedia() override;

private:
    void OnAdd(TObject*, const TVfcNotification& notification);
    void OnRemove(TObject*, const TVfcNotification& notification);

    TVfcSubscription FAdd;
    TVfcSubscription FRemove;
};

// Registered by the application layer for its sound and icon editors.
class TVpsEditorSound
    : public TVpsEditorMedia<TVfpEditorSound, TVfpSoundAddEvent, TVfpSoundRemoveEvent, TVfaSound> {
    VEK_CLASS_IN(TVpsEditorSound, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    using TVpsEditorMedia::TVpsEditorMedia;
};
class TVpsEditorIcon : public TVpsEditorMedia<TVfpEditorIcon, TVfpIconAddEvent, TVfpIconRemoveEvent, TVfaIcon> {
    VEK_CLASS_IN(TVpsEditorIcon, TVpsEditor, "Vek.PresentationServer.Editors")
public:
    using TVpsEditorMedia::TVpsEditorMedia;
};

} // namespace Vek
