#pragma once
// Editor descriptors (unit Vek.Presentation.Editors): how a renderer lets the
// user edit a value. The server's editors create and update them; renderers
// read them and write back only a lookup's SelectedItem.
#include <cstdint>
#include <string>

#include "Frameworks/Core/Rtl/Durations.h"
#include "Frameworks/Presentation/Definitions.h"

namespace Vek {

class TVfpEditor : public TVfpObject {
    VEK_CLASS_IN(TVfpEditor, TVfpObject, "Vek.Presentation.Editors")
public:
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfpEditorLookupItem;

// The choices are the TVfpEditorLookupItem objects whose Editor is this lookup;
// the value shown and chosen is an item's Caption.
class TVfpEditorLookup : public TVfpEditor {
    VEK_CLASS_IN(TVfpEditorLookup, TVfpEditor, "Vek.Presentation.Editors")
    VFP_METADATA
public:
    // 0: the renderer sorts the items by Caption; otherwise by ascending Order.
    enum : std::uint8_t { OrderAlphabetical = 0 };

    explicit TVfpEditorLookup(std::uint8_t orderType = OrderAlphabetical) : OrderType(orderType) {}

    std::uint8_t OrderType = OrderAlphabetical;
    // Written by the renderer.
    TVfpEditorLookupItem* SelectedItem = nullptr;
};

class TVfpEditorLookupItem : public TVfpObject {
    VEK_CLASS_IN(TVfpEditorLookupItem, TVfpObject, "Vek.Presentation.Editors")
    VFP_METADATA
public:
    explicit TVfpEditorLookupItem(TVfpEditorLookup* editor = nullptr) : Editor(editor) {}

    // Goes with its lookup.
    TVfpEditorLookup* Editor = nullptr;
    std::string Caption;
    std::int32_t Order = 0;
};

// The allowed values are the union of the intervals that point here.
class TVfpEditorIntegerLine : public TVfpEditor {
    VEK_CLASS_IN(TVfpEditorIntegerLine, TVfpEditor, "Vek.Presentation.Editors")
    VFP_METADATA
public:
    enum : std::uint8_t { Decimal = 0, Hexadecimal = 1, HexadecimalDigits = 2 };

    explicit TVfpEditorIntegerLine(std::uint8_t valueType = Decimal) : ValueType(valueType) {}

    std::uint8_t ValueType = Decimal;
};

class TVfpEditorIntegerInterval : public TVfpObject {
    VEK_CLASS_IN(TVfpEditorIntegerInterval, TVfpObject, "Vek.Presentation.Editors")
    VFP_METADATA
public:
    TVfpEditorIntegerInterval() = default;
    TVfpEditorIntegerInterval(TVfpEditorIntegerLine* editor, std::int32_t start, std::int32_t finish)
        : Editor(editor), Start(start), Finish(finish)
    {
    }

    TVfpEditorIntegerLine* Editor = nullptr;
    std::int32_t Start = 0;
    // Inclusive.
    std::int32_t Finish = 0;
};

class TVfpEditorString : public TVfpEditor {
    VEK_CLASS_IN(TVfpEditorString, TVfpEditor, "Vek.Presentation.Editors")
    VFP_METADATA
public:
    enum : std::uint8_t { MayBeEmpty = 0, NotEmpty = 1 };

    explicit TVfpEditorString(std::uint8_t emptyness = MayBeEmpty) : Emptyness(emptyness) {}

    std::uint8_t Emptyness = MayBeEmpty;
};

class TVfpEditorStringExtended : public TVfpEditorString {
    VEK_CLASS_IN(TVfpEditorStringExtended, TVfpEditorString, "Vek.Presentation.Editors")
    VFP_METADATA
public:
    enum : std::uint8_t { SingleLine = 0, Password = 1, MultiLine = 2, RichText = 3 };

    TVfpEditorStringExtended() = default;
    TVfpEditorStringExtended(std::int32_t maxLength, std::uint8_t stringType, std::uint8_t emptyness)
        : TVfpEditorString(emptyness), StringType(stringType), MaxLength(maxLength)
    {
    }

    std::uint8_t StringType = SingleLine;
    std::int32_t MaxLength = 0;
};

class TVfpEditorStringMasked : public TVfpEditorString {
    VEK_CLASS_IN(TVfpEditorStringMasked, TVfpEditorString, "Vek.Presentation.Editors")
    VFP_METADATA
public:
    enum : std::uint8_t { EchoNormal = 0, EchoMasked = 1 };

    TVfpEditorStringMasked() = default;
    TVfpEditorStringMasked(std::string mask, std::uint8_t emptyness, std::uint8_t echoMode)
        : TVfpEditorString(emptyness), EchoMode(echoMode), Mask(std::move(mask))
    {
    }

    std::uint8_t EchoMode = EchoNormal;
    // A regular expression the whole text must match.
    std::string Mask;
};

// Bound types of the date-time and duration descriptors.
enum : std::uint8_t { vfpBoundNone = 0, vfpBoundExclusive = 1, vfpBoundInclusive = 2 };

class TVfpEditorDateTime : public TVfpEditor {
    VEK_CLASS_IN(TVfpEditorDateTime, TVfpEditor, "Vek.Presentation.Editors")
    VFP_METADATA
public:
    // 2 to 7 edit a number of seconds held as a fraction of a day.
    enum : std::uint8_t {
        DateAndTime = 0, DateOnly = 1, HoursMinutesSeconds = 2, HoursMinutes = 3,
        Hours = 4, MinutesSeconds = 5, Minutes = 6, Seconds = 7,
    };

    explicit TVfpEditorDateTime(std::uint8_t dateTimeType = DateAndTime) : DateTimeType(dateTimeType) {}

    std::uint8_t DateTimeType = DateAndTime;
    std::uint8_t MinBoundType = vfpBoundNone;
    double MinValue = 0;
    std::uint8_t MaxBoundType = vfpBoundNone;
    double MaxValue = 0;
};

class TVfpEditorDuration : public TVfpEditor {
    VEK_CLASS_IN(TVfpEditorDuration, TVfpEditor, "Vek.Presentation.Editors")
    VFP_METADATA
public:
    std::uint8_t MinBoundType = vfpBoundNone;
    TVfcDuration MinValue;
    std::uint8_t MaxBoundType = vfpBoundNone;
    TVfcDuration MaxValue;
};

// Descriptors whose class alone says what to edit.
#define VFP_PLAIN_EDITOR(Cls)                                          \
    class Cls : public TVfpEditor {                                    \
        VEK_CLASS_IN(Cls, TVfpEditor, "Vek.Presentation.Editors")      \
    public:                                                            \
        static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue); \
    };
VFP_PLAIN_EDITOR(TVfpEditorColor)
VFP_PLAIN_EDITOR(TVfpEditorIcon)
VFP_PLAIN_EDITOR(TVfpEditorSound)
VFP_PLAIN_EDITOR(TVfpEditorShortCut)
VFP_PLAIN_EDITOR(TVfpEditorImageList)
VFP_PLAIN_EDITOR(TVfpEditorIPAddress)
VFP_PLAIN_EDITOR(TVfpEditorButton)
VFP_PLAIN_EDITOR(TVfpEditorBoolean)
#undef VFP_PLAIN_EDITOR

} // namespace Vek
