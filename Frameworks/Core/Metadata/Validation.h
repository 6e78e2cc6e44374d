#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek {

class TVfcEditor;

// The editors one validation pass has made. Where the editor made for one
// instance can stand for another (TVfcEditor::CanValidateFor) the pass asks
// it instead of making one per instance and check, so a pass over the
// instances of a class makes an attribute's editor once per group of
// instances that count for each other, and an editor that counts the store
// counts it once. A pass changes nothing in the store, so what the editors
// counted holds until the pass ends; the cache goes with the pass.
class TVfcMetadataEditorCache {
public:
    TVfcMetadataEditorCache();
    ~TVfcMetadataEditorCache();
    TVfcMetadataEditorCache(const TVfcMetadataEditorCache&) = delete;
    TVfcMetadataEditorCache& operator=(const TVfcMetadataEditorCache&) = delete;

    // What the attribute's editor for the instance (in its class) says of the
    // value: an empty error when it has none or accepts the value.
    void Validate(TObject* client, TObject* instance, const TVfcMetadataAttribute& attribute,
                  const TVfcMetadataClass& metaClass, const TVfcDataContainer& value, std::string& error);

    // The cache of the validation pass checking an instance on this thread,
    // or nil. What an editor made for a pass, or a validation, would count
    // in the store again for every instance it may take from data the pass
    // keeps (Shared): the editors live no longer than the pass, and nothing
    // changes in the store while it runs.
    static TVfcMetadataEditorCache* Current() noexcept;
    // The pass's slot for data shared under a key of three identities (for
    // example client, attribute and class); empty until an editor fills it.
    std::shared_ptr<void>& Shared(const void* a, const void* b, const void* c);

    // Makes the cache the thread's current one for as long as it lives.
    class TScope {
    public:
        explicit TScope(TVfcMetadataEditorCache* cache) noexcept;
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TVfcMetadataEditorCache* FPrevious;
        TVfcSubscriptionFreeScope FQuiet;
    };

private:
    // Editors kept per attribute and class; the groups of one attribute are few.
    static constexpr std::size_t MaxPerAttribute = 4;
    using TKey = std::pair<std::uintptr_t, std::uintptr_t>;
    // Declared first, so that the editors using it go before it.
    std::map<std::tuple<const void*, const void*, const void*>, std::shared_ptr<void>> FShared;
    std::map<TKey, std::vector<TVfcAutoRef<TVfcEditor>>> FEditors;
};

struct TVfcMetadataValidationMessage {
    TObject* Instance = nullptr;
    const TVfcMetadataAttribute* Attribute = nullptr;
    std::string Text;
    TVfcDataContainer Value;
};

// Validation messages of a client keyed by instance, then attribute (both by
// identity). Every change is reported to the change callback with state 1
// added, 2 changed, 3 removed.
class TVfcMetadataValidationTree : public TObject {
    VEK_CLASS_IN(TVfcMetadataValidationTree, TObject, "Vek.Core.Metadata.Validation")
public:
    using TChangeEvent =
        Delegate<void(TVfcMetadataValidationTree* tree, const TVfcMetadataValidationMessage& message,
                      TVfcInstanceState state)>;

    TVfcMetadataValidationTree(TObject* client, TChangeEvent onChange) : FClient(client), FOnChange(onChange) {}

    TObject* Client() const noexcept { return FClient; }
    int MessageCount() const noexcept { return static_cast<int>(FMessages.size()); }
    bool IsEmpty() const noexcept { return FMessages.empty(); }

    // An empty text removes the entry; a new one is added; a different text
    // or value updates it; otherwise nothing happens.
    void AddMessage(const TVfcMetadataValidationMessage& message);
    void RemoveInstanceMessages(TObject* instance);
    // One line per message of the first maxCount, then "... (n)" for the rest.
    std::string GetMessageText(int maxCount) const;

    // The message on one attribute of one instance, or none.
    const TVfcMetadataValidationMessage* Find(const TObject* instance,
                                              const TVfcMetadataAttribute* attribute) const
    {
        const auto it = FMessages.find(KeyOf(instance, attribute));
        return it == FMessages.end() ? nullptr : &it->second;
    }
    template <class F>
    void ForEach(F&& f) const
    {
        for (const auto& [key, message] : FMessages) f(message);
    }

private:
    using TKey = std::pair<std::uintptr_t, std::uintptr_t>;
    static TKey KeyOf(const TObject* instance, const TVfcMetadataAttribute* attribute) noexcept
    {
        return {reinterpret_cast<std::uintptr_t>(instance), reinterpret_cast<std::uintptr_t>(attribute)};
    }
    void Changed(const TVfcMetadataValidationMessage& message, TVfcInstanceState state)
    {
        if (FOnChange) FOnChange(this, message, state);
    }

    TObject* FClient;
    TChangeEvent FOnChange;
    std::map<TKey, TVfcMetadataValidationMessage> FMessages;
};

} // namespace Vek
