#include "CaCordane/Files/Groups.h"

#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// Version 2 is the first four fields.
constexpr TVfhCaFileField kGroup[] = {
    VfhField("Account"),
    VfhField("EnterTimeout"),
    VfhField("ExitTimeout"),
    VfhField("FireDelayedZoneTimeout"),
    VfhReserved(),
    VfhField("AutomaticArmEnabled"),
    VfhField("AutomaticArmTime"),
    VfhField("AutomaticDisarmEnabled"),
    VfhField("AutomaticDisarmTime"),
};

constexpr TVfhCaFileField kLinkage[] = {VfhKey("Master"), VfhKey("Slave")};

} // namespace

TVfhCaFileFields TVfhCaCordaneFileBlockGroups2::GetGroupFields() const { return TVfhCaFileFields(kGroup).first(4); }

TVfhCaFileFields TVfhCaCordaneFileBlockGroups4::GetGroupFields() const { return kGroup; }

void TVfhCaCordaneFileBlockGroups2::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                 std::string& order)
{
    instanceClass = &TVfhCordaneGroup::StaticClassInfo();
    const TVfhNativeDevice* panel = &GetDevice();
    filter = new TVfhCaFileFilter([panel](TObject* o) { return static_cast<TVfhCordaneGroup*>(o)->Device == panel; });
    order = "Id";
}

void TVfhCaCordaneFileBlockGroups2::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* group = static_cast<TVfhCordaneGroup*>(instance);
    WriteInteger(buffer, position, group->Id);
    WriteAttribute(group, "Name", buffer, position);
    TVfhCaFileRecord(*this, GetClient()).Write(group, GetGroupFields(), buffer, position);
}

void TVfhCaCordaneFileBlockGroups2::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    const std::int32_t id = ReadInteger(bytes, position);
    std::string name = ReadString(bytes, position);
    TVfhCordaneGroup* group = TVfhCordaneGroup::Create(&GetClient(), &GetDevice(), id, std::move(name));
    ReadGroupFields(group, bytes, position);
    GetClient().UpdateInstance(group);
}

void TVfhCaCordaneFileBlockGroups2::ReadGroupFields(TVfhCordaneGroup* group, const TVfhCaFileBytes& bytes,
                                                    size_t& position)
{
    TVfhCaFileRecord(*this, GetClient()).Read(group, GetGroupFields(), bytes, position);
}

void TVfhCaCordaneFileBlockMasterGroups::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                      std::string&)
{
    instanceClass = &TVfhCordaneGroupsLinkage::StaticClassInfo();
    const TVfhNativeDevice* panel = &GetDevice();
    filter = new TVfhCaFileFilter([panel](TObject* o) {
        auto* link = static_cast<TVfhCordaneGroupsLinkage*>(o);
        return link->Master && link->Slave && link->Master->Device == panel && link->Slave->Device == panel;
    });
}

TVfhCaFileFields TVfhCaCordaneFileBlockMasterGroups::GetLinkFields() const { return kLinkage; }

} // namespace Vek
