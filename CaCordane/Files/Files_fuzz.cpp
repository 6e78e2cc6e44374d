// Reads arbitrary bytes as a Cordane configuration file into a pane's store.
// Byte 0 steers the harness: bit 0 set means the rest is a plain body of
// blocks that the harness puts behind a valid header of device type 85 and
// seals as a writer would, so that mutated blocks get past the CRC gates and
// reach every block reader. A file is either read whole or refused, leaving
// the store as it was; an assertion is a fault.
#include "CaCordane/Files/Files.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "Native/Cordane/Application/Cordane.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/FileTemplateModel.h"

using namespace Vek;

namespace {

struct TPane {
    Testing::TDeviceModelStore Model{true, &RegisterCordaneMetadata};
    TVfhCordane* Panel = Model.InTransaction([&] { return TVfhCordane::Create(&Model.Client); });
    TVfhCaFileModelContext Context{Model.Client, *Panel};
};

// What a refused file must not have changed, cheap enough to take per input.
std::vector<size_t> Fingerprint(TPane& pane)
{
    static const ClassInfo* const classes[] = {
        &TVfhCordaneGroup::StaticClassInfo(),         &TVfhCordaneGroupsLinkage::StaticClassInfo(),
        &TVfhCordaneZone::StaticClassInfo(),          &TVfhCordaneZoneAttributes::StaticClassInfo(),
        &TVfhCordaneOutput::StaticClassInfo(),        &TVfhCordaneOutputReactionGroup::StaticClassInfo(),
        &TVfhCordaneOutputReactionTrouble::StaticClassInfo(), &TVfhCordaneOutputReactionZone::StaticClassInfo(),
        &TVfhCordaneUser::StaticClassInfo(),          &TVfhCordaneUserGroupControl::StaticClassInfo(),
        &TVfhCordaneUserOutputControl::StaticClassInfo(), &TVfhCordaneExpansion::StaticClassInfo(),
        &TVfhCordaneExpansionNorvathSim::StaticClassInfo(), &TVfhCordaneSensor::StaticClassInfo(),
        &TVfhCordaneRemoteControl::StaticClassInfo(), &TVfhCordaneRemoteControlKey::StaticClassInfo(),
        &TVfhNativeDevicePhoneNumber::StaticClassInfo(), &TVfhCordaneScheduleHoliday::StaticClassInfo(),
    };
    std::vector<size_t> counts;
    for (const ClassInfo* cls : classes) counts.push_back(pane.Model.Client.GetInstances(*cls).size());
    counts.push_back(pane.Panel->Default);
    counts.push_back(pane.Panel->Account);
    counts.push_back(pane.Panel->Line ? pane.Panel->Line->Enabled : 2);
    return counts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    RegisterCordaneModel();
    RegisterCordaneFileBlocks();
    // One pane for every input: files read into what the earlier ones left,
    // made anew when links have piled up.
    static std::unique_ptr<TPane> pane;
    if (pane) {
        size_t total = 0;
        for (size_t count : Fingerprint(*pane)) total += count;
        if (total > 20000) pane.reset();
    }
    if (!pane) pane = std::make_unique<TPane>();

    TVfhCaFileBytes file;
    if (data[0] & 1) {
        file.assign(64, 0);
        file[0] = 1;
        file[4] = static_cast<uint8_t>(VfhCordaneFileTypeId);
        file.insert(file.end(), data + 1, data + size);
        file = FileTesting::SealPlain(std::move(file));
    } else {
        file.assign(data + 1, data + size);
    }
    std::unique_ptr<TVfhCaFileReader> reader;
    try {
        reader = std::make_unique<TVfhCaFileReader>(file);
    } catch (const EVfhCaFileUnknownFormat&) {
        return 0;
    }
    const std::vector<size_t> before = Fingerprint(*pane);
    try {
        reader->ReadInto(pane->Context);
        if (pane->Panel->Default) abort();
    } catch (const EAssertionFailed&) {
        abort();
    } catch (const Exception&) {
        // Refused whole (the format, or a value an attribute does not take).
        if (Fingerprint(*pane) != before) abort();
    }
    return 0;
}
