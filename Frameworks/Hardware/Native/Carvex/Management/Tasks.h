/*
 * Builds the requests a job sends to the receiver and decodes the replies. A leaf handles one
 * request; a loop runs its single child again while ShouldRepeat answers true; a block runs a list
 * of children and uses ChildFinished to judge a result or to plan children that depend on it.
 * Leaves of one loop or block pass data through plain pointers to a list, cursor or index held by
 * the enclosing task or the caller, so that owner has to outlive them. Since task objects are run
 * more than once, state that belongs to a single run is put back in Resetting.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Frameworks/Hardware/Native/Carvex/Management/Classes.h"

namespace Vek {

// The receiver's tasks: accounts, bridge settings and outgoing phone numbers
// read and written as differences, call statistics, the event log, state and
// communicator polling, firmware through its bootloader line, and the memory
// image of a remote panel reached through the receiver (transit).

// Bytes [0x91][type][sub][target][0x7F] of a specific request.
std::vector<uint8_t> VfhCarvexHeader(uint16_t type, uint8_t sub, uint8_t target = VfhCarvexSelf);

// A leaf that writes the items of a shared list from a shared cursor: as many
// as fit in one request. The cursor is moved once per leaf run (not per try).
class TVfhCarvexMcTaskListSet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhCarvexMcTaskListSet, TVfhGildoranMcTask, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // The count is fixed here, while the position is read through the pointer when the leaf runs.
    // Leaves given the same cursor therefore continue one another: with 10 items and 4 fitting in
    // a request they start at items 0, 4 and 8.
    TVfhCarvexMcTaskListSet(TVfhGildoranMcProtocol* protocol, uint8_t sub, uint32_t count, uint32_t* cursor);
    // What to send is decided here and not in the constructor, because the start of this leaf's
    // share is known only after the leaves before it have run.
    void PrepareRequest(uint8_t& verdict) override;
    uint32_t Sent() const noexcept { return FSent; }

protected:
    // Bytes AppendItem will add for this item. The two must agree, since the fit is judged from
    // this size before anything is appended.
    virtual uint32_t ItemSize(uint32_t index) const = 0;
    virtual void AppendItem(uint32_t index) = 0;
    // Adds what stands once in front of the items; the argument is the index of the first item in
    // the request. An override needs a matching PrefixSize, or the request grows by bytes that the
    // fit did not count.
    virtual void AppendPrefix(uint32_t) {}
    virtual uint32_t PrefixSize() const { return 0; }
    void Resetting(TVfhMcTaskState previous) override;

private:
    uint8_t FSub;
    uint32_t FCount;
    // Not owned, and shared with the other leaves of the block.
    uint32_t* FCursor;
    uint32_t FSent = 0;
    // Tells a retry from a first try. If each try moved the cursor, a lost reply would make the
    // leaf step past items that never arrived.
    bool FPacked = false;
};

// Accounts differ in wire size, so the number that fits depends on which ones come next in the
// list.
class TVfhCarvexMcTaskAccountAdd : public TVfhCarvexMcTaskListSet {
    VEK_CLASS_IN(TVfhCarvexMcTaskAccountAdd, TVfhCarvexMcTaskListSet, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskAccountAdd(TVfhGildoranMcProtocol* protocol, const std::vector<TVfhCarvexMdAccount>* accounts,
                               uint32_t* cursor);

protected:
    // There is no bounds check, so the index has to be below the size of the list; the vector must
    // not shrink while the leaf can still run.
    uint32_t ItemSize(uint32_t index) const override { return (*FAccounts)[index].WireSize(); }
    void AppendItem(uint32_t index) override;

private:
    const std::vector<TVfhCarvexMdAccount>* FAccounts;
};

class TVfhCarvexMcTaskAccountDelete : public TVfhCarvexMcTaskListSet {
    VEK_CLASS_IN(TVfhCarvexMcTaskAccountDelete, TVfhCarvexMcTaskListSet,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskAccountDelete(TVfhGildoranMcProtocol* protocol, const std::vector<uint16_t>* numbers,
                                  uint32_t* cursor);

protected:
    // An account number is a uint16_t and takes two bytes, so 50 deletions need 100 bytes of
    // payload.
    uint32_t ItemSize(uint32_t) const override { return 2; }
    void AppendItem(uint32_t index) override;

private:
    const std::vector<uint16_t>* FNumbers;
};

class TVfhCarvexMcTaskSerialDelete : public TVfhCarvexMcTaskListSet {
    VEK_CLASS_IN(TVfhCarvexMcTaskSerialDelete, TVfhCarvexMcTaskListSet, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskSerialDelete(TVfhGildoranMcProtocol* protocol, const std::vector<TVfhNativeSerial>* serials,
                                 uint32_t* cursor);

protected:
    // The size does not depend on the serial, so every full request carries the same number of
    // them.
    uint32_t ItemSize(uint32_t) const override { return 6; }
    void AppendItem(uint32_t index) override;

private:
    const std::vector<TVfhNativeSerial>* FSerials;
};

// Only the first index is sent, so the numbers of one request belong to consecutive positions. A
// position without a number still needs an entry in the list, or all later numbers would move up
// by one.
class TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSet : public TVfhCarvexMcTaskListSet {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSet, TVfhCarvexMcTaskListSet,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSet(TVfhGildoranMcProtocol* protocol,
                                                 const std::vector<TVfhCarvexMdPhoneNumber>* numbers, uint32_t* cursor);

protected:
    // One byte on top of the number itself: a Length of 11 costs 12 bytes, and an empty number
    // still costs 1.
    uint32_t ItemSize(uint32_t index) const override { return 1u + (*FNumbers)[index].Length; }
    void AppendItem(uint32_t index) override;
    // Goes together with AppendPrefix below: the index of the first number travels as a single
    // byte, so a request cannot start at a position above 255.
    uint32_t PrefixSize() const override { return 1; }
    void AppendPrefix(uint32_t first) override;

private:
    const std::vector<TVfhCarvexMdPhoneNumber>* FNumbers;
};

// Blocks of list writes sharing one cursor. The number of leaves is planned
// from the largest item; a block whose leaves leave items unwritten fails.
template <class TItem>
class TVfhCarvexMcTaskListSetEx : protected TVfhMcTaskListHolder, public TVfhMcTaskBlock {
public:
    // The holder base is listed first, so it is constructed before the block base and destroyed
    // after it. The items are moved in because the leaves refer to them for as long as the block
    // exists.
    TVfhCarvexMcTaskListSetEx(std::vector<TItem> items) : TVfhMcTaskBlock(2), Items(std::move(items)) {}
    // Leaves hold the address of this vector, and Plan derives their number from its size, so
    // items added after Plan would have no leaf reckoned for them.
    std::vector<TItem> Items;
    // Index of the next item no leaf has taken yet; equal to the size of Items once the list is
    // covered.
    uint32_t Cursor = 0;

protected:
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override
    {
        // Items left over are normal until the last leaf has ended, so only that one is judged.
        // The test of Count() comes first because Task(Count() - 1) would otherwise ask for task
        // -1 in an empty block. With 10 items and the cursor at 8 after the last leaf, the block
        // fails although each leaf may have succeeded.
        if (Count() > 0 && child == Task(Count() - 1) && Cursor < Items.size()) {
            LogArgs({"Not all items were written: ", Cursor, " of ", uint32_t(Items.size())}, VfhLogError);
            verdict = vfhTaskFailed;
        }
    }
    void Resetting(TVfhMcTaskState previous) override
    {
        // Without this a rerun would find the cursor at the end of the list, and its leaves would
        // have nothing left to write.
        Cursor = 0;
        TVfhMcTaskBlock::Resetting(previous);
    }
    // Meant to be called once by the constructor of a derived block, which knows its leaf type and
    // item size. The leaves receive the addresses of this object's own members, so a block must
    // not be copied or moved after planning: the copy's leaves would still work on the original.
    template <class TLeaf>
    void Plan(TVfhGildoranMcProtocol* protocol, uint32_t perRequest)
    {
        // Zero would divide by zero below. The upper bound catches the wrap in PerRequest: a
        // payload of 6 gives (6 - 7) / 21 in unsigned arithmetic, which is 204522251 and not a
        // negative number.
        VFC_ASSERT(perRequest > 0 && perRequest < 0x10000); // a payload too small would wrap below zero
        // Rounds up: 10 items at 4 per request give 13 / 4 = 3 leaves, 8 items give 11 / 4 = 2,
        // and an empty list gives 3 / 4 = 0, hence a block without children.
        const size_t leaves = (Items.size() + perRequest - 1) / perRequest;
        // perRequest is a lower estimate taken from the largest item. When smaller items let early
        // leaves take more, later leaves can find the cursor already at the end.
        for (size_t i = 0; i < leaves; ++i) FList.push_back(new TLeaf(protocol, &Items, &Cursor));
        SetTasks(FList.data(), int(FList.size()));
    }
};

class TVfhCarvexMcTaskAccountAddEx : public TVfhCarvexMcTaskListSetEx<TVfhCarvexMdAccount> {
    // The macro names TVfhMcTaskBlock as the parent because the template in between has no class
    // registration of its own; the same holds for the three blocks that follow.
    VEK_CLASS_IN(TVfhCarvexMcTaskAccountAddEx, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskAccountAddEx(TVfhGildoranMcProtocol* protocol, std::vector<TVfhCarvexMdAccount> accounts);
};

class TVfhCarvexMcTaskAccountDeleteEx : public TVfhCarvexMcTaskListSetEx<uint16_t> {
    VEK_CLASS_IN(TVfhCarvexMcTaskAccountDeleteEx, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Deletions have a fixed size, so here the planned number per request is what a leaf really
    // takes, not merely a lower bound.
    TVfhCarvexMcTaskAccountDeleteEx(TVfhGildoranMcProtocol* protocol, std::vector<uint16_t> numbers);
};

class TVfhCarvexMcTaskSerialDeleteEx : public TVfhCarvexMcTaskListSetEx<TVfhNativeSerial> {
    VEK_CLASS_IN(TVfhCarvexMcTaskSerialDeleteEx, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskSerialDeleteEx(TVfhGildoranMcProtocol* protocol, std::vector<TVfhNativeSerial> serials);
};

class TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSetEx : public TVfhCarvexMcTaskListSetEx<TVfhCarvexMdPhoneNumber> {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSetEx, TVfhMcTaskBlock,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // The position in the vector is the index the device stores the number under. With a payload
    // of 128, PerRequest gives (128 - 7) / 21 = 5, so 12 numbers are planned as three leaves; the
    // payload must be at least 28 for one number to fit.
    TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSetEx(TVfhGildoranMcProtocol* protocol,
                                                   std::vector<TVfhCarvexMdPhoneNumber> numbers);
    // Numbers per request, planned so that every number fits: the request
    // header and the first-index byte take 7 bytes, a number at most 21.
    static uint32_t PerRequest(uint32_t maxPayload) { return (maxPayload - 7) / 21; }
};

// ---------------------------------------------------------------------------
// Reads

class TVfhCarvexMcTaskAccountGet : public TVfhGildoranMcTaskSpecificGet {
    VEK_CLASS_IN(TVfhCarvexMcTaskAccountGet, TVfhGildoranMcTaskSpecificGet,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // With no list given the records go to the task's own vector; a list given by the caller is
    // appended to, so it may already hold earlier pages.
    TVfhCarvexMcTaskAccountGet(TVfhGildoranMcProtocol* protocol, uint16_t firstIndex,
                               std::vector<TVfhCarvexMdAccount>* list = nullptr);
    // Where the next page starts, as told by the last reply. Zero means there is none, and a loop
    // ends on it.
    uint16_t NextIndex() const noexcept { return FNext; }
    // With a shared list this is everything collected so far, not just the last page.
    const std::vector<TVfhCarvexMdAccount>& Accounts() const noexcept { return *FList; }
    uint8_t GetReplyOpcode() override { return 0x39; }
    uint32_t GetMinReplyLength() override { return 8; }
    // One task object serves all pages of a loop, so the index in the request cannot be settled in
    // the constructor.
    void PrepareRequest(uint8_t& verdict) override;
    // Relies on DecodeAccounts, which leaves the list untouched when the records do not fill the
    // reply exactly. A damaged page therefore adds nothing, instead of adding its first few
    // accounts.
    bool ProcessReply(const TVfhMcReply& reply) override;
    // The records of a 0x39 reply, appended only when they fill it exactly.
    static bool DecodeAccounts(const uint8_t* reply, uint32_t length, uint16_t& next,
                               std::vector<TVfhCarvexMdAccount>& out);

protected:
    void Resetting(TVfhMcTaskState previous) override;

private:
    uint16_t FIndex;
    // Starts as zero, the same value as for the last page, so a leaf that never got a reply does
    // not make a loop go on.
    uint16_t FNext = 0;
    std::vector<TVfhCarvexMdAccount> FOwn;
    // Points either to the caller's list or to FOwn. In the second case a copy of the task would
    // refer to the vector of the original.
    std::vector<TVfhCarvexMdAccount>* FList;
};

class TVfhCarvexMcTaskAccountGetEx : public TVfhMcTaskLoop {
    VEK_CLASS_IN(TVfhCarvexMcTaskAccountGetEx, TVfhMcTaskLoop, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    explicit TVfhCarvexMcTaskAccountGetEx(TVfhGildoranMcProtocol* protocol);
    // Grows page by page while the loop runs, so after a failed run it may hold only part of the
    // accounts.
    std::vector<TVfhCarvexMdAccount> Accounts;

protected:
    // The cast is unchecked and holds because the loop's only child is an account read. Replies
    // naming 40, then 80, then 0 as the next index make three requests.
    bool ShouldRepeat() override { return static_cast<TVfhCarvexMcTaskAccountGet*>(Child())->NextIndex() != 0; }
    // The leaf only appends, so accounts kept from an earlier run would appear twice after the
    // next one.
    void Resetting(TVfhMcTaskState previous) override;
};

// Reads every account, then deletes those not wanted and adds (or rewrites)
// the wanted ones that are missing or differ.
class TVfhCarvexMcTaskAccountSynchronize : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskAccountSynchronize, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Only the read can be planned at this point. Merge, declared next, works out the rest: with
    // accounts 1, 2 and 3 in the device and 1, a changed 2 and 4 wanted, the deletions are {3} and
    // the additions {2, 4}. Account 2 is rewritten in place and needs no deletion.
    TVfhCarvexMcTaskAccountSynchronize(TVfhGildoranMcProtocol* protocol, std::vector<TVfhCarvexMdAccount> wanted);
    // The differences, planned by the merge.
    static void Merge(std::vector<TVfhCarvexMdAccount> device, std::vector<TVfhCarvexMdAccount> wanted,
                      std::vector<uint16_t>& deletions, std::vector<TVfhCarvexMdAccount>& additions);

protected:
    // The end of the read is the first moment the differences can be known, so the writes are
    // added from here. It is also called for those writes when they end, so it has to tell the
    // children apart.
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;
    // Deletions and additions are valid for one reading of the device only. A rerun has to begin
    // with the read again, as the first run may have changed the accounts.
    void Resetting(TVfhMcTaskState previous) override;

private:
    // Kept because children are still created after the constructor has returned.
    TVfhGildoranMcProtocol* FProtocol;
    std::vector<TVfhCarvexMdAccount> FWanted;
};

class TVfhCarvexMcTaskBridgeAccountGet : public TVfhGildoranMcTaskSpecificGet {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeAccountGet, TVfhGildoranMcTaskSpecificGet,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    explicit TVfhCarvexMcTaskBridgeAccountGet(TVfhGildoranMcProtocol* protocol);
    // Zero until a reply has been decoded, so look at the outcome of the task before taking zero
    // for the device's answer.
    uint16_t Account() const noexcept { return FAccount; }
    uint8_t GetReplyOpcode() override { return 0x3B; }
    uint32_t GetMinReplyLength() override { return 8; }
    bool ProcessReply(const TVfhMcReply& reply) override;

private:
    uint16_t FAccount = 0;
};

class TVfhCarvexMcTaskBridgeAccountSet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeAccountSet, TVfhGildoranMcTask, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // There is no PrepareRequest here: the account is settled at construction and another account
    // needs another task.
    TVfhCarvexMcTaskBridgeAccountSet(TVfhGildoranMcProtocol* protocol, uint16_t account);
};

class TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet : public TVfhGildoranMcTaskSpecificGet {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet, TVfhGildoranMcTaskSpecificGet,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Unlike the account read, this task has no vector of its own, so the list is required and
    // must outlive the task.
    TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet(TVfhGildoranMcProtocol* protocol, uint16_t firstIndex,
                                                 std::vector<TVfhCarvexMdPhoneNumber>* list);
    uint16_t NextIndex() const noexcept { return FNext; }
    uint8_t GetReplyOpcode() override { return 0x3D; }
    uint32_t GetMinReplyLength() override { return 8; }
    void PrepareRequest(uint8_t& verdict) override;
    // Works like the account page: numbers that do not fill the reply exactly leave both the list
    // and its order as they were.
    bool ProcessReply(const TVfhMcReply& reply) override;
    // The numbers of a 0x3D reply, appended only when they fill it exactly.
    static bool DecodeNumbers(const uint8_t* reply, uint32_t length, uint16_t& next,
                              std::vector<TVfhCarvexMdPhoneNumber>& out);

protected:
    void Resetting(TVfhMcTaskState previous) override;

private:
    uint16_t FIndex;
    uint16_t FNext = 0;
    std::vector<TVfhCarvexMdPhoneNumber>* FList;
};

class TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGetEx : public TVfhMcTaskLoop {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGetEx, TVfhMcTaskLoop,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    explicit TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGetEx(TVfhGildoranMcProtocol* protocol);
    std::vector<TVfhCarvexMdPhoneNumber> Numbers;

protected:
    bool ShouldRepeat() override
    {
        // A next index of zero ends the loop. The cast depends on the constructor having set this
        // leaf type as the child.
        return static_cast<TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet*>(Child())->NextIndex() != 0;
    }
    // Matters more than for accounts, because a number's place in the list is its index: leftovers
    // from an earlier run would shift all numbers read after them.
    void Resetting(TVfhMcTaskState previous) override;
};

class TVfhCarvexMcTaskBridgeOutgoingPhoneNumberClear : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeOutgoingPhoneNumberClear, TVfhGildoranMcTask,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    explicit TVfhCarvexMcTaskBridgeOutgoingPhoneNumberClear(TVfhGildoranMcProtocol* protocol);
};

class TVfhCarvexMcTaskBridgeSettingsGet : public TVfhGildoranMcTaskSpecificGet {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeSettingsGet, TVfhGildoranMcTaskSpecificGet,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    explicit TVfhCarvexMcTaskBridgeSettingsGet(TVfhGildoranMcProtocol* protocol);
    // Holds default values until a reply has been decoded.
    const TVfhCarvexBridgeSettings& Settings() const noexcept { return FSettings; }
    uint8_t GetReplyOpcode() override { return 0x3F; }
    uint32_t GetMinReplyLength() override { return 6; }
    bool ProcessReply(const TVfhMcReply& reply) override;

private:
    TVfhCarvexBridgeSettings FSettings;
};

class TVfhCarvexMcTaskBridgeSettingsSet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeSettingsSet, TVfhGildoranMcTask, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    explicit TVfhCarvexMcTaskBridgeSettingsSet(TVfhGildoranMcProtocol* protocol) : TVfhGildoranMcTask(protocol) {}
    // Read when the request is prepared, so it can be filled in after construction, up to the
    // moment the task runs.
    TVfhCarvexBridgeSettings Settings;
    void PrepareRequest(uint8_t& verdict) override;
};

// Bridge synchronizations: read, compare, and write the differences in setup
// mode (as read by the given initial-settings task earlier in the job).
class TVfhCarvexMcTaskBridgeSynchronize : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeSynchronize, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // The derived class supplies the read, and its result is what Differs later looks at. The
    // settings task is not owned; it has to outlive this block and to have run before it, as its
    // result decides how setup mode is handled around the writes.
    TVfhCarvexMcTaskBridgeSynchronize(TVfhGildoranMcProtocol* protocol, TVfhMcTask* read,
                                      const TVfhGildoranMcTaskInitialSettingsGet* settings);

protected:
    // Answers whether the device differs from what is wanted.
    virtual bool Differs() = 0;
    // Adds the writes for a device that differs. The derived class makes new tasks here, after the
    // read, so they can include values the device has just reported.
    virtual void AppendWrites(std::vector<TVfhMcTask*>& list) = 0;
    // Compares after the read has ended. When nothing differs no writes are needed, and the device
    // is not brought into setup mode for nothing.
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;
    // Writes planned from an earlier reading may no longer fit the device, so a rerun starts from
    // the read alone.
    void Resetting(TVfhMcTaskState previous) override;
    TVfhGildoranMcProtocol* FProtocol;

private:
    const TVfhGildoranMcTaskInitialSettingsGet* FSettings;
};

class TVfhCarvexMcTaskBridgeAccountSynchronize : public TVfhCarvexMcTaskBridgeSynchronize {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeAccountSynchronize, TVfhCarvexMcTaskBridgeSynchronize,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskBridgeAccountSynchronize(TVfhGildoranMcProtocol* protocol, uint16_t wanted,
                                             const TVfhGildoranMcTaskInitialSettingsGet* settings);

protected:
    // Asks the finished read for its account; meaningful only after that read has succeeded, since
    // before it the account is zero.
    bool Differs() override;
    void AppendWrites(std::vector<TVfhMcTask*>& list) override;

private:
    uint16_t FWanted;
};

class TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSynchronize : public TVfhCarvexMcTaskBridgeSynchronize {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSynchronize, TVfhCarvexMcTaskBridgeSynchronize,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // KeptFrom, below, has to be set before the block runs. Its default lies beyond any list, so
    // nothing is kept. With KeptFrom at 4, positions 0 to 3 are written from the wanted numbers,
    // and those from 4 on keep what the read returned.
    TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSynchronize(TVfhGildoranMcProtocol* protocol,
                                                         std::vector<TVfhCarvexMdPhoneNumber> wanted,
                                                         const TVfhGildoranMcTaskInitialSettingsGet* settings);
    // Numbers from this index on the write leaves as the device reports
    // them: the caller holds only those before (up to which an empty number
    // stands for one it holds none of).
    std::size_t KeptFrom = SIZE_MAX;

protected:
    bool Differs() override;
    void AppendWrites(std::vector<TVfhMcTask*>& list) override;

private:
    std::vector<TVfhCarvexMdPhoneNumber> FOwn;
    std::vector<TVfhCarvexMdPhoneNumber> FWanted;
};

class TVfhCarvexMcTaskBridgeSettingsSynchronize : public TVfhCarvexMcTaskBridgeSynchronize {
    VEK_CLASS_IN(TVfhCarvexMcTaskBridgeSettingsSynchronize, TVfhCarvexMcTaskBridgeSynchronize,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskBridgeSettingsSynchronize(TVfhGildoranMcProtocol* protocol,
                                              const TVfhGildoranMcTaskInitialSettingsGet* settings, bool restrict);
    // Filled in by the caller between construction and the run. KeptOptions then works bit by bit:
    // with wanted options 0x05, reported options 0x0A and 0x0C kept, the write carries 0x08 from
    // the device and 0x01 from Wanted, together 0x09.
    TVfhCarvexBridgeSettings Wanted;
    // Option bits the write leaves as the device reports them: the caller
    // knows only the others. A device that reports no options takes Wanted's.
    uint8_t KeptOptions = 0;

protected:
    // Kept bits have to stay out of the comparison, or a device differing only in them would be
    // written again on every synchronization.
    bool Differs() override;
    void AppendWrites(std::vector<TVfhMcTask*>& list) override;

private:
    bool FRestrict;
};

class TVfhCarvexMcTaskCommunicatorTypeGet : public TVfhGildoranMcTaskSpecificGet {
    VEK_CLASS_IN(TVfhCarvexMcTaskCommunicatorTypeGet, TVfhGildoranMcTaskSpecificGet,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskCommunicatorTypeGet(TVfhGildoranMcProtocol* protocol, uint8_t slot);
    uint8_t Slot() const noexcept { return FSlot; }
    // Zero until a reply was decoded, which differs from the type of an empty slot (0xFF0E): a
    // failed read and an empty slot can be told apart.
    uint16_t CommunicatorType() const noexcept { return FType; }
    uint16_t Version() const noexcept { return FVersion; }
    // Several slots are asked one after another and all answers have opcode 0x0B, so the opcode
    // alone cannot show whether a late reply belongs to this slot.
    bool IsExpectedReply(const TVfhMcReply& reply) override;
    uint8_t GetReplyOpcode() override { return 0x0B; }
    uint32_t GetMinReplyLength() override { return 10; }
    bool ProcessReply(const TVfhMcReply& reply) override;

private:
    uint8_t FSlot;
    uint16_t FType = 0;
    uint16_t FVersion = 0;
};

class TVfhCarvexMcTaskStateGet : public TVfhGildoranMcTaskSpecificGet {
    VEK_CLASS_IN(TVfhCarvexMcTaskStateGet, TVfhGildoranMcTaskSpecificGet, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskStateGet(TVfhGildoranMcProtocol* protocol, uint8_t target);
    const TVfhNativeMcSourceStateArray& States() const noexcept { return FStates; }
    // The same request goes to different targets, and their answers share opcode 0x11; states
    // taken from a reply for another target would be booked to the wrong source.
    bool IsExpectedReply(const TVfhMcReply& reply) override;
    uint8_t GetReplyOpcode() override { return 0x11; }
    uint32_t GetMinReplyLength() override { return 9; }
    bool ProcessReply(const TVfhMcReply& reply) override;

private:
    uint8_t FTarget;
    TVfhNativeMcSourceStateArray FStates = TVfhNativeMcSourceStateArray::InitCapacity16();
};

// ---------------------------------------------------------------------------
// Transit access to a remote panel

inline constexpr uint32_t VfhCarvexTransitReadOverhead = 11;
// Payload bytes of a write that are not image data, one more than for a read. With a payload of
// 128 a write carries at most 116 bytes of the image and a read 117, so both need their own limit.
inline constexpr uint32_t VfhCarvexTransitWriteOverhead = 12;

// The remote panel's image size by its type; 0 for a type not known.
uint32_t VfhCarvexRemoteImageSize(uint16_t type);

class TVfhCarvexMcTaskTransitTypeGet : public TVfhGildoranMcTaskTransitGet {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitTypeGet, TVfhGildoranMcTaskTransitGet,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskTransitTypeGet(TVfhGildoranMcProtocol* protocol, uint16_t busId);
    TVfhCarvexMcTaskTransitTypeGet(TVfhGildoranMcProtocol* protocol, const TVfhNativeSerial& serial);
    uint16_t RemoteType() const noexcept { return FType; }
    // Of most use when the panel was addressed by bus id, as it tells which panel actually
    // answered there.
    const TVfhNativeSerial& RemoteSerial() const noexcept { return FRemoteSerial; }
    uint8_t GetReplyOpcode() override { return 2; }
    // The header is asked for and not assumed, because a transit request can address the panel by
    // bus id or by serial.
    uint32_t GetMinReplyLength() override { return HeaderLength() + 10; }
    bool ProcessTransitReply(const uint8_t* data, uint32_t length) override;

private:
    uint16_t FType = 0;
    TVfhNativeSerial FRemoteSerial{};
};

class TVfhCarvexMcTaskTransitEepromGet : public TVfhGildoranMcTaskTransitGet {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitEepromGet, TVfhGildoranMcTaskTransitGet,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // The destination needs room for count bytes and has to stay in place until the task has
    // ended, since the reply is stored straight into it.
    TVfhCarvexMcTaskTransitEepromGet(TVfhGildoranMcProtocol* protocol, uint16_t busId, const TVfhNativeSerial* serial,
                                     uint32_t address, uint32_t count, uint8_t* destination);
    uint8_t GetReplyOpcode() override { return 4; }
    // A reply with fewer bytes than were asked for counts as too short, so a page is either
    // complete or not accepted.
    uint32_t GetMinReplyLength() override { return HeaderLength() + FCount; }
    bool ProcessTransitReply(const uint8_t* data, uint32_t length) override;

private:
    uint32_t FCount;
    uint8_t* FDestination;
};

class TVfhCarvexMcTaskTransitEepromGetEx : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitEepromGetEx, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Splits the range into reads that fit both the payload and the page size, each aimed at its
    // own part of one buffer.
    TVfhCarvexMcTaskTransitEepromGetEx(TVfhGildoranMcProtocol* protocol, uint16_t busId, const TVfhNativeSerial* serial,
                                       uint32_t address, uint32_t count, uint32_t pageSize);
    // The first byte is the one at the start address, not at address 0. After a failed run some
    // parts may not have been filled.
    const std::vector<uint8_t>& Data() const noexcept { return FData; }

private:
    // The leaves keep pointers into this buffer, so it needs its full size before they are made
    // and must not be resized afterwards.
    std::vector<uint8_t> FData;
};

// Reads the remote type, then the remote panel's whole image.
class TVfhCarvexMcTaskTransitEepromDownload : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitEepromDownload, TVfhMcTaskBlock,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskTransitEepromDownload(TVfhGildoranMcProtocol* protocol, uint16_t busId, uint32_t pageSize);
    TVfhCarvexMcTaskTransitEepromDownload(TVfhGildoranMcProtocol* protocol, const TVfhNativeSerial& serial,
                                          uint32_t pageSize);
    // Empty until the read succeeded.
    const std::vector<uint8_t>& Data() const;
    // What the remote panel reported of itself; read once the task has ended.
    uint16_t RemoteType() const;
    TVfhNativeSerial RemoteSerial() const;

protected:
    // The image size follows from the type, so the image read can be planned only here. A type not
    // known gives size 0, which leaves no range to read.
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;

private:
    TVfhGildoranMcProtocol* FProtocol;
    uint16_t FBusId = 0;
    // Chooses between FSerial and FBusId for the image read, which is created long after the
    // constructor's arguments are gone.
    bool FBySerial;
    TVfhNativeSerial FSerial{};
    uint32_t FPageSize;
};

class TVfhCarvexMcTaskTransitEepromSet : public TVfhGildoranMcTaskTransit {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitEepromSet, TVfhGildoranMcTaskTransit,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // moreFollows tells the panel that this write is not the last of its series. Whoever plans the
    // series has to give false to the final write alone.
    TVfhCarvexMcTaskTransitEepromSet(TVfhGildoranMcProtocol* protocol, uint16_t busId, const TVfhNativeSerial* serial,
                                     uint32_t address, const uint8_t* data, uint32_t count, bool moreFollows);
    // Together with Count() this lets the enclosing block apply a finished write to its own
    // picture of the panel's memory.
    uint32_t Address() const noexcept { return FAddress; }
    uint32_t Count() const noexcept { return FCount; }

private:
    uint32_t FAddress;
    uint32_t FCount;
};

class TVfhCarvexMcTaskTransitEepromCrcGet : public TVfhGildoranMcTaskTransitGet {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitEepromCrcGet, TVfhGildoranMcTaskTransitGet,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskTransitEepromCrcGet(TVfhGildoranMcProtocol* protocol, uint16_t busId, const TVfhNativeSerial* serial);
    // Zero before a reply, but zero is also a possible CRC, so the outcome of the task decides
    // whether the value counts.
    uint16_t Crc() const noexcept { return FCrc; }
    uint8_t GetReplyOpcode() override { return 10; }
    uint32_t GetMinReplyLength() override { return HeaderLength() + 2; }
    bool ProcessTransitReply(const uint8_t* data, uint32_t length) override;

private:
    uint16_t FCrc = 0;
};

class TVfhCarvexMcTaskTransitEepromCommit : public TVfhGildoranMcTaskTransit {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitEepromCommit, TVfhGildoranMcTaskTransit,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskTransitEepromCommit(TVfhGildoranMcProtocol* protocol, uint16_t busId, const TVfhNativeSerial* serial);
};

// Writes a new image over the old one: only the changed ranges when the remote
// CRC shows the device holds the old image, else all of it. A failed write
// fails the block (a failed CRC read only means writing everything).
class TVfhCarvexMcTaskTransitEepromSetEx2 : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitEepromSetEx2, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Both images are taken over because the writes are planned only after the CRC read. An image
    // of 300 bytes with at most 116 per write needs at least three writes when it goes out whole;
    // with the old image confirmed, unchanged ranges are left out.
    TVfhCarvexMcTaskTransitEepromSetEx2(TVfhGildoranMcProtocol* protocol, uint16_t busId, const TVfhNativeSerial* serial,
                                        uint32_t start, std::vector<uint8_t> oldImage, std::vector<uint8_t> newImage,
                                        uint32_t pageSize);
    // Mirrors the device: the old image with every written request applied.
    const std::vector<uint8_t>& OldImage() const noexcept { return FOld; }
    // (address, length) of the writes planned after the CRC read.
    static std::vector<std::pair<uint32_t, uint32_t>> Plan(const std::vector<uint8_t>& oldImage,
                                                           const std::vector<uint8_t>& newImage, uint32_t start,
                                                           bool differencesOnly, uint32_t pageSize, uint32_t max);

protected:
    // After the CRC read it plans the writes; after each successful write it copies those bytes
    // from the new image into FOld. After a break halfway FOld then describes the partly written
    // panel, and a later attempt that starts from it can still be limited to the differences.
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;

private:
    TVfhGildoranMcProtocol* FProtocol;
    uint16_t FBusId;
    bool FBySerial;
    TVfhNativeSerial FSerial{};
    uint32_t FStart;
    std::vector<uint8_t> FOld;
    std::vector<uint8_t> FNew;
    uint32_t FPageSize;
};

class TVfhCarvexMcTaskTransitEepromUpload : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitEepromUpload, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // A bus id says only where a panel is, not which one it is, so the expected type and serial
    // are given as well.
    TVfhCarvexMcTaskTransitEepromUpload(TVfhGildoranMcProtocol* protocol, uint16_t expectedType,
                                        const TVfhNativeSerial& expectedSerial, uint16_t busId, uint32_t start,
                                        std::vector<uint8_t> oldImage, std::vector<uint8_t> newImage, uint32_t pageSize);
    // The serial is the address and the expected identity at once.
    TVfhCarvexMcTaskTransitEepromUpload(TVfhGildoranMcProtocol* protocol, uint16_t expectedType,
                                        const TVfhNativeSerial& serial, uint32_t start, std::vector<uint8_t> oldImage,
                                        std::vector<uint8_t> newImage, uint32_t pageSize);

    // The old image with every block the write took: what the panel now
    // holds as far as the writes went. Read once the task has ended.
    const std::vector<uint8_t>& Reference() const;

protected:
    // The panel's own report has to be compared before the write begins, because an image laid out
    // for another type or panel would overwrite settings it does not match.
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;

private:
    uint16_t FExpectedType;
    TVfhNativeSerial FExpectedSerial;
};

// Asks the remote panel with the serial for its state; succeeds on the acknowledgement.
class TVfhCarvexMcTaskTransitStateGet : public TVfhGildoranMcTaskTransit {
    // Derives from the plain transit task and not from the reading one, so there is no state to
    // fetch from this object afterwards.
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitStateGet, TVfhGildoranMcTaskTransit,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskTransitStateGet(TVfhGildoranMcProtocol* protocol, const TVfhNativeSerial& serial);
};

class TVfhCarvexMcTaskTransitArm : public TVfhGildoranMcTaskTransit {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitArm, TVfhGildoranMcTaskTransit, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskTransitArm(TVfhGildoranMcProtocol* protocol, uint16_t busId, const TVfhNativeSerial* serial,
                               uint8_t value);
};

// ---------------------------------------------------------------------------
// State polling

// Reads the receiver's state and publishes what changed since the last read.
class TVfhCarvexMcTaskStatePublish : public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskStatePublish, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    explicit TVfhCarvexMcTaskStatePublish(TVfhGildoranMcProtocol* protocol);

protected:
    // Compares only after a successful read; states from a failed one would look like changes.
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;

private:
    // A member and not a local, because it has to outlast a run: telling what changed needs the
    // states of the read before.
    TVfhNativeMcSourceStateArray FCurrent = TVfhNativeMcSourceStateArray::InitCapacity16();
};

// Publishes and waits, for as long as publishing succeeds.
class TVfhCarvexMcTaskStatePoll : public TVfhMcTaskLoop {
    VEK_CLASS_IN(TVfhCarvexMcTaskStatePoll, TVfhMcTaskLoop, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // The interval is a pause between runs, so the real period is longer by the time the state
    // read takes.
    TVfhCarvexMcTaskStatePoll(TVfhGildoranMcProtocol* protocol, uint32_t intervalMs);
};

// The type read (published), then state polling; another type fails quietly.
class TVfhCarvexMcTaskConnection : public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskConnection, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskConnection(TVfhGildoranMcProtocol* protocol, uint32_t intervalMs);

protected:
    // The type is judged before polling starts, so a device of another type is never asked for
    // states in this receiver's format.
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;
};

// ---------------------------------------------------------------------------
// Call statistics

class TVfhCarvexMcTaskCallStatisticsGet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhCarvexMcTaskCallStatisticsGet, TVfhGildoranMcTask, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Page 2: from the beginning; 1: the next page.
    TVfhCarvexMcTaskCallStatisticsGet(TVfhGildoranMcProtocol* protocol, uint8_t page,
                                      std::vector<TVfhCarvexMcCallStatisticsRecord>* records);
    // False until a reply says otherwise, so a failed read does not keep a loop going.
    bool More() const noexcept { return FMore; }
    bool IsExpectedReply(const TVfhMcReply& reply) override;
    uint32_t GetMinReplyLength() override { return 4; }
    // The first request asks from the beginning and the following ones for the next page. Asking
    // with 2 each time would return the first page again and again.
    void PrepareRequest(uint8_t& verdict) override;
    bool ProcessReply(const TVfhMcReply& reply) override;

protected:
    void Resetting(TVfhMcTaskState previous) override;

private:
    uint8_t FPage;
    bool FMore = false;
    // Not owned; the loop passes its Records here, so the pages collect in one list.
    std::vector<TVfhCarvexMcCallStatisticsRecord>* FRecords;
};

class TVfhCarvexMcTaskCallStatisticsGetEx : public TVfhMcTaskLoop {
    VEK_CLASS_IN(TVfhCarvexMcTaskCallStatisticsGetEx, TVfhMcTaskLoop, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    explicit TVfhCarvexMcTaskCallStatisticsGetEx(TVfhGildoranMcProtocol* protocol);
    std::vector<TVfhCarvexMcCallStatisticsRecord> Records;

protected:
    // Looks at the page just read, so even an empty statistics memory costs one request.
    bool ShouldRepeat() override { return static_cast<TVfhCarvexMcTaskCallStatisticsGet*>(Child())->More(); }
};

// ---------------------------------------------------------------------------
// Firmware through the bootloader line

class TVfhCarvexMcTaskFirmwareUpdateStart : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhCarvexMcTaskFirmwareUpdateStart, TVfhGildoranMcTask,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskFirmwareUpdateStart(TVfhGildoranMcProtocol* protocol, uint8_t line);
    // A short wait is enough because the start request is simply sent again by the loop around it
    // while the bootloader is not answering yet.
    uint32_t GetReplyTimeout() override { return 300; }
};

class TVfhCarvexMcTaskFirmwareUpdateData : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhCarvexMcTaskFirmwareUpdateData, TVfhGildoranMcTask, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Each block carries its own offset, so its place in the firmware does not depend on the
    // requests before it.
    TVfhCarvexMcTaskFirmwareUpdateData(TVfhGildoranMcProtocol* protocol, uint8_t line, uint32_t offset,
                                       const uint8_t* data, uint32_t length);
};

class TVfhCarvexMcTaskFirmwareUpdateCrc : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhCarvexMcTaskFirmwareUpdateCrc, TVfhGildoranMcTask, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // The CRC comes from the caller and is not worked out here; it has to cover the same bytes
    // that the data requests sent.
    TVfhCarvexMcTaskFirmwareUpdateCrc(TVfhGildoranMcProtocol* protocol, uint8_t line, uint16_t crc);
};

// Repeats the start request until it succeeds or the time limit has passed.
class TVfhCarvexMcTaskFirmwareUpdateStartEx : public TVfhMcTaskLoop {
    VEK_CLASS_IN(TVfhCarvexMcTaskFirmwareUpdateStartEx, TVfhMcTaskLoop, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskFirmwareUpdateStartEx(TVfhGildoranMcProtocol* protocol, uint8_t line, uint32_t timeLimitMs);

protected:
    // Here it is failure that leads to another round, unlike in the reading loops. With a limit of
    // 5000 and a first attempt at 12000, a failure at 16000 is tried again and one at 18000 is
    // not.
    bool ShouldRepeat() override;
    // The limit counts for one run, so a later run must not inherit the start time of an earlier
    // one, or it could give up after a single attempt.
    void Resetting(TVfhMcTaskState previous) override;

private:
    uint32_t FLimitMs;
    int64_t FStart = 0;
    // Tells whether FStart has been taken, since a clock reading of zero cannot be told from the
    // initial value.
    bool FStarted = false;
};

class TVfhCarvexMcTaskFirmwareUpdate : public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskFirmwareUpdate, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskFirmwareUpdate(TVfhGildoranMcProtocol* protocol, uint8_t line, const TVfhNativeMdFirmware& firmware,
                                   uint32_t timeLimitMs, uint32_t pageSize);

private:
    // Static, so the constructor can call it in its initializer list while the block itself does
    // not exist yet. A firmware of 1000 bytes with pages of 128 needs at least eight data
    // requests, as 1000 / 128 is rounded up.
    static std::vector<TVfhMcTask*> Build(TVfhGildoranMcProtocol* protocol, uint8_t line,
                                          const TVfhNativeMdFirmware& firmware, uint32_t timeLimitMs, uint32_t pageSize);
};

// ---------------------------------------------------------------------------
// Event log

class TVfhCarvexMcTaskLogGet : public TVfhGildoranMcTask {
    VEK_CLASS_IN(TVfhCarvexMcTaskLogGet, TVfhGildoranMcTask, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Kind 0: 20-byte records (0x93); kind 1: 27-byte records (0xDB).
    TVfhCarvexMcTaskLogGet(TVfhGildoranMcProtocol* protocol, uint32_t* index, uint8_t kind, bool eventOnly);
    bool More() const noexcept { return FMore; }
    // The reply opcode is the request's plus one: 0x93 is answered by 0x94 and 0xDB by 0xDC. Any
    // kind other than 0 is treated as the newer form.
    uint8_t GetReplyOpcode() override { return FKind == 0 ? 0x94 : 0xDC; }
    uint32_t GetMinReplyLength() override { return 6; }
    // Takes the index through the pointer at each run, so one leaf can read page after page.
    void PrepareRequest(uint8_t& verdict) override;
    // A record cut off at the end is not decoded: 50 bytes of 20-byte records give two records,
    // and the last 10 bytes are dropped. The index may therefore advance by whole records only, or
    // the cut one would be lost.
    bool ProcessReply(const TVfhMcReply& reply) override;
    // The records of a reply (whole ones only; none in a reply shorter than its head).
    static void DecodeRecords(const uint8_t* reply, uint32_t length, uint8_t kind, bool eventOnly,
                              TVfhNativeMcLogRecords& records, uint32_t& count);

private:
    // Position in the log, owned by the caller. It outlives the task, so a later job can continue
    // where this one stopped.
    uint32_t* FIndex;
    uint8_t FKind;
    bool FEventOnly;
    bool FMore = false;
};

class TVfhCarvexMcTaskLogGetEx : public TVfhMcTaskLoop {
    VEK_CLASS_IN(TVfhCarvexMcTaskLogGetEx, TVfhMcTaskLoop, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskLogGetEx(TVfhGildoranMcProtocol* protocol, uint32_t* index, uint8_t kind, bool eventOnly);

protected:
    // Refers to the page just processed; the child is a log read by construction, which makes the
    // cast valid.
    bool ShouldRepeat() override { return static_cast<TVfhCarvexMcTaskLogGet*>(Child())->More(); }
};

// One page of the newer log form; the rest by a loop, or, when the device
// refuses the newer form (reason 5), by a loop over the older form without the
// event-only flag.
class TVfhCarvexMcTaskLogGetExRegardlessVersion : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskLogGetExRegardlessVersion, TVfhMcTaskBlock,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskLogGetExRegardlessVersion(TVfhGildoranMcProtocol* protocol, uint32_t* index, bool eventOnly);

protected:
    // Only the first page decides how to go on. A refusal for reason 5 must not fail the block, as
    // the older form can still deliver the log, while any other failure says nothing about the
    // form and stays a failure. Both loops use the same index pointer, so they continue from where
    // the first page left it.
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;
    // The loop was chosen for one run; the next run has to try the newer form first again.
    void Resetting(TVfhMcTaskState previous) override;

private:
    TVfhGildoranMcProtocol* FProtocol;
    uint32_t* FIndex;
    bool FEventOnly;
};

class TVfhCarvexMcTaskLogGetExRegardlessPresence : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskLogGetExRegardlessPresence, TVfhMcTaskBlock,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskLogGetExRegardlessPresence(TVfhGildoranMcProtocol* protocol, uint32_t* index, bool eventOnly);

protected:
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;
    void Resetting(TVfhMcTaskState previous) override;

private:
    TVfhGildoranMcProtocol* FProtocol;
    // The same pointer goes to each child, so no child needs to be told how far the one before it
    // came.
    uint32_t* FIndex;
    bool FEventOnly;
};

// Reads the types of the eight communicator slots (0, 2, .. 14), brings the
// receiver's communicator devices in line with them (an empty slot is a
// communicator of type 0xFF0E; one whose slot read failed is finalized), reads
// the state of every occupied slot and publishes what changed.
class TVfhCarvexMcTaskCommunicatorsPublish : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskCommunicatorsPublish, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Stands for a slot that was read and found empty, which is not the same as a slot whose read
    // failed.
    static constexpr uint16_t EmptySlotType = 0xFF0E;
    explicit TVfhCarvexMcTaskCommunicatorsPublish(TVfhGildoranMcProtocol* protocol);

protected:
    // Works in two stages: when the eighth type read has ended the devices are brought in line and
    // the state reads are added; when the last of those has ended the changes are published. With
    // slots 0 and 4 occupied this makes 8 + 2 = 10 requests.
    void ChildFinished(TVfhMcTask* child, uint8_t& verdict) override;
    // The state reads belong to the slots found occupied in one run. A communicator may be plugged
    // in or removed before the next, which therefore has to start with the eight type reads.
    void Resetting(TVfhMcTaskState previous) override;

private:
    // Has to come before publishing, because a state can be reported only for a communicator
    // device that exists.
    void Reconcile();
    void Publish();
    TVfhGildoranMcProtocol* FProtocol;
    TVfhNativeMcSourceStateArray FCurrent = TVfhNativeMcSourceStateArray::InitCapacity16();
};

class TVfhCarvexMcTaskCommunicatorsPoll : public TVfhMcTaskLoop {
    VEK_CLASS_IN(TVfhCarvexMcTaskCommunicatorsPoll, TVfhMcTaskLoop, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Each round reads all eight types again, so a changed communicator is noticed after one
    // interval at the latest, plus the time of the requests.
    TVfhCarvexMcTaskCommunicatorsPoll(TVfhGildoranMcProtocol* protocol, uint32_t intervalMs);
};

// The whole range written in order; every write but the last says more follow.
class TVfhCarvexMcTaskTransitEepromSetEx : private TVfhMcTaskListHolder, public TVfhMcTaskBlock {
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitEepromSetEx, TVfhMcTaskBlock, "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    // Compares nothing and reads no CRC, unlike the differential write above. If the range is
    // split into three writes, the first two say that more follow and the third does not; the
    // order must be kept, as that last one ends the series.
    TVfhCarvexMcTaskTransitEepromSetEx(TVfhGildoranMcProtocol* protocol, uint16_t busId, const TVfhNativeSerial* serial,
                                       uint32_t address, const uint8_t* data, uint32_t count, uint32_t pageSize);
};

// Asks the remote panel to fetch firmware from the given source.
class TVfhCarvexMcTaskTransitFirmwareUpload : public TVfhGildoranMcTaskTransit {
    // Success means the panel accepted the request. It fetches the firmware by itself afterwards,
    // so this says nothing about the end of the update.
    VEK_CLASS_IN(TVfhCarvexMcTaskTransitFirmwareUpload, TVfhGildoranMcTaskTransit,
                 "Vek.Hardware.Native.Carvex.Management.Classes")
public:
    TVfhCarvexMcTaskTransitFirmwareUpload(TVfhGildoranMcProtocol* protocol, uint16_t busId,
                                          const TVfhNativeSerial* serial, const TVfhHarvelFirmwareSource& source,
                                          uint8_t modeIndex, uint16_t value, uint8_t flagIndex);
};

} // namespace Vek
