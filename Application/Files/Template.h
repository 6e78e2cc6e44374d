#pragma once
// Configuration files (*.dlc): a 64-byte header and a body of versioned blocks.
//
// Header (little-endian; stored XORed byte by byte with HeaderMask):
//    0  format: 1 when written, 0 and 1 accepted
//    4  device type
//    6  50 random filler bytes, each 0..254, new for every save
//   56  CRC-32 of the body (before enciphering)
//   60  CRC-32 of header bytes 0..59
// The body is enciphered with GOST 28147-89 in feedback mode under the files
// key, with the stored (scrambled) words at 56 and 60 as vector.
//
// Block: id (4), version (4), body length (4), reserved 0 (4), body.
//
// Device families register their block classes per device type at start-up;
// the writer writes every registered version, blocks that others depend on
// first, and the reader reads for each id the newest version that is both in
// the file and registered. Files are untrusted: every block, and every value a
// block reads, is checked against the bounds it lies in, and a file that fails
// any check is refused whole, leaving the model as it was.
#include "Frameworks/Core/Rtl/BlockDescriptors.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Durations.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vek {

class TVfcInstanceFilter;
class TVfcMetadataAttribute;
class TVfcStorageAbstractClient;
struct TVfcDataContainer;
class TVfhNativeDevice;

using TVfhCaFileBytes = std::vector<uint8_t>;

// "Неизвестный формат файла": the bytes are no configuration file, or one that
// cannot be read.
class EVfhCaFileUnknownFormat : public Exception {
public:
    EVfhCaFileUnknownFormat();
    const char* ClassName() const noexcept override { return "EVfhCaFileUnknownFormat"; }
};

// What a file is written from and read into: the pane's storage client and
// its device, as the container sees them. Blocks reach the model through it.
class TVfhCaFileContext {
public:
    virtual ~TVfhCaFileContext() = default;
    // The device's type code; it chooses the registered blocks.
    virtual uint16_t GetTypeId() const = 0;
    // Reading runs inside one transaction: begun before the first block, ended
    // after the last, cancelled when anything fails.
    virtual void BeginTransaction() = 0;
    virtual void EndTransaction() = 0;
    virtual void CancelTransaction() = 0;
    // A configuration read from a file is no longer the factory default.
    virtual void SetDefault(bool value) = 0;
    // The model the blocks address by attribute name; nil for contexts that
    // carry no store.
    virtual TVfcStorageAbstractClient* GetClient() const { return nullptr; }
    virtual TVfhNativeDevice* GetDevice() const { return nullptr; }
};

// The context of a pane: its storage client and its device.
class TVfhCaFileModelContext : public TVfhCaFileContext {
public:
    TVfhCaFileModelContext(TVfcStorageAbstractClient& client, TVfhNativeDevice& device)
        : FClient(client), FDevice(device)
    {
    }
    uint16_t GetTypeId() const override;
    void BeginTransaction() override;
    void EndTransaction() override;
    void CancelTransaction() override;
    // Reported through the client (inside its open transaction).
    void SetDefault(bool value) override;
    TVfcStorageAbstractClient* GetClient() const override { return &FClient; }
    TVfhNativeDevice* GetDevice() const override { return &FDevice; }

private:
    TVfcStorageAbstractClient& FClient;
    TVfhNativeDevice& FDevice;
};

// One block of a configuration file. A block class writes one part of the
// model into a block body and reads it back; the container makes one block
// object per block it writes or reads, through the class's registered creator.
class TVfhCaFileBlock : public TObject {
    VEK_CLASS_IN(TVfhCaFileBlock, TObject, "Vek.Hardware.Application.Files.Template")
public:
    explicit TVfhCaFileBlock(TVfhCaFileContext& context);

    // Writes the header with the block's registered id and version, the body,
    // and then the body's length into the header. A block a family only reads
    // writes nothing, header included.
    virtual void Write(TVfhCaFileBytes& buffer, size_t& position);
    // Reads a body of `length` bytes at position (which must lie in the bytes).
    // A read primitive that would pass the body's end raises
    // EVfhCaFileUnknownFormat. The position is left where the body's reading
    // stopped.
    void Read(const TVfhCaFileBytes& bytes, size_t& position, size_t length);

    // When the needed end is not below the buffer's length, the buffer doubles
    // (new bytes zero) until its length is above it.
    static void EnsureCapacity(TVfhCaFileBytes& buffer, size_t neededEnd);

    // Write primitives: each advances the position by what it writes.
    static void WriteBoolean(TVfhCaFileBytes& buffer, size_t& position, bool value);
    static void WriteByte(TVfhCaFileBytes& buffer, size_t& position, uint8_t value);
    static void WriteWord(TVfhCaFileBytes& buffer, size_t& position, uint16_t value);
    static void WriteInteger(TVfhCaFileBytes& buffer, size_t& position, int32_t value);
    // The duration in days, as an IEEE double.
    static void WriteDuration(TVfhCaFileBytes& buffer, size_t& position, const TVfcDuration& value);
    // A 32-bit count of UTF-16 code units, then the code units.
    static void WriteString(TVfhCaFileBytes& buffer, size_t& position, std::string_view value);
    static void WriteBytes(TVfhCaFileBytes& buffer, size_t& position, const void* source, size_t count);

    // Read primitives, checked against the end of the body being read.
    bool ReadBoolean(const TVfhCaFileBytes& bytes, size_t& position) const;
    uint8_t ReadByte(const TVfhCaFileBytes& bytes, size_t& position) const;
    uint16_t ReadWord(const TVfhCaFileBytes& bytes, size_t& position) const;
    int32_t ReadInteger(const TVfhCaFileBytes& bytes, size_t& position) const;
    // Days back to a duration at microsecond precision; a value no duration
    // can hold is a malformed file.
    TVfcDuration ReadDuration(const TVfhCaFileBytes& bytes, size_t& position) const;
    std::string ReadString(const TVfhCaFileBytes& bytes, size_t& position) const;
    void ReadBytes(const TVfhCaFileBytes& bytes, size_t& position, size_t count, void* destination) const;

    // A device serial as its six bytes: those of the text, or six zero bytes
    // (six 0xFF bytes) when the text is empty or malformed.
    static void WriteMacAddress(TVfhCaFileBytes& buffer, size_t& position, std::string_view serial);
    static void WriteMacAddressOrAllOnes(TVfhCaFileBytes& buffer, size_t& position, std::string_view serial);
    // Six bytes as "00:0C:18:AB:01:FF".
    std::string ReadMacAddress(const TVfhCaFileBytes& bytes, size_t& position) const;

    // A value of the context's model addressed by the attribute's name, in
    // the fixed form of the attribute's kind: integers and Booleans in their
    // width, date-times and doubles as doubles, durations as doubles of days,
    // strings counted in UTF-16. Byte arrays, containers and references have
    // no form (assertion), nor has an unknown name. A value read is assigned
    // through the attribute, so its setter runs.
    void WriteAttribute(TObject* instance, std::string_view name, TVfhCaFileBytes& buffer, size_t& position) const;
    void ReadAttribute(TObject* instance, std::string_view name, const TVfhCaFileBytes& bytes,
                       size_t& position) const;
    // The same forms for a value of the attribute's kind, without an instance:
    // for blocks that store a value into a field without its setter, hold it,
    // or read it only to step over it.
    static void WriteValue(const TVfcMetadataAttribute& attribute, const TVfcDataContainer& value,
                           TVfhCaFileBytes& buffer, size_t& position);
    TVfcDataContainer ReadValue(const TVfcMetadataAttribute& attribute, const TVfhCaFileBytes& bytes,
                                size_t& position) const;

protected:
    virtual void WriteBody(TVfhCaFileBytes& buffer, size_t& position) = 0;
    virtual void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) = 0;

    TVfhCaFileContext& GetContext() const noexcept { return FContext; }
    // The most records any device of the type holds in the block; 0: no limit.
    uint32_t GetMaxRecords() const noexcept { return FMaxRecords; }
    // The context's model; a context without one is a programming error.
    TVfcStorageAbstractClient& GetClient() const;
    TVfhNativeDevice& GetDevice() const;

private:
    const uint8_t* Take(const TVfhCaFileBytes& bytes, size_t& position, size_t count) const;

    friend class TVfhCaFile;
    TVfhCaFileContext& FContext;
    uint32_t FMaxRecords = 0;
    // Where the header of the block being written starts; -1 otherwise.
    int64_t FHeaderPosition = -1;
    // End of the body being read; nothing can be read outside a body.
    size_t FReadEnd = 0;
};

// A block with one record per object of a class.
class TVfhCaFileBlockCycle : public TVfhCaFileBlock {
    VEK_CLASS_IN(TVfhCaFileBlockCycle, TVfhCaFileBlock, "Vek.Hardware.Application.Files.Template")
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    // The class of the objects, optionally a filter (nil: all of the class)
    // and the name of the attribute they are written in ascending order of
    // (empty: the store's order). The block keeps a reference on the filter.
    virtual void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                              std::string& orderAttribute) = 0;
    // One record; must advance the position.
    virtual void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) = 0;
    virtual void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) = 0;

    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
    // Records until the body's end; a record that reads nothing is a malformed
    // file, and so is a record beyond the block's registered capacity.
    void ReadRecords(const TVfhCaFileBytes& bytes, size_t& position, size_t length);
    // The selected objects of the context's store.
    std::vector<TObject*> Select(const ClassInfo*& instanceClass);
};

// The same, deleting the selected objects before the records are read.
class TVfhCaFileBlockCycleWithReplace : public TVfhCaFileBlockCycle {
    VEK_CLASS_IN(TVfhCaFileBlockCycleWithReplace, TVfhCaFileBlockCycle, "Vek.Hardware.Application.Files.Template")
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// The virtual constructor of a block class.
using TVfhCaFileBlockCreator = std::unique_ptr<TVfhCaFileBlock> (*)(TVfhCaFileContext& context);

template <class TBlock>
std::unique_ptr<TVfhCaFileBlock> CreateFileBlock(TVfhCaFileContext& context)
{
    return std::make_unique<TBlock>(context);
}

// The process-wide block registry and the lookups over it.
class TVfhCaFile : public TObject {
    VEK_CLASS_IN(TVfhCaFile, TObject, "Vek.Hardware.Application.Files.Template")
public:
    static constexpr size_t HeaderSize = 64;
    static constexpr size_t BlockHeaderSize = 16;
    static constexpr size_t FillerAt = 6;
    static constexpr size_t FillerSize = 50;
    // Scrambles the stored header. Not 0, so that the vector taken from the
    // stored header differs from the one in the plain header.
    static constexpr uint8_t HeaderMask = 0x3E;
    // Block ids with an entry in the dependency table.
    static constexpr unsigned DependencyCount = 62;
    // Larger files are refused unread. The largest configuration (a panel's
    // whole memory image with every name and list) stays well under 1 MiB;
    // 16 MiB leaves room for any family to come while keeping a hostile file
    // from costing seconds of deciphering and gigabytes of memory.
    static constexpr size_t MaxFileSize = size_t(16) << 20;

    // Appends a descriptor. Registering one (device type, block id, version)
    // twice is an assertion: "<class>[<version>] is already registered".
    // maxRecords is what the largest device of the type can hold in a block
    // of records (0: no limit): a file whose block holds more is no file of
    // such a device, and is refused before its extra records cost anything.
    static void RegisterBlock(const ClassInfo& blockClass, TVfhCaFileBlockCreator create, uint8_t blockId,
                              uint16_t deviceType, uint32_t version, uint32_t maxRecords = 0);
    template <class TBlock>
    static void RegisterBlock(uint8_t blockId, uint16_t deviceType, uint32_t version, uint32_t maxRecords = 0)
    {
        RegisterBlock(TBlock::StaticClassInfo(), &CreateFileBlock<TBlock>, blockId, deviceType, version, maxRecords);
    }
    // The capacity registered with the descriptor's block (0: none).
    static uint32_t GetMaxRecords(const TBlockDescriptor& descriptor);

    // The first descriptor of the class for the device type; none is an assertion.
    static void GetBlockIdAndVersion(const ClassInfo& blockClass, uint16_t deviceType, uint8_t& blockId,
                                     uint32_t& version);
    // The descriptors of the device type, in registration order.
    static std::vector<TBlockDescriptor> GetDescriptors(uint16_t deviceType);
    // Every descriptor of the device type once, newest versions first and each
    // after the blocks its id depends on.
    static std::vector<TBlockDescriptor> GetWriteOrder(uint16_t deviceType);
    // The ids that must be written before blocks of this id, as bits.
    static uint64_t GetDependencies(uint32_t blockId) noexcept;

protected:
    static std::unique_ptr<TVfhCaFileBlock> CreateBlock(const TBlockDescriptor& descriptor,
                                                        TVfhCaFileContext& context);
};

class TVfhCaFileReader : public TVfhCaFile {
    VEK_CLASS_IN(TVfhCaFileReader, TVfhCaFile, "Vek.Hardware.Application.Files.Template")
public:
    // Copies, restores and checks the bytes: raises EVfhCaFileUnknownFormat
    // when they are no configuration file (or one over MaxFileSize).
    explicit TVfhCaFileReader(std::span<const uint8_t> bytes);

    // True when a copy of the bytes passes the reader's checks.
    static bool IsConfigurationFile(std::span<const uint8_t> bytes);
    // A reader of the bytes, or nil when they are no configuration file: the
    // check and the reading share one copy, restored once.
    static std::unique_ptr<TVfhCaFileReader> TryCreate(std::span<const uint8_t> bytes);

    uint16_t GetDeviceType() const noexcept;
    uint32_t GetFormat() const noexcept;
    const std::array<uint8_t, HeaderSize>& GetHeader() const noexcept { return FHeader; }

    // Reads the blocks into the model inside one transaction of the context.
    // A malformed block structure is refused before the model is touched;
    // a failure while reading cancels the transaction and passes on.
    void ReadInto(TVfhCaFileContext& context);

private:
    struct TRestored {};
    TVfhCaFileReader(TVfhCaFileBytes restored, TRestored);

    TVfhCaFileBytes FBytes;
    size_t FPosition = HeaderSize;
    std::array<uint8_t, HeaderSize> FHeader{};
};

class TVfhCaFileWriter : public TVfhCaFile {
    VEK_CLASS_IN(TVfhCaFileWriter, TVfhCaFile, "Vek.Hardware.Application.Files.Template")
public:
    explicit TVfhCaFileWriter(TVfhCaFileContext& context);

    // Writes every registered block of the context's device type.
    static void WriteToBytes(TVfhCaFileContext& context, TVfhCaFileBytes& bytes);
    // The same into a file: written beside the target under a temporary name
    // and renamed over it, so a failed save leaves the old file as it was.
    static void SaveToFile(TVfhCaFileContext& context, const std::string& path);
    // The blocks alone, as a file's body holds them once deciphered: what the
    // configuration is, without a header whose filler is new for every write.
    static void WriteBodyToBytes(TVfhCaFileContext& context, TVfhCaFileBytes& body);

private:
    void Run(TVfhCaFileBytes& bytes);
    void WriteBlocks();

    TVfhCaFileBytes FBuffer;
    size_t FPosition = HeaderSize;
    TVfhCaFileContext& FContext;
};

} // namespace Vek
