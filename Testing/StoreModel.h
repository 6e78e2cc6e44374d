/*
 * Gives tests a few metadata-described classes and the helpers that make a catalogue and an item
 * from them. Each class's RegisterMetadata creates its catalogue entry and hands over
 * RegisterAttributes as a callback, which ties attribute names to C++ fields through accessors
 * built on member pointers. MakeTestCatalogue registers the classes, base before derived, and only
 * then calls Build.
 */
#pragma once
// A small domain for the store's tests and benchmarks: groups, items with one
// reference of every kind, and a subclass.
#include <cstdint>
#include <memory>
#include <string>

#include "Frameworks/Core/MetaContainers/User.h"
#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek::Testing {

// Holds no references itself; it serves as the target of TTestItem::Group.
class TTestGroup : public TObject {
    VEK_CLASS(TTestGroup, TObject)
public:
    std::string Name;
    std::int32_t Number = 0;
    std::string ToString() const override { return Name; }

    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        TVfcMetadataAttribute::Create(*c, "Name", TVfcMetadataAttributeAccessorField<&TTestGroup::Name>::Create(),
                                      TVfcDataAccessorString::Class())
            ->Caption = "Имя";
        TVfcMetadataAttribute::Create(*c, "Number", TVfcMetadataAttributeAccessorField<&TTestGroup::Number>::Create(),
                                      TVfcDataAccessorOrdinal32S::Class())
            ->Caption = "Номер";
    }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass* c = TVfcMetadataClass::Create(
            catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 1);
        c->Caption = "Группа";
        return c;
    }
};

// The references are plain pointers and nothing written here deletes their targets: ownership is a
// rule stated by the reference kinds in RegisterAttributes, not by the C++ type. A null pointer
// means no reference, and a new item starts with all five null.
class TTestItem : public TObject {
    VEK_CLASS(TTestItem, TObject)
public:
    std::string Name;
    std::int32_t Value = 0;
    TTestGroup* Group = nullptr;   // kind 0: the group cannot go while used
    TObject* Link = nullptr;       // kind 1: cleared with its target
    TTestItem* Owner = nullptr;    // kind 2: the item goes with its owner
    TTestItem* Part = nullptr;     // kind 3: owned, goes with the item
    TTestItem* Extra = nullptr;    // kind 4: owned, cleared when it goes alone
    std::string ToString() const override { return Name; }

    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        TVfcMetadataAttribute::Create(*c, "Name", TVfcMetadataAttributeAccessorField<&TTestItem::Name>::Create(),
                                      TVfcDataAccessorString::Class())
            ->Caption = "Имя";
        TVfcMetadataAttribute::Create(*c, "Value", TVfcMetadataAttributeAccessorField<&TTestItem::Value>::Create(),
                                      TVfcDataAccessorOrdinal32S::Class())
            ->Caption = "Значение";
        // The last argument sets what a deletion does, and it has to agree with the comment on the
        // field: here a group that an item still uses cannot be deleted.
        TVfcMetadataObjectAttribute::Create(*c, "Group", TVfcMetadataAttributeAccessorField<&TTestItem::Group>::Create(),
                                            TTestGroup::StaticClassInfo(), vfcRefRestrict);
        // The target class is TObject, so a link may point to a group as well as to an item.
        TVfcMetadataObjectAttribute::Create(*c, "Link", TVfcMetadataAttributeAccessorField<&TTestItem::Link>::Create(),
                                            TObject::StaticClassInfo(), vfcRefClear);
        // The rule runs from target to holder: if A's Owner is B, deleting B deletes A too.
        TVfcMetadataObjectAttribute::Create(*c, "Owner", TVfcMetadataAttributeAccessorField<&TTestItem::Owner>::Create(),
                                            StaticClassInfo(), vfcRefCascadeUp);
        // The opposite direction to Owner: if A's Part is P, deleting A deletes P.
        TVfcMetadataObjectAttribute::Create(*c, "Part", TVfcMetadataAttributeAccessorField<&TTestItem::Part>::Create(),
                                            StaticClassInfo(), vfcRefOwned);
        // Goes with the item as Part does; the difference shows when the extra item is deleted
        // alone, which sets this pointer to null.
        TVfcMetadataObjectAttribute::Create(*c, "Extra", TVfcMetadataAttributeAccessorField<&TTestItem::Extra>::Create(),
                                            StaticClassInfo(), vfcRefOwnedClear);
    }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass* c = TVfcMetadataClass::Create(
            catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 1);
        c->Caption = "Элемент";
        return c;
    }
};

class TTestSubItem : public TTestItem {
    VEK_CLASS(TTestSubItem, TTestItem)
public:
    bool Flag = false;

    // Registers only the added field. The function must exist here even so: without it, the name
    // in RegisterMetadata below would find TTestItem's version and register the item's attributes
    // on the subclass.
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        TVfcMetadataAttribute::Create(*c, "Flag", TVfcMetadataAttributeAccessorField<&TTestSubItem::Flag>::Create(),
                                      TVfcDataAccessorBoolean::Class());
    }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass* c = TVfcMetadataClass::Create(
            catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
        c->Caption = "Подэлемент";
        return c;
    }
};

// A built catalogue of the whole test domain (users included).
inline std::unique_ptr<TVfcMetadataCatalogue> MakeTestCatalogue()
{
    // A new class of the domain is registered here, after its base and before Build. The caller
    // owns the catalogue.
    auto catalogue = std::make_unique<TVfcMetadataCatalogue>();
    TVfcUser::RegisterMetadata(*catalogue);
    TTestGroup::RegisterMetadata(*catalogue);
    TTestItem::RegisterMetadata(*catalogue);
    TTestSubItem::RegisterMetadata(*catalogue);
    catalogue->Build();
    return catalogue;
}

// The item belongs to the caller and is not put in any store; its references are left null for the
// test to set.
inline std::unique_ptr<TTestItem> MakeItem(std::string name, std::int32_t value = 0)
{
    auto item = std::make_unique<TTestItem>();
    item->Name = std::move(name);
    item->Value = value;
    return item;
}

} // namespace Vek::Testing
