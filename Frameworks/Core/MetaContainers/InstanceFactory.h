#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"

namespace Vek {

class TVfcInstanceFactory;
class TVfcMetaContainerInfo;

using TVfcInstanceFactoryStateEvent = Delegate<void(TVfcInstanceFactory* factory)>;

// Makes new instances of one class for one store client: applies preset
// values, runs the class's initialisation callbacks, checks the required
// references, lets the attribute editors correct invalid defaults, and says
// whether a ready instance can be taken.
//
// Taking an instance into a store: ExtractInstance; then, in a transaction of
// the client, AddInstance and InitializeAddedInstance; then Prepare again for
// the next one.
class TVfcInstanceFactory : public TObject {
    VEK_CLASS_IN(TVfcInstanceFactory, TObject, "Vek.Core.MetaContainers.InstanceFactory")
public:
    enum TState : std::uint8_t {
        vfcFactoryIdle = 0,        // nothing prepared
        vfcFactoryIncomplete = 1,  // prepared, but a required reference is missing or a value is invalid
        vfcFactoryReady = 2,
    };

    struct TAttributeDefinition {
        const TVfcMetadataAttribute* Attribute = nullptr;
        // Already converted to the attribute's kind.
        TVfcDataContainer Value;
        // The value is an instance the factory frees unless a taken instance
        // carries it away.
        bool OwnsInstance = false;
    };

    struct TAttributeEditor {
        const TVfcMetadataAttribute* Attribute = nullptr;
        TVfcAutoRef<TVfcEditor> Editor;
        // For editors that follow the edited instance: the values the editor
        // last saw, handed to its Refresh as the instance's previous version.
        std::unique_ptr<TVfcInstanceCopy> Copy;
        bool Invalid = false;
    };

    // Mutually dependent editors are re-evaluated until a pass corrects
    // nothing, but never past this many corrections.
    static constexpr int MaxDependentCorrections = 5;

    // The client's class must have a meta-container info that knows the class.
    TVfcInstanceFactory(TObject* client, const ClassInfo& instanceClass);
    ~TVfcInstanceFactory() override;
    TVfcInstanceFactory(const TVfcInstanceFactory&) = delete;
    TVfcInstanceFactory& operator=(const TVfcInstanceFactory&) = delete;

    TObject* Client() const noexcept { return FClient; }
    TVfcMetadataClass& MetaClass() const noexcept { return *FMetaClass; }
    std::uint8_t State() const noexcept { return FState; }
    int InvalidCount() const noexcept { return FInvalidCount; }
    // The instance being prepared (still owned by the factory), nil when none.
    TObject* PendingInstance() const noexcept { return FPending; }
    const std::vector<TAttributeEditor>& Editors() const noexcept { return FEditors; }
    const std::vector<TAttributeDefinition>& Definitions() const noexcept { return FDefinitions; }

    // Called whenever the state changes.
    TVfcInstanceFactoryStateEvent OnStateChange;

    // Presets an attribute of every new instance. An unknown name, a value
    // that cannot take the attribute's kind or an owned value that is not an
    // instance is a programming error.
    void AddAttributeDefinition(std::string_view attributeName, const TVfcDataContainer& value, bool ownsInstance = false);

    // Builds the next instance; nothing when one is prepared already.
    void Prepare();
    // The prepared instance with the values of its presets and initialisers,
    // only when it is ready; nil otherwise. The factory returns to idle.
    std::unique_ptr<TObject> ExtractInstance();
    // The same whatever the state; nil when nothing was prepared.
    std::unique_ptr<TObject> ExtractInstanceForced();
    const ClassInfo* GetInstanceClass() const noexcept;

    // Runs the editors' corrections (through the client, inside its open
    // transaction) and the initialisation callbacks on an instance just added
    // to the client's store.
    static void InitializeAddedInstance(TObject* client, TObject* instance);

private:
    struct TAddedTag {};
    TVfcInstanceFactory(TObject* client, TObject* instance, TAddedTag);

    void SetState(std::uint8_t state);
    bool CheckRequiredReferences() const;
    void SetupEditors();
    // True when the entry's value was replaced by the editor's default.
    bool ValidateEntry(TAttributeEditor& entry);
    void ReevaluateDependents();
    void ReleaseEditors();
    void Discard();
    std::unique_ptr<TObject> TakePending();
    void OnEditorModify(TVfcEditor* editor);

    TObject* FClient;
    TVfcMetaContainerInfo* FInfo = nullptr;
    TVfcMetadataClass* FMetaClass = nullptr;
    TObject* FPending = nullptr;
    std::unique_ptr<TVfcInstanceCopy> FTemplate;
    std::vector<TAttributeDefinition> FDefinitions;
    std::vector<TAttributeEditor> FEditors;
    int FInvalidCount = 0;
    std::uint8_t FState = vfcFactoryIdle;
    bool FBusy = false;
    bool FAdded = false;
};

} // namespace Vek
