/*
 * Builds the settings form without stored layout ids: a constant table of lines becomes the
 * columns of one card grid, and the panel is added as its only row. The constructor hands the
 * explorer bar to the form and the card to a bar item, so FCard merely points at a card owned
 * elsewhere. ReleaseContent drops that pointer when the content goes.
 */
#include "Native/Cordane/Presentation/So/Forms/Settings.h"

#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// One line of the card: either a property of the panel, given by a path, or a section heading,
// given by a caption alone.
struct TLine {
    // Position in the card, set explicitly, so a number left out of the table leaves a gap: 15 is
    // followed by 17.
    std::int32_t Row;
    const char* Path; // nil: a section heading
    // nil: an empty caption is passed on, as for most property lines.
    const char* Caption;
};

// Rows 16, 29 and 39 stay free.
constexpr TLine Lines[] = {
    {0, "$.[Account]", VfhAccountLineCaption},
    {1, "$.[FullExitTimeout]", nullptr},
    {2, "$.[FastExitAllowed]", nullptr},
    {3, "$.[SystemEventCounterEnabled]", nullptr},
    {4, "$.[ButtonPanicEnabled]", nullptr},
    {5, "$.[ButtonFireEnabled]", nullptr},
    {6, "$.[RestoreEventsOnAlarmCancelEnabled]", nullptr},
    {7, "$.[InputTerminalResistanceType]", nullptr},
    {8, "$.[ArmConfirmationType]", nullptr},
    {9, "$.[TestAlarmConfirmationType]", nullptr},
    {10, "$.[InputSensivity]", nullptr},
    {11, "$.[CardReaderEnabled]", nullptr},
    {12, "$.[BellControl]", nullptr},
    {13, "$.[RearmAfterRemoteControlDisarm]", nullptr},
    {14, "$.[NearAlarmEventEnabled]", nullptr},
    {15, "$.[AllowUserCodeChange]", nullptr},
    {17, "$.[SmsEnabled]", nullptr},
    {18, "$.[SmsDisarmProtected]", nullptr},
    {19, "$.[SmsLanguage]", nullptr},
    {20, "$.[SmsUsersCode]", nullptr},
    {21, "$.[TestAlarmTimeout]", nullptr},
    {22, "$.[Ac220LossTimeout]", nullptr},
    {23, "$.[KeyboardAlarmSoundDuration]", nullptr},
    {24, "$.[SensorTroublesSendDelay]", nullptr},
    {25, nullptr, "Счетчики событий"},
    {26, "$.[EventOverflowCounter]", nullptr},
    {27, "$.[SystemEventCounterResetTime]", nullptr},
    {28, "$.[AlarmEventCounterResetTime]", nullptr},
    {30, nullptr, "Доставка извещений: Настройки GSM"},
    {31, "$.[TestPeriodGsm]", nullptr},
    {32, nullptr, "Доставка тревожных извещений: Настройки GSM"},
    {33, "$.[EventsDelivery].[AlarmEventStartedWithSms]", nullptr},
    {34, "$.[EventsDelivery].[AlarmProtocol]", nullptr},
    {35, "$.[EventsDelivery].[AlarmEventFinishedBySms]", nullptr},
    {36, nullptr, "Доставка нетревожных извещений: Настройки GSM"},
    {37, "$.[EventsDelivery].[NonAlarmProtocol]", nullptr},
    {38, "$.[EventsDelivery].[NonAlarmEventFinishedBySms]", nullptr},
    {40, nullptr, "Настройки телефонной линии"},
    {41, "$.[Line].[Enabled]", nullptr},
    {42, "$.[Line].[TestPeriod]", nullptr},
    {43, "$.[Line].[DialType]", nullptr},
    {44, "$.[Line].[LineControl]", nullptr},
    {45, "$.[Line].[SendSerialNumber]", nullptr},
    {46, "$.[Line].[SystemEventsByGsmOnly]", nullptr},
    {47, "$.[Line].[PstnAfterGsm]", nullptr},
    {48, nullptr, "Доставка извещений: Настройки телефонной линии"},
    {49, "$.[Line].[AlarmProtocol]", nullptr},
    {50, "$.[Line].[NonAlarmProtocol]", nullptr},
};

} // namespace

TVfhCordaneSoFormSettings::TVfhCordaneSoFormSettings(TVpsFormManager& manager, std::uint8_t mode, TObject* device)
    : TVpsForm(manager, device, mode)
{
    VfhSetDeleteToolHidden(*this, true);
    TVpsApplication& application = *Application();
    auto owned = std::make_unique<TVpsExplorerBar>(application, 0);
    TVpsExplorerBar* bar = owned.get();
    SetContent(std::move(owned));

    auto card = std::make_unique<TVpsGridCustom>(application, mode == ModeView ? TVpsGrid::ReadOnly : 0,
                                                 TVfhCordane::StaticClassInfo(), TVfpGrid::Card);
    for (const TLine& line : Lines)
        TVpsGridColumnCustom::Create(*card, line.Path ? line.Path : "", line.Row, 0,
                                     {.Caption = line.Caption ? line.Caption : ""});
    card->SetManualRows(nullptr);
    // Without an instance the card keeps its lines but gets no row.
    if (Instance()) card->Rows()->Add(Instance());
    // Saved before the card is moved into the bar item below; the form does not own it through
    // this pointer.
    FCard = card.get();
    TVpsExplorerBarItem::CreateForClass(*bar, "Общие", TVfhCordane::StaticClassInfo())->SetChild(std::move(card));
}

void TVfhCordaneSoFormSettings::ReleaseContent()
{
    // Cleared before the base releases the content, so Card() returns null from here on and not a
    // pointer to a released grid.
    FCard = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
