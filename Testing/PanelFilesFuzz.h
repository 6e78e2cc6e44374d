#pragma once
// The configuration-file fuzz harness of a panel family, over its panel class.
// Byte 0 steers it: bit 0 set means the rest is a plain body of blocks that
// the harness puts behind a valid header of the family's device type and seals
// as a writer would, so that mutated blocks get past the CRC gates and reach
// every block reader. A file is either read whole or refused, leaving every
// stored value of every object as it was; an assertion is a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Application/Files/Template.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/FileTemplateModel.h"
#include "Testing/ModelFingerprint.h"

namespace Vek::Testing {

template <class TPanel>
class TPanelFilesFuzz {
public:
    using TRegisterMetadata = void (*)(TVfcMetadataCatalogue&);

    TPanelFilesFuzz(TRegisterMetadata metadata, std::uint16_t deviceType) : FMetadata(metadata), FType(deviceType) {}

    int Run(const std::uint8_t* data, std::size_t size)
    {
        if (size < 1) return 0;
        // One pane for every input: files read into what the earlier ones
        // left, made anew when objects have piled up.
        if (FPane && FPane->Model.Client.Context().Count() > 20000) FPane.reset();
        if (!FPane) {
            if (!FCatalogue) FCatalogue = MakeDeviceModelCatalogue(FMetadata);
            FPane = std::make_unique<TPane>(FCatalogue);
            FBefore.Clear();
        }
        // Taken again only when a file was read: a refused one left the
        // model as the fingerprint holds it.
        if (!FBefore.Taken()) FBefore.Take(FPane->Model.Client);

        TVfhCaFileBytes file;
        if (data[0] & 1) {
            file.assign(64, 0);
            file[0] = 1;
            file[4] = static_cast<std::uint8_t>(FType);
            file[5] = static_cast<std::uint8_t>(FType >> 8);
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
        try {
            reader->ReadInto(FPane->Context);
            FBefore.Clear();
            if (FPane->Panel->Default) std::abort();
        } catch (const EAssertionFailed&) {
            std::abort();
        } catch (const Exception&) {
            // Refused whole (the format, or a value an attribute does not
            // take): every stored value of every object as it was.
            const std::string difference = FBefore.Difference(FPane->Model.Client);
            if (!difference.empty()) {
                std::fprintf(stderr, "refused file changed the model: %s\n", difference.c_str());
                std::abort();
            }
        }
        return 0;
    }

private:
    struct TPane {
        explicit TPane(std::shared_ptr<TVfcMetadataCatalogue> catalogue) : Model(true, std::move(catalogue)) {}
        TDeviceModelStore Model;
        TPanel* Panel = Model.InTransaction([&] { return TPanel::Create(&Model.Client); });
        TVfhCaFileModelContext Context{Model.Client, *Panel};
    };

    TRegisterMetadata FMetadata;
    // Built once: the panes made anew read into stores over the same classes.
    std::shared_ptr<TVfcMetadataCatalogue> FCatalogue;
    std::uint16_t FType;
    std::unique_ptr<TPane> FPane;
    TModelFingerprint FBefore;
};

} // namespace Vek::Testing
