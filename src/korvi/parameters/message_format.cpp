/*
 * Expands a template in one pass from left to right, copying plain bytes and replacing
 * placeholders. Rendered arguments go straight to the output and are not scanned again, so a "$1"
 * inside an argument stays as text.
 */
#include "korvi/parameters/message_format.hpp"

namespace korvi {

std::string format_message(std::string_view template_text, std::initializer_list<message_argument> arguments) {
    return format_message(template_text, std::span<const message_argument>(arguments.begin(), arguments.size()));
}

std::string format_message(std::string_view template_text, std::span<const message_argument> arguments) {
    std::string out;
    out.reserve(template_text.size() + 16);
    const size_t count = arguments.size();
    for (size_t i = 0; i < template_text.size(); ++i) {
        const char c = template_text[i];
        // Catching a final "$" here keeps the ++i below inside the template.
        if (c != '$' || i + 1 == template_text.size()) {
            out.push_back(c);
            continue;
        }
        const char next = template_text[++i];
        if (next >= '1' && next <= '9') {
            // One digit only: "$12" renders argument 1 followed by a plain "2".
            const size_t k = static_cast<size_t>(next - '0');
            if (k <= count) append_rendering(out, arguments[k - 1]);
        } else if (next == '$') {
            out.push_back('$');
        } else if (next != '0') {  // "$0" names no argument and vanishes

            out.push_back('$');
            out.push_back(next);
        }
    }
    return out;
}

}  // namespace korvi
