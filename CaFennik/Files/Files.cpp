/*
 * Supplies the parts of the Fennik file blocks that differ from the shared shapes, and registers
 * each block class under a block number and version. Settings and users are described by field
 * tables, of which an older version takes only the leading part, so the order of entries is part
 * of the file format. Old SMS records are matched to users by position and are read but not
 * written. RegisterFennikFileBlocks ties the classes to the panel's device type.
 */
#include "CaFennik/Files/Files.h"

#include <cctype>
#include <mutex>

#include "Application/Files/PanelOrigin.h"
#include "CaFennik/IO.h"

namespace Vek {

namespace {

// One table for the six versions, each a prefix of the next.
constexpr TVfhCaFileField kSettings[] = {
    VFH_WIRELESS_FILE_SETTINGS_FIELDS(VFH_WIRELESS_FILE_RESERVED, kVfhPanelProtocols),
    // 2
    VfhReservedText(),
    VfhField("FirmwareUpdateCheckPeriod"),
    VfhFieldHeld("FirmwareUpdateUrl"),
    VfhField("CloudServerAddress", "CommunicatorGsm"),
    VfhField("CloudServerName", "CommunicatorGsm"),
    VfhField("CloudServerPort", "CommunicatorGsm"),
    // 3
    VfhField("InternetProtocol", "CommunicatorGsm"),
    // 4
    VfhField("CancelAlarmAutomatically"),
    VfhField("SmsDailyLimit"),
    VfhKey("ArmGroupByCall"),
    VfhThroughKey("TriggerOutputByCall"),
    // 5
    VfhThroughKey("ArmConfirmationOutput"),
    // 6
    VfhField("CodePage"),
};
// Indexed by version, with an unused 0 in front: version 1 has the 52 fields of the macro, version
// 2 adds six for 58, version 3 one for 59, version 4 four for 63, and versions 5 and 6 one each.
constexpr std::size_t kSettingsOf[] = {0, 52, 58, 59, 63, 64, 65};
// Checks only the total. A field put in the middle would shift the earlier versions while this
// could still be made to hold, so new fields go at the end with a new count.
static_assert(kSettingsOf[6] == std::size(kSettings));

// Returns a view of the static table, not a copy. The version must be 1 to 6, as the index is not
// checked.
TVfhCaFileFields Settings(int version) { return TVfhCaFileFields(kSettings, kSettingsOf[version]); }

// After Id, name and kind byte: the first version's fields end with a
// reserved 0 and the system-alarm right once more; the second adds the card.
constexpr TVfhCaFileField kUser[] = {
    VFH_PANEL_FILE_USER_RIGHTS,
    VfhField("GroupsControlType"),
    VfhReserved(),
    VfhDropped("AllowSystemAlarmCancel"),
    VfhField("CardCode"),
};

// Every "ftp:\" of the text, in any case, as "ftp://".
std::string FtpSlashes(std::string text)
{
    // With the escapes resolved this is "ftp:" and two backslashes, six characters, as long as its
    // replacement. It is in lower case because only the text is folded before comparing.
    static constexpr std::string_view from = "ftp:\\\\";
    // Written as a sum because text.size() - from.size() would wrap round for a text shorter than
    // the pattern. Such a text, or an empty one, comes back unchanged.
    for (std::size_t at = 0; at + from.size() <= text.size();) {
        bool match = true;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes above 127 can be in a plain char.
        for (std::size_t i = 0; i < from.size() && match; ++i)
            match = std::tolower(static_cast<unsigned char>(text[at + i])) == from[i];
        if (!match) {
            ++at;
            continue;
        }
        text.replace(at, from.size(), "ftp://");
        // Continues right behind the replacement: a match at 0 goes on at 6, so the new text is
        // not scanned again.
        at += from.size();
    }
    return text;
}

} // namespace

// Each version differs only in how many leading fields it returns; version 4, for instance, gives
// the first 63.
TVfhCaFileFields TVfhCaFennikFileBlockDeviceSettings::GetFields() const { return Settings(1); }
TVfhCaFileFields TVfhCaFennikFileBlockDeviceSettings2::GetFields() const { return Settings(2); }
TVfhCaFileFields TVfhCaFennikFileBlockDeviceSettings3::GetFields() const { return Settings(3); }
TVfhCaFileFields TVfhCaFennikFileBlockDeviceSettings4::GetFields() const { return Settings(4); }
TVfhCaFileFields TVfhCaFennikFileBlockDeviceSettings5::GetFields() const { return Settings(5); }
TVfhCaFileFields TVfhCaFennikFileBlockDeviceSettings6::GetFields() const { return Settings(6); }

// Unwraps the string, rewrites its slashes and passes a new value to the shared class. It does not
// look at which field it was given, so a held field that reaches it must contain a string. The
// later settings versions inherit this.
void TVfhCaFennikFileBlockDeviceSettings::ReadHeld(const TVfhCaFileField& field, const TVfcDataContainer& value)
{
    TVfhCaWirelessFileBlockDeviceSettingsT::ReadHeld(
        field, TVfcDataAccessorString::FromValue(FtpSlashes(TVfcDataAccessorString::GetValue(value))));
}

void TVfhCaFennikFileBlockPhonesSms::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                  std::string&)
{
    instanceClass = &TVfhFennikUserPhoneNumber::StaticClassInfo();
    // The filter turns down every object, so no phone number is selected for writing.
    filter = new TVfhCaFileFilter([](TObject*) { return false; });
}

void TVfhCaFennikFileBlockPhonesSms::WriteRecord(TObject*, TVfhCaFileBytes&, size_t&)
{
    // Not reached while the filter in GetSelection rejects everything; it reports a change there
    // that lets a record through.
    AssertionFailure("Vek.Hardware.CaFennik.Files", __LINE__);
}

void TVfhCaFennikFileBlockPhonesSms::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const TVfhNativeDevice* panel = &GetDevice();
    // The shared table without its first entry.
    const TVfhCaFileFields fields = TVfhCaFileFields(kVfhPanelPhoneSmsFields).subspan(1);
    // The counter advances even when no user is found, which keeps record n on user n: with user 2
    // absent, record 2 is dropped and record 3 still goes to user 3. It starts at 1 and is not
    // reset here, so a block object serves one pass.
    auto* user = VfhCaFileFind<TVfhFennikUser>(client, FNextUser++, [panel](auto* u) { return u->Device == panel; });
    TVfhCaFileRecord record(*this, client);
    if (!user || !user->PhoneNumber) {
        // The record still has to be passed over with the same field list, or the next one would
        // be read from the wrong position.
        record.Skip(TVfhFennikUserPhoneNumber::StaticClassInfo(), fields, bytes, position);
        return;
    }
    record.Read(user->PhoneNumber, fields, bytes, position);
    client.UpdateInstance(user->PhoneNumber);
}

TVfhCaFileFields TVfhCaFennikFileBlockUsers::GetUserFields() const
{
    // Leaves out the last entry, the card code, so that entry must stay last in kUser.
    return TVfhCaFileFields(kUser, std::size(kUser) - 1);
}

// The whole table; versions 3 and 4 inherit it and change only the phone and tail fields.
TVfhCaFileFields TVfhCaFennikFileBlockUsers2::GetUserFields() const { return kUser; }

void RegisterFennikFileBlocks()
{
    static std::once_flag once;
    // Concurrent first callers wait here until the registration is complete. If it throws, the
    // flag stays unset and the next call runs it again.
    std::call_once(once, [] {
        using T = TVfhFennikTraits;
        constexpr std::uint16_t type = VfhFennikFileTypeId;
        // Which panel the configuration came from.
        VfhRegisterPanelOriginBlock(type, &VfhFennikPanelLayout());
        // The highest user Id, not the count of ordinary users, bounds the users blocks, since the
        // engineer and other special users are stored as well.
        constexpr std::uint32_t users = TVfhFennikUser::System;
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockExtensionsTavrik>(47, type, 1, T::Transmitters);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockExtensionsPendant>(19, type, 1, T::Pendants);
        // Four buttons for each fob: 16 fobs give 64.
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockExtensionsPendantButton>(18, type, 1, T::Pendants * 4);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockExtensionsPendantButton2>(18, type, 2, T::Pendants * 4);
        // Each of the three sensor blocks gets the full number of places, because any place can
        // hold any kind of sensor. The two keypad models below are treated alike.
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockExtensionsSensorGeneric>(20, type, 1, T::SensorsWireless);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockExtensionsSensorPentwick>(49, type, 1, T::SensorsWireless);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockExtensionsSensorRundell>(50, type, 1, T::SensorsWireless);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockExtensionsMildrew>(46, type, 1, T::Keypads);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockExtensionsCorvand>(52, type, 1, T::Keypads);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockExtensionsCorvand2>(52, type, 2, T::Keypads);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockGroups>(11, type, 1, T::Groups);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockMasterGroups>(12, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockOutputs>(13, type, 1, T::Outputs);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockOutputs2>(13, type, 2, T::Outputs);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockOutputParametersCustom>(14, type, 1, T::Outputs);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockOutputParametersCustom2>(14, type, 2, T::Outputs);
        // The reaction lists have no fixed number of places, so they are registered without a
        // limit.
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockOutputReactionTroubles>(15, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockOutputReactionTroubles2>(15, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockOutputReactionGroups>(16, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockOutputReactionGroups2>(16, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockOutputReactionZones>(17, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockOutputReactionZones2>(17, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockPhonesGsm>(28, type, 1, TVfhFennikPhoneNumberGsm::MaxNumberId);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockPhonesCallback>(30, type, 1,
                                                                       TVfhFennikPhoneNumberCallback::MaxNumberId);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockPhonesGsm2>(28, type, 2, TVfhFennikPhoneNumberGsm::MaxNumberId);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockPhonesCallback2>(30, type, 2,
                                                                        TVfhFennikPhoneNumberCallback::MaxNumberId);
        // Version 1 reads the old numbers; version 2 has an empty body.
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockPhonesSms>(31, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockPhonesSms2>(31, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockUsers>(21, type, 1, users);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockUsers2>(21, type, 2, users);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockUsers3>(21, type, 3, users);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockUsers4>(21, type, 4, users);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockUserOutputControls>(22, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockUserOutputControls2>(22, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockUserGroupControls>(23, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockZones>(24, type, 1, T::LastZoneId);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockZoneParametersArm>(25, type, 1, T::LastZoneId);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockZoneParametersGeneric>(26, type, 1, T::LastZoneId);
        // The version given here must agree with the one its class passes to Settings, as that
        // decides how many fields are read.
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockDeviceSettings>(48, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockDeviceSettings2>(48, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockDeviceSettings3>(48, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockDeviceSettings4>(48, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockDeviceSettings5>(48, type, 5);
        TVfhCaFile::RegisterBlock<TVfhCaFennikFileBlockDeviceSettings6>(48, type, 6);
    });
}

} // namespace Vek
