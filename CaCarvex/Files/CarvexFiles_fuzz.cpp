// Reads arbitrary bytes as a Carvex or Vossic configuration file into a
// receiver's store. Byte 0 steers the harness: bit 0 set means the rest is a
// plain body of blocks that the harness puts behind a valid header and seals
// as a writer would, so that mutated blocks reach the block readers; bit 1
// picks the Vossic type (261) over the Carvex one (37). A file is either read
// whole or refused, leaving every stored value of every object as it was; an
// assertion is a fault.
#include "CaCarvex/Files/Files.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Native/Carvex/Application/Carvex.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/FileTemplateModel.h"
#include "Testing/ModelFingerprint.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

namespace {

struct TReceiver {
    explicit TReceiver(std::uint16_t type) : Type(type) {}
    std::uint16_t Type;
    Testing::TDeviceModelStore Model{true, &RegisterCarvexMetadata};
    TVfhCarvex* Receiver = Model.InTransaction([&] { return TVfhCarvex::Create(&Model.Client, Type); });
    TVfhCaFileModelContext Context{Model.Client, *Receiver};
    // The model as the last file read (or the new store) left it.
    Testing::TModelFingerprint Before;
};

} // namespace

VEK_FUZZ_ENTRY(CarvexFiles_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    RegisterCarvexModel();
    RegisterCarvexFileBlocks();
    RegisterVossicFileBlocks();
    const std::uint16_t type = (data[0] & 2) ? VfhVossicTypeId : VfhCarvexTypeId;
    // One store per type for every input, made anew when accounts pile up.
    static std::unique_ptr<TReceiver> receivers[2];
    std::unique_ptr<TReceiver>& receiver = receivers[type == VfhVossicTypeId];
    if (receiver && receiver->Model.Client.GetInstances(TVfhCarvexAccount::StaticClassInfo()).size() > 5000)
        receiver.reset();
    if (!receiver) receiver = std::make_unique<TReceiver>(type);
    if (!receiver->Before.Taken()) receiver->Before.Take(receiver->Model.Client);

    TVfhCaFileBytes file;
    if (data[0] & 1) {
        file.assign(64, 0);
        file[0] = 1;
        file[4] = static_cast<uint8_t>(type);
        file[5] = static_cast<uint8_t>(type >> 8);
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
    if (reader->GetDeviceType() != type) return 0;
    try {
        reader->ReadInto(receiver->Context);
        receiver->Before.Clear();
        // Every account read is one of this receiver's, and an additional
        // account always has its main account.
        for (TObject* o : receiver->Model.Client.GetInstances(TVfhCarvexAccountAdditional::StaticClassInfo()))
            if (!static_cast<TVfhCarvexAccountAdditional*>(o)->SystemAccount) abort();
    } catch (const EAssertionFailed&) {
        abort();
    } catch (const Exception&) {
        // Refused whole: every stored value of every object as it was.
        const std::string difference = receiver->Before.Difference(receiver->Model.Client);
        if (!difference.empty()) {
            std::fprintf(stderr, "refused file changed the model: %s\n", difference.c_str());
            abort();
        }
    }
    return 0;
}
