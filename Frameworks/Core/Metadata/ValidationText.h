#pragma once
// How a failing value is told to the user: the object named as its list
// shows it (never an internal path), the attribute, the value, the message,
// and for a value out of bounds the values its editor allows.
#include <string>

namespace Vek {

class TObject;
class TVfcEditor;
class TVfcMetadataCatalogue;
struct TVfcMetadataValidationMessage;

// The object as its list shows it. An object known by a number of its own
// (an account: the class "Аккаунт" with the attribute "Аккаунт") is the
// class caption and that number as the attribute shows it; an object with a
// name of its own (its "Name", else its text: "Польз. 62", "GSM номер 1") is
// that name; a bare code ("1A") follows
// its class caption; an object with no text of its own is its class caption.
std::string VfcValidationObjectName(const TVfcMetadataCatalogue& catalogue, TObject* instance);

// "от 1 до 16" (several intervals joined by ", ", hexadecimal where the
// editor shows hexadecimal), or empty when the editor sets no bounds it can
// tell.
std::string VfcEditorAllowedText(const TVfcEditor* editor);

// The message as a field says it where it fails (a red value's tooltip) and
// as the validation line ends: an out-of-bounds message with the values the
// attribute's editor for the instance allows ("Значение поля выходит за
// границы, допустимо от 1 до 16"); any other message as it is.
std::string VfcValidationReason(TObject* client, const TVfcMetadataValidationMessage& message);

// "<object>, <attribute>: <value> — <message>" ("<object>, <attribute>:
// <message>" without a value), the allowed values added to an out-of-bounds
// message ("...: 20 — Значение поля выходит за границы, допустимо от 1 до
// 16"). shownValue is the value as the user may see it (empty for none, dots
// for a hidden one); fieldCaption names the field as the form that shows it
// names it, where that differs from the attribute's own caption (empty: the
// attribute's).
std::string VfcValidationLine(TObject* client, const TVfcMetadataValidationMessage& message,
                              const std::string& shownValue, const std::string& fieldCaption = {});

} // namespace Vek
