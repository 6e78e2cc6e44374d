/*
 * Keeps one in-memory object store consistent among several clients that change it in
 * transactions. A direct client locks the storage, writes to the master container and, when its
 * outermost transaction ends, has the storage commit. The commit reads the master's log and passes
 * the changes on in order: reacting clients, which may add changes of their own, then clients
 * notified inside the commit, then those notified after it. A caching client collects closed
 * transactions in a private slave container and takes the lock only when it merges them into the
 * master. The lock owner, each client's nesting depth and each client's position in the log tie
 * these steps together, and positions must be reset whenever the log is cleared.
 */
#include "Frameworks/Core/MetaContainers/Storage.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace Vek {

namespace {

// Raises a counter for the life of the guard (depth of handlers that may
// change the store, notifying flags).
class TDepthGuard {
public:
    explicit TDepthGuard(std::atomic<std::int32_t>& depth) : FDepth(depth) { ++FDepth; }
    ~TDepthGuard() { --FDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

private:
    std::atomic<std::int32_t>& FDepth;
};

// Puts back the value it found instead of false, so when guards nest on one flag, the end of the
// inner one leaves the flag set for the outer one.
class TFlagGuard {
public:
    explicit TFlagGuard(bool& flag) : FFlag(flag), FOld(flag) { flag = true; }
    ~TFlagGuard() { FFlag = FOld; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

} // namespace

// ---------------------------------------------------------------------------
// Storage

TVfcStorage::TVfcStorage(std::unique_ptr<TVfcMetadataCatalogue> catalogue)
    : FCatalogue(std::move(catalogue)), FMaster(*FCatalogue), FOwnerThread(std::this_thread::get_id())
{
    // The master already holds a reference to the catalogue at this point; FCatalogue is declared
    // before FMaster, so it is constructed first and destroyed last.
    FCatalogue->Build();
    FClients.reserve(16);
}

TVfcStorage::TVfcStorage(std::shared_ptr<TVfcMetadataCatalogue> catalogue)
    : FCatalogue(std::move(catalogue)), FMaster(*FCatalogue), FOwnerThread(std::this_thread::get_id())
{
    // Building registers in the catalogue: another store may be reading it.
    VFC_ASSERT(FCatalogue->Built());
    FClients.reserve(16);
}

TVfcStorage::~TVfcStorage()
{
    // Clients normally go first; any still registered are cut loose so they
    // never reach back into a freed storage.
    for (auto it = FClients.rbegin(); it != FClients.rend(); ++it) (*it)->Detach();
    // A detached client has no storage pointer, so its own destructor later skips Unregister, and
    // CheckOperation fails for any further work through it.
    FClients.clear();
}

void TVfcStorage::Register(TVfcStorageAbstractClient* client) { FClients.push_back(client); }

void TVfcStorage::Unregister(TVfcStorageAbstractClient* client)
{
    FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}

bool TVfcStorage::IsRegistered(const TVfcStorageAbstractClient* client) const
{
    return std::find(FClients.begin(), FClients.end(), client) != FClients.end();
}

// Handlers run in the order they were added. Adding an equal one again does nothing, so a single
// removal is enough to silence it.
void TVfcStorage::AddCommittingHandler(TVfcStorageCommittingEvent handler)
{
    for (const auto& h : FCommittingHandlers)
        if (h == handler) return;
    FCommittingHandlers.push_back(handler);
}

void TVfcStorage::RemoveCommittingHandler(TVfcStorageCommittingEvent handler)
{
    for (auto it = FCommittingHandlers.rbegin(); it != FCommittingHandlers.rend(); ++it)
        if (*it == handler) {
            // The base of a reverse iterator points one element past the one it refers to, hence
            // the step forward first. With three handlers and a match on the last, next(it).base()
            // is begin() + 2, the matching element itself.
            FCommittingHandlers.erase(std::next(it).base());
            return;
        }
}

void TVfcStorage::CallHandlers(std::uint8_t phase, bool success)
{
    // Works on a copy so that a handler may add or remove handlers while it runs; the change takes
    // effect from the next phase. An exception from a handler in phases 0 to 2 makes Commit roll
    // the master back.
    const std::vector<TVfcStorageCommittingEvent> handlers = FCommittingHandlers;
    for (const auto& h : handlers) h(this, phase, success);
}

TVfcUser* TVfcStorage::GetSystemUser(bool create)
{
    VFC_ASSERT(OnOwnerThread());
    for (TObject* o : FMaster.Collect(TVfcUser::StaticClassInfo())) {
        auto* user = static_cast<TVfcUser*>(o);
        if (user->IsSystem()) return user;
    }
    if (!create) return nullptr;
    auto user = std::make_unique<TVfcUser>();
    user->Identity = 0xFFFFFFFFu;
    // Done while the unique_ptr still owns the user, so an exception here frees it. From release()
    // on, the raw pointer goes to the master's node.
    FCatalogue->GetMetadata(user.get());
    TVfcUser* raw = user.release();
    bool created = false;
    FMaster.FindOrCreateNodeQuiet(raw, created).Owner = raw;
    return raw;
}

void TVfcStorage::Lock(TVfcStorageAbstractClient* client)
{
    TObject* expected = nullptr;
    // The exchange succeeds only from null, so a second Lock by the present holder throws as well.
    // Nested transactions must therefore be counted by depth and never reach this call.
    if (!FLockOwner.compare_exchange_strong(expected, client)) throw Exception("Storage locked by another client");
}

// Frees the lock only if the given owner holds it. CancelTransaction relies on the result to tell
// a transaction that is still open in the master from one that Commit has already dealt with.
bool TVfcStorage::Unlock(TObject* owner)
{
    TObject* expected = owner;
    return FLockOwner.compare_exchange_strong(expected, nullptr);
}

// Positions are indexes into the master's log, so this goes together with ClearLog. A position
// left over from the old log would fail the check in BeginTransaction that it equals the master's
// transaction index.
void TVfcStorage::ResetPositions()
{
    for (TVfcStorageAbstractClient* c : FClients) c->FPosition = 0;
}

// Hands a client the log entries after its position and returns true only if a reacting client
// recorded changes in answer. Commit uses that result to decide whether the other reacting clients
// need another round.
bool TVfcStorage::NotifyClient(TVfcStorageAbstractClient* client, TVfcUser* committingUser)
{
    TVfcNotificationDynArray notifications;
    // Moves the client's position forward as it collects, which the assertion below depends on.
    // Entries the domain filter then drops count as told and are not offered again.
    FMaster.CollectNotifications(notifications, client->FPosition, 1);
    if (notifications.empty()) return false;
    TFlagGuard notifying(client->FNotifying);
    const bool reacting = client->FMode == TVfcStorageAbstractClient::vfcClientReacting;
    if (reacting) {
        VFC_ASSERT(FMaster.TransactionIndex() == client->FPosition && FMaster.AtBoundary());
        // Whatever the reacting client stores during delivery is recorded under its own user and
        // name, not those of the committing client.
        FMaster.OwnerUser = client->FUser;
        FMaster.Client = client;
    }
    if (DomainFilter && client->FUser && client->FUser->Domain) {
        TObject* domain = client->FUser->Domain;
        std::erase_if(notifications,
                      [&](const TVfcNotification& n) { return !DomainFilter(domain, n.Instance); });
    }
    client->Deliver(notifications, committingUser);
    // Closing the reaction gives it a log entry of its own, which the other clients then receive
    // as a separate transaction.
    return reacting && client->CloseOwnTransaction();
}

void TVfcStorage::Commit(TVfcStorageAbstractClient* committing)
{
    VFC_ASSERT(FLockOwner.load() == committing && FMaster.AtBoundary());
    TVfcUser* user = committing->FUser;
    // A caching client's FUser is a copy inside its slave. Other clients need the user object that
    // belongs to the master.
    if (auto* caching = dynamic_cast<TVfcStorageCachingClient*>(committing)) user = caching->FRealUser;
    Unlock(committing);
    // A transaction that recorded nothing ends here: the lock is already free, and no handler or
    // client hears of it.
    if (FMaster.TransactionIndex() == 0) return;

    // With the storage itself as owner, a client that tries to open an outermost transaction on
    // the master during the notifications gets the lock exception instead of mixing its changes
    // into this commit.
    FLockOwner.store(this);
    bool notifyCommitting = false;
    try {
        // Whichever phase refuses the commit, the master goes back to where it
        // was before the transaction: the log that could undo the change later
        // is cleared below, and the clients notified after the commit never
        // hear of it.
        try {
            CallHandlers(0, true);
            FCommitting = true;
            std::vector<TVfcStorageAbstractClient*> reacting;
            for (TVfcStorageAbstractClient* c : FClients)
                if (c->FMode == TVfcStorageAbstractClient::vfcClientReacting) reacting.push_back(c);
            {
                std::vector<std::unique_ptr<TDepthGuard>> depths;
                // A depth of at least one lets reacting clients store and delete without opening a
                // transaction. If they do nest BeginTransaction and EndTransaction, the count only
                // moves between 1 and 2, so neither the lock nor another commit is touched. The
                // guards cannot be copied or moved, hence the pointers.
                for (TVfcStorageAbstractClient* c : reacting) depths.push_back(std::make_unique<TDepthGuard>(c->FDepth));
                TVfcStorageAbstractClient* skipped = committing;
                bool reacted = false;
                // Repeats until a whole pass records nothing new. The client that made the latest
                // changes is skipped, since they are its own. Say A commits and B and C react: if
                // B changes something, the pass restarts without B and C hears of both A and B; if
                // C then changes something, B is told of C's part. Reactions must settle, or the
                // loop does not end.
                for (bool changed = true; changed;) {
                    changed = false;
                    for (TVfcStorageAbstractClient* c : reacting) {
                        if (c == skipped) continue;
                        if (NotifyClient(c, user)) {
                            skipped = c;
                            changed = reacted = true;
                            break;
                        }
                    }
                }
                // An after-commit client needs no news of its own changes, but it must hear what
                // others added in reaction. Its position already lies past its own transaction, so
                // it receives just the additions.
                notifyCommitting = reacted && committing->FMode == TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit;
            }
            CallHandlers(1, true);
            for (TVfcStorageAbstractClient* c : std::vector<TVfcStorageAbstractClient*>(FClients))
                if (c->FMode == TVfcStorageAbstractClient::vfcClientNotifiedInCommit) NotifyClient(c, user);
            CallHandlers(2, true);
        } catch (...) {
            FMaster.Rollback(0);
            throw;
        }
        FCommitting = false;
    } catch (...) {
        FCommitting = false;
        FLockOwner.store(nullptr);
        // The log can be cleared only between transactions. After the rollback to 0 every client
        // starts from position 0 again, and the lock is already free when the handlers learn of
        // the failure.
        if (FMaster.AtBoundary()) FMaster.ClearLog();
        ResetPositions();
        CallHandlers(3, false);
        throw;
    }

    // The changes are final from here on, so a failure no longer rolls anything back. Subscribers
    // may destroy clients while being told, which is why the loop runs over a copy and checks the
    // registration before touching each client.
    for (TVfcStorageAbstractClient* c : std::vector<TVfcStorageAbstractClient*>(FClients)) {
        if (c->FMode != TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit) continue;
        if (c == committing && !notifyCommitting) continue;
        if (!IsRegistered(c)) continue;
        try {
            NotifyClient(c, user);
        } catch (...) {
            // A client that cannot take the news is cut off; the others still hear it.
            Unregister(c);
            c->Detach();
        }
    }
    FLockOwner.store(nullptr);
    FMaster.ClearLog();
    ResetPositions();
    // Comes last, when the lock is free and log and positions are back at zero, so a handler may
    // start a new transaction at once.
    CallHandlers(3, true);
}

// ---------------------------------------------------------------------------
// Container infos

namespace {

// The cast is unchecked: the container infos that use it are registered for the two client classes
// only. A client that has outlived its storage fails the assertion.
TVfcStorageAbstractClient* AsClient(TObject* container)
{
    auto* client = static_cast<TVfcStorageAbstractClient*>(container);
    VFC_ASSERT(client->Storage() && client->Storage()->OnOwnerThread());
    return client;
}

TVfcMetadataClass* ContainerMetadata(TObject* container, const ClassInfo* cls)
{
    return static_cast<TVfcStatefulContainer*>(container)->Catalogue().GetMetadataByInstanceClass(cls);
}

std::unique_ptr<TVfcObjectEnumerationClass> ContainerEnumerate(TObject* container,
                                                               const TVfcEnumerationParameters& parameters)
{
    return static_cast<TVfcStatefulContainer*>(container)->Enumerate(parameters);
}

void ContainerInstanceChanged(TObject* container, TObject* instance, TVfcInstanceState state)
{
    if (state == vfcInstanceChanged) static_cast<TVfcStatefulContainer*>(container)->InstanceChanged(instance);
}

TVfcMetadataClass* ClientMetadata(TObject* container, const ClassInfo* cls)
{
    return AsClient(container)->Catalogue().GetMetadataByInstanceClass(cls);
}

std::unique_ptr<TVfcObjectEnumerationClass> ClientEnumerate(TObject* container,
                                                            const TVfcEnumerationParameters& parameters)
{
    return AsClient(container)->Enumerate(parameters);
}

void ClientDeleteMatching(TObject* container, const ClassInfo* cls, TVfcInstanceFilter* predicate)
{
    TVfcStorageAbstractClient* client = AsClient(container);
    auto enumeration =
        client->Enumerate(TVfcEnumerationParameters::Create(container, cls, predicate));
    // Takes the full list and drops the enumeration before the first deletion, so the store is not
    // changed while it is being enumerated. Each deletion needs an open transaction on the client.
    const TVfcInstanceDynArray items = enumeration->ToArray();
    enumeration.reset();
    for (TObject* item : items) client->DeleteInstance(item);
}

int ClientSubscribe(TObject* container, const TVfcSubscriptionParameters& parameters, TVfcSubscription& subscription)
{
    return AsClient(container)->Notifier().Subscribe(parameters, subscription);
}

bool ClientUnsubscribe(TObject* container, TVfcSubscription& subscription)
{
    // Does not go through AsClient, so a subscription can still be ended on a client whose storage
    // is gone. The Id is read first because the call below receives the subscription by reference
    // and may change it.
    auto* client = static_cast<TVfcStorageAbstractClient*>(container);
    const bool live = subscription.Id != 0;
    client->Notifier().Unsubscribe(subscription);
    return live;
}

void ClientInstanceChanged(TObject* container, TObject* instance, TVfcInstanceState state)
{
    TVfcStorageAbstractClient* client = AsClient(container);
    // Creation and change take the same path, as StoreInstance tells a new instance from a known
    // one. States other than these three are ignored.
    if (state == vfcInstanceCreated || state == vfcInstanceChanged) client->StoreInstance(instance);
    else if (state == vfcInstanceDestroyed) client->DeleteInstance(instance);
}

} // namespace

void TVfcStorage::RegisterContainerInfos()
{
    static std::once_flag once;
    // A plain container gets null for deleting by filter and for subscribing, so callers must
    // expect those entries to be missing; both client classes share one full set.
    std::call_once(once, [] {
        TVfcContainerInfoRepository::Register(std::make_unique<TVfcMetaContainerInfo>(
            TVfcStatefulContainer::StaticClassInfo(), &ContainerMetadata, &ContainerEnumerate, nullptr, nullptr,
            nullptr, &ContainerInstanceChanged));
        for (const ClassInfo* cls : {&TVfcStorageCachingClient::StaticClassInfo(), &TVfcStorageClient::StaticClassInfo()})
            TVfcContainerInfoRepository::Register(std::make_unique<TVfcMetaContainerInfo>(
                *cls, &ClientMetadata, &ClientEnumerate, &ClientDeleteMatching, &ClientSubscribe, &ClientUnsubscribe,
                &ClientInstanceChanged));
    });
}

// ---------------------------------------------------------------------------
// Clients

TVfcStorageAbstractClient::TVfcStorageAbstractClient(TVfcStorage& storage, std::uint8_t mode, TVfcUser* user,
                                                     TObject* sender)
    : FStorage(&storage), FCatalogue(&storage.Catalogue()), FMode(mode), FNotifier(this, sender ? sender : this),
      FContext(&storage.Master()), FUser(user)
{
    VFC_ASSERT(storage.OnOwnerThread());
    VFC_ASSERT(mode <= vfcClientNotifiedInCommit);
    // The storage keeps a bare pointer, which the destructor takes out again. Registration happens
    // before the derived constructor has run, so no commit may start in between.
    storage.Register(this);
}

TVfcStorageAbstractClient::~TVfcStorageAbstractClient()
{
    if (FStorage) FStorage->Unregister(this);
}

void TVfcStorageAbstractClient::CheckOperation() const
{
    VFC_ASSERT(FStorage && FStorage->OnOwnerThread());
    // A caching client that met a conflict no longer matches the master, so further work on it is
    // refused here.
    VFC_ASSERT(FState != vfcClientOutOfStep);
}

void TVfcStorageAbstractClient::CheckOpen() const { VFC_ASSERT(FDepth.load() >= 1); }

std::unique_ptr<TVfcObjectEnumerationClass> TVfcStorageAbstractClient::Enumerate(
    const TVfcEnumerationParameters& parameters)
{
    CheckOperation();
    // No class given means every instance, since TObject is the root class.
    const ClassInfo* cls = parameters.InstanceClass ? parameters.InstanceClass : &TObject::StaticClassInfo();
    auto enumeration = TVfcObjectEnumerationClass::CreateFromArray(Context().Collect(*cls), parameters);
    if (FStorage->DomainFilter && FUser && FUser->Domain)
        return std::make_unique<TVfcStorageDomainEnumerator>(std::move(enumeration), FStorage->DomainFilter,
                                                             FUser->Domain);
    return enumeration;
}

// ---------------------------------------------------------------------------

TVfcStorageDomainEnumerator::TVfcStorageDomainEnumerator(std::unique_ptr<TVfcObjectEnumerationClass> inner,
                                                         TVfcStorageDomainFilter filter, TObject* domain)
    : TVfcObjectEnumerationClass(TObject::StaticClassInfo(),
                                 TVfcEnumerationSourceStep::Bind<&TVfcStorageDomainEnumerator::Step>(this),
                                 TVfcEnumerationParameters::Create(inner->Parameters().Container, nullptr)),
      FInner(std::move(inner)), FFilter(filter), FDomain(domain)
{
    VFC_ASSERT(FFilter && FDomain);
}

// The source step bound in the constructor. It skips rejected instances within one call: if the
// inner enumeration yields a, b, c and the filter accepts only c, the first call returns c and the
// next returns false.
bool TVfcStorageDomainEnumerator::Step(TObject*& item)
{
    while (TObject* next = FInner->GetNext())
        if (FFilter(FDomain, next)) {
            item = next;
            return true;
        }
    return false;
}

TVfcInstanceDynArray TVfcStorageAbstractClient::GetInstances(const ClassInfo& cls)
{
    // Without a domain to filter by, the store's own list of the class (its
    // subclasses included) is the answer: no enumeration needs to test it.
    if (!(FStorage->DomainFilter && FUser && FUser->Domain)) {
        CheckOperation();
        return Context().Collect(cls);
    }
    return Enumerate(TVfcEnumerationParameters::Create(this, &cls))->ToArray();
}

TVfcInstanceDynArray TVfcStorageAbstractClient::GetReferencingInstances(TObject* target, const ClassInfo& cls)
{
    CheckOperation();
    TVfcInstanceDynArray found = Context().CollectReferencing(target, cls);
    if (FStorage->DomainFilter && FUser && FUser->Domain && !found.empty()) {
        // Referencing instances are found without regard to the domain, so they are cut down to
        // what GetInstances would show this user. The order of the remaining ones is kept.
        const TVfcInstanceDynArray visible = GetInstances(cls);
        const std::unordered_set<TObject*> shown(visible.begin(), visible.end());
        std::erase_if(found, [&](TObject* instance) { return !shown.contains(instance); });
    }
    return found;
}

void TVfcStorageAbstractClient::DeleteInstances(std::span<TObject* const> instances, TVfcInstanceDynArray& deleted)
{
    CheckOperation();
    CheckOpen();
    Context().DeleteInstances(instances, true, deleted);
}

void TVfcStorageAbstractClient::StoreInstance(TObject* instance)
{
    CheckOperation();
    CheckOpen();
    Context().Store(instance);
}

// Null is ignored. The list of everything that was deleted is dropped here; callers who need it
// use DeleteInstances.
void TVfcStorageAbstractClient::DeleteInstance(TObject* instance)
{
    if (!instance) return;
    TVfcInstanceDynArray deleted;
    TObject* const one[] = {instance};
    DeleteInstances(one, deleted);
}

void TVfcStorageAbstractClient::InstanceChanged(TObject* instance)
{
    CheckOperation();
    CheckOpen();
    Context().InstanceChanged(instance);
}

bool TVfcStorageAbstractClient::ContainsInstance(const TObject* instance) const { return Context().Contains(instance); }

TVfcUser* TVfcStorageAbstractClient::GetInstanceOwner(const TObject* instance) const
{
    const TVfcStatefulNode* node = Context().FindNode(instance);
    return node ? node->Owner : nullptr;
}

void TVfcStorageAbstractClient::SetInstanceOwner(TObject* instance, TVfcUser* user)
{
    Context().SetInstanceOwner(instance, user);
}

std::uint32_t TVfcStorageAbstractClient::GetInstanceRights(const TObject* instance) const
{
    const TVfcUser* owner = GetInstanceOwner(instance);
    // An instance without a node has a null owner, so a client without a user gets 11 for it. A
    // privileged user gets 11 on another user's instance but 3 on one owned by the system user.
    // For a kept instance the delete bit goes: 11 & ~8 is 3, and 3 stays 3.
    const std::uint32_t rights =
        owner == FUser || (FUser && FUser->IsPrivileged() && !(owner && owner->IsSystem())) ? 11 : 3;
    // A slot the device always has is not the user's to delete.
    auto* self = const_cast<TVfcStorageAbstractClient*>(this);
    auto* object = const_cast<TObject*>(instance);
    if (const TVfcMetadataClass* c = instance ? Catalogue().FindMetadataByInstanceClass(&instance->GetClassInfo()) : nullptr;
        c && c->IsInstanceKept(self, object))
        return rights & ~std::uint32_t(8);
    return rights;
}

bool TVfcStorageAbstractClient::CloseOwnTransaction()
{
    TVfcStatefulContainer& context = Context();
    const bool records = context.CloseTransaction(*FContextPosition, FTree, this);
    if (!records || FNotifier.LocalSubscribers() == 0) return records;
    // Lets subscribers store changes while they are told, and keeps any nested EndTransaction from
    // reaching zero and committing in the middle of this loop.
    TDepthGuard depth(FDepth);
    for (bool more = true; more;) {
        TVfcNotificationDynArray notifications;
        // Starts one before the position to read just the transaction closed last: if the close
        // moved the position to 3, from is 2. It is a local copy, so collecting leaves the
        // client's position alone. When subscribers record more, the next close moves on to 4 and
        // only that part is delivered.
        std::int32_t from = *FContextPosition - 1;
        context.CollectNotifications(notifications, from, 0);
        context.OwnerUser = FUser;
        context.Client = this;
        for (const TVfcNotification& n : notifications) FNotifier.Post(n);
        FNotifier.Deliver();
        more = context.CloseTransaction(*FContextPosition, FTree, this);
    }
    return records;
}

void TVfcStorageAbstractClient::RollBackOwn(std::int32_t k)
{
    TVfcStatefulContainer& context = Context();
    TVfcNotificationDynArray undone;
    context.Rollback(k, &undone);
    if (FTree) {
        TVfcMetadataEditorCache editors;
        for (const TVfcNotification& n : undone) {
            // Undoing a creation reports the instance as destroyed, so its messages have to go.
            // Anything else is validated again with the restored values; the editor cache is
            // shared across the loop.
            if (n.State == vfcInstanceDestroyed) FTree->RemoveInstanceMessages(n.Instance);
            else Catalogue().GetMetadata(n.Instance)->ValidateInstance(this, n.Instance, *FTree, &editors);
        }
    }
    if (undone.empty() || FNotifier.LocalSubscribers() == 0) return;
    TDepthGuard depth(FDepth);
    for (const TVfcNotification& n : undone) FNotifier.Post(n);
    FNotifier.Deliver();
}

void TVfcStorageAbstractClient::SetState(std::uint8_t state)
{
    if (state == FState) return;
    // Set before the event, so a handler that asks for State() sees the new value.
    FState = state;
    if (OnStateChanged) OnStateChanged(this);
}

void TVfcStorageAbstractClient::UpdateState()
{
    const bool pending = Context().TransactionIndex() > 0;
    // A client without a validation tree counts as valid, so its pending changes are never held
    // back by messages.
    const bool valid = !FTree || FTree->IsEmpty();
    SetState(!pending ? vfcClientClean : valid ? vfcClientPending : vfcClientPendingInvalid);
}

// ---------------------------------------------------------------------------

TVfcStorageClient::TVfcStorageClient(TVfcStorage& storage, std::uint8_t mode, TVfcUser* user, TObject* sender,
                                     TVfcMetadataValidationTree::TChangeEvent onValidation)
    : TVfcStorageAbstractClient(storage, mode, user, sender)
{
    if (onValidation) {
        FOwnTree = std::make_unique<TVfcMetadataValidationTree>(this, onValidation);
        FTree = FOwnTree.get();
    }
}

TVfcStorageClient::~TVfcStorageClient() = default;

void TVfcStorageClient::Deliver(const TVfcNotificationDynArray& notifications, TVfcUser*)
{
    for (const TVfcNotification& n : notifications) FNotifier.Post(n);
    FNotifier.Deliver();
}

std::int32_t TVfcStorageClient::BeginTransaction()
{
    CheckOperation();
    const std::int32_t previous = FDepth.fetch_add(1);
    if (previous == 0) {
        try {
            // Only the outermost call takes the lock. If that fails, the depth goes back to 0, as
            // otherwise the next BeginTransaction would look nested and write without holding the
            // lock.
            FStorage->Lock(this);
        } catch (...) {
            --FDepth;
            throw;
        }
        TVfcStatefulContainerMaster& master = FStorage->Master();
        VFC_ASSERT(master.TransactionIndex() == FPosition && master.AtBoundary());
        master.OwnerUser = FUser;
        master.Client = this;
    }
    return previous;
}

void TVfcStorageClient::EndTransaction()
{
    CheckOperation();
    CheckOpen();
    if (--FDepth != 0) return;
    try {
        CloseOwnTransaction();
        FStorage->Commit(this);
    } catch (...) {
        // After a failed end the transaction counts as open again, and the caller must still call
        // CancelTransaction, as TVfcTransaction does.
        ++FDepth;
        throw;
    }
}

void TVfcStorageClient::CancelTransaction()
{
    CheckOpen();
    VFC_ASSERT(FStorage && FStorage->OnOwnerThread());
    if (--FDepth != 0) return;
    // False after a refused commit, which has already released the lock and rolled the master
    // back; nothing is left to undo then. If closing the transaction failed before the commit, the
    // lock is still held and the rollback happens here.
    if (FStorage->Unlock(this)) {
        // The master's log holds nothing older than this transaction: it is
        // cleared at every commit.
        RollBackOwn(0);
        FPosition = 0;
    }
}

TObject* TVfcStorageClient::TranslateInstance(TObject* instance, TVfcStorageAbstractClient* other)
{
    if (auto* caching = dynamic_cast<TVfcStorageCachingClient*>(other))
        if (TObject* master = caching->Slave().GetMasterInstance(instance)) return master;
    return instance;
}

// ---------------------------------------------------------------------------

TVfcStorageCachingClient::TVfcStorageCachingClient(TVfcStorage& storage, std::uint8_t mode, TVfcUser* user,
                                                   bool autoApply,
                                                   TVfcMetadataValidationTree::TChangeEvent onValidation,
                                                   TObject* sender)
    : TVfcStorageAbstractClient(storage, mode, user, sender), AutoApply(autoApply), FRealUser(user)
{
    // NotifyClient closes a reacting client's context, which here is the slave, so reactions would
    // never reach the master's log. This client can therefore only be notified after the commit.
    VFC_ASSERT(mode == vfcClientNotifiedAfterCommit);
    if (onValidation) {
        FOwnTree = std::make_unique<TVfcMetadataValidationTree>(this, onValidation);
        FTree = FOwnTree.get();
    }
    FSlave = std::make_unique<TVfcStatefulContainerSlave>(storage.Master());
    FContext = FSlave.get();
    // The base class pointed both context and position at the master. From here on FSlavePosition
    // counts closed transactions in the slave, while FPosition still tracks how much of the
    // master's log the client has been told.
    FContextPosition = &FSlavePosition;
    FUser = user ? static_cast<TVfcUser*>(FSlave->GetCopy(user)) : nullptr;
}

TVfcStorageCachingClient::~TVfcStorageCachingClient()
{
    // The notifier's subscribers and the slave's copies go before the base.
    FContext = nullptr;
}

void TVfcStorageCachingClient::Deliver(const TVfcNotificationDynArray& notifications, TVfcUser*)
{
    if (FState == vfcClientOutOfStep) return;
    bool conflict = false;
    // Brings the slave's copies up to date and returns the notifications meant for this client's
    // own subscribers. On a conflict they are told nothing and later deliveries are ignored.
    const TVfcNotificationDynArray mine = FSlave->ApplyMasterNotifications(notifications, conflict, FApplying);
    if (conflict) {
        SetState(vfcClientOutOfStep);
        return;
    }
    for (const TVfcNotification& n : mine)
        if (n.Instance) FNotifier.Post(n);
    FNotifier.Deliver();
}

// Takes no storage lock, so this transaction may stay open while other clients commit. Closed
// transactions can also pile up in the slave before Apply sends them on together.
std::int32_t TVfcStorageCachingClient::BeginTransaction()
{
    CheckOperation();
    const std::int32_t previous = FDepth.fetch_add(1);
    if (previous == 0) {
        VFC_ASSERT(FSlave->TransactionIndex() == FSlavePosition && FSlave->AtBoundary());
        FSlave->OwnerUser = FUser;
        FSlave->Client = this;
    }
    return previous;
}

void TVfcStorageCachingClient::EndTransaction()
{
    CheckOperation();
    CheckOpen();
    if (--FDepth != 0) return;
    // Needed to reopen the transaction if closing or applying fails. With two transactions
    // pending, the close moves the position from 2 to 3; if Apply then throws, it returns to 2,
    // and CancelTransaction undoes the third and keeps the first two.
    const std::int32_t saved = FSlavePosition;
    try {
        if (CloseOwnTransaction()) {
            UpdateState();
            // Invalid changes are tried as well, because Apply validates again and may find them
            // in order. If not, it returns without an exception and they stay pending.
            if (AutoApply && (FState == vfcClientPending || FState == vfcClientPendingInvalid)) Apply();
        }
    } catch (...) {
        FSlavePosition = saved;
        ++FDepth;
        throw;
    }
}

void TVfcStorageCachingClient::CancelTransaction()
{
    CheckOperation();
    CheckOpen();
    if (--FDepth != 0) return;
    // Undoes only what was recorded since the last closed transaction; earlier pending ones remain
    // to be applied.
    RollBackOwn(FSlavePosition);
    UpdateState();
}

TObject* TVfcStorageCachingClient::TranslateInstance(TObject* instance, TVfcStorageAbstractClient* other)
{
    if (!instance || FSlave->Contains(instance)) return instance;
    // Goes from the other client's copy to the master's object and from there to this client's own
    // copy. An instance the master does not hold is returned unchanged.
    TObject* master = instance;
    if (auto* caching = dynamic_cast<TVfcStorageCachingClient*>(other))
        if (TObject* m = caching->Slave().GetMasterInstance(instance)) master = m;
    return FStorage->Master().Contains(master) ? FSlave->GetCopy(master) : instance;
}

void TVfcStorageCachingClient::Apply()
{
    CheckOperation();
    VFC_ASSERT(FDepth.load() == 0);
    if (FTree) FSlave->ValidateChanges(*FTree, this, ValidateAll);
    UpdateState();
    // Returns silently both when there is nothing to apply and when validation left messages;
    // callers can tell which from State().
    if (FState != vfcClientPending) return;
    FStorage->Lock(this);
    TVfcStatefulContainerMaster& master = FStorage->Master();
    try {
        // The client must have heard of everything in the master's log before it merges on top of
        // it.
        VFC_ASSERT(master.TransactionIndex() == FPosition);
        master.OwnerUser = FRealUser;
        master.Client = this;
        FSlave->Merge();
        // Commit requires the master to stand between transactions. This also moves FPosition past
        // the merged changes, so the client is later told only of reactions to them.
        master.CloseTransaction(FPosition, nullptr, this);
    } catch (...) {
        FStorage->Unlock(this);
        throw;
    }
    {
        // Reactions to the merged changes come back to this client; they
        // answer its own changes, so they are no conflict.
        TFlagGuard applying(FApplying);
        FStorage->Commit(this);
    }
    // Reached only after a successful commit. A refused one leaves by exception above, so the
    // slave keeps its log and the changes remain pending.
    FSlave->ClearLog();
    FSlavePosition = 0;
    if (OnApplied) OnApplied(this);
    UpdateState();
}

} // namespace Vek
