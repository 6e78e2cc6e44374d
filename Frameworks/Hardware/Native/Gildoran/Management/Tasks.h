#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Frameworks/Hardware/Native/Gildoran/Management/Classes.h"

namespace Vek {

// The request tasks through which jobs talk to a device in the command layer:
// each leaf sends one request and waits for its reply (retries and time-outs of
// the protocol task); blocks and loops chain them. Worker thread only.

// Splits a memory range into requests of at most `max` bytes that never cross
// a page boundary (page size 0: no pages).
struct TVfhGildoranMemoryChunks {
    uint32_t Address;
    uint32_t Length = 0;
    uint32_t Offset = 0; // of the current chunk from the start
    uint32_t PageSize;
    uint32_t Remaining;
    uint32_t Max;

    TVfhGildoranMemoryChunks(uint32_t address, uint32_t total, uint32_t pageSize, uint32_t max);
    // The first call computes the first chunk; answers whether a chunk remains.
    bool Next();
    static uint32_t Count(uint32_t address, uint32_t total, uint32_t pageSize, uint32_t max);
};

class TVfhGildoranMcTask : public TVfhNativeMcProtocolTask {
    VEK_CLASS_IN(TVfhGildoranMcTask, TVfhNativeMcProtocolTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    explicit TVfhGildoranMcTask(TVfhGildoranMcProtocol* protocol);

    TVfhGildoranMcProtocol* Gildoran() const { return static_cast<TVfhGildoranMcProtocol*>(GetProtocol()); }
    bool Refused() const noexcept { return FRefused; }
    uint8_t RefusalReason() const noexcept { return FReason; }
    // The 16-bit type of the connection's device (0 for a device of no type).
    uint16_t DeviceType() const;

    bool ReplyReceived(const TVfhMcReply& reply) override;
    bool IsRefusal(const TVfhMcReply& reply, std::string& reason) override;
    bool IsExpectedReply(const TVfhMcReply& reply) override;
    virtual uint8_t GetReplyOpcode() { return VfhGildoranAck; }

protected:
    void Resetting(TVfhMcTaskState previous) override;
    void SetRequest(std::initializer_list<uint8_t> bytes) { SetPayload(std::data(bytes), uint32_t(bytes.size())); }
    void AppendRequest(const uint8_t* data, uint32_t length);

private:
    uint8_t FReason = 0;
    bool FRefused = false;
};

// Replies to the specific command 0x91: [0x92][device type][sub-opcode]...
class TVfhGildoranMcTaskSpecificGet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskSpecificGet, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    using TVfhGildoranMcTask::TVfhGildoranMcTask;
    bool IsExpectedReply(const TVfhMcReply& reply) override;
};

class TVfhGildoranMcTaskTypeGet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskTypeGet, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskTypeGet(TVfhGildoranMcProtocol* protocol, bool publish);
    uint16_t Type() const noexcept { return FType; }
    uint16_t Version() const noexcept { return FVersion; }
    uint8_t GetReplyOpcode() override { return 0x71; }
    uint32_t GetMinReplyLength() override { return 5; }
    bool ProcessReply(const TVfhMcReply& reply) override;

private:
    bool FPublish;
    uint16_t FType = 0;
    uint16_t FVersion = 0;
};

class TVfhGildoranMcTaskStateGet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskStateGet, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskStateGet(TVfhGildoranMcProtocol* protocol, bool publish);
    const TVfhNativeMcSourceStateArray& States() const noexcept { return FStates; }
    // The device's log position (its own state's 64-bit value); false when the
    // state read carries none.
    bool FindLogPosition(uint32_t& position) const;
    uint8_t GetReplyOpcode() override { return 0x73; }
    bool ProcessReply(const TVfhMcReply& reply) override;

protected:
    void Resetting(TVfhMcTaskState previous) override;

private:
    bool FPublish;
    TVfhNativeMcSourceStateArray FStates = TVfhNativeMcSourceStateArray::InitCapacity16();
};

class TVfhGildoranMcTaskStateSet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskStateSet, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskStateSet(TVfhGildoranMcProtocol* protocol, const TVfhNativeMcSourceState* states, uint32_t count);
};

class TVfhGildoranMcTaskEepromGet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskEepromGet, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    // Count 1..255. Without a destination the task keeps the bytes itself.
    TVfhGildoranMcTaskEepromGet(TVfhGildoranMcProtocol* protocol, uint32_t address, uint32_t count,
                                uint8_t* destination = nullptr);
    const uint8_t* Data() const noexcept { return FDestination; }
    uint32_t Address() const noexcept { return FAddress; }
    uint32_t Count() const noexcept { return FCount; }
    uint8_t GetReplyOpcode() override { return 0x7E; }
    uint32_t GetMinReplyLength() override { return FCount + 1; }
    bool ProcessReply(const TVfhMcReply& reply) override;

private:
    uint32_t FAddress;
    uint32_t FCount;
    uint8_t* FDestination;
    std::unique_ptr<uint8_t[]> FOwn;
};

class TVfhGildoranMcTaskDateTimeSet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskDateTimeSet, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskDateTimeSet(TVfhGildoranMcProtocol* protocol, bool utc);
    // Each send carries the time it was prepared at.
    void PrepareRequest(uint8_t& verdict) override;

private:
    bool FUtc;
};

class TVfhGildoranMcTaskFactorySettingsSet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskFactorySettingsSet, TVfhGildoranMcTask,
                 "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    explicit TVfhGildoranMcTaskFactorySettingsSet(TVfhGildoranMcProtocol* protocol);
    uint32_t GetReplyTimeout() override { return TVfhGildoranMcTask::GetReplyTimeout() + 1000; }
};

class TVfhGildoranMcTaskReboot : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskReboot, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    explicit TVfhGildoranMcTaskReboot(TVfhGildoranMcProtocol* protocol);
};

class TVfhGildoranMcTaskLogGet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskLogGet, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskLogGet(TVfhGildoranMcProtocol* protocol, uint8_t subCommand);
    const TVfhNativeMcLogRecords& Records() const noexcept { return FRecords; }
    bool More() const noexcept { return FMore; }
    uint8_t GetReplyOpcode() override { return Gildoran()->GetLogReplyOpcode(); }
    uint32_t GetMinReplyLength() override { return 2; }
    bool ProcessReply(const TVfhMcReply& reply) override;

private:
    TVfhNativeMcLogRecords FRecords;
    bool FMore = false;
};

class TVfhGildoranMcTaskLogLock : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskLogLock, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    explicit TVfhGildoranMcTaskLogLock(TVfhGildoranMcProtocol* protocol);
};

// Hands the records of its log-get task to the owner thread first; then
// confirms them to the device ([6][3][count]) or, when they were not stored,
// rejects them ([6][4]) so that the device keeps them.
class TVfhGildoranMcTaskLogPublish : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskLogPublish, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    explicit TVfhGildoranMcTaskLogPublish(TVfhGildoranMcTaskLogGet* source);
    ~TVfhGildoranMcTaskLogPublish() override;

protected:
    void Executing() override;

private:
    void Published(bool success, const std::string& reason);
    TVfhGildoranMcTaskLogGet* FSource;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TVfhGildoranMcTaskFirmwareUpdateStart : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskFirmwareUpdateStart, TVfhGildoranMcTask,
                 "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    explicit TVfhGildoranMcTaskFirmwareUpdateStart(TVfhGildoranMcProtocol* protocol);
};

class TVfhGildoranMcTaskFirmwareUpdateData : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskFirmwareUpdateData, TVfhGildoranMcTask,
                 "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskFirmwareUpdateData(TVfhGildoranMcProtocol* protocol, uint32_t offset, uint32_t length,
                                         const uint8_t* data);
};

class TVfhGildoranMcTaskFirmwareUpdateCrc : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskFirmwareUpdateCrc, TVfhGildoranMcTask,
                 "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskFirmwareUpdateCrc(TVfhGildoranMcProtocol* protocol, uint16_t crc);
};

class TVfhGildoranMcTaskInitialSettingsGet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskInitialSettingsGet, TVfhGildoranMcTask,
                 "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    explicit TVfhGildoranMcTaskInitialSettingsGet(TVfhGildoranMcProtocol* protocol);
    const TVfhGildoranInitialSettings& Settings() const noexcept { return FSettings; }
    uint8_t GetReplyOpcode() override { return 0xB7; }
    bool ProcessReply(const TVfhMcReply& reply) override;

protected:
    void Resetting(TVfhMcTaskState previous) override;

private:
    TVfhGildoranInitialSettings FSettings;
};

class TVfhGildoranMcTaskInitialSettingsSet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskInitialSettingsSet, TVfhGildoranMcTask,
                 "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    explicit TVfhGildoranMcTaskInitialSettingsSet(TVfhGildoranMcProtocol* protocol);
    TVfhGildoranInitialSettings Settings;
    // Nothing but the setup-mode flag: succeeds without sending.
    void PrepareRequest(uint8_t& verdict) override;
};

// A request to a device behind the connection's device, addressed by bus id
// (0xD9) or serial (0x95). Subclasses append the inner arguments.
class TVfhGildoranMcTaskTransit : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhGildoranMcTaskTransit, TVfhGildoranMcTask, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskTransit(TVfhGildoranMcProtocol* protocol, uint16_t busId, uint8_t innerOpcode);
    TVfhGildoranMcTaskTransit(TVfhGildoranMcProtocol* protocol, const TVfhNativeSerial& serial, uint8_t innerOpcode);
    // By serial when one is given, else by bus id.
    TVfhGildoranMcTaskTransit(TVfhGildoranMcProtocol* protocol, uint16_t busId, const TVfhNativeSerial* serial,
                              uint8_t innerOpcode);
    bool BySerial() const noexcept { return FBySerial; }
    uint16_t BusId() const noexcept { return FBusId; }
    const TVfhNativeSerial& Serial() const noexcept { return FSerial; }
    uint32_t HeaderLength() const noexcept { return FBySerial ? 8 : 4; }
    uint32_t GetReplyTimeout() override { return TVfhGildoranMcTask::GetReplyTimeout() + 7000; }
    int GetTryCount() override { return 6; }

protected:
    void AppendInner(const uint8_t* data, uint32_t length) { AppendRequest(data, length); }
    TVfhNativeSerial FSerial{};
    uint16_t FBusId = 0;
    bool FBySerial;

private:
    void BuildHeader(uint8_t innerOpcode);
};

class TVfhGildoranMcTaskTransitGet : public TVfhGildoranMcTaskTransit {
    VEK_CLASS_IN(TVfhGildoranMcTaskTransitGet, TVfhGildoranMcTaskTransit,
                 "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    using TVfhGildoranMcTaskTransit::TVfhGildoranMcTaskTransit;
    bool IsExpectedReply(const TVfhMcReply& reply) override;
    uint32_t GetMinReplyLength() override { return HeaderLength(); }
    bool ProcessReply(const TVfhMcReply& reply) override;
    // The inner reply after the header.
    virtual bool ProcessTransitReply(const uint8_t*, uint32_t) { return true; }
};

// ---------------------------------------------------------------------------
// Composites

// The sub-task list of a block whose list changes: a block only points at its
// list, so the list must outlive the block's destructor, which frees the
// tasks. Inherit from this first.
struct TVfhMcTaskListHolder {
    std::vector<TVfhMcTask*> FList;
};

class TVfhGildoranMcTaskEepromGetEx : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhGildoranMcTaskEepromGetEx, TVfhMcTaskBlock, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskEepromGetEx(TVfhGildoranMcProtocol* protocol, uint32_t address, uint32_t count,
                                  uint32_t pageSize);
    const std::vector<uint8_t>& Data() const noexcept { return FData; }

protected:
    void GetLastIndex(int& index) override { index = Count() - 1; }

private:
    std::vector<uint8_t> FData;
};

class TVfhGildoranMcTaskLogGetEx : public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhGildoranMcTaskLogGetEx, TVfhMcTaskBlock, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    explicit TVfhGildoranMcTaskLogGetEx(TVfhGildoranMcProtocol* protocol);
    TVfhGildoranMcTaskLogGet* GetTask() const { return static_cast<TVfhGildoranMcTaskLogGet*>(Task(0)); }
};

class TVfhGildoranMcTaskLogGetFull : public TVfhMcTaskLoop {
    VEK_CLASS_IN(TVfhGildoranMcTaskLogGetFull, TVfhMcTaskLoop, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    explicit TVfhGildoranMcTaskLogGetFull(TVfhGildoranMcProtocol* protocol);

protected:
    bool ShouldRepeat() override { return static_cast<TVfhGildoranMcTaskLogGetEx*>(Child())->GetTask()->More(); }
};

class TVfhGildoranMcTaskLogEnsureEmpty : public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhGildoranMcTaskLogEnsureEmpty, TVfhMcTaskBlock, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskLogEnsureEmpty(TVfhGildoranMcProtocol* protocol, uint32_t member);

private:
    static std::vector<TVfhMcTask*> Build(TVfhGildoranMcProtocol* protocol, uint32_t member);
};

// Sends the first block of a firmware image: header piece, data chunks, CRC.
class TVfhGildoranMcTaskFirmwareUpdate : public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhGildoranMcTaskFirmwareUpdate, TVfhMcTaskBlock, "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskFirmwareUpdate(TVfhGildoranMcProtocol* protocol, const TVfhNativeMdFirmware& firmware,
                                     uint32_t pageSize, uint8_t logMode, bool skip);

private:
    static std::vector<TVfhMcTask*> Build(TVfhGildoranMcProtocol* protocol, const TVfhNativeMdFirmware& firmware,
                                          uint32_t pageSize, uint8_t logMode, bool skip);
};

// Reads the initial settings, then writes what differs when allowed.
class TVfhGildoranMcTaskInitialSettingsSynchronize : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhGildoranMcTaskInitialSettingsSynchronize, TVfhMcTaskBlock,
                 "Vek.Hardware.Native.Gildoran.Management.Classes")
public:
    TVfhGildoranMcTaskInitialSettingsSynchronize(TVfhGildoranMcProtocol* protocol, bool restrict);
    TVfhGildoranInitialSettings Wanted;
    TVfhGildoranMcTaskInitialSettingsGet* GetTask() const { return static_cast<TVfhGildoranMcTaskInitialSettingsGet*>(FList[0]); }

protected:
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;
    void Resetting(TVfhMcTaskState previous) override;

private:
    TVfhGildoranMcProtocol* FProtocol;
    bool FRestrict;
};

// Firmware chunks: the first block's data after its header (16 bytes for
// types below 2, else 32), CRC-16/ARC over the whole block.
struct TVfhGildoranFirmwareChunks {
    uint32_t HeaderLength;
    uint16_t Crc;
    // (address, offset into the block data, length) of each data chunk.
    struct TChunk {
        uint32_t Address;
        uint32_t Offset;
        uint32_t Length;
    };
    std::vector<TChunk> Chunks;
    TVfhGildoranFirmwareChunks(const TVfhNativeMdFirmwareBlock& block, uint32_t pageSize, uint32_t max);
};

} // namespace Vek
