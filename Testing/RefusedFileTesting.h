#pragma once
// Files whose last block raises partway: each is refused, and every stored
// value of every object of the store it was read into is as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Application/Files/Template.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/ModelFingerprint.h"
#include "Testing/PanelFileTesting.h"

namespace Vek::Testing {

struct TCutFilesResult {
    std::size_t Refused = 0;
    std::size_t Read = 0;
};

// For each block of the stored file, files of the blocks before it and the
// block cut short at a few points of its body (a third, a half, one byte
// before its end), read into the client's store by `open`. Each refused file
// must leave the store as it was; a cut that still parses (a list cut at a
// record's end) is read, and `reset` (when given) brings back the store's
// own configuration before the next file, so that every block reads into
// values other than its own.
inline TCutFilesResult ExpectCutFilesRefusedWhole(TVfcStorageAbstractClient& client,
                                                  const std::function<void(const TVfhCaFileBytes&)>& open,
                                                  const TVfhCaFileBytes& stored, std::uint16_t deviceType,
                                                  const TVfhCaFileBytes& reset = {})
{
    using PanelFileTesting::TBlock;
    TCutFilesResult result;
    const std::vector<TBlock> blocks = PanelFileTesting::Blocks(stored);
    TModelFingerprint before(client);
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const std::size_t length = blocks[k].Body.size();
        std::vector<std::size_t> cuts{length / 3, length / 2, length - 1};
        std::erase_if(cuts, [&](std::size_t cut) { return cut == 0 || cut >= length; });
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (std::size_t cut : cuts) {
            std::vector<TBlock> cutFile(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(k) + 1);
            cutFile.back().Body.resize(cut);
            const TVfhCaFileBytes file = PanelFileTesting::Seal(cutFile, deviceType);
            try {
                open(file);
            } catch (const EAssertionFailed& e) {
                ADD_FAILURE() << "block " << blocks[k].Id << "." << blocks[k].Version << " cut at " << cut << ": "
                              << e.what();
                continue;
            } catch (const Exception&) {
                ++result.Refused;
                EXPECT_EQ(before.Difference(client), "")
                    << "block " << blocks[k].Id << "." << blocks[k].Version << " cut at " << cut << " of " << length;
                continue;
            }
            ++result.Read;
            if (!reset.empty()) open(reset);
            before.Take(client);
        }
    }
    return result;
}

// A new panel's pane-like store (a plain client, validation on) with the
// file context the pane gives its files.
template <class TPanel>
struct TPanelFilePane {
    explicit TPanelFilePane(void (*registerMetadata)(TVfcMetadataCatalogue&)) : Model(true, registerMetadata) {}
    TVfhCaFileBytes Save() { return FileTesting::SaveToBytes(Context); }
    void Open(const TVfhCaFileBytes& file) { FileTesting::OpenFromBytes(Context, file); }

    TDeviceModelStore Model;
    TPanel* Panel = Model.InTransaction([&] { return TPanel::Create(&Model.Client); });
    TVfhCaFileModelContext Context{Model.Client, *Panel};
};

} // namespace Vek::Testing
