#pragma once
// Cordane file blocks of the zones and the per-type attribute objects of the
// zones.
#include "CaCordane/Files/Files.h"

namespace Vek {

class TVfhCordaneZone;

#define VFH_CORDANE_FILES_ZONES "Vek.Hardware.CaCordane.Files.Zones"

// Zone types as the pair (type code, sub-code) a file holds: the writer's
// pair of a type, and the reader's type of a pair (-1: none). A sub-code is
// read with its top bit cleared.
struct TVfhCordaneZoneTypeCode {
    std::uint8_t Type;
    std::uint8_t SubCode;
};
TVfhCordaneZoneTypeCode VfhCordaneZoneTypeToCode(std::uint8_t zoneType);
std::int32_t VfhCordaneZoneTypeFromCode(std::uint8_t type, std::uint8_t subCode);

// The zones of the panel and its modules, replaced by the file's. A zone whose
// group, type or managing module the file does not hold refuses the file.
class TVfhCaCordaneFileBlockZones2 : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockZones2, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_ZONES)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};

// The attributes of the zones whose attributes object is of one class; a
// record whose zone is missing or of the other class refuses the file.
// (A shared body, not a block class of its own.)
class TVfhCaCordaneFileBlockZoneParameters
    : public TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, TVfhCordaneZone> {
public:
    using TVfhCaFileBlockRecordsOf::TVfhCaFileBlockRecordsOf;

protected:
    virtual const ClassInfo& GetAttributesClass() const = 0;
    bool Has(TVfhCordaneZone* zone) const override;
};

class TVfhCaCordaneFileBlockZoneParametersArm : public TVfhCaCordaneFileBlockZoneParameters {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockZoneParametersArm, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_ZONES)
public:
    using TVfhCaCordaneFileBlockZoneParameters::TVfhCaCordaneFileBlockZoneParameters;

protected:
    const ClassInfo& GetAttributesClass() const override;
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaCordaneFileBlockZoneParametersGeneric : public TVfhCaCordaneFileBlockZoneParameters {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_ZONES)
public:
    using TVfhCaCordaneFileBlockZoneParameters::TVfhCaCordaneFileBlockZoneParameters;

protected:
    const ClassInfo& GetAttributesClass() const override;
    TVfhCaFileFields GetFields() const override;
};

#undef VFH_CORDANE_FILES_ZONES

} // namespace Vek
