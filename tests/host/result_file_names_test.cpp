// Instance names of any bytes become file-name stems that stay inside the output folder, and
// text of any bytes becomes UTF-8 that JSON can hold.
#include "result_file_names.hpp"

#include <gtest/gtest.h>

#include <set>

#include "netlist.hpp"
#include "utf8_text.hpp"

namespace korvi_host {
namespace {

using namespace std::string_literals;

// Only a dot that opens the name is escaped, while later dots stay: "../../outside" turns into
// "%2E.%2F..%2Foutside", which holds no slash and is neither "." nor "..". The s suffix on the NUL
// names is needed, because a plain literal converted to std::string would end at the NUL and both
// names would shrink to "XA".
TEST(ResultFileNames, StemsHoldNoPathAndStayDistinct) {
    const struct {
        std::string name, stem;
    } cases[] = {
        {"XA", "XA"},
        {"X1.b-c+d_e", "X1.b-c+d_e"},
        {"../../outside", "%2E.%2F..%2Foutside"},
        {"/etc/passwd", "%2Fetc%2Fpasswd"},
        {"..", "%2E."},
        {"XA\0evil"s, "XA%00evil"},
        {"XA\0other"s, "XA%00other"},
        {"X\xC2\xB5\xE2\x82\xAC", "X\xC2\xB5\xE2\x82\xAC"},  // micro sign and euro sign stay
        {"X\xE9", "X%E9"},                                   // Latin-1 e acute is no UTF-8
        {"X\xC2\x85", "X%C2%85"},                            // a C1 control
        {"X%41", "X%2541"},                                  // the escape character itself
        {"X~a b\\c\"*?", "X%7Ea%20b%5Cc%22%2A%3F"},
    };
    // Equal stems merge in the set, so its size falls below the number of cases as soon as two
    // names would share their result files.
    std::set<std::string> stems;
    for (const auto& c : cases) {
        // The message prints the name through escaped_utf8 because some cases hold bytes that are
        // not UTF-8.
        EXPECT_EQ(file_stem(c.name), c.stem) << escaped_utf8(c.name);
        stems.insert(file_stem(c.name));
    }
    EXPECT_EQ(stems.size(), std::size(cases));
}

TEST(ResultFileNames, LongNamesAreCutAtAWholeCharacterAndHashed) {
    const std::string long_ascii(300, 'a');
    // Differs from long_ascii in its last byte alone, which the cut removes, so the two stems can
    // differ only if the hash covers the whole name.
    const std::string other = std::string(299, 'a') + "b";
    std::string long_utf8;
    for (int k = 0; k < 100; ++k) long_utf8 += "\xE2\x82\xAC";
    for (const std::string& name : {long_ascii, other, long_utf8, std::string(300, '/')}) {
        std::string stem = file_stem(name);
        EXPECT_LE(stem.size(), max_stem_bytes);
        // A cut stem ends in '~' and 16 more characters. An uncut stem can't imitate that, since a
        // '~' in a name is written as %7E.
        EXPECT_EQ(stem[stem.size() - 17], '~') << stem;
        // escaped_utf8 leaves valid UTF-8 as it is, so any change here means the cut split one of
        // the three-byte euro signs.
        EXPECT_EQ(escaped_utf8(stem), stem) << "cut inside a character";
        EXPECT_EQ(stem.find('/'), std::string::npos);
    }
    EXPECT_NE(file_stem(long_ascii), file_stem(other));
    // The limit is inclusive: a name of exactly max_stem_bytes plain characters is neither cut nor
    // hashed.
    EXPECT_EQ(file_stem(std::string(max_stem_bytes, 'a')), std::string(max_stem_bytes, 'a'));
}

TEST(ResultFileNames, NamesWhoseStemsDifferOnlyInCaseAreRefused) {
    // These stay apart as XA%00one, XA%00two and XA%2F, so sharing the first two letters is no
    // collision.
    EXPECT_NO_THROW(refuse_colliding_stems({{"XA\0one"s, 2}, {"XA\0two"s, 3}, {"XA/", 4}}));
    try {
        refuse_colliding_stems({{"Xa", 2}, {"XB", 3}, {"XA", 5}});
        FAIL() << "no collision found";
    } catch (const netlist_error& e) {
        EXPECT_EQ(e.line(), 5);
        EXPECT_STREQ(e.what(),
                     "XA: its result files would be named XA..., as those of Xa (line 2); rename one of them");
    }
}

TEST(Utf8Text, InvalidBytesAreEscaped) {
    const struct {
        std::string text, escaped;
    } cases[] = {
        {"plain", "plain"},
        {"\xF0\x9F\x98\x80 \xE2\x82\xAC", "\xF0\x9F\x98\x80 \xE2\x82\xAC"},
        {"caf\xE9", "caf\\xE9"},
        {"\xC0\x80", "\\xC0\\x80"},                    // overlong NUL
        {"\xE0\x80\x80", "\\xE0\\x80\\x80"},           // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"\xE2\x82", "\\xE2\\x82"},                    // cut short
        {"\x80x", "\\x80x"},                           // stray continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(escaped_utf8(c.text), c.escaped) << c.escaped;
    // The inner list becomes a JSON array and the outer one an object, so both a key and a nested
    // string hold a bad byte. The library's own dump throws on such bytes by default, so json_text
    // has to escape them first.
    nlohmann::json value = {{"X\xE9", {"a\xFF", 1.5}}};
    EXPECT_EQ(nlohmann::json::parse(json_text(value)), nlohmann::json::parse(R"({"X\\xE9": ["a\\xFF", 1.5]})"));
}

}  // namespace
}  // namespace korvi_host
