// The setters of the instance modifiers of the I/Q sources (text and vector parameters), the range
// message over a ranged record of the suite's own, and the naming and state protocol of svpwm's
// modifiers.
#include <functional>
#include <string>
#include <vector>

#include "models/iq_sources/iq_source_models.hpp"
#include "probe_record.hpp"
#include "svpwm_batch_fixture.hpp"

namespace korvi_test {
namespace {

// "severity:text" of every message the host received.
std::vector<std::string> tagged(const fake_host& host) {
    std::vector<std::string> all;
    // Joining severity and text lets one vector comparison check the number, order, severity and
    // wording of the messages. Severity 4 with the text "M=8 not valid" becomes "4:M=8 not valid".
    for (const auto& message : host.messages) all.push_back(std::to_string(message.severity) + ":" + message.text);
    return all;
}

using cpm_record = korvi::instance_parameters<korvi::cpm_iq_source>;
using korvi::parameter_modifier_base;

// One setter call and everything it may leave behind. The call goes through the base class, not
// the concrete modifier. The check also runs after refused calls, so a setter that returns an
// error but still writes to the record fails its case.
struct setter_case {
    const char* label;
    std::function<int32_t(parameter_modifier_base&)> act;
    int32_t status;
    std::vector<std::string> messages;
    std::function<void(const cpm_record&)> check;
};

// A batch of an I/Q source with one model card, handing out its real instance modifier.
template <class M>
struct iq_batch {
    // The downcast gives the tests the concrete type, whose working() exposes the typed record
    // under edit. It is unchecked, so it holds only while a batch of M creates an
    // instance_parameter_modifier<M>.
    korvi::instance_parameter_modifier<M>& begin_instance() {
        return static_cast<korvi::instance_parameter_modifier<M>&>(*batch.new_instance(&card));
    }
    // The batch must stay declared before the card: members are initialised in declaration order,
    // and the initialiser of the card already calls into the batch.
    korvi::device_batch<M> batch;
    uint32_t card = batch.new_model()->commit_model();
};

class Modifiers : public svpwm_batch_test {
protected:
    // Runs before each test body, so the host is in place before a modifier can send anything. The
    // tests read messages from this one host even when the modifier belongs to an iq_batch of
    // their own.
    Modifiers() { host.install(handle(), set); }
};

TEST_F(Modifiers, SharedSettersOnAnIqSourceRecord) {
    // The returned lambda keeps the pointer and not a copy of the text, so the argument must
    // outlive the case table. String literals do.
    const auto text_is = [](const char* expected) {
        return [expected](const cpm_record& r) { EXPECT_EQ(r.bitfile, expected); };
    };
    // Samples one field of each kind, a text, a real and a vector, against its default. It fits
    // cases that aim at one of these three fields or at no parameter.
    const auto untouched = [](const cpm_record& r) {
        EXPECT_EQ(r.bitfile, "");
        EXPECT_EQ(r.M, 4);
        EXPECT_TRUE(r.noisevec.empty());
    };
    // Status 1 means stored. Status -1 covers a null or unknown name, a null text and a kind the
    // parameter does not take. Status -2 is text given to a real, which also sends an error
    // message. A real given to a text parameter is written with 17 significant digits, enough to
    // restore the same double: 0.35 becomes 0.34999999999999998, while 1.5 stays short. Integers
    // and bools are not converted to text.
    const std::vector<setter_case> cases{
        {"real to text", [](auto& m) { return m.set_real("bitfile", 1.5); }, 1, {}, text_is("1.5")},
        {"real to text, 17 digits",
         [](auto& m) { return m.set_real("BitFile", 0.35); },
         1,
         {},
         text_is("0.34999999999999998")},
        {"negative zero to text", [](auto& m) { return m.set_real("bitfile", -0.0); }, 1, {}, text_is("-0")},
        {"integer to text", [](auto& m) { return m.set_integer("bitfile", 3); }, -1, {}, untouched},
        {"bool to text", [](auto& m) { return m.set_bool("bitfile", true); }, -1, {}, untouched},
        {"text", [](auto& m) { return m.set_text("Bitfile", "F"); }, 1, {}, text_is("F")},
        {"text to real", [](auto& m) { return m.set_text("M", "8"); }, -2, {"4:M=8 not valid"}, untouched},
        {"text to a real named like a file",
         [](auto& m) { return m.set_text("noisefile", "x"); },
         -2,
         {"4:noisefile=x not valid"},
         [](const cpm_record& r) { EXPECT_EQ(r.noisefile, DBL_MAX); }},
        {"text to vector", [](auto& m) { return m.set_text("noisevec", "1"); }, -1, {}, untouched},
        {"real to vector", [](auto& m) { return m.set_real("noisevec", 1); }, -1, {}, untouched},
        {"text to nothing", [](auto& m) { return m.set_text("nothing", "F"); }, -1, {}, untouched},
        {"real, folded",
         [](auto& m) { return m.set_real("Fb", 2); },
         1,
         {},
         [](const cpm_record& r) { EXPECT_EQ(r.Fb, 2); }},
        {"integer",
         [](auto& m) { return m.set_integer("nTaps", 7); },
         1,
         {},
         [](const cpm_record& r) { EXPECT_EQ(r.nTaps, 7); }},
        {"bool",
         [](auto& m) { return m.set_bool("ALPHA", true); },
         1,
         {},
         [](const cpm_record& r) { EXPECT_EQ(r.ALPHA, 1); }},
        {"real to a real named like a file",
         [](auto& m) { return m.set_real("noisefile", 3); },
         1,
         {},
         [](const cpm_record& r) { EXPECT_EQ(r.noisefile, 3); }},
        {"vector element",
         [](auto& m) { return m.set_vector_element("NoiseVec", 2.0, 7); },
         1,
         {},
         [](const cpm_record& r) { EXPECT_EQ(r.noisevec, std::vector<double>{2.0}); }},
        {"vector element of a scalar", [](auto& m) { return m.set_vector_element("M", 2.0, 0); }, -1, {}, untouched},
        {"text vector element",
         [](auto& m) { return m.set_text_vector_element("noisevec", "1", 0); },
         -1,
         {},
         untouched},
        {"inherited",
         [](auto& m) { return m.set_inherited(nullptr, "base"); },
         -1,
         {"4:inherited parameter type base not recognized"},
         untouched},
        {"unsupported kind", [](auto& m) { return m.set_unsupported_kind("M", nullptr, 0); }, -1, {}, untouched},
        {"null name, real", [](auto& m) { return m.set_real(nullptr, 1); }, -1, {}, untouched},
        {"null name, integer", [](auto& m) { return m.set_integer(nullptr, 1); }, -1, {}, untouched},
        {"null name, bool", [](auto& m) { return m.set_bool(nullptr, true); }, -1, {}, untouched},
        {"null name, text", [](auto& m) { return m.set_text(nullptr, "F"); }, -1, {}, untouched},
        {"null text", [](auto& m) { return m.set_text("bitfile", nullptr); }, -1, {}, untouched},
        {"null name, vector", [](auto& m) { return m.set_vector_element(nullptr, 1, 0); }, -1, {}, untouched},
        {"null name, text vector",
         [](auto& m) { return m.set_text_vector_element(nullptr, "1", 0); },
         -1,
         {},
         untouched},
    };
    iq_batch<korvi::cpm_iq_source> cpm;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        host.clear();
        // Each case needs a record back at its defaults. The case "text" leaves F in bitfile, and
        // the next case expects bitfile to be empty although both use the same batch.
        auto& modifier = cpm.begin_instance();
        EXPECT_EQ(c.act(modifier), c.status);
        EXPECT_EQ(tagged(host), c.messages);
        c.check(modifier.working());
    }
}

TEST_F(Modifiers, VectorElementReplacesOrAppendsExactlyOne) {
    iq_batch<korvi::cpm_iq_source> cpm;
    auto& modifier = cpm.begin_instance();
    // A reference into the working record, so each later setter call shows through it without
    // another lookup.
    const auto& vector = modifier.working().noisevec;
    // An index past the end appends one element and does not pad: index 7 on an empty vector gives
    // size 1, not 8.
    EXPECT_EQ(modifier.set_vector_element("noisevec", 2.0, 7), 1);
    EXPECT_EQ(vector, std::vector<double>{2.0});
    EXPECT_EQ(modifier.set_vector_element("noisevec", 3.0, 0), 1);
    EXPECT_EQ(vector, std::vector<double>{3.0});
    // The largest 32-bit index is past the end of a one-element vector, so it appends. Code that
    // computed index + 1 in 32 bits would wrap to 0 here.
    EXPECT_EQ(modifier.set_vector_element("noisevec", 4.0, 0xFFFFFFFFu), 1);
    EXPECT_EQ(vector, (std::vector<double>{3.0, 4.0}));
    // The vector now has two elements, so index 1 is inside it and replaces 4.0 instead of
    // appending.
    EXPECT_EQ(modifier.set_vector_element("noisevec", 5.0, 1), 1);
    EXPECT_EQ(vector, (std::vector<double>{3.0, 5.0}));
}

TEST_F(Modifiers, EachSourceHasOnlyItsOwnParameters) {
    iq_batch<korvi::psk_iq_source> psk_batch;
    iq_batch<korvi::qam_iq_source> qam_batch;
    iq_batch<korvi::cpm_iq_source> cpm_batch;
    auto& psk = psk_batch.begin_instance();
    auto& qam = qam_batch.begin_instance();
    auto& cpm = cpm_batch.begin_instance();
    EXPECT_EQ(psk.set_real("FREQ_DEVIATION", 1), -1);
    // Text for a known real would answer -2, as M does for the CPM source. The -1 here therefore
    // shows that the name itself is missing from this source.
    EXPECT_EQ(psk.set_text("freq_deviation", "1"), -1);
    EXPECT_EQ(qam.set_real("FREQ_DEVIATION", 1), -1);
    EXPECT_EQ(cpm.set_real("FREQ_DEVIATION", 1), 1);
    EXPECT_EQ(psk.set_real("offset_phase", 45), 1);
    EXPECT_EQ(psk.set_real("SymFrac", 0.5), 1);
    EXPECT_EQ(qam.set_real("offset_phase", 45), -1);
    EXPECT_EQ(qam.set_real("d", 3), 1);
    EXPECT_EQ(psk.working().offset_phase, 45);
    EXPECT_EQ(psk.working().symFrac, 0.5);
    EXPECT_EQ(qam.working().d, 3);
    // The refused names above send nothing. An instance modifier only returns -1 for an unknown
    // name, whereas a model card also reports it to the host.
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Modifiers, OutOfRangeValuesAreStoredAndReported) {
    struct range_case {
        std::function<int32_t(parameter_modifier_base&)> act;
        std::vector<std::string> messages;
        double level;
    };
    // The message repeats the name as the caller spelled it and the value as the setter received
    // it, so true appears as 1. The upper bound 10 is itself in range. The last case writes a
    // field without a range and finds level still at its initial 5.
    const std::vector<range_case> cases{
        {[](auto& m) { return m.set_real("level", 11.5); },
         {"3:parameter level (=11.5) is outside the range 2,10."},
         11.5},
        {[](auto& m) { return m.set_integer("Level", 11); },
         {"3:parameter Level (=11) is outside the range 2,10."},
         11},
        {[](auto& m) { return m.set_bool("LEVEL", true); }, {"3:parameter LEVEL (=1) is outside the range 2,10."}, 1},
        {[](auto& m) { return m.set_real("level", 10); }, {}, 10},
        {[](auto& m) { return m.set_integer("whole", 20); }, {}, 5},
    };
    for (const auto& c : cases) {
        host.clear();
        probe_modifier<probe_record> modifier(batch.host());
        // Being out of range is no refusal: the setter answers 1 just as for a value inside the
        // range.
        EXPECT_EQ(c.act(modifier), 1);
        EXPECT_EQ(tagged(host), c.messages);
        EXPECT_EQ(modifier.working().level, c.level);
        // The key text is the message before its placeholders are filled in. The third placeholder
        // takes both bounds as one piece, "2,10".
        for (const auto& message : host.messages)
            EXPECT_EQ(message.key_text, "parameter $1 (=$2) is outside the range $3.");
    }
}

TEST_F(Modifiers, NameIsTheMessagePrefixUntilTheCommit) {
    parameter_modifier_base& card = *batch.new_model();
    card.set_name("card1");
    EXPECT_EQ(batch.host().messages().context_text, "card1");
    EXPECT_EQ(card.set_bool("nothing", true), -1);
    // Committing ends the naming: the context text is empty again, so later messages carry no
    // prefix from this card.
    model = card.commit_model();
    ASSERT_NE(model, KORVI_NONE);
    EXPECT_EQ(batch.host().messages().context_text, "");

    parameter_modifier_base& instance = *batch.new_instance(&model);
    instance.set_name("g1");
    instance.set_name(nullptr);
    EXPECT_EQ(batch.host().messages().context_text, "g1") << "a null name is refused";
    // The refused text sends a message with the instance's prefix but does not block the commit
    // that follows.
    EXPECT_EQ(instance.set_text("pwm_freq", "8"), -2);
    EXPECT_NE(instance.commit_instance(), KORVI_NONE);
    // The card modifier is used again after both commits. Its message now has no prefix, which
    // shows that neither card1 nor g1 lingers.
    EXPECT_EQ(card.set_bool("nothing", false), -1);
    EXPECT_EQ(tagged(host),
              (std::vector<std::string>{"3:card1 - parameter nothing not recognized", "4:g1 - pwm_freq=8 not valid",
                                        "3:parameter nothing not recognized"}));
}

TEST_F(Modifiers, StateFlagsAndConstantAnswers) {
    parameter_modifier_base& card = *batch.new_model();
    EXPECT_EQ(card.is_instance_modifier(), 0u);
    EXPECT_FALSE(card.is_modifying_existing());
    EXPECT_FALSE(card.set_setup_argument(3));
    // A model card knows none of the instance parameters, so even a valid svpwm name answers 0.
    EXPECT_EQ(card.has_parameter("pwm_freq"), 0u);
    EXPECT_FALSE(card.no_operation());
    EXPECT_EQ(card.set_unsupported_kind("pwm_freq", nullptr, 0), -1);
    EXPECT_EQ(card.set_inherited(nullptr, nullptr), -1) << "a null type name is refused";
    // Committing a card as an instance yields no id and leaves the card usable, since the
    // commit_model call that follows supplies the id for the rest of the test.
    EXPECT_EQ(card.commit_instance(), KORVI_NONE);
    model = card.commit_model();
    EXPECT_TRUE(batch.modify_model(&model)->is_modifying_existing());

    parameter_modifier_base& instance = *batch.new_instance(&model);
    EXPECT_EQ(instance.is_instance_modifier(), 1u);
    EXPECT_FALSE(instance.is_modifying_existing());
    EXPECT_TRUE(instance.set_setup_argument(3));
    // The last result is 0 until the instance is committed and 1 afterwards. The refused
    // commit_model call comes in between.
    EXPECT_EQ(instance.last_result(), 0u);
    EXPECT_EQ(instance.commit_model(), KORVI_NONE);
    for (const char* name : {"pwm_freq", "PWM_FREQ", "Dead_Time_Igbt"}) EXPECT_EQ(instance.has_parameter(name), 1u);
    // The cast is needed because a bare nullptr has a different type from the literals, and the
    // element type of the braced list could not be deduced.
    for (const char* name : {"pwm", "", static_cast<const char*>(nullptr)}) EXPECT_EQ(instance.has_parameter(name), 0u);
    EXPECT_EQ(instance.batch(), &batch);
    EXPECT_EQ(card.batch(), &batch);
    const uint32_t id = instance.commit_instance();
    ASSERT_NE(id, KORVI_NONE);
    EXPECT_EQ(instance.last_result(), 1u);
    EXPECT_TRUE(batch.modify_instance(&id)->is_modifying_existing());
}

}  // namespace
}  // namespace korvi_test
