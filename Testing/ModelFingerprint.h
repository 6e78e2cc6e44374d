#pragma once
// Every stored attribute of every object a store's client holds, taken once
// and compared later: what a refused file, a failed job or a cancelled edit
// must leave exactly as it was. Header only: the fuzz targets link their own
// library, not the test fixtures.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek::Testing {

class TModelFingerprint {
public:
    TModelFingerprint() = default;
    explicit TModelFingerprint(TVfcStorageAbstractClient& client) { Take(client); }

    // The values of every object the client's container holds now. A caching
    // client's container is taken as it stands, nothing copied in.
    void Take(TVfcStorageAbstractClient& client)
    {
        FEntries.clear();
        TVfcStatefulContainer& container = client.Context();
        for (TObject* instance : container.TVfcStatefulContainer::Collect(TObject::StaticClassInfo())) {
            const TVfcMetadataClass& metaClass = container.GetNode(instance).MetaClass();
            FEntries.push_back({instance, &metaClass, metaClass.TakeCopy(instance)});
        }
        FTaken = true;
    }
    bool Taken() const noexcept { return FTaken; }
    void Clear() noexcept
    {
        FEntries.clear();
        FTaken = false;
    }
    std::size_t Count() const noexcept { return FEntries.size(); }

    // Empty when the container holds the same objects with the same stored
    // values; otherwise what differs first (the class, the attribute and both
    // values, or the objects gone and come).
    std::string Difference(TVfcStorageAbstractClient& client) const
    {
        TVfcStatefulContainer& container = client.Context();
        TVfcDataContainer value;
        for (const TEntry& e : FEntries) {
            if (!container.Contains(e.Instance)) return std::string(e.MetaClass->Name()) + " is gone";
            const auto& stored = e.MetaClass->StoredAttributes();
            for (std::size_t i = 0; i < stored.size(); ++i) {
                stored[i]->Accessor().Read(e.Instance, value);
                if (stored[i]->DataAccessor()->Compare(value, e.Values->Values[i]) != 0)
                    return std::string(e.MetaClass->Name()) + "." + stored[i]->Name() + " was " +
                           Shown(e.Values->Values[i]) + ", is " + Shown(value);
            }
        }
        // Every object taken is still held: the counts tell whether any came.
        if (container.Count() != FEntries.size()) {
            std::unordered_set<const TObject*> taken;
            for (const TEntry& e : FEntries) taken.insert(e.Instance);
            for (TObject* instance : container.TVfcStatefulContainer::Collect(TObject::StaticClassInfo()))
                if (!taken.contains(instance)) return std::string(instance->ClassName()) + " has come";
            return "the count differs";
        }
        return {};
    }

private:
    static std::string Shown(const TVfcDataContainer& value)
    {
        if (value.IsEmpty()) return "(empty)";
        if (const auto* object = std::get_if<TObject*>(&value.Value))
            return *object ? std::string((*object)->ClassName()) : "nil";
        return value.ToText();
    }

    struct TEntry {
        TObject* Instance;
        const TVfcMetadataClass* MetaClass;
        std::unique_ptr<TVfcInstanceCopy> Values;
    };
    std::vector<TEntry> FEntries;
    bool FTaken = false;
};

} // namespace Vek::Testing
