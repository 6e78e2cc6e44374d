#include "CaCordane/Files/Users.h"

#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// After Id, name and kind byte. The record ends with a reserved 0 and the
// system-alarm right once more, which readers drop.
constexpr TVfhCaFileField kUser[] = {
    VfhField("Code"),
    VfhField("AllowArm"),
    VfhField("AllowBurglaryAlarmCancel"),
    VfhField("AllowCommandMode"),
    VfhField("AllowDisarm"),
    VfhField("AllowFireAlarmCancel"),
    VfhField("AllowSystemAlarmCancel"),
    VfhField("AllowZonesBypass"),
    VfhField("AllowRCArm"),
    VfhField("AllowRCDisarm"),
    VfhField("AllowRCOutputManagement"),
    VfhField("GroupsControlType"),
    VfhField("OutputsControlType"),
    VfhReserved(),
    VfhDropped("AllowSystemAlarmCancel"),
};

constexpr TVfhCaFileField kOutputControl[] = {VfhKey("User"), VfhKey("Output")};
constexpr TVfhCaFileField kGroupControl[] = {VfhKey("User"), VfhKey("Group")};

} // namespace

std::uint8_t VfhCordaneUserKind(std::int32_t userId)
{
    switch (userId) {
    case TVfhCordaneUser::Admin:
    case TVfhCordaneUser::Admin2: return 1;
    case TVfhCordaneUser::Engineer: return 2;
    case TVfhCordaneUser::Remote: return 3;
    case TVfhCordaneUser::System: return 4;
    default: return 0;
    }
}

void TVfhCaCordaneFileBlockUsers4::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                std::string& order)
{
    instanceClass = &TVfhCordaneUser::StaticClassInfo();
    const TVfhNativeDevice* panel = &GetDevice();
    filter = new TVfhCaFileFilter([panel](TObject* o) { return static_cast<TVfhCordaneUser*>(o)->Device == panel; });
    order = "Id";
}

void TVfhCaCordaneFileBlockUsers4::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* user = static_cast<TVfhCordaneUser*>(instance);
    WriteInteger(buffer, position, user->Id);
    WriteAttribute(user, "Name", buffer, position);
    WriteByte(buffer, position, VfhCordaneUserKind(user->Id));
    TVfhCaFileRecord(*this, GetClient()).Write(user, kUser, buffer, position);
}

void TVfhCaCordaneFileBlockUsers4::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const std::int32_t id = ReadInteger(bytes, position);
    std::string name = ReadString(bytes, position);
    ReadByte(bytes, position);
    // The defaults and rights of a user follow from its number: one no panel
    // has cannot be read.
    if (id < 1 || id > TVfhCordaneUser::System) throw EVfhCaFileUnknownFormat();
    TVfhCordaneUser* user = TVfhCordaneUser::Create(&client, &GetDevice(), id, std::move(name));
    // A new ordinary user is given group 1 to control; a user read from a file
    // controls what the file's control records say, and nothing more.
    std::vector<TObject*> made;
    for (TObject* o : client.GetInstances(TVfhCordaneUserGroupControl::StaticClassInfo()))
        if (static_cast<TVfhCordaneUserGroupControl*>(o)->User == user) made.push_back(o);
    for (TObject* o : client.GetInstances(TVfhCordaneUserOutputControl::StaticClassInfo()))
        if (static_cast<TVfhCordaneUserOutputControl*>(o)->User == user) made.push_back(o);
    VfhDeleteAll(&client, made);
    TVfhCaFileRecord(*this, client).Read(user, kUser, bytes, position);
    client.UpdateInstance(user);
}

TVfhCaFileFields TVfhCaCordaneFileBlockUserOutputControls::GetLinkFields() const { return kOutputControl; }

TVfhCaFileFields TVfhCaCordaneFileBlockUserGroupControls::GetLinkFields() const { return kGroupControl; }

} // namespace Vek
