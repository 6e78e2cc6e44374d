/*
 * Supplies the Tesolin-specific parts of the configuration file blocks and registers the block
 * classes with the file reader. The settings versions share one field table and differ only in how
 * much of it they use. The outputs block handles its records by hand: selection limits them to
 * this panel, writing sets the byte order, and reading follows that order while merging into the
 * outputs already there. Most other blocks get their behaviour from templates named in the header
 * and appear here only in the registration list.
 */
#include "CaTesolin/Files/Files.h"

#include <mutex>

#include "Application/Files/PanelOrigin.h"
#include "CaTesolin/IO.h"

namespace Vek {

namespace {

// One table for the three versions: version 1 is the first 60 fields, each
// later version one more.
constexpr TVfhCaFileField kSettings[] = {
    VFH_WIRELESS_FILE_SETTINGS_FIELDS(, kVfhTesolinProtocols),
    VFH_WIRELESS_FILE_SETTINGS_LATER(VfhKey),
    VfhField("CodePage"),
    VfhField("InputTerminalResistanceType"),
};
// Length of the version 1 prefix; versions 2 and 3 take 61 and 62 fields. A new field belongs at
// the end of kSettings, with a new version, because inserting one earlier would shift the layout
// of files already written.
constexpr std::size_t kSettings1 = 60;

// Read and written in this order. The third users version does not override GetTailFields, so a
// change here alters versions 2 and 3 together.
constexpr TVfhCaFileField kUser2Tail[] = {
    VfhField("OutputsControlType"),
    VfhField("AllowRCOutputManagement"),
};

} // namespace

// Passes an explicit count instead of the whole array, which keeps the fields of later versions
// out of version 1 records.
TVfhCaFileFields TVfhCaTesolinFileBlockDeviceSettings::GetFields() const
{
    return TVfhCaFileFields(kSettings, kSettings1);
}

TVfhCaFileFields TVfhCaTesolinFileBlockDeviceSettings2::GetFields() const
{
    return TVfhCaFileFields(kSettings, kSettings1 + 1);
}

TVfhCaFileFields TVfhCaTesolinFileBlockDeviceSettings3::GetFields() const
{
    return TVfhCaFileFields(kSettings, kSettings1 + 2);
}

// Limits the block to outputs whose Device is this panel, since the client may hold other devices.
// The lambda captures the pointer by value, so the filter does not depend on this method's locals
// after it returns.
void TVfhCaTesolinFileBlockOutputs::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                 std::string& order)
{
    const TVfhNativeDevice* panel = &GetDevice();
    VfhCaFileSelect<TVfhTesolinOutput>(instanceClass, filter, order, [panel](auto* o) { return o->Device == panel; });
}

// A record is the Id as an integer, one byte for the reaction type's file code, then the shared
// output fields. ReadRecord consumes the same sequence, so the two methods must change together.
// Each call moves position past what it wrote.
void TVfhCaTesolinFileBlockOutputs::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* output = static_cast<TVfhTesolinOutput*>(instance);
    WriteInteger(buffer, position, output->Id);
    WriteByte(buffer, position, kVfhTesolinReactionTypes.ToCode(output->ReactionType));
    TVfhCaFileRecord(*this, GetClient()).Write(output, kVfhWirelessOutputFields, buffer, position);
}

// Applies one record to the output with its Id, creating that output if the panel has none.
void TVfhCaTesolinFileBlockOutputs::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const TVfhNativeDevice* panel = &GetDevice();
    // Id and reaction are both read before the lookup, so position stands at the shared fields
    // whichever branch follows, and Create already has the reaction it needs.
    const std::int32_t id = ReadInteger(bytes, position);
    const auto reaction = static_cast<std::uint8_t>(kVfhTesolinReactionTypes.ToValue(ReadByte(bytes, position)));
    auto* output = VfhCaFileFind<TVfhTesolinOutput>(client, id, [panel](auto* o) { return o->Device == panel; });
    if (!output) {
        // The output's number places it in the panel's image.
        if (id < 1 || id > TVfhTesolinTraits::Outputs) throw EVfhCaFileUnknownFormat();
        // Reached only for an Id from 1 to TVfhTesolinTraits::Outputs; 0 or a number above the
        // limit has thrown by now. The name starts empty, and the record's fields are read below
        // just as for an output that was found.
        output = TVfhTesolinOutput::Create(&client, &GetDevice(), id, std::string(), reaction);
    }
    // An output that was found may still have another reaction type, so it is set on both paths;
    // for a new one this repeats the value given to Create.
    output->SetReactionType(&client, reaction);
    TVfhCaFileRecord(*this, client).Read(output, kVfhWirelessOutputFields, bytes, position);
    // Comes last, once the reaction and the record's fields are both in place.
    client.UpdateInstance(output);
}

// The second and third users versions inherit this list, so a change here affects all three.
TVfhCaFileFields TVfhCaTesolinFileBlockUsers::GetUserFields() const { return kVfhWirelessUserFields; }

TVfhCaFileFields TVfhCaTesolinFileBlockUsers2::GetTailFields() const { return kUser2Tail; }

void RegisterTesolinFileBlocks()
{
    // Callers on other threads wait until the first registration ends. If it throws, the flag
    // stays unset and the next call runs the whole list again.
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::uint16_t type = VfhTesolinFileTypeId;
        // Which panel the configuration came from.
        VfhRegisterPanelOriginBlock(type, &VfhTesolinPanelLayout());
        // The arguments are the block code, the device type and the version. Versions of one block
        // share its code, so each pair of code and version must stay unique and keep its class for
        // existing files to be read.
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsTavrik>(47, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsKeyboardGroup>(57, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsPendant>(19, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsPendantButton>(18, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsSensorInputs>(55, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsSensorRelays>(56, type, 1);
        // Unlike the settings versions, these second forms do not derive from the first ones but
        // use a different template, so a change to the first form does not reach them.
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsSensorInputs2>(55, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsSensorRelays2>(56, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsSensorWireless>(20, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsMildrew>(46, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsCorvand>(52, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsVesprin>(58, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsQuilmet>(61, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockGroups>(11, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockMasterGroups>(12, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockOutputs>(13, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockOutputParametersCustom>(14, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockOutputReactionTroubles>(15, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockOutputReactionGroups>(16, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockOutputReactionZones>(17, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockPhonesGsm>(28, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockPhonesCallback>(30, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockPhonesGsm2>(28, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockPhonesCallback2>(30, type, 2);
        // Code 21 has three versions, each class derived from the one before.
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockUsers>(21, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockUsers2>(21, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockUsers3>(21, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockUserGroupControls>(23, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockUserOutputControls>(22, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockZones>(24, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockZoneParametersArm>(25, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockZoneParametersGeneric>(26, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockDeviceSettings>(54, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockDeviceSettings2>(54, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockDeviceSettings3>(54, type, 3);
        // These second versions are built on the version 1 classes registered above, which their
        // template takes as a parameter.
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsTavrik2>(47, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsPendant2>(19, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsSensorWireless2>(20, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsMildrew2>(46, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsCorvand2>(52, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsVesprin2>(58, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockExtensionsQuilmet2>(61, type, 2);
        // Version 1 leaves outputs that the file does not name in place, while version 2 deletes
        // them, so the version number decides whether reading can remove an output.
        TVfhCaFile::RegisterBlock<TVfhCaTesolinFileBlockOutputs2>(13, type, 2);
    });
}

} // namespace Vek
