/*
 * Checks from the outside that start-up registration took effect: an icon can be loaded by its
 * resource id, and a static text placed on a form gets its renderer.
 */
#include "Frameworks/PresentationRendering/Registration.h"

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Renderers/StaticText.h"

namespace Vek {
namespace {

class VprRegistrationTest : public Testing::RenderingFixture {};

TEST_F(VprRegistrationTest, StartUpMakesIconsLoadableByIdAndNotesRenderable)
{
    RegisterPresentationRendering();
    // The second call is deliberate: repeating the registration must do no harm.
    RegisterPresentationRendering();
    // A model icon made from a resource id carries the drawing's bytes.
    auto icon = TVfpIcon::CreateFromResource(nullptr, "Vek.Hardware.Presentation.Action.Open");
    ASSERT_FALSE(icon->Data.empty());
    EXPECT_EQ(icon->Data[0], '<');

    auto note = std::make_unique<TVfpStaticText>();
    note->Text = "Заметка";
    // Ownership moves away here; the returned pointer is the one to use afterwards.
    TVfpStaticText* stored = Add(std::move(note));
    AddForm("Окно", stored);
    TVprStaticTextRenderer* renderer = nullptr;
    // The lookup succeeds only if a renderer of this class was made for the note, which needs the
    // class pair registered.
    EXPECT_TRUE(App->InstanceMapper().TryGetTarget(stored, renderer));
}

} // namespace
} // namespace Vek
