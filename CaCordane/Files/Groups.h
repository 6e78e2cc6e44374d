#pragma once
// Cordane file blocks of the panel's groups and the master/slave links
// between them.
#include "CaCordane/Files/Files.h"

namespace Vek {

class TVfhCordaneGroup;
class TVfhCordaneGroupsLinkage;

#define VFH_CORDANE_FILES_GROUPS "Vek.Hardware.CaCordane.Files.Groups"

// The panel's groups, replaced by the file's: Id, name, then the group fields.
class TVfhCaCordaneFileBlockGroups2 : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockGroups2, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_GROUPS)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;
    // The fields after Id and name.
    virtual TVfhCaFileFields GetGroupFields() const;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    virtual void ReadGroupFields(TVfhCordaneGroup* group, const TVfhCaFileBytes& bytes, size_t& position);
};

// Version 4 appends a reserved byte and the automatic arming and disarming.
class TVfhCaCordaneFileBlockGroups4 : public TVfhCaCordaneFileBlockGroups2 {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockGroups4, TVfhCaCordaneFileBlockGroups2, VFH_CORDANE_FILES_GROUPS)
public:
    using TVfhCaCordaneFileBlockGroups2::TVfhCaCordaneFileBlockGroups2;
    TVfhCaFileFields GetGroupFields() const override;
};

// Master/slave links between groups; reading only adds links.
class TVfhCaCordaneFileBlockMasterGroups
    : public TVfhCaCordaneFileBlockLinks<TVfhCaFileBlockCycle, TVfhCordaneGroupsLinkage, TVfhCordaneGroup,
                                         TVfhCordaneGroup> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockMasterGroups, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_GROUPS)
public:
    using TVfhCaCordaneFileBlockLinks::TVfhCaCordaneFileBlockLinks;

protected:
    TVfhCaFileFields GetLinkFields() const override;
    // Only links whose two groups are the panel's.
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
};

#undef VFH_CORDANE_FILES_GROUPS

} // namespace Vek
