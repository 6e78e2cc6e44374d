/*
 * Keeps a text band on screen in step with its model and sends clicks on it back as events. Init
 * and ModelChanged both end in UpdateControl, which rewrites the whole look from the model: text,
 * visibility, clickability, icon and colours. In the other direction, the control's click callback
 * leads to Clicked, which posts an event naming the model and the line. The model is the only
 * state here, so nothing has to be kept between two updates.
 */
#include "Frameworks/PresentationRendering/Renderers/StaticText.h"

#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/StaticText.h"

namespace Vek {

namespace {

constexpr int IconSizeClass = 1;   // 24 pixels

} // namespace

void VprRegisterRenderers()
{
    TVprApplication::RegisterRenderer(TVfpStaticText::StaticClassInfo(), &VprMakeRenderer<TVprStaticTextRenderer>);
}

// Builds nothing itself: TextControl() is of use only once CreateControl has made the widget.
TVprStaticTextRenderer::TVprStaticTextRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                               TVfpControl* model)
    : TVprAbstractRenderer(application, parent, model)
{
}

TVfpStaticText* TVprStaticTextRenderer::Text() const { return static_cast<TVfpStaticText*>(Model()); }

TVprStaticText* TVprStaticTextRenderer::TextControl() const { return static_cast<TVprStaticText*>(Control()); }

// Null means "not one of the three kinds", and UpdateControl relies on that to choose the custom
// look. A new kind must be added to ColourOf as well, or it would get an icon together with an
// invalid colour.
const char* TVprStaticTextRenderer::IconOf(std::uint8_t textType)
{
    switch (textType) {
    case TVfpStaticText::Information: return "STATICTEXT.INFORMATION";
    case TVfpStaticText::Warning: return "STATICTEXT.WARNING";
    case TVfpStaticText::Error: return "STATICTEXT.ERROR";
    default: return nullptr;
    }
}

QColor TVprStaticTextRenderer::ColourOf(std::uint8_t textType)
{
    switch (textType) {
    case TVfpStaticText::Information: return QColor(205, 221, 243);
    case TVfpStaticText::Warning: return QColor(252, 235, 162);
    case TVfpStaticText::Error: return QColor(254, 171, 171);
    default: return QColor();
    }
}

QWidget* TVprStaticTextRenderer::CreateControl()
{
    auto* control = new TVprStaticText(ParentControl());
    // The callback captures this renderer by pointer, so the control must not report a click after
    // the renderer is gone.
    control->SetOnClick([this](int line) { Clicked(line); });
    return control;
}

void TVprStaticTextRenderer::Init()
{
    TVprAbstractRenderer::Init();
    UpdateControl();
}

void TVprStaticTextRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprAbstractRenderer::ModelChanged(notification);
    UpdateControl();
}

// Takes over every property on each call instead of finding out which one changed, so it can be
// called at any time once the control exists.
void TVprStaticTextRenderer::UpdateControl()
{
    TVfpStaticText* model = Text();
    TVprStaticText* control = TextControl();
    control->SetText(QString::fromStdString(model->Text));
    // Either condition hides the band: with Hidden false and an empty Text this gives true &&
    // false, so false.
    control->setVisible(!model->Hidden && !model->Text.empty());
    control->SetClickable(!model->ReadOnly);
    const QPixmap* icon = nullptr;
    if (const char* resource = IconOf(model->TextType)) {
        icon = TVprIconsManager::Instance()->GetBitmap(IconSizeClass, resource);
        control->SetColorTop(ColourOf(model->TextType));
        // Top and bottom get the same colour for the three kinds; only a custom text can have two
        // different ones.
        control->SetColorBottom(ColourOf(model->TextType));
    } else {
        icon = model->CustomIcon ? TVprIconsManager::Instance()->GetBitmap(IconSizeClass, model->CustomIcon) : nullptr;
        control->SetColorTop(VprColor(model->CustomColorTop, Qt::white));
        control->SetColorBottom(VprColor(model->CustomColorBottom, Qt::white));
    }
    // An empty pixmap is set when there is no icon, so that one from an earlier kind does not stay
    // on the band.
    control->SetIcon(icon ? *icon : QPixmap());
}

void TVprStaticTextRenderer::Clicked(int line)
{
    // Clicks caused while the store commits are the renderer's own updates.
    if (!Application().IsIdle()) return;
    // This runs inside a Qt callback, and exceptions must not travel through Qt's event handling,
    // so they end here.
    try {
        Application().PostEvent(std::make_unique<TVfpStaticTextClickEvent>(Text(), line));
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

} // namespace Vek
