/*
 * Supplies the default value, the validation, and the conversion between stored and shown form for
 * values being edited: texts, date-times, durations, choices from a list and integer ranges. An
 * editor may be tied to a client container and an instance; it then detaches when that instance is
 * destroyed and can refresh when it changes. Changes reach listeners through NotifyModify, which
 * BeginUpdate and EndUpdate hold back and merge. Lookups keep their choices in a tree keyed by a
 * 64-bit value. A lookup filled from a container during a validation pass puts off listing until
 * its choices are read, and meanwhile tests membership against lists shared by the pass.
 */
#include "Frameworks/Core/Containers/Editors.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Frameworks/Core/Containers/LookupPass.h"

namespace Vek {

namespace {

std::string FormatInt(const char* pattern, std::int32_t value)
{
    std::string text = pattern;
    std::size_t at = text.find("%d");
    // Replaces the first %d; a pattern without one is returned as it is.
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    return text;
}

// Patterns stay compiled for the life of the process; a program has a handful
// of masks. Editors are made on any thread that owns a client, so the cache
// is locked.
std::shared_ptr<const std::regex> CompiledMask(const std::string& mask)
{
    // The lock is not held while a pattern compiles, so a slow mask does not hold up other
    // threads. Two threads may then compile the same mask; emplace keeps the first result and both
    // callers receive that one.
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const std::regex>, std::less<>> compiled;
    {
        std::lock_guard guard(lock);
        if (auto it = compiled.find(mask); it != compiled.end()) return it->second;
    }
    std::shared_ptr<const std::regex> regex;
    try {
        regex = std::make_shared<const std::regex>(mask, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        throw Exception("Invalid mask \"" + mask + "\": " + e.what());
    }
    std::lock_guard guard(lock);
    return compiled.emplace(mask, std::move(regex)).first->second;
}

std::string FormatText(const char* pattern, const std::string& value)
{
    // The place is found before the value goes in, so a %s inside the value itself is not
    // expanded.
    std::string text = pattern;
    std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// Whether a value compared against a bound (relation = value <=> bound)
// satisfies it; an unknown bound type never does.
bool LowerBoundHolds(std::uint8_t type, int relation)
{
    switch (type) {
    case vfcBoundNone: return true;
    case vfcBoundExclusive: return relation > 0;
    case vfcBoundInclusive: return relation >= 0;
    default: return false;
    }
}

bool UpperBoundHolds(std::uint8_t type, int relation)
{
    switch (type) {
    case vfcBoundNone: return true;
    case vfcBoundExclusive: return relation < 0;
    case vfcBoundInclusive: return relation <= 0;
    default: return false;
    }
}

double LocalNow()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Days from 1899-12-30 to the local calendar date, plus the time of day.
    sys_days day = sys_days(year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday);
    double days = double((day - sys_days(year{1899} / December / 30)).count());
    // std::tm stops at whole seconds, so the milliseconds come from the clock value itself.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + double(ms) / 1000.0;
    // Whole part is the day, fraction the time of day: 1 January 1900 at 06:00 is 2 + 21600 /
    // 86400 = 2.25.
    return days + seconds / 86400.0;
}

double DateTimeOf(const TVfcDataContainer& value)
{
    // An empty value counts as 0.0 and is then checked against the bounds like any other number.
    if (value.IsEmpty()) return 0.0;
    if (value.Kind == vfcKindDateTime || value.Kind == vfcKindDouble) return std::get<double>(value.Value);
    return value.ToVariant().AsDouble();
}

int CompareDateTimes(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Date-times are counted in days, and a day has 86,400,000 milliseconds. This is the smallest step
// taken away from an exclusive bound.
const double OneMillisecond = 1.0 / 86400000.0;

// Durations one unit step above or below a bound. A count at the end of the
// 16-bit range moves to the next coarser unit (rounded away from the bound)
// instead of wrapping round to the other end.
TVfcDuration StepAbove(TVfcDuration d)
{
    if (d.Count < 0xFFFF) return TVfcDuration::Create(std::uint16_t(d.Count + 1), d.Units);
    // factor[u] tells how many of unit u make one of the next unit. For a factor of 60, 65535
    // becomes (65536 + 59) / 60 = 1093, and 1093 x 60 = 65580 does lie above the bound.
    static const std::uint32_t factor[] = {1000, 1000, 60, 60, 24};
    auto u = static_cast<unsigned>(d.Units);
    if (u >= 5) return d;  // nothing lies above 65535 days
    std::uint32_t next = (0x10000u + factor[u] - 1) / factor[u];
    return TVfcDuration::Create(std::uint16_t(next), TVfcDurationUnits(u + 1));
}

TVfcDuration StepBelow(TVfcDuration d)
{
    if (d.Count == 0) return d;  // nothing lies below zero
    return TVfcDuration::Create(std::uint16_t(d.Count - 1), d.Units);
}

} // namespace

// ---------------------------------------------------------------- base

TVfcEditor::TVfcEditor(TObject* client, TObject* instance, bool watchChanges)
    : FClient(client), FInstance(instance)
{
    FModifyHandlers.reserve(4);
    // Without both a client and an instance there is nothing to watch; the editor still validates
    // and converts values.
    if (!FClient || !FInstance) return;
    FInfo = TVfcContainerInfoRepository::GetInfoByContainerClass(&FClient->GetClassInfo());
    // Returning here leaves both subscription ids at their initial state, and Detach unsubscribes
    // just those with a nonzero id.
    if (!FInfo || !FInfo->Subscribe || !FInfo->Unsubscribe || TVfcSubscriptionFreeScope::Active()) return;
    // Origins 0 and 1: the client's own changes and those passed on through the storage.
    FInfo->Subscribe(FClient,
                     TVfcSubscriptionParameters::Create(FInstance, &FInstance->GetClassInfo(), vfcInstanceDestroyed, 3,
                                                        false, nullptr,
                                                        TVfcNotificationHandler::Bind<&TVfcEditor::OnInstanceDestroyed>(this)),
                     FDestroyedSubscription);
    // Watching for destruction does not depend on this flag, because the editor holds a bare
    // pointer to the instance and must let go of it in time. Watching for changes is optional.
    if (watchChanges)
        FInfo->Subscribe(FClient,
                         TVfcSubscriptionParameters::Create(FInstance, &FInstance->GetClassInfo(), vfcInstanceChanged, 3,
                                                            false, nullptr,
                                                            TVfcNotificationHandler::Bind<&TVfcEditor::OnInstanceChanged>(this)),
                         FChangedSubscription);
}

// Derived parts are already gone when this runs, so their own overrides cannot be reached from
// here. A derived class that has something to release must call its Detach from its own
// destructor, as the lookups and the integer line do.
TVfcEditor::~TVfcEditor() { TVfcEditor::Detach(); }

// May run several times, as each destructor in the hierarchy calls its own version and that ends
// here. The first run clears FInfo, which turns the later ones into no-ops. Unsubscribing has to
// come before the pointers are cleared, since it needs both FInfo and FClient.
void TVfcEditor::Detach()
{
    if (FInfo && FInfo->Subscribe && FInfo->Unsubscribe) {
        if (FChangedSubscription.Id != 0) FInfo->Unsubscribe(FClient, FChangedSubscription);
        if (FDestroyedSubscription.Id != 0) FInfo->Unsubscribe(FClient, FDestroyedSubscription);
    }
    FChangedSubscription = TVfcSubscription();
    FDestroyedSubscription = TVfcSubscription();
    FInfo = nullptr;
    FClient = nullptr;
    FInstance = nullptr;
}

void TVfcEditor::Refresh(TObject*) {}

// The base editor knows no default: it resets the value and answers false.
bool TVfcEditor::GetDefaultValue(TVfcDataContainer& value)
{
    value.Init();
    return false;
}

bool TVfcEditor::GetDisplayValue(const TVfcDataContainer& stored, TVfcDataContainer& shown)
{
    shown = stored;
    return true;
}

bool TVfcEditor::ParseDisplayValue(const TVfcDataContainer& shown, const TVfcDataAccessor*, TVfcDataContainer& stored)
{
    stored = shown;
    return true;
}

void TVfcEditor::Validate(const TVfcDataContainer&, std::string& error) { error.clear(); }

void TVfcEditor::ValidateFor(TObject* instance, const TVfcDataContainer& value, std::string& error)
{
    VFC_ASSERT(CanValidateFor(instance));
    Validate(value, error);
}

// Called through the usual dispatch, so a lookup or an integer line also drops its items at this
// point.
void TVfcEditor::OnInstanceDestroyed(TObject*, const TVfcNotification&) { Detach(); }

void TVfcEditor::OnInstanceChanged(TObject*, const TVfcNotification& notification)
{
    Refresh(notification.OldCopy);
}

void TVfcEditor::AddModifyHandler(TVfcEditorModifyEvent handler) { FModifyHandlers.push_back(handler); }

void TVfcEditor::RemoveModifyHandler(TVfcEditorModifyEvent handler)
{
    // Erases every equal entry, so a handler added twice is gone after one call.
    std::erase(FModifyHandlers, handler);
}

// Closes one BeginUpdate. Calls may nest, and just the outermost one notifies, once, however many
// changes were reported in between. A call without a matching begin fails the assertion.
void TVfcEditor::EndUpdate()
{
    VFC_ASSERT(FUpdateCount > 0);
    if (--FUpdateCount == 0 && FModifyPending) NotifyModify();
}

void TVfcEditor::NotifyModify()
{
    // Inside an update this only records that something changed. Outside, it clears the mark
    // before the handlers run, so a change made by a handler is reported by its own call.
    FModifyPending = FUpdateCount != 0;
    if (FUpdateCount != 0) return;
    // The walk covers the handlers present when it starts; a handler may add
    // or remove handlers without upsetting it.
    const std::vector<TVfcEditorModifyEvent> handlers = FModifyHandlers;
    for (const TVfcEditorModifyEvent& handler : handlers) handler(this);
}


// ---------------------------------------------------------------- texts

TVfcEditorString::TVfcEditorString(std::uint8_t emptyness, TObject* client, TObject* instance, bool watchChanges)
    : TVfcEditor(client, instance, watchChanges), Emptyness(emptyness)
{
}

bool TVfcEditorString::GetDefaultValue(TVfcDataContainer& value)
{
    // The value is set to an empty text in either case. The answer is false when Emptyness is 1,
    // because Validate would refuse that same text.
    value = TVfcDataAccessorString::FromValue(std::string());
    return Emptyness != 1;
}

void TVfcEditorString::Validate(const TVfcDataContainer& value, std::string& error)
{
    error.clear();
    if (Emptyness == 1 && value.ToText(vfcTextDisplay).empty()) error = SVfcEditorValueEmpty;
}

TVfcEditorStringExtended::TVfcEditorStringExtended(std::uint8_t emptyness, std::uint8_t stringType,
                                                   std::int32_t maxLength, TObject* client, TObject* instance,
                                                   bool watchChanges)
    : TVfcEditorString(emptyness, client, instance, watchChanges), StringType(stringType), MaxLength(maxLength)
{
}

void TVfcEditorStringExtended::Validate(const TVfcDataContainer& value, std::string& error)
{
    // The two errors cannot collide: an empty text has length 0, which does not exceed a limit of
    // 1 or more. A MaxLength below 1 means no limit.
    TVfcEditorString::Validate(value, error);
    if (MaxLength >= 1 &&
        TVfcDataAccessorString::Utf16Length(value.ToText(vfcTextDisplay)) > static_cast<std::size_t>(MaxLength))
        error = FormatInt(SVfcEditorValueTooLong, MaxLength);
}

// The regex is built from FMask because the parameter has been moved from by then, so FMask must
// be initialised before FRegex. A malformed mask throws from CompiledMask, and no editor is
// created.
TVfcEditorStringMasked::TVfcEditorStringMasked(std::string mask, std::uint8_t emptyness, std::uint8_t echoMode,
                                               TObject* client, TObject* instance, bool watchChanges)
    : TVfcEditorString(emptyness, client, instance, watchChanges), EchoMode(echoMode), FMask(std::move(mask)),
      FRegex(CompiledMask(FMask))
{
}

bool TVfcEditorStringMasked::MatchesMask(const std::string& text) const
{
    // The whole text has to match, not a part of it: the mask [0-9]+ takes 12 but refuses 12a. An
    // empty mask accepts everything.
    return FMask.empty() || std::regex_match(text, *FRegex);
}

// ---------------------------------------------------------------- date-time

double (*TVfcEditorDateTime::NowFunction)() = &LocalNow;

bool TVfcEditorDateTime::IsRestricted() const
{
    return MinBoundType != vfcBoundNone || MaxBoundType != vfcBoundNone;
}

bool TVfcEditorDateTime::GetDefaultValue(TVfcDataContainer& value)
{
    // A lower bound decides the default by itself; the clock is asked when there is none. For
    // dates, an exclusive lower bound of 10.5 gives 10 + 1 = 11, the first whole day past it.
    const bool dateOnly = DateTimeType == 1;
    double result;
    if (MinBoundType == vfcBoundInclusive) {
        result = dateOnly ? std::trunc(MinValue) : MinValue;
    } else if (MinBoundType == vfcBoundExclusive) {
        result = dateOnly ? std::trunc(MinValue) + 1 : MinValue + OneMillisecond;
    } else {
        // The current time is pulled back when it breaks the upper bound. For a date-only editor
        // on day 45000 with an exclusive maximum of 45000, the result is 44999. Going through
        // NowFunction lets the clock be replaced.
        double now = NowFunction();
        result = dateOnly ? std::trunc(now) : now;
        if (MaxBoundType == vfcBoundInclusive && result > MaxValue)
            result = dateOnly ? std::trunc(MaxValue) : MaxValue;
        else if (MaxBoundType == vfcBoundExclusive && result >= MaxValue)
            result = dateOnly ? std::trunc(MaxValue) - 1 : MaxValue - OneMillisecond;
    }
    value = TVfcDataAccessorDateTime::FromValue(result);
    return true;
}

void TVfcEditorDateTime::Validate(const TVfcDataContainer& value, std::string& error)
{
    error.clear();
    double v = DateTimeOf(value);
    if (!LowerBoundHolds(MinBoundType, CompareDateTimes(v, MinValue)) ||
        !UpperBoundHolds(MaxBoundType, CompareDateTimes(v, MaxValue)))
        error = SVfcEditorValueOutOfBounds;
}

// ---------------------------------------------------------------- duration

TVfcEditorDuration::TVfcEditorDuration(std::uint8_t minBoundType, TVfcDuration minValue, std::uint8_t maxBoundType,
                                       TVfcDuration maxValue, TObject* client, TObject* instance, bool watchChanges)
    : TVfcEditor(client, instance, watchChanges),
      FMinBoundType(minBoundType),
      FMinValue(minValue),
      FMaxBoundType(maxBoundType),
      FMaxValue(maxValue)
{
}

void TVfcEditorDuration::SetBounds(std::uint8_t minBoundType, TVfcDuration minValue, std::uint8_t maxBoundType,
                                   TVfcDuration maxValue)
{
    // Setting bounds that compare equal to the present ones tells nobody, so listeners run just
    // for a real change.
    if (minBoundType == FMinBoundType && maxBoundType == FMaxBoundType &&
        TVfcDuration::Compare(minValue, FMinValue) == 0 && TVfcDuration::Compare(maxValue, FMaxValue) == 0)
        return;
    FMinBoundType = minBoundType;
    FMinValue = minValue;
    FMaxBoundType = maxBoundType;
    FMaxValue = maxValue;
    NotifyModify();
}

bool TVfcEditorDuration::IsRestricted() const
{
    return FMinBoundType != vfcBoundNone || FMaxBoundType != vfcBoundNone;
}

bool TVfcEditorDuration::GetDefaultValue(TVfcDataContainer& value)
{
    TVfcDuration result;
    // As with date-times, a lower bound decides alone. Without one the default is zero seconds,
    // lowered to the upper bound when even zero would break it.
    if (FMinBoundType == vfcBoundInclusive) {
        result = FMinValue;
    } else if (FMinBoundType == vfcBoundExclusive) {
        result = StepAbove(FMinValue);
    } else {
        result = TVfcDuration::Create(0, TVfcDurationUnits::Seconds);
        if (FMaxBoundType == vfcBoundInclusive && TVfcDuration::Compare(result, FMaxValue) > 0)
            result = FMaxValue;
        else if (FMaxBoundType == vfcBoundExclusive && TVfcDuration::Compare(result, FMaxValue) >= 0)
            result = StepBelow(FMaxValue);
    }
    value = TVfcDataAccessorDuration::FromValue(result);
    return true;
}

void TVfcEditorDuration::Validate(const TVfcDataContainer& value, std::string& error)
{
    error.clear();
    // An empty value is checked as a default-constructed duration.
    TVfcDuration v = value.IsEmpty() ? TVfcDuration() : TVfcDataAccessorDuration::GetValue(value);
    if (!LowerBoundHolds(FMinBoundType, TVfcDuration::Compare(v, FMinValue)) ||
        !UpperBoundHolds(FMaxBoundType, TVfcDuration::Compare(v, FMaxValue))) {
        error = SVfcEditorValueOutOfBounds;
        return;
    }
    // Value and step are both turned into microseconds, so they may be given in different units.
    // With a step of 15 seconds, 45 seconds passes, while 40 seconds leaves a remainder of 10
    // seconds and is refused. A step of zero switches the check off.
    const std::int64_t step = FStep.ToInt64(TVfcDurationUnits::Microseconds);
    if (step > 0 && v.ToInt64(TVfcDurationUnits::Microseconds) % step != 0)
        error = std::string(SVfcEditorDurationNotWholeSteps) + FStep.ToString();
}

// ---------------------------------------------------------------- lookup

TVfcEditorLookupItems::~TVfcEditorLookupItems() { Clear(); }

int TVfcEditorLookupItems::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    // The key must point to a 64-bit unsigned number. The two are compared rather than subtracted,
    // because a 64-bit difference would not fit the int result.
    std::uint64_t k = *static_cast<const std::uint64_t*>(key);
    std::uint64_t v = static_cast<const TVfcEditorLookupItem*>(node)->Value;
    return k < v ? -1 : (k > v ? 1 : 0);
}

std::unique_ptr<TVfcAvlTreeNode> TVfcEditorLookupItems::CreateNode(TVfcAvlKey key, const void*)
{
    // Just the value is known at this point. AddItem fills in the text, the order and the owning
    // lookup when it is told that the node was created.
    auto item = std::make_unique<TVfcEditorLookupItem>();
    item->Value = *static_cast<const std::uint64_t*>(key);
    return item;
}

// Tells the owning lookup while the item is still intact, so that handlers can read it, and then
// lets the base finish. The tree's destructor clears the nodes itself, because a base destructor
// could no longer reach this override.
int TVfcEditorLookupItems::DisposeNode(TVfcAvlTreeNode* node, const void* data, bool& removeNode)
{
    auto* item = static_cast<TVfcEditorLookupItem*>(node);
    if (item->Lookup) item->Lookup->TellItem(item, vfcInstanceDestroyed);
    return TVfcAvlTree::DisposeNode(node, data, removeNode);
}

// ---------------------------------------------------------------- lookups of a validation pass

class TVfcLookupPassLists {
public:
    // Whether the container lists the instance among those of the class.
    bool Lists(TVfcContainerInfo* info, TObject* container, const ClassInfo* cls, const TObject* instance)
    {
        // One container may be asked about several classes, so both form the key. The first
        // question for a pair enumerates the container once; later ones are answered from that
        // set, which is not updated afterwards.
        const auto key = std::make_pair(static_cast<const TObject*>(container), cls);
        auto it = FLists.find(key);
        if (it == FLists.end()) {
            std::unordered_set<const TObject*> listed;
            auto e = info->Enumerate(container, TVfcEnumerationParameters::Create(container, cls));
            while (e && e->MoveNext()) listed.insert(e->Current());
            it = FLists.emplace(key, std::move(listed)).first;
        }
        return it->second.contains(instance);
    }

private:
    // The addresses serve as keys for comparison and are not followed through this map.
    std::map<std::pair<const TObject*, const ClassInfo*>, std::unordered_set<const TObject*>> FLists;
};

std::shared_ptr<TVfcLookupPassLists> VfcNewLookupPassLists() { return std::make_shared<TVfcLookupPassLists>(); }

namespace {

// The passes running on this thread, innermost last, so a nested pass hides the outer one until it
// is left. The pointers are borrowed: the lists must live until the matching leave call.
thread_local std::vector<TVfcLookupPassLists*> tPasses;

TVfcLookupPassLists* CurrentPass() noexcept { return tPasses.empty() ? nullptr : tPasses.back(); }

// A monitored lookup made while a pass runs, whose choices are not listed
// yet: what it needs to tell a choice without listing them.
struct TUnlisted {
    TVfcContainerInfo* Info = nullptr;
    TObject* Container = nullptr;
    const ClassInfo* Class = nullptr;
    // Whether 0, the key of the empty choice, is an acceptable value.
    bool EmptyChoice = false;
};

// Lookups are made and dropped on any thread: the unlisted ones are kept in
// one table, read without the lock while it is empty.
std::mutex gUnlistedLock;
std::unordered_map<const TVfcEditorLookup*, TUnlisted> gUnlisted;
// Mirrors the size of the table and is updated under its lock. It lets the common case, with
// nothing put off, skip the mutex.
std::atomic<std::size_t> gUnlistedCount{0};

// Set while a lookup lists the choices it put off.
thread_local bool tListing = false;

bool FindUnlisted(const TVfcEditorLookup* lookup, TUnlisted& found)
{
    if (gUnlistedCount.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(gUnlistedLock);
    auto it = gUnlisted.find(lookup);
    if (it == gUnlisted.end()) return false;
    // Copied out, because the entry may be erased by another thread once the lock is released.
    found = it->second;
    return true;
}

void MarkUnlisted(const TVfcEditorLookup* lookup, const TUnlisted& unlisted)
{
    std::lock_guard lock(gUnlistedLock);
    gUnlisted[lookup] = unlisted;
    gUnlistedCount.store(gUnlisted.size(), std::memory_order_release);
}

// Answers whether the lookup was marked. Since the erase happens under the lock, one caller gets
// true for each mark and has the listing to do.
bool ForgetUnlisted(const TVfcEditorLookup* lookup)
{
    if (gUnlistedCount.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(gUnlistedLock);
    const bool erased = gUnlisted.erase(lookup) != 0;
    gUnlistedCount.store(gUnlisted.size(), std::memory_order_release);
    return erased;
}

// Lists the choices a lookup put off, before they are read.
void ListUnlisted(const TVfcEditorLookup* lookup)
{
    // The mark is removed before the listing starts. Handlers told about the new items may read
    // the lookup, and that read comes back here and must find nothing left to do.
    if (!ForgetUnlisted(lookup)) return;
    // The cast to the monitored class holds because its Fill is the one place that marks a lookup.
    // Constness is dropped because the reading methods are const, while listing late fills the
    // tree.
    auto* monitored = static_cast<TVfcEditorLookupInstanceMonitored*>(const_cast<TVfcEditorLookup*>(lookup));
    // The flag makes Fill list at once although a pass is running; otherwise it would merely mark
    // the lookup again. The former state is put back, also on an exception, so nested listings do
    // not end the outer one.
    const bool outer = std::exchange(tListing, true);
    try {
        monitored->TVfcEditorLookupInstanceMonitored::Refresh(nullptr);
    } catch (...) {
        tListing = outer;
        throw;
    }
    tListing = outer;
}

} // namespace

void VfcEnterLookupPass(TVfcLookupPassLists* lists) { tPasses.push_back(lists); }

void VfcLeaveLookupPass() noexcept
{
    if (!tPasses.empty()) tPasses.pop_back();
}

TVfcEditorLookup::TVfcEditorLookup(std::uint8_t orderType, TObject* client, TObject* instance, bool watchChanges)
    : TVfcEditor(client, instance, watchChanges), OrderType(orderType)
{
    FItemModifyHandlers.reserve(4);
}

// Detaches here, while the items and their handlers still exist; the base destructor would no
// longer reach this class's version.
TVfcEditorLookup::~TVfcEditorLookup() { TVfcEditorLookup::Detach(); }

// Makes one choice per value from low to high, using the text at the same offset, and leaves
// ownership with the caller. With low = -1 and the texts "A", "", "C", the values -1 and 1 become
// choices, and 0 is skipped for its empty text.
TVfcEditorLookup* TVfcEditorLookup::CreateWithNames(std::int32_t low, std::int32_t high,
                                                    const std::vector<std::string>& texts, std::uint8_t orderType,
                                                    TObject* client, TObject* instance)
{
    auto lookup = std::make_unique<TVfcEditorLookup>(orderType, client, instance, false);
    // Counted in 64 bits, so the loop also ends when high is the largest 32-bit number.
    for (std::int64_t v = low; v <= high; ++v) {
        std::size_t at = static_cast<std::size_t>(v - low);
        // Fewer texts than values: the values without a text make no choice.
        if (at >= texts.size()) break;
        if (!texts[at].empty())
            lookup->AddItem(static_cast<std::uint32_t>(v), texts[at], static_cast<std::int32_t>(v));
    }
    return lookup.release();
}

// A value occurs once in the tree, so adding it again updates the existing item. Handlers hear of
// a creation or of a real difference in text or order; repeating the same data is silent. The tree
// owns the returned item.
TVfcEditorLookupItem* TVfcEditorLookup::AddItem(std::uint64_t value, const std::string& text, std::int32_t order)
{
    bool created = false;
    auto* item = static_cast<TVfcEditorLookupItem*>(FItems.FindOrAdd(&value, 1, created));
    if (created) {
        item->Text = text;
        item->Lookup = this;
        item->Order = order;
        TellItem(item, vfcInstanceCreated);
    } else if (TVfcDataAccessorString::CompareText(item->Text, text) != 0 || item->Order != order) {
        item->Text = text;
        item->Order = order;
        TellItem(item, vfcInstanceChanged);
    }
    return item;
}

void TVfcEditorLookup::RemoveItem(std::uint64_t value) { FItems.Remove(&value); }

void TVfcEditorLookup::ClearItems()
{
    // Merges the removals into one modify notification, while item handlers are still called for
    // single items. The update is also closed on an exception, as the count would otherwise stay
    // raised and hold back later notifications.
    BeginUpdate();
    try {
        FItems.Clear();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TVfcEditorLookupItem* TVfcEditorLookup::FindItem(std::uint64_t value) const
{
    ListUnlisted(this);
    return static_cast<TVfcEditorLookupItem*>(FItems.Find(&value));
}

bool TVfcEditorLookup::GetDefaultItem(TVfcEditorLookupItem*& item) const
{
    ListUnlisted(this);
    item = nullptr;
    // For an OrderType other than 1 the first node of the tree is taken, the one with the lowest
    // value. For 1 the tree is walked for the smallest Order; the strict comparison lets the
    // lowest value win a tie.
    if (OrderType != 1) {
        item = static_cast<TVfcEditorLookupItem*>(FItems.First());
        return item != nullptr;
    }
    auto walk = FItems.GetEnumerator();
    while (walk->MoveNext()) {
        auto* candidate = static_cast<TVfcEditorLookupItem*>(walk->Current());
        if (!item || candidate->Order < item->Order) item = candidate;
    }
    return item != nullptr;
}

bool TVfcEditorLookup::FindValueByText(const std::string& text, std::uint64_t& value) const
{
    ListUnlisted(this);
    // The tree is ordered by value, not by text, so this is a walk through the items. When two
    // choices share a text, the one with the lower value is found.
    auto walk = FItems.GetEnumerator();
    while (walk->MoveNext()) {
        auto* item = static_cast<TVfcEditorLookupItem*>(walk->Current());
        if (TVfcDataAccessorString::CompareText(item->Text, text) == 0) {
            value = item->Value;
            return true;
        }
    }
    value = 0;
    return false;
}

std::string TVfcEditorLookup::GetItemsText() const
{
    ListUnlisted(this);
    std::string text;
    auto walk = FItems.GetEnumerator();
    while (walk->MoveNext()) {
        if (!text.empty()) text += ", ";
        text += static_cast<TVfcEditorLookupItem*>(walk->Current())->Text;
    }
    return text;
}

void TVfcEditorLookup::AddItemModifyHandler(TVfcEditorLookupItemModifyEvent handler)
{
    FItemModifyHandlers.push_back(handler);
}

void TVfcEditorLookup::RemoveItemModifyHandler(TVfcEditorLookupItemModifyEvent handler)
{
    std::erase(FItemModifyHandlers, handler);
}

void TVfcEditorLookup::TellItem(TVfcEditorLookupItem* item, TVfcInstanceState type)
{
    // Works on a copy, so a handler may add or remove handlers during the walk. Item handlers run
    // at once even inside an update; just the general notification after them is held back.
    const std::vector<TVfcEditorLookupItemModifyEvent> handlers = FItemModifyHandlers;
    for (const auto& handler : handlers) handler(item, type);
    NotifyModify();
}

void TVfcEditorLookup::Detach()
{
    ClearItems();
    TVfcEditor::Detach();
}

void TVfcEditorLookup::Refresh(TObject*) { ClearItems(); }

TVfcDataContainer TVfcEditorLookup::MakeValue(std::uint64_t value) const
{
    // Keeps the low 32 bits as an unsigned number, which suits integer choices. The monitored
    // lookup overrides this, since its values are addresses.
    return TVfcDataAccessorOrdinal32U::WrapValue(static_cast<std::uint32_t>(value));
}

bool TVfcEditorLookup::GetDefaultValue(TVfcDataContainer& value)
{
    TVfcEditorLookupItem* item;
    if (!GetDefaultItem(item)) {
        value.Init();
        return false;
    }
    value = MakeValue(item->Value);
    return true;
}

// Turns a stored value into the key its choice was added under. Instances and classes use their
// address. Integers are narrowed to 32 unsigned bits, as CreateWithNames does, so -1 is 4294967295
// on both sides. Other kinds fail the assertion.
std::uint64_t TVfcEditorLookup::KeyOf(const TVfcDataContainer& value)
{
    switch (value.Kind) {
    case vfcKindInstance:
        return reinterpret_cast<std::uintptr_t>(TVfcDataAccessorInstance::GetValue(value));
    case vfcKindInstanceClass:
        return reinterpret_cast<std::uintptr_t>(TVfcDataAccessorInstanceClass::GetValue(value));
    case vfcKindOrdinal8U: case vfcKindOrdinal8S: case vfcKindOrdinal16U: case vfcKindOrdinal16S:
    case vfcKindOrdinal32U: case vfcKindOrdinal32S: case vfcKindBoolean:
        return static_cast<std::uint32_t>(value.ToInteger());
    default:
        AssertionFailure(__FILE__, __LINE__);
    }
}

bool TVfcEditorLookup::GetDisplayValue(const TVfcDataContainer& stored, TVfcDataContainer& shown)
{
    // An empty value is looked up as 0, the key under which Fill adds the empty choice.
    std::uint64_t key = stored.IsEmpty() ? 0 : KeyOf(stored);
    TVfcEditorLookupItem* item = FindItem(key);
    if (!item) return false;
    shown = TVfcDataAccessorString::FromValue(item->Text);
    return true;
}

bool TVfcEditorLookup::ParseDisplayValue(const TVfcDataContainer& shown, const TVfcDataAccessor* accessor,
                                         TVfcDataContainer& stored)
{
    std::uint64_t value = 0;
    if (shown.Kind != vfcKindString || !FindValueByText(TVfcDataAccessorString::GetValue(shown), value)) return false;
    if (!accessor || accessor == TVfcDataAccessorContainer::Class()) {
        stored = MakeValue(value);
    } else if (accessor->GetKind() == vfcKindInstance) {
        stored = TVfcDataAccessorInstance::WrapValue(reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(value)));
    } else if (accessor->GetKind() == vfcKindInstanceClass) {
        stored = TVfcDataAccessorInstanceClass::WrapValue(
            reinterpret_cast<const ClassInfo*>(static_cast<std::uintptr_t>(value)));
    } else {
        // Integer choices keep their value in the low 32 bits; a signed field
        // reads them back as the signed number they were made from.
        std::int64_t v = accessor->GetKind() % 2 == 0 && accessor->GetKind() <= vfcKindOrdinal64S
                             ? std::int64_t(std::int32_t(std::uint32_t(value)))
                             : std::int64_t(value);
        // For the key 4294967295, a signed field receives -1 and an unsigned one 4294967295.
        stored = accessor->MakeFromVariant(TVfcVariant::FromInt64(v));
    }
    return true;
}

void TVfcEditorLookup::Validate(const TVfcDataContainer& value, std::string& error)
{
    error.clear();
    // A pass's lookup takes a choice without listing the choices; it lists
    // them to tell what is wrong with another value.
    TUnlisted unlisted;
    if (FindUnlisted(this, unlisted)) {
        const std::uint64_t key = KeyOf(value);
        auto* instance = reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(key));
        TVfcLookupPassLists* pass = CurrentPass();
        // The key comes from the value under test, so it is first matched against the container's
        // list by address. AcceptInstance is asked after that, once the instance is known to be
        // listed.
        if (key == 0 ? unlisted.EmptyChoice
                     : pass && pass->Lists(unlisted.Info, unlisted.Container, unlisted.Class, instance) &&
                           static_cast<TVfcEditorLookupInstanceMonitored*>(this)->AcceptInstance(instance))
            return;
    }
    // FindItem completes a postponed listing first, so the error text can name the real choices.
    if (!FindItem(KeyOf(value))) error = FormatText(SVfcEditorValueNotInList, GetItemsText());
}

// ---------------------------------------------------------------- monitored lookup

TVfcEditorLookupInstanceMonitored::TVfcEditorLookupInstanceMonitored(TObject* client, const ClassInfo* instanceClass,
                                                                     std::string emptyText, std::uint8_t orderType,
                                                                     TObject* instance, bool watchChanges)
    : TVfcEditorLookup(orderType, client, instance, watchChanges), FEmptyText(std::move(emptyText))
{
    // Without a client the monitor is not set up and no handler is bound. Otherwise, the
    // constructor prepares the monitoring but lists nothing; the choices arrive with Fill or
    // Refresh.
    if (!client) return;
    FMonitor.Init(client, instanceClass, 3);
    FMonitor.SetOnCreated(
        TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfcEditorLookupInstanceMonitored::OnCreated>(this));
    FMonitor.SetOnChanged(
        TVfcInstanceMonitor::TChangedHandler::Bind<&TVfcEditorLookupInstanceMonitored::OnChanged>(this));
    FMonitor.SetOnDestroyed(
        TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfcEditorLookupInstanceMonitored::OnDestroyed>(this));
}

TVfcEditorLookupInstanceMonitored::~TVfcEditorLookupInstanceMonitored()
{
    ForgetUnlisted(this);
    TVfcEditorLookupInstanceMonitored::Detach();
}

void TVfcEditorLookupInstanceMonitored::GetItemText(TObject* instance, std::string& text)
{
    text = instance ? instance->ToString() : std::string();
}

// Equal orders for all instances mean that, under OrderType 1, the tie falls to the lowest key.
std::int32_t TVfcEditorLookupInstanceMonitored::GetItemOrder(TObject*) { return 0; }

bool TVfcEditorLookupInstanceMonitored::AcceptInstance(TObject*) { return true; }

TVfcDataContainer TVfcEditorLookupInstanceMonitored::MakeValue(std::uint64_t value) const
{
    return TVfcDataAccessorInstance::WrapValue(reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(value)));
}

void TVfcEditorLookupInstanceMonitored::Fill()
{
    // Made by a validation pass: the choices are listed when read.
    if (!tListing && FMonitor.Info && FMonitor.Info->Enumerate && CurrentPass()) {
        // Stores what Validate needs to judge a value without the list: where to enumerate, which
        // class, and whether an empty choice exists.
        MarkUnlisted(this, {FMonitor.Info, FMonitor.Container, FMonitor.InstanceClass, !FEmptyText.empty()});
        return;
    }
    BeginUpdate();
    try {
        // The empty choice has the value 0, the same key as a null instance. Real instances enter
        // the list through OnCreated, which applies the filter and asks for text and order.
        if (!FEmptyText.empty()) AddItem(0, FEmptyText, 0);
        if (FMonitor.Info) FMonitor.NotifyExisting();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVfcEditorLookupInstanceMonitored::Refresh(TObject*)
{
    // ClearItems and Fill each open an update of their own. The outer one joins them, so listeners
    // are told once and do not see the emptied list in between.
    BeginUpdate();
    try {
        ClearItems();
        Fill();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVfcEditorLookupInstanceMonitored::Detach()
{
    // The table is keyed by address, so an entry left behind could be taken for a later lookup
    // made at the same place. The monitor is finalized before the items are cleared, so that its
    // events cannot refill the list.
    ForgetUnlisted(this);
    FMonitor.Finalize();
    TVfcEditorLookup::Detach();
}

void TVfcEditorLookupInstanceMonitored::OnCreated(TObject* instance)
{
    if (!AcceptInstance(instance)) return;
    std::string text;
    GetItemText(instance, text);
    AddItem(KeyOfInstance(instance), text, GetItemOrder(instance));
}

void TVfcEditorLookupInstanceMonitored::OnChanged(TObject* instance, TObject*)
{
    // A change can move an instance into or out of the choices. AddItem covers both a newly
    // accepted one and an updated one; a refused one is taken out.
    if (AcceptInstance(instance)) {
        std::string text;
        GetItemText(instance, text);
        AddItem(KeyOfInstance(instance), text, GetItemOrder(instance));
    } else {
        RemoveItem(KeyOfInstance(instance));
    }
}

void TVfcEditorLookupInstanceMonitored::OnDestroyed(TObject* instance) { RemoveItem(KeyOfInstance(instance)); }

// ---------------------------------------------------------------- integer line

int TVfcEditorIntegerLineItems::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    // Intervals are ordered by their lower end alone. Comparing avoids the overflow a subtraction
    // could meet at the ends of the 32-bit range.
    std::int32_t k = *static_cast<const std::int32_t*>(key);
    std::int32_t low = static_cast<const TVfcEditorIntegerLineItem*>(node)->Low;
    return k < low ? -1 : (k > low ? 1 : 0);
}

std::unique_ptr<TVfcAvlTreeNode> TVfcEditorIntegerLineItems::CreateNode(TVfcAvlKey key, const void*)
{
    auto item = std::make_unique<TVfcEditorIntegerLineItem>();
    item->Low = *static_cast<const std::int32_t*>(key);
    return item;
}

TVfcEditorIntegerLine::TVfcEditorIntegerLine(std::uint8_t valueType, TObject* client, TObject* instance,
                                             bool watchChanges)
    : TVfcEditor(client, instance, watchChanges), ValueType(valueType)
{
    FItemModifyHandlers.reserve(4);
    Line.Init(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    // From here on the editor's items follow the line: changes to its intervals arrive in
    // OnLineChange, which keeps one item per interval.
    Line.OnChange = TVfcIntegerLineChange::Bind<&TVfcEditorIntegerLine::OnLineChange>(this);
}

TVfcEditorIntegerLine::~TVfcEditorIntegerLine() { TVfcEditorIntegerLine::Detach(); }

TVfcEditorIntegerLine* TVfcEditorIntegerLine::CreateRange(std::int32_t low, std::int32_t high, std::uint8_t valueType,
                                                          TObject* client, TObject* instance, bool watchChanges)
{
    auto editor = std::make_unique<TVfcEditorIntegerLine>(valueType, client, instance, watchChanges);
    // The interval reaches the tree through OnLineChange, so nothing is added to FItems directly.
    // The caller takes ownership of the editor.
    editor->Line.AddInterval(low, high);
    return editor.release();
}

// Mirrors a change of one interval in the item tree. The tag stored with the interval holds the
// address of its item, while the tree owns that item, so the two have to be updated together.
void TVfcEditorIntegerLine::OnLineChange(const TVfcIntegerInterval& interval, std::uintptr_t& tag,
                                         TVfcInstanceState change)
{
    switch (change) {
    case vfcInstanceCreated: {
        auto item = std::make_unique<TVfcEditorIntegerLineItem>();
        item->Low = interval.Low;
        item->High = interval.High;
        item->Editor = this;
        auto* raw = item.get();
        // The tree takes over the node, so the raw pointer is kept beforehand for the tag and the
        // handlers.
        std::unique_ptr<TVfcAvlTreeNode> node = std::move(item);
        VFC_ASSERT(FItems.TryAddNode(&raw->Low, node, 1));
        tag = reinterpret_cast<std::uintptr_t>(raw);
        TellItem(raw, vfcInstanceCreated);
        NotifyModify();
        break;
    }
    case vfcInstanceChanged: {
        auto* raw = reinterpret_cast<TVfcEditorIntegerLineItem*>(tag);
        VFC_ASSERT(raw);
        std::unique_ptr<TVfcAvlTreeNode> node;
        std::int32_t oldLow = raw->Low, oldHigh = raw->High;
        // Low is the tree's key and must not change while the item is in the tree, or later
        // searches would go astray. The item is taken out, altered and put back. Being the same
        // object, it keeps the tag and pointers held by handlers valid.
        FItems.Extract(&oldLow, node);
        VFC_ASSERT(node.get() == raw);
        raw->Low = interval.Low;
        raw->High = interval.High;
        if (!FItems.TryAddNode(&raw->Low, node, 1)) {
            // Keep the item where it was so that the tag stays valid.
            raw->Low = oldLow;
            raw->High = oldHigh;
            VFC_ASSERT(FItems.TryAddNode(&raw->Low, node, 1));
            throw Exception("Node with specified key already exists");
        }
        TellItem(raw, vfcInstanceChanged);
        NotifyModify();
        break;
    }
    case vfcInstanceDestroyed: {
        auto* raw = reinterpret_cast<TVfcEditorIntegerLineItem*>(tag);
        if (!raw) break;
        std::unique_ptr<TVfcAvlTreeNode> node;
        std::int32_t low = raw->Low;
        // Out of the tree, the item is now owned by the local node and lives until this case ends.
        // Handlers can therefore still read it, although the tag has already been cleared.
        FItems.Extract(&low, node);
        tag = 0;
        TellItem(raw, vfcInstanceDestroyed);
        NotifyModify();
        break;
    }
    default:
        break;
    }
}

void TVfcEditorIntegerLine::TellItem(TVfcEditorIntegerLineItem* item, TVfcInstanceState type)
{
    // Unlike the lookup's version, this one does not call NotifyModify; OnLineChange does so after
    // it.
    const std::vector<TVfcEditorIntegerLineItemModifyEvent> handlers = FItemModifyHandlers;
    for (const auto& handler : handlers) handler(item, type);
}

void TVfcEditorIntegerLine::AddItemModifyHandler(TVfcEditorIntegerLineItemModifyEvent handler)
{
    FItemModifyHandlers.push_back(handler);
}

void TVfcEditorIntegerLine::RemoveItemModifyHandler(TVfcEditorIntegerLineItemModifyEvent handler)
{
    // Only this subscriber's entries: removing every entry of the same method
    // would silently unsubscribe other objects listening with it.
    std::erase(FItemModifyHandlers, handler);
}

void TVfcEditorIntegerLine::ClearLine()
{
    // Clearing can remove several intervals, each reported through OnLineChange; the update merges
    // their modify notifications into one. It is closed on an exception too, so the count does not
    // stay raised.
    BeginUpdate();
    try {
        Line.Clear();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVfcEditorIntegerLine::Detach()
{
    // The line is cleared first, so that item handlers hear of the removals before the base lets
    // go of the client.
    ClearLine();
    TVfcEditor::Detach();
}

void TVfcEditorIntegerLine::Refresh(TObject*) { ClearLine(); }

bool TVfcEditorIntegerLine::GetDefaultValue(TVfcDataContainer& value)
{
    if (Line.Count == 0) {
        value.Init();
        return false;
    }
    // The default is the lower end of the first interval: an editor made for 10 to 20 offers 10. A
    // line without intervals has no default.
    value = TVfcDataAccessorOrdinal32S::FromValue(Line.Intervals[0].Low);
    return true;
}

void TVfcEditorIntegerLine::Validate(const TVfcDataContainer& value, std::string& error)
{
    error.clear();
    // Membership in the intervals decides, not the outer limits: with 1 to 3 and 7 to 9 on the
    // line, 5 is refused.
    if (!Line.Contains(value.ToInteger())) error = SVfcEditorValueOutOfBounds;
}

} // namespace Vek
