// Every validation message of the three sources, exactly as the host receives it: prefixed with the
// instance name, in table order, each failure rejecting the instance before anything is synthesised.
#include <cmath>
#include <limits>
#include <sstream>

#include "iq_models/model_harness.hpp"

namespace korvi_test {
namespace {

// Quiet NaN makes every ordered comparison false, so a range test such as value <= 0 would let it
// through without a word.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Overrides of the defaults, and the messages they give in order; no message means accepted.
struct row {
    // Set on an otherwise default instance, so a row with one override exercises one check.
    settings overrides;
    // Written without the instance name; check_rows puts it in front.
    std::vector<std::string> messages;
};

// Builds the trace label of a failing row, for example M=6 followed by BT=0. A vector value
// matches neither branch and shows only its name and the equals sign.
std::string describe(const settings& overrides) {
    std::ostringstream text;
    for (const setting& s : overrides) {
        text << s.name << '=';
        if (const double* real = std::get_if<double>(&s.value))
            text << *real << ' ';
        else if (const std::string* value = std::get_if<std::string>(&s.value))
            text << '"' << *value << "\" ";
    }
    return text.str();
}

template <class M>
void check_rows(const std::vector<row>& rows) {
    for (const row& r : rows) {
        SCOPED_TRACE(describe(r.overrides));
        // Built anew for each row, so messages and instances recorded for one row cannot be
        // counted in the next.
        model_under_test<M> model;
        if (r.messages.empty()) {
            // An accepted row must give a real id, no message of any severity and exactly one host
            // instance. The commit comes first because the two checks after it read what it left
            // in the host.
            EXPECT_NE(model.commit(r.overrides, "src1"), KORVI_NONE);
            EXPECT_EQ(model.host.texts(), std::vector<std::string>{});
            EXPECT_EQ(model.host.instances.size(), 1u);
            continue;
        }
        std::vector<std::string> expected;
        for (const std::string& message : r.messages) expected.push_back("src1 - " + message);
        // Whole vectors are compared, so an extra message, a missing one or a changed order fails
        // the row as surely as a wrong text.
        EXPECT_EQ(rejected_messages(model, r.overrides, "src1"), expected);
    }
}

// The checks the three sources share. `gaussian` is the filter choice that reads BT, `past_last`
// the first choice that does not exist.
std::vector<row> shared_rows(double gaussian, double past_last) {
    // Parameters left out of a row keep their defaults. The M rows mark out the order of its
    // checks: 0 and -4 fail on sign, 0.5, 1 and 2.5 as an invalid choice, 6 as no power of 2, and
    // each gives one message, so a later check of M does not add a second. The upper limit sits at
    // 2^30 = 1073741824, which is accepted, while 2^31 is refused. These rows run for all three
    // sources, so a new one must hold for each of them.
    return {
        {{{"M", 0.0}}, {"M is either negative or 0"}},
        {{{"M", -4.0}}, {"M is either negative or 0"}},
        {{{"M", 0.5}}, {"Choice of M is invalid"}},
        {{{"M", 1.0}}, {"Choice of M is invalid"}},
        {{{"M", 2.5}}, {"Choice of M is invalid"}},
        {{{"M", 6.0}}, {"M is not an integer power of 2"}},
        {{{"M", 4294967296.0}}, {"M is too large: at most 1073741824 symbols are supported"}},
        {{{"M", 2147483648.0}}, {"M is too large: at most 1073741824 symbols are supported"}},
        {{{"M", 1073741824.0}}, {}},
        {{{"Fb", 0.0}}, {"Bitrate,Fb, is either negative or 0 "}},
        {{{"Fb", -1.0}}, {"Bitrate,Fb, is either negative or 0 "}},
        {{{"upChoice", 2.0}}, {"Choice of Upsampling type is invalid"}},
        {{{"upChoice", 0.5}}, {"Choice of Upsampling type is invalid"}},
        {{{"upfactor", 0.0}}, {"Upsampling factor is either negative or 0"}},
        {{{"upfactor", 2.5}}, {"Choice of Upsampling factor is invalid"}},
        {{{"filtChoice", 0.0}}, {"Filter Choice is invalid"}},
        {{{"filtChoice", past_last}}, {"Requested filter choice does not exist"}},
        // Not a whole choice, so BT is checked too.
        {{{"filtChoice", 1.5}, {"BT", 0.0}},
         {"Filter Choice is invalid", "Bandwidth time product cannot be negative or zero"}},
        {{{"nTaps", 0.0}}, {"Number of filter taps is either negative or 0"}},
        {{{"nTaps", -3.0}}, {"Number of filter taps is either negative or 0"}},
        {{{"nTaps", 2.5}}, {"Number of filter taps cannot be Fractional!!"}},
        {{{"nTaps", 2147483648.0}}, {"Number of filter taps is too large: at most 2147483647"}},
        {{{"rollOff", -0.1}}, {"Roll off cannot be negative"}},
        {{{"rollOff", 1.5}}, {" Roll Off cannot be greater than 1"}},
        {{{"filtChoice", 2.0}, {"rollOff", 2.0}}, {" Roll Off cannot be greater than 1"}},
        {{{"rollOff", 1.0}, {"BT", 0.0}}, {}},  // the spectra read no BT
        {{{"filtChoice", 3.0}, {"rollOff", 5.0}, {"BT", -1.0}}, {}},
        {{{"filtChoice", gaussian}, {"BT", 0.0}}, {"Bandwidth time product cannot be negative or zero"}},
        {{{"filtChoice", gaussian}, {"BT", -0.5}, {"rollOff", 2.0}},
         {"Bandwidth time product cannot be negative or zero"}},
        // NaN and the infinities pass no comparison, so each is a failure of its own.
        {{{"M", nan}}, {"M must be a finite number"}},
        {{{"M", inf}}, {"M must be a finite number"}},
        {{{"Fb", inf}}, {"Fb must be a finite number"}},
        {{{"upChoice", nan}}, {"upChoice must be a finite number"}},
        {{{"upfactor", -inf}}, {"upfactor must be a finite number"}},
        {{{"filtChoice", nan}}, {"filtChoice must be a finite number"}},
        {{{"nTaps", inf}}, {"nTaps must be a finite number"}},
        {{{"rollOff", nan}}, {"rollOff must be a finite number"}},
        {{{"filtChoice", gaussian}, {"BT", nan}}, {"BT must be a finite number"}},
    };
}

std::vector<row> with_shared(double gaussian, double past_last, std::vector<row> own) {
    // The shared rows run first and a source's own rows follow.
    std::vector<row> rows = shared_rows(gaussian, past_last);
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

TEST(psk_validation, every_message_rejects_in_table_order) {
    // Here choice 4 reads BT and 5 is the first that does not exist. Both ends of the symFrac
    // range belong to it: 1.0 is accepted, -0.1 and 1.5 are not. The last row breaks eight
    // parameters at once and expects eight messages, so validation goes on after a failure, and BT
    // is still checked although filtChoice 0 is itself refused.
    check_rows<korvi::psk_iq_source>(with_shared(
        4, 5,
        {
            {{{"M", 2.0}}, {}},
            {{{"M", 8.0}}, {}},
            {{{"symFrac", -0.1}}, {"Fractional symbol Offset is negative,invalid choice"}},
            {{{"symFrac", 1.5}}, {"Fractional symbol offset is greater than 1 symbol, 0<=symFrac<=1"}},
            {{{"symFrac", 1.0}}, {}},
            {{{"symFrac", nan}}, {"symFrac must be a finite number"}},
            // Set in reverse, reported in table order.
            {{{"BT", 0.0},
              {"nTaps", 0.0},
              {"filtChoice", 0.0},
              {"symFrac", 2.0},
              {"upfactor", 0.0},
              {"upChoice", 3.0},
              {"Fb", 0.0},
              {"M", 6.0}},
             {"M is not an integer power of 2", "Bitrate,Fb, is either negative or 0 ",
              "Choice of Upsampling type is invalid", "Upsampling factor is either negative or 0",
              "Fractional symbol offset is greater than 1 symbol, 0<=symFrac<=1", "Filter Choice is invalid",
              "Number of filter taps is either negative or 0", "Bandwidth time product cannot be negative or zero"}},
        }));
}

TEST(qam_validation, every_message_rejects_in_table_order) {
    // Given for powers of 2 with an odd exponent: 2, 8 and 32 are 2^1, 2^3 and 2^5, while 16 and
    // 64 are 2^4 and 2^6 and pass. The shared row that accepts 2^30 holds here too, since 30 is
    // even.
    const std::string odd =
        "M must be an even power of 2 (4, 16, 64, ...): each symbol's bits split into equal I and Q halves";
    // The last row sets nine bad values but expects eight messages: with filtChoice 9 the roll-off
    // of -1 is not reported, while BT is. The message for d comes between those for Fb and
    // upChoice, which fixes its place in the table.
    check_rows<korvi::qam_iq_source>(
        with_shared(4, 5,
                    {
                        {{{"M", 2.0}}, {odd}},
                        {{{"M", 8.0}}, {odd}},
                        {{{"M", 32.0}}, {odd}},
                        {{{"M", 16.0}}, {}},
                        {{{"M", 64.0}}, {}},
                        {{{"d", 0.0}}, {"Choice of d is invalid"}},
                        {{{"d", -2.0}}, {"Choice of d is invalid"}},
                        {{{"d", nan}}, {"d must be a finite number"}},
                        {{{"BT", 0.0},
                          {"rollOff", -1.0},
                          {"nTaps", 1.5},
                          {"filtChoice", 9.0},
                          {"upfactor", 1.5},
                          {"upChoice", -1.0},
                          {"d", 0.0},
                          {"Fb", -5.0},
                          {"M", 8.0}},
                         {odd, "Bitrate,Fb, is either negative or 0 ", "Choice of d is invalid",
                          "Choice of Upsampling type is invalid", "Choice of Upsampling factor is invalid",
                          "Requested filter choice does not exist", "Number of filter taps cannot be Fractional!!",
                          "Bandwidth time product cannot be negative or zero"}},
                    }));
}

TEST(cpm_validation, every_message_rejects_in_table_order) {
    // Choice 4 reads neither rollOff nor BT in this source, so the choice that reads BT moves to 5
    // and the first missing one to 6. A deviation of 0 is valid and only a negative one is
    // refused. In the last row filtChoice 2 is valid and reads the roll-off, so eight settings
    // give seven messages, with the roll-off reported after the deviation.
    check_rows<korvi::cpm_iq_source>(with_shared(
        5, 6,
        {
            {{{"M", 2.0}}, {}},
            {{{"M", 8.0}}, {}},
            {{{"filtChoice", 5.0}}, {}},
            {{{"filtChoice", 4.0}, {"rollOff", 2.0}, {"BT", 0.0}}, {}},
            {{{"freq_deviation", -1.0}}, {"Invalid choice of frequecy deviation"}},
            {{{"freq_deviation", 0.0}}, {}},
            {{{"freq_deviation", inf}}, {"freq_deviation must be a finite number"}},
            {{{"rollOff", 3.0},
              {"freq_deviation", -1.0},
              {"nTaps", -1.0},
              {"filtChoice", 2.0},
              {"upfactor", 2.5},
              {"upChoice", 2.0},
              {"Fb", 0.0},
              {"M", 1.0}},
             {"Choice of M is invalid", "Bitrate,Fb, is either negative or 0 ", "Choice of Upsampling type is invalid",
              "Choice of Upsampling factor is invalid", "Number of filter taps is either negative or 0",
              "Invalid choice of frequecy deviation", " Roll Off cannot be greater than 1"}},
        }));
}

// Without a name the messages arrive bare, and the next commit's messages carry no earlier name.
TEST(iq_validation, the_prefix_follows_the_instance_name) {
    model_under_test<korvi::psk_iq_source> model;
    EXPECT_EQ(rejected_messages(model, {{"M", 0.0}}, "first"),
              std::vector<std::string>{"first - M is either negative or 0"});
    // Empties the host's records between the two commits on the same model, so the second
    // comparison does not depend on the first commit's message.
    model.host.clear();
    EXPECT_EQ(rejected_messages(model, {{"M", 0.0}}), std::vector<std::string>{"M is either negative or 0"});
}

}  // namespace
}  // namespace korvi_test
