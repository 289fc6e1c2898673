// The parameter tables of the four models (names, keys, kinds, defaults) and the descriptor
// operations over them and over a record of the suite's own for integer storage codes and ranges.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "korvi/parameters/model_parameter_tables.hpp"
#include "probe_record.hpp"

namespace korvi_test {
namespace {

using korvi::parameter_kind;
// Default of the reals that count as not given, such as seed and tone.
constexpr double dbl_max = DBL_MAX;

// Finer than parameter_kind, which reports reals and texts alike as scalar. The split is needed
// because the two are read and stored through different descriptor calls.
enum class kind { real, text, vector };

// The name is the spelling in the table, and the key is its upper-case form, under which the
// descriptor looks it up.
struct parameter_row {
    const char* name;
    const char* key;
    kind what;
    double default_value;  // reals only; texts and vectors start empty
};

// Row order matters, since check_table compares names by position. The 24 rows hold 20 reals,
// three texts and one vector.
const std::vector<parameter_row> cpm_rows{
    {"M", "M", kind::real, 4},
    {"Fb", "FB", kind::real, 1228800},
    {"seed", "SEED", kind::real, dbl_max},
    {"bitlist", "BITLIST", kind::text, 0},
    {"bitfile", "BITFILE", kind::text, 0},
    {"upChoice", "UPCHOICE", kind::real, 1},
    {"upfactor", "UPFACTOR", kind::real, 10},
    {"filtChoice", "FILTCHOICE", kind::real, 1},
    {"nTaps", "NTAPS", kind::real, 31},
    {"freq_deviation", "FREQ_DEVIATION", kind::real, 307200},
    {"rollOff", "ROLLOFF", kind::real, 0.35},
    {"normalizeScheme", "NORMALIZESCHEME", kind::real, 1},
    {"BT", "BT", kind::real, 0.25},
    {"fc", "FC", kind::real, 1e9},
    {"td", "TD", kind::real, 0},
    {"V0", "V0", kind::real, 0},
    {"V", "V", kind::real, dbl_max},
    {"VA", "VA", kind::real, dbl_max},
    {"ALPHA", "ALPHA", kind::real, 0},
    {"THETA", "THETA", kind::real, 0},
    {"noisefile", "NOISEFILE", kind::real, dbl_max},
    {"noisevec", "NOISEVEC", kind::vector, 0},
    {"fundname", "FUNDNAME", kind::text, 0},
    {"tone", "TONE", kind::real, dbl_max},
};

// The other two sources list cpm_iq_source's parameters without freq_deviation, with their own
// inserted after the named parameter.
std::vector<parameter_row> derived_rows(const std::vector<std::pair<const char*, parameter_row>>& inserted) {
    std::vector<parameter_row> rows;
    // A row is copied before its insertions are looked up, so an own parameter lands directly
    // behind the one it names: offset_phase comes between bitfile and upChoice. A name that
    // matches no row inserts nothing, and the size check in check_table then fails.
    for (const parameter_row& row : cpm_rows) {
        if (std::string_view(row.name) != "freq_deviation") rows.push_back(row);
        for (const auto& [after, own] : inserted)
            if (std::string_view(row.name) == after) rows.push_back(own);
    }
    return rows;
}

// Built from cpm_rows during start-up, so it must stay below that table in this file: objects at
// namespace scope are initialised in order of definition. Dropping one row and adding two gives
// 25.
const std::vector<parameter_row> psk_rows = derived_rows({
    {"bitfile", {"offset_phase", "OFFSET_PHASE", kind::real, 0}},
    {"upfactor", {"symFrac", "SYMFRAC", kind::real, 0}},
});

const std::vector<parameter_row> qam_rows = derived_rows({{"Fb", {"d", "D", kind::real, 2}}});

const std::vector<parameter_row> svpwm_rows{
    {"vout_mag", "VOUT_MAG", kind::real, 1},
    {"pwm_freq", "PWM_FREQ", kind::real, 1000},
    {"dead_time_igbt", "DEAD_TIME_IGBT", kind::real, 0.001},
};

std::string lower(std::string text) {
    // Changes ASCII letters only and ignores the locale. Digits and underscores stay, so
    // "DEAD_TIME_IGBT" becomes "dead_time_igbt".
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Compares one model's table with the expected rows in both directions: each row must exist with
// its name, key, kind and default, and the count of real keys at the end rules out extra reals.
template <class M>
void check_table(const std::vector<parameter_row>& rows) {
    using R = korvi::instance_parameters<M>;
    using descriptor = korvi::parameter_descriptor<R>;
    const auto& names = korvi::parameter_table<R>::names;
    // Must be an assertion that stops the function, because the loop indexes names by the row
    // count.
    ASSERT_EQ(names.size(), rows.size());
    size_t reals = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const parameter_row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(names[i], row.name) << "position " << i;
        EXPECT_EQ(korvi::fold_key(row.name), row.key);
        // A fresh record for each row keeps the stores below from reaching the next row's default.
        // The default is read here, before this row is overwritten.
        R record{};
        const auto value = descriptor::read_real(record, row.key);
        const parameter_kind expected_kind = row.what == kind::vector ? parameter_kind::vector : parameter_kind::scalar;
        // Tries the table spelling, the key and all lower case, for example upChoice, UPCHOICE and
        // upchoice.
        for (const std::string& spelling : {std::string(row.name), std::string(row.key), lower(row.key)})
            EXPECT_EQ(descriptor::kind_of(spelling), expected_kind) << spelling;
        EXPECT_EQ(descriptor::range_text(row.name), "");
        switch (row.what) {
            case kind::real:
                ++reals;
                ASSERT_TRUE(value.has_value());
                // Comparing the bits is stricter than comparing doubles: it would tell -0.0 from a
                // default of 0.0.
                EXPECT_EQ(std::bit_cast<uint64_t>(*value), std::bit_cast<uint64_t>(row.default_value));
                EXPECT_EQ(descriptor::storage_code(descriptor::real_keys().at(row.key)), 0u);
                // An answer of 1 for so large a value means no range check objected. A range
                // violation would answer 2.
                EXPECT_EQ(descriptor::store_real(record, row.name, 1e300), 1) << "no range anywhere";
                EXPECT_EQ(descriptor::read_real(record, row.key), 1e300);
                EXPECT_FALSE(descriptor::store_text(record, row.name, "x"));
                break;
            case kind::text:
                EXPECT_FALSE(value.has_value());
                EXPECT_EQ(descriptor::read_text(record, row.name), "");
                // The descriptor does not turn a real into text and answers 0. The conversion seen
                // through set_real on a modifier therefore happens outside store_real.
                EXPECT_EQ(descriptor::store_real(record, row.name, 1.0), 0);
                EXPECT_TRUE(descriptor::store_text(record, row.name, "x"));
                EXPECT_EQ(descriptor::read_text(record, row.key), "x");
                break;
            case kind::vector:
                EXPECT_FALSE(value.has_value());
                ASSERT_NE(descriptor::find_real_vector(record, row.name), nullptr);
                EXPECT_TRUE(descriptor::find_real_vector(record, row.name)->empty());
                EXPECT_EQ(descriptor::store_real(record, row.name, 1.0), 0);
                break;
        }
    }
    // Each real row was already found by its key, so equal counts mean the two sets of keys are
    // the same.
    EXPECT_EQ(descriptor::real_keys().size(), reals) << "no real key beyond the table";

    // Model cards take no parameters.
    using card = korvi::parameter_descriptor<korvi::model_parameters<M>>;
    EXPECT_TRUE(card::real_keys().empty());
    for (const auto& row : rows) EXPECT_EQ(card::kind_of(row.name), parameter_kind::none);
}

TEST(ParameterTables, CpmIqSource) { check_table<korvi::cpm_iq_source>(cpm_rows); }
TEST(ParameterTables, PskIqSource) { check_table<korvi::psk_iq_source>(psk_rows); }
TEST(ParameterTables, QamIqSource) { check_table<korvi::qam_iq_source>(qam_rows); }
TEST(ParameterTables, Svpwm) { check_table<korvi::svpwm>(svpwm_rows); }

TEST(ParameterTables, RealKeysAreInByteOrder) {
    using descriptor = korvi::parameter_descriptor<korvi::instance_parameters<korvi::cpm_iq_source>>;
    std::vector<std::string> keys;
    for (const auto& [key, field] : descriptor::real_keys()) keys.push_back(key);
    // A key that is a prefix of another comes first, and digits sort before letters, hence V, V0,
    // VA.
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "ALPHA",           "BT",    "FB",      "FC",   "FILTCHOICE", "FREQ_DEVIATION", "M",    "NOISEFILE",
                  "NORMALIZESCHEME", "NTAPS", "ROLLOFF", "SEED", "TD",         "THETA",          "TONE", "UPCHOICE",
                  "UPFACTOR",        "V",     "V0",      "VA"}));
}

using cpm_descriptor = korvi::parameter_descriptor<korvi::instance_parameters<korvi::cpm_iq_source>>;

TEST(Descriptor, ReadingNeedsTheKeyWhileStoringFolds) {
    korvi::instance_parameters<korvi::cpm_iq_source> record{};
    // Reading does not fold: "Fb" is not the key "FB", so the result is empty even though storing
    // under "Fb" works.
    EXPECT_FALSE(cpm_descriptor::read_real(record, "Fb").has_value());
    EXPECT_EQ(cpm_descriptor::store_real(record, "Fb", 5.0), 1);
    EXPECT_EQ(record.Fb, 5.0);
    EXPECT_EQ(cpm_descriptor::read_real(record, "FB"), 5.0);
    EXPECT_EQ(cpm_descriptor::store_real(record, "fb", 6.0), 1);
    EXPECT_EQ(record.Fb, 6.0);
    // Folding changes case but does not drop blanks, so "F B" matches nothing and the store
    // answers 0.
    EXPECT_EQ(cpm_descriptor::store_real(record, "F B", 7.0), 0);
    EXPECT_EQ(cpm_descriptor::store_real(record, "", 7.0), 0);
}

// A record's hash reads every real bit for bit: reals that differ only past the decimal point, or
// lie beyond any integer (the "not given" marker), must not meet in one value.
TEST(Descriptor, HashReadsRealsBitForBit) {
    korvi::instance_parameters<korvi::cpm_iq_source> a{}, b{};
    // Both values would truncate to 0, so a hash that went through an integer would make them
    // equal.
    a.Fb = 0.25;
    b.Fb = 0.75;
    EXPECT_NE(cpm_descriptor::hash(a), cpm_descriptor::hash(b));
    // Fb is made equal in both records so that V alone can separate the hashes.
    a.Fb = b.Fb = std::numeric_limits<double>::max();
    a.V = -15.0;
    b.V = -15.5;
    EXPECT_NE(cpm_descriptor::hash(a), cpm_descriptor::hash(b));
    // With all fields equal again the hashes must agree, which rules out a hash that depends on
    // anything but the values.
    b.V = -15.0;
    EXPECT_EQ(cpm_descriptor::hash(a), cpm_descriptor::hash(b));
}

TEST(Descriptor, KindOfFoldsTheName) {
    const std::vector<std::pair<const char*, parameter_kind>> cases{
        {"noisevec", parameter_kind::vector}, {"NoiseVec", parameter_kind::vector}, {"bitfile", parameter_kind::scalar},
        {"Fb", parameter_kind::scalar},       {"nothing", parameter_kind::none},    {"", parameter_kind::none},
        {"noisevec ", parameter_kind::none},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(cpm_descriptor::kind_of(name), expected) << name;
}

using probe = korvi::parameter_descriptor<probe_record>;

TEST(Descriptor, StorageCodesFollowTheFieldType) {
    // SMALL and OCTET both keep eight bits but have separate codes, because one is signed and the
    // other is not.
    const std::vector<std::pair<const char*, uint32_t>> codes{{"REAL", 0}, {"SMALL", 1}, {"WHOLE", 2}, {"OCTET", 3}};
    for (const auto& [key, code] : codes) EXPECT_EQ(probe::storage_code(probe::real_keys().at(key)), code) << key;
}

struct storage_case {
    const char* name;
    double stored;
    double read_back;
};

TEST(Descriptor, IntegerFieldsTruncateTowardZeroAndKeepTheirLowBits) {
    // The fraction goes first, then the low bits are kept: 200.7 becomes 200 and, as a signed
    // byte, 200 - 256 = -56; 300 becomes 300 - 256 = 44; -1 becomes 255. Converting a double
    // straight to a byte type that cannot hold it is undefined in C++, so the store has to pass
    // through a wider integer.
    const std::vector<storage_case> cases{
        {"whole", 2.9, 2},
        {"whole", -2.9, -2},
        {"WHOLE", 2147483647.0, 2147483647},
        {"whole", -2147483648.0, -2147483648.0},
        {"small", 2.9, 2},
        {"small", -2.9, -2},
        {"small", 200.7, -56},
        {"small", 383.0, 127},
        {"octet", 300.0, 44},
        {"octet", -1.0, 255},
        {"octet", 255.9, 255},
        {"real", 2.9, 2.9},
    };
    for (const auto& c : cases) {
        probe_record record{};
        EXPECT_EQ(probe::store_real(record, c.name, c.stored), 1) << c.name << " " << c.stored;
        // The name is folded here because reading accepts only the key, while the store above
        // takes any case.
        EXPECT_EQ(probe::read_real(record, korvi::fold_key(c.name)), c.read_back) << c.name << " " << c.stored;
    }
}

TEST(Descriptor, RangeIsCheckedLowerBoundFirstAndTheValueStays) {
    struct range_case {
        double value;
        int answer;
        int lower_asked;
        int upper_asked;
    };
    // Both bounds are inclusive, so 2 and 10 answer 1. For 11 the lower bound passes and the upper
    // one fails. For 1 the lower bound already fails, so the upper one is not asked.
    for (const auto& c :
         std::vector<range_case>{{5, 1, 1, 1}, {2, 1, 1, 1}, {10, 1, 1, 1}, {11, 2, 1, 1}, {1, 2, 1, 0}}) {
        probe_record record{};
        // The counters are static and outlive the record, so they must be cleared before each
        // store.
        probe_bounds::lower_asked = probe_bounds::upper_asked = 0;
        EXPECT_EQ(probe::store_real(record, "Level", c.value), c.answer) << c.value;
        // Holds for the answer 2 as well: the value is stored without clamping, and the caller
        // learns of the violation only from the answer.
        EXPECT_EQ(record.level, c.value);
        EXPECT_EQ(probe_bounds::lower_asked, c.lower_asked) << c.value;
        EXPECT_EQ(probe_bounds::upper_asked, c.upper_asked) << c.value;
    }
    EXPECT_EQ(probe::range_text("level"), "2,10");
    EXPECT_EQ(probe::range_text("real"), "");
}

}  // namespace
}  // namespace korvi_test
