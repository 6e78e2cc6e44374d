/*
 * Wraps the program's QSettings as a settings key. VfhOpenProgramSettings checks the store before
 * moving it into the key, which owns it from then on. Integers and text writes go through the Vpr
 * helpers, while text reads check the stored type here.
 */
#include "UI/Settings.h"

#include <QFileInfo>
#include <QSettings>

#include "Frameworks/PresentationRendering/Qt/Settings.h"

namespace Vek {

namespace {

class TVfhProgramSettingsKey : public TVfhSettingsKey {
public:
    explicit TVfhProgramSettingsKey(std::unique_ptr<QSettings> settings) : FSettings(std::move(settings)) {}

    bool ReadInteger(std::string_view name, std::uint32_t& value) override
    {
        return VprReadDword(*FSettings, name, value);
    }
    void WriteIntegerChecked(std::string_view name, std::uint32_t value) override
    {
        VprWriteDwordChecked(*FSettings, name, value);
    }
    bool ReadText(std::string_view name, std::string& value) override
    {
        const QVariant stored = FSettings->value(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        // An absent name gives an invalid QVariant, and an INI value with unquoted commas gives a
        // list: both leave value unchanged.
        if (!stored.isValid() || stored.typeId() != QMetaType::QString) return false;
        value = stored.toString().toStdString();
        return true;
    }
    void WriteTextChecked(std::string_view name, const std::string& value) override
    {
        VprWriteTextChecked(*FSettings, name, value);
    }

private:
    std::unique_ptr<QSettings> FSettings;
};

} // namespace

std::unique_ptr<TVfhSettingsKey> VfhOpenProgramSettings(bool create)
{
    auto settings = VprProgramSettings();
    // Writing accepts a file that does not exist yet, but reading needs one, so a read before the
    // first save gets nullptr.
    if (create ? !settings->isWritable() : !QFileInfo::exists(settings->fileName())) return nullptr;
    if (settings->status() != QSettings::NoError) return nullptr;
    return std::make_unique<TVfhProgramSettingsKey>(std::move(settings));
}

} // namespace Vek
