#pragma once
// Cordane file blocks of the panel's users and of the outputs and groups each
// user controls.
#include "CaCordane/Files/Files.h"

namespace Vek {

class TVfhCordaneUserGroupControl;
class TVfhCordaneUserOutputControl;

#define VFH_CORDANE_FILES_USERS "Vek.Hardware.CaCordane.Files.Users"

// The byte a user record holds after the name: 1 for users 61 and 62, 2 for
// 63, 3 for 64, 4 for 65, 0 for the others. Readers drop it.
std::uint8_t VfhCordaneUserKind(std::int32_t userId);

// The panel's users, replaced by the file's.
class TVfhCaCordaneFileBlockUsers4 : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockUsers4, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_USERS)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};

// The outputs and groups each user controls; reading only adds controls.
class TVfhCaCordaneFileBlockUserOutputControls
    : public TVfhCaCordaneFileBlockLinks<TVfhCaFileBlockCycle, TVfhCordaneUserOutputControl, TVfhCordaneUser,
                                         TVfhCordaneOutput> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockUserOutputControls, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_USERS)
public:
    using TVfhCaCordaneFileBlockLinks::TVfhCaCordaneFileBlockLinks;

protected:
    TVfhCaFileFields GetLinkFields() const override;
};

class TVfhCaCordaneFileBlockUserGroupControls
    : public TVfhCaCordaneFileBlockLinks<TVfhCaFileBlockCycle, TVfhCordaneUserGroupControl, TVfhCordaneUser,
                                         TVfhCordaneGroup> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockUserGroupControls, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_USERS)
public:
    using TVfhCaCordaneFileBlockLinks::TVfhCaCordaneFileBlockLinks;

protected:
    TVfhCaFileFields GetLinkFields() const override;
};

#undef VFH_CORDANE_FILES_USERS

} // namespace Vek
