#include "Native/Conventional/Application/DeviceImages.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "Frameworks/Core/Rtl/Exceptions.h"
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
    base.Before.clear();
    base.ResetHere = false;
}

void Forget(TVfhDeviceImageBase& base)
{
    base.Image.clear();
    base.ImagePanel = {};
    base.ImageNumber = 0;
    base.ImageForFile = false;
    base.Before.clear();
}

// The image was read or written on this very connection (the identity
// holds its number), and nothing this program did changed the panel since.
bool Serves(const TVfhDeviceImageBase& base, std::size_t size)
{
    return base.Connected && base.Image.size() == size && base.ImagePanel == base.Panel &&
           base.ImageChanges == ChangesOf(base.Panel);
}

// The configuration now is what the connected panel holds.
void ComesFrom(TVfhDeviceImageBase& base)
{
    base.OriginKnown = true;
    base.Origin = base.Panel;
    base.Origin.Connection = 0;
}

} // namespace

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
    base->ResetHere = false;
}

void VfhDeviceFactoryReset(TVfhNativeDevice* device)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (!base || !base->Connected) return;
    base->ResetHere = true;
    base->ResetPanel = base->Panel;
}

void VfhDeviceImageSending(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    VFC_ASSERT(device);
    TVfhDeviceImageBase* base = device->FindImageBase();
    if (!base || !base->Connected) return;
    const bool generated = base->GeneratedNumber != 0 && SameBytes(image, base->Generated);
    VfhDevicePanelChanging(device);
    base->Sent.assign(image.begin(), image.end());
    base->SentNumber = generated ? base->GeneratedNumber : 0;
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
    const TVfhOriginMatch match = VfhConnectedPanelMatch(device);
    if (match == vfhOriginNotConnected) return false;
    const TVfhDeviceImageBase& base = *device->FindImageBase();
    // A generation that never looks at the panel's image: the read could
    // change nothing.
    if (!base.LooksAtPanel) return false;
    // Just after this model's own factory reset of the panel succeeded, the
    // factory image is what the panel holds.
    if (!Serves(base, size))
        return !(base.ResetHere && VfhSamePanel(base.ResetPanel, base.Panel) && match == vfhOriginSame);
    // What the write removes from a panel the configuration did not come
    // from, or puts back over what the panel changed since this pane last
    // knew it, is asked over an image read for it; "Да" holds for that image.
    return (match != vfhOriginSame || !base.Before.empty()) && base.AgreedImage != base.ImageNumber;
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
    // What this pane knew of the panel on an earlier connection, where the
    // panel changed since; a read again on this connection keeps what the
    // first one found.
    std::vector<std::uint8_t> before;
    if (base->ImagePanel == base->Panel)
        before = std::move(base->Before);
    else if (known != 0 && !same && VfhSamePanel(base->ImagePanel, base->Panel) && base->Image.size() == image.size())
        before = std::move(base->Image);
    Keep(*base, image, same ? known : NextImageNumber());
    base->Before = std::move(before);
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
    if (std::any_of(base->Notes.Users.begin(), base->Notes.Users.end(),
                    [](const TVfhUserChange& change) { return change.ChangedOnPanel; }))
        return true;
    return VfhConnectedPanelMatch(device) != vfhOriginSame &&
           std::any_of(base->Notes.Users.begin(), base->Notes.Users.end(), [](const TVfhUserChange& change) {
               return change.Removed || change.CodeCleared || (change.CodeSet && change.CodeHeld);
           });
}

void VfhDeviceWriteAgreed(TVfhNativeDevice* device) noexcept
{
    if (TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr) base->AgreedImage = base->ImageNumber;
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
    // The panel as this pane knew it on an earlier connection, where it
    // changed since.
    const bool known = kept->Before.size() == base.size();
    const TVfhImageReader earlier(known ? std::span<const std::uint8_t>(kept->Before) : base);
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
        change.ChangedOnPanel = known && (!std::equal(was.begin(), was.end(), a.begin(), a.end()) ||
                                          (byte && earlier.Get(users.Field(n, inUse)) != before.Get(users.Field(n, inUse))));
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

void VfhHiddenCodeRead(const TVfhNativeDevice* device, TVfhHiddenCodeSlot& slot, std::int32_t id) noexcept
{
    const TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    slot.Record = id;
    slot.Image = base ? base->ImageNumber : 0;
}

std::uint32_t VfhHiddenCodeRecord(const TVfhNativeDevice* device, const TVfhHiddenCodeSlot& slot,
                                  std::uint32_t count) noexcept
{
    return VfhHiddenCodeRecord(device, slot, 0, count);
}

std::uint32_t VfhHiddenCodeRecord(const TVfhNativeDevice* device, const TVfhHiddenCodeSlot& slot, std::int32_t id,
                                  std::uint32_t count) noexcept
{
    TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base || base->ImageNumber == 0) return 0;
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
    const std::int32_t record = slot.Image == base->ImageNumber                  ? slot.Record
                                : sentImage != 0 && sentImage == base->ImageNumber ? sentRecord
                                : base->ImageForFile && own                        ? id
                                                                                   : 0;
    const bool held = record >= 1 && std::uint32_t(record) <= count;
    if (!held && id != 0) base->Notes.CodesNotCarried.push_back(id);
    return held ? std::uint32_t(record) : 0;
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
    if (Serves(*base, image.size()))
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
    if (base && Serves(*base, area.size())) {
        std::copy(base->Image.begin(), base->Image.end(), area.begin());
        return true;
    }
    VfhLoadMemoryMapResource(resource, area);
    return false;
}

} // namespace Vek
