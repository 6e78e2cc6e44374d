/*
 * Turns the options of a one-line attribute declaration into the matching kind of metadata
 * attribute. MakeFieldAttribute picks the factory from the member's shape, trying object pointer,
 * captioned ordinal, plain Boolean and then the general case. FinishAttribute then applies the
 * caption and the editor; calculated attributes, built in the header, end in it too.
 */
#include "Frameworks/Core/Metadata/Attributes.h"

namespace Vek::Detail {

TVfcMetadataAttribute* FinishAttribute(TVfcMetadataClass& metaClass, TVfcMetadataAttribute* attribute,
                                       std::string caption, const TVfcAttributeOptions& options)
{
    // An attribute takes a shared editor or a per-instance editor callback, not both.
    VFC_ASSERT(!(options.Editor && options.EditorEvent));
    // An object attribute without a caption of its own keeps its target's.
    if (!caption.empty()) attribute->Caption = std::move(caption);
    if (options.Editor) TVfcMetadataAttributeEditorStatic::Create(*attribute, metaClass, options.Editor);
    if (options.EditorEvent) TVfcMetadataAttributeEditor::Create(*attribute, metaClass, options.EditorEvent);
    return attribute;
}

TVfcMetadataAttribute* MakeFieldAttribute(TVfcMetadataClass& metaClass, std::string&& name, std::string&& caption,
                                          TVfcAttributeOptions&& options,
                                          std::unique_ptr<TVfcMetadataAttributeAccessor> accessor,
                                          const TVfcFieldShape& shape)
{
    TVfcMetadataAttribute* a = nullptr;
    // Captions only make sense over an ordinal member.
    VFC_ASSERT(shape.Ordinal || options.Captions.empty());
    // Tested first because an instance pointer has no natural data accessor for the general branch
    // to fall back on.
    if (shape.ObjectClass) {
        a = TVfcMetadataObjectAttribute::Create(metaClass, std::move(name), std::move(accessor), *shape.ObjectClass,
                                                options.Reference, options.Flags, std::move(options.Visualizer));
    } else if (shape.Ordinal && !options.Captions.empty()) {
        // The enumeration factories below are passed neither a visualizer nor a data accessor, so
        // either option would be lost without notice.
        VFC_ASSERT(!options.Visualizer && !options.Data);
        // An explicit editor replaces the lookup of the captions.
        const std::uint32_t flags =
            options.Flags | (options.Editor || options.EditorEvent ? std::uint32_t(vfcAttrNoDefaultEditor) : 0u);
        if (shape.Boolean) {
            // The first caption stands for false and the second for true.
            VFC_ASSERT(options.Captions.size() == 2);
            a = TVfcMetadataAttribute::CreateBooleanEnumeration(metaClass, std::move(name), std::move(accessor),
                                                                options.Captions[0], options.Captions[1], flags);
        } else {
            // The upper bound is inclusive: Low 3 with four captions gives 3 + 4 - 1 = 6. It is
            // worked out in its own statement because the call below moves the captions away, and
            // the order in which arguments are evaluated is not fixed.
            const auto high = options.Low + static_cast<std::int32_t>(options.Captions.size()) - 1;
            a = TVfcMetadataAttribute::CreateEnumeration(metaClass, std::move(name), std::move(accessor), shape.Size,
                                                         options.Low, high, std::move(options.Captions), flags);
        }
    } else if (shape.Boolean && !options.Editor && !options.EditorEvent && !options.Visualizer && !options.Data) {
        // Reached only by a bool with no captions, editor, visualizer or data accessor; a bool
        // with one of the last three goes to the general branch, which can carry them.
        a = TVfcMetadataAttribute::CreateBoolean(metaClass, std::move(name), std::move(accessor), options.Flags);
    } else {
        // A named data accessor wins over the member type's own; the field accessor may refuse one
        // it cannot work with.
        const TVfcDataAccessor* data = options.Data ? options.Data : shape.Natural;
        a = TVfcMetadataAttribute::Create(metaClass, std::move(name), std::move(accessor), data, options.Flags,
                                          std::move(options.Visualizer));
    }
    // The captions or visualizer may have been moved out of the options by now, but
    // FinishAttribute reads just the two editor options, which are still intact.
    return FinishAttribute(metaClass, a, std::move(caption), options);
}

} // namespace Vek::Detail
