/*
 * Opens the two per-user INI files and moves single values in and out of them. The read functions
 * take the stored value as text, trim it and parse it as a decimal number, writing to the output
 * only on success, so a caller can preset its default. The write functions store one value, flush
 * it at once and turn a failed status into an OS error that names the key and the file.
 */
#include "Frameworks/PresentationRendering/Qt/Settings.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <QSettings>

#include <cerrno>

namespace Vek {

namespace {

// The explicit length matters, since a string_view need not end in a zero byte.
QString Key(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

} // namespace

std::unique_ptr<QSettings> VprProgramSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Halvex"),
                                       QStringLiteral("Delmaro"));
}

std::unique_ptr<QSettings> VprFrameworkSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Halvex"),
                                       QStringLiteral("Vek"));
}

bool VprReadDword(const QSettings& settings, std::string_view name, std::uint32_t& value)
{
    const QVariant stored = settings.value(Key(name));
    if (!stored.isValid()) return false;
    bool ok = false;
    // Parsed in 64 bits so that the range test can see an excess: 4294967296 is refused instead of
    // wrapping to 0.
    const qulonglong number = stored.toString().trimmed().toULongLong(&ok);
    if (!ok || number > 0xFFFFFFFFull) return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

bool VprReadInteger(const QSettings& settings, std::string_view name, std::int32_t& value)
{
    const QVariant stored = settings.value(Key(name));
    if (!stored.isValid()) return false;
    bool ok = false;
    const int number = stored.toString().trimmed().toInt(&ok);
    if (!ok) return false;
    value = number;
    return true;
}

void VprWriteDwordChecked(QSettings& settings, std::string_view name, std::uint32_t value)
{
    settings.setValue(Key(name), static_cast<qulonglong>(value));
    // setValue alone only changes the settings in memory; after sync the status tells whether the
    // file took them.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        RaiseOSError(settings.status() == QSettings::AccessError ? EACCES : EIO,
                     "writing the setting " + std::string(name) + " to " + settings.fileName().toStdString());
}

void VprWriteTextChecked(QSettings& settings, std::string_view name, const std::string& value)
{
    settings.setValue(Key(name), QString::fromStdString(value));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        RaiseOSError(settings.status() == QSettings::AccessError ? EACCES : EIO,
                     "writing the setting " + std::string(name) + " to " + settings.fileName().toStdString());
}

} // namespace Vek
