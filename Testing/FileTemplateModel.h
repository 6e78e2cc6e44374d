#pragma once
// A small model with block classes of its own, shared by the container's tests
// and its fuzz target: the model is copied whole at the start of a transaction
// so that a cancelled read can be checked to leave it exactly as it was.
#include "Application/Files/Template.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Vek::FileTesting {

struct TItem {
    std::string Name;
    TVfcDuration Delay;
    bool Flag = false;
    uint16_t Level = 0;
    uint8_t Code = 0;
    std::array<uint8_t, 4> Raw{};
    bool operator==(const TItem&) const = default;
};

struct TModel {
    std::string Title;
    int32_t Value = 0;
    TVfcDuration Delay;
    bool Armed = false;
    uint16_t Level = 0;
    std::map<int32_t, TItem> Items;
    std::vector<std::string> Groups;
    bool Default = true;
    bool operator==(const TModel&) const = default;
};

class TContext : public TVfhCaFileContext {
public:
    explicit TContext(uint16_t typeId) : TypeId(typeId) {}

    uint16_t GetTypeId() const override { return TypeId; }
    void BeginTransaction() override;
    void EndTransaction() override;
    void CancelTransaction() override;
    void SetDefault(bool value) override { Model.Default = value; }

    uint16_t TypeId;
    TModel Model;
    // Blocks in the order they were read, as "<class>".
    std::vector<std::string> ReadLog;
    int Commits = 0;
    int Cancels = 0;

private:
    std::optional<TModel> FSaved;
};

// Id 36 version 1: title, value, delay.
class TTestBlockSettings : public TVfhCaFileBlock {
    VEK_CLASS(TTestBlockSettings, TVfhCaFileBlock)
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
    TContext& Context() const { return static_cast<TContext&>(GetContext()); }
};

// Version 2 adds the armed flag and the level.
class TTestBlockSettings2 : public TTestBlockSettings {
    VEK_CLASS(TTestBlockSettings2, TTestBlockSettings)
public:
    using TTestBlockSettings::TTestBlockSettings;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// Version 3 writes only the level.
class TTestBlockSettings3 : public TTestBlockSettings {
    VEK_CLASS(TTestBlockSettings3, TTestBlockSettings)
public:
    using TTestBlockSettings::TTestBlockSettings;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// Id 11: the group names; reading replaces them.
class TTestBlockGroups : public TVfhCaFileBlock {
    VEK_CLASS(TTestBlockGroups, TVfhCaFileBlock)
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// Id 24: one record per item; reading replaces them. Written after groups.
class TTestBlockItems : public TVfhCaFileBlock {
    VEK_CLASS(TTestBlockItems, TVfhCaFileBlock)
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// Id 11 for TypeFailing: fails half-way through writing.
class TTestBlockFailing : public TVfhCaFileBlock {
    VEK_CLASS(TTestBlockFailing, TVfhCaFileBlock)
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override
    {
        WriteInteger(buffer, position, 1);
        throw Exception("Write failed");
    }
    void ReadBody(const TVfhCaFileBytes&, size_t&, size_t) override {}
};

// Device types with their registrations (made once per process, RegisterTestBlocks):
// TypeAll: settings 1 and 2, groups, items; TypeV1: settings 1 only;
// TypeV3: settings 3 only; TypeFailing: a block that cannot be written.
inline constexpr uint16_t TypeAll = 9001;
inline constexpr uint16_t TypeV1 = 9002;
inline constexpr uint16_t TypeV3 = 9003;
inline constexpr uint16_t TypeFailing = 9004;




inline void TContext::BeginTransaction()
{
    VFC_ASSERT(!FSaved);
    FSaved = Model;
}

inline void TContext::EndTransaction()
{
    VFC_ASSERT(FSaved);
    FSaved.reset();
    ++Commits;
}

inline void TContext::CancelTransaction()
{
    VFC_ASSERT(FSaved);
    Model = std::move(*FSaved);
    FSaved.reset();
    ++Cancels;
}

inline void TTestBlockSettings::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    const TModel& m = Context().Model;
    WriteString(buffer, position, m.Title);
    WriteInteger(buffer, position, m.Value);
    WriteDuration(buffer, position, m.Delay);
}

inline void TTestBlockSettings::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t)
{
    TModel& m = Context().Model;
    m.Title = ReadString(bytes, position);
    m.Value = ReadInteger(bytes, position);
    m.Delay = ReadDuration(bytes, position);
    Context().ReadLog.push_back(ClassName());
}

inline void TTestBlockSettings2::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    TTestBlockSettings::WriteBody(buffer, position);
    WriteBoolean(buffer, position, Context().Model.Armed);
    WriteWord(buffer, position, Context().Model.Level);
}

inline void TTestBlockSettings2::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    TTestBlockSettings::ReadBody(bytes, position, length);
    Context().ReadLog.back() = ClassName();
    Context().Model.Armed = ReadBoolean(bytes, position);
    Context().Model.Level = ReadWord(bytes, position);
}

inline void TTestBlockSettings3::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    WriteWord(buffer, position, Context().Model.Level);
}

inline void TTestBlockSettings3::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t)
{
    Context().Model.Level = ReadWord(bytes, position);
    Context().ReadLog.push_back(ClassName());
}

inline void TTestBlockGroups::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    for (const std::string& name : static_cast<TContext&>(GetContext()).Model.Groups)
        WriteString(buffer, position, name);
}

inline void TTestBlockGroups::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    auto& context = static_cast<TContext&>(GetContext());
    context.Model.Groups.clear();
    const size_t end = position + length;
    while (position < end) context.Model.Groups.push_back(ReadString(bytes, position));
    context.ReadLog.push_back(ClassName());
}

inline void TTestBlockItems::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    for (const auto& [id, item] : static_cast<TContext&>(GetContext()).Model.Items) {
        WriteInteger(buffer, position, id);
        WriteString(buffer, position, item.Name);
        WriteDuration(buffer, position, item.Delay);
        WriteBoolean(buffer, position, item.Flag);
        WriteWord(buffer, position, item.Level);
        WriteByte(buffer, position, item.Code);
        WriteBytes(buffer, position, item.Raw.data(), item.Raw.size());
    }
}

inline void TTestBlockItems::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    auto& context = static_cast<TContext&>(GetContext());
    context.Model.Items.clear();
    const size_t end = position + length;
    while (position < end) {
        const int32_t id = ReadInteger(bytes, position);
        TItem& item = context.Model.Items[id];
        item.Name = ReadString(bytes, position);
        item.Delay = ReadDuration(bytes, position);
        item.Flag = ReadBoolean(bytes, position);
        item.Level = ReadWord(bytes, position);
        item.Code = ReadByte(bytes, position);
        ReadBytes(bytes, position, item.Raw.size(), item.Raw.data());
    }
    context.ReadLog.push_back(ClassName());
}

inline void RegisterTestBlocks()
{
    static const bool once = [] {
        // Items first: the write order, not the registration order, puts groups before them.
        TVfhCaFile::RegisterBlock<TTestBlockItems>(24, TypeAll, 1);
        TVfhCaFile::RegisterBlock<TTestBlockSettings>(36, TypeAll, 1);
        TVfhCaFile::RegisterBlock<TTestBlockSettings2>(36, TypeAll, 2);
        TVfhCaFile::RegisterBlock<TTestBlockGroups>(11, TypeAll, 1);
        TVfhCaFile::RegisterBlock<TTestBlockSettings>(36, TypeV1, 1);
        TVfhCaFile::RegisterBlock<TTestBlockSettings3>(36, TypeV3, 3);
        TVfhCaFile::RegisterBlock<TTestBlockFailing>(11, TypeFailing, 1);
        return true;
    }();
    (void)once;
}

// A model with every field set.
inline TModel SampleModel()
{
    TModel m;
    m.Title = "Объект №1 — склад";
    m.Value = -123456;
    m.Delay = MakeDuration(90, TVfcDurationUnits::Seconds);
    m.Armed = true;
    m.Level = 0xBEEF;
    m.Groups = {"Первая", "", "Third 🚪"};
    m.Items[1] = {"Вход", MakeDuration(15, TVfcDurationUnits::Seconds), true, 7, 3, {1, 2, 3, 4}};
    m.Items[42] = {"", MakeDuration(2, TVfcDurationUnits::Hours), false, 0, 255, {0xFF, 0, 0xFF, 0}};
    m.Items[-5] = {"x", MakeDuration(250, TVfcDurationUnits::Milliseconds), true, 65535, 0, {}};
    return m;
}

namespace Cipher {

inline uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline TVfcGostIv Iv(const TVfhCaFileBytes& stored)
{
    TVfcGostIv iv;
    std::memcpy(iv.data(), stored.data() + 56, 8);
    return iv;
}

} // namespace Cipher

// The plain form of a stored file and back, built from the file layout written
// out at the top of Template.h alone (not from the reader and writer), so that
// a reader and writer that agree on a wrong layout are caught.
inline TVfhCaFileBytes OpenPlain(TVfhCaFileBytes stored)
{
    VFC_ASSERT(stored.size() >= 64);
    const TVfcGostIv iv = Cipher::Iv(stored);
    for (size_t i = 0; i < 64; ++i) stored[i] ^= TVfhCaFile::HeaderMask;
    VfhFileCipher().DecryptCfb(stored.data() + 64, static_cast<uint32_t>(stored.size() - 64), iv);
    return stored;
}

inline TVfhCaFileBytes SealPlain(TVfhCaFileBytes plain)
{
    VFC_ASSERT(plain.size() >= 64);
    auto& crc = TVfcHashCrc32::Instance();
    const uint32_t body = crc.Checksum(plain.data() + 64, static_cast<uint32_t>(plain.size() - 64));
    for (int i = 0; i < 4; ++i) plain[56 + i] = static_cast<uint8_t>(body >> (8 * i));
    const uint32_t head = crc.Checksum(plain.data(), 60);
    for (int i = 0; i < 4; ++i) plain[60 + i] = static_cast<uint8_t>(head >> (8 * i));
    VFC_ASSERT(Cipher::Le32(&plain[60]) == head);
    for (size_t i = 0; i < 64; ++i) plain[i] ^= TVfhCaFile::HeaderMask;
    VfhFileCipher().EncryptCfb(plain.data() + 64, static_cast<uint32_t>(plain.size() - 64), Cipher::Iv(plain));
    return plain;
}

// The configuration file of what the context holds, written as a save writes
// it; and a file read into the context as an open reads it.
inline TVfhCaFileBytes SaveToBytes(TVfhCaFileModelContext& context)
{
    TVfhCaFileBytes file;
    TVfhCaFileWriter::WriteToBytes(context, file);
    return file;
}
inline void OpenFromBytes(TVfhCaFileModelContext& context, const TVfhCaFileBytes& file)
{
    TVfhCaFileReader(file).ReadInto(context);
}

} // namespace Vek::FileTesting
