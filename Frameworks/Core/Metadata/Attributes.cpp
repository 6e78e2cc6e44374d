#include "Frameworks/Core/Metadata/Attributes.h"

namespace Vek::Detail {

TVfcMetadataAttribute* FinishAttribute(TVfcMetadataClass& metaClass, TVfcMetadataAttribute* attribute,
                                       std::string caption, const TVfcAttributeOptions& options)
{
    VFC_ASSERT(!(options.Editor && options.EditorEvent));
    // An object attribute without a caption of its own keeps its target's.
    if (!caption.empty()) attribute->Caption = std::move(caption);
    if (options.Editor) TVfcMetadataAttributeEditorStatic::Create(*attribute, metaClass, options.Editor);
    if (options.EditorEvent) TVfcMetadataAttributeEditor::Create(*attribute, metaClass, options.EditorEvent);
    return attribute;
}

} // namespace Vek::Detail
