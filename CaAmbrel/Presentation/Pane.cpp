/*
 * Ties the shared panel controller, forms and pane to the Ambrel panel. The tables at the top say
 * which folders the navigation shows, which kinds stay hidden and which forms open, and the
 * controller hands them out through Kinds. The rest stores the form layouts and list views through
 * a storage client, binds the image generator, parser and connection jobs to the pane, and
 * registers model, IO and pane with the program.
 */
#include "CaAmbrel/Presentation/Pane.h"

#include "CaAmbrel/IO.h"
#include "Native/Ambrel/Presentation/So/Pages.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelLayouts.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"

namespace Vek {

namespace {

// The window adds no ordinary user: only the panel's image (a read, a file)
// brings them, with the codes the panel holds and never gives out.
constexpr const char* kUsersRefusal =
    "Обычных пользователей (1–16) здесь не добавляют: они приходят из прибора при чтении настроек "
    "(«Вычитать») или из файла конфигурации, а в новой конфигурации их нет.";

// The first number in a row is the folder kind, which is also its bit in NodeMask: kind 13 is
// 0x2000. These kinds and those in kHidden together make up exactly the bits of NodeMask, so a new
// kind has to be added in both places. The seven module kinds, 3 to 8 and 10, share one list view
// and differ by class.
const TVfhSoCaPanelFolder kFolders[] = {
    {3, vfhAmbrelViewModules, VfhClassOf<TVfhAmbrelExpansionLormand>(), false},
    {4, vfhAmbrelViewModules, VfhClassOf<TVfhAmbrelExpansionIstrin>(), false},
    {5, vfhAmbrelViewModules, VfhClassOf<TVfhAmbrelExpansionPardel>(), false},
    {6, vfhAmbrelViewModules, VfhClassOf<TVfhAmbrelExpansionMirvane>(), false},
    {7, vfhAmbrelViewModules, VfhClassOf<TVfhAmbrelExpansionJorral>(), false},
    {8, vfhAmbrelViewModules, VfhClassOf<TVfhAmbrelExpansionKalvet>(), false},
    {10, vfhAmbrelViewModules, VfhClassOf<TVfhAmbrelExpansionNorvath>(), false},
    {11, vfhAmbrelViewGroups, VfhClassOf<TVfhAmbrelGroup>(), true},
    {12, vfhAmbrelViewZones, VfhClassOf<TVfhAmbrelZone>(), true},
    {13, vfhAmbrelViewOutputs, VfhClassOf<TVfhAmbrelOutput>(), false},
    {14, vfhAmbrelViewUsers, VfhClassOf<TVfhAmbrelUser>(), false, 0, kUsersRefusal},
    {21, vfhAmbrelViewSensors, VfhClassOf<TVfhAmbrelSensor>(), false},
    {22, vfhAmbrelViewRemoteControls, VfhClassOf<TVfhAmbrelRemoteControl>(), false},
};

// Kinds 15 and 18 have no list row because FormById opens a form for each; kind 2 has neither a
// row nor a form there.
constexpr std::uint8_t kHidden[] = {2, 15, 18};

TVpsForm* FormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    if (kind == TVfhSoCaAmbrelController::SettingsKind) return new TVfhAmbrelSoFormSettings(manager, mode, panel);
    if (kind == TVfhSoCaAmbrelController::PhoneNumbersKind)
        return new TVfhAmbrelSoFormPhoneNumbers(manager, mode, panel);
    // Any other kind has no form of its own here, so the caller must be ready for null.
    return nullptr;
}

// Defined after the two tables it refers to, because objects in one source file are initialised
// from top to bottom.
const TVfhSoCaPanelKinds kKinds{
    .NodeMask = TVfhSoCaAmbrelController::NodeMask,
    .SettingsKind = TVfhSoCaAmbrelController::SettingsKind,
    .Folders = kFolders,
    .HiddenKinds = kHidden,
    .FormFor = &VfhPanelFormFor<TVfhAmbrelTraits, TVfhAmbrelSoPages>,
    .FormById = &FormById,
    .UserCodes = &VfhSoUserCodeRule<TVfhAmbrelUser>,
    .LacksModule = &VfhPanelLacksModule<TVfhAmbrelTraits>,
    .PutBackModule = &VfhPanelPutBackModule<TVfhAmbrelTraits>,
};

} // namespace

const TVfhSoCaPanelKinds& TVfhSoCaAmbrelController::Kinds() { return kKinds; }

void VfhAmbrelDefineLayouts(TVfcStorageAbstractClient& client)
{
    // All the layouts are written inside one transaction, so they belong to a single unit of work
    // on the client.
    VfcInTransaction(client, [&] {
        // In the order of the pages' registry, then each page.
        TVfhAmbrelSoForms::CreateConfigurations(client);
        TVfhAmbrelSoFormSettings::CreateConfigurations(client);
        TVfhAmbrelSoFormGroup::DefineConfigurations(client);
        TVfhAmbrelSoFormOutput::DefineConfigurations(client);
        TVfhAmbrelSoFormPhoneNumbers::DefineConfigurations(client);
        TVfhAmbrelSoFormRemoteControl::DefineConfigurations(client);
        TVfhAmbrelSoFormUser::DefineConfigurations(client);
        TVfhAmbrelSoFormZone::CreateConfigurations(client);
        TVfhAmbrelSoFormIstrin::DefineConfigurations(client);
        // Only the first view id is passed; the enum in Controller.h runs on from it without gaps,
        // 19800 to 19806.
        VfhPanelStoreUnitListViews<TVfhAmbrelTraits>(client, vfhAmbrelViewModules);
    });
}

// The pane data declares its own image size, so a change to the layout that misses it stops the
// build.
static_assert(TVfhSoCaAmbrelPaneData::ImageSize == VfhAmbrelImage::ImageSize);
// Covers the whole users region, 21 records from byte 152. Offset and size come from Map, so the
// range follows the layout.
const TVfhSoCaImageRange TVfhSoCaAmbrelPaneData::RemoteBlank{VfhAmbrelImage::Map.Users.Offset,
                                                             VfhAmbrelImage::Map.Users.Size()};

const TVfhSoCaPanelIO<TVfhAmbrel> TVfhSoCaAmbrelPaneData::IO =
    VfhSoCaPanelIO<TVfhAmbrel, TVfhCaAmbrelIOMemorymapGenerator, TVfhCaAmbrelIOMemorymapParser,
                   TVfhCaAmbrelIOJobConnection, TVfhCaAmbrelIOJobSetSettings>();

TVfhSoCaAmbrelPane::TVfhSoCaAmbrelPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaPanelPaneT(application, channel)
{
}

// The model and IO come before the pane that uses them; RegisterAmbrelIO also registers the
// resource that FactoryImage looks up.
void RegisterAmbrelPane()
{
    RegisterAmbrelModel();
    RegisterAmbrelIO();
    VfhRegisterDevicePane<TVfhSoCaAmbrelPane>(2, TVfhAmbrelTraits::PanelTypeId, vfhPaneKindPanel);
}



} // namespace Vek
