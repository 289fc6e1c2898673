// The bit sources as a committed instance meets them: the symbol count from the host's stop time,
// the bit list, the bit file with its echo on standard output, and the seeded random source. A
// 4-QAM source with one unit tap, holding, one sample per symbol shows each symbol's two bits as
// the signs of I and Q.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "iq_models/model_harness.hpp"

namespace korvi_test {
namespace {

using qam = korvi::qam_iq_source;

// k = 2 at one bit per second: a stop time of 2n − 1 s gives n symbols.
const settings transparent{{"M", 4.0}, {"Fb", 1.0}, {"upfactor", 1.0}, {"upChoice", 0.0}, {"nTaps", 1.0}};

settings with(settings base, const settings& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// The bits the host received, two per sample.
std::string received_bits(const model_under_test<qam>& model) {
    const std::vector<double>& i = model.table("I_t");
    const std::vector<double>& q = model.table("Q_t");
    std::string bits;
    for (size_t n = 0; n < i.size(); ++n) {
        bits += i[n] > 0 ? '1' : '0';
        bits += q[n] > 0 ? '1' : '0';
    }
    return bits;
}

struct message {
    uint32_t severity;
    std::string text;
    bool operator==(const message&) const = default;
};

void PrintTo(const message& m, std::ostream* out) { *out << m.severity << " \"" << m.text << '"'; }

std::vector<message> received_messages(const fake_host& host) {
    std::vector<message> all;
    for (const recorded_message& m : host.messages) all.push_back({m.severity, m.text});
    return all;
}

const message list_shorter{3, "The Bitlist is shorter than TRAN stop time, using cyclic repetition."};
const message list_longer{3, "The TRAN stop time specified is shorter than bitlist used."};
const message file_shorter{3, "The Bitfile is shorter than tstop, using cyclic repetition."};
const message file_longer{3, "The TRAN stop time specified is shorter than bitfile used."};
const message both_given{3, "Both bitlist and bitfile given, bitfile used."};
const message no_marker{4, "The first character of the bitlist has to be #"};
const message bad_character{4, "The bitlist contains a character different than 0 or 1"};

TEST(iq_stop_time, counts_symbols_from_the_host_answer) {
    struct row {
        bool answered;
        double stop_time;
        size_t symbols;
    };
    for (const row& r : std::vector<row>{
             {false, 5.0, 1},  // the host writes nothing: the preset 0 gives one symbol
             {true, 0.0, 1},
             {true, 3.0, 2},   // trunc(3 / 2 + 1)
             {true, 4.0, 3},   // two whole periods give three symbols
             {true, -3.0, 2},  // the magnitude counts
         }) {
        SCOPED_TRACE(r.stop_time);
        model_under_test<qam> model;
        model.host.answer_stop_time = r.answered;
        model.host.stop_time = r.stop_time;
        ASSERT_NE(model.commit(with(transparent, {{"seed", 1.0}})), KORVI_NONE);
        EXPECT_EQ(model.host.stop_time_presets, std::vector<double>{0.0});
        EXPECT_EQ(model.table("I_t").size(), r.symbols);
    }
}

// Each bit list problem is reported, and none of them, severity 4 included, rejects the instance.
TEST(iq_bit_list, decodes_repeats_and_reports_without_rejecting) {
    struct row {
        std::string bitlist;
        double stop_time;
        std::vector<message> messages;
        std::string bits;
    };
    for (const row& r : std::vector<row>{
             {"#0110", 3, {list_longer}, "0110"},
             {"#111", 3, {list_shorter}, "1111"},
             {"#0112", 7, {list_shorter, bad_character}, "01100110"},
             {"0101", 3, {list_shorter, no_marker}, "1011"},  // the first 0 is taken as the marker
             {"#", 3, {list_shorter}, "0000"},
             {"#01101", 3, {list_longer}, "0110"},  // the fifth bit is carried, not used
             {"#0a1b", 3, {list_longer, bad_character, bad_character}, "0010"},
             {"#011011", 0, {list_longer}, "011011"},  // a longer list raises the symbol count
         }) {
        SCOPED_TRACE(r.bitlist);
        model_under_test<qam> model;
        model.host.stop_time = r.stop_time;
        captured_stdout out;
        const uint32_t id = model.commit(with(transparent, {{"bitlist", r.bitlist}}), "b1");
        ASSERT_NE(id, KORVI_NONE);
        std::vector<message> expected;
        for (const message& m : r.messages) expected.push_back({m.severity, "b1 - " + m.text});
        EXPECT_EQ(received_messages(model.host), expected);
        EXPECT_EQ(received_bits(model), r.bits);
        EXPECT_EQ(out.text(), "");
        EXPECT_TRUE(model.source().committed);
    }
}

class iq_bit_file : public testing::Test {
protected:
    std::string file(const std::string& content) {
        const std::string path =
            (std::filesystem::path(testing::TempDir()) /
             (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".bits"))
                .string();
        std::ofstream(path) << content;
        paths_.push_back(path);
        return path;
    }

    void TearDown() override {
        for (const std::string& path : paths_) std::filesystem::remove(path);
    }

    model_under_test<qam> model;

private:
    std::vector<std::string> paths_;
};

TEST_F(iq_bit_file, joins_tokens_echoes_them_and_writes_them_back_as_the_bit_list) {
    model.host.stop_time = 5;  // three symbols, six bits
    captured_stdout out;
    const uint32_t id = model.commit(with(transparent, {{"bitfile", file("#01 1\t0\n11\n")}}));
    ASSERT_NE(id, KORVI_NONE);
    EXPECT_EQ(out.text(), "#011011\n");
    EXPECT_EQ(received_messages(model.host), std::vector<message>{file_longer});
    EXPECT_EQ(received_bits(model), "011011");
    EXPECT_EQ(model.driver.text(id, "bitlist"), "#011011");
}

TEST_F(iq_bit_file, traces_each_repeated_position_after_the_echo) {
    model.host.stop_time = 7;  // four symbols, eight bits from three
    captured_stdout out;
    ASSERT_NE(model.commit(with(transparent, {{"bitfile", file("#101")}})), KORVI_NONE);
    EXPECT_EQ(out.text(), "#101\n1\n2\n3\n1\n2\n");
    EXPECT_EQ(received_messages(model.host), std::vector<message>{file_shorter});
    EXPECT_EQ(received_bits(model), "10110110");
}

TEST_F(iq_bit_file, replaces_a_bit_list_given_with_it) {
    model.host.stop_time = 1;
    captured_stdout out;
    const uint32_t id = model.commit(with(transparent, {{"bitlist", "#1111"}, {"bitfile", file("#00")}}));
    ASSERT_NE(id, KORVI_NONE);
    EXPECT_EQ(received_messages(model.host), (std::vector<message>{both_given, file_longer}));
    EXPECT_EQ(received_bits(model), "00");
    EXPECT_EQ(model.driver.text(id, "bitlist"), "#00");
}

// A bit file of a million stray characters (inside the size cap) gives ten messages and their
// count, not a million, and the instance is still committed with every such bit read as 0.
TEST_F(iq_bit_file, counts_stray_characters_past_the_tenth_instead_of_reporting_each) {
    model.host.stop_time = 1e6 - 1;  // 500000 symbols of 2 bits
    captured_stdout out;
    const uint32_t id = model.commit(with(transparent, {{"bitfile", file("#" + std::string(1000000, 'x'))}}), "b1");
    ASSERT_NE(id, KORVI_NONE);
    std::vector<message> expected{{3, "b1 - " + file_longer.text}};
    expected.insert(expected.end(), 10, {4, "b1 - " + bad_character.text});
    expected.push_back({4,
                        "b1 - The bitlist contains 1000000 characters different than 0 or 1 (each read as 0); the "
                        "first 10 are reported above"});
    EXPECT_EQ(received_messages(model.host), expected);
    EXPECT_EQ(received_bits(model), std::string(1000000, '0'));
    EXPECT_TRUE(model.source().committed);
}

// A missing file falls back to the bit list, still with the file's wording and without an echo.
TEST_F(iq_bit_file, missing_file_uses_the_bit_list_as_it_stands) {
    struct row {
        std::string bitlist;
        std::vector<message> after_not_found;
        std::string bits;
    };
    const std::string missing = (std::filesystem::path(testing::TempDir()) / "no_such_bit_file.txt").string();
    for (const row& r : std::vector<row>{
             {"", {file_shorter, no_marker}, "0000"},
             {"#1101", {file_longer}, "1101"},
         }) {
        SCOPED_TRACE(r.bitlist);
        model_under_test<qam> fresh;
        fresh.host.stop_time = 3;
        captured_stdout out;
        const uint32_t id = fresh.commit(with(transparent, {{"bitlist", r.bitlist}, {"bitfile", missing}}));
        ASSERT_NE(id, KORVI_NONE);
        std::vector<message> expected{{3, "Bitfile(" + missing + ") not found."}};
        expected.insert(expected.end(), r.after_not_found.begin(), r.after_not_found.end());
        EXPECT_EQ(received_messages(fresh.host), expected);
        EXPECT_EQ(received_bits(fresh), r.bits);
        EXPECT_EQ(fresh.driver.text(id, "bitlist"), r.bitlist);
        EXPECT_EQ(out.text(), "");
    }
}

// A file the stop time cannot use, or no file at all, rejects the instance instead of reading on.
TEST_F(iq_bit_file, refuses_a_special_or_oversized_file_and_rejects_the_instance) {
    const std::string oversized = file("#" + std::string(2 * 4 + 2 + (1 << 20), '1'));  // one symbol: 4 needed bits
    for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
             {"/dev/zero", "is not a regular file"},
             {testing::TempDir(), "is not a regular file"},
             {oversized, "is larger than the 1048586 bytes the TRAN stop time can use"},
         }) {
        SCOPED_TRACE(name);
        model_under_test<qam> fresh;
        fresh.host.stop_time = 3;
        captured_stdout out;
        EXPECT_EQ(fresh.commit(with(transparent, {{"bitfile", name}}), "b1"), KORVI_NONE);
        EXPECT_EQ(received_messages(fresh.host), (std::vector<message>{{4, "b1 - Bitfile(" + name + ") " + reason}}));
        EXPECT_EQ(out.text(), "");
        EXPECT_TRUE(fresh.host.instances.empty());
    }
}

// Two bits per symbol, most significant first.
std::string crt_bits(uint32_t state, size_t symbols) {
    std::string bits;
    for (const uint32_t index : crt_indices(state, symbols, 4)) {
        bits += index & 2u ? '1' : '0';
        bits += index & 1u ? '1' : '0';
    }
    return bits;
}

TEST(iq_random_source, follows_the_c_runtime_sequence_of_the_seed) {
    struct row {
        double seed;
        uint32_t state;
    };
    for (const row& r : std::vector<row>{{7, 7}, {123456.9, 123456}, {-1, 0xFFFFFFFFu}, {0, 0}}) {
        SCOPED_TRACE(r.seed);
        model_under_test<qam> model;
        model.host.stop_time = 39;  // 20 symbols
        const uint32_t id = model.commit(with(transparent, {{"seed", r.seed}}));
        ASSERT_NE(id, KORVI_NONE);
        EXPECT_EQ(received_bits(model), crt_bits(r.state, 20));
        EXPECT_EQ(model.driver.real(id, "SEED"), r.seed);
        EXPECT_EQ(model.host.messages.size(), 0u);
    }
}

// One fake host at a time receives the process-wide callbacks, so the two set-ups run in turn.
TEST(iq_random_source, same_seed_gives_the_same_symbols) {
    const auto symbols_of_seed = [] {
        model_under_test<qam> model;
        model.host.stop_time = 199;
        EXPECT_NE(model.commit(with(transparent, {{"seed", 42.0}})), KORVI_NONE);
        return received_bits(model);
    };
    const std::string first = symbols_of_seed();
    EXPECT_EQ(first.size(), 200u);
    EXPECT_EQ(symbols_of_seed(), first);
}

TEST(iq_random_source, a_seed_not_given_becomes_the_calendar_time) {
    model_under_test<qam> model;
    model.host.stop_time = 39;
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    const uint32_t id = model.commit(transparent);
    const auto after = static_cast<uint32_t>(std::time(nullptr));
    ASSERT_NE(id, KORVI_NONE);
    const double seed = model.driver.real(id, "SEED");
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, after);
    EXPECT_EQ(received_bits(model), crt_bits(static_cast<uint32_t>(seed), 20));
}

}  // namespace
}  // namespace korvi_test
