/*
 * Writes a device's configuration as a masked and enciphered file of blocks, and reads such a file
 * back into the device's store. Block classes must first be registered by device type, block id
 * and version. The writer takes a type's blocks in dependency order, while the reader takes the
 * newest registered version of an id that the file holds. Blocks pass a byte buffer and a position
 * through little-endian primitives, and cyclic blocks repeat records over selected objects. A read
 * runs in one transaction, which is cancelled if a block throws.
 */
#include "Application/Files/Template.h"


#include "Frameworks/Core/Rtl/Unicode.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/Devices.h"

#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Core/Rtl/Gost.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <random>
#include <unistd.h>

namespace Vek {

namespace {

// Starting size of the writer's buffer, header included; EnsureCapacity doubles it as blocks are
// written.
constexpr size_t kInitialBufferSize = 2048;
// Header offsets. The body's checksum at 56 lies inside the 60 bytes covered by the header's
// checksum at 60, so the body's must be stored first.
constexpr size_t kFormatAt = 0;
constexpr size_t kDeviceTypeAt = 4;
constexpr size_t kBodyCrcAt = 56;
constexpr size_t kHeaderCrcAt = 60;
// The format number put into new files; Restore accepts 0 as well.
constexpr uint32_t kWrittenFormat = 1;

uint32_t Crc32(const uint8_t* data, size_t count)
{
    return TVfcHashCrc32::Instance().Checksum(data, static_cast<uint32_t>(count));
}

// The cipher's initial vector comes from the stored, still masked header, starting at the body
// checksum. Writing and reading must both take it from the masked form, or the body will not
// decipher.
TVfcGostIv VectorOf(const uint8_t* storedHeader)
{
    TVfcGostIv iv;
    std::memcpy(iv.data(), storedHeader + kBodyCrcAt, iv.size());
    return iv;
}


// ---------------------------------------------------------------------------
// The registry: one grow array of 16-byte descriptors, room for 400 at first
// and doubled when full, and the creators of the registered classes.

struct TRegistry {
    TVfcRecords16GrowArray Descriptors = InitRecords16(400, 0, 2, 1);
    // Kept by class and not by descriptor, since one class may be registered for several device
    // types or versions.
    std::vector<std::pair<const ClassInfo*, TVfhCaFileBlockCreator>> Creators;
    // Beside the descriptors, which stay 16 bytes: the capped blocks.
    struct TCapacity {
        uint16_t DeviceType;
        uint8_t BlockId;
        uint32_t Version;
        uint32_t MaxRecords;
    };
    std::vector<TCapacity> Capacities;
};

TRegistry& Registry()
{
    // Built on the first call, so a static initialiser in another source file can register blocks
    // whatever the order of initialisation.
    static TRegistry registry;
    return registry;
}

// Dependencies by block id: the ids whose blocks are written first.
constexpr uint64_t Ids(std::initializer_list<unsigned> ids)
{
    // An id is a bit number, so it must be below 64. Ids({11, 13}) gives 0x2800.
    uint64_t set = 0;
    for (unsigned id : ids) set |= uint64_t(1) << id;
    return set;
}

// Holds direct dependencies only; GetWriteOrder follows them further. Block 15 needs 13, which
// needs 49, which needs 24, which in turn needs 6, 8 and 11. Ids without a line here depend on
// nothing.
constexpr std::array<uint64_t, TVfhCaFile::DependencyCount> kDependencies = [] {
    std::array<uint64_t, TVfhCaFile::DependencyCount> d{};
    d[4] = Ids({11});
    d[12] = Ids({11});
    d[13] = Ids({7, 10, 49, 50});
    d[14] = Ids({13});
    d[15] = Ids({13});
    d[16] = Ids({11, 13});
    d[17] = Ids({13, 24});
    d[18] = Ids({11, 13, 19});
    d[20] = Ids({24});
    d[22] = Ids({13, 21});
    d[23] = Ids({11, 21});
    d[24] = Ids({6, 8, 11});
    d[25] = Ids({24});
    d[26] = Ids({24});
    d[48] = Ids({11, 13});
    d[49] = Ids({24});
    d[50] = Ids({24});
    d[53] = Ids({11, 13});
    d[54] = Ids({11, 13});
    d[55] = Ids({20, 24});
    d[56] = Ids({13, 20});
    d[57] = Ids({11, 46, 52});
    return d;
}();

// Newest version first; equal versions stay where the sort leaves them.
int CompareByVersionDescending(const TBlockDescriptor& item, const TBlockDescriptor& pivot)
{
    // Compared instead of subtracted, because the difference of two unsigned 32-bit versions need
    // not fit an int.
    if (item.Version > pivot.Version) return -1;
    if (item.Version < pivot.Version) return 1;
    return 0;
}

// Restores stored bytes in place; false when they are no configuration file.
bool Restore(TVfhCaFileBytes& bytes)
{
    // The lower bound keeps the header accesses inside the vector and stops the body size from
    // wrapping below zero.
    if (bytes.size() < TVfhCaFile::HeaderSize || bytes.size() > TVfhCaFile::MaxFileSize) return false;
    // Must be taken before the next line removes the mask.
    const TVfcGostIv iv = VectorOf(bytes.data());
    for (size_t i = 0; i < TVfhCaFile::HeaderSize; ++i) bytes[i] ^= TVfhCaFile::HeaderMask;
    // The header is checked before the body is deciphered: bytes that are no
    // configuration file are refused at the cost of 64 bytes, not the whole.
    if (Crc32(bytes.data(), kHeaderCrcAt) != LoadLE32(&bytes[kHeaderCrcAt])) return false;
    if (LoadLE32(&bytes[kFormatAt]) > 1) return false;
    const uint32_t bodySize = static_cast<uint32_t>(bytes.size() - TVfhCaFile::HeaderSize);
    VfhFileCipher().DecryptCfb(bytes.data() + TVfhCaFile::HeaderSize, bodySize, iv);
    // The checksum is over the plain body, so it can be compared only after deciphering. On false
    // the bytes may be left half restored, which is why callers pass a copy or give up the object.
    return Crc32(bytes.data() + TVfhCaFile::HeaderSize, bodySize) == LoadLE32(&bytes[kBodyCrcAt]);
}

// Filler bytes 0..254 from one generator, seeded once.
void Fill(uint8_t* at, size_t count)
{
    static std::mutex lock;
    static std::mt19937 generator{std::random_device{}()};
    // The distribution is over int because the standard does not allow it over an 8-bit type.
    std::uniform_int_distribution<int> byte(0, 254);
    // Drawing a number changes the shared generator, so concurrent writers take turns.
    const std::lock_guard guard(lock);
    for (size_t i = 0; i < count; ++i) at[i] = static_cast<uint8_t>(byte(generator));
}

} // namespace

EVfhCaFileUnknownFormat::EVfhCaFileUnknownFormat()
    : Exception("Неизвестный формат файла")
{
}

// ---------------------------------------------------------------------------
// TVfhCaFileBlock

TVfhCaFileBlock::TVfhCaFileBlock(TVfhCaFileContext& context)
    : FContext(context)
{
}

void TVfhCaFileBlock::Write(TVfhCaFileBytes& buffer, size_t& position)
{
    // An offset and not a pointer, because writing the body may reallocate the buffer.
    FHeaderPosition = static_cast<int64_t>(position);
    uint8_t id = 0;
    uint32_t version = 0;
    // One class can have different ids or versions under different device types, so the lookup
    // needs both class and type.
    TVfhCaFile::GetBlockIdAndVersion(GetClassInfo(), FContext.GetTypeId(), id, version);
    EnsureCapacity(buffer, position + TVfhCaFile::BlockHeaderSize);
    StoreLE32(&buffer[position], id);
    StoreLE32(&buffer[position + 4], version);
    // The length is not known yet; zero holds its place until the body has been written.
    StoreLE32(&buffer[position + 8], 0);
    StoreLE32(&buffer[position + 12], 0);
    position += TVfhCaFile::BlockHeaderSize;
    WriteBody(buffer, position);
    if (FHeaderPosition >= 0) {
        const size_t header = static_cast<size_t>(FHeaderPosition);
        // Counts the body without its header, as ReadInto expects when it steps to the next block.
        const size_t length = position - header - TVfhCaFile::BlockHeaderSize;
        VFC_ASSERT(length <= std::numeric_limits<uint32_t>::max());
        StoreLE32(&buffer[header + 8], static_cast<uint32_t>(length));
        FHeaderPosition = -1;
    }
}

void TVfhCaFileBlock::Read(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    // The second comparison subtracts instead of adding, so a huge length cannot wrap round and
    // pass.
    VFC_ASSERT(position <= bytes.size() && length <= bytes.size() - position);
    // Limits the read primitives to this block's body, so a malformed record cannot run on into
    // the next block.
    FReadEnd = position + length;
    ReadBody(bytes, position, length);
}

void TVfhCaFileBlock::EnsureCapacity(TVfhCaFileBytes& buffer, size_t neededEnd)
{
    // The buffer is kept strictly larger than the needed end: a size of 2048 with an end of 2048
    // grows to 4096. Thus indexing at the new position is valid even when nothing more is written.
    if (neededEnd < buffer.size()) return;
    // The size being doubled is at most neededEnd, so this bound keeps the doubling from
    // overflowing.
    VFC_ASSERT(neededEnd < std::numeric_limits<size_t>::max() / 2);
    size_t size = std::max<size_t>(buffer.size(), 1);
    while (size <= neededEnd) size *= 2;
    // New bytes are zero. The storage may move, so pointers into the buffer do not outlive this
    // call.
    buffer.resize(size, 0);
}

void TVfhCaFileBlock::WriteBoolean(TVfhCaFileBytes& buffer, size_t& position, bool value)
{
    WriteByte(buffer, position, value ? 1 : 0);
}

void TVfhCaFileBlock::WriteByte(TVfhCaFileBytes& buffer, size_t& position, uint8_t value)
{
    WriteBytes(buffer, position, &value, 1);
}

void TVfhCaFileBlock::WriteWord(TVfhCaFileBytes& buffer, size_t& position, uint16_t value)
{
    uint8_t raw[2];
    // Puts the low byte first on every machine: 0x1234 becomes 34 12.
    StoreLE16(raw, value);
    WriteBytes(buffer, position, raw, sizeof raw);
}

void TVfhCaFileBlock::WriteInteger(TVfhCaFileBytes& buffer, size_t& position, int32_t value)
{
    uint8_t raw[4];
    // The cast keeps the two's complement bits, so -1 is written as four FF bytes.
    StoreLE32(raw, static_cast<uint32_t>(value));
    WriteBytes(buffer, position, raw, sizeof raw);
}

void TVfhCaFileBlock::WriteDuration(TVfhCaFileBytes& buffer, size_t& position, const TVfcDuration& value)
{
    static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559);
    // A duration is stored as a count of days in an IEEE 754 double, so twelve hours is 0.5. Its
    // bits are copied into an integer so that the byte order can be fixed.
    const double days = value.ToDays();
    uint64_t raw = 0;
    std::memcpy(&raw, &days, sizeof raw);
    uint8_t bytes[8];
    StoreLE64(bytes, raw);
    WriteBytes(buffer, position, bytes, sizeof bytes);
}

void TVfhCaFileBlock::WriteString(TVfhCaFileBytes& buffer, size_t& position, std::string_view value)
{
    // The file holds UTF-16 without a terminator. The count is in units, so a character outside
    // the basic plane counts as two.
    const std::u16string units = Utf8ToUtf16(value);
    // Keeps twice the count, the length in bytes, within 32 bits.
    VFC_ASSERT(units.size() <= std::numeric_limits<uint32_t>::max() / 2);
    // One capacity check for the whole string, so the buffer grows before the copy.
    EnsureCapacity(buffer, position + 4 + 2 * units.size());
    uint8_t count[4];
    StoreLE32(count, static_cast<uint32_t>(units.size()));
    WriteBytes(buffer, position, count, sizeof count);
    for (char16_t unit : units) {
        // Stored directly with no further check, relying on the capacity reserved above for the
        // whole string.
        StoreLE16(&buffer[position], static_cast<uint16_t>(unit));
        position += 2;
    }
}

void TVfhCaFileBlock::WriteBytes(TVfhCaFileBytes& buffer, size_t& position, const void* source, size_t count)
{
    EnsureCapacity(buffer, position + count);
    // A count of zero skips memcpy, whose pointers must be valid even when nothing is copied.
    if (count) std::memcpy(&buffer[position], source, count);
    position += count;
}

// The bounds check shared by the read primitives. With an end of 10 and a position of 8, asking
// for 4 bytes throws, since 2 remain. The position moves after the check, so a refused read leaves
// it where it was. The result points into the given bytes and is valid while they are unchanged.
const uint8_t* TVfhCaFileBlock::Take(const TVfhCaFileBytes& bytes, size_t& position, size_t count) const
{
    // FReadEnd never lies beyond the bytes (Read checks it).
    if (position > FReadEnd || count > FReadEnd - position || FReadEnd > bytes.size())
        throw EVfhCaFileUnknownFormat();
    const uint8_t* at = bytes.data() + position;
    position += count;
    return at;
}

bool TVfhCaFileBlock::ReadBoolean(const TVfhCaFileBytes& bytes, size_t& position) const
{
    // A nonzero byte counts as true here, whereas WriteBoolean produces just 0 and 1.
    return ReadByte(bytes, position) != 0;
}

uint8_t TVfhCaFileBlock::ReadByte(const TVfhCaFileBytes& bytes, size_t& position) const
{
    return *Take(bytes, position, 1);
}

uint16_t TVfhCaFileBlock::ReadWord(const TVfhCaFileBytes& bytes, size_t& position) const
{
    return LoadLE16(Take(bytes, position, 2));
}

int32_t TVfhCaFileBlock::ReadInteger(const TVfhCaFileBytes& bytes, size_t& position) const
{
    return static_cast<int32_t>(LoadLE32(Take(bytes, position, 4)));
}

TVfcDuration TVfhCaFileBlock::ReadDuration(const TVfhCaFileBytes& bytes, size_t& position) const
{
    const uint64_t raw = LoadLE64(Take(bytes, position, 8));
    double days = 0;
    std::memcpy(&days, &raw, sizeof days);
    try {
        // The eight bytes can form a number that FromDays refuses; its exception is turned into
        // the one that means a malformed file.
        return TVfcDuration::FromDays(days, true);
    } catch (const Exception&) {
        throw EVfhCaFileUnknownFormat();
    }
}

std::string TVfhCaFileBlock::ReadString(const TVfhCaFileBytes& bytes, size_t& position) const
{
    // Held in 64 bits so that doubling a large count from the file, such as 0x80000000, does not
    // wrap to zero.
    const uint64_t count = LoadLE32(Take(bytes, position, 4));
    // Checked before the string is allocated, so a false count is refused without reserving memory
    // for it.
    const uint8_t* p = Take(bytes, position, static_cast<size_t>(count * 2));
    std::u16string units(static_cast<size_t>(count), u'\0');
    for (uint64_t i = 0; i < count; ++i) units[static_cast<size_t>(i)] = static_cast<char16_t>(LoadLE16(p + 2 * i));
    const std::string text = Utf16ToUtf8(units);
    return text;
}

void TVfhCaFileBlock::ReadBytes(const TVfhCaFileBytes& bytes, size_t& position, size_t count,
                                void* destination) const
{
    const uint8_t* p = Take(bytes, position, count);
    if (count) std::memcpy(destination, p, count);
}

// ---------------------------------------------------------------------------
// TVfhCaFile

void TVfhCaFile::RegisterBlock(const ClassInfo& blockClass, TVfhCaFileBlockCreator create, uint8_t blockId,
                               uint16_t deviceType, uint32_t version, uint32_t maxRecords)
{
    VFC_ASSERT(create != nullptr);
    TRegistry& registry = Registry();
    // Device type, id and version together must be unique. Several versions of one id may stand
    // side by side, which lets older files be read.
    for (const TBlockDescriptor& d : registry.Descriptors)
        if (d.DeviceType == deviceType && d.BlockId == blockId && d.Version == version) {
            const std::string text =
                std::string(blockClass.Name()) + "[" + std::to_string(version) + "] is already registered";
            AssertionFailure(__FILE__, __LINE__, text.c_str());
        }
    TBlockDescriptor descriptor;
    descriptor.BlockClass = &blockClass;
    descriptor.BlockId = blockId;
    descriptor.Version = version;
    descriptor.DeviceType = deviceType;
    registry.Descriptors.Add(descriptor);
    // Zero means no limit and gets no entry; GetMaxRecords returns 0 when it finds none.
    if (maxRecords != 0) registry.Capacities.push_back({deviceType, blockId, version, maxRecords});
    const auto known = std::find_if(registry.Creators.begin(), registry.Creators.end(),
                                    [&](const auto& entry) { return entry.first == &blockClass; });
    // The first creator given for a class stays in use; later registrations of that class add
    // descriptors alone.
    if (known == registry.Creators.end()) registry.Creators.emplace_back(&blockClass, create);
}

void TVfhCaFile::GetBlockIdAndVersion(const ClassInfo& blockClass, uint16_t deviceType, uint8_t& blockId,
                                      uint32_t& version)
{
    // Takes the first match in order of registration. A class not registered for the device type
    // is a programming error and ends in the assertion.
    for (const TBlockDescriptor& d : Registry().Descriptors)
        if (d.BlockClass == &blockClass && d.DeviceType == deviceType) {
            blockId = d.BlockId;
            version = d.Version;
            return;
        }
    AssertionFailure(__FILE__, __LINE__);
}

std::vector<TBlockDescriptor> TVfhCaFile::GetDescriptors(uint16_t deviceType)
{
    std::vector<TBlockDescriptor> result;
    for (const TBlockDescriptor& d : Registry().Descriptors)
        if (d.DeviceType == deviceType) result.push_back(d);
    return result;
}

uint64_t TVfhCaFile::GetDependencies(uint32_t blockId) noexcept
{
    // The comparison keeps ids past the table from being used as an index; they have no
    // dependencies.
    return blockId < DependencyCount ? kDependencies[blockId] : 0;
}

std::vector<TBlockDescriptor> TVfhCaFile::GetWriteOrder(uint16_t deviceType)
{
    const std::vector<TBlockDescriptor> mine = GetDescriptors(deviceType);
    TVfcRecords16GrowArray sorted = InitRecords16(static_cast<int32_t>(mine.size()), 0, 2, 1);
    for (const TBlockDescriptor& d : mine) sorted.Add(d);
    // Sets the order in which placing is tried, so newer versions come first wherever dependencies
    // do not decide otherwise.
    SortRecords16(sorted, &CompareByVersionDescending);

    std::vector<TBlockDescriptor> order;
    order.reserve(mine.size());
    std::vector<bool> placed(static_cast<size_t>(sorted.Count), false);
    // Marked before its dependencies are placed, so a cycle cannot recurse forever.
    auto place = [&](auto& self, int32_t index) -> void {
        const TBlockDescriptor& d = sorted[index];
        for (int32_t k = 0; k < sorted.Count; ++k)
            if (placed[static_cast<size_t>(k)] && sorted[k].BlockId == d.BlockId && sorted[k].Version == d.Version)
                return;
        placed[static_cast<size_t>(index)] = true;
        const uint64_t dependencies = GetDependencies(d.BlockId);
        for (unsigned id = 0; id < DependencyCount; ++id) {
            if (!(dependencies & (uint64_t(1) << id))) continue;
            // A dependency brings in all registered versions of its id; an id not registered for
            // this device type matches nothing and is passed over.
            for (int32_t k = 0; k < sorted.Count; ++k)
                if (sorted[k].BlockId == id) self(self, k);
        }
        // Reached after the recursion, which is what puts the dependencies ahead.
        order.push_back(d);
    };
    for (int32_t i = 0; i < sorted.Count; ++i) place(place, i);
    return order;
}

uint32_t TVfhCaFile::GetMaxRecords(const TBlockDescriptor& descriptor)
{
    for (const TRegistry::TCapacity& c : Registry().Capacities)
        if (c.DeviceType == descriptor.DeviceType && c.BlockId == descriptor.BlockId && c.Version == descriptor.Version)
            return c.MaxRecords;
    return 0;
}

std::unique_ptr<TVfhCaFileBlock> TVfhCaFile::CreateBlock(const TBlockDescriptor& descriptor,
                                                         TVfhCaFileContext& context)
{
    for (const auto& [cls, create] : Registry().Creators)
        if (cls == descriptor.BlockClass) {
            std::unique_ptr<TVfhCaFileBlock> block = create(context);
            // Set after creation, since the creator is given the context alone; ReadRecords
            // enforces the limit.
            block->FMaxRecords = GetMaxRecords(descriptor);
            return block;
        }
    AssertionFailure(__FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// TVfhCaFileReader

TVfhCaFileReader::TVfhCaFileReader(std::span<const uint8_t> bytes)
{
    // Not even copied when too large to be a configuration.
    if (bytes.size() > MaxFileSize) throw EVfhCaFileUnknownFormat();
    // Restore changes the bytes in place, so the caller's are copied first.
    FBytes.assign(bytes.begin(), bytes.end());
    if (!Restore(FBytes)) throw EVfhCaFileUnknownFormat();
    // Taken after Restore, so the getters read the unmasked header.
    std::copy_n(FBytes.begin(), HeaderSize, FHeader.begin());
}

bool TVfhCaFileReader::IsConfigurationFile(std::span<const uint8_t> bytes)
{
    if (bytes.size() > MaxFileSize) return false;
    TVfhCaFileBytes copy(bytes.begin(), bytes.end());
    // Runs the complete check, body checksum included, so it costs as much as opening the file;
    // the restored copy is then discarded.
    return Restore(copy);
}

// For bytes that have already been through Restore. A second pass would put the mask back, and the
// TRestored argument keeps this constructor apart from the public one.
TVfhCaFileReader::TVfhCaFileReader(TVfhCaFileBytes restored, TRestored) : FBytes(std::move(restored))
{
    std::copy_n(FBytes.begin(), HeaderSize, FHeader.begin());
}

std::unique_ptr<TVfhCaFileReader> TVfhCaFileReader::TryCreate(std::span<const uint8_t> bytes)
{
    if (bytes.size() > MaxFileSize) return nullptr;
    TVfhCaFileBytes copy(bytes.begin(), bytes.end());
    // Returns null where the public constructor would throw, for callers that merely try whether
    // the bytes are a configuration.
    if (!Restore(copy)) return nullptr;
    return std::unique_ptr<TVfhCaFileReader>(new TVfhCaFileReader(std::move(copy), TRestored{}));
}

uint16_t TVfhCaFileReader::GetDeviceType() const noexcept { return LoadLE16(&FHeader[kDeviceTypeAt]); }

uint32_t TVfhCaFileReader::GetFormat() const noexcept { return LoadLE32(&FHeader[kFormatAt]); }

namespace {

// True when a stored value of the instance differs from the copy's.
bool DiffersFromCopy(const TVfcMetadataClass& metaClass, TObject* instance, const TVfcInstanceCopy& copy)
{
    TVfcDataContainer value;
    const auto& stored = metaClass.StoredAttributes();
    for (size_t i = 0; i < stored.size(); ++i) {
        // Relies on the copy's values standing in the order of StoredAttributes. An exact match
        // needs no read; otherwise the value is fetched and compared by its accessor.
        if (stored[i]->Accessor().HoldsExactly(instance, copy.Values[i])) continue;
        stored[i]->Accessor().Read(instance, value);
        if (stored[i]->DataAccessor()->Compare(value, copy.Values[i]) != 0) return true;
    }
    return false;
}

// What a container holds, without a caching client's container copying in
// the rest of the store first.
TVfcInstanceDynArray HeldInstances(TVfcStatefulContainer& container)
{
    // The qualified name calls this class's own Collect even if the container overrides it.
    return container.TVfcStatefulContainer::Collect(TObject::StaticClassInfo());
}

// Blocks write fields straight into the objects and tell the store once a
// record or block is done: a block that raises midway leaves fields the
// store's log never heard of, which the transaction's rollback cannot undo.
// What a read into a store must give back when it is refused, taken when
// it begins: the objects whose values already differed from those last
// recorded for them (written by someone who never told the store), with
// those values.
class TUntoldValues {
public:
    explicit TUntoldValues(TVfcStorageAbstractClient* client)
    {
        // Inside another transaction a cancel undoes nothing yet: the
        // outer one decides, and nothing is given back here.
        if (!client || client->Depth() != 0) return;
        // Left null when the constructor returns early, which turns BeforeCancel and AfterCancel
        // into no-ops.
        FClient = client;
        TVfcStatefulContainer& container = client->Context();
        for (TObject* instance : HeldInstances(container)) {
            const TVfcStatefulNode* node = container.FindNode(instance);
            // Saves the present values, not the recorded ones, because BeforeCancel is about to
            // overwrite them.
            if (node && node->Copy && DiffersFromCopy(node->MetaClass(), instance, *node->Copy))
                FUntold.push_back({instance, node->MetaClass().TakeCopy(instance)});
        }
    }

    // Every held object back to the values last recorded for it (raw
    // fields, no setters), while the transaction is still open, so that
    // nothing is recorded outside it: the rollback then takes the recorded
    // changes back.
    void BeforeCancel() const noexcept
    {
        if (!FClient) return;
        try {
            TVfcStatefulContainer& container = FClient->Context();
            for (TObject* instance : HeldInstances(container))
                if (TVfcStatefulNode* node = container.FindNode(instance); node && node->Copy)
                    node->MetaClass().RestoreFromCopy(*node->Copy, instance);
        } catch (...) {
            // The transaction is cancelled whatever happens, and the failure
            // that brought the read here is the one its caller hears of.
        }
    }

    // And what differed from the record when the read began comes back.
    void AfterCancel() const noexcept
    {
        if (!FClient) return;
        try {
            TVfcStatefulContainer& container = FClient->Context();
            // The node is looked up again, as the rollback may have removed the object; the saved
            // pointer serves as a key until then.
            for (const TUntold& u : FUntold)
                if (const TVfcStatefulNode* node = container.FindNode(u.Instance))
                    node->MetaClass().RestoreFromCopy(*u.Values, u.Instance);
        } catch (...) {
        }
    }

private:
    struct TUntold {
        TObject* Instance;
        std::unique_ptr<TVfcInstanceCopy> Values;
    };
    TVfcStorageAbstractClient* FClient = nullptr;
    std::vector<TUntold> FUntold;
};

} // namespace

void TVfhCaFileReader::ReadInto(TVfhCaFileContext& context)
{
    struct TNoted {
        uint32_t Id;
        uint32_t Version;
        size_t Body;
        size_t Length;
    };
    // First pass: every header and body must lie in the file.
    std::vector<TNoted> noted;
    // The blocks' framing is checked as a whole before the transaction opens, so a file with a
    // broken header or length changes nothing in the store.
    const size_t end = FBytes.size();
    for (size_t position = HeaderSize; position < end;) {
        if (end - position < BlockHeaderSize) throw EVfhCaFileUnknownFormat();
        const uint8_t* h = &FBytes[position];
        const uint64_t length = LoadLE32(h + 8);
        const uint64_t body = uint64_t(position) + BlockHeaderSize;
        // The header check above guarantees that body is not past end, so the subtraction cannot
        // wrap. A length of 50 with 40 bytes left is refused.
        if (length > end - body) throw EVfhCaFileUnknownFormat();
        noted.push_back({LoadLE32(h), LoadLE32(h + 4), static_cast<size_t>(body), static_cast<size_t>(length)});
        position = static_cast<size_t>(body + length);
    }

    const std::vector<TBlockDescriptor> descriptors = GetDescriptors(context.GetTypeId());
    auto registered = [&](uint32_t id, uint32_t version) -> const TBlockDescriptor* {
        if (id > std::numeric_limits<uint8_t>::max()) return nullptr; // the registry holds 8-bit ids
        for (const TBlockDescriptor& d : descriptors)
            if (d.BlockId == id && d.Version == version) return &d;
        return nullptr;
    };
    // For each id, the newest version both present and registered.
    std::array<const TBlockDescriptor*, 256> newest{};
    // If the file holds versions 1, 2 and 5 of an id and just 1 and 2 are registered, 2 is picked.
    // Blocks without a registered version are passed over without an error.
    for (const TNoted& block : noted)
        if (const TBlockDescriptor* own = registered(block.Id, block.Version))
            if (!newest[block.Id] || newest[block.Id]->Version < block.Version) newest[block.Id] = own;
    auto chosen = [&](const TNoted& block) -> const TBlockDescriptor* {
        const TBlockDescriptor* own = registered(block.Id, block.Version);
        // The test of own comes first for a reason: it is null for ids above 255, which would
        // index past the array. Two blocks with the same id and version are both read, since they
        // share a descriptor.
        return own && own == newest[block.Id] ? own : nullptr;
    };

    // Must be built before the transaction begins, because it looks for a depth of zero to see
    // whether this read is the outermost one.
    const TUntoldValues untold(context.GetClient());
    context.BeginTransaction();
    try {
        for (const TNoted& block : noted) {
            FPosition = block.Body;
            if (const TBlockDescriptor* descriptor = chosen(block)) {
                std::unique_ptr<TVfhCaFileBlock> reader = CreateBlock(*descriptor, context);
                reader->Read(FBytes, FPosition, block.Length);
            }
            // The next block starts where this one's length says, wherever its reading stopped.
            FPosition = block.Body + block.Length;
        }
        // Done inside the transaction, so a refused file leaves the device's default mark as it
        // was.
        context.SetDefault(false);
        context.EndTransaction();
    } catch (...) {
        // The order matters: raw fields go back to their recorded values while the transaction is
        // open, the cancel undoes recorded changes, and values that were unrecorded before the
        // read return last.
        untold.BeforeCancel();
        context.CancelTransaction();
        untold.AfterCancel();
        throw;
    }
}

// ---------------------------------------------------------------------------
// TVfhCaFileWriter

TVfhCaFileWriter::TVfhCaFileWriter(TVfhCaFileContext& context)
    : FContext(context)
{
}

void TVfhCaFileWriter::WriteBlocks()
{
    // Starts from zeros, so header bytes that Run does not fill in are zero.
    FBuffer.assign(kInitialBufferSize, 0);
    // Leaves room for the header, which can be completed only when the body is known.
    FPosition = HeaderSize;
    for (const TBlockDescriptor& descriptor : GetWriteOrder(FContext.GetTypeId())) {
        std::unique_ptr<TVfhCaFileBlock> block = CreateBlock(descriptor, FContext);
        block->Write(FBuffer, FPosition);
    }
    // Drops the spare room left by doubling; the size now marks the true end of the body.
    FBuffer.resize(FPosition);
    VFC_ASSERT(FBuffer.size() - HeaderSize <= std::numeric_limits<uint32_t>::max());
}

void TVfhCaFileWriter::Run(TVfhCaFileBytes& bytes)
{
    WriteBlocks();

    // The buffer does not grow from here on, so the pointer stays valid.
    uint8_t* header = FBuffer.data();
    StoreLE32(header + kFormatAt, kWrittenFormat);
    StoreLE16(header + kDeviceTypeAt, FContext.GetTypeId());
    Fill(header + FillerAt, FillerSize);
    const uint32_t bodySize = static_cast<uint32_t>(FBuffer.size() - HeaderSize);
    // Both checksums are over plain bytes, so they come before masking and enciphering, and the
    // body's comes before the header's.
    StoreLE32(header + kBodyCrcAt, Crc32(header + HeaderSize, bodySize));
    StoreLE32(header + kHeaderCrcAt, Crc32(header, kHeaderCrcAt));

    for (size_t i = 0; i < HeaderSize; ++i) header[i] ^= HeaderMask;
    // Follows the masking because VectorOf needs the header as it will be stored.
    VfhFileCipher().EncryptCfb(header + HeaderSize, bodySize, VectorOf(header));
    bytes = std::move(FBuffer);
    FBuffer.clear();
}

void TVfhCaFileWriter::WriteToBytes(TVfhCaFileContext& context, TVfhCaFileBytes& bytes)
{
    TVfhCaFileWriter writer(context);
    writer.Run(bytes);
}

void TVfhCaFileWriter::WriteBodyToBytes(TVfhCaFileContext& context, TVfhCaFileBytes& body)
{
    TVfhCaFileWriter writer(context);
    writer.WriteBlocks();
    // Gives the blocks as plain bytes, without header, mask or cipher.
    body.assign(writer.FBuffer.begin() + static_cast<std::ptrdiff_t>(HeaderSize), writer.FBuffer.end());
}

void TVfhCaFileWriter::SaveToFile(TVfhCaFileContext& context, const std::string& target)
{
    TVfhCaFileBytes bytes;
    // The bytes are complete before a file is opened, so a block that throws leaves nothing on
    // disk.
    WriteToBytes(context, bytes);

    // A name of our own beside the target: created exclusively, with the
    // permissions a plain create would give it.
    const std::filesystem::path path(target);
    // The temporary file sits in the target's folder so that the final rename stays within one
    // file system. A bare file name means the current folder.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Separates saves made by threads of one process, while the process id in the name separates
    // processes.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = (folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                          std::to_string(++counter) + ".tmp"))
                   .string();
        // O_EXCL makes the open fail on an existing name instead of overwriting that file; the
        // umask reduces the 0666.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Copied at once, since building the message below may change errno.
        const int error = errno;
        // A taken name is tried again with the next counter value, up to 100 times; other errors
        // are raised immediately.
        if (fd < 0 && (error != EEXIST || attempt >= 100)) RaiseOSError(error, "open " + temp);
    }
    // Receives the error as an argument because close and unlink may overwrite errno. The
    // temporary file is removed before the exception leaves.
    auto fail = [&](int error, const char* what) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        RaiseOSError(error, what);
    };
    // One write may accept fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 sets no errno, so it is reported as EIO instead of looping without
        // progress.
        if (n <= 0) fail(n < 0 ? errno : EIO, "write");
        done += static_cast<size_t>(n);
    }
    // Flushed before the rename, so that the target's name is not given to contents the system has
    // yet to store.
    if (::fsync(fd) != 0) fail(errno, "fsync");
    const int closed = ::close(fd);
    // Cleared even if close failed, so fail does not close the same number twice.
    fd = -1;
    if (closed != 0) fail(errno, "close");
    // Replaces an existing target in one step: other processes see either the old file or the
    // complete new one.
    if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno, "rename");
}

// ---------------------------------------------------------------------------
// The pane's context and values by attribute name

uint16_t TVfhCaFileModelContext::GetTypeId() const { return FDevice.TypeId; }
void TVfhCaFileModelContext::BeginTransaction() { FClient.BeginTransaction(); }
void TVfhCaFileModelContext::EndTransaction() { FClient.EndTransaction(); }
void TVfhCaFileModelContext::CancelTransaction() { FClient.CancelTransaction(); }

void TVfhCaFileModelContext::SetDefault(bool value)
{
    // An unchanged value is not reported, so it causes no update in the store.
    if (FDevice.Default == value) return;
    FDevice.Default = value;
    // The field was assigned directly, so the store has to be told of the change.
    FClient.UpdateInstance(&FDevice);
}

TVfcStorageAbstractClient& TVfhCaFileBlock::GetClient() const
{
    TVfcStorageAbstractClient* client = FContext.GetClient();
    // A context may have no client; blocks that work with the store require one.
    VFC_ASSERT(client);
    return *client;
}

TVfhNativeDevice& TVfhCaFileBlock::GetDevice() const
{
    TVfhNativeDevice* device = FContext.GetDevice();
    VFC_ASSERT(device);
    return *device;
}

namespace {

void WriteSerial(TVfhCaFileBytes& buffer, size_t& position, std::string_view serial, uint8_t fill)
{
    std::array<uint8_t, 6> address{};
    // A serial that does not parse fills all six bytes, replacing whatever the parser may have
    // left there: 00 or FF, as the caller chose.
    if (ParseMacAddress(address, serial) != vfhMacParsed) address.fill(fill);
    TVfhCaFileBlock::WriteBytes(buffer, position, address.data(), address.size());
}

// Bytes of the fixed-width integer kinds; 0 for the others.
unsigned OrdinalWidth(uint8_t kind)
{
    switch (kind) {
    case vfcKindOrdinal8U: case vfcKindOrdinal8S: case vfcKindBoolean: return 1;
    case vfcKindOrdinal16U: case vfcKindOrdinal16S: return 2;
    case vfcKindOrdinal32U: case vfcKindOrdinal32S: return 4;
    case vfcKindOrdinal64U: case vfcKindOrdinal64S: return 8;
    // Zero also tells WriteValue and ReadValue that the kind is not an integer and must be handled
    // by their switch.
    default: return 0;
    }
}

bool IsSignedOrdinal(uint8_t kind)
{
    return kind == vfcKindOrdinal8S || kind == vfcKindOrdinal16S || kind == vfcKindOrdinal32S ||
           kind == vfcKindOrdinal64S;
}

TVfcMetadataAttribute* FindAttribute(TVfcStorageAbstractClient& client, TObject* instance, std::string_view name)
{
    VFC_ASSERT(instance);
    return client.Catalogue().GetMetadata(instance)->GetAttributeByName(name);
}

} // namespace

void TVfhCaFileBlock::WriteMacAddress(TVfhCaFileBytes& buffer, size_t& position, std::string_view serial)
{
    WriteSerial(buffer, position, serial, 0x00);
}

void TVfhCaFileBlock::WriteMacAddressOrAllOnes(TVfhCaFileBytes& buffer, size_t& position, std::string_view serial)
{
    WriteSerial(buffer, position, serial, 0xFF);
}

std::string TVfhCaFileBlock::ReadMacAddress(const TVfhCaFileBytes& bytes, size_t& position) const
{
    std::array<uint8_t, 6> address{};
    ReadBytes(bytes, position, address.size(), address.data());
    return MacAddressToText(address);
}

void TVfhCaFileBlock::WriteAttribute(TObject* instance, std::string_view name, TVfhCaFileBytes& buffer,
                                     size_t& position) const
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfcMetadataAttribute* attribute = FindAttribute(client, instance, name);
    WriteValue(*attribute, attribute->ReadFor(&client, instance), buffer, position);
}

void TVfhCaFileBlock::WriteValue(const TVfcMetadataAttribute& attribute, const TVfcDataContainer& value,
                                 TVfhCaFileBytes& buffer, size_t& position)
{
    const uint8_t kind = attribute.DataAccessor()->GetKind();
    if (const unsigned width = OrdinalWidth(kind)) {
        // Integers of every width are held as 64 bits, and an empty value is written as zero.
        const uint64_t raw = value.IsEmpty() ? 0 : std::get<uint64_t>(value.Value);
        uint8_t bytes[8];
        StoreLE64(bytes, raw);
        // The low bytes come first, so writing the first ones narrows the value: -2 as a 16-bit
        // integer gives FE FF.
        WriteBytes(buffer, position, bytes, width);
        return;
    }
    switch (kind) {
    case vfcKindDateTime:
    case vfcKindDouble: {
        // Dates share the double's form, and an empty value becomes 0.0.
        const double number = value.IsEmpty() ? 0.0 : std::get<double>(value.Value);
        uint64_t raw = 0;
        std::memcpy(&raw, &number, sizeof raw);
        uint8_t bytes[8];
        StoreLE64(bytes, raw);
        WriteBytes(buffer, position, bytes, sizeof bytes);
        return;
    }
    case vfcKindString:
        WriteString(buffer, position, value.IsEmpty() ? std::string_view() : std::get<std::string>(value.Value));
        return;
    case vfcKindDuration:
        WriteDuration(buffer, position, value.IsEmpty() ? TVfcDuration() : std::get<TVfcDuration>(value.Value));
        return;
    default:
        // Byte arrays, containers and memory references have no file form.
        VFC_ASSERT(false);
    }
}

void TVfhCaFileBlock::ReadAttribute(TObject* instance, std::string_view name, const TVfhCaFileBytes& bytes,
                                    size_t& position) const
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfcMetadataAttribute* attribute = FindAttribute(client, instance, name);
    // The value is read in full before SetValue runs, so bytes that end too early leave the
    // attribute as it was.
    attribute->SetValue(&client, instance, ReadValue(*attribute, bytes, position));
}

TVfcDataContainer TVfhCaFileBlock::ReadValue(const TVfcMetadataAttribute& attribute, const TVfhCaFileBytes& bytes,
                                             size_t& position) const
{
    const TVfcDataAccessor* accessor = attribute.DataAccessor();
    const uint8_t kind = accessor->GetKind();
    TVfcDataContainer value;
    if (const unsigned width = OrdinalWidth(kind)) {
        // Zeroed so that the bytes above the stored width do not disturb the number.
        uint8_t raw[8] = {};
        ReadBytes(bytes, position, width, raw);
        uint64_t number = LoadLE64(raw);
        // Extends the sign of narrower integers: FE FF reads as 0xFFFE, bit 15 is set, and the
        // upper 48 bits are filled to make -2. Eight bytes need no extension, and a shift by 64
        // would be undefined.
        if (IsSignedOrdinal(kind) && width < 8 && (number >> (8 * width - 1)) & 1)
            number |= ~uint64_t(0) << (8 * width);
        // Reduces a nonzero byte to 1, so the container holds one form of true.
        if (kind == vfcKindBoolean) number = number != 0;
        accessor->Store(value, number);
        return value;
    }
    switch (kind) {
    case vfcKindDateTime:
    case vfcKindDouble: {
        uint8_t raw[8];
        ReadBytes(bytes, position, sizeof raw, raw);
        const uint64_t bits = LoadLE64(raw);
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        accessor->Store(value, number);
        break;
    }
    case vfcKindString:
        accessor->Store(value, ReadString(bytes, position));
        break;
    case vfcKindDuration:
        accessor->Store(value, ReadDuration(bytes, position));
        break;
    default:
        VFC_ASSERT(false);
    }
    return value;
}

// ---------------------------------------------------------------------------
// Cyclic blocks

std::vector<TObject*> TVfhCaFileBlockCycle::Select(const ClassInfo*& instanceClass)
{
    // Cleared so that the assertion below catches a GetSelection that names no class.
    instanceClass = nullptr;
    TVfcInstanceFilter* filter = nullptr;
    std::string orderAttribute;
    GetSelection(instanceClass, filter, orderAttribute);
    VFC_ASSERT(instanceClass);
    // Holds the filter until the function returns; it may be null, in which case the selection
    // takes every instance of the class.
    TVfcAutoRef<TVfcInstanceFilter> keep(filter);
    TVfcStorageAbstractClient& client = GetClient();
    std::vector<TObject*> selected;
    for (TObject* instance : client.GetInstances(*instanceClass))
        if (!filter || filter->Accepts(&client, instance)) selected.push_back(instance);
    if (!orderAttribute.empty()) {
        TVfcMetadataAttribute* attribute =
            client.Catalogue().GetMetadataByInstanceClass(instanceClass)->GetAttributeByName(orderAttribute);
        // The keys are read once before sorting, not again at each comparison.
        std::vector<std::pair<TVfcDataContainer, TObject*>> keyed;
        for (TObject* instance : selected) keyed.emplace_back(attribute->ReadFor(&client, instance), instance);
        // Stable, so objects with equal keys keep the order in which the store returned them.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
        for (size_t i = 0; i < keyed.size(); ++i) selected[i] = keyed[i].second;
    }
    return selected;
}

void TVfhCaFileBlockCycle::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    const ClassInfo* instanceClass = nullptr;
    // No record count is written; on reading, the block's length tells where the records end.
    for (TObject* instance : Select(instanceClass)) WriteRecord(instance, buffer, position);
}

void TVfhCaFileBlockCycle::ReadRecords(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    const size_t end = std::min(position + length, bytes.size());
    for (uint32_t records = 0; position < end; ++records) {
        // Checked before a record is read: with a limit of 3, the block is refused when a fourth
        // record would start. Exactly 3 are accepted.
        if (GetMaxRecords() != 0 && records == GetMaxRecords()) throw EVfhCaFileUnknownFormat();
        const size_t before = position;
        ReadRecord(bytes, position);
        // A record that reads nothing would loop for ever.
        if (position == before) throw EVfhCaFileUnknownFormat();
    }
}

void TVfhCaFileBlockCycle::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    ReadRecords(bytes, position, length);
}

void TVfhCaFileBlockCycleWithReplace::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    const ClassInfo* instanceClass = nullptr;
    // Uses the same selection as writing, so what a write would put into the file is what a read
    // replaces.
    std::vector<TObject*> existing = Select(instanceClass);
    if (!existing.empty()) {
        TVfcInstanceDynArray deleted;
        GetClient().DeleteInstances(existing, deleted);
    }
    // Comes after the deletion, so new objects are not caught by it. Under ReadInto both steps
    // belong to one transaction, and a refused record cancels the deletion too.
    ReadRecords(bytes, position, length);
}

} // namespace Vek
