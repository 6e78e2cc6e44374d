#pragma once
// Later forms of blocks whose first forms lost settings through a save and an
// open, made over any family's first form: the first form's record as it
// is, then the fields it lost. A family registers the later form after the
// first, the writer writes both, and the reader reads the newest present; a
// file holding only the first form reads as it always has.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "Application/Files/PanelBlocks.h"
#include "Application/Files/Records.h"
#include "Application/Files/Template.h"

namespace Vek {

// Base: the first form, a cycle block whose record holds the object's Id (an
// integer) after IdAt bytes and whose selection holds the object once the
// record is read; T: the class of its objects; Fields, Count: what the
// record gains.
// The gained fields are read after the whole first record (an output's
// reaction type, whose setter resets its timing, among it), so they stay as
// saved.
template <class Base, class T, const TVfhCaFileField* Fields, std::size_t Count, std::size_t IdAt = 0>
class TVfhCaFileBlockKeptT : public Base {
public:
    using Base::Base;

protected:
    static TVfhCaFileFields Gained() { return TVfhCaFileFields(Fields, Count); }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        Base::WriteRecord(instance, buffer, position);
        TVfhCaFileRecord(*this, this->GetClient()).Write(instance, Gained(), buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        size_t at = position + IdAt;
        const std::int32_t id = this->ReadInteger(bytes, at);
        Base::ReadRecord(bytes, position);
        // The object the first record read into: the selection's with its Id.
        const ClassInfo* instanceClass = nullptr;
        T* object = nullptr;
        for (TObject* o : this->Select(instanceClass))
            if (o->InheritsFrom(T::StaticClassInfo()) && static_cast<T*>(o)->Id == id) object = static_cast<T*>(o);
        TVfhCaFileRecord record(*this, this->GetClient());
        if (!object) {
            // The first form stepped over a record it could not place: so
            // are the fields it gained.
            record.Skip(T::StaticClassInfo(), Gained(), bytes, position);
            return;
        }
        record.Read(object, Gained(), bytes, position);
        this->GetClient().UpdateInstance(object);
    }
};

// Base: the first form of a block that updates the objects its records name
// (and makes those missing) but never deletes one, whose record begins with
// the object's Id: a later form that ends its reading by deleting the
// objects of its selection that no record named, as the user had deleted
// them. The records are the first form's.
template <class Base, class T>
class TVfhCaFileBlockCollectedT : public Base {
public:
    using Base::Base;

protected:
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override
    {
        FNamed.clear();
        Base::ReadBody(bytes, position, length);
        const ClassInfo* instanceClass = nullptr;
        std::vector<TObject*> unnamed;
        for (TObject* o : this->Select(instanceClass))
            if (o->InheritsFrom(T::StaticClassInfo()) && !FNamed.count(static_cast<T*>(o)->Id)) unnamed.push_back(o);
        for (TObject* o : unnamed)
            if (this->GetClient().ContainsInstance(o)) this->GetClient().DeleteInstance(o);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        size_t at = position;
        FNamed.insert(this->ReadInteger(bytes, at));
        Base::ReadRecord(bytes, position);
    }

private:
    std::set<std::int32_t> FNamed;
};

// What the first output records of some families lost for the outputs their
// parameters block leaves out (or reset when that block came first): the
// output's timing, inversion, signal and user editing.
template <class Base, class TOutput>
using TVfhCaFileBlockOutputsKeptOf = TVfhCaFileBlockKeptT<Base, TOutput, kVfhPanelOutputParameterFields, 4>;

// What the first module records of some families lost: the module's own
// account and whether it still holds its factory settings.
// IdAt: the bytes before the Id (a radio device's type code).
template <class Base, class TModule, std::size_t IdAt = 0>
using TVfhCaFileBlockModulesKeptOf = TVfhCaFileBlockKeptT<Base, TModule, kVfhPanelModuleTailFields, 2, IdAt>;

} // namespace Vek
