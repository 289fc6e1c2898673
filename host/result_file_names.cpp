/*
 * Checks instance names for clashing result files by entering each file stem, in lower case, into
 * a map.
 */
#include "result_file_names.hpp"

#include <map>

#include "netlist.hpp"
#include "utf8_text.hpp"

namespace korvi_host {

void refuse_colliding_stems(const std::vector<named_line>& instances) {
    std::map<std::string, const named_line*> seen;
    for (const named_line& instance : instances) {
        std::string key = file_stem(instance.name);
        // Only A to Z are folded, and only in the key, so the stems Out1 and OUT1 both become out1
        // while the message keeps the original case.
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // emplace keeps the first holder of a key, so the message can name it. The stored pointers
        // stay valid because instances is not changed here.
        auto [found, inserted] = seen.emplace(key, &instance);
        if (!inserted)
            throw netlist_error(instance.line, escaped_utf8(instance.name) + ": its result files would be named " +
                                                   file_stem(instance.name) + "..., as those of " +
                                                   escaped_utf8(found->second->name) + " (line " +
                                                   std::to_string(found->second->line) + "); rename one of them");
    }
}

}  // namespace korvi_host
