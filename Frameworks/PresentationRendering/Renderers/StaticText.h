#pragma once
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

namespace Vek {

class TVfpStaticText;
class TVprStaticText;

// Shows a model static text: a note, warning or error band, or one in the
// model's own colours and icon; clicks on its lines go back as click events.
class TVprStaticTextRenderer : public TVprAbstractRenderer {
public:
    TVprStaticTextRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);

    TVfpStaticText* Text() const;
    TVprStaticText* TextControl() const;

    // Look of the three kinds of note: icon resource, colour.
    static const char* IconOf(std::uint8_t textType);
    static QColor ColourOf(std::uint8_t textType);

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    void UpdateControl();
    void Clicked(int line);
};

// Registers the renderers of this part of the rendering layer with the
// renderer factory. Call once at start-up.
void VprRegisterRenderers();

} // namespace Vek
