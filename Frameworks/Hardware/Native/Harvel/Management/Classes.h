#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Hardware/Native/Gildoran/Management/Tasks.h"

namespace Vek {

// The variant of the command layer most control panels speak: memory reads and
// writes and log reads go through the specific command 0x91 with a
// sub-command: [0x91][device type, 16-bit][sub-command][arguments]. Replies
// are [0x92][device type][reply sub-command]... Addresses and counts of these
// requests are little-endian.

inline constexpr uint32_t VfhHarvelReadHeader = 7;  // bytes of a read request and of a read reply before its data
inline constexpr uint32_t VfhHarvelWriteHeader = 8; // bytes of a write request before its data
inline constexpr uint32_t VfhHarvelCodeMark = 0x3000000;

// The six text fields of a firmware source (the fourth a number).
struct TVfhHarvelFirmwareSource {
    std::string Field1;
    std::string Field2;
    std::string Field3;
    uint32_t Field4 = 0;
    std::string Field5;
    std::string Field6;
};

class TVfhHarvelMcProtocol : public TVfhGildoranMcProtocol {
    VEK_CLASS_IN(TVfhHarvelMcProtocol, TVfhGildoranMcProtocol, "Vek.Hardware.Native.Harvel.Management.Classes")
public:
    // Log reply 0x06: [0x92][type][0x06][more][first number, 32-bit][7-byte records].
    // False unless the records fill the reply exactly.
    static bool ParseHarvelLogReply(const uint8_t* reply, uint32_t length, TVfhNativeMcLogRecords& records, bool& more,
                                    uint32_t& next);

    // State blocks of the receiver's events; false when the block is short.
    static bool DecodeStateZones(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states);  // 0x65
    static bool DecodeStateGroups(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states); // 0x63
    static bool DecodeStateOutputs(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states); // 0x64
    static bool DecodeStateSignal(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states); // 0x70
    static bool DecodeStatePower(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states);  // 0x66

    // Appends [tag][length][value] items: mode, source text, value, flag.
    static void WriteFirmwareSource(std::vector<uint8_t>& buffer, const TVfhHarvelFirmwareSource& source,
                                    uint8_t modeIndex, uint16_t value, uint8_t flagIndex);
};

// (address, length) of each request of a memory transfer in chunks of `chunk` bytes.
std::vector<std::pair<uint32_t, uint32_t>> VfhHarvelChunks(uint32_t start, uint32_t total, uint32_t chunk);

class TVfhHarvelMcTaskEepromGet : public TVfhGildoranMcTaskSpecificGet {
    VEK_CLASS_IN(TVfhHarvelMcTaskEepromGet, TVfhGildoranMcTaskSpecificGet,
                 "Vek.Hardware.Native.Harvel.Management.Classes")
public:
    TVfhHarvelMcTaskEepromGet(TVfhGildoranMcProtocol* protocol, uint32_t address, uint32_t count,
                              uint8_t* destination = nullptr);
    const uint8_t* Data() const noexcept { return FDestination; }
    uint8_t GetReplyOpcode() override { return 0x0B; }
    uint32_t GetMinReplyLength() override { return VfhHarvelReadHeader + FCount; }
    // A reply for another address or with fewer bytes than asked for is refused.
    bool ProcessReply(const TVfhMcReply& reply) override;

private:
    uint32_t FAddress;
    uint32_t FCount;
    uint8_t* FDestination;
    std::unique_ptr<uint8_t[]> FOwn;
};

class TVfhHarvelMcTaskEepromGetEx : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhHarvelMcTaskEepromGetEx, TVfhMcTaskBlock, "Vek.Hardware.Native.Harvel.Management.Classes")
public:
    TVfhHarvelMcTaskEepromGetEx(TVfhGildoranMcProtocol* protocol, uint32_t start, uint32_t total);
    const std::vector<uint8_t>& Data() const noexcept { return FData; }

protected:
    void GetLastIndex(int& index) override { index = Count() - 1; }

private:
    std::vector<uint8_t> FData;
};

class TVfhHarvelMcTaskEepromSet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhHarvelMcTaskEepromSet, TVfhGildoranMcTask, "Vek.Hardware.Native.Harvel.Management.Classes")
public:
    TVfhHarvelMcTaskEepromSet(TVfhGildoranMcProtocol* protocol, uint32_t address, const uint8_t* data, uint32_t count,
                              bool moreFollows);
};

class TVfhHarvelMcTaskEepromSetEx : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhHarvelMcTaskEepromSetEx, TVfhMcTaskBlock, "Vek.Hardware.Native.Harvel.Management.Classes")
public:
    TVfhHarvelMcTaskEepromSetEx(TVfhGildoranMcProtocol* protocol, uint32_t start, const uint8_t* data, uint32_t total);

protected:
    void GetLastIndex(int& index) override { index = Count() - 1; }
};

class TVfhHarvelMcTaskLogGet : public TVfhGildoranMcTaskSpecificGet {
    VEK_CLASS_IN(TVfhHarvelMcTaskLogGet, TVfhGildoranMcTaskSpecificGet, "Vek.Hardware.Native.Harvel.Management.Classes")
public:
    // Reads from *number and advances it; nil: a number of its own.
    TVfhHarvelMcTaskLogGet(TVfhGildoranMcProtocol* protocol, uint32_t number, uint32_t* shared = nullptr);
    bool More() const noexcept { return FMore; }
    uint32_t Number() const noexcept { return *FNumber; }
    uint8_t GetReplyOpcode() override { return 0x06; }
    uint32_t GetMinReplyLength() override { return 9; }
    void PrepareRequest(uint8_t& verdict) override;
    bool ProcessReply(const TVfhMcReply& reply) override;

private:
    uint32_t FOwnNumber;
    uint32_t* FNumber;
    bool FMore = false;
};

// Reads while the device says more records follow.
class TVfhHarvelMcTaskLogGetEx : public TVfhMcTaskLoop {
    VEK_CLASS_IN(TVfhHarvelMcTaskLogGetEx, TVfhMcTaskLoop, "Vek.Hardware.Native.Harvel.Management.Classes")
public:
    TVfhHarvelMcTaskLogGetEx(TVfhGildoranMcProtocol* protocol, uint32_t number, uint32_t* shared = nullptr);
    uint32_t Number() const noexcept { return *FNumber; }

protected:
    bool ShouldRepeat() override { return static_cast<TVfhHarvelMcTaskLogGet*>(Child())->More(); }

private:
    uint32_t FOwnNumber;
    uint32_t* FNumber;
};

// Reads the device's log position from its state first, then the records
// from the requested number up to it.
class TVfhHarvelMcTaskLogGetExRegardlessPresence : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhHarvelMcTaskLogGetExRegardlessPresence, TVfhMcTaskBlock,
                 "Vek.Hardware.Native.Harvel.Management.Classes")
public:
    TVfhHarvelMcTaskLogGetExRegardlessPresence(TVfhGildoranMcProtocol* protocol, uint32_t number);
    uint32_t Number() const noexcept { return FNumber; }

protected:
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;

private:
    TVfhGildoranMcProtocol* FProtocol;
    uint32_t FNumber;
};

} // namespace Vek
