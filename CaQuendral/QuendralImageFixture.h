#pragma once
// A Quendral model with its image generator and parser at hand, for the
// family's image, file, job and pane tests.
#include <cstdint>
#include <string>
#include <vector>

#include "Native/Quendral/Application/Quendral.h"
#include "CaQuendral/QuendralSample.h"
#include "Native/Quendral/Application/QuendralFixture.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

// The image generator and parser, reached from here without the image
// declaration (file tests cannot see it beside the file records' names).
TImage GenerateQuendral(TVfcStorageAbstractClient* client, TVfhQuendral* panel);
void ParseQuendral(TVfcStorageAbstractClient* client, TVfhQuendral* panel, const TImage& image);

// A Quendral model whose image can be made and read back.
class TQuendralImageModel : public TQuendralModel {
public:
    using TQuendralModel::TQuendralModel;

    TImage Generate() { return GenerateQuendral(M.Client, Panel); }
    void Parse(const TImage& image)
    {
        M.InTransaction([&] { ParseQuendral(M.Client, Panel, image); });
    }
    void Fill()
    {
        M.InTransaction([&] { QuendralSample::Fill(M.Client, Panel); });
    }
};

} // namespace Vek::Testing
