/*
 * Stores the zones of a panel and its modules as file records and rebuilds them from those
 * records. One block carries each zone's number, name, group and type, the type going through two
 * tables as a pair of codes. The parameter blocks carry only a zone number and a run of attribute
 * fields, so on reading they look up a zone that already exists and need the zones to be read
 * first. A subclass supplies the attribute class and the field list; the shared code selects,
 * writes and reads by them. Input that does not fit the model ends in EVfhCaFileUnknownFormat.
 */
#include "CaCordane/Files/Zones.h"

#include <iterator>

#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// Indexed by zone type, 0 to 22, so the order of the entries is part of the format. Type 3 is
// written as the pair 2, 1, and row 2, column 1 of the table below gives 3 back.
constexpr TVfhCordaneZoneTypeCode kZoneCodes[] = {
    {2, 0},  {9, 0},  {12, 0}, {2, 1}, {6, 0},  {1, 0},  {3, 0},  {13, 0}, {10, 0}, {11, 0}, {7, 0}, {14, 0},
    {4, 0},  {16, 0}, {17, 0}, {4, 2}, {0, 0},  {5, 0},  {5, 2},  {15, 0}, {8, 3},  {18, 0}, {19, 0},
};

// By type code (0..19) and sub-code (0..3).
constexpr std::int8_t kZoneTypes[20][4] = {
    {16, -1, -1, -1}, {5, 5, 5, 5},     {0, 3, 0, 0},     {6, 6, 6, 6},     {12, 12, 15, 12},
    {17, 17, 18, 17}, {4, 4, 4, 4},     {10, 10, 10, 10}, {19, 19, 19, 20}, {1, 1, 1, 1},
    {8, 8, 8, 8},     {9, 9, 9, 9},     {2, 2, 2, 2},     {7, 7, 7, 7},     {11, 11, 11, 11},
    {19, 19, 19, 19}, {13, 13, 13, 13}, {14, 14, 14, 14}, {21, 21, 21, 21}, {-1, -1, -1, -1},
};

// One list serves both writing and reading, so its order is the order in the record: moving an
// entry would shift the values of files already written.
constexpr TVfhCaFileField kArm[] = {
    VfhField("AllowArm", "Attributes"),
    VfhField("AllowDisarm", "Attributes"),
    VfhField("AllowFireAlarmCancel", "Attributes"),
    VfhField("AllowBurglaryAlarmCancel", "Attributes"),
    VfhField("AllowSystemAlarmCancel", "Attributes"),
    VfhField("ArmSignalType", "Attributes"),
};

constexpr TVfhCaFileField kGeneric[] = {
    VfhField("AllowAlarmsOverflowCounter", "Attributes"),
    VfhField("AllowBypass", "Attributes"),
    VfhField("AllowForcedArm", "Attributes"),
};

// With no attribute class every zone of the panel or its modules passes; with one, a zone lacking
// attributes, or having those of another class, is left out.
TVfhCaFileFilter* ZonesOf(const TVfhNativeDevice* panel, const ClassInfo* attributes = nullptr)
{
    // The pointers are captured by value because the filter is used after this call returns; the
    // panel and the class info must outlive it.
    return new TVfhCaFileFilter([panel, attributes](TObject* o) {
        auto* zone = static_cast<TVfhCordaneZone*>(o);
        return VfhCordaneOfPanelOrModules(zone->Device, panel) &&
               (!attributes || (zone->Attributes && zone->Attributes->InheritsFrom(*attributes)));
    });
}

} // namespace

TVfhCordaneZoneTypeCode VfhCordaneZoneTypeToCode(std::uint8_t zoneType)
{
    // The type comes from the model, not from a file, so a number past the table is a program
    // error rather than a bad format.
    VFC_ASSERT(zoneType < std::size(kZoneCodes));
    return kZoneCodes[zoneType];
}

// Several pairs can give one type: 4, 1 reads as 12 just as 4, 0 does, and is written back as 4,
// 0. Type 8 with sub-code 0x83 is masked to 3 and gives 20.
std::int32_t VfhCordaneZoneTypeFromCode(std::uint8_t type, std::uint8_t subCode)
{
    // The sub-code byte has room for 127 values but the table for 4: a pair
    // past the table is no zone type, never a read beyond it.
    subCode &= 0x7F;
    if (type >= std::size(kZoneTypes) || subCode >= std::size(kZoneTypes[0])) return -1;
    return kZoneTypes[type][subCode];
}

// ---------------------------------------------------------------------------

void TVfhCaCordaneFileBlockZones2::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                std::string& order)
{
    instanceClass = &TVfhCordaneZone::StaticClassInfo();
    filter = ZonesOf(&GetDevice());
    order = "Id";
}

void TVfhCaCordaneFileBlockZones2::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* zone = static_cast<TVfhCordaneZone*>(instance);
    WriteInteger(buffer, position, zone->Id);
    WriteAttribute(zone, "Name", buffer, position);
    WriteInteger(buffer, position, zone->Group ? zone->Group->Id : 0);
    const TVfhCordaneZoneTypeCode code = VfhCordaneZoneTypeToCode(zone->ZoneType);
    WriteByte(buffer, position, code.Type);
    WriteByte(buffer, position, code.SubCode);
}

// Takes the fields in exactly the order WriteRecord puts them, and reads the whole record before
// judging it, so a refused record has created no zone.
void TVfhCaCordaneFileBlockZones2::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfhCordane& panel = VfhCordaneFilePanel(GetDevice());
    const std::int32_t id = ReadInteger(bytes, position);
    std::string name = ReadString(bytes, position);
    const std::int32_t groupId = ReadInteger(bytes, position);
    const std::uint8_t type = ReadByte(bytes, position);
    const std::uint8_t subCode = ReadByte(bytes, position);
    // A group, a type or a managing module the file does not hold is a file
    // that cannot be read, not a fault of the program.
    auto* group = VfhCordaneFind<TVfhCordaneGroup>(client, &panel, groupId);
    const std::int32_t zoneType = VfhCordaneZoneTypeFromCode(type, subCode);
    // The sign has to be tested before the cast below, which would turn -1 into zone type 255.
    if (!group || zoneType < 0 || !TVfhCordaneZone::HasManagingDevice(&client, &panel, id))
        throw EVfhCaFileUnknownFormat();
    TVfhCordaneZone::Create(&client, group, id, static_cast<std::uint8_t>(zoneType), std::move(name));
}

// ---------------------------------------------------------------------------

void TVfhCaCordaneFileBlockZoneParameters::GetSelection(const ClassInfo*& instanceClass,
                                                        TVfcInstanceFilter*& filter, std::string& order)
{
    instanceClass = &TVfhCordaneZone::StaticClassInfo();
    // The filter keeps this address, so GetAttributesClass must return a lasting object and not a
    // temporary.
    filter = ZonesOf(&GetDevice(), &GetAttributesClass());
    order = "Id";
}

void TVfhCaCordaneFileBlockZoneParameters::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                       size_t& position)
{
    WriteInteger(buffer, position, static_cast<TVfhCordaneZone*>(instance)->Id);
    TVfhCaFileRecord(*this, GetClient()).Write(instance, GetFields(), buffer, position);
}

void TVfhCaCordaneFileBlockZoneParameters::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    auto* zone = VfhCordaneFind<TVfhCordaneZone>(client, &GetDevice(), ReadInteger(bytes, position));
    // The fields are resolved through the zone's attributes, so their class must match before any
    // value is read into them.
    if (!zone || !zone->Attributes || !zone->Attributes->InheritsFrom(GetAttributesClass()))
        throw EVfhCaFileUnknownFormat();
    TVfhCaFileRecord(*this, client).Read(zone, GetFields(), bytes, position);
    // The values read belong to the attributes object, so that is the instance reported as
    // changed, not the zone.
    client.UpdateInstance(zone->Attributes);
}

const ClassInfo& TVfhCaCordaneFileBlockZoneParametersArm::GetAttributesClass() const
{
    return TVfhCordaneZoneAttributesArm::StaticClassInfo();
}

TVfhCaFileFields TVfhCaCordaneFileBlockZoneParametersArm::GetFields() const { return kArm; }

const ClassInfo& TVfhCaCordaneFileBlockZoneParametersGeneric::GetAttributesClass() const
{
    return TVfhCordaneZoneAttributesCommon::StaticClassInfo();
}

TVfhCaFileFields TVfhCaCordaneFileBlockZoneParametersGeneric::GetFields() const { return kGeneric; }

} // namespace Vek
