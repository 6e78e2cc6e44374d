/*
 * Declares lists of values and the lookup editor that offers them. A static catalogue does not
 * hold its items: each item points to its catalogue, and the editor finds them by that pointer. A
 * dynamic catalogue names a class and an optional filter, and any instance that passes is an item.
 * The editor handles both kinds by watching the item class and testing each instance in
 * AcceptItem.
 */
#pragma once
#include <string>

#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Scripting/Predicates.h"

namespace Vek {

// A list of values to choose from.
class TVfaCatalog : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaCatalog, TVfaDomainObject, "Vek.Application.Classes.Catalogs")
public:
    using TVfaDomainObject::TVfaDomainObject;
    // Static, so there is no dispatch: each class below hides it with its own version, and calling
    // this one registers TVfaCatalog alone.
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    static void ValidateCaption(TObject* client, TObject* instance, std::string& text);
};

// A catalogue whose items are TVfaCatalogStaticItem objects referring to it.
class TVfaCatalogStatic : public TVfaCatalog {
    VEK_CLASS_IN(TVfaCatalogStatic, TVfaCatalog, "Vek.Application.Classes.Catalogs")
public:
    // ApplyDefaultCaption is called here because GetDefaultCaption is virtual, and during the base
    // constructor this class's version would not yet be chosen. An empty caption thus ends as
    // "Статический справочник".
    explicit TVfaCatalogStatic(std::string caption = {}) : TVfaCatalog(std::move(caption)) { ApplyDefaultCaption(); }
    std::string GetDefaultCaption() const override { return "Статический справочник"; }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    // Empty because the unique caption check is registered on TVfaCatalog and holds for derived
    // catalogues too.
    static void RegisterAttributes(TVfcMetadataClass*) {}
};

// The static catalogue of user domains.
class TVfaCatalogUserDomains : public TVfaCatalogStatic {
    VEK_CLASS_IN(TVfaCatalogUserDomains, TVfaCatalogStatic, "Vek.Application.Classes.Catalogs")
public:
    using TVfaCatalogStatic::TVfaCatalogStatic;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass*) {}
};

// A catalogue whose items are the instances of a class that a filter accepts.
class TVfaCatalogDynamic : public TVfaCatalog {
    VEK_CLASS_IN(TVfaCatalogDynamic, TVfaCatalog, "Vek.Application.Classes.Catalogs")
public:
    explicit TVfaCatalogDynamic(std::string caption = {}) : TVfaCatalog(std::move(caption)) { ApplyDefaultCaption(); }
    std::string GetDefaultCaption() const override { return "Динамический справочник"; }

    // Null, or a filter with an empty predicate text, means that every instance of InstanceClass
    // is offered.
    TVfaFilter* Filter = nullptr;
    // While null, the editor has no class to watch and offers no items.
    const ClassInfo* InstanceClass = nullptr;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass*) {}
};

class TVfaCatalogStaticItem : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaCatalogStaticItem, TVfaDomainObject, "Vek.Application.Classes.Catalogs")
public:
    explicit TVfaCatalogStaticItem(std::string caption = {}, TVfaCatalogStatic* catalog = nullptr)
        : TVfaDomainObject(std::move(caption)), Catalog(catalog)
    {
        ApplyDefaultCaption();
    }
    std::string GetDefaultCaption() const override { return "Элемент статического справочника"; }

    // May be null; no static catalogue's editor then offers the item. Deleting the catalogue
    // deletes the items that refer to it.
    TVfaCatalogStatic* Catalog;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    static void ValidateCaption(TObject* client, TObject* instance, std::string& text);
};

// The choices of a catalogue, kept current as its items come, change and go,
// with an optional empty choice "<Пусто>". Detaches itself when the catalogue
// goes.
class TVfaEditorCatalog : public TVfcEditorLookup {
    VEK_CLASS_IN(TVfaEditorCatalog, TVfcEditorLookup, "Vek.Application.Classes.Catalogs")
public:
    TVfaEditorCatalog(TObject* client, TVfaCatalog* catalog, bool emptyChoice);
    ~TVfaEditorCatalog() override;

    TVfaCatalog* Catalog() const noexcept { return FCatalog; }
    // Null once the editor is detached, which is how a caller can tell.
    TObject* MonitorClient() const noexcept { return FClient; }
    // Rebinds to another catalogue (or none) and refreshes.
    void SetCatalog(TVfaCatalog* catalog);

    void Detach() override;
    void Refresh(TObject* notificationObject) override;
    // With the empty choice this gives a null instance; otherwise the base class decides.
    bool GetDefaultValue(TVfcDataContainer& value) override;

protected:
    TVfcDataContainer MakeValue(std::uint64_t value) const override;
    // Decides for each created or changed instance whether it is a choice. The filling done by the
    // constructor uses this class's own version, since C++ does not call an override before the
    // derived constructor runs.
    virtual bool AcceptItem(TObject* instance);

private:
    void Bind();
    void Unbind();
    void Fill();
    void OnCreated(TObject* instance);
    // The old copy is not used: the current state alone decides whether the choice stays.
    void OnChanged(TObject* instance, TObject* oldCopy);
    void OnDestroyed(TObject* instance);
    void OnCatalogDestroyed(TObject* sender, const TVfcNotification& notification);

    // Not owned. Detach clears it last, since ending the subscriptions still needs it.
    TObject* FClient;
    TVfaCatalog* FCatalog = nullptr;
    bool FEmptyChoice;
    TVfcInstanceMonitor FMonitor;
    // An Id of 0 stands for no subscription.
    TVfcSubscription FCatalogSubscription;
    // The dynamic catalogue's filter condition, parsed for its class.
    TVfcScriptPredicateRef FPredicate;
    // Set when the condition could not be parsed, so that nothing is accepted; Unbind clears it.
    bool FBroken = false;
};

} // namespace Vek
