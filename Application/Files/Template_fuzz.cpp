// Reads arbitrary bytes as a configuration file into a small test model.
// Byte 0 steers the harness: bit 0 set means the rest is a plain body of blocks
// that the harness puts behind a valid header and seals the way a writer
// would, so that mutated block structures get past the CRC gates; bit 1 picks
// format 0 or 1 for that header; bit 2 reads as a device type that registers
// only the oldest settings block.
#include "Application/Files/Template.h"

#include "Testing/FileTemplateModel.h"

#include <cstdlib>
#include "Testing/FuzzEntry.h"

using namespace Vek;
using namespace Vek::FileTesting;

VEK_FUZZ_ENTRY(Template_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    RegisterTestBlocks();
    const uint8_t mode = data[0];
    TVfhCaFileBytes file;
    if (mode & 1) {
        file.assign(64, 0);
        file[0] = (mode & 2) ? 1 : 0;
        file[4] = static_cast<uint8_t>(TypeAll);
        file[5] = static_cast<uint8_t>(TypeAll >> 8);
        file.insert(file.end(), data + 1, data + size);
        file = SealPlain(std::move(file));
    } else {
        file.assign(data + 1, data + size);
    }
    const TVfhCaFileBytes stored = file;

    const bool accepted = TVfhCaFileReader::IsConfigurationFile(file);
    if (file != stored) abort(); // the check works on a copy
    std::unique_ptr<TVfhCaFileReader> reader;
    try {
        reader = std::make_unique<TVfhCaFileReader>(file);
    } catch (const EVfhCaFileUnknownFormat&) {
        if (accepted) abort();
        return 0;
    }
    if (!accepted || reader->GetFormat() > 1) abort();

    TContext context((mode & 4) ? TypeV1 : TypeAll);
    context.Model = SampleModel();
    const TModel before = context.Model;
    try {
        reader->ReadInto(context);
        if (context.Model.Default || context.Commits != 1 || context.Cancels != 0) abort();
    } catch (const EVfhCaFileUnknownFormat&) {
        // Refused whole: nothing of the file may have reached the model.
        if (!(context.Model == before) || context.Commits != 0) abort();
    }
    return 0;
}
