/*
 * Holds instances together with a recorded copy of their values, a log of changes divided into
 * transactions, and the references between them. Storing compares an instance with its copy and
 * logs the difference; closing a transaction validates its records and moves the index on;
 * rollback puts the older copies back; ClearLog starts again at transaction 0. Readers follow the
 * log by position, and a record's VisibleFrom keeps them from getting one node twice. A slave
 * container works on isolated copies of a master's instances, takes in the master's notifications,
 * and merges its own log into a master whose log is empty.
 */
#include "Frameworks/Core/MetaContainers/Stateful.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Frameworks/Core/MetaContainers/User.h"
#include "Frameworks/Core/Metadata/Accessors.h"

namespace Vek {

namespace {

std::uintptr_t Id(const void* p) noexcept { return reinterpret_cast<std::uintptr_t>(p); }

const char* const ReferenceRestrictionText = "Удаление элемента невозможно по причине использования его в конфигурации";

// The references a node's recorded values make, entered or taken out of the tree.
template <class F>
void ForEachCopyReference(const TVfcMetadataClass& metaClass, const TVfcInstanceCopy& copy, F&& f)
{
    for (const TVfcMetadataAttribute* a : metaClass.ObjectAttributes())
        if (TObject* t = TVfcReferenceTree::ReferencedInstance(*a, a->ReadCopy(copy))) f(t, a);
    for (const TVfcMetadataAttribute* a : metaClass.ContainerAttributes())
        if (TObject* t = TVfcReferenceTree::ReferencedInstance(*a, a->ReadCopy(copy))) f(t, a);
}

// Lets a std::function serve as an instance mapper. The mapper carries just its address, so the
// function object has to outlive the mapper.
TObject* CallMapper(std::function<TObject*(TObject*)>* map, TObject* instance) { return (*map)(instance); }

} // namespace

// ---------------------------------------------------------------------------

TVfcStatefulNode::TVfcStatefulNode(std::unique_ptr<TObject> instance, TVfcMetadataClass& metaClass)
    : Copy(metaClass.CreateCopy()), FInstance(std::move(instance)), FMetaClass(&metaClass)
{
}

TVfcStatefulNode::~TVfcStatefulNode() = default;

// ---------------------------------------------------------------------------

TVfcStatefulClassSeparatedVault::TClassNode& TVfcStatefulClassSeparatedVault::FindOrAddClass(const ClassInfo& cls)
{
    auto it = FClasses.find(&cls);
    if (it != FClasses.end()) return *it->second;
    auto made = std::make_unique<TClassNode>();
    made->Class = &cls;
    TClassNode* node = made.get();
    // Descendants is a flat list of descendants at any depth, so walks need one level. If a base
    // and its grandchild are registered and the class between them is added, that class gets the
    // grandchild and the base gets that class; the base already had the grandchild.
    for (auto& [other, otherNode] : FClasses) {
        if (other->InheritsFrom(&cls)) node->Descendants.push_back(otherNode.get());
        else if (cls.InheritsFrom(other)) otherNode->Descendants.push_back(node);
    }
    FClasses.emplace(&cls, std::move(made));
    return *node;
}

TVfcStatefulNode* TVfcStatefulClassSeparatedVault::AddNode(std::unique_ptr<TVfcStatefulNode> node)
{
    TObject* instance = node->Instance();
    if (FIndex.contains(instance)) throw Exception("Node with specified key already exists");
    TVfcStatefulNode* result = node.get();
    FindOrAddClass(instance->GetClassInfo()).Nodes.emplace(Id(instance), std::move(node));
    FIndex.emplace(instance, result);
    // The count never goes down, so a slave can compare it with a remembered value to learn
    // whether the master has gained instances.
    ++FAdditions;
    return result;
}

// Takes the node out of both the index and its class and hands over ownership; null when the
// instance is not held. The instance must still be alive, since its class is asked for.
std::unique_ptr<TVfcStatefulNode> TVfcStatefulClassSeparatedVault::ExtractNode(const TObject* instance)
{
    auto it = FIndex.find(instance);
    if (it == FIndex.end()) return nullptr;
    FIndex.erase(it);
    TClassNode& cls = FindOrAddClass(instance->GetClassInfo());
    auto found = cls.Nodes.find(Id(instance));
    VFC_ASSERT(found != cls.Nodes.end());
    std::unique_ptr<TVfcStatefulNode> node = std::move(found->second);
    cls.Nodes.erase(found);
    return node;
}

TVfcStatefulNode* TVfcStatefulClassSeparatedVault::FindNode(const TObject* instance) const
{
    auto it = FIndex.find(instance);
    return it == FIndex.end() ? nullptr : it->second;
}

void TVfcStatefulClassSeparatedVault::EnumerateClass(const ClassInfo& cls,
                                                     const std::function<void(TVfcStatefulNode&)>& visit)
{
    TClassNode& node = FindOrAddClass(cls);
    for (auto& [key, n] : node.Nodes) visit(*n);
    for (TClassNode* d : node.Descendants)
        for (auto& [key, n] : d->Nodes) visit(*n);
}

// Nodes are filed under their exact class, so the answer for the first node holds for the others
// and wanted is asked once per class.
void TVfcStatefulClassSeparatedVault::EnumerateWantedClasses(
    const std::function<bool(const TVfcStatefulNode& first)>& wanted, const std::function<void(TVfcStatefulNode&)>& visit)
{
    for (auto& [cls, node] : FClasses) {
        if (node->Nodes.empty() || !wanted(*node->Nodes.begin()->second)) continue;
        for (auto& [key, n] : node->Nodes) visit(*n);
    }
}

// Appends to items, and counts first so that the array grows at most once.
void TVfcStatefulClassSeparatedVault::AppendInstances(const ClassInfo& cls, TVfcInstanceDynArray& items)
{
    TClassNode& node = FindOrAddClass(cls);
    std::size_t count = node.Nodes.size();
    for (const TClassNode* d : node.Descendants) count += d->Nodes.size();
    items.reserve(items.size() + count);
    for (auto& [key, n] : node.Nodes) items.push_back(n->Instance());
    for (TClassNode* d : node.Descendants)
        for (auto& [key, n] : d->Nodes) items.push_back(n->Instance());
}

bool TVfcStatefulClassSeparatedVault::IsComplete(const ClassInfo& cls) const
{
    auto it = FClasses.find(&cls);
    return it != FClasses.end() && it->second->Complete;
}

// The flag goes to the descendants too, because an enumeration of a class covers them. It reaches
// those registered at the time of the call.
void TVfcStatefulClassSeparatedVault::SetComplete(const ClassInfo& cls, bool complete)
{
    TClassNode& node = FindOrAddClass(cls);
    node.Complete = complete;
    for (TClassNode* d : node.Descendants) d->Complete = complete;
}

void TVfcStatefulClassSeparatedVault::Clear()
{
    FIndex.clear();
    FClasses.clear();
}

// ---------------------------------------------------------------------------

TVfcStatefulContainer::TVfcStatefulContainer(TVfcMetadataCatalogue& catalogue) : FCatalogue(&catalogue)
{
    FLog.reserve(1024);
    FStarts.reserve(16);
    // FStarts[t] is the log index at which transaction t begins, so there is an entry for the open
    // transaction even while the log is empty.
    FStarts.push_back(0);
}

TVfcStatefulContainer::~TVfcStatefulContainer()
{
    // Log records hold plain pointers to nodes in the vault and in FDeleted, so the log goes
    // before the nodes.
    FLog.clear();
    FDeleted.clear();
    FVault.Clear();
    FGarbage.clear();
}

std::unique_ptr<TVfcStatefulNode> TVfcStatefulContainer::MakeNode(std::unique_ptr<TObject> instance,
                                                                  TVfcMetadataClass& metaClass)
{
    return std::make_unique<TVfcStatefulNode>(std::move(instance), metaClass);
}

TVfcStatefulNode& TVfcStatefulContainer::AddNewNode(std::unique_ptr<TObject> instance)
{
    TVfcMetadataClass& metaClass = *FCatalogue->GetMetadata(instance.get());
    std::unique_ptr<TVfcStatefulNode> node = MakeNode(std::move(instance), metaClass);
    node->Owner = OwnerUser;
    Touched(*node);
    return *FVault.AddNode(std::move(node));
}

// Notes what the next full validation has to look at. For a class, a null attribute set means that
// anything may have changed, and a set names the changed attributes. A first change makes a set
// and later ones add to it; a creation or deletion passes no before, which makes it null, and it
// stays null until the next full pass. If noting fails, FTouchedAll makes that pass look at
// everything.
void TVfcStatefulContainer::Touched(const TVfcStatefulNode& node, const TVfcInstanceCopy* before) noexcept
{
    if (FTouchedAll) return;
    try {
        FTouched.insert(node.Instance());
        auto [at, added] = FTouchedClasses.try_emplace(&node.MetaClass());
        if (added && before) at->second = std::make_unique<std::set<std::string_view>>();
        if (!before) at->second.reset();
        else if (at->second && node.Copy) node.MetaClass().AddChangedAttributes(*node.Copy, *before, *at->second);
    } catch (...) {
        FTouchedAll = true;
    }
}

// For callers that require the instance to be held; an unknown one is an assertion failure whose
// text gives its class and address. FindNode is the lookup that may answer null.
TVfcStatefulNode& TVfcStatefulContainer::GetNode(const TObject* instance) const
{
    TVfcStatefulNode* node = FVault.FindNode(instance);
    if (!node) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "[%016llX]", static_cast<unsigned long long>(Id(instance)));
        const std::string text = std::string(instance ? instance->ClassName() : "nil") + buffer;
        AssertionFailure(__FILE__, __LINE__, text.c_str());
    }
    return *node;
}

// An unknown instance is taken over by the container, which owns it from then on; a known one is
// compared with its copy.
void TVfcStatefulContainer::Store(TObject* instance)
{
    VFC_ASSERT(instance);
    if (TVfcStatefulNode* node = FVault.FindNode(instance)) RecordChange(*node, false);
    else RecordCreation(instance, false);
}

void TVfcStatefulContainer::InstanceChanged(TObject* instance)
{
    if (TVfcStatefulNode* node = FVault.FindNode(instance)) RecordChange(*node, false);
}

// Given to SyncCopy as its mapper: a referenced instance the container does not hold yet is
// recorded as created, and the pointer comes back unchanged.
TObject* TVfcStatefulContainer::HoldReferenced(TObject* instance)
{
    if (!FVault.FindNode(instance)) RecordCreation(instance, false);
    return instance;
}

// Counterpart of HoldReferenced for loading: the referenced instance is taken in without a log
// record.
TObject* TVfcStatefulContainer::HoldReferencedQuiet(TObject* instance)
{
    bool created = false;
    FindOrCreateNodeQuiet(instance, created);
    return instance;
}

TVfcStatefulNode& TVfcStatefulContainer::RecordCreation(TObject* instance, bool sideEffect)
{
    // The class must be known before the container takes the instance over,
    // so a refused instance stays with its caller.
    FCatalogue->GetMetadata(instance);
    // The node enters the vault before its values are synced. If A refers to B and B back to A,
    // B's sync finds A already held, and the recursion ends.
    TVfcStatefulNode& node = AddNewNode(std::unique_ptr<TObject>(instance));
    const TVfcMetadataClass& metaClass = node.MetaClass();
    node.Level = metaClass.SyncCopy(instance, *node.Copy,
                                    TVfcInstanceMapper::Bind<&TVfcStatefulContainer::HoldReferenced>(this));
    FReferences.AddReferences(instance, metaClass);
    // Logged after the sync, so an instance taken in through a reference has its record before the
    // one that referred to it.
    AppendRecord(node, nullptr, vfcInstanceCreated, 0, sideEffect);
    return node;
}

// SyncCopy brings the node's copy up to date, hands back the former values as the snapshot, and
// returns 0 when there is nothing to record. A node gets at most one change record per
// transaction: later changes join that record, whose old copy still shows the values from before
// the first of them.
void TVfcStatefulContainer::RecordChange(TVfcStatefulNode& node, bool sideEffect)
{
    std::unique_ptr<TVfcInstanceCopy> snapshot;
    const TVfcMetadataClass& metaClass = node.MetaClass();
    const std::uint8_t level = metaClass.SyncCopy(
        node.Instance(), *node.Copy, TVfcInstanceMapper::Bind<&TVfcStatefulContainer::HoldReferenced>(this), &snapshot);
    if (level == 0) return;
    FReferences.UpdateReferences(node.Instance(), *snapshot, metaClass);
    node.Level = std::max(node.Level, level);
    if (node.Newest < 0 || FLog[static_cast<std::size_t>(node.Newest)].Transaction != FTransaction) {
        // A reader starting at or before the transaction of the previous record gets that one,
        // with its older copy, and must not get this one too. With the previous record in
        // transaction 2 this gives 3, so readers at 0 to 2 skip the new record and readers from 3
        // on see it.
        const std::int32_t visibleFrom =
            node.Newest < 0 ? 0 : FLog[static_cast<std::size_t>(node.Newest)].Transaction + 1;
        AppendRecord(node, std::move(snapshot), vfcInstanceChanged, visibleFrom, sideEffect);
    } else {
        TChange& newest = FLog[static_cast<std::size_t>(node.Newest)];
        // One direct change is enough to make the whole record a direct one.
        newest.SideEffect = newest.SideEffect && sideEffect;
        Touched(node, snapshot.get());
    }
}

void TVfcStatefulContainer::AppendRecord(TVfcStatefulNode& node, std::unique_ptr<TVfcInstanceCopy> oldCopy,
                                         TVfcInstanceState state, std::int32_t visibleFrom, bool sideEffect)
{
    TChange change;
    change.Node = &node;
    change.OldCopy = std::move(oldCopy);
    // Links the records of one node from newest to oldest; -1 ends the chain.
    change.Previous = node.Newest;
    change.Transaction = FTransaction;
    change.VisibleFrom = visibleFrom;
    change.State = state;
    change.SideEffect = sideEffect;
    // Taken before the record is moved into the log. The move passes on ownership of the copy but
    // leaves it at the same address, so the pointer stays good for Touched.
    const TVfcInstanceCopy* before = state == vfcInstanceChanged ? change.OldCopy.get() : nullptr;
    FLog.push_back(std::move(change));
    node.Newest = LogLength() - 1;
    ++FStamp;
    Touched(node, before);
}

namespace {

// The records a deletion drops from the current transaction of one container,
// gathered while its batch is recorded: each removal on its own would shift
// the rest of the log, the square of the objects for a large batch.
struct TRecordRemovals {
    const TVfcStatefulContainer* Container = nullptr;
    std::vector<std::int32_t> Indices;
};
// Points to a list on the stack of DeleteInstances while it records a batch, and is null
// otherwise. The container is compared as well, so a removal in another container meanwhile is
// carried out at once.
thread_local TRecordRemovals* tRemovals = nullptr;

// Drops the records at the indices (each once) in one pass: each record left
// keeps its place less the removed ones before it, and no record left names a
// removed one as its previous.
template <class Log>
void DropRecords(Log& log, std::vector<std::int32_t>& indices)
{
    if (indices.empty()) return;
    std::sort(indices.begin(), indices.end());
    const auto length = static_cast<std::int32_t>(log.size());
    const std::int32_t first = indices.front();
    // Maps old places to new ones from the first removed record on. With five records and indices
    // 1 and 3 removed, old places 1 to 4 map to -1, 1, -1, 2: record 2 moves to 1 and record 4 to
    // 2.
    std::vector<std::int32_t> moved(static_cast<std::size_t>(length - first), -1);
    std::int32_t to = first;
    std::size_t next = 0;
    for (std::int32_t from = first; from < length; ++from) {
        if (next < indices.size() && indices[next] == from) {
            VFC_ASSERT(next == 0 || indices[next - 1] < from);
            ++next;
            continue;
        }
        moved[static_cast<std::size_t>(from - first)] = to++;
    }
    // An index given twice or beyond the log is not matched by the loop, which leaves next short
    // and fails here.
    VFC_ASSERT(next == indices.size());
    to = first;
    next = 0;
    for (std::int32_t from = first; from < length; ++from) {
        if (next < indices.size() && indices[next] == from) {
            ++next;
            continue;
        }
        // Removed records were skipped above without looking at their node, which may have been
        // destroyed already; the node of a record that stays must be alive.
        auto& c = log[static_cast<std::size_t>(from)];
        if (c.Previous >= first) c.Previous = moved[static_cast<std::size_t>(c.Previous - first)];
        // A node's Newest becomes a place no higher than the current one, so the rest of the pass
        // cannot match and move it a second time.
        if (c.Node->Newest == from) c.Node->Newest = to;
        if (to != from) log[static_cast<std::size_t>(to)] = std::move(c);
        ++to;
    }
    log.erase(log.begin() + to, log.end());
}

} // namespace

// Restricted to records of the open transaction: they lie at or after its start, so no entry in
// FStarts has to move. The removed record's own node keeps its old Newest, which the caller resets
// unless it destroys the node.
void TVfcStatefulContainer::RemoveRecord(std::int32_t index)
{
    VFC_ASSERT(index >= 0 && index < LogLength() && FLog[static_cast<std::size_t>(index)].Transaction == FTransaction);
    if (tRemovals && tRemovals->Container == this) {
        // The batch's records keep their places until it is recorded whole.
        tRemovals->Indices.push_back(index);
        return;
    }
    FLog.erase(FLog.begin() + index);
    ++FStamp;
    // The records behind the gap are one place lower now. After removing index 4, the record now
    // at 4 was at 5, so a node whose Newest is 5 gets 4.
    for (std::int32_t i = index; i < LogLength(); ++i) {
        TChange& c = FLog[static_cast<std::size_t>(i)];
        if (c.Previous > index) --c.Previous;
        if (c.Node->Newest == i + 1) c.Node->Newest = i;
    }
}

// A node in the log is owned either by the vault or, once its deletion is recorded, by FDeleted;
// being in neither fails the assertion.
std::unique_ptr<TVfcStatefulNode> TVfcStatefulContainer::TakeNode(TVfcStatefulNode* node)
{
    if (std::unique_ptr<TVfcStatefulNode> live = FVault.ExtractNode(node->Instance())) return live;
    auto it = FDeleted.find(node);
    VFC_ASSERT(it != FDeleted.end());
    std::unique_ptr<TVfcStatefulNode> taken = std::move(it->second);
    FDeleted.erase(it);
    return taken;
}

void TVfcStatefulContainer::DestroyNode(std::unique_ptr<TVfcStatefulNode> node)
{
    Touched(*node);
    NodeDestroyed(*node);
    // The instance is handed on last, as the two calls above still read it from the node. It is
    // not deleted with the node, because notifications and callers' lists may still point to it.
    Garbage(std::move(node->FInstance));
}

void TVfcStatefulContainer::BeforeDelete(std::span<TObject* const>) {}

// The plan settles the whole set before anything is logged, so a refusal throws with the log
// unchanged. After that, sources whose references were cleared are recorded as changed, then the
// deletions are recorded, and the metadata classes are told last. What was not in instances but
// went along is marked as a side effect.
void TVfcStatefulContainer::DeleteInstances(std::span<TObject* const> instances, bool notify,
                                            TVfcInstanceDynArray& deleted)
{
    deleted.clear();
    TVfcReferenceRemovalPlan plan(
        FReferences, *FCatalogue, true,
        TVfcReferenceRemovalPlan::TBatchEvent::Bind<&TVfcStatefulContainer::BeforeDelete>(this));
    for (TObject* instance : instances) {
        GetNode(instance);
        plan.Add(instance);
    }
    plan.Process();
    TVfcInstanceDynArray changed, toDelete;
    TVfcReferenceDynArray forbidding;
    if (!plan.Evaluate(changed, toDelete, forbidding))
        throw EVfcReferenceRestriction(ReferenceRestrictionText, std::move(forbidding));
    // The plan has already written the empty values into these instances and taken their entries
    // out of the tree; this brings the copies and the log into line.
    for (TObject* source : changed) RecordChange(GetNode(source), true);
    const std::unordered_set<TObject*> given(instances.begin(), instances.end());
    {
        TRecordRemovals removals{this, {}};
        // Keeps the former list, so that a nested deletion puts it back when it is finished.
        TRecordRemovals* const outer = std::exchange(tRemovals, &removals);
        try {
            for (TObject* instance : toDelete) RecordDeletion(GetNode(instance), !given.contains(instance));
        } catch (...) {
            tRemovals = outer;
            // The nodes of these records may be destroyed by now, so the records must go even when
            // the batch fails halfway.
            DropRecords(FLog, removals.Indices);
            ++FStamp;
            throw;
        }
        tRemovals = outer;
        if (!removals.Indices.empty()) {
            DropRecords(FLog, removals.Indices);
            ++FStamp;
        }
    }
    deleted = toDelete;
    // The instances can still be used here: a recorded deletion keeps them in FDeleted, and a
    // dropped creation has passed them to Garbage.
    if (notify)
        for (TObject* instance : deleted) FCatalogue->GetMetadata(instance)->NotifyInstanceDeleted(Client, instance);
}

void TVfcStatefulContainer::RecordDeletion(TVfcStatefulNode& node, bool sideEffect)
{
    std::int32_t oldest = -1;
    // The deletion replaces whatever was logged for the node before, so a reader gets the deletion
    // and not an earlier change as well.
    for (std::int32_t r = node.Newest; r >= 0; r = FLog[static_cast<std::size_t>(r)].Previous) {
        FLog[static_cast<std::size_t>(r)].VisibleFrom = Invisible;
        oldest = r;
    }
    std::int32_t visibleFrom = 0;
    if (oldest >= 0) {
        const TChange& first = FLog[static_cast<std::size_t>(oldest)];
        // A reader that never heard of the instance need not hear that it went. Created in
        // transaction 1 and deleted in 4, the record gets 2: readers at 0 or 1 skip it, and
        // readers from 2 on see it.
        if (first.State == vfcInstanceCreated && first.Transaction < FTransaction) visibleFrom = first.Transaction + 1;
    }
    if (node.Newest >= 0 && FLog[static_cast<std::size_t>(node.Newest)].Transaction == FTransaction) {
        TChange& newest = FLog[static_cast<std::size_t>(node.Newest)];
        if (newest.State == vfcInstanceCreated) {
            // Created and deleted in one transaction: as if it never existed.
            RemoveRecord(node.Newest);
            DestroyNode(FVault.ExtractNode(node.Instance()));
            return;
        }
        // Changed and deleted in one transaction: the copy goes back to the values from before the
        // transaction and the change record goes, so the deletion takes over those values as its
        // old copy.
        node.Copy = std::move(newest.OldCopy);
        // Read before the removal, which may erase the record that newest refers to.
        const std::int32_t previous = newest.Previous;
        RemoveRecord(node.Newest);
        node.Newest = previous;
    }
    // Leaves the node without a copy, which the rollback and the change level take as the sign of
    // a deleted node.
    std::unique_ptr<TVfcInstanceCopy> last = std::move(node.Copy);
    AppendRecord(node, std::move(last), vfcInstanceDestroyed, visibleFrom, sideEffect);
    std::unique_ptr<TVfcStatefulNode> owned = FVault.ExtractNode(node.Instance());
    // The node stays alive because log records point to it and a rollback may put it back.
    FDeleted.emplace(owned.get(), std::move(owned));
}

// The caller's position must be the index of the open transaction and is moved on with it. A
// transaction without records is not counted: the index stays and the result is false, but the
// user and client are reset either way. Validation takes place if a tree is given, before the
// index moves.
bool TVfcStatefulContainer::CloseTransaction(std::int32_t& position, TVfcMetadataValidationTree* tree, TObject* client)
{
    if (position != FTransaction) {
        char text[96];
        std::snprintf(text, sizeof text, "Incorrect transaction index %d. Expected %d", position, FTransaction);
        AssertionFailure(__FILE__, __LINE__, text);
    }
    const std::int32_t start = FStarts[static_cast<std::size_t>(FTransaction)];
    const bool records = start < LogLength();
    if (records) {
        if (tree) {
            TVfcMetadataEditorCache editors;
            // Where every instance is validated at apply, whatever else a
            // change touches is asked again there through the rules' ties:
            // an instance validated whole before, changed in attributes no
            // other rule of its class reads, needs their rules alone.
            const bool passes = FValidatedAll.Tree == tree && FValidatedAll.Client == client && !FTouchedAll;
            FValidatedInPart.clear();
            std::set<std::string_view> changed;
            for (std::int32_t r = start; r < LogLength(); ++r) {
                const TChange& c = FLog[static_cast<std::size_t>(r)];
                TVfcStatefulNode& node = *c.Node;
                if (c.State == vfcInstanceDestroyed) {
                    // A deleted instance has nothing left to validate, but messages from earlier
                    // passes would otherwise remain.
                    tree->RemoveInstanceMessages(node.Instance());
                    continue;
                }
                const TVfcMetadataClass& metaClass = node.MetaClass();
                changed.clear();
                if (passes && node.Validated && c.State == vfcInstanceChanged && c.OldCopy && node.Copy)
                    metaClass.AddChangedAttributes(*node.Copy, *c.OldCopy, changed);
                if (metaClass.ReadByOwnRulesOnly(changed)) {
                    metaClass.ValidateInstance(client, node.Instance(), *tree, &editors, &changed);
                    FValidatedInPart.insert(&node);
                } else {
                    metaClass.ValidateInstance(client, node.Instance(), *tree, &editors);
                    // Set after a validation in full, and not after one in part: a later partial
                    // validation builds on messages for the whole instance.
                    node.Validated = true;
                }
            }
            // Remembers the stamp along with the tree and client. A record added or dropped later
            // changes the stamp, and ValidateChanges then no longer relies on this pass.
            FValidated = {start, FStamp, tree, client};
        }
        ++FTransaction;
        // The new transaction begins where the log ends now, so its range is empty until something
        // is recorded.
        FStarts.push_back(LogLength());
        position = FTransaction;
    }
    OwnerUser = nullptr;
    Client = nullptr;
    return records;
}

// Reads the log from the reader's transaction to the end, leaves out records not meant for that
// position, and moves the position up to the open transaction. Old copies are passed as pointers
// into the log, so they hold until their records are dropped, as by Rollback or ClearLog.
void TVfcStatefulContainer::CollectNotifications(TVfcNotificationDynArray& notifications, std::int32_t& position,
                                                 std::uint8_t origin)
{
    VFC_ASSERT(position >= 0 && position <= FTransaction);
    for (std::int32_t r = FStarts[static_cast<std::size_t>(position)]; r < LogLength(); ++r) {
        const TChange& c = FLog[static_cast<std::size_t>(r)];
        if (c.VisibleFrom > position || c.State == vfcInstanceUnchanged) continue;
        TVfcNotification n;
        n.Instance = c.Node->Instance();
        n.OldCopy = c.OldCopy.get();
        n.State = c.State;
        n.ChangeLevel = c.Node->Level;
        n.Origin = origin;
        n.Flagged = c.SideEffect;
        notifications.push_back(n);
    }
    position = FTransaction;
}

// Compares the node's present values with those from before its oldest record, so a value changed
// and later changed back does not count. A node created within the log is rated by its creation;
// one without records or without a copy gives 0.
std::uint8_t TVfcStatefulContainer::GetNodeChangeLevel(const TVfcStatefulNode& node) const
{
    if (node.Newest < 0 || !node.Copy) return 0;
    std::int32_t oldest = node.Newest;
    while (FLog[static_cast<std::size_t>(oldest)].Previous >= 0) oldest = FLog[static_cast<std::size_t>(oldest)].Previous;
    const TChange& first = FLog[static_cast<std::size_t>(oldest)];
    if (first.State == vfcInstanceCreated || !first.OldCopy) return node.MetaClass().GetCreationLevel(*node.Copy);
    return node.MetaClass().GetChangeLevel(*node.Copy, *first.OldCopy);
}

// Undoes the records from the start of transaction k on and makes k the open transaction. For each
// node the oldest record in the range is enough, as its old copy holds the values from before the
// range. The order matters: references out, values back, references in, dropped nodes destroyed,
// log cut, levels worked out.
void TVfcStatefulContainer::Rollback(std::int32_t k, TVfcNotificationDynArray* sink)
{
    VFC_ASSERT(k >= 0 && k <= FTransaction);
    const std::int32_t start = FStarts[static_cast<std::size_t>(k)];

    // The oldest record of each node in the range decides what it goes back to.
    std::vector<std::int32_t> firsts;
    std::unordered_set<const TVfcStatefulNode*> seen;
    for (std::int32_t r = start; r < LogLength(); ++r)
        if (seen.insert(FLog[static_cast<std::size_t>(r)].Node).second) firsts.push_back(r);

    // Take every live node's references out; they are entered again from the
    // values each survivor goes back to.
    for (std::int32_t r : firsts) {
        TVfcStatefulNode* node = FLog[static_cast<std::size_t>(r)].Node;
        // Goes by the copy and not by the live fields, since the tree follows the values last
        // synced. A node whose deletion was recorded has its entries out already and no copy to
        // read.
        if (FVault.FindNode(node->Instance()) == node && node->Copy)
            ForEachCopyReference(node->MetaClass(), *node->Copy, [&](TObject* target, const TVfcMetadataAttribute* a) {
                FReferences.Remove({target, node->Instance(), a});
            });
    }

    std::vector<TVfcStatefulNode*> survivors;
    std::vector<std::unique_ptr<TVfcStatefulNode>> dropped;
    // Goes from the latest first record back, so the sink hears of the nodes in the reverse of the
    // order in which they entered the range.
    for (auto it = firsts.rbegin(); it != firsts.rend(); ++it) {
        TChange& first = FLog[static_cast<std::size_t>(*it)];
        TVfcStatefulNode* node = first.Node;
        const bool live = FVault.FindNode(node->Instance()) == node;
        TVfcNotification n;
        n.Instance = node->Instance();
        if (first.State == vfcInstanceCreated) {
            n.State = vfcInstanceDestroyed;
            // The node may be live, or created and deleted within the range; TakeNode finds it in
            // either place.
            dropped.push_back(TakeNode(node));
        } else {
            if (!live) {
                auto owned = FDeleted.find(node);
                VFC_ASSERT(owned != FDeleted.end());
                FVault.AddNode(std::move(owned->second));
                FDeleted.erase(owned);
            }
            node->Copy = std::move(first.OldCopy);
            node->MetaClass().RestoreFromCopy(*node->Copy, node->Instance());
            // Lies before the range, or is -1, because first is the node's oldest record within
            // it.
            node->Newest = first.Previous;
            // A deletion undone here had hidden the node's earlier records, so their visibility is
            // worked out again by the rule of RecordChange. Records in transactions 1 and 3 get 0
            // and 2 back.
            for (std::int32_t p = first.Previous; p >= 0; p = FLog[static_cast<std::size_t>(p)].Previous) {
                TChange& earlier = FLog[static_cast<std::size_t>(p)];
                earlier.VisibleFrom =
                    earlier.Previous < 0 ? 0 : FLog[static_cast<std::size_t>(earlier.Previous)].Transaction + 1;
            }
            survivors.push_back(node);
            // To a listener an instance whose deletion is undone appears anew, while one that was
            // there all along has just changed.
            n.State = live ? vfcInstanceChanged : vfcInstanceCreated;
        }
        if (sink) sink->push_back(n);
    }
    // Waits until every node has been dealt with: Insert asserts that an entry is absent, so the
    // old entries have to be out first.
    for (TVfcStatefulNode* node : survivors)
        ForEachCopyReference(node->MetaClass(), *node->Copy, [&](TObject* target, const TVfcMetadataAttribute* a) {
            FReferences.Insert({target, node->Instance(), a});
        });
    if (!FCreationUndone.empty()) {
        // Goes through a copy of the list, so a handler may add or remove handlers while it runs.
        const std::vector<TCreationUndoneHandler> handlers = FCreationUndone;
        for (auto& node : dropped)
            for (const auto& h : handlers) h(node->Instance());
    }
    for (auto& node : dropped) {
        // Whatever referred to an instance created in the range was made in
        // the range too, and has just been undone.
        VFC_ASSERT(!FReferences.HasReferencesTo(node->Instance()));
        DestroyNode(std::move(node));
    }

    FLog.erase(FLog.begin() + start, FLog.end());
    ++FStamp;
    // Nodes went back to older values without being noted one by one, so the next full validation
    // has to look at everything.
    FTouchedAll = true;
    // Keeps the starts of transactions 0 to k: for k = 2 that is three entries, the last being the
    // place where the log was just cut.
    FStarts.resize(static_cast<std::size_t>(k) + 1);
    FTransaction = k;
    // Follows the log from Newest, so it has to wait until the undone records are gone.
    for (TVfcStatefulNode* node : survivors) node->Level = GetNodeChangeLevel(*node);
    OwnerUser = nullptr;
    Client = nullptr;
}

// Makes the present state the new starting point: no rollback reaches behind it, and positions
// count from 0 again, so a reader's old position no longer fits. Pointers to deleted instances and
// to old copies end here as well.
void TVfcStatefulContainer::ClearLog()
{
    VFC_ASSERT(AtBoundary());
    // Reaches deleted nodes through the log too, so it runs before FDeleted is emptied.
    for (TChange& c : FLog) {
        c.Node->Newest = -1;
        c.Node->Level = 0;
    }
    FLog.clear();
    ++FStamp;
    // Gives a derived container the chance to forget a node for good while its instance still
    // exists.
    for (auto& [node, owned] : FDeleted) NodeDestroyed(*owned);
    FDeleted.clear();
    FTransaction = 0;
    FStarts.assign(1, 0);
    FGarbage.clear();
}

// With all set, goes over the held instances and leaves out those whose messages still stand;
// otherwise it goes over the log alone. Both leave out what the latest close has validated, but
// just while its stamp, tree and client still match.
void TVfcStatefulContainer::ValidateChanges(TVfcMetadataValidationTree& tree, TObject* client, bool all)
{
    // What the latest close validated, when nothing has been recorded, undone
    // or taken in since, would give the same messages again: each change is
    // validated once.
    const bool fresh = FValidated.Stamp == FStamp && FValidated.Tree == &tree && FValidated.Client == client;
    // Records from here on count as validated. When the latest close cannot be relied on, this is
    // the end of the log, and no record does.
    const std::int32_t validatedFrom = fresh ? FValidated.Start : LogLength();
    TVfcMetadataEditorCache editors;
    if (all) {
        // The latest close validated these whole, and those of the changes
        // its rules alone read in part: the others' messages stand unless a
        // rule ties them to something else that changed.
        std::unordered_set<const TVfcStatefulNode*> validated, inPart;
        for (std::int32_t r = validatedFrom; r < LogLength(); ++r) {
            const TVfcStatefulNode* node = FLog[static_cast<std::size_t>(r)].Node;
            (FValidatedInPart.contains(node) ? inPart : validated).insert(node);
        }
        // Instances validated alone keep their messages while neither they
        // nor what their rules look at has changed since the last pass; the
        // others' rules may look at anything, and are asked every time.
        const bool whole = FTouchedAll || FValidatedAll.Tree != &tree || FValidatedAll.Client != client;
        // Remembers the answer per class, as the question goes through the touched classes and is
        // asked again for the touched instances below.
        std::unordered_map<const TVfcMetadataClass*, bool> tied;
        auto classWanted = [&](const TVfcMetadataClass& c) {
            if (whole || !(c.Flags() & vfcMetaClassValidatedAlone)) return true;
            auto [at, added] = tied.try_emplace(&c, false);
            if (added)
                for (const auto& [changed, attributes] : FTouchedClasses)
                    if (c.ValidatedWith(*changed, attributes.get())) {
                        at->second = true;
                        break;
                    }
            return at->second;
        };
        // The nodes are gathered first and validated after the walk, so a rule that brings an
        // instance into the vault does not disturb the iteration.
        std::vector<TVfcStatefulNode*> nodes;
        FVault.EnumerateWantedClasses([&](const TVfcStatefulNode& first) { return classWanted(first.MetaClass()); },
                                      [&](TVfcStatefulNode& n) {
                                          if (!validated.contains(&n)) nodes.push_back(&n);
                                      });
        // Covers touched instances in classes the walk left out. Looking them up needs just the
        // address, so one destroyed in the meantime is passed over.
        if (!whole)
            for (const TObject* instance : FTouched)
                if (TVfcStatefulNode* n = FVault.FindNode(instance))
                    if (!classWanted(n->MetaClass()) && !validated.contains(n) && !inPart.contains(n))
                        nodes.push_back(n);
        for (TVfcStatefulNode* n : nodes) {
            n->MetaClass().ValidateInstance(client, n->Instance(), tree, &editors);
            n->Validated = true;
        }
        FValidatedAll = {&tree, client};
        FTouched.clear();
        FTouchedClasses.clear();
        FTouchedAll = false;
        return;
    }
    for (std::int32_t r = 0; r < validatedFrom; ++r) {
        const TChange& c = FLog[static_cast<std::size_t>(r)];
        // Takes one record per node. A node changed in transactions 1 and 3 has records with 0 and
        // 2; the first is enough, since the validation reads the present values. A node created
        // and deleted within the log has none with 0.
        if (c.VisibleFrom != 0) continue;
        if (c.State == vfcInstanceDestroyed) {
            tree.RemoveInstanceMessages(c.Node->Instance());
        } else {
            c.Node->MetaClass().ValidateInstance(client, c.Node->Instance(), tree, &editors);
            c.Node->Validated = true;
        }
    }
}

TVfcInstanceDynArray TVfcStatefulContainer::Collect(const ClassInfo& cls)
{
    TVfcInstanceDynArray items;
    FVault.AppendInstances(cls, items);
    return items;
}

TVfcInstanceDynArray TVfcStatefulContainer::CollectReferencing(TObject* target, const ClassInfo& cls)
{
    TVfcInstanceDynArray items;
    if (!target) return items;
    // A target's entries come by source, so a source met again is adjacent.
    FReferences.ForEachReferenceTo(target, [&](const TVfcReferenceTree::TEntry& entry) {
        TObject* source = entry.Reference.Source;
        // A source naming the target through two attributes has two neighbouring entries, and
        // comparing with the last item adds it once.
        if ((items.empty() || items.back() != source) && source->InheritsFrom(cls) && FVault.FindNode(source))
            items.push_back(source);
    });
    return items;
}

std::unique_ptr<TVfcObjectEnumerationClass> TVfcStatefulContainer::Enumerate(const TVfcEnumerationParameters& parameters)
{
    // No class given means everything, since every instance descends from TObject.
    const ClassInfo* cls = parameters.InstanceClass ? parameters.InstanceClass : &TObject::StaticClassInfo();
    return TVfcObjectEnumerationClass::CreateFromArray(Collect(*cls), parameters);
}

// Loads an instance without a log record, so a rollback does not take it out again. As in
// RecordCreation, the class is looked up before ownership passes, and the node is in the vault
// before the sync so that circular references end.
TVfcStatefulNode& TVfcStatefulContainer::FindOrCreateNodeQuiet(TObject* instance, bool& created)
{
    created = false;
    if (TVfcStatefulNode* node = FVault.FindNode(instance)) return *node;
    FCatalogue->GetMetadata(instance);
    TVfcStatefulNode& node = AddNewNode(std::unique_ptr<TObject>(instance));
    node.MetaClass().SyncCopy(instance, *node.Copy,
                              TVfcInstanceMapper::Bind<&TVfcStatefulContainer::HoldReferencedQuiet>(this));
    FReferences.AddReferences(instance, node.MetaClass());
    created = true;
    return node;
}

// ---------------------------------------------------------------------------

TVfcStatefulNode& TVfcStatefulContainerMaster::FindOrCreateNodeQuiet(TObject* instance, bool& created)
{
    TVfcStatefulNode& node = TVfcStatefulContainer::FindOrCreateNodeQuiet(instance, created);
    if (created && OnLoaded) OnLoaded(node);
    return node;
}

void TVfcStatefulContainerMaster::BeforeDelete(std::span<TObject* const> instances)
{
    if (OnDeleting) OnDeleting(instances);
}

// ---------------------------------------------------------------------------

TVfcStatefulContainerSlave::TVfcStatefulContainerSlave(TVfcStatefulContainerMaster& master)
    : TVfcStatefulContainer(master.Catalogue()), FMaster(&master)
{
}

TVfcStatefulContainerSlave::~TVfcStatefulContainerSlave() = default;

// Answers the slave's copy of a master instance and makes it if need be; null stays null. It also
// serves as the mapper while values are copied, so what an instance refers to is copied along with
// it.
TObject* TVfcStatefulContainerSlave::GetCopy(TObject* masterInstance)
{
    if (!masterInstance) return nullptr;
    bool created = false;
    return FindOrCreateNodeQuiet(masterInstance, created).Instance();
}

namespace {

// Every node of a slave is made by its MakeNode.
TVfcStatefulIsolatedNode& AsIsolated(TVfcStatefulNode& node) { return static_cast<TVfcStatefulIsolatedNode&>(node); }
const TVfcStatefulIsolatedNode& AsIsolated(const TVfcStatefulNode& node)
{
    return static_cast<const TVfcStatefulIsolatedNode&>(node);
}

} // namespace

std::unique_ptr<TVfcStatefulNode> TVfcStatefulContainerSlave::MakeNode(std::unique_ptr<TObject> instance,
                                                                       TVfcMetadataClass& metaClass)
{
    return std::make_unique<TVfcStatefulIsolatedNode>(std::move(instance), metaClass);
}

// Looks among the deleted copies too, because their tie to the master lasts until the log is
// cleared. An instance created in the slave has no master until it is merged, and the answer is
// null.
TObject* TVfcStatefulContainerSlave::GetMasterInstance(TObject* copy) const
{
    if (const TVfcStatefulNode* node = FVault.FindNode(copy)) return AsIsolated(*node).MasterInstance;
    for (const auto& [node, owned] : FDeleted)
        if (node->Instance() == copy) return AsIsolated(*node).MasterInstance;
    return nullptr;
}

TVfcStatefulNode& TVfcStatefulContainerSlave::FindOrCreateNodeQuiet(TObject* masterInstance, bool& created)
{
    created = false;
    // A copy whose deletion is recorded is still found here, so asking for its master again does
    // not bring a second copy to life.
    if (auto it = FByMaster.find(masterInstance); it != FByMaster.end()) return *it->second;
    // Fails the assertion if the master does not hold the instance, so a slave copies nothing its
    // master does not know.
    TVfcStatefulNode& masterNode = FMaster->GetNode(masterInstance);
    std::unique_ptr<TObject> blank(masterInstance->GetClassInfo().CreateInstance());
    // An isolated copy is a real object of the class, so the class must be
    // default-constructible.
    VFC_ASSERT_MSG(blank, masterInstance->ClassName());
    TVfcStatefulNode& node = AddNewNode(std::move(blank));
    AsIsolated(node).MasterInstance = masterInstance;
    // Entered before the values are copied. When A refers to B and B back to A, copying B finds
    // A's copy here, and the recursion ends.
    FByMaster.emplace(masterInstance, &node);
    const TVfcMetadataClass& metaClass = node.MetaClass();
    metaClass.CopyInstanceValues(masterInstance, node.Instance(),
                                 TVfcInstanceMapper::Bind<&TVfcStatefulContainerSlave::GetCopy>(this));
    // Needs no mapper: the references in the copied values already lead to copies in this
    // container.
    metaClass.SyncCopy(node.Instance(), *node.Copy);
    FReferences.AddReferences(node.Instance(), metaClass);
    node.Owner = masterNode.Owner ? static_cast<TVfcUser*>(GetCopy(masterNode.Owner)) : nullptr;
    created = true;
    return node;
}

void TVfcStatefulContainerSlave::NodeDestroyed(TVfcStatefulNode& node)
{
    // Counts a master instance that has lost its copy, which tells Collect that a class copied in
    // full before may have gaps.
    if (AsIsolated(node).MasterInstance && FByMaster.erase(AsIsolated(node).MasterInstance)) ++FDropped;
}

TVfcInstanceDynArray TVfcStatefulContainerSlave::Collect(const ClassInfo& cls)
{
    auto copied = FCopied.find(&cls);
    // The class is copied in again when the master has gained an instance or a copy has been
    // dropped since the last time. With neither, the copies already here are complete and the
    // master is not asked.
    if (copied == FCopied.end() || copied->second.Additions != FMaster->Additions() ||
        copied->second.Dropped != FDropped) {
        for (TObject* m : FMaster->Collect(cls))
            if (!FByMaster.contains(m)) GetCopy(m);
        FCopied[&cls] = {FMaster->Additions(), FDropped};
    }
    return TVfcStatefulContainer::Collect(cls);
}

TVfcInstanceDynArray TVfcStatefulContainerSlave::CollectReferencing(TObject* target, const ClassInfo& cls)
{
    // What refers to the target's master is copied in first, as Collect
    // copies the class.
    if (TObject* m = GetMasterInstance(target)) {
        TObject* const masters[] = {m};
        TVfcInstanceDynArray sources;
        FMaster->References().GetReferencingInstances(masters, sources);
        for (TObject* source : sources)
            if (source->InheritsFrom(cls) && !FByMaster.contains(source)) GetCopy(source);
    }
    return TVfcStatefulContainer::CollectReferencing(target, cls);
}

// Runs for each batch of the removal plan before its references are collected, so what is copied
// in here still counts for that batch. Copies without a master have nobody in the master referring
// to them.
void TVfcStatefulContainerSlave::BeforeDelete(std::span<TObject* const> copies)
{
    TVfcInstanceDynArray masters;
    for (TObject* copy : copies)
        if (TObject* m = GetMasterInstance(copy)) masters.push_back(m);
    if (masters.empty()) return;
    if (FMaster->OnDeleting) FMaster->OnDeleting(masters);
    // Copy in whatever refers to them in the master, so the slave's plan
    // sees those references too.
    TVfcInstanceDynArray sources;
    FMaster->References().GetReferencingInstances(masters, sources);
    for (TObject* source : sources) GetCopy(source);
}

// Brings the copies in line with what changed in the master and answers the same notifications in
// terms of the copies. A copy that was deleted here, or that has changes of its own not yet
// merged, is a conflict, and the result is then empty.
TVfcNotificationDynArray TVfcStatefulContainerSlave::ApplyMasterNotifications(
    const TVfcNotificationDynArray& notifications, bool& conflict, bool ownChangesMerged)
{
    conflict = false;
    TVfcNotificationDynArray result;
    if (!notifications.empty()) ++FStamp;
    // The end of the run of deletions already let go of their references.
    std::size_t planned = 0;
    for (std::size_t at = 0; at < notifications.size(); ++at) {
        const TVfcNotification& n = notifications[at];
        TVfcNotification out = n;
        // The master's old copy refers to master instances, so it is not passed on; a changed copy
        // gets one of its own below.
        out.OldCopy = nullptr;
        auto it = FByMaster.find(n.Instance);
        switch (n.State) {
        case vfcInstanceCreated:
            out.Instance = GetCopy(n.Instance);
            break;
        case vfcInstanceChanged: {
            // An instance not copied so far is copied with its present values, so there is no
            // earlier state to compare with or report.
            if (it == FByMaster.end()) {
                out.Instance = GetCopy(n.Instance);
                break;
            }
            TVfcStatefulNode& node = *it->second;
            if (FVault.FindNode(node.Instance()) != &node || (node.Newest >= 0 && !ownChangesMerged)) {
                conflict = true;
                return {};
            }
            const TVfcMetadataClass& metaClass = node.MetaClass();
            auto before = std::make_unique<TVfcInstanceCopy>(*node.Copy);
            metaClass.CopyInstanceValues(n.Instance, node.Instance(),
                                         TVfcInstanceMapper::Bind<&TVfcStatefulContainerSlave::GetCopy>(this));
            out.ChangeLevel = metaClass.SyncCopy(node.Instance(), *node.Copy);
            if (out.ChangeLevel) Touched(node, before.get());
            FReferences.UpdateReferences(node.Instance(), *before, metaClass);
            out.Instance = node.Instance();
            out.OldCopy = before.get();
            // The notification points to this copy, so it is handed on to be kept and does not end
            // with the block.
            Garbage(std::move(before));
            break;
        }
        case vfcInstanceDestroyed: {
            // It was never copied here, so nobody using this slave needs to hear of it.
            if (it == FByMaster.end()) continue;
            TVfcStatefulNode& node = *it->second;
            // With deletions at 3, 4 and 5, the plan made at 3 covers the whole run and sets
            // planned to 6, so 4 and 5 go straight to removing their nodes.
            if (at >= planned) {
                // A run of deletions is one deletion in the master (an
                // object and what went along with it): its copies go
                // together, so one referring to another in the run holds
                // nothing back, whatever the order of the run.
                TVfcReferenceRemovalPlan plan(FReferences, *FCatalogue, false);
                for (planned = at; planned < notifications.size(); ++planned) {
                    const TVfcNotification& gone = notifications[planned];
                    if (gone.State != vfcInstanceDestroyed) break;
                    auto copy = FByMaster.find(gone.Instance);
                    if (copy == FByMaster.end()) continue;
                    TVfcStatefulNode& goneNode = *copy->second;
                    if (FVault.FindNode(goneNode.Instance()) != &goneNode ||
                        (goneNode.Newest >= 0 && !ownChangesMerged)) {
                        conflict = true;
                        return {};
                    }
                    plan.Add(goneNode.Instance());
                }
                plan.Process();
                TVfcInstanceDynArray changed, toDelete;
                TVfcReferenceDynArray forbidding;
                if (!plan.Evaluate(changed, toDelete, forbidding)) {
                    conflict = true;
                    return {};
                }
            }
            // Taken before the node is destroyed; the instance itself passes to Garbage, so the
            // pointer in the result can still be used.
            out.Instance = node.Instance();
            DestroyNode(FVault.ExtractNode(node.Instance()));
            break;
        }
        default:
            continue;
        }
        result.push_back(out);
    }
    return result;
}

// Whether a node's changes since the log began were all made by deletions
// elsewhere (references cleared), which the master's own deletions make
// again. The first record stands for the node in a merge; a later change of
// the node's own, in another transaction, must still reach the master.
bool TVfcStatefulContainerSlave::OnlySideEffects(const TChange& first) const
{
    for (std::int32_t r = first.Node->Newest; r >= 0; r = FLog[static_cast<std::size_t>(r)].Previous) {
        const TChange& c = FLog[static_cast<std::size_t>(r)];
        if (!c.SideEffect) return false;
        if (&c == &first) break;
    }
    return true;
}

// Replays the slave's log on the master as one open transaction: new and changed instances are
// stored first, then the deletions are made together. The master must start with an empty log at
// index 0, so that on failure Rollback(0) undoes this merge and nothing else. The copies are tied
// to their new master instances once everything has succeeded.
void TVfcStatefulContainerSlave::Merge()
{
    VFC_ASSERT(FMaster->LogLength() == 0 && FMaster->TransactionIndex() == 0);
    VFC_ASSERT(AtBoundary());
    // Blank master instances for the copies created in the slave; each is
    // handed to the master when it is stored there.
    // (The map keeps the pointer; ownership leaves `fresh` when the master takes the instance.)
    std::unordered_map<TObject*, std::unique_ptr<TObject>> fresh;
    std::unordered_map<TObject*, TObject*> freshOf;
    // The blanks are all made before any values are copied, since a new instance may refer to one
    // that comes later in the log.
    for (const TChange& c : FLog)
        if (c.VisibleFrom == 0 && c.State == vfcInstanceCreated) {
            std::unique_ptr<TObject> blank(c.Node->Instance()->GetClassInfo().CreateInstance());
            VFC_ASSERT_MSG(blank, c.Node->Instance()->ClassName());
            freshOf.emplace(c.Node->Instance(), blank.get());
            fresh.emplace(c.Node->Instance(), std::move(blank));
        }
    auto masterOf = [&](TObject* copy) -> TObject* {
        if (!copy) return nullptr;
        if (auto it = freshOf.find(copy); it != freshOf.end()) return it->second;
        if (auto* n = FVault.FindNode(copy); n && AsIsolated(*n).MasterInstance) return AsIsolated(*n).MasterInstance;
        TObject* m = GetMasterInstance(copy);
        VFC_ASSERT(m);
        return m;
    };
    // Has to stay in scope as long as the mapper is used, as the mapper holds its address.
    std::function<TObject*(TObject*)> mapOne = masterOf;
    const auto mapper = TVfcInstanceMapper::WithData<&CallMapper>(&mapOne);

    std::vector<std::pair<TVfcStatefulNode*, TObject*>> made;
    try {
        TVfcInstanceDynArray toDelete;
        for (const TChange& c : FLog) {
            // Leaves one record for each node that matters to the master. Changed in transaction 1
            // and deleted in 3, just the deletion has 0; created in 1 and deleted in 3, neither
            // has, and the master never hears of it.
            if (c.VisibleFrom != 0) continue;
            TObject* copy = c.Node->Instance();
            const TVfcMetadataClass& metaClass = c.Node->MetaClass();
            if (c.State == vfcInstanceCreated) {
                TObject* m = freshOf.at(copy);
                metaClass.CopyInstanceValues(copy, m, mapper);
                FMaster->Store(m);
                // Storing made the master the owner, so the blank is let go here to avoid deleting
                // it twice.
                fresh.at(copy).release();
                FMaster->SetInstanceOwner(m, static_cast<TVfcUser*>(masterOf(c.Node->Owner)));
                made.emplace_back(c.Node, m);
            } else if (c.State == vfcInstanceChanged && !OnlySideEffects(c)) {
                TObject* m = AsIsolated(*c.Node).MasterInstance;
                VFC_ASSERT(m);
                metaClass.CopyInstanceValues(copy, m, mapper);
                FMaster->Store(m);
            } else if (c.State == vfcInstanceDestroyed && !c.SideEffect) {
                if (AsIsolated(*c.Node).MasterInstance) toDelete.push_back(AsIsolated(*c.Node).MasterInstance);
            }
        }
        if (!toDelete.empty()) {
            TVfcInstanceDynArray deleted;
            // Done after the changes are stored, so a reference the slave has moved elsewhere no
            // longer holds a deletion back, and in one call, so the instances do not hold each
            // other back.
            FMaster->DeleteInstances(toDelete, true, deleted);
        }
    } catch (...) {
        // Storing one new instance also takes in new ones it refers to, before their own turn has
        // released them here. The rollback disposes of what the master holds, so these must be let
        // go first, while Contains can still tell which they are.
        for (auto& [copy, blank] : fresh)
            if (blank && FMaster->Contains(blank.get())) static_cast<void>(blank.release());
        FMaster->Rollback(0);
        throw;
    }
    // From now on the copies made here stand for the new master instances.
    for (auto [node, m] : made) {
        AsIsolated(*node).MasterInstance = m;
        FByMaster.emplace(m, node);
    }
}

} // namespace Vek
