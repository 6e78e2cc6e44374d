#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek {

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
