/*
 * Turns stored attribute values into the form the user sees and shown text back into stored
 * values. Visualize rewrites a container in place, and AssignDisplayValue parses the text,
 * converts it where needed and passes it to the attribute's SetValue. The base class leaves values
 * as they are; the others handle enumerations, references to instances or classes, and integers.
 * Attach must come before parsing, which depends on the attribute and accessor it sets.
 */
#include "Frameworks/Core/Metadata/Visualizers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Data/Variant.h"
#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek {

// The accessor is taken from the attribute here, once; parsing later uses its kind as the target
// of conversions.
void TVfcMetadataAttributeVisualizer::Attach(TVfcMetadataAttribute* attribute)
{
    FAttribute = attribute;
    FDataAccessor = attribute->DataAccessor();
}

// Here the shown form is the stored form, so the value goes to the attribute unconverted and the
// editor is not needed.
void TVfcMetadataAttributeVisualizer::AssignDisplayValue(TObject* client, TObject* instance,
                                                         const TVfcDataContainer& value, TVfcEditor*)
{
    FAttribute->SetValue(client, instance, value);
}

void TVfcMetadataAttributeVisualizer::Visualize(TVfcDataContainer&) {}

namespace {

// A typed-in value in its shown form is text; anything else is a programming error.
const std::string& DisplayText(const TVfcDataContainer& value, const char* message = nullptr)
{
    // Without a message of the caller's, the assertion reports the number of the kind that was
    // passed.
    if (value.Kind != vfcKindString) {
        const std::string text = message ? message : std::to_string(value.Kind);
        AssertionFailure(__FILE__, __LINE__, text.c_str());
    }
    return TVfcDataAccessorString::GetValue(value);
}

} // namespace

// ---------------------------------------------------------------------------

TVfcMetadataAttributeVisualizerEnumeration::TVfcMetadataAttributeVisualizerEnumeration(std::int32_t low,
                                                                                       std::vector<std::string> captions,
                                                                                       std::int32_t high)
    : FCaptions(std::move(captions)), FLow(low), FCount(high - low + 1)
{
    // Surplus captions are allowed and ignored, missing ones are not: low 1 and high 3 need at
    // least three. A high one below low makes an empty enumeration. The sign is checked first,
    // since a negative count would turn huge in the cast.
    VFC_ASSERT(FCount >= 0 && static_cast<std::size_t>(FCount) <= FCaptions.size());
}

void TVfcMetadataAttributeVisualizerEnumeration::Visualize(TVfcDataContainer& value)
{
    if (value.IsEmpty()) return;
    // Subtracted in 64 bits so that extreme values cannot overflow. With low 1, a stored 3 gives
    // index 2, the third caption.
    const std::int64_t i = static_cast<std::int64_t>(value.ToInteger()) - FLow;
    if (i < 0 || i >= FCount) {
        // A number outside the captions is shown as its own text instead of failing, so an
        // unexpected stored value can still be displayed.
        value = TVfcDataAccessorString::FromValue(value.ToText(vfcTextDisplay));
        return;
    }
    value = TVfcDataAccessorString::FromValue(FCaptions[static_cast<std::size_t>(i)]);
}

void TVfcMetadataAttributeVisualizerEnumeration::AssignDisplayValue(TObject* client, TObject* instance,
                                                                    const TVfcDataContainer& value, TVfcEditor*)
{
    const std::string& text = DisplayText(value, "Assertion failure");
    // Goes through the captions in use only; where two match, the lower value is stored.
    for (std::int32_t i = 0; i < FCount; ++i)
        if (VfcSameText(FCaptions[static_cast<std::size_t>(i)], text)) {
            // The reverse of Visualize: index 2 with low 1 gives 3. It is built as a 64-bit number
            // and then brought to the attribute's own kind, which SetValue is given.
            TVfcDataContainer stored = TVfcDataAccessorOrdinal64S::FromValue(static_cast<std::int64_t>(i) + FLow);
            VFC_ASSERT(stored.Convert(FDataAccessor->GetKind()) == vfcConverted);
            FAttribute->SetValue(client, instance, stored);
            return;
        }
    // Text that matches no caption is treated as a programming error, not as a user's mistake.
    AssertionFailure(__FILE__, __LINE__, text.c_str());
}

// ---------------------------------------------------------------------------

void TVfcMetadataAttributeVisualizerPointer::Visualize(TVfcDataContainer& value)
{
    // Read before the container is overwritten with text. A nil reference is shown as FNilText and
    // never reaches GetPointerText.
    const bool isNil = value.IsNil();
    value = TVfcDataAccessorString::FromValue(isNil ? FNilText : GetPointerText(value));
}

void TVfcMetadataAttributeVisualizerPointer::AssignDisplayValue(TObject* client, TObject* instance,
                                                                const TVfcDataContainer& value, TVfcEditor* editor)
{
    const std::string& text = DisplayText(value);
    VFC_ASSERT_MSG(editor, "nil");
    // Text alone does not identify an object, so the reference has to come from a lookup editor.
    // Another kind of editor is a programming error, reported with its class name.
    auto* lookup = dynamic_cast<TVfcEditorLookup*>(editor);
    if (!lookup) AssertionFailure(__FILE__, __LINE__, editor->ClassName());
    // Starts as the attribute's empty value and is handed to the lookup to be filled. SetValue is
    // reached only if the parse succeeds.
    TVfcDataContainer stored = FAttribute->EmptyValue();
    if (!lookup->ParseDisplayValue(value, FDataAccessor, stored)) AssertionFailure(__FILE__, __LINE__, text.c_str());
    FAttribute->SetValue(client, instance, stored);
}

std::string TVfcMetadataAttributeVisualizerInstance::GetPointerText(const TVfcDataContainer& reference)
{
    TObject* instance = TVfcDataAccessorInstance::GetValue(reference);
    return instance ? instance->ToString() : std::string();
}

std::string TVfcMetadataAttributeVisualizerInstanceClass::GetPointerText(const TVfcDataContainer& reference)
{
    const ClassInfo* cls = TVfcDataAccessorInstanceClass::GetValue(reference);
    if (!cls) return {};
    // The user sees the caption from the catalogue; a class the catalogue does not know is shown
    // by its own name.
    TVfcMetadataClass* metaClass = FAttribute->DeclaringClass().Catalogue().FindMetadataByInstanceClass(cls);
    return metaClass ? metaClass->Caption : cls->Name();
}

// ---------------------------------------------------------------------------

namespace {

// Two hexadecimal digits per byte of the kind; 64-bit kinds, like those not listed, get the full
// 16.
unsigned KindDigits(std::uint8_t kind) noexcept
{
    switch (kind) {
    case vfcKindOrdinal8U:
    case vfcKindOrdinal8S: return 2;
    case vfcKindOrdinal16U:
    case vfcKindOrdinal16S: return 4;
    case vfcKindOrdinal32U:
    case vfcKindOrdinal32S: return 8;
    default: return 16;
    }
}

bool IsUnsignedKind(std::uint8_t kind) noexcept
{
    return kind == vfcKindOrdinal8U || kind == vfcKindOrdinal16U || kind == vfcKindOrdinal32U ||
           kind == vfcKindOrdinal64U;
}

} // namespace

void TVfcMetadataAttributeVisualizerInteger::Visualize(TVfcDataContainer& value)
{
    if (value.IsEmpty()) return;
    // A container that does not hold its value as a 64-bit number is left as it is.
    const auto* raw = std::get_if<std::uint64_t>(&value.Value);
    if (!raw) return;
    const std::uint8_t kind = value.Kind;
    char buffer[32];
    if (FHexadecimal) {
        const unsigned digits = KindDigits(kind);
        // Cuts the value to the width of its kind, so a negative narrow number shows no extra
        // leading F digits. For a 16-bit kind the mask is FFFF, and FFFFFFFFFFFFFFFE becomes FFFE.
        // Sixteen digits skip the mask because a shift by 64 is undefined.
        const std::uint64_t masked = digits >= 16 ? *raw : (*raw & ((std::uint64_t(1) << (digits * 4)) - 1));
        // Ten in a 16-bit kind is "A" without padding and "000A" with it.
        if (FNoPadding) std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(masked));
        else
            std::snprintf(buffer, sizeof buffer, "%0*llX", static_cast<int>(digits),
                          static_cast<unsigned long long>(masked));
    } else if (IsUnsignedKind(kind)) {
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(*raw));
    } else {
        // The same 64 bits are read as signed: all ones print as -1, where an unsigned 64-bit kind
        // would print 18446744073709551615.
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(static_cast<std::int64_t>(*raw)));
    }
    value = TVfcDataAccessorString::FromValue(buffer);
}

void TVfcMetadataAttributeVisualizerInteger::AssignDisplayValue(TObject* client, TObject* instance,
                                                                const TVfcDataContainer& value, TVfcEditor*)
{
    const std::string& text = DisplayText(value, "Assertion failure");
    const char* begin = text.c_str();
    char* end = nullptr;
    // The strto functions set errno on overflow but do not clear it, so a leftover ERANGE would
    // look like a failure of this text.
    errno = 0;
    std::int64_t number = 0;
    bool outOfRange = false;
    if (FHexadecimal) {
        const unsigned long long u = std::strtoull(begin, &end, 16);
        outOfRange = errno == ERANGE;
        number = static_cast<std::int64_t>(u);
    } else {
        number = std::strtoll(begin, &end, 10);
        outOfRange = errno == ERANGE;
    }
    // The parser must have consumed the whole text: "12a" and "12 " are refused. A leading space
    // needs its own test because strtoll skips it, and so does a minus in hexadecimal, which
    // strtoull would accept and wrap around. Form is checked before range, so a long malformed
    // text is reported as malformed.
    if (text.empty() || end != begin + text.size() || text.front() == ' ' || (FHexadecimal && text.front() == '-'))
        throw EConvertError("'" + text + "' is not a valid integer value");
    if (outOfRange) throw Exception("Значение поля выходит за границы");
    TVfcDataContainer stored = TVfcDataAccessorOrdinal64S::FromValue(number);
    // The number may fit 64 bits and still not the attribute's kind; the user gets the same
    // message. The exception comes before SetValue, so the attribute keeps its old value.
    if (stored.Convert(FDataAccessor->GetKind()) != vfcConverted) throw Exception("Значение поля выходит за границы");
    FAttribute->SetValue(client, instance, stored);
}

} // namespace Vek
