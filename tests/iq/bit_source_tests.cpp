/*
 * Checks how bits and symbols are obtained: counted from the stop time, decoded from text, read
 * from a file or drawn at random. Text and file cases pass a recording_diagnostics to the code
 * under test and compare its messages and trace with the expected ones. File cases first let
 * load_bit_text fill a string, which decode_bit_text may then decode into the same recorder, so
 * messages of both steps accumulate. The random cases pin the generator to fixed draws, then use
 * it as the reference for symbol draws.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "iq/bits/bit_file.hpp"
#include "iq/bits/bit_text.hpp"
#include "iq/bits/crt_random.hpp"
#include "iq/bits/random_symbols.hpp"
#include "iq/bits/symbol_count.hpp"

namespace korvi::iq {
namespace {

struct recorded_message {
    std::uint32_t severity;
    std::string text;
    std::string argument;
    bool operator==(const recorded_message&) const = default;
};

// Lets GoogleTest print a failed comparison readably; the quotes make an empty argument visible.
std::ostream& operator<<(std::ostream& out, const recorded_message& message) {
    return out << message.severity << " '" << message.text << "' '" << message.argument << "'";
}

// Messages and trace are kept apart, so a test can check the order within each but not between
// them. Nothing is cleared between calls.
class recording_diagnostics : public bit_source_diagnostics {
public:
    void emit_text(std::uint32_t severity, const char* text) override { messages.push_back({severity, text, ""}); }
    // The arguments, each as text, joined by blanks.
    void emit(std::uint32_t severity, const diagnostic& message) override {
        std::ostringstream arguments;
        for (const auto& argument : message.arguments) {
            // Comparing addresses finds the first argument, so blanks go only between values.
            // Without arguments the loop body does not run and front() is not called.
            if (&argument != &message.arguments.front()) arguments << ' ';
            std::visit([&](const auto& value) { arguments << value; }, argument);
        }
        // The template keeps its $1 and $2, so expected messages hold the placeholders and the
        // values separately.
        messages.push_back({severity, message.template_text, arguments.str()});
    }
    std::ostream& trace() override { return traced; }

    std::vector<recorded_message> messages;
    std::ostringstream traced;
};

// Length messages have a list and a file wording, chosen by the bit_origin. The marker and
// character messages say "bitlist" for a file too.
const recorded_message list_shorter{3, "The Bitlist is shorter than TRAN stop time, using cyclic repetition.", ""};
const recorded_message list_longer{3, "The TRAN stop time specified is shorter than bitlist used.", ""};
const recorded_message file_shorter{3, "The Bitfile is shorter than tstop, using cyclic repetition.", ""};
const recorded_message no_marker{4, "The first character of the bitlist has to be #", ""};
const recorded_message bad_character{4, "The bitlist contains a character different than 0 or 1", ""};

// The count is trunc(|stop time| / symbol period + 1), with a symbol period of k / bit rate. In
// the last row k is 2, so 1e-3 s holds 614.4 periods and 615.4 truncates to 615.
TEST(count_symbols, follows_stop_time_in_symbol_periods) {
    struct row {
        double m, bit_rate, stop_time;
        std::int32_t k, symbols;
    };
    for (const row& r : std::vector<row>{
             {4, 1, 0, 2, 1},           // no transient: one symbol
             {4, 1, 3, 2, 2},           // trunc(3 / 2 + 1)
             {4, 1, 4, 2, 3},           // exactly two periods gives three symbols
             {4, 1, -3, 2, 2},          // the magnitude counts
             {5, 1, 3, 3, 2},           // k rounds up
             {536870912, 1, 0, 29, 1},  // 2^29: ln M / ln 2 lands above 29, log2 does not
             {4, 1228800, 1e-3, 2, 615},
         }) {
        const symbol_count count = count_symbols(r.m, r.bit_rate, r.stop_time, 10);
        EXPECT_FALSE(count.error) << r.m << " " << r.stop_time;
        EXPECT_EQ(count.bits_per_symbol, r.k) << r.m;
        EXPECT_EQ(count.symbol_count, r.symbols) << r.m << " " << r.stop_time;
    }
}

TEST(count_symbols, reports_counts_beyond_32_bits) {
    // 2^31 symbols, then a symbol count that fits but whose bits or samples do not.
    EXPECT_TRUE(count_symbols(2, 1, 2147483647.0, 1).error);
    // A symbol lasts 2 / 2 = 1 s: 1500000001 symbols fit in a signed 32-bit count, their
    // 3000000002 bits do not.
    EXPECT_TRUE(count_symbols(4, 2, 1.5e9, 1).error);
    // 300000001 symbols of 10 samples make 3000000010, above 2147483647; the 2000000010 of the
    // next call still fit.
    EXPECT_TRUE(count_symbols(2, 1, 3e8, 10).error);
    EXPECT_FALSE(count_symbols(2, 1, 2e8, 10).error);
    EXPECT_EQ(count_symbols(2, 1, 2e8, 10).symbol_count, 200000001);
}

// The first character is dropped even when it is not #, so 0101 yields 1, 0, 1. A text with
// exactly the needed k × symbols bits already gets the "longer" message, and the length message
// precedes those about characters.
TEST(decode_bit_text, sizes_the_stream_and_reports) {
    struct row {
        const char* text;
        std::int32_t k, symbols;
        std::vector<std::uint32_t> bits;
        std::int32_t decoded_symbols;
        std::vector<recorded_message> messages;
    };
    // In the third row the 2 reads as 0, and the resulting 0110 is repeated to fill 2 × 4 = 8
    // bits; the bad character is still reported once. With no bits to repeat, the stream is filled
    // with zeros.
    for (const row& r : std::vector<row>{
             {"#0110", 2, 2, {0, 1, 1, 0}, 2, {list_longer}},
             {"#111", 2, 2, {1, 1, 1, 1}, 2, {list_shorter}},
             {"#0112", 2, 4, {0, 1, 1, 0, 0, 1, 1, 0}, 4, {list_shorter, bad_character}},
             {"0101", 1, 3, {1, 0, 1}, 3, {list_longer, no_marker}},
             {"#", 2, 2, {0, 0, 0, 0}, 2, {list_shorter}},
             {"", 2, 1, {0, 0}, 1, {list_shorter, no_marker}},
             {"#01101", 2, 2, {0, 1, 1, 0, 1}, 2, {list_longer}},      // bit 4 carried, not used
             {"#011011", 2, 1, {0, 1, 1, 0, 1, 1}, 3, {list_longer}},  // the text sets the symbol count
         }) {
        recording_diagnostics diagnostics;
        const decoded_bits decoded = decode_bit_text(r.text, r.k, r.symbols, bit_origin::list, diagnostics);
        EXPECT_EQ(decoded.bits, r.bits) << r.text;
        EXPECT_EQ(decoded.symbol_count, r.decoded_symbols) << r.text;
        EXPECT_EQ(diagnostics.messages, r.messages) << r.text;
        EXPECT_EQ(diagnostics.traced.str(), "") << "a bit list traces nothing";
    }
}

// Ten stray characters are reported one by one, more than ten add one message with their count;
// every one of them reads as 0.
TEST(decode_bit_text, reports_at_most_ten_stray_characters_then_their_count) {
    const char* const summary =
        "The bitlist contains $1 characters different than 0 or 1 (each read as 0); the first $2 are reported above";
    // 10 and 11 lie on either side of the reporting limit; with a million the total still stays at
    // 12 messages.
    for (const std::size_t stray : {std::size_t{10}, std::size_t{11}, std::size_t{1000000}}) {
        SCOPED_TRACE(stray);
        const std::string text = "#1" + std::string(stray, 'x') + "1";
        recording_diagnostics diagnostics;
        // One bit per symbol and stray + 2 bits after the marker: the text exactly fills the
        // request, which selects the "longer" message.
        const std::int32_t symbols = static_cast<std::int32_t>(stray + 2);
        const decoded_bits decoded = decode_bit_text(text, 1, symbols, bit_origin::file, diagnostics);
        std::vector<recorded_message> expected{{3, "The TRAN stop time specified is shorter than bitfile used.", ""}};
        expected.insert(expected.end(), 10, bad_character);
        if (stray > 10) expected.push_back({4, summary, std::to_string(stray) + " 10"});
        EXPECT_EQ(diagnostics.messages, expected);
        ASSERT_EQ(decoded.bits.size(), stray + 2);
        EXPECT_EQ(std::count(decoded.bits.begin(), decoded.bits.end(), 1u), 2);
        EXPECT_EQ(decoded.bits.back(), 1u);
    }
}

class bit_file_test : public testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path); }

    // The temporary stream closes at the end of the statement, so the contents are on file before
    // a test loads them.
    void write(const std::string& contents) { std::ofstream(path) << contents; }

    // The bit text after reading the file into bitlist, with room to spare.
    const std::string& load(std::string& bitlist) {
        // A missing file also returns nullopt; a returned text means the file was refused.
        EXPECT_EQ(load_bit_text(path, bitlist, 1 << 20, diagnostics), std::nullopt);
        return bitlist;
    }

    // The test name keeps tests of this fixture from sharing a file. It is available here because
    // GoogleTest constructs the fixture while its test is current.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("korvi_iq_bits_" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "_" +
                         testing::UnitTest::GetInstance()->current_test_info()->name()))
                           .string();
    recording_diagnostics diagnostics;
};

TEST_F(bit_file_test, joins_tokens_and_echoes_the_text) {
    write("#01 10\n11\n");
    std::string bitlist;
    EXPECT_EQ(load(bitlist), "#011011");
    EXPECT_EQ(bitlist, "#011011");
    EXPECT_EQ(diagnostics.traced.str(), "#011011\n");
    EXPECT_TRUE(diagnostics.messages.empty());
}

// The file's text replaces a non-empty list instead of extending it, and the warning appears; with
// an empty list, as in the test before, there is none.
TEST_F(bit_file_test, replaces_a_given_bit_list) {
    write("#1\n");
    std::string bitlist = "#0000";
    load(bitlist);
    EXPECT_EQ(bitlist, "#1");
    EXPECT_EQ(diagnostics.messages,
              (std::vector<recorded_message>{{3, "Both bitlist and bitfile given, bitfile used.", ""}}));
}

// One symbol of 7 bits is needed and the file holds 3, so bits 4 to 7 come from positions 1, 2, 3
// and 1, counted from 1. The trace lists just these repeated positions, after the echoed text.
TEST_F(bit_file_test, traces_the_positions_of_cyclic_repetition) {
    write("#101");
    std::string bitlist;
    const decoded_bits decoded = decode_bit_text(load(bitlist), 7, 1, bit_origin::file, diagnostics);
    EXPECT_EQ(decoded.bits, (bit_stream{1, 0, 1, 1, 0, 1, 1}));
    EXPECT_EQ(diagnostics.traced.str(), "#101\n1\n2\n3\n1\n");
    EXPECT_EQ(diagnostics.messages, std::vector<recorded_message>{file_shorter});
}

// The file is never written. That gives a warning, not a refusal, and the list stays as it was:
// empty, it decodes to zeros, and no position is traced because there is no bit to repeat.
TEST_F(bit_file_test, missing_file_falls_back_to_the_bit_list) {
    std::string bitlist;
    const decoded_bits decoded = decode_bit_text(load(bitlist), 2, 2, bit_origin::file, diagnostics);
    EXPECT_EQ(decoded.bits, (bit_stream{0, 0, 0, 0}));
    EXPECT_EQ(diagnostics.messages,
              (std::vector<recorded_message>{{3, "Bitfile($1) not found.", path}, file_shorter, no_marker}));
    EXPECT_EQ(diagnostics.traced.str(), "");

    std::string given = "#10";
    load(given);
    EXPECT_EQ(given, "#10");
}

// Reading /dev/zero would never end, so the type must be checked before any read. The refusal is
// the return value alone: the list is kept, and neither message nor trace is sent.
TEST_F(bit_file_test, refuses_what_is_not_a_regular_file_without_reading_it) {
    const std::string fifo = path + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // opening it for reading must not wait for a writer
    for (const std::string& name : {std::string("/dev/zero"), std::filesystem::temp_directory_path().string(), fifo}) {
        std::string bitlist = "#01";
        EXPECT_EQ(load_bit_text(name, bitlist, 1 << 20, diagnostics), "Bitfile(" + name + ") is not a regular file")
            << name;
        EXPECT_EQ(bitlist, "#01");
    }
    std::filesystem::remove(fifo);
    EXPECT_TRUE(diagnostics.messages.empty());
    EXPECT_EQ(diagnostics.traced.str(), "");
}

// The limit is inclusive, and the blank and newline count towards it although they are dropped
// from the text. A refused file leaves the list as it was.
TEST_F(bit_file_test, refuses_a_file_beyond_the_byte_limit) {
    write("#0101 0101\n");  // 11 bytes
    std::string bitlist = "#1";
    EXPECT_EQ(load_bit_text(path, bitlist, 10, diagnostics),
              "Bitfile(" + path + ") is larger than the 10 bytes the TRAN stop time can use");
    EXPECT_EQ(bitlist, "#1");
    EXPECT_EQ(load_bit_text(path, bitlist, 11, diagnostics), std::nullopt);
    EXPECT_EQ(bitlist, "#01010101");

    // Two bytes for the marker and each needed bit (a bit and a separator), and 1 MiB for the echo:
    // 2 × 2^31 + 2^20 at the largest needed count.
    EXPECT_EQ(bit_file_byte_limit(0), 2u + 1048576u);
    EXPECT_EQ(bit_file_byte_limit(2147483647), 4296015872u);
}

// A seed is truncated toward zero and taken modulo 2^32, so 7.9 acts as 7 and -1 as 4294967295.
TEST(crt_random, reproduces_the_runtime_sequence) {
    const auto first = [](double seed, std::size_t count) {
        crt_random random(seed);
        std::vector<std::uint32_t> values(count);
        for (std::uint32_t& value : values) value = random.next();
        return values;
    };
    EXPECT_EQ(first(1, 5), (std::vector<std::uint32_t>{41, 18467, 6334, 26500, 19169}));
    EXPECT_EQ(first(7, 5), (std::vector<std::uint32_t>{61, 17422, 15215, 7040, 15521}));
    EXPECT_EQ(first(7.9, 5), first(7, 5)) << "truncated toward zero";
    EXPECT_EQ(first(-1, 3), (std::vector<std::uint32_t>{35, 29739, 3374})) << "reinterpreted as unsigned";
    EXPECT_EQ(first(4294967295.0, 3), first(-1, 3)) << "wraps modulo 2^32";
}

// Three draws are compared after each jump, so one output that agrees by chance is not enough.
// Both helpers leave the caller's generator unmoved: one steps a copy, the other uses the
// generator that ahead returns.
TEST(crt_random, jumps_ahead_to_the_same_draws_as_single_steps) {
    const auto after = [](crt_random random, std::uint64_t steps) {
        for (std::uint64_t s = 0; s < steps; ++s) random.next();
        return std::vector<std::uint32_t>{random.next(), random.next(), random.next()};
    };
    const auto jumped = [](const crt_random& random, std::uint64_t steps) {
        crt_random moved = random.ahead(steps);
        return std::vector<std::uint32_t>{moved.next(), moved.next(), moved.next()};
    };
    for (const std::uint64_t steps : {0u, 1u, 2u, 7u, 8u, 12345u}) {
        EXPECT_EQ(jumped(crt_random(7), steps), after(crt_random(7), steps)) << steps << " steps";
    }
    // The generator's period is 2^32.
    EXPECT_EQ(jumped(crt_random(7), (1ull << 32) + 5), after(crt_random(7), 5));
}

// The seed is passed by reference: seed_not_given is replaced by the seed taken from the clock, so
// a timed run can be repeated. With seed 7 and M 4 the symbols are 1, 2, 3, 0, 1.
TEST(draw_symbols, given_seed_repeats_and_time_seed_is_written_back) {
    double seed = 7;
    const auto unused_clock = []() -> std::time_t {
        ADD_FAILURE() << "clock read for a given seed";
        return 0;
    };
    const std::vector<std::uint32_t> first = draw_symbols(seed, 4, 5, unused_clock);
    EXPECT_EQ(first, (std::vector<std::uint32_t>{61 % 4, 17422 % 4, 15215 % 4, 7040 % 4, 15521 % 4}));
    EXPECT_EQ(draw_symbols(seed, 4, 5, unused_clock), first);
    EXPECT_EQ(seed, 7);

    double time_seed = seed_not_given;
    // The clock value needs 33 bits, so the loss of the top bit shows in the seed written back.
    const std::vector<std::uint32_t> timed = draw_symbols(time_seed, 16, 4, [] { return std::time_t{0x123456789}; });
    EXPECT_EQ(time_seed, static_cast<double>(0x23456789u)) << "low 32 bits of the calendar time";
    EXPECT_EQ(draw_symbols(time_seed, 16, 4, unused_clock), timed);
}

// The reference steps one generator singly, so however draw_symbols works, it must keep both the
// order of draws and the plain remainder. M 1 must give only zeros.
TEST(draw_symbols, every_draw_is_the_remainder_modulo_M) {
    for (const double alphabet : {1.0, 2.0, 3.0, 7.0, 64.0, 1000.0, 32767.0, 32768.0, 1e9, 2147483647.0}) {
        double seed = 12345;
        const std::vector<std::uint32_t> drawn = draw_symbols(seed, alphabet, 20005);
        crt_random random(12345);
        for (std::size_t s = 0; s < drawn.size(); ++s) {
            ASSERT_EQ(drawn[s], random.next() % static_cast<std::uint32_t>(alphabet))
                << "M " << alphabet << ", symbol " << s;
        }
    }
}

// One const symbol_draw serves all runs, and 1234 is asked for after 2999, so fill must depend on
// its start position and not on earlier calls. The last two runs end exactly at the 3000th symbol.
TEST(symbol_draw, draws_any_run_of_the_whole_sequence) {
    for (const double alphabet : {5.0, 16.0}) {
        double seed = 99;
        const std::vector<std::uint32_t> whole = draw_symbols(seed, alphabet, 3000);
        const symbol_draw draw(seed, alphabet);
        for (const auto& [first, count] :
             {std::pair<std::size_t, std::size_t>{0, 1}, {1, 7}, {5, 513}, {2999, 1}, {1234, 1766}}) {
            std::vector<std::uint32_t> run(count);
            draw.fill(first, run);
            EXPECT_TRUE(std::equal(run.begin(), run.end(), whole.begin() + static_cast<std::ptrdiff_t>(first)))
                << "M " << alphabet << ", from " << first;
        }
    }
}

}  // namespace
}  // namespace korvi::iq
