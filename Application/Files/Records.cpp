/*
 * Turns tables of field descriptions into bytes and back, so that a block states its record as
 * data and shares one reader and writer. Writing follows each field's path to its object, looks
 * the attribute up in the metadata catalogue and encodes its value by the field's form; reading
 * consumes the same bytes in the same order, then assigns, hands back or drops the value. Both
 * move one shared position, so each form must take as many bytes on reading and on skipping as it
 * put down on writing. The device block reads first and marks its objects changed afterwards.
 */
#include "Application/Files/Records.h"

#include <algorithm>
#include <ctime>

#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

namespace {

// The local date and time as days since 30 December 1899, as the format holds
// dates.
double LocalNowDays()
{
    // Adding the zone's offset to the UTC seconds makes the division yield local wall-clock days,
    // and 25569 is the number of days from 30 December 1899 to 1 January 1970. For 06:00 local on
    // that later day: 21600 / 86400 + 25569 = 25569.25.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return double(now + local.tm_gmtoff) / 86400.0 + 25569.0;
}

} // namespace

std::uint8_t TVfhCaFileCodeTable::ToCode(std::uint64_t value) const
{
    // The size test must come first, as it guards the index. A negative model value arrives here
    // as a huge unsigned number and fails that same test.
    VFC_ASSERT(value < Codes.size() && Codes[value] >= 0);
    return static_cast<std::uint8_t>(Codes[value]);
}

std::int32_t TVfhCaFileCodeTable::ToValue(std::uint64_t code) const
{
    // With Values {-1, 0, 1}, code 2 gives 1, code 0 gives -1 and code 3 gives Beyond. The refusal
    // is tested after the lookup, so an entry of -2 inside the table refuses its code too.
    const std::int32_t value = code < Values.size() ? Values[code] : Beyond;
    if (value == RefuseBeyond) throw EVfhCaFileUnknownFormat();
    return value;
}

// ---------------------------------------------------------------------------

const TVfcMetadataAttribute& TVfhCaFileRecord::Attribute(const ClassInfo& instanceClass, std::string_view name) const
{
    TVfcMetadataClass* metaClass = FClient.Catalogue().GetMetadataByInstanceClass(&instanceClass);
    VFC_ASSERT(metaClass);
    return *metaClass->GetAttributeByName(name);
}

TObject* TVfhCaFileRecord::Follow(TObject* object, std::string_view path) const
{
    // Each step is looked up in the class of the object reached so far, so a path may cross
    // classes. "Master.EventsDelivery" takes "Master" and leaves "EventsDelivery"; the next turn
    // finds no dot, takes the rest and ends. An empty path returns the object itself.
    while (object && !path.empty()) {
        const size_t dot = path.find('.');
        const std::string_view step = path.substr(0, dot);
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        object = TVfcDataAccessorInstance::GetValue(Attribute(object->GetClassInfo(), step).ReadFor(&FClient, object));
    }
    return object;
}

std::int32_t TVfhCaFileRecord::IdOf(TObject* object) const
{
    if (!object) return 0;
    return Attribute(object->GetClassInfo(), "Id").ReadFor(&FClient, object).ToInteger();
}

void TVfhCaFileRecord::StoreDirect(TObject* object, std::string_view name, const TVfcDataContainer& value) const
{
    const TVfcMetadataAttribute& attribute = Attribute(object->GetClassInfo(), name);
    // The exchange works on a copy because the caller's value is const. An equal value records no
    // change.
    TVfcDataContainer exchanged = value;
    if (attribute.Accessor().ExchangeIfDifferent(object, exchanged)) FClient.UpdateInstance(object);
}

void TVfhCaFileRecord::Write(TObject* object, TVfhCaFileFields fields, TVfhCaFileBytes& buffer,
                             size_t& position) const
{
    // The three forms handled first name no attribute, so they must be done before the path and
    // attribute lookups below.
    for (const TVfhCaFileField& field : fields) {
        if (field.Form == TVfhCaFileForm::Reserved) {
            TVfhCaFileBlock::WriteByte(buffer, position, field.Fill);
            continue;
        }
        if (field.Form == TVfhCaFileForm::SaveTime) {
            TVfhCaFileBlock::WriteDuration(buffer, position, TVfcDuration::FromDays(LocalNowDays(), false));
            continue;
        }
        if (field.Form == TVfhCaFileForm::ReservedText) {
            TVfhCaFileBlock::WriteString(buffer, position, {});
            continue;
        }
        TObject* target = Follow(object, field.Owner);
        // A path that reaches nothing is a programming error on writing, whereas Read treats it as
        // a bad file.
        VFC_ASSERT(target);
        const TVfcMetadataAttribute& attribute = Attribute(target->GetClassInfo(), field.Name);
        const TVfcDataContainer value = attribute.ReadFor(&FClient, target);
        switch (field.Form) {
        case TVfhCaFileForm::Attribute:
        case TVfhCaFileForm::Dropped:
            TVfhCaFileBlock::WriteValue(attribute, value, buffer, position);
            break;
        case TVfhCaFileForm::Word32:
            // The mask undoes sign extension: an attribute holding -1 is written as 65535.
            TVfhCaFileBlock::WriteInteger(buffer, position, static_cast<std::int32_t>(value.ToInteger() & 0xFFFF));
            break;
        case TVfhCaFileForm::Code:
            TVfhCaFileBlock::WriteByte(buffer, position,
                                       field.Codes->ToCode(static_cast<std::uint64_t>(value.ToInteger())));
            break;
        case TVfhCaFileForm::Flag:
            TVfhCaFileBlock::WriteByte(buffer, position, value.ToInteger() != 0 ? 1 : 2);
            break;
        case TVfhCaFileForm::Key:
            TVfhCaFileBlock::WriteInteger(buffer, position, IdOf(TVfcDataAccessorInstance::GetValue(value)));
            break;
        case TVfhCaFileForm::ThroughKey: {
            TObject* named = TVfcDataAccessorInstance::GetValue(value);
            // The number is looked up in the class of the object named, not in that of the
            // record's object.
            TVfhCaFileBlock::WriteInteger(
                buffer, position,
                named ? static_cast<std::int32_t>(
                            Attribute(named->GetClassInfo(), "LogicalId").ReadFor(&FClient, named).ToInteger())
                      : 0);
            break;
        }
        case TVfhCaFileForm::Milliseconds:
            TVfhCaFileBlock::WriteInteger(
                buffer, position,
                static_cast<std::int32_t>(TVfcDataAccessorDuration::GetValue(value).ToInt64(TVfcDurationUnits::Milliseconds)));
            break;
        case TVfhCaFileForm::Reserved:
        case TVfhCaFileForm::SaveTime:
        case TVfhCaFileForm::ReservedText:
            break;
        }
    }
}

void TVfhCaFileRecord::Read(TObject* object, TVfhCaFileFields fields, const TVfhCaFileBytes& bytes,
                            size_t& position, std::vector<TVfcDataContainer>* held) const
{
    // Whatever becomes of a value, its bytes are consumed before the loop goes on; otherwise the
    // next field would start at the wrong place.
    for (const TVfhCaFileField& field : fields) {
        if (field.Form == TVfhCaFileForm::Reserved) {
            FBlock.ReadByte(bytes, position);
            continue;
        }
        if (field.Form == TVfhCaFileForm::SaveTime) {
            FBlock.ReadDuration(bytes, position);
            continue;
        }
        if (field.Form == TVfhCaFileForm::ReservedText) {
            FBlock.ReadString(bytes, position);
            continue;
        }
        // Keys go to the held list whether or not the field is marked Held, and are dropped when
        // the caller gives no list.
        if (field.Form == TVfhCaFileForm::Key || field.Form == TVfhCaFileForm::ThroughKey) {
            const std::int32_t key = FBlock.ReadInteger(bytes, position);
            if (held) held->push_back(TVfcDataAccessorOrdinal32S::FromValue(key));
            continue;
        }
        TObject* target = Follow(object, field.Owner);
        if (!target) throw EVfhCaFileUnknownFormat();
        const TVfcMetadataAttribute& attribute = Attribute(target->GetClassInfo(), field.Name);
        TVfcDataContainer value;
        bool direct = field.Direct;
        switch (field.Form) {
        case TVfhCaFileForm::Attribute:
            value = FBlock.ReadValue(attribute, bytes, position);
            break;
        case TVfhCaFileForm::Dropped:
            FBlock.ReadValue(attribute, bytes, position);
            continue;
        case TVfhCaFileForm::Word32:
            attribute.DataAccessor()->Store(
                value,
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(FBlock.ReadInteger(bytes, position)) & 0xFFFF));
            // The setter is bypassed here whatever the field's Direct says, as it is for Flag.
            direct = true;
            break;
        case TVfhCaFileForm::Code: {
            const std::int32_t decoded = field.Codes->ToValue(FBlock.ReadByte(bytes, position));
            // A held code is handed back even when it decodes to -1, so the list keeps one entry
            // per held field and the caller can rely on positions. An unheld -1 leaves the
            // attribute alone.
            if (field.Held) {
                if (held) held->push_back(TVfcDataAccessorOrdinal32S::FromValue(decoded));
                continue;
            }
            if (decoded < 0) continue;
            attribute.DataAccessor()->Store(value, static_cast<std::uint64_t>(decoded));
            break;
        }
        case TVfhCaFileForm::Flag:
            attribute.DataAccessor()->Store(value, static_cast<std::uint64_t>(FBlock.ReadByte(bytes, position) == 1));
            direct = true;
            break;
        case TVfhCaFileForm::Milliseconds: {
            const std::int32_t milliseconds = FBlock.ReadInteger(bytes, position);
            // A negative count refuses the file before a duration is made of it.
            if (milliseconds < 0) throw EVfhCaFileUnknownFormat();
            value = TVfcDataAccessorDuration::FromValue(
                TVfcDuration::CreateFromCount(milliseconds, TVfcDurationUnits::Milliseconds, true));
            break;
        }
        case TVfhCaFileForm::Key:
        case TVfhCaFileForm::ThroughKey:
        case TVfhCaFileForm::Reserved:
        case TVfhCaFileForm::SaveTime:
        case TVfhCaFileForm::ReservedText:
            continue;
        }
        if (field.Held) {
            if (held) held->push_back(std::move(value));
        } else if (direct) {
            StoreDirect(target, field.Name, value);
        } else {
            attribute.SetValue(&FClient, target, value);
        }
    }
}

void TVfhCaFileRecord::Skip(const ClassInfo& instanceClass, TVfhCaFileFields fields, const TVfhCaFileBytes& bytes,
                            size_t& position) const
{
    for (const TVfhCaFileField& field : fields) {
        switch (field.Form) {
        case TVfhCaFileForm::Attribute:
        case TVfhCaFileForm::Dropped:
            // There is only a class to go by here, no object to follow a path from, so these
            // fields must lie on the record's own object.
            VFC_ASSERT(!*field.Owner);
            // The attribute is still needed, since its kind decides how many bytes the value
            // takes.
            FBlock.ReadValue(Attribute(instanceClass, field.Name), bytes, position);
            break;
        case TVfhCaFileForm::Word32:
        case TVfhCaFileForm::Key:
        case TVfhCaFileForm::ThroughKey:
        case TVfhCaFileForm::Milliseconds:
            FBlock.ReadInteger(bytes, position);
            break;
        case TVfhCaFileForm::ReservedText:
            FBlock.ReadString(bytes, position);
            break;
        case TVfhCaFileForm::Code:
        case TVfhCaFileForm::Flag:
        case TVfhCaFileForm::Reserved:
            FBlock.ReadByte(bytes, position);
            break;
        case TVfhCaFileForm::SaveTime:
            FBlock.ReadDuration(bytes, position);
            break;
        }
    }
}

void TVfhCaFileRecord::MarkChanged(TObject* object, TVfhCaFileFields fields) const
{
    // Paths are all followed before the first update is recorded. Fields that were held or dropped
    // count too, so their objects are marked even if nothing was assigned.
    std::vector<TObject*> changed;
    for (const TVfhCaFileField& field : fields) {
        if (field.Form == TVfhCaFileForm::Reserved || field.Form == TVfhCaFileForm::SaveTime ||
            field.Form == TVfhCaFileForm::ReservedText)
            continue;
        TObject* target = Follow(object, field.Owner);
        if (target && std::find(changed.begin(), changed.end(), target) == changed.end()) changed.push_back(target);
    }
    for (TObject* target : changed) FClient.UpdateInstance(target);
}

// ---------------------------------------------------------------------------

void TVfhCaFileBlockDeviceRecord::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhCaFileRecord(*this, GetClient()).Write(&GetDevice(), GetFields(), buffer, position);
}

void TVfhCaFileBlockDeviceRecord::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t)
{
    TVfhCaFileRecord record(*this, GetClient());
    const TVfhCaFileFields fields = GetFields();
    // No held list is passed, so a key or held field in the table is read and dropped. Marking
    // comes after the last field, when the objects have their final values.
    record.Read(&GetDevice(), fields, bytes, position);
    record.MarkChanged(&GetDevice(), fields);
}

// ---------------------------------------------------------------------------

TVfhCaFileFilter::TVfhCaFileFilter(std::function<bool(TObject*)> test)
    : FTest(std::move(test))
{
    // The bound method keeps this object's address, so the filter must stay where it was built.
    FMethod = TVfcInstanceFilterMethod::Bind<&TVfhCaFileFilter::Test>(this);
}

bool TVfhCaFileFilter::Test(TObject*, TObject* instance) { return FTest(instance); }

} // namespace Vek
