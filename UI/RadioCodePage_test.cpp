// The code page a panel keeps its names in, seen and chosen on its settings
// page, and what choosing another does to the names: every name the new page
// cannot hold is refused with its reason, each reason reachable from the
// validation strip however many there are.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/MainThreadPump.h"
#include "UI/Registration.h"
#include "UI/ScannedServerFixture_test.h"

namespace Vek::Testing {
namespace {

class RadioCodePage : public ScannedServerFixture {
protected:
    static void SetUpTestSuite() { RegisterWorkbenchUI(); }
    void TearDown() override
    {
        VfcInTransaction(Server, [&] { Pane.reset(); });
        TVfhCaDeviceIOManager::FreeInstance();
        ScannedServerFixture::TearDown();
    }

    // The settings page's code page row: its column and the panel's row.
    struct TCodePageRow {
        TVpsGridColumnExpression* Column = nullptr;
        TVpsGridItem* Row = nullptr;
    };
    TCodePageRow SettingsCodePageRow()
    {
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(18); });
        TVpsForm* form = nullptr;
        if (!Pane->FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), form)) return {};
        TVpsGridReport* report = static_cast<TVfhNativeSoForm*>(form)->Report();
        if (!report || report->Rows()->GetItems().empty()) return {};
        for (TVpsItem* item : report->Columns()->GetItems()) {
            auto* column = dynamic_cast<TVpsGridColumnExpression*>(item);
            if (column && column->Attribute() && column->Attribute()->Name() == "CodePage")
                return {column, static_cast<TVpsGridItem*>(report->Rows()->GetItems().front())};
        }
        return {};
    }
    void SetCodePage(std::uint8_t index)
    {
        TVfcStorageAbstractClient& client = Pane->Client();
        VfcInTransaction(client, [&] {
            TVfcMetadataAttribute* a = client.Catalogue().GetMetadata(Pane->Device())->GetAttributeByName("CodePage");
            TVfcDataContainer value = a->EmptyValue();
            value = TVfcDataAccessorOrdinal32S::FromValue(index);
            a->SetValue(&client, Pane->Device(), value);
        });
    }
    // Every message the strip shows, turning its pages as the technician
    // does, until the first page comes round again.
    std::set<std::pair<TObject*, const TVfcMetadataAttribute*>> PagedThrough()
    {
        std::set<std::pair<TObject*, const TVfcMetadataAttribute*>> seen;
        auto* strip = dynamic_cast<TVpsStaticText*>(Pane->SecondControl());
        if (!strip) return seen;
        for (std::size_t page = 0; page <= Pane->ValidationMessages().size(); ++page) {
            for (const auto& m : Pane->ShownMessages()) seen.emplace(m.Instance, m.Attribute);
            if (Pane->ShownMoreLine().empty()) break;
            const auto line = static_cast<std::int32_t>(Pane->ShownMessages().size());
            VfcInTransaction(Renderer, [&] {
                Renderer.AddInstance(std::make_unique<TVfpStaticTextClickEvent>(strip->Model(), line));
            });
            if (Pane->SecondControl() != strip) break;
        }
        return seen;
    }

    TMainThreadPump Pump;
    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

TEST_F(RadioCodePage, ThePanelsCodePageIsOnItsSettingsAndEveryNameItCannotHoldIsReachable)
{
    const auto& entries = TVfhSoDevicePaneFactory::Instance()->GetDescriptors();
    std::set<std::uint16_t> types;
    std::size_t withCodePage = 0;
    for (const TDevicePaneDescriptor& entry : std::vector<TDevicePaneDescriptor>(entries)) {
        const std::uint16_t type = entry.Descriptor->GetTypeId();
        if (entry.Kind == vfhPaneKindReceiver || !types.insert(type).second) continue;
        SCOPED_TRACE(std::string(entry.Descriptor->GetModelName()) + " (" + std::to_string(type) + ")");
        Pane = VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(type, Root()); });
        ASSERT_NE(Pane, nullptr);
        TVfcMetadataAttribute* attribute = nullptr;
        if (!Pane->Client().Catalogue().GetMetadata(Pane->Device())->TryGetAttributeByName("CodePage", attribute)) {
            VfcInTransaction(Server, [&] { Pane.reset(); });
            continue;
        }
        ++withCodePage;
        const TCodePageRow row = SettingsCodePageRow();
        ASSERT_NE(row.Column, nullptr) << "the settings page shows no code page";
        EXPECT_EQ(row.Column->Column()->Caption, VfhCodePageRowCaption);
        TVfpGridItemField* cell = row.Row->Cell(row.Column->Column());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Hint, VfhCodePageHint) << "the row says what the page does to the names";
        // What a new configuration already refuses (a family whose defaults
        // leave a value to set) stays as it is.
        std::set<std::pair<TObject*, const TVfcMetadataAttribute*>> before;
        for (const auto& m : Pane->ValidationMessages()) {
            before.emplace(m.Instance, m.Attribute);
            std::printf("a new configuration refuses: %s\n", m.Text.c_str());
        }

        // Western European: the new panel's Cyrillic names cannot be kept,
        // more of them than the strip shows at once, and each says why.
        SetCodePage(2);
        const auto messages = Pane->ValidationMessages();
        ASSERT_GT(messages.size(), VfhValidationStripLines);
        std::set<std::pair<TObject*, const TVfcMetadataAttribute*>> failing;
        for (const auto& m : messages) {
            failing.emplace(m.Instance, m.Attribute);
            if (!before.count({m.Instance, m.Attribute})) {
                EXPECT_NE(m.Text.find("кодовой странице прибора (1252)"), std::string::npos) << m.Text;
            }
        }
        EXPECT_EQ(PagedThrough(), failing) << "a refused name the strip never shows";

        // Back on the Cyrillic page the names pass again.
        SetCodePage(1);
        EXPECT_EQ(Pane->ValidationMessages().size(), before.size());
        VfcInTransaction(Server, [&] { Pane.reset(); });
    }
    EXPECT_EQ(withCodePage, 3u) << "the three radio families keep their names in a code page";
}

} // namespace
} // namespace Vek::Testing
