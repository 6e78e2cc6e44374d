/*
 * Keeps settings in process-wide maps in place of a real store. Every key that Open makes reads
 * and writes the same maps, so values outlive the key and pass from one test to the next unless
 * cleared. Tests can seed or inspect them through the returned references.
 */
#pragma once
// The per-user values in memory for the panes' tests, counting the writes of
// the remembered folder: install Open with VfhSetSettingsOpener.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Presentation/So/Settings.h"

namespace Vek::Testing {

struct TMemorySettings {
    static std::map<std::string, std::uint32_t>& Values()
    {
        static std::map<std::string, std::uint32_t> values;
        return values;
    }
    static std::map<std::string, std::string>& Texts()
    {
        static std::map<std::string, std::string> texts;
        return texts;
    }
    static int& Writes()
    {
        static int writes = 0;
        return writes;
    }
    class TKey : public TVfhSettingsKey {
    public:
        bool ReadInteger(std::string_view name, std::uint32_t& value) override
        {
            auto found = Values().find(std::string(name));
            // A missing name returns false and leaves the caller's value as it was.
            if (found == Values().end()) return false;
            value = found->second;
            return true;
        }
        void WriteIntegerChecked(std::string_view name, std::uint32_t value) override
        {
            // Counts each write, even one that stores the same number again; other names are not
            // counted.
            if (name == "FolderTreeIndex") ++Writes();
            Values()[std::string(name)] = value;
        }
        bool ReadText(std::string_view name, std::string& value) override
        {
            auto found = Texts().find(std::string(name));
            if (found == Texts().end()) return false;
            value = found->second;
            return true;
        }
        void WriteTextChecked(std::string_view name, const std::string& value) override
        {
            Texts()[std::string(name)] = value;
        }
    };
    // The argument is ignored, so both kinds of opening give a writable key.
    static std::unique_ptr<TVfhSettingsKey> Open(bool) { return std::make_unique<TKey>(); }
};

} // namespace Vek::Testing
