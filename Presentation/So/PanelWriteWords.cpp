/*
 * Turns records into Russian phrases by their numbers. Numbers sorts its own copy, gathers
 * neighbours into spans, quotes names and joins the pieces through Listed; Runs finds spans in a
 * list the caller has sorted and returns positions, not text. The functions share no state.
 */
#include "Presentation/So/PanelWriteWords.h"

#include <algorithm>

namespace Vek::VfhSoWriteQuestion {

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // Only spaces go, tabs stay; past the check above a last non-space exists, so at least one
    // character remains.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Quoted(const std::string& text) { return "«" + text + "»"; }

std::string Capitalized(std::string text)
{
    if (text.size() < 2) return text;
    // Works on the two UTF-8 bytes of a Cyrillic letter: "п" D0 BF becomes D0 9F, "р" D1 80
    // becomes D0 A0. Latin letters, capitals and "ё" (D1 91) pass unchanged.
    const auto lead = std::uint8_t(text[0]), next = std::uint8_t(text[1]);
    if (lead == 0xD0 && next >= 0xB0 && next <= 0xBF) text[1] = char(next - 0x20); // а..п
    else if (lead == 0xD1 && next >= 0x80 && next <= 0x8F) text.replace(0, 2, {char(0xD0), char(next + 0x20)}); // р..я
    return text;
}

std::string Listed(const std::vector<std::string>& items, const char* separator)
{
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

std::vector<std::pair<std::size_t, std::size_t>> Runs(const std::vector<std::uint32_t>& numbers)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && (numbers[j + 1] == numbers[j] || numbers[j + 1] == numbers[j] + 1)) ++j;
        // Compares values, not positions: 5, 5, 6 is no run, while 5, 5, 6, 7 gives positions 0 to
        // 3.
        if (numbers[j] >= numbers[i] + 2) runs.emplace_back(i, j);
        i = j + 1;
    }
    return runs;
}

std::string Numbers(std::vector<TNumbered> records)
{
    std::sort(records.begin(), records.end(), [](const TNumbered& a, const TNumbered& b) { return a.Number < b.Number; });
    // A record with words after it, or moved, is said alone.
    auto alone = [](const TNumbered& r) { return !r.After.empty() || r.Panel != 0; };
    std::vector<std::string> items;
    for (std::size_t i = 0; i < records.size();) {
        std::size_t j = i;
        while (j + 1 < records.size() && records[j + 1].Number == records[j].Number + 1 && !alone(records[j]) &&
               !alone(records[j + 1]))
            ++j;
        // Each step in a span is exactly one, so positions suffice: 3, 4 stay apart, 3, 4, 5
        // become "3–5".
        if (j >= i + 2) {
            items.push_back(std::to_string(records[i].Number) + "–" + std::to_string(records[j].Number));
        } else {
            for (std::size_t k = i; k <= j; ++k) {
                const TNumbered& r = records[k];
                const std::string number = r.Panel != 0
                                               ? std::to_string(r.Panel) + " (теперь " + std::to_string(r.Number) + ")"
                                               : std::to_string(r.Number);
                items.push_back(number + (r.Name.empty() ? "" : NoBreakSpace + Quoted(r.Name)) + r.After);
            }
        }
        i = j + 1;
    }
    return Listed(items);
}

} // namespace Vek::VfhSoWriteQuestion
