#pragma once
// Test helpers for configuration files of the panel families: a dump of a
// store's configuration to compare two stores, the blocks of a stored file,
// and composing files and records byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <iterator>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Application/Files/Records.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Native/Conventional/Application/Devices.h"
#include "Testing/FileTemplateModel.h"

namespace Vek::PanelFileTesting {

using FileTesting::OpenFromBytes;
using FileTesting::OpenPlain;
using FileTesting::SaveToBytes;
using FileTesting::SealPlain;

// A text of every stored attribute of the configuration's objects, objects
// named by class and number, owned objects written inline: two stores with
// equal dumps hold equal configurations.
class TDump {
public:
    // classes: what is dumped; owned: classes dumped inline with their
    // owners; panel: the configuration's panel class; inner: classes whose
    // objects are named with their device (remote-control keys).
    TDump(TVfcStorageAbstractClient& client, std::span<const ClassInfo* const> classes,
          std::span<const ClassInfo* const> owned, const ClassInfo& panel, const ClassInfo& inner)
        : FClient(client), FClasses(classes), FOwned(owned), FPanel(panel), FInner(inner)
    {
    }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const ClassInfo* cls : FClasses) {
            size_t count = 0;
            for (TObject* o : FClient.GetInstances(*cls)) {
                if (&o->GetClassInfo() != cls) continue;
                ++count;
                if (!Owned(*cls)) lines.push_back(std::string(cls->Name()) + " " + Object(o));
            }
            lines.push_back(std::string(cls->Name()) + " count " + std::to_string(count));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    bool Owned(const ClassInfo& cls) const
    {
        for (const ClassInfo* owned : FOwned)
            if (cls.InheritsFrom(*owned)) return true;
        return false;
    }

    std::string Object(TObject* o)
    {
        std::string text;
        for (const TVfcMetadataAttribute* a : FClient.Catalogue().GetMetadata(o)->StoredAttributes()) {
            if (a->Name() == "Default") continue;  // a file read clears it
            const TVfcDataContainer value = a->ReadFor(&FClient, o);
            std::string shown;
            if (a->IsObject())
                shown = Ref(TVfcDataAccessorInstance::GetValue(value));
            else if (a->DataAccessor()->GetKind() == vfcKindDuration)  // the unit a duration is shown in may differ
                shown = std::to_string(value.IsEmpty() ? 0.0 : std::get<TVfcDuration>(value.Value).ToDays());
            else
                shown = value.ToText(0);
            text += a->Name() + "=" + shown;
            text += ";";
        }
        return text;
    }

    std::string Ref(TObject* o)
    {
        if (!o) return "nil";
        if (o->InheritsFrom(FPanel)) return "panel";
        TVfcMetadataAttribute* id = nullptr;
        if (!FClient.Catalogue().GetMetadata(o)->TryGetAttributeByName("Id", id)) return "{" + Object(o) + "}";
        std::string text = std::string(o->ClassName()) + "#" + id->ReadFor(&FClient, o).ToText(0);
        if (o->InheritsFrom(FInner)) text += "@" + Ref(static_cast<TVfhNativeDeviceItem*>(o)->Device);
        return text;
    }

    TVfcStorageAbstractClient& FClient;
    std::span<const ClassInfo* const> FClasses;
    std::span<const ClassInfo* const> FOwned;
    const ClassInfo& FPanel;
    const ClassInfo& FInner;
};

// The lines only one of two dumps has.
inline std::string Difference(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::string text;
    for (const std::string& line : missing) text += "- " + line + "\n";
    for (const std::string& line : extra) text += "+ " + line + "\n";
    return text;
}

struct TBlock {
    std::uint32_t Id;
    std::uint32_t Version;
    TVfhCaFileBytes Body;
};

inline std::uint32_t Le32(const std::uint8_t* p) { return FileTesting::Cipher::Le32(p); }

inline std::vector<TBlock> Blocks(const TVfhCaFileBytes& stored)
{
    const TVfhCaFileBytes plain = OpenPlain(stored);
    std::vector<TBlock> blocks;
    for (size_t at = 64; at < plain.size();) {
        const std::uint32_t length = Le32(&plain[at + 8]);
        blocks.push_back({Le32(&plain[at]), Le32(&plain[at + 4]),
                          TVfhCaFileBytes(plain.begin() + at + 16, plain.begin() + at + 16 + length)});
        at += 16 + length;
    }
    return blocks;
}

inline TVfhCaFileBytes Seal(const std::vector<TBlock>& blocks, std::uint16_t deviceType)
{
    TVfhCaFileBytes plain(64, 0);
    plain[0] = 1;
    plain[4] = static_cast<std::uint8_t>(deviceType);
    plain[5] = static_cast<std::uint8_t>(deviceType >> 8);
    for (const TBlock& b : blocks) {
        size_t at = plain.size();
        plain.resize(at + 16, 0);
        for (int i = 0; i < 4; ++i) {
            plain[at + i] = static_cast<std::uint8_t>(b.Id >> (8 * i));
            plain[at + 4 + i] = static_cast<std::uint8_t>(b.Version >> (8 * i));
            plain[at + 8 + i] = static_cast<std::uint8_t>(b.Body.size() >> (8 * i));
        }
        plain.insert(plain.end(), b.Body.begin(), b.Body.end());
    }
    return SealPlain(std::move(plain));
}

inline TBlock& Find(std::vector<TBlock>& blocks, std::uint32_t id, std::uint32_t version)
{
    for (TBlock& b : blocks)
        if (b.Id == id && b.Version == version) return b;
    ADD_FAILURE() << "no block " << id << " version " << version;
    static TBlock none;
    return none;
}

// Every version of the block id: a change that a reader of any version must
// refuse is made to each.
inline std::vector<TBlock*> Versions(std::vector<TBlock>& blocks, std::uint32_t id)
{
    std::vector<TBlock*> found;
    for (TBlock& b : blocks)
        if (b.Id == id) found.push_back(&b);
    if (found.empty()) ADD_FAILURE() << "no block " << id;
    return found;
}

using TBlockKey = std::pair<std::uint32_t, std::uint32_t>;

// The id and version of each block of a stored file, in file order.
inline std::vector<TBlockKey> WrittenBlocks(const TVfhCaFileBytes& stored)
{
    std::vector<TBlockKey> written;
    for (const TBlock& b : Blocks(stored)) written.emplace_back(b.Id, b.Version);
    return written;
}

// Each block comes after every block of the ids it depends on.
inline void ExpectDependenciesFirst(const std::vector<TBlockKey>& written)
{
    for (std::size_t i = 0; i < written.size(); ++i)
        for (std::size_t k = i + 1; k < written.size(); ++k)
            EXPECT_FALSE(TVfhCaFile::GetDependencies(written[i].first) & (std::uint64_t(1) << written[k].first))
                << written[i].first << " before " << written[k].first;
}

// A named change to a family's test model: a case of a round-trip table.
template <class TModel>
struct TModelEdit {
    const char* Name;
    std::function<void(TModel&)> Apply;
    friend std::ostream& operator<<(std::ostream& out, const TModelEdit& edit) { return out << edit.Name; }
};

// A family's pane-like store (TBase: its test model, with Client and Panel)
// with the file context the pane gives its files.
template <class TBase>
struct TFileModel : TBase {
    TFileModel() : Context(*this->Client, *this->Panel) {}
    TVfcStorageAbstractClient& C() { return *this->Client; }
    TVfhCaFileBytes Save()
    {
        TVfhCaFileBytes file;
        TVfhCaFileWriter::WriteToBytes(Context, file);
        return file;
    }
    void Open(const TVfhCaFileBytes& file) { TVfhCaFileReader(file).ReadInto(Context); }
    template <class F>
    void Edit(F&& f)
    {
        this->InTransaction([&] {
            f();
            return 0;
        });
    }
    // The device of class T (or a subclass) with that Id.
    template <class T>
    T* Device(std::int32_t id)
    {
        for (TObject* o : this->Client->GetInstances(T::StaticClassInfo()))
            if (o->InheritsFrom(T::StaticClassInfo()) && static_cast<T*>(o)->Id == id) return static_cast<T*>(o);
        return nullptr;
    }
    TVfhCaFileModelContext Context;
};

// The blocks without those of the given ids and versions.
inline std::vector<TBlock> Without(std::vector<TBlock> blocks, std::initializer_list<TBlockKey> dropped)
{
    std::erase_if(blocks, [&](const TBlock& b) {
        return std::find(dropped.begin(), dropped.end(), TBlockKey(b.Id, b.Version)) != dropped.end();
    });
    return blocks;
}

// Opening the file is refused as of an unknown format, and the store holds
// what it held (dump: the family's dump of a store).
template <class TModel, class TDumpOf>
void ExpectRefusedAndKept(TModel& model, const TVfhCaFileBytes& file, TDumpOf dump)
{
    const std::vector<std::string> before = dump(model.C());
    try {
        model.Open(file);
        ADD_FAILURE() << "opened";
    } catch (const EVfhCaFileUnknownFormat& e) {
        EXPECT_STREQ(e.what(), "Неизвестный формат файла");
    }
    EXPECT_EQ(Difference(before, dump(model.C())), "");
}

// The blocks of a stored file as a fuzz seed holds them: the plain body after
// the 64-byte header.
inline std::vector<std::uint8_t> PlainBody(const TVfhCaFileBytes& stored)
{
    const TVfhCaFileBytes plain = OpenPlain(stored);
    return std::vector<std::uint8_t>(plain.begin() + 64, plain.end());
}

// Record bytes composed with the file primitives.
struct TRecord {
    TVfhCaFileBytes Bytes;
    size_t At = 0;
    TRecord& I32(std::int32_t v)
    {
        TVfhCaFileBlock::WriteInteger(Bytes, At, v);
        return *this;
    }
    TRecord& U8(std::uint8_t v)
    {
        TVfhCaFileBlock::WriteByte(Bytes, At, v);
        return *this;
    }
    TRecord& Text(const std::string& v)
    {
        TVfhCaFileBlock::WriteString(Bytes, At, v);
        return *this;
    }
    TRecord& U16(std::uint16_t v)
    {
        TVfhCaFileBlock::WriteWord(Bytes, At, v);
        return *this;
    }
    TRecord& Mac(const std::string& serial)
    {
        TVfhCaFileBlock::WriteMacAddress(Bytes, At, serial);
        return *this;
    }
    // n bytes of the value.
    TRecord& Fill(std::size_t n, std::uint8_t v)
    {
        for (std::size_t i = 0; i < n; ++i) TVfhCaFileBlock::WriteByte(Bytes, At, v);
        return *this;
    }
    TVfhCaFileBytes Done() const { return TVfhCaFileBytes(Bytes.begin(), Bytes.begin() + At); }
};

// The objects of class T (or a subclass) in the store.
template <class T>
std::vector<T*> All(TVfcStorageAbstractClient& client)
{
    std::vector<T*> all;
    for (TObject* o : client.GetInstances(T::StaticClassInfo()))
        if (o->InheritsFrom(T::StaticClassInfo())) all.push_back(static_cast<T*>(o));
    return all;
}

// Sets an attribute through its setter, as its editor does.
inline void SetThroughEditor(TVfcStorageAbstractClient& client, TObject* instance, const char* name,
                             const TVfcDataContainer& value)
{
    TVfcMetadataAttribute* a = client.Catalogue().GetMetadata(instance)->GetAttributeByName(name);
    TVfcDataContainer container = a->EmptyValue();
    container = value;
    a->SetValue(&client, instance, container);
}

// The phone lists T... of a panel with only number 2 of each set: a save and
// an open must give each back as number 2 (the first block versions number
// them from 1 in file order).
template <class... T>
struct TSecondNumbers {
    template <class N>
    static void OnlySecond(TVfcStorageAbstractClient& client, TVfhNativeDevice* panel)
    {
        std::vector<TObject*> old;
        for (TObject* o : client.GetInstances(N::StaticClassInfo()))
            if (&o->GetClassInfo() == &N::StaticClassInfo() && static_cast<N*>(o)->Device == panel) old.push_back(o);
        for (TObject* o : old) client.DeleteInstance(o);
        std::unique_ptr<N> made;
        if constexpr (std::is_constructible_v<N, TVfcStorageAbstractClient*, std::int32_t, TVfhNativeDevice*>)
            made = TVfhNativeDeviceItem::Create<N>(&client, 2, panel);
        else
            made = TVfhNativeDeviceItem::Create<N>(&client, panel, 2);
        N* number = client.AddInstance(std::move(made));
        number->Number = "+7900123456";
        client.UpdateInstance(number);
    }
    static void Make(TVfcStorageAbstractClient& client, TVfhNativeDevice* panel) { (OnlySecond<T>(client, panel), ...); }
    // "class Id number" of each number of the lists, sorted.
    static std::vector<std::string> Places(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel)
    {
        std::vector<std::string> lines;
        auto add = [&](const ClassInfo& cls) {
            for (TObject* o : client.GetInstances(cls)) {
                auto* n = static_cast<TVfhNativeDevicePhoneNumber*>(o);
                if (&o->GetClassInfo() == &cls && n->Device == panel)
                    lines.push_back(std::string(cls.Name()) + " " + std::to_string(n->Id) + " " + n->Number);
            }
        };
        (add(T::StaticClassInfo()), ...);
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // The same lists with their number in place id.
    static std::vector<std::string> AllAt(std::int32_t id)
    {
        std::vector<std::string> lines = {(std::string(T::StaticClassInfo().Name()) + " " + std::to_string(id) +
                                           " +7900123456")...};
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

} // namespace Vek::PanelFileTesting
