/*
 * Turns values into text by two routes of different precision: append_rendering picks the overload
 * for the alternative the argument holds and adds to the caller's string, while real_to_text
 * returns a string of its own.
 */
#include "korvi/parameters/value_text.hpp"

#include <boost/lexical_cast.hpp>
#include <charconv>

namespace korvi {

namespace {

struct rendering {
    std::string& out;
    void operator()(std::string_view text) const { out.append(text); }
    void operator()(int32_t value) const { out.append(std::to_string(value)); }
    void operator()(uint32_t value) const { out.append(std::to_string(value)); }
    void operator()(int64_t value) const { out.append(std::to_string(value)); }
    void operator()(uint64_t value) const { out.append(std::to_string(value)); }
    void operator()(bool value) const { out.push_back(value ? '1' : '0'); }
    // %g at precision 6, as in the C locale whatever locale the host has set.
    void operator()(double value) const {
        // The longest result at this precision has 13 characters, as in -1.23457e-308, so the
        // conversion cannot run out of room.
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
        out.append(buffer, written.ptr);
    }
};

}  // namespace

void append_rendering(std::string& out, const message_argument& argument) { std::visit(rendering{out}, argument); }

std::string real_to_text(double value) { return boost::lexical_cast<std::string>(value); }

}  // namespace korvi
