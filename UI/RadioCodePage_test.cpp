// The code page a panel keeps its names in, seen and chosen on its settings
// page, and what choosing another does to the names: one message on the
// choice names every name the new page cannot hold, reachable from the
// validation strip, and every name stays as it was.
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

TEST_F(RadioCodePage, ThePanelsCodePageIsOnItsSettingsAndSaysOnceWhichNamesItCannotHold)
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

        // Western European: the new panel's Cyrillic names ("Выход 1",
        // "Зона 1", ...) cannot be kept. That is said once, on the choice,
        // naming every such name; no name is refused on its own (each would
        // be one more line to page through and retype), and none changes.
        std::vector<std::pair<TObject*, std::string>> names;
        for (TObject* o : Pane->Client().GetInstances(TVfhNativeDeviceItem::StaticClassInfo())) {
            TVfcMetadataAttribute* name = nullptr;
            if (!Pane->Client().Catalogue().GetMetadata(o)->TryGetAttributeByName("Name", name)) continue;
            const std::string text = name->Read(o).ToText(vfcTextDisplay);
            if (text.find_first_of("\xD0\xD1") != std::string::npos) names.emplace_back(o, text);
        }
        ASSERT_FALSE(names.empty()) << "a new panel without Cyrillic names";
        SetCodePage(2);
        std::vector<TVfcMetadataValidationMessage> added;
        for (const auto& m : Pane->ValidationMessages())
            if (!before.count({m.Instance, m.Attribute})) added.push_back(m);
        ASSERT_EQ(added.size(), 1u) << "one message, not one for each name";
        EXPECT_EQ(added[0].Instance, Pane->Device());
        ASSERT_NE(added[0].Attribute, nullptr);
        EXPECT_EQ(added[0].Attribute->Name(), "CodePage");
        EXPECT_NE(added[0].Text.find("кодовой странице прибора (1252)"), std::string::npos) << added[0].Text;
        std::size_t named = 0;
        for (const auto& [item, name] : names) {
            TVfcMetadataAttribute* attribute = nullptr;
            Pane->Client().Catalogue().GetMetadata(item)->TryGetAttributeByName("Name", attribute);
            EXPECT_EQ(attribute->Read(item).ToText(vfcTextDisplay), name) << "a name changed by the choice";
            if (added[0].Text.find("\"" + name + "\"") != std::string::npos) ++named;
        }
        std::printf("choosing 1252 says: %s\n", added[0].Text.c_str());
        // The special users' captions are not typed and are written as no
        // name: only what the technician can rename is named.
        EXPECT_GE(named, 2u) << added[0].Text;
        for (const auto& [item, name] : names) {
            if (name.rfind("Выход ", 0) == 0 || name.rfind("Зона ", 0) == 0) {
                EXPECT_NE(added[0].Text.find("\"" + name + "\""), std::string::npos) << name;
            }
        }
        EXPECT_EQ(PagedThrough().count({added[0].Instance, added[0].Attribute}), 1u)
            << "the message the strip never shows";

        // Back on the Cyrillic page the names pass again.
        SetCodePage(1);
        EXPECT_EQ(Pane->ValidationMessages().size(), before.size());
        VfcInTransaction(Server, [&] { Pane.reset(); });
    }
    EXPECT_EQ(withCodePage, 3u) << "the three radio families keep their names in a code page";
}

} // namespace
} // namespace Vek::Testing
