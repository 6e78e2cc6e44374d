#pragma once
// Reading a question's text as the technician does: which users a sentence
// of it names.
#include <cstdint>
#include <string>
#include <vector>

namespace Vek::Testing {

// The numbers of the users listed after `intro` up to the end of its line
// ("… пустыми: 1 «Хозорган 1», 61 «Админ.».\n" gives 1 and 61, "10–12"
// gives 10, 11 and 12); none where the message has no such sentence.
inline std::vector<std::int32_t> ListedUsers(const std::string& message, const std::string& intro)
{
    std::vector<std::int32_t> ids;
    std::size_t at = message.find(intro);
    if (at == std::string::npos) return ids;
    at += intro.size();
    std::size_t end = message.find('\n', at);
    if (end == std::string::npos) end = message.size();
    for (std::size_t next = at; next < end;) {
        std::size_t digits = 0;
        const std::int32_t first = std::stoi(message.substr(next), &digits);
        ids.push_back(first);
        // A run "10–40" names every user from its first to its last.
        const std::string dash = "–";
        if (message.compare(next + digits, dash.size(), dash) == 0)
            for (std::int32_t id = first + 1, last = std::stoi(message.substr(next + digits + dash.size())); id <= last; ++id)
                ids.push_back(id);
        next = message.find(", ", next);
        next = next == std::string::npos || next > end ? end : next + 2;
    }
    return ids;
}

} // namespace Vek::Testing
