#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Frameworks/Core/Containers/Enumeration.h"
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/MetaContainers/References.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Metadata/Validation.h"

namespace Vek {

class TVfcUser;

// One instance held by a container, with the values last recorded in the log.
class TVfcStatefulNode {
public:
    TVfcStatefulNode(std::unique_ptr<TObject> instance, TVfcMetadataClass& metaClass);
    virtual ~TVfcStatefulNode();
    TVfcStatefulNode(const TVfcStatefulNode&) = delete;
    TVfcStatefulNode& operator=(const TVfcStatefulNode&) = delete;

    TObject* Instance() const noexcept { return FInstance.get(); }
    TVfcMetadataClass& MetaClass() const noexcept { return *FMetaClass; }

    // The values last recorded (nil while the node stands for a deleted instance).
    std::unique_ptr<TVfcInstanceCopy> Copy;
    TVfcUser* Owner = nullptr;
    // Newest change record, -1 when none.
    std::int32_t Newest = -1;
    // Largest attribute change level seen since the log was last cleared.
    std::uint8_t Level = 0;
    // Every attribute of the instance was validated since it was held (by
    // the container's validation at a close or at apply): a change then asks
    // only the rules of what changed, where those read nothing else.
    bool Validated = false;
private:
    friend class TVfcStatefulContainer;
    std::unique_ptr<TObject> FInstance;
    TVfcMetadataClass* FMetaClass;
};

// A node of a slave container: an isolated copy of a master instance.
class TVfcStatefulIsolatedNode : public TVfcStatefulNode {
public:
    using TVfcStatefulNode::TVfcStatefulNode;
    // The master instance the copy stands for (nil for an instance created in
    // the slave until its changes are applied).
    TObject* MasterInstance = nullptr;
};

// Where a container keeps its nodes.
class TVfcStatefulVault {
public:
    TVfcStatefulVault() = default;
    virtual ~TVfcStatefulVault() = default;
    TVfcStatefulVault(const TVfcStatefulVault&) = delete;
    TVfcStatefulVault& operator=(const TVfcStatefulVault&) = delete;

    // An instance already present raises "Node with specified key already exists".
    virtual TVfcStatefulNode* AddNode(std::unique_ptr<TVfcStatefulNode> node) = 0;
    virtual std::unique_ptr<TVfcStatefulNode> ExtractNode(const TObject* instance) = 0;
    virtual TVfcStatefulNode* FindNode(const TObject* instance) const = 0;
    virtual std::size_t Count() const noexcept = 0;
    // The nodes of the class and then of each subclass.
    virtual void EnumerateClass(const ClassInfo& cls, const std::function<void(TVfcStatefulNode&)>& visit) = 0;
    virtual bool IsComplete(const ClassInfo& cls) const = 0;
    virtual void SetComplete(const ClassInfo& cls, bool complete) = 0;
    virtual void Clear() = 0;
};

// Instances kept per exact class, each class by ascending identity.
class TVfcStatefulClassSeparatedVault final : public TVfcStatefulVault {
public:
    TVfcStatefulNode* AddNode(std::unique_ptr<TVfcStatefulNode> node) override;
    std::unique_ptr<TVfcStatefulNode> ExtractNode(const TObject* instance) override;
    TVfcStatefulNode* FindNode(const TObject* instance) const override;
    std::size_t Count() const noexcept override { return FIndex.size(); }
    void EnumerateClass(const ClassInfo& cls, const std::function<void(TVfcStatefulNode&)>& visit) override;
    bool IsComplete(const ClassInfo& cls) const override;
    void SetComplete(const ClassInfo& cls, bool complete) override;
    void Clear() override;
    // Counts the nodes ever added: while it stays, no class has gained one.
    std::uint64_t Additions() const noexcept { return FAdditions; }
    // Appends the instances EnumerateClass would visit, in its order: lists
    // of a class are asked for on every object made, so one allocation.
    void AppendInstances(const ClassInfo& cls, TVfcInstanceDynArray& items);
    // Visits the nodes of each exact class held whose first node `wanted`
    // takes: a pass that decides by class walks the classes, not the nodes.
    void EnumerateWantedClasses(const std::function<bool(const TVfcStatefulNode& first)>& wanted,
                                const std::function<void(TVfcStatefulNode&)>& visit);

private:
    struct TClassNode {
        const ClassInfo* Class = nullptr;
        std::map<std::uintptr_t, std::unique_ptr<TVfcStatefulNode>> Nodes;
        std::vector<TClassNode*> Descendants;
        bool Complete = false;
    };
    TClassNode& FindOrAddClass(const ClassInfo& cls);

    std::unordered_map<const ClassInfo*, std::unique_ptr<TClassNode>> FClasses;
    std::unordered_map<const TObject*, TVfcStatefulNode*> FIndex;
    std::uint64_t FAdditions = 0;
};

// The instances of one store and the log of what was done to them since the
// last commit, in numbered transactions.
class TVfcStatefulContainer : public TObject {
    VEK_CLASS_IN(TVfcStatefulContainer, TObject, "Vek.Core.MetaContainers.Stateful")
public:
    struct TChange {
        TVfcStatefulNode* Node = nullptr;
        std::unique_ptr<TVfcInstanceCopy> OldCopy;  // nil for a creation
        std::int32_t Previous = -1;
        std::int32_t Transaction = 0;
        std::int32_t VisibleFrom = 0;
        TVfcInstanceState State = vfcInstanceUnchanged;
        bool SideEffect = false;
    };
    static constexpr std::int32_t Invisible = INT32_MAX;

    explicit TVfcStatefulContainer(TVfcMetadataCatalogue& catalogue);
    ~TVfcStatefulContainer() override;
    TVfcStatefulContainer(const TVfcStatefulContainer&) = delete;
    TVfcStatefulContainer& operator=(const TVfcStatefulContainer&) = delete;

    TVfcMetadataCatalogue& Catalogue() const noexcept { return *FCatalogue; }
    TVfcReferenceTree& References() noexcept { return FReferences; }
    std::int32_t TransactionIndex() const noexcept { return FTransaction; }
    const std::vector<TChange>& Log() const noexcept { return FLog; }
    bool AtBoundary() const noexcept { return FStarts[static_cast<std::size_t>(FTransaction)] == LogLength(); }
    std::int32_t LogLength() const noexcept { return static_cast<std::int32_t>(FLog.size()); }
    std::size_t Count() const noexcept { return FVault.Count(); }
    std::uint64_t Additions() const noexcept { return FVault.Additions(); }

    // Who works on the container: new nodes get the user as owner; the
    // client is handed to the class callbacks.
    TVfcUser* OwnerUser = nullptr;
    TObject* Client = nullptr;

    // Records a creation (adopting the instance) or a change of a held one.
    void Store(TObject* instance);
    // Records a change of a held instance; nothing for others.
    void InstanceChanged(TObject* instance);
    // Deletes with reference handling; `deleted` gets the given instances,
    // then the cascaded ones. A refused deletion raises EVfcReferenceRestriction
    // and changes nothing.
    void DeleteInstances(std::span<TObject* const> instances, bool notify, TVfcInstanceDynArray& deleted);
    bool CloseTransaction(std::int32_t& position, TVfcMetadataValidationTree* tree, TObject* client);
    void CollectNotifications(TVfcNotificationDynArray& notifications, std::int32_t& position, std::uint8_t origin);
    // Undoes every transaction from k on; the sink hears what was undone.
    void Rollback(std::int32_t k, TVfcNotificationDynArray* sink = nullptr);
    // Handlers told of each instance whose creation a rollback undid, before
    // it goes: whoever keeps pointers to instances it made forgets them.
    using TCreationUndoneHandler = Delegate<void(TObject* instance)>;
    void AddCreationUndoneHandler(TCreationUndoneHandler handler) { FCreationUndone.push_back(handler); }
    void RemoveCreationUndoneHandler(TCreationUndoneHandler handler) { std::erase(FCreationUndone, handler); }
    void ClearLog();
    void ValidateChanges(TVfcMetadataValidationTree& tree, TObject* client, bool all);

    bool Contains(const TObject* instance) const { return FVault.FindNode(instance) != nullptr; }
    TVfcStatefulNode* FindNode(const TObject* instance) const { return FVault.FindNode(instance); }
    // An instance not held is a programming error.
    TVfcStatefulNode& GetNode(const TObject* instance) const;
    void SetInstanceOwner(TObject* instance, TVfcUser* user) { GetNode(instance).Owner = user; }
    std::uint8_t GetNodeChangeLevel(const TVfcStatefulNode& node) const;

    // The instances of the class and its subclasses.
    virtual TVfcInstanceDynArray Collect(const ClassInfo& cls);
    // The instances of the class and its subclasses with a stored reference
    // to the target, by identity: what Collect gives whose references name
    // it, found without walking the class.
    virtual TVfcInstanceDynArray CollectReferencing(TObject* target, const ClassInfo& cls);
    std::unique_ptr<TVfcObjectEnumerationClass> Enumerate(const TVfcEnumerationParameters& parameters);
    // Adds an instance without a log record (loading a store).
    virtual TVfcStatefulNode& FindOrCreateNodeQuiet(TObject* instance, bool& created);

protected:
    // Told about each batch of instances a deletion is about to remove.
    virtual void BeforeDelete(std::span<TObject* const> instances);
    virtual std::unique_ptr<TVfcStatefulNode> MakeNode(std::unique_ptr<TObject> instance, TVfcMetadataClass& metaClass);
    // A node is about to be freed (its instance goes to the garbage list).
    virtual void NodeDestroyed(TVfcStatefulNode&) {}

    TVfcStatefulNode& AddNewNode(std::unique_ptr<TObject> instance);
    TVfcStatefulNode& RecordCreation(TObject* instance, bool sideEffect);
    void RecordChange(TVfcStatefulNode& node, bool sideEffect);
    TObject* HoldReferenced(TObject* instance);
    TObject* HoldReferencedQuiet(TObject* instance);
    void AppendRecord(TVfcStatefulNode& node, std::unique_ptr<TVfcInstanceCopy> oldCopy, TVfcInstanceState state,
                      std::int32_t visibleFrom, bool sideEffect);
    void RecordDeletion(TVfcStatefulNode& node, bool sideEffect);
    void RemoveRecord(std::int32_t index);
    void DestroyNode(std::unique_ptr<TVfcStatefulNode> node);
    std::unique_ptr<TVfcStatefulNode> TakeNode(TVfcStatefulNode* node);
    void Garbage(std::unique_ptr<TObject> object)
    {
        if (object) FGarbage.push_back(std::move(object));
    }

    TVfcMetadataCatalogue* FCatalogue;
    TVfcStatefulClassSeparatedVault FVault;
    TVfcReferenceTree FReferences;
    std::vector<TChange> FLog;
    std::vector<std::int32_t> FStarts;
    std::int32_t FTransaction = 0;
    // Nodes of deleted instances, kept until the log is cleared or rolled back.
    std::unordered_map<TVfcStatefulNode*, std::unique_ptr<TVfcStatefulNode>> FDeleted;
    std::vector<std::unique_ptr<TObject>> FGarbage;
    std::vector<TCreationUndoneHandler> FCreationUndone;
    // Counts every change of the log and of the copies' values; what was
    // validated against one count holds while the count stays.
    std::uint64_t FStamp = 0;
    // The records from Start on were validated at the latest close with that
    // tree and client, at that stamp.
    struct TValidated {
        std::int32_t Start = 0;
        std::uint64_t Stamp = UINT64_MAX;
        const TVfcMetadataValidationTree* Tree = nullptr;
        const TObject* Client = nullptr;
    } FValidated;
    // The nodes of those records whose change asked only the rules of the
    // attributes it changed (TVfcMetadataClass::ReadByOwnRulesOnly).
    std::unordered_set<const TVfcStatefulNode*> FValidatedInPart;
    // What was made, changed or dropped since the latest pass over every
    // instance, recorded once such a pass has run (before, and after a
    // rollback, everything counts): an instance validated alone is validated
    // again only when it, or an instance of a class its rules look at, is
    // among it.
    std::unordered_set<const TObject*> FTouched;
    // Per class, the attributes changed; nil once one of its instances was
    // made or dropped.
    std::unordered_map<const TVfcMetadataClass*, std::unique_ptr<std::set<std::string_view>>> FTouchedClasses;
    bool FTouchedAll = true;
    // The tree and client of the latest pass over every instance.
    struct TValidatedAll {
        const TVfcMetadataValidationTree* Tree = nullptr;
        const TObject* Client = nullptr;
    } FValidatedAll;
    // `before`: the node's values before a change; nil for a making or a dropping.
    void Touched(const TVfcStatefulNode& node, const TVfcInstanceCopy* before = nullptr) noexcept;
};

// The container of a storage: owns the real instances.
class TVfcStatefulContainerMaster : public TVfcStatefulContainer {
    VEK_CLASS_IN(TVfcStatefulContainerMaster, TVfcStatefulContainer, "Vek.Core.MetaContainers.Stateful")
public:
    using TVfcStatefulContainer::TVfcStatefulContainer;

    // Optional: told about instances a deletion is about to remove.
    Delegate<void(std::span<TObject* const> instances)> OnDeleting;
    // Optional: told about each instance loaded quietly (may set its owner).
    Delegate<void(TVfcStatefulNode& node)> OnLoaded;

    TVfcStatefulNode& FindOrCreateNodeQuiet(TObject* instance, bool& created) override;

protected:
    void BeforeDelete(std::span<TObject* const> instances) override;
};

// Isolated copies of a master's instances for a caching client; merged into
// the master later.
class TVfcStatefulContainerSlave : public TVfcStatefulContainer {
    VEK_CLASS_IN(TVfcStatefulContainerSlave, TVfcStatefulContainer, "Vek.Core.MetaContainers.Stateful")
public:
    explicit TVfcStatefulContainerSlave(TVfcStatefulContainerMaster& master);
    ~TVfcStatefulContainerSlave() override;

    TVfcStatefulContainerMaster& Master() const noexcept { return *FMaster; }
    // The copy of a master instance, made on first need.
    TObject* GetCopy(TObject* masterInstance);
    // The master instance a copy stands for (nil for one created in the slave).
    TObject* GetMasterInstance(TObject* copy) const;
    TVfcInstanceDynArray Collect(const ClassInfo& cls) override;
    TVfcInstanceDynArray CollectReferencing(TObject* target, const ClassInfo& cls) override;
    TVfcStatefulNode& FindOrCreateNodeQuiet(TObject* masterInstance, bool& created) override;
    // Turns master notifications into notifications about copies; conflict
    // when the master changed or deleted what the slave changed too. While
    // the slave's own changes are being committed (ownChangesMerged), the
    // master's answers to them are taken over instead.
    TVfcNotificationDynArray ApplyMasterNotifications(const TVfcNotificationDynArray& notifications, bool& conflict,
                                                      bool ownChangesMerged = false);
    // Writes the slave's changes into the master in one open master
    // transaction; any failure rolls the master back and is raised again.
    void Merge();

protected:
    void BeforeDelete(std::span<TObject* const> instances) override;
    std::unique_ptr<TVfcStatefulNode> MakeNode(std::unique_ptr<TObject> instance,
                                               TVfcMetadataClass& metaClass) override;
    void NodeDestroyed(TVfcStatefulNode& node) override;

private:
    bool OnlySideEffects(const TChange& first) const;

    TVfcStatefulContainerMaster* FMaster;
    // Every copy made, live or deleted in the slave, by master instance.
    std::unordered_map<const TObject*, TVfcStatefulNode*> FByMaster;
    // Copies dropped from FByMaster so far.
    std::uint64_t FDropped = 0;
    // When a class's master instances were last all copied: the master's
    // additions and the slave's drops then. While both stay, every master
    // instance of the class still has its copy.
    struct TCopied {
        std::uint64_t Additions = 0;
        std::uint64_t Dropped = 0;
    };
    std::unordered_map<const ClassInfo*, TCopied> FCopied;
};

} // namespace Vek
