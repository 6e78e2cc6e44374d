#pragma once
// The shapes that the device families' file blocks repeat: a record per
// object, its fields named by attribute, and fixed code tables between model
// values and the codes a file holds in their place. A family's block declares
// its record as a table of fields and keeps only what is its own in code
// (which objects, how a key is followed, what a missing object means).
//
// A record's fields are written and read in table order. Each field lives on
// the record's object or on an object reached from it through a path of
// reference attributes ("Line", "Master.EventsDelivery").
#include "Application/Files/Template.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"

namespace Vek {

// A writer's and a reader's table between the values of an enumeration and
// its file codes. A value the writer has no code for is a programming error;
// a code the reader maps to -1 has no value, and a code past the reader's
// table reads as Beyond (RefuseBeyond: the file is refused).
struct TVfhCaFileCodeTable {
    static constexpr std::int16_t RefuseBeyond = -2;
    std::span<const std::int16_t> Codes;   // by model value
    std::span<const std::int16_t> Values;  // by file code
    std::int16_t Beyond = RefuseBeyond;

    std::uint8_t ToCode(std::uint64_t value) const;
    // The value of a code, or -1; raises EVfhCaFileUnknownFormat for a code
    // the table refuses.
    std::int32_t ToValue(std::uint64_t code) const;
};

enum class TVfhCaFileForm : std::uint8_t {
    // In the form of the attribute's kind; read through the attribute, so its
    // setter runs (Direct: into the field, without the setter).
    Attribute,
    // A 16-bit attribute as a zero-extended int32; read: the low 16 bits.
    Word32,
    // A byte: the value through the code table; read back through it. A code
    // without a value leaves the attribute as it was.
    Code,
    // A byte, 1 for true and 2 for false; read: 1 is true, anything else false.
    Flag,
    // An int32: the Id of the object the reference attribute names, 0 for
    // none. Read as a held value: following the key is the block's.
    Key,
    // A byte written as Fill; read and dropped.
    Reserved,
    // A duration as an int32 of whole milliseconds; read back as milliseconds.
    Milliseconds,
    // Written as Attribute; read and dropped.
    Dropped,
    // The local date and time of writing, as a duration of days (8 bytes);
    // read and dropped.
    SaveTime,
    // An int32: the through number (LogicalId) of the object the reference
    // attribute names, 0 for none. Read as a held value, like Key.
    ThroughKey,
    // A string written empty; read and dropped.
    ReservedText,
};

struct TVfhCaFileField {
    TVfhCaFileForm Form = TVfhCaFileForm::Attribute;
    const char* Name = "";   // the attribute
    const char* Owner = "";  // path from the record's object; empty: that object
    const TVfhCaFileCodeTable* Codes = nullptr;
    bool Direct = false;  // read into the field without the setter
    bool Held = false;    // read and handed back to the block, not assigned
    std::uint8_t Fill = 0;
};

// Shorthands for field tables.
constexpr TVfhCaFileField VfhField(const char* name, const char* owner = "")
{
    return {.Name = name, .Owner = owner};
}
constexpr TVfhCaFileField VfhFieldDirect(const char* name, const char* owner = "")
{
    return {.Name = name, .Owner = owner, .Direct = true};
}
constexpr TVfhCaFileField VfhFieldHeld(const char* name, const char* owner = "",
                                       const TVfhCaFileCodeTable* codes = nullptr)
{
    return {.Form = codes ? TVfhCaFileForm::Code : TVfhCaFileForm::Attribute,
            .Name = name,
            .Owner = owner,
            .Codes = codes,
            .Held = true};
}
constexpr TVfhCaFileField VfhWord32(const char* name) { return {.Form = TVfhCaFileForm::Word32, .Name = name}; }
constexpr TVfhCaFileField VfhCode(const char* name, const TVfhCaFileCodeTable& codes, bool direct)
{
    return {.Form = TVfhCaFileForm::Code, .Name = name, .Codes = &codes, .Direct = direct};
}
constexpr TVfhCaFileField VfhFlag(const char* name) { return {.Form = TVfhCaFileForm::Flag, .Name = name}; }
constexpr TVfhCaFileField VfhMilliseconds(const char* name, const char* owner = "")
{
    return {.Form = TVfhCaFileForm::Milliseconds, .Name = name, .Owner = owner};
}
constexpr TVfhCaFileField VfhKey(const char* name) { return {.Form = TVfhCaFileForm::Key, .Name = name}; }
constexpr TVfhCaFileField VfhReserved(std::uint8_t fill = 0)
{
    return {.Form = TVfhCaFileForm::Reserved, .Fill = fill};
}
constexpr TVfhCaFileField VfhDropped(const char* name) { return {.Form = TVfhCaFileForm::Dropped, .Name = name}; }
constexpr TVfhCaFileField VfhSaveTime() { return {.Form = TVfhCaFileForm::SaveTime}; }
constexpr TVfhCaFileField VfhThroughKey(const char* name) { return {.Form = TVfhCaFileForm::ThroughKey, .Name = name}; }
constexpr TVfhCaFileField VfhReservedText() { return {.Form = TVfhCaFileForm::ReservedText}; }

using TVfhCaFileFields = std::span<const TVfhCaFileField>;

// Writing and reading records by their field tables, for a block over the
// storage client of its context.
class TVfhCaFileRecord {
public:
    TVfhCaFileRecord(const TVfhCaFileBlock& block, TVfcStorageAbstractClient& client) : FBlock(block), FClient(client)
    {
    }

    void Write(TObject* object, TVfhCaFileFields fields, TVfhCaFileBytes& buffer, size_t& position) const;
    // Assigns the fields to the object (and the objects its paths reach), and
    // hands the held ones and the keys back in table order. An object path
    // that reaches nothing is a malformed file.
    void Read(TObject* object, TVfhCaFileFields fields, const TVfhCaFileBytes& bytes, size_t& position,
              std::vector<TVfcDataContainer>* held = nullptr) const;
    // Reads the fields of an object of the class and drops them: a record
    // whose object is missing is stepped over whole.
    void Skip(const ClassInfo& instanceClass, TVfhCaFileFields fields, const TVfhCaFileBytes& bytes,
              size_t& position) const;
    // Records as changed each object the fields were read into (the object or
    // those its paths reach), once each, in field order.
    void MarkChanged(TObject* object, TVfhCaFileFields fields) const;

    // Stores a value into the attribute's field without its setter and
    // records the object as changed.
    void StoreDirect(TObject* object, std::string_view name, const TVfcDataContainer& value) const;
    // The object at the end of a path of reference attributes (nil when a
    // step names none).
    TObject* Follow(TObject* object, std::string_view path) const;
    // The Id of an object, 0 for none.
    std::int32_t IdOf(TObject* object) const;

private:
    const TVfcMetadataAttribute& Attribute(const ClassInfo& instanceClass, std::string_view name) const;

    const TVfhCaFileBlock& FBlock;
    TVfcStorageAbstractClient& FClient;
};

// A selection filter over a test of the instance.
class TVfhCaFileFilter : public TVfcInstanceFilter {
    VEK_CLASS_IN(TVfhCaFileFilter, TVfcInstanceFilter, "Vek.Hardware.Application.Files.Records")
public:
    explicit TVfhCaFileFilter(std::function<bool(TObject*)> test);

private:
    bool Test(TObject* container, TObject* instance);
    std::function<bool(TObject*)> FTest;
};

// The first instance of the class (or a subclass) with that Id that the test
// accepts: how blocks follow the keys of their records.
template <class T, class Test>
T* VfhCaFileFind(TVfcStorageAbstractClient& client, std::int32_t id, Test&& test)
{
    for (TObject* instance : client.GetInstances(T::StaticClassInfo()))
        if (instance->InheritsFrom(T::StaticClassInfo()) && static_cast<T*>(instance)->Id == id &&
            test(static_cast<T*>(instance)))
            return static_cast<T*>(instance);
    return nullptr;
}

// A block's selection: the objects of T that the test accepts, in ascending
// Id order.
template <class T, class Test>
void VfhCaFileSelect(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order, Test test)
{
    instanceClass = &T::StaticClassInfo();
    filter = new TVfhCaFileFilter([test](TObject* o) { return test(static_cast<T*>(o)); });
    order = "Id";
}

// A block whose body is one record of the block's device: its fields and
// those of the objects their paths reach. A later version appends fields, so a
// family keeps one table for all versions and gives each its prefix.
// (A shared body, not a block class of its own.)
class TVfhCaFileBlockDeviceRecord : public TVfhCaFileBlock {
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    virtual TVfhCaFileFields GetFields() const = 0;
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    // Reading records every object it assigned fields of as changed, once.
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// A block with a record per object of the device that the objects come with
// (the block never creates or deletes them): the object's Id, then its fields.
// TBase is TVfhCaFileBlockCycle or TVfhCaFileBlockCycleWithReplace.
template <class TBase, class T>
class TVfhCaFileBlockRecordsOf : public TBase {
public:
    using TBase::TBase;

protected:
    virtual TVfhCaFileFields GetFields() const = 0;
    // The objects the block writes, and those a record may name.
    virtual bool Has(T* object) const = 0;
    // A record naming no such object refuses the file, unless the block steps
    // over it.
    virtual bool SkipsMissing() const { return false; }

    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        VfhCaFileSelect<T>(instanceClass, filter, order, [this](T* o) { return Has(o); });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        this->WriteInteger(buffer, position, static_cast<T*>(instance)->Id);
        TVfhCaFileRecord(*this, this->GetClient()).Write(instance, GetFields(), buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfhCaFileRecord record(*this, this->GetClient());
        const std::int32_t id = this->ReadInteger(bytes, position);
        T* object = VfhCaFileFind<T>(this->GetClient(), id, [this](T* o) { return Has(o); });
        if (!object) {
            if (!SkipsMissing()) throw EVfhCaFileUnknownFormat();
            // Stepped over whole, so the next record starts where it was written.
            record.Skip(T::StaticClassInfo(), GetFields(), bytes, position);
            return;
        }
        record.Read(object, GetFields(), bytes, position);
        record.MarkChanged(object, GetFields());
    }
};

// A block of links from an object of the block's device (the link's first
// key field) to another object. A family's block gives the link's key fields
// and which objects are its device's; TBase is TVfhCaFileBlockCycle or, for
// links the file replaces, TVfhCaFileBlockCycleWithReplace.
template <class TBase, class TLink, class TFrom>
class TVfhCaFileBlockLinksFrom : public TBase {
public:
    using TBase::TBase;

protected:
    virtual TVfhCaFileFields GetLinkFields() const = 0;
    virtual bool HasFrom(TFrom* from) const = 0;

    // The links whose first object is the device's, in the store's order.
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string&) override
    {
        instanceClass = &TLink::StaticClassInfo();
        filter = new TVfhCaFileFilter([this](TObject* link) {
            auto* from = static_cast<TFrom*>(
                TVfhCaFileRecord(*this, this->GetClient()).Follow(link, GetLinkFields()[0].Name));
            return from && HasFrom(from);
        });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        TVfhCaFileRecord(*this, this->GetClient()).Write(instance, GetLinkFields(), buffer, position);
    }
};

// The same with a key to the second object too: a record is the two Ids, and
// reading adds a link for each record whose two objects are the device's and
// drops the others.
template <class TBase, class TLink, class TFrom, class TTo>
class TVfhCaFileBlockLinks : public TVfhCaFileBlockLinksFrom<TBase, TLink, TFrom> {
public:
    using TVfhCaFileBlockLinksFrom<TBase, TLink, TFrom>::TVfhCaFileBlockLinksFrom;

protected:
    virtual bool HasTo(TTo* to) const = 0;

    // The records name both objects by Id: the device's objects of the two
    // classes are listed once for the body (the first in the store's order
    // for each Id, after the base has dropped what it replaces), not walked
    // for every record. Adding links changes neither list.
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override
    {
        FListed = false;
        try {
            TBase::ReadBody(bytes, position, length);
        } catch (...) {
            Forget();
            throw;
        }
        Forget();
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        const std::int32_t fromId = this->ReadInteger(bytes, position);
        const std::int32_t toId = this->ReadInteger(bytes, position);
        TVfcStorageAbstractClient& client = this->GetClient();
        if (!FListed) {
            List<TFrom>(client, FFrom, [this](TFrom* o) { return this->HasFrom(o); });
            List<TTo>(client, FTo, [this](TTo* o) { return HasTo(o); });
            FListed = true;
        }
        const auto from = FFrom.find(fromId);
        const auto to = FTo.find(toId);
        if (from != FFrom.end() && to != FTo.end())
            client.AddInstance(std::make_unique<TLink>(from->second, to->second));
    }

private:
    template <class T, class Test>
    static void List(TVfcStorageAbstractClient& client, std::map<std::int32_t, T*>& byId, Test&& test)
    {
        byId.clear();
        for (TObject* instance : client.GetInstances(T::StaticClassInfo()))
            if (instance->InheritsFrom(T::StaticClassInfo()) && test(static_cast<T*>(instance)))
                byId.try_emplace(static_cast<T*>(instance)->Id, static_cast<T*>(instance));
    }
    void Forget()
    {
        FFrom.clear();
        FTo.clear();
        FListed = false;
    }

    bool FListed = false;
    std::map<std::int32_t, TFrom*> FFrom;
    std::map<std::int32_t, TTo*> FTo;
};

} // namespace Vek
