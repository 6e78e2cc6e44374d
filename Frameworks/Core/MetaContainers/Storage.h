#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/MetaContainers/Stateful.h"
#include "Frameworks/Core/MetaContainers/User.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Metadata/Validation.h"

namespace Vek {

class TVfcStorage;
class TVfcStorageAbstractClient;

// A container info that can also name the metadata of an instance class.
class TVfcMetaContainerInfo : public TVfcContainerInfo {
    VEK_CLASS_IN(TVfcMetaContainerInfo, TVfcContainerInfo, "Vek.Core.MetaContainers.Storage")
public:
    using TGetMetadata = TVfcMetadataClass* (*)(TObject* container, const ClassInfo* instanceClass);

    TVfcMetaContainerInfo(const ClassInfo& containerClass, TGetMetadata getMetadata, TEnumerate enumerate,
                          TDeleteMatching deleteMatching, TSubscribe subscribe, TUnsubscribe unsubscribe,
                          TInstanceChanged instanceChanged)
        : TVfcContainerInfo(containerClass, enumerate, deleteMatching, subscribe, unsubscribe, instanceChanged),
          GetMetadata(getMetadata)
    {
    }
    TGetMetadata GetMetadata;
};

// Told in every phase of a commit: 0 before the reactions, 1 before the
// mode-2 clients, 2 after them, 3 at the end (success False after a failure).
using TVfcStorageCommittingEvent = Delegate<void(TVfcStorage* storage, std::uint8_t phase, bool success)>;
// Whether an instance belongs to a user's domain.
using TVfcStorageDomainFilter = Delegate<bool(TObject* domain, TObject* instance)>;

// What a client whose user has a domain sees of an enumeration: the
// instances of the inner enumeration (its filter and order already applied)
// that the storage's domain filter accepts for that domain.
class TVfcStorageDomainEnumerator : public TVfcObjectEnumerationClass {
    VEK_CLASS_IN(TVfcStorageDomainEnumerator, TVfcObjectEnumerationClass, "Vek.Core.MetaContainers.Storage")
public:
    TVfcStorageDomainEnumerator(std::unique_ptr<TVfcObjectEnumerationClass> inner, TVfcStorageDomainFilter filter,
                                TObject* domain);

private:
    bool Step(TObject*& item);

    std::unique_ptr<TVfcObjectEnumerationClass> FInner;
    TVfcStorageDomainFilter FFilter;
    TObject* FDomain;
};

// One in-memory object store shared by its clients. All reading and writing
// goes through a client; the storage, its clients and their notifications
// belong to the thread that created the storage.
class TVfcStorage : public TObject {
    VEK_CLASS_IN(TVfcStorage, TObject, "Vek.Core.MetaContainers.Storage")
public:
    // The storage owns the catalogue from now on; it builds it when needed.
    explicit TVfcStorage(std::unique_ptr<TVfcMetadataCatalogue> catalogue);
    // A catalogue several stores share: it must be built, and nothing may
    // register in it while they live.
    explicit TVfcStorage(std::shared_ptr<TVfcMetadataCatalogue> catalogue);
    ~TVfcStorage() override;
    TVfcStorage(const TVfcStorage&) = delete;
    TVfcStorage& operator=(const TVfcStorage&) = delete;

    TVfcMetadataCatalogue& Catalogue() const noexcept { return *FCatalogue; }
    TVfcStatefulContainerMaster& Master() noexcept { return FMaster; }
    bool Committing() const noexcept { return FCommitting; }
    TObject* LockOwner() const noexcept { return FLockOwner.load(); }
    const std::vector<TVfcStorageAbstractClient*>& Clients() const noexcept { return FClients; }
    bool OnOwnerThread() const noexcept { return std::this_thread::get_id() == FOwnerThread; }

    TVfcStorageDomainFilter DomainFilter;

    void AddCommittingHandler(TVfcStorageCommittingEvent handler);
    void RemoveCommittingHandler(TVfcStorageCommittingEvent handler);

    // The first system user of the store; with create set, one is made
    // (quietly, its own owner) when there is none.
    TVfcUser* GetSystemUser(bool create);

    // Container infos of the store's containers and clients (done once per process).
    static void RegisterContainerInfos();

private:
    friend class TVfcStorageAbstractClient;
    friend class TVfcStorageClient;
    friend class TVfcStorageCachingClient;

    void Register(TVfcStorageAbstractClient* client);
    void Unregister(TVfcStorageAbstractClient* client);
    bool IsRegistered(const TVfcStorageAbstractClient* client) const;
    // Takes the storage for a client; another owner raises "Storage locked by another client".
    void Lock(TVfcStorageAbstractClient* client);
    bool Unlock(TObject* owner);
    void Commit(TVfcStorageAbstractClient* committing);
    bool NotifyClient(TVfcStorageAbstractClient* client, TVfcUser* committingUser);
    void CallHandlers(std::uint8_t phase, bool success);
    void ResetPositions();

    std::shared_ptr<TVfcMetadataCatalogue> FCatalogue;
    TVfcStatefulContainerMaster FMaster;
    std::vector<TVfcStorageAbstractClient*> FClients;
    std::atomic<TObject*> FLockOwner{nullptr};
    bool FCommitting = false;
    std::thread::id FOwnerThread;
    std::vector<TVfcStorageCommittingEvent> FCommittingHandlers;
};

// What every client has: a mode, a transaction depth, subscribers and a
// working context (the container it works on, its user, its position).
class TVfcStorageAbstractClient : public TObject {
    VEK_CLASS_IN(TVfcStorageAbstractClient, TObject, "Vek.Core.MetaContainers.Storage")
public:
    enum TMode : std::uint8_t {
        vfcClientNotifiedAfterCommit = 0,
        vfcClientReacting = 1,
        vfcClientNotifiedInCommit = 2,
    };
    enum TState : std::uint8_t {
        vfcClientClean = 0,
        vfcClientPending = 1,
        vfcClientPendingInvalid = 2,
        vfcClientOutOfStep = 3,
    };

    ~TVfcStorageAbstractClient() override;
    TVfcStorageAbstractClient(const TVfcStorageAbstractClient&) = delete;
    TVfcStorageAbstractClient& operator=(const TVfcStorageAbstractClient&) = delete;

    TVfcStorage* Storage() const noexcept { return FStorage; }
    TVfcMetadataCatalogue& Catalogue() const noexcept { return *FCatalogue; }
    std::uint8_t Mode() const noexcept { return FMode; }
    std::int32_t Depth() const noexcept { return FDepth.load(); }
    bool Notifying() const noexcept { return FNotifying; }
    std::uint8_t State() const noexcept { return FState; }
    TVfcNotifier& Notifier() noexcept { return FNotifier; }
    TVfcMetadataValidationTree* ValidationTree() const noexcept { return FTree; }
    // The master transaction index up to which the client has been told.
    std::int32_t Position() const noexcept { return FPosition; }

    Delegate<void(TVfcStorageAbstractClient* client)> OnStateChanged;

    virtual std::unique_ptr<TVfcObjectEnumerationClass> Enumerate(const TVfcEnumerationParameters& parameters);
    TVfcInstanceDynArray GetInstances(const ClassInfo& cls);
    // Those of GetInstances(cls) holding a stored reference to the target, by
    // identity; found through the store's references.
    TVfcInstanceDynArray GetReferencingInstances(TObject* target, const ClassInfo& cls);
    virtual void Deliver(const TVfcNotificationDynArray& notifications, TVfcUser* committingUser) = 0;
    virtual std::int32_t BeginTransaction() = 0;
    virtual void DeleteInstances(std::span<TObject* const> instances, TVfcInstanceDynArray& deleted);
    virtual void EndTransaction() = 0;
    virtual void CancelTransaction() = 0;
    // Records a creation (the context container adopts a new instance) or a change.
    virtual void StoreInstance(TObject* instance);
    virtual TObject* TranslateInstance(TObject* instance, TVfcStorageAbstractClient* other) = 0;

    // A new instance: the store owns it from now on.
    template <class T>
    T* AddInstance(std::unique_ptr<T> instance)
    {
        CheckOperation();
        CheckOpen();
        Catalogue().GetMetadata(instance.get());
        T* raw = instance.release();
        StoreInstance(raw);
        return raw;
    }
    void UpdateInstance(TObject* instance) { StoreInstance(instance); }
    void DeleteInstance(TObject* instance);
    void InstanceChanged(TObject* instance);
    bool ContainsInstance(const TObject* instance) const;
    TVfcUser* GetUser() const noexcept { return FUser; }
    TVfcUser* GetInstanceOwner(const TObject* instance) const;
    void SetInstanceOwner(TObject* instance, TVfcUser* user);
    // 11 (read, write, delete) for the owner, or a privileged user on
    // instances of non-system owners; 3 otherwise.
    std::uint32_t GetInstanceRights(const TObject* instance) const;

    // The container this client reads and writes.
    TVfcStatefulContainer& Context() const noexcept { return *FContext; }

protected:
    TVfcStorageAbstractClient(TVfcStorage& storage, std::uint8_t mode, TVfcUser* user, TObject* sender);
    void CheckOperation() const;
    void CheckOpen() const;
    // Closes the context container's transaction and lets the client's own
    // subscribers react (origin 0) until nothing new is recorded; true when
    // the first close found records.
    bool CloseOwnTransaction();
    // Rolls the context container back to transaction k. What the closed
    // transactions validated and told the client's own subscribers is made
    // true again for the values restored: a refused commit leaves neither a
    // message nor a shown value of what was undone.
    void RollBackOwn(std::int32_t k);
    void UpdateState();
    void SetState(std::uint8_t state);
    void Detach() noexcept { FStorage = nullptr; }

    friend class TVfcStorage;

    TVfcStorage* FStorage;
    TVfcMetadataCatalogue* FCatalogue;
    std::uint8_t FMode;
    std::atomic<std::int32_t> FDepth{0};
    bool FNotifying = false;
    TVfcNotifier FNotifier;
    std::uint8_t FState = vfcClientClean;
    TVfcStatefulContainer* FContext = nullptr;
    TVfcUser* FUser = nullptr;
    TVfcMetadataValidationTree* FTree = nullptr;
    std::int32_t FPosition = 0;
    // The context container's transaction index the client has closed up to.
    std::int32_t* FContextPosition = &FPosition;
};

// Works on the master directly inside storage-wide transactions.
class TVfcStorageClient : public TVfcStorageAbstractClient {
    VEK_CLASS_IN(TVfcStorageClient, TVfcStorageAbstractClient, "Vek.Core.MetaContainers.Storage")
public:
    TVfcStorageClient(TVfcStorage& storage, std::uint8_t mode = vfcClientNotifiedAfterCommit, TVfcUser* user = nullptr,
                      TObject* sender = nullptr, TVfcMetadataValidationTree::TChangeEvent onValidation = {});
    ~TVfcStorageClient() override;

    void Deliver(const TVfcNotificationDynArray& notifications, TVfcUser* committingUser) override;
    std::int32_t BeginTransaction() override;
    void EndTransaction() override;
    void CancelTransaction() override;
    TObject* TranslateInstance(TObject* instance, TVfcStorageAbstractClient* other) override;

private:
    std::unique_ptr<TVfcMetadataValidationTree> FOwnTree;
};

// Works on isolated copies and applies its changes to the master later.
class TVfcStorageCachingClient : public TVfcStorageAbstractClient {
    VEK_CLASS_IN(TVfcStorageCachingClient, TVfcStorageAbstractClient, "Vek.Core.MetaContainers.Storage")
public:
    TVfcStorageCachingClient(TVfcStorage& storage, std::uint8_t mode, TVfcUser* user, bool autoApply,
                             TVfcMetadataValidationTree::TChangeEvent onValidation = {}, TObject* sender = nullptr);
    ~TVfcStorageCachingClient() override;

    bool AutoApply;
    bool ValidateAll = false;
    Delegate<void(TVfcStorageCachingClient* client)> OnApplied;

    TVfcStatefulContainerSlave& Slave() noexcept { return *FSlave; }

    void Deliver(const TVfcNotificationDynArray& notifications, TVfcUser* committingUser) override;
    std::int32_t BeginTransaction() override;
    void EndTransaction() override;
    void CancelTransaction() override;
    TObject* TranslateInstance(TObject* instance, TVfcStorageAbstractClient* other) override;
    // Validates, then merges the pending changes into the master and commits.
    void Apply();

private:
    friend class TVfcStorage;
    std::unique_ptr<TVfcStatefulContainerSlave> FSlave;
    std::unique_ptr<TVfcMetadataValidationTree> FOwnTree;
    TVfcUser* FRealUser;
    std::int32_t FSlavePosition = 0;
    // Set while the storage commits what Apply merged.
    bool FApplying = false;
};

// Begin on construction; Commit ends it; leaving the scope without Commit
// (an exception on the way) cancels it.
class TVfcTransaction {
public:
    explicit TVfcTransaction(TVfcStorageAbstractClient& client)
        : FClient(&client), FUncaught(std::uncaught_exceptions())
    {
        client.BeginTransaction();
    }
    ~TVfcTransaction() noexcept(false)
    {
        if (!FClient) return;
        if (std::uncaught_exceptions() > FUncaught) {
            // Unwinding already: the first failure is the one to report.
            try {
                FClient->CancelTransaction();
            } catch (...) {
            }
        } else {
            FClient->CancelTransaction();
        }
    }
    TVfcTransaction(const TVfcTransaction&) = delete;
    TVfcTransaction& operator=(const TVfcTransaction&) = delete;

    void Commit()
    {
        TVfcStorageAbstractClient* client = FClient;
        VFC_ASSERT(client);
        try {
            client->EndTransaction();
        } catch (...) {
            // The transaction is still open after a failed end; undo it.
            FClient = nullptr;
            client->CancelTransaction();
            throw;
        }
        FClient = nullptr;
    }

private:
    TVfcStorageAbstractClient* FClient;
    int FUncaught;
};

// Runs f inside a transaction of the client: ended on success, cancelled
// (and the exception raised again) on failure.
template <class F>
decltype(auto) VfcInTransaction(TVfcStorageAbstractClient& client, F&& f)
{
    TVfcTransaction transaction(client);
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        transaction.Commit();
    } else {
        decltype(auto) result = f();
        transaction.Commit();
        return result;
    }
}

} // namespace Vek
