#include "Frameworks/Core/Metadata/Validation.h"

#include <vector>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/LookupPass.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"

namespace Vek {

namespace {

bool SameValue(const TVfcDataContainer& a, const TVfcDataContainer& b)
{
    if (a.Kind != b.Kind) return false;
    return TVfcDataAccessorContainer::Class()->Compare(a, b) == 0;
}

} // namespace

namespace {

thread_local TVfcMetadataEditorCache* tCurrent = nullptr;

} // namespace

namespace {

// Names the pass's lists of instances for its lookups.
const char LookupListsKey = 0;

} // namespace

TVfcMetadataEditorCache::TScope::TScope(TVfcMetadataEditorCache* cache) noexcept
    : FPrevious(std::exchange(tCurrent, cache))
{
    TVfcLookupPassLists* lists = nullptr;
    if (cache) {
        std::shared_ptr<void>& slot = cache->Shared(&LookupListsKey, nullptr, nullptr);
        if (!slot) slot = VfcNewLookupPassLists();
        lists = static_cast<TVfcLookupPassLists*>(slot.get());
    }
    VfcEnterLookupPass(lists);
}

TVfcMetadataEditorCache::TScope::~TScope()
{
    VfcLeaveLookupPass();
    tCurrent = FPrevious;
}

TVfcMetadataEditorCache::TVfcMetadataEditorCache() = default;

TVfcMetadataEditorCache* TVfcMetadataEditorCache::Current() noexcept { return tCurrent; }

std::shared_ptr<void>& TVfcMetadataEditorCache::Shared(const void* a, const void* b, const void* c)
{
    return FShared[{a, b, c}];
}

TVfcMetadataEditorCache::~TVfcMetadataEditorCache() = default;

void TVfcMetadataEditorCache::Validate(TObject* client, TObject* instance, const TVfcMetadataAttribute& attribute,
                                       const TVfcMetadataClass& metaClass, const TVfcDataContainer& value,
                                       std::string& error)
{
    error.clear();
    // A value the instance keeps fixed is not the user's to mend.
    if (attribute.IsFixed(client, instance, metaClass)) return;
    // An editor chosen by the instance's context may differ from instance to
    // instance in ways no editor can tell: those are made for every check.
    const TVfcMetadataAttributeQualifiers* set = metaClass.GetQualifiers(&attribute);
    if (set && !set->ContextEditors.empty()) {
        if (TVfcEditor* editor = attribute.GetEditor(client, instance, metaClass)) {
            TVfcAutoRef<TVfcEditor> hold(editor);
            editor->Validate(value, error);
        }
        return;
    }
    std::vector<TVfcAutoRef<TVfcEditor>>& kept =
        FEditors[{reinterpret_cast<std::uintptr_t>(&metaClass), reinterpret_cast<std::uintptr_t>(&attribute)}];
    for (const TVfcAutoRef<TVfcEditor>& editor : kept)
        if (editor->CanValidateFor(instance)) {
            editor->ValidateFor(instance, value, error);
            return;
        }
    TVfcEditor* editor = attribute.GetEditor(client, instance, metaClass);
    if (!editor) return;
    TVfcAutoRef<TVfcEditor> hold(editor);
    editor->Validate(value, error);
    // An editor made for no instance in particular (a shared one, or one of
    // fixed settings) stands for none.
    if (!editor->CanValidateFor(instance)) return;
    if (kept.size() == MaxPerAttribute) kept.erase(kept.begin());
    kept.push_back(hold);
}

void TVfcMetadataValidationTree::AddMessage(const TVfcMetadataValidationMessage& message)
{
    const TKey key = KeyOf(message.Instance, message.Attribute);
    auto it = FMessages.find(key);
    if (message.Text.empty()) {
        if (it == FMessages.end()) return;
        TVfcMetadataValidationMessage removed = std::move(it->second);
        FMessages.erase(it);
        Changed(removed, vfcInstanceDestroyed);
        return;
    }
    if (it == FMessages.end()) {
        auto [added, inserted] = FMessages.emplace(key, message);
        (void)inserted;
        Changed(added->second, vfcInstanceCreated);
        return;
    }
    if (it->second.Text == message.Text && SameValue(it->second.Value, message.Value)) return;
    it->second.Text = message.Text;
    it->second.Value = message.Value;
    Changed(it->second, vfcInstanceChanged);
}

void TVfcMetadataValidationTree::RemoveInstanceMessages(TObject* instance)
{
    std::vector<TKey> keys;
    for (auto it = FMessages.lower_bound(KeyOf(instance, nullptr)); it != FMessages.end() && it->second.Instance == instance;
         ++it)
        keys.push_back(it->first);
    // Last first.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        auto it = FMessages.find(*key);
        TVfcMetadataValidationMessage removed = std::move(it->second);
        FMessages.erase(it);
        Changed(removed, vfcInstanceDestroyed);
    }
}

std::string TVfcMetadataValidationTree::GetMessageText(int maxCount) const
{
    std::string text;
    int shown = 0;
    for (const auto& [key, m] : FMessages) {
        if (shown >= maxCount) break;
        ++shown;
        const TVfcMetadataAttribute& attribute = *m.Attribute;
        const TVfcMetadataClass* metaClass =
            attribute.DeclaringClass().Catalogue().FindMetadataByInstanceClass(&m.Instance->GetClassInfo());
        text += metaClass ? metaClass->Caption : std::string(m.Instance->ClassName());
        const std::string own = m.Instance->ToString();
        if (!own.empty() && own != m.Instance->ClassName()) text += "[" + own + "]";
        text += ".";
        text += attribute.Caption;
        TVfcDataContainer value = m.Value;
        attribute.Visualizer().Visualize(value);
        const std::string shownValue = value.ToText(vfcTextDisplay);
        if (!shownValue.empty()) text += "[" + shownValue + "]";
        text += ": ";
        text += m.Text;
        text += "\n\r";
    }
    const int rest = MessageCount() - shown;
    if (rest > 0) text += "... (" + std::to_string(rest) + ")\n\r";
    if (text.size() >= 2) text.resize(text.size() - 2);
    return text;
}

} // namespace Vek
