#include "Native/Conventional/Application/DeviceImages.h"

#include <algorithm>
#include <optional>
#include <atomic>
#include <map>
#include <mutex>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Conventional/Application/DeviceWriteMerge.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek {

namespace {

// How many times the program set out to change what each panel holds. A
// base serves while its panel's count is the one it was taken at; only
// panels this program changed have an entry, by type and serial (a panel
// without a serial by its connection).
std::mutex& ChangesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<TVfhPanelIdentity, std::uint64_t>& Changes()
{
    static std::map<TVfhPanelIdentity, std::uint64_t> changes;
    return changes;
}

TVfhPanelIdentity ChangesKey(TVfhPanelIdentity panel)
{
    panel.FirmwareVersion = 0;
    if (!panel.Serial.empty()) panel.Connection = 0;
    return panel;
}

std::uint64_t ChangesOf(const TVfhPanelIdentity& panel)
{
    std::lock_guard lock(ChangesMutex());
    const auto it = Changes().find(ChangesKey(panel));
    return it == Changes().end() ? 0 : it->second;
}

std::atomic<TVfhDeviceImageClock> ImageClock{nullptr};

std::chrono::steady_clock::time_point Now()
{
    const TVfhDeviceImageClock clock = ImageClock.load();
    return clock ? clock() : std::chrono::steady_clock::now();
}

// An answer given later than this after the read it answers, or a write
// started later than this after the answer, goes over an image read again.
constexpr auto AnswerHolds = std::chrono::minutes(1);
constexpr auto WriteStartsAtOnce = std::chrono::seconds(10);

std::uint64_t NextImageNumber() noexcept
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The connected panel holds `image`, numbered `number` (a generation's own
// number when it is the image a write of this model sent: its codes lie
// where that generation put them).
void Keep(TVfhDeviceImageBase& base, std::span<const std::uint8_t> image, std::uint64_t number)
{
    base.ImageNumber = number;
    base.Image.assign(image.begin(), image.end());
    base.ImagePanel = base.Panel;
    base.ImageChanges = ChangesOf(base.Panel);
    base.ImageForFile = false;
}

void Forget(TVfhDeviceImageBase& base)
{
    base.Image.clear();
    base.ImagePanel = {};
    base.ImageNumber = 0;
    base.ImageForFile = false;
}

} // namespace

bool VfhImageServes(const TVfhDeviceImageBase& base, std::size_t size)
{
    return base.Connected && base.Image.size() == size && base.ImagePanel == base.Panel &&
           base.ImageChanges == ChangesOf(base.Panel);
}

namespace {

// The configuration now is what the connected panel holds: the image it
// kept last.
void ComesFrom(TVfhDeviceImageBase& base)
{
    base.OriginKnown = true;
    base.Origin = base.Panel;
    base.Origin.Connection = 0;
    base.Base = base.Image;
    base.BaseUnknown.clear();
    base.BaseNumber = base.ImageNumber;
    base.BaseDropped = false;
    base.SendingUnfinished = false;
}

} // namespace

bool VfhBaseOfConnected(const TVfhDeviceImageBase& base, std::size_t size)
{
    return base.Connected && base.OriginKnown && !base.Base.empty() && base.Base.size() == size &&
           VfhSamePanel(base.Origin, base.Panel) &&
           (base.BaseUnknown.empty() || base.BaseUnknown.size() == size);
}

bool VfhBaseByteUnknown(const TVfhDeviceImageBase& base, std::size_t i)
{
    return !base.BaseUnknown.empty() && base.BaseUnknown[i] != 0;
}

namespace {

std::mutex& LayoutsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::uint16_t, const TVfhPanelLayout*>& Layouts()
{
    static std::map<std::uint16_t, const TVfhPanelLayout*> layouts;
    return layouts;
}

} // namespace

void VfhSetDeviceImageClock(TVfhDeviceImageClock clock) noexcept { ImageClock.store(clock); }

std::uint64_t VfhNextConnectionNumber() noexcept
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void VfhDevicePanelConnected(TVfhNativeDevice* device, const TVfhPanelIdentity& panel)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase& base = device->ImageBase();
    base.Connected = true;
    base.Panel = panel;
}

void VfhDevicePanelDisconnected(TVfhNativeDevice* device) noexcept
{
    if (!device) return;
    if (TVfhDeviceImageBase* base = device->FindImageBase()) {
        base->Connected = false;
        base->Panel = {};
    }
}

void VfhRememberDeviceImage(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (base && base->Connected) {
        Keep(*base, image, NextImageNumber());
        ComesFrom(*base);
    } else if (base) {
        Forget(*base);
        base->OriginKnown = false;
        base->Origin = {};
        base->Base.clear();
        base->BaseUnknown.clear();
        base->BaseNumber = 0;
    }
}

void VfhDevicePanelChanging(TVfhNativeDevice* device)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (!base || !base->Connected) return;
    {
        std::lock_guard lock(ChangesMutex());
        ++Changes()[ChangesKey(base->Panel)];
    }
    Forget(*base);
}

void VfhDeviceFactoryReset(TVfhNativeDevice* device)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (!base || !base->Connected || !VfhSamePanel(base->Origin, base->Panel)) return;
    base->Base.clear();
    base->BaseUnknown.clear();
    base->BaseNumber = 0;
    base->BaseDropped = true;
    base->SendingUnfinished = false;
}

void VfhRegisterPanelLayout(std::uint16_t typeId, const TVfhPanelLayout* layout)
{
    std::lock_guard lock(LayoutsMutex());
    Layouts()[typeId] = layout;
}

std::pair<std::int32_t, std::uint32_t> VfhLayoutRecordOf(const TVfhPanelLayout& layout, std::uint32_t offset) noexcept
{
    for (std::size_t t = 0; t < layout.Tables.size(); ++t) {
        const TVfhImageTable& table = layout.Tables[t].Table;
        if (offset >= table.Offset && offset < table.End() && table.RecordSize != 0)
            return {std::int32_t(t), (offset - table.Offset) / table.RecordSize + 1};
    }
    return {-1, 0};
}

const TVfhPanelLayout* VfhPanelLayoutOf(std::uint16_t typeId) noexcept
{
    std::lock_guard lock(LayoutsMutex());
    const auto it = Layouts().find(typeId);
    return it == Layouts().end() ? nullptr : it->second;
}

namespace {

// Record n of the users' table, where the layout has one and the base and
// the image both hold it.
std::optional<TVfhImageField> UsersRecordInBoth(const TVfhPanelLayout* layout, const TVfhDeviceImageBase& base,
                                                std::uint32_t n)
{
    if (!layout || layout->Users.Count == 0 || n == 0 || n > layout->Users.Count) return std::nullopt;
    if (base.Base.size() != base.Image.size() || layout->Users.End() > base.Image.size()) return std::nullopt;
    return layout->Users.Whole(n);
}

// Record n of the users' table holds on the panel now what it held in the
// base, as far as the base knows it; false where nobody can tell.
bool RecordChangedSinceBase(const TVfhDeviceImageBase& base, std::uint16_t typeId, std::uint32_t n)
{
    const std::optional<TVfhImageField> record = UsersRecordInBoth(VfhPanelLayoutOf(typeId), base, n);
    if (!record) return false;
    for (std::uint32_t i = record->Offset; i < record->End(); ++i)
        if (!VfhBaseByteUnknown(base, i) && base.Base[i] != base.Image[i]) return true;
    return false;
}

// Record n of the users' table held in the base and free in the image now:
// the keypad deleted its user since.
bool RecordFreedSinceBase(const TVfhDeviceImageBase& base, std::uint16_t typeId, std::uint32_t n)
{
    const TVfhPanelLayout* layout = VfhPanelLayoutOf(typeId);
    const std::optional<TVfhImageField> record = UsersRecordInBoth(layout, base, n);
    if (!record) return false;
    const auto users = std::find_if(layout->Tables.begin(), layout->Tables.end(), [&](const TVfhPanelLayoutTable& t) {
        return t.Table.Offset == layout->Users.Offset && t.Held;
    });
    if (users == layout->Tables.end()) return false;
    const std::span<const std::uint8_t> was(base.Base), now(base.Image);
    return users->Held(was.subspan(record->Offset, record->Width), n) &&
           !users->Held(now.subspan(record->Offset, record->Width), n);
}

// Every byte of record n of the users' table is known in the base.
bool BaseRecordKnown(const TVfhDeviceImageBase& base, std::uint16_t typeId, std::uint32_t n)
{
    const TVfhPanelLayout* layout = VfhPanelLayoutOf(typeId);
    if (!layout || layout->Users.Count == 0 || n > layout->Users.Count) return false;
    if (layout->Users.End() > base.Base.size()) return false;
    const TVfhImageField record = layout->Users.Whole(n);
    for (std::uint32_t i = record.Offset; i < record.End(); ++i)
        if (VfhBaseByteUnknown(base, i)) return false;
    return true;
}

} // namespace

void VfhDeviceImageSending(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (!base || !base->Connected) return;
    const bool generated = base->GeneratedNumber != 0 && SameBytes(image, base->Generated);
    VfhDevicePanelChanging(device);
    base->Sent.assign(image.begin(), image.end());
    base->SentNumber = generated ? base->GeneratedNumber : 0;
    base->SendingUnfinished = true;
    base->AgreedImage = 0;
}

std::uint64_t VfhDeviceImageSent(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    return base ? base->SentNumber : 0;
}

void VfhDeviceImageWritten(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (base && base->Connected) {
        const bool sent = base->SentNumber != 0 && SameBytes(image, base->Sent);
        Keep(*base, image, sent ? base->SentNumber : NextImageNumber());
        ComesFrom(*base);
    }
}

bool VfhSamePanel(const TVfhPanelIdentity& a, const TVfhPanelIdentity& b) noexcept
{
    return a.TypeId == b.TypeId && a.Serial == b.Serial;
}

const TVfhPanelIdentity* VfhDeviceOrigin(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    return base && base->OriginKnown ? &base->Origin : nullptr;
}

void VfhSetDeviceOrigin(TVfhNativeDevice* device, const TVfhPanelIdentity* origin)
{
    VFC_ASSERT(device);
    if (!origin && !device->FindImageBase()) return;
    TVfhDeviceImageBase& base = device->ImageBase();
    base.OriginKnown = origin != nullptr;
    base.Origin = origin ? *origin : TVfhPanelIdentity{};
    base.Origin.Connection = 0;
}

const TVfhPanelIdentity* VfhConnectedPanel(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    return base && base->Connected ? &base->Panel : nullptr;
}

TVfhOriginMatch VfhConnectedPanelMatch(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base || !base->Connected) return vfhOriginNotConnected;
    if (!base->OriginKnown) return vfhOriginUnknown;
    return VfhSamePanel(base->Origin, base->Panel) ? vfhOriginSame : vfhOriginOther;
}

bool VfhDeviceWantsPanelImage(const TVfhNativeDevice* device, std::size_t size)
{
    if (VfhConnectedPanelMatch(device) == vfhOriginNotConnected) return false;
    const TVfhDeviceImageBase& base = *device->FindImageBase();
    // A generation that never looks at the panel's image: the read could
    // change nothing.
    if (!base.LooksAtPanel) return false;
    // The answer holds for the image it was given over, on its connection,
    // for a write that starts at once.
    const bool fresh = base.AgreedAt != std::chrono::steady_clock::time_point{} &&
                       Now() - base.AgreedAt <= WriteStartsAtOnce;
    return !(VfhImageServes(base, size) && base.ImageNumber != 0 && base.AgreedImage == base.ImageNumber && fresh);
}

void VfhDeviceImageReadForWrite(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    VFC_ASSERT(base && base->Connected);
    // The very image this model last read or wrote (the panel unchanged
    // since): the codes placed in it are where they were.
    const std::uint64_t known = base->ImageNumber;
    const bool same = known != 0 && SameBytes(image, base->Image);
    Keep(*base, image, same ? known : NextImageNumber());
    base->ReadAt = Now();
    // A write of this model cut off: what the panel holds of it is the
    // technician's own work, not the panel's change.
    if (base->SendingUnfinished && base->Sent.size() == image.size() && VfhBaseOfConnected(*base, image.size())) {
        if (base->BaseUnknown.size() != image.size()) base->BaseUnknown.assign(image.size(), 0);
        for (std::size_t i = 0; i < image.size(); ++i)
            if (image[i] == base->Sent[i]) {
                base->Base[i] = image[i];
                base->BaseUnknown[i] = 0;
            }
    }
    // Of the panel the configuration came from, each hidden code lies where
    // its user's record is; without the image it came from (a file saved
    // before files carried it, or one whose copy was damaged), as the panel
    // holds it now: the write names what it changes there.
    base->ImageForFile = VfhConnectedPanelMatch(device) == vfhOriginSame;
}

const TVfhDeviceWriteNotes* VfhDeviceWriteNotes(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    return base ? &base->Notes : nullptr;
}

bool VfhDeviceWriteAsks(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base || !base->Connected || base->AgreedImage == base->ImageNumber) return false;
    if (!base->Notes.CodesNotCarried.empty()) return true;
    // A moved user's code taken from the panel as it holds it now is never
    // carried without the technician's word.
    if (!base->Notes.CodesTaken.empty()) return true;
    // What the panel changed itself and the write would undo is all in
    // the panel's changes, users too.
    if (!base->Notes.PanelChanges.empty()) return true;
    if (!base->Notes.Replaced.empty()) return true;
    if (!base->Notes.Records.empty()) return true;
    // A file of this panel that does not carry the image it came from:
    // whatever the write changes there may be the panel's own since.
    if (base->Notes.BaseMissing && !base->Notes.WithoutBase.empty()) return true;
    return (VfhConnectedPanelMatch(device) != vfhOriginSame || base->Notes.BaseMissing) &&
           std::any_of(base->Notes.Users.begin(), base->Notes.Users.end(), [](const TVfhUserChange& change) {
               return change.Removed || change.CodeCleared || (change.CodeSet && change.CodeHeld);
           });
}

void VfhDeviceWriteAgreed(TVfhNativeDevice* device, TVfhWriteAnswer answer) noexcept
{
    if (TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr) {
        base->AgreedImage = base->ImageNumber;
        base->Answer = answer;
        // Given long after the read, the answer goes over the panel as it
        // is when the write starts: read again, and asked again if it changed.
        const auto now = Now();
        base->AgreedAt = now - base->ReadAt <= AnswerHolds ? now : std::chrono::steady_clock::time_point{};
    }
}

bool VfhHiddenPanelCodeKept(const TVfhNativeDevice* device, std::int32_t note) noexcept
{
    TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base) return false;
    if (base->ImageNumber != 0 && VfhConnectedPanelMatch(device) == vfhOriginSame) return true;
    base->Notes.CodesNotCarried.push_back(note);
    return false;
}

void VfhNoteUserChanges(const TVfhNativeDevice* device, std::span<const std::uint8_t> base,
                        std::span<const std::uint8_t> image, const TVfhImageTable& users, const TVfhImageField& code,
                        const TVfhImageField& inUse, std::uint32_t inUseCount, bool (*special)(std::uint32_t record),
                        const TVfhUserNameOf& name, bool (*heldByCode)(std::uint32_t record))
{
    TVfhDeviceImageBase* kept = device ? device->FindImageBase() : nullptr;
    if (!kept || base.size() != image.size() || users.End() > image.size()) return;
    const TVfhImageReader before(base);
    const TVfhImageReader after(image);
    // The image the configuration came from, where it tells what this
    // panel changed since.
    const bool known = VfhBaseOfConnected(*kept, base.size());
    const TVfhImageReader earlier(known ? std::span<const std::uint8_t>(kept->Base) : base);
    auto unknownIn = [&](const TVfhImageField& field) {
        for (std::uint32_t i = field.Offset; i < field.End(); ++i)
            if (VfhBaseByteUnknown(*kept, i)) return true;
        return false;
    };
    const std::vector<std::int32_t>& notCarried = kept->Notes.CodesNotCarried;
    for (std::uint32_t n = 1; n <= users.Count; ++n) {
        const TVfhImageField field = users.Field(n, code);
        const bool hadCode = !before.AllEqual(field, VfhNoCodeByte);
        const bool hasCode = !after.AllEqual(field, VfhNoCodeByte);
        // A record without a byte of its own keeps its user whatever the
        // write does (a special user, a Farrin user): a code gone from it
        // is a code cleared, not a user removed. Unless the code is all that
        // holds the user there.
        const bool byte = n <= inUseCount;
        const bool byCode = !byte && heldByCode && heldByCode(n);
        const bool held = byte ? before.Get(users.Field(n, inUse)) == 1 : byCode && hadCode;
        const bool holds = byte ? after.Get(users.Field(n, inUse)) == 1 : byCode && hasCode;
        const auto a = before.Bytes(field);
        const auto b = after.Bytes(field);
        TVfhUserChange change;
        change.Record = n;
        change.Special = special && special(n);
        change.Removed = held && !holds;
        change.RemovedForCode = (byte || byCode) && !holds &&
                                std::find(notCarried.begin(), notCarried.end(), std::int32_t(n)) != notCarried.end();
        change.CodeCleared = !change.Removed && !change.RemovedForCode && hadCode && !hasCode;
        change.CodeSet = hasCode && !std::equal(a.begin(), a.end(), b.begin(), b.end());
        change.CodeHeld = hadCode;
        const auto was = earlier.Bytes(field);
        // A hidden code the base does not know cannot be told changed.
        const bool codeChanged = known && !unknownIn(field) && !std::equal(was.begin(), was.end(), a.begin(), a.end());
        const bool wasHeld = byte ? earlier.Get(users.Field(n, inUse)) == 1
                                  : byCode && !unknownIn(field) && !earlier.AllEqual(field, VfhNoCodeByte);
        const bool presenceChanged = known && (byte || (byCode && !unknownIn(field))) && wasHeld != held;
        change.AddedOnPanel = presenceChanged && held;
        change.RemovedOnPanel = presenceChanged && !held;
        change.CodeChangedOnPanel = codeChanged && !presenceChanged;
        change.ChangedOnPanel = codeChanged || presenceChanged;
        if (!(change.Removed || change.RemovedForCode || change.CodeCleared || change.CodeSet)) continue;
        if (name) change.Name = name(base, n);
        kept->Notes.Users.push_back(std::move(change));
    }
}

std::uint64_t VfhDeviceImageGenerated(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase& base = device->ImageBase();
    base.Generated.assign(image.begin(), image.end());
    base.GeneratedNumber = NextImageNumber();
    return base.GeneratedNumber;
}

std::string VfhCodeShown(std::span<const std::uint8_t> field)
{
    const bool none = std::all_of(field.begin(), field.end(), [](std::uint8_t b) { return b == VfhNoCodeByte; });
    return none ? std::string() : std::string(6, '*');
}

void VfhRecordSlotRead(const TVfhNativeDevice* device, TVfhRecordSlot& slot, std::int32_t id) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    slot.Record = id;
    slot.Image = base ? base->ImageNumber : 0;
    slot.Opened = false;
}

void VfhRecordSlotGenerated(TVfhRecordSlot& slot, std::int32_t id, std::uint64_t sent, std::uint64_t number) noexcept
{
    if (sent != 0 && slot.GeneratedImage == sent) {
        slot.SentRecord = slot.GeneratedRecord;
        slot.SentImage = sent;
    }
    slot.GeneratedRecord = id;
    slot.GeneratedImage = number;
}

std::uint32_t VfhBaseRecordOf(const TVfhNativeDevice* device, const TVfhRecordSlot& slot) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base || base->BaseNumber == 0 || base->Base.empty()) return 0;
    const std::uint64_t b = base->BaseNumber;
    const std::int32_t record = slot.Image == b && !slot.Opened ? slot.Record
                                : slot.GeneratedImage == b ? slot.GeneratedRecord
                                : slot.SentImage == b      ? slot.SentRecord
                                                           : 0;
    return record > 0 ? std::uint32_t(record) : 0;
}

void VfhNoteRecordFrom(TVfhNativeDevice* device, const TVfhImageTable& table, std::uint32_t n,
                       const TVfhRecordSlot& slot)
{
    const std::uint32_t from = VfhBaseRecordOf(device, slot);
    if (from == 0 || n < 1 || n > table.Count) return;
    auto& noted = device->ImageBase().Notes.RecordsFrom;
    auto it = std::find_if(noted.begin(), noted.end(), [&](const auto& entry) { return entry.first == table; });
    if (it == noted.end()) it = noted.emplace(noted.end(), table, std::vector<std::uint32_t>(table.Count, 0));
    it->second[n - 1] = from;
}

void VfhNoteUserFrom(TVfhNativeDevice* device, std::int32_t id, const TVfhRecordSlot& slot)
{
    const TVfhPanelLayout* layout = device ? VfhPanelLayoutOf(device->TypeId) : nullptr;
    if (layout && layout->Users.RecordSize != 0 && id >= 1)
        VfhNoteRecordFrom(device, layout->Users, std::uint32_t(id), slot);
}

void VfhHiddenCodeOpened(const TVfhNativeDevice* device, TVfhRecordSlot& slot, std::int32_t id) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    slot = {};
    if (!base || base->BaseNumber == 0 || base->Base.empty()) return;
    slot.Record = id;
    slot.Image = base->BaseNumber;
    slot.Opened = true;
}

std::uint32_t VfhHiddenCodeRecord(const TVfhNativeDevice* device, const TVfhRecordSlot& slot,
                                  std::uint32_t count) noexcept
{
    return VfhHiddenCodeRecord(device, slot, 0, count);
}

std::uint32_t VfhHiddenCodeRecord(const TVfhNativeDevice* device, const TVfhRecordSlot& slot, std::int32_t id,
                                  std::uint32_t count) noexcept
{
    const TVfhHiddenCodeSource source = VfhHiddenCodeSourceOf(device, slot, id, count);
    if (!source.InBase) return source.Record;
    // A caller that copies from the panel's image alone cannot carry it.
    if (id != 0) device->FindImageBase()->Notes.CodesNotCarried.push_back(id);
    return 0;
}

TVfhHiddenCodeSource VfhHiddenCodeSourceOf(const TVfhNativeDevice* device, const TVfhRecordSlot& slot,
                                           std::int32_t id, std::uint32_t count) noexcept
{
    TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base || base->ImageNumber == 0) return {};
    // Where the images a write sent put the code: the last generation, once
    // sent, and the one sent before it. A generation never sent placed
    // nothing.
    const bool lastSent = base->SentNumber != 0 && slot.GeneratedImage == base->SentNumber;
    const std::uint64_t sentImage = lastSent ? slot.GeneratedImage : slot.SentImage;
    const std::int32_t sentRecord = lastSent ? slot.GeneratedRecord : slot.SentRecord;
    // In an image read from its own panel for this write, a code lies in the
    // user's own record wherever nothing moved it: one never placed in this
    // run came with the model from a file of this panel; one a read or a
    // write placed went to the user's number each time.
    const bool own = (slot.Image == 0 || slot.Record == id) && (sentImage == 0 || sentRecord == id) &&
                     (!lastSent || slot.SentImage == 0 || slot.SentRecord == id);
    // Where the configuration's base held it, in the image read just now of
    // the same panel: a user moved since carries his own code.
    const bool fromBase = base->ImageForFile && base->BaseNumber != 0 && !base->Base.empty();
    const bool inImage = slot.Image == base->ImageNumber || (sentImage != 0 && sentImage == base->ImageNumber);
    std::int32_t record = slot.Image == base->ImageNumber                            ? slot.Record
                          : sentImage != 0 && sentImage == base->ImageNumber           ? sentRecord
                          : fromBase && slot.Image == base->BaseNumber                 ? slot.Record
                          : fromBase && sentImage != 0 && sentImage == base->BaseNumber ? sentRecord
                          : base->ImageForFile && own                                  ? id
                                                                                       : 0;
    // A user moved since the base takes the code of the record he came from
    // off the panel only while the panel holds that record as the base does:
    // once the keypad gave the number to someone else, or changed its code,
    // the code there is not his. His own is then the base's, where the base
    // knows it (an image read, never a file's, which carries no code).
    // So does a user whose own record the keypad freed, where the base knows
    // his code: the configuration still holds him whole, and the write
    // weighs his removal at the keypad rather than a user in use without a
    // code (where it does not, the removal is all the write can weigh).
    bool inBase = false;
    const bool moved = record != 0 && record != id;
    const bool gone = moved ? RecordChangedSinceBase(*base, device->TypeId, std::uint32_t(record))
                            : record != 0 && RecordFreedSinceBase(*base, device->TypeId, std::uint32_t(record));
    if (!inImage && gone) {
        inBase = BaseRecordKnown(*base, device->TypeId, std::uint32_t(record));
        if (!inBase && moved) record = 0;
    }
    const bool held = record >= 1 && std::uint32_t(record) <= count;
    if (!held && id != 0) base->Notes.CodesNotCarried.push_back(id);
    if (!held) return {};
    return {std::uint32_t(record), inBase, inBase ? std::span<const std::uint8_t>(base->Base)
                                                  : std::span<const std::uint8_t>(base->Image)};
}

void VfhNoteWholeImageUsers(const TVfhNativeDevice* device, std::span<const std::uint8_t> image,
                            const TVfhImageTable& users, const TVfhImageField& code, const TVfhImageField& inUse,
                            std::uint32_t inUseCount, bool (*special)(std::uint32_t record),
                            const TVfhUserNameOf& name)
{
    TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base) return;
    base->LooksAtPanel = true;
    base->Notes = {};
    if (VfhImageServes(*base, image.size()))
        VfhNoteUserChanges(device, base->Image, image, users, code, inUse, inUseCount, special, name);
}

bool VfhLoadDeviceImageBase(const TVfhNativeDevice* device, std::string_view resource, std::span<std::uint8_t> area)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (base) {
        base->LooksAtPanel = true;
        base->Notes = {};
    }
    if (base && VfhImageServes(*base, area.size())) {
        std::copy(base->Image.begin(), base->Image.end(), area.begin());
        return true;
    }
    VfhLoadMemoryMapResource(resource, area);
    return false;
}

bool VfhDeviceTakePanelChanges(TVfhNativeDevice* device) noexcept
{
    TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    return base && std::exchange(base->TakesPanelChanges, false);
}

std::vector<std::uint8_t> VfhDeviceBaseForFile(const TVfhNativeDevice* device, std::vector<std::uint8_t>& unknown)
{
    unknown.clear();
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base || !base->OriginKnown || base->Base.empty()) return {};
    // Without its type's layout nobody can tell where its codes lie.
    const TVfhPanelLayout* layout = VfhPanelLayoutOf(device->TypeId);
    if (!layout) return {};
    std::vector<std::uint8_t> image = base->Base;
    unknown = base->BaseUnknown;
    if (unknown.size() != image.size()) unknown.assign(image.size(), 0);
    {
        for (const auto& [table, field] : layout->Hidden) {
            for (std::uint32_t n = 1; n <= table.Count; ++n) {
                const TVfhImageField at = table.Field(n, field);
                if (at.End() > image.size()) continue;
                std::fill_n(image.begin() + at.Offset, at.Width, VfhNoCodeByte);
                std::fill_n(unknown.begin() + at.Offset, at.Width, std::uint8_t(1));
            }
        }
    }
    return image;
}

void VfhSetDeviceBase(TVfhNativeDevice* device, std::span<const std::uint8_t> image,
                      std::span<const std::uint8_t> unknown)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase& base = device->ImageBase();
    base.Base.assign(image.begin(), image.end());
    base.BaseUnknown.assign(unknown.begin(), unknown.end());
    if (!base.BaseUnknown.empty() && base.BaseUnknown.size() != base.Base.size()) base.BaseUnknown.clear();
    base.BaseNumber = base.Base.empty() ? 0 : NextImageNumber();
    base.BaseDropped = false;
    base.BaseDamaged = false;
    base.SendingUnfinished = false;
}

void VfhDeviceBaseDamaged(TVfhNativeDevice* device)
{
    VfhSetDeviceBase(device, {}, {});
    device->ImageBase().BaseDamaged = true;
}

bool VfhDeviceBaseWasDamaged(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    return base && base->BaseDamaged && base->Base.empty();
}

bool VfhDevicePanelHolds(const TVfhNativeDevice* device, std::span<const std::uint8_t> image) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    return base && base->ImageNumber != 0 && VfhImageServes(*base, image.size()) && SameBytes(image, base->Image);
}

const std::vector<std::uint8_t>* VfhDeviceBase(const TVfhNativeDevice* device) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    return base && !base->Base.empty() ? &base->Base : nullptr;
}

} // namespace Vek
