// Parameters through the C hook entries of real batches: every status code and message of both
// modifiers, the readers, and the parameter dump into the message stream.
#include <cfloat>
#include <ostream>
#include <string>
#include <vector>

#include "library_fixture.hpp"

namespace korvi_test {
namespace {

// Which modifier a case drives: the one of a model card or the one of an instance.
enum class side { card, instance };
// The enumerators index operation_names by value, so both lists must keep the same order.
enum class op {
    set_real,
    set_integer,
    set_text,
    set_bool,
    set_vector_element,
    set_text_vector_element,
    resize_vector,
    set_inherited,
    has_parameter
};

// A case sets only the fields its operation reads. index is the element for the vector setters and
// the new size for resize_vector.
struct arguments {
    double real = 0;
    int32_t integer = 0;
    const char* text = nullptr;
    bool flag = false;
    uint32_t index = 0;
};

// status also carries the answer of has_parameter, as 0 or 1. messages is the complete list
// expected, in order, so an empty list asserts silence.
struct modifier_case {
    const char* model;
    side where;
    op operation;
    const char* name;
    arguments given;
    int32_t status;
    std::vector<std::string> messages;  // "severity:text"
};

const char* const operation_names[] = {"set_real",      "set_integer",        "set_text",
                                       "set_bool",      "set_vector_element", "set_text_vector_element",
                                       "resize_vector", "set_inherited",      "has_parameter"};

// A null name is replaced before it is streamed, since streaming a null character pointer is
// undefined.
void PrintTo(const modifier_case& c, std::ostream* out) {
    *out << c.model << (c.where == side::card ? " card " : " instance ")
         << operation_names[static_cast<int>(c.operation)] << " \"" << (c.name ? c.name : "(null)") << '"';
}

// Translates a case into one hook call, so that the tables can stay plain data.
int32_t run(const modifier_case& c, void* modifier) {
    const hook_table& e = library_hooks();
    const arguments& a = c.given;
    switch (c.operation) {
        case op::set_real: return e.set_real(modifier, c.name, a.real);
        case op::set_integer: return e.set_integer(modifier, c.name, a.integer);
        case op::set_text: return e.set_text(modifier, c.name, a.text);
        case op::set_bool: return e.set_bool(modifier, c.name, a.flag);
        case op::set_vector_element: return e.set_vector_element(modifier, c.name, a.real, a.index);
        case op::set_text_vector_element: return e.set_text_vector_element(modifier, c.name, a.text, a.index);
        case op::resize_vector: return e.resize_vector(modifier, c.name, a.index);
        // The name goes in as the last argument, where the hook expects the inherited type; the
        // one before it stays null.
        case op::set_inherited: return e.set_inherited(modifier, nullptr, c.name);
        case op::has_parameter: return static_cast<int32_t>(e.has_parameter(modifier, c.name));
    }
    // No case expects 99, so an operation without a branch above fails its test.
    return 99;
}

// Joins severity and text, as in "4:pwm_freq=8 not valid", so that one list comparison checks both
// along with the order.
std::vector<std::string> tagged(const fake_host& host) {
    std::vector<std::string> all;
    for (const auto& message : host.messages) all.push_back(std::to_string(message.severity) + ":" + message.text);
    return all;
}

class Modifiers : public library_test, public ::testing::WithParamInterface<modifier_case> {};

// The host goes in before the modifier exists, so its messages are caught from the start.
// Committing the card has to be silent, because the final comparison takes in all messages since
// the install.
TEST_P(Modifiers, AnswerTheirStatusAndMessages) {
    const modifier_case& c = GetParam();
    void* batch = make_batch(c.model);
    ASSERT_NE(batch, nullptr) << c.model << " is not registered";
    install_host(batch);
    const uint32_t card = commit_card(batch);
    ASSERT_NE(card, KORVI_NONE);
    // An instance modifier needs the id of a committed card, while a card modifier needs only the
    // batch.
    void* modifier =
        c.where == side::card ? library_hooks().new_model(batch) : library_hooks().new_instance(batch, &card);
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(run(c, modifier), c.status);
    EXPECT_EQ(tagged(host), c.messages);
}

constexpr side on_card = side::card;
constexpr side instance = side::instance;
// In the tables, a card ignores a parameter that belongs to the instance and refuses a name it
// does not know. An instance also refuses a setter of the wrong kind, and answers not_valid for
// text given to a number. The later tests write accepted, refused and not_valid as 1, -1 and -2.
constexpr int32_t accepted = KORVI_STATUS_ACCEPTED;
constexpr int32_t ignored = KORVI_STATUS_IGNORED;
constexpr int32_t refused = KORVI_STATUS_REFUSED;
constexpr int32_t not_valid = KORVI_STATUS_NOT_VALID;
// Gives the null name a pointer type and a readable place in the tables.
const char* const no_name = nullptr;

// Instance-side refusals that every model answers alike.
std::vector<modifier_case> common_cases(const char* model, const char* real_name) {
    // real_name must be a numeric instance parameter of the model. Most refusals of an unknown
    // name are silent; the exceptions carry their text here, such as a card's set_bool, which
    // reports what the instance's does not. The two sides also word a refused resize differently:
    // "nothing is not a vector." on a card, "parameter ... is not a vector." on an instance. M_
    // and value_ are reported as positional, X_VALUE_ by its name. has_parameter answers 0 on a
    // card even for a real parameter.
    return {
        {model, instance, op::set_real, "nothing", {.real = 1}, refused, {}},
        {model, instance, op::set_integer, "nothing", {.integer = 1}, refused, {}},
        {model, instance, op::set_bool, "nothing", {.flag = true}, refused, {}},
        {model, instance, op::set_text, "nothing", {.text = "8"}, refused, {}},
        {model,
         instance,
         op::set_text,
         real_name,
         {.text = "8"},
         not_valid,
         {"4:" + std::string(real_name) + "=8 not valid"}},
        {model, instance, op::set_vector_element, real_name, {.real = 1}, refused, {}},
        {model, instance, op::set_text_vector_element, real_name, {.text = "1"}, refused, {}},
        {model, instance, op::resize_vector, "M_", {.index = 2}, refused, {"3:positional parameter is not a vector."}},
        {model,
         instance,
         op::resize_vector,
         "X_VALUE_",
         {.index = 2},
         refused,
         {"3:parameter X_VALUE_ is not a vector."}},
        {model,
         instance,
         op::resize_vector,
         "value_",
         {.index = 2},
         refused,
         {"3:positional parameter is not a vector."}},
        {model, instance, op::resize_vector, "", {.index = 2}, refused, {"3:parameter  is not a vector."}},
        {model,
         instance,
         op::resize_vector,
         real_name,
         {.index = 2},
         refused,
         {"3:parameter " + std::string(real_name) + " is not a vector."}},
        {model, instance, op::set_inherited, "base", {}, refused, {"4:inherited parameter type base not recognized"}},
        {model, instance, op::has_parameter, real_name, {}, 1, {}},
        {model, instance, op::has_parameter, "nothing", {}, 0, {}},
        {model, on_card, op::set_real, real_name, {.real = 1}, ignored, {}},
        {model, on_card, op::set_real, "nothing", {.real = 1}, refused, {}},
        {model, on_card, op::set_integer, real_name, {.integer = 1}, ignored, {}},
        {model, on_card, op::set_integer, "nothing", {.integer = 1}, refused, {}},
        {model, on_card, op::set_text, real_name, {.text = "8"}, ignored, {}},
        {model, on_card, op::set_text, "nothing", {.text = "8"}, refused, {}},
        {model, on_card, op::set_bool, real_name, {.flag = true}, ignored, {}},
        {model, on_card, op::set_bool, "nothing", {.flag = true}, refused, {"3:parameter nothing not recognized"}},
        {model, on_card, op::set_vector_element, real_name, {.real = 1}, ignored, {}},
        {model, on_card, op::set_vector_element, "nothing", {.real = 1}, refused, {}},
        {model, on_card, op::set_text_vector_element, real_name, {.text = "1"}, ignored, {}},
        {model, on_card, op::set_text_vector_element, "nothing", {.text = "1"}, refused, {}},
        {model, on_card, op::resize_vector, real_name, {.index = 2}, ignored, {}},
        {model, on_card, op::resize_vector, "nothing", {.index = 2}, refused, {"3:nothing is not a vector."}},
        {model, on_card, op::set_inherited, "base", {}, refused, {"4:inherited parameter type base not recognized"}},
        {model, on_card, op::has_parameter, real_name, {}, 0, {}},
        // A null name or text is refused without a message.
        {model, instance, op::set_real, no_name, {.real = 1}, refused, {}},
        {model, instance, op::set_integer, no_name, {.integer = 1}, refused, {}},
        {model, instance, op::set_text, no_name, {.text = "8"}, refused, {}},
        {model, instance, op::set_text, real_name, {.text = nullptr}, refused, {}},
        {model, instance, op::set_bool, no_name, {.flag = true}, refused, {}},
        {model, instance, op::set_vector_element, no_name, {.real = 1}, refused, {}},
        {model, instance, op::set_text_vector_element, no_name, {.text = "1"}, refused, {}},
        {model, instance, op::resize_vector, no_name, {.index = 2}, refused, {}},
        {model, instance, op::has_parameter, no_name, {}, 0, {}},
        {model, on_card, op::set_bool, no_name, {.flag = true}, refused, {}},
        {model, on_card, op::resize_vector, no_name, {.index = 2}, refused, {}},
    };
}

// Starts from the shared table with pwm_freq as the numeric parameter, then adds what svpwm
// answers in its own way.
std::vector<modifier_case> svpwm_cases() {
    auto cases = common_cases("svpwm", "pwm_freq");
    // Names match in any letter case, and a numeric parameter takes an integer or a bool as well
    // as a real. M is refused under its own name here, unlike the positional M_ of the shared
    // table.
    const std::vector<modifier_case> own{
        {"svpwm", instance, op::set_real, "PWM_FREQ", {.real = 2000}, accepted, {}},
        {"svpwm", instance, op::set_real, "Pwm_Freq", {.real = 2000}, accepted, {}},
        {"svpwm", instance, op::set_integer, "vout_mag", {.integer = 3}, accepted, {}},
        {"svpwm", instance, op::set_bool, "dead_time_igbt", {.flag = true}, accepted, {}},
        {"svpwm", instance, op::resize_vector, "M", {.index = 2}, refused, {"3:parameter M is not a vector."}},
    };
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

// One table serves the three IQ sources. M is the numeric parameter for the shared cases, since
// all three have it.
std::vector<modifier_case> iq_cases(const char* model) {
    auto cases = common_cases(model, "M");
    // The parameters differ in what they take. bitfile holds text and accepts a real, but neither
    // an integer nor a bool. noisefile is the reverse: a real is accepted and text is not valid.
    // noisevec takes only element writes and a resize, and an element may be written at index 7
    // before any resize. freq_deviation exists only in cpm_iq_source, so its expected status
    // depends on the model; the conversion to std::string compares the letters, not the pointers.
    const std::vector<modifier_case> own{
        {model, instance, op::set_real, "Fb", {.real = 2}, accepted, {}},
        {model, instance, op::set_real, "FB", {.real = 2}, accepted, {}},
        {model, instance, op::set_real, "bitfile", {.real = 1.5}, accepted, {}},
        {model, instance, op::set_integer, "bitfile", {.integer = 3}, refused, {}},
        {model, instance, op::set_bool, "bitfile", {.flag = true}, refused, {}},
        {model, instance, op::set_text, "bitfile", {.text = "F"}, accepted, {}},
        {model, instance, op::set_text, "noisevec", {.text = "1"}, refused, {}},
        {model, instance, op::set_real, "noisevec", {.real = 1}, refused, {}},
        {model, instance, op::set_text, "noisefile", {.text = "x"}, not_valid, {"4:noisefile=x not valid"}},
        {model, instance, op::set_real, "noisefile", {.real = 3}, accepted, {}},
        {model, instance, op::set_vector_element, "noisevec", {.real = 2, .index = 7}, accepted, {}},
        {model, instance, op::set_text_vector_element, "noisevec", {.text = "1"}, refused, {}},
        {model, instance, op::resize_vector, "NOISEVEC", {.index = 3}, accepted, {}},
        {model,
         instance,
         op::resize_vector,
         "bitfile",
         {.index = 3},
         refused,
         {"3:parameter bitfile is not a vector."}},
        {model, instance, op::has_parameter, "noisevec", {}, 1, {}},
        {model, instance, op::has_parameter, "BitFile", {}, 1, {}},
        {model, on_card, op::set_text, "bitfile", {.text = "F"}, ignored, {}},
        {model, on_card, op::set_real, "bitfile", {.real = 1}, ignored, {}},
        {model, on_card, op::set_vector_element, "noisevec", {.real = 1}, ignored, {}},
        {model, on_card, op::resize_vector, "noisevec", {.index = 3}, ignored, {}},
        {model,
         instance,
         op::set_real,
         "freq_deviation",
         {.real = 1},
         std::string(model) == "cpm_iq_source" ? accepted : refused,
         {}},
    };
    // Appending keeps the shared cases at the same indices in each suite, so equal numbers in the
    // test names mean equal cases.
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

// GoogleTest allows only letters, digits and underscores in a name and requires it to be unique.
// The parameter name is therefore left out, as it may be null, empty or contain other characters,
// and the index tells cases apart: the first one is svpwm_instance_set_real_0.
std::string case_name(const ::testing::TestParamInfo<modifier_case>& info) {
    const modifier_case& c = info.param;
    return std::string(c.model) + "_" + (c.where == on_card ? "card_" : "instance_") +
           operation_names[static_cast<int>(c.operation)] + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Svpwm, Modifiers, ::testing::ValuesIn(svpwm_cases()), case_name);
// The IQ suites run the same table; only the model name changes, and with it the freq_deviation
// case.
INSTANTIATE_TEST_SUITE_P(CpmIqSource, Modifiers, ::testing::ValuesIn(iq_cases("cpm_iq_source")), case_name);
INSTANTIATE_TEST_SUITE_P(PskIqSource, Modifiers, ::testing::ValuesIn(iq_cases("psk_iq_source")), case_name);
INSTANTIATE_TEST_SUITE_P(QamIqSource, Modifiers, ::testing::ValuesIn(iq_cases("qam_iq_source")), case_name);

using Parameters = library_test;

TEST_F(Parameters, NameIsTheMessagePrefixUntilTheCommit) {
    void* batch = make_batch("svpwm");
    install_host(batch);
    const uint32_t card = commit_card(batch);
    void* modifier = library_hooks().new_instance(batch, &card);
    library_hooks().set_name(modifier, "g1");
    // A null name must leave the earlier one in place, as the g1 prefix in the expected message
    // shows.
    library_hooks().set_name(modifier, nullptr);
    EXPECT_EQ(library_hooks().set_text(modifier, "pwm_freq", "8"), -2);
    EXPECT_NE(library_hooks().commit_instance(modifier), KORVI_NONE);
    // Comes from a new card modifier after the commit, so its message must carry no prefix left
    // over from g1.
    EXPECT_EQ(library_hooks().set_bool(library_hooks().new_model(batch), "x", true), -1);
    EXPECT_EQ(tagged(host), (std::vector<std::string>{"4:g1 - pwm_freq=8 not valid", "3:parameter x not recognized"}));
    ASSERT_EQ(host.messages.size(), 2u);
    // The key is the bare template with its placeholders; neither the prefix nor the values are
    // part of it.
    EXPECT_EQ(host.messages[0].key_text, "$1=$2 not valid");
    EXPECT_EQ(host.messages[1].key_text, "parameter $1 not recognized");
}

TEST_F(Parameters, SvpwmValuesReadBackThroughTheReader) {
    void* batch = make_batch("svpwm");
    const uint32_t card = commit_card(batch);
    void* modifier = library_hooks().new_instance(batch, &card);
    // Three setters and three spellings of case all feed numeric parameters: the integer 3 and the
    // bool true must read back as 3 and 1.
    ASSERT_EQ(library_hooks().set_real(modifier, "Pwm_Freq", 2500), 1);
    ASSERT_EQ(library_hooks().set_integer(modifier, "vout_mag", 3), 1);
    ASSERT_EQ(library_hooks().set_bool(modifier, "DEAD_TIME_IGBT", true), 1);
    const uint32_t id = library_hooks().commit_instance(modifier);
    ASSERT_NE(id, KORVI_NONE);

    // No host is installed in this test, so setting, committing and reading have to work without
    // callbacks.
    void* reader = library_hooks().read_instance(batch, &id);
    double out = -1;
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, double>>{{"PWM_FREQ", 2500}, {"VOUT_MAG", 3}, {"DEAD_TIME_IGBT", 1}}) {
        // The reader is asked with upper-case keys, which is how it finds the numbers.
        EXPECT_TRUE(library_hooks().get_real(reader, key, &out)) << key;
        EXPECT_EQ(out, value) << key;
    }
    // Reset to marks that no parameter holds, so the checks below also prove that a failed read
    // leaves its output untouched.
    out = -1;
    const char* text = nullptr;
    // Unlike the setters, this read does not fold case: the lower-case key finds nothing. The next
    // two ask for the right key as the wrong kind.
    EXPECT_FALSE(library_hooks().get_real(reader, "pwm_freq", &out));
    EXPECT_FALSE(library_hooks().get_text(reader, "PWM_FREQ", &text));
    EXPECT_FALSE(library_hooks().get_vector_element(reader, "PWM_FREQ", &out, 0));
    EXPECT_EQ(out, -1);
    EXPECT_EQ(text, nullptr);
    // These hooks answer false even for a reader of a committed instance.
    for (auto no_query : library_hooks().reader_no_query) EXPECT_FALSE(no_query(reader));

    // A second commit of the same record.
    void* fresh = library_hooks().new_instance(batch, &card);
    // The first instance was committed with a dead time of 1. Reading the default 0.001 from the
    // second shows that a new modifier starts from the defaults, not from the last record.
    const uint32_t second = library_hooks().commit_instance(fresh);
    ASSERT_TRUE(library_hooks().get_real(library_hooks().read_instance(batch, &second), "DEAD_TIME_IGBT", &out));
    EXPECT_EQ(out, 0.001);

    // Only two instances were committed in this batch, so this id belongs to none.
    const uint32_t unknown = second + 10;
    EXPECT_FALSE(library_hooks().get_real(library_hooks().read_instance(batch, &unknown), "PWM_FREQ", &out));
    // The id is valid here, but a card holds no instance parameters to read.
    EXPECT_FALSE(library_hooks().get_real(library_hooks().read_model(batch, &card), "PWM_FREQ", &out));
}

class IqReaders : public library_test, public ::testing::WithParamInterface<const char*> {};

// Shared by the reader test and the dump test, both of which need a commit that does not fall back
// on the random source.
const char bits[] = "#01101100";

TEST_P(IqReaders, TextsAndVectorsReadBack) {
    void* batch = make_batch(GetParam());
    ASSERT_NE(batch, nullptr) << GetParam() << " is not registered";
    host.stop_time = 1e-5;
    install_host(batch);
    const uint32_t card = commit_card(batch);
    void* modifier = library_hooks().new_instance(batch, &card);
    // A bit list keeps the random source, which writes a time seed back, out of the set-up.
    ASSERT_EQ(library_hooks().set_text(modifier, "bitlist", bits), 1);
    ASSERT_EQ(library_hooks().set_text(modifier, "fundname", "F"), 1);
    // A real given to a text parameter is kept as text with 17 significant digits, so 0.35 reads
    // back below as 0.34999999999999998.
    ASSERT_EQ(library_hooks().set_real(modifier, "bitfile", 0.35), 1) << "names no file: the bit list is used";
    // An index past the end appends instead of filling a gap. Writing 2 at 7 gives {2}, writing 3
    // at 0 replaces it to give {3}, writing 4 at 9 gives {3, 4}, and the resize to 3 pads with
    // zero to {3, 4, 0}, the list expected at the end.
    ASSERT_EQ(library_hooks().set_vector_element(modifier, "noisevec", 2.0, 7), 1);
    ASSERT_EQ(library_hooks().set_vector_element(modifier, "noisevec", 3.0, 0), 1);
    ASSERT_EQ(library_hooks().set_vector_element(modifier, "NoiseVec", 4.0, 9), 1);
    ASSERT_EQ(library_hooks().resize_vector(modifier, "noisevec", 3), 1);
    const uint32_t id = library_hooks().commit_instance(modifier);
    ASSERT_NE(id, KORVI_NONE) << ::testing::PrintToString(host.texts());

    void* reader = library_hooks().read_instance(batch, &id);
    const char* text = nullptr;
    // M is a number, so asking for it as text fails.
    EXPECT_FALSE(library_hooks().get_text(reader, "M", &text));
    ASSERT_TRUE(library_hooks().get_text(reader, "BITFILE", &text));
    EXPECT_STREQ(text, "0.34999999999999998");
    // Text reads accept any letter case, as this key and the lower-case bitlist show, whereas the
    // numeric read of seed further down fails for its case.
    ASSERT_TRUE(library_hooks().get_text(reader, "FundName", &text));
    EXPECT_STREQ(text, "F");
    ASSERT_TRUE(library_hooks().get_text(reader, "bitlist", &text));
    EXPECT_STREQ(text, bits);
    double out = 0;
    EXPECT_TRUE(library_hooks().get_real(reader, "SEED", &out));
    // DBL_MAX stands for a seed that was not given. The bit list set above keeps the set-up from
    // writing one back.
    EXPECT_EQ(out, DBL_MAX);
    EXPECT_FALSE(library_hooks().get_real(reader, "seed", &out));
    std::vector<double> elements;
    // Runs until the reader refuses an index, so the comparison checks the vector's length as well
    // as its values.
    for (uint32_t i = 0; library_hooks().get_vector_element(reader, "NOISEVEC", &out, i); ++i) elements.push_back(out);
    EXPECT_EQ(elements, (std::vector<double>{3.0, 4.0, 0.0}));
}

INSTANTIATE_TEST_SUITE_P(Parameters, IqReaders, ::testing::Values("cpm_iq_source", "psk_iq_source", "qam_iq_source"));

using Dump = library_test;

// One committed instance with default parameters.
uint32_t default_instance(void* batch, uint32_t card) {
    // No parameter is set in between, so the dumps that use this show the model's defaults.
    return library_hooks().commit_instance(library_hooks().new_instance(batch, &card));
}

TEST_F(Dump, SvpwmInstanceLinesInKeyOrder) {
    void* batch = make_batch("svpwm");
    install_host(batch);
    const uint32_t id = default_instance(batch, commit_card(batch));
    // Drops what the set-up sent, because the counts and indices below cover the dump alone.
    host.clear();
    EXPECT_EQ(library_hooks().dump_instance(batch, &id), 1u);
    // The model heading has no lines under it, since the card holds no parameters. The heading
    // texts begin with a line break that is part of the message.
    EXPECT_EQ(host.texts(0), (std::vector<std::string>{"\nmodel parameters", "\ninstance parameters",
                                                       "DEAD_TIME_IGBT = 0.001", "PWM_FREQ = 1000", "VOUT_MAG = 1"}));
    ASSERT_EQ(host.messages.size(), 5u);
    EXPECT_EQ(host.messages[0].key_text, "\nmodel parameters");
    EXPECT_EQ(host.messages[2].key_text, "DEAD_TIME_IGBT = $1") << "the host's key for the template";
    // One key request for each of the three parameter lines. The two headings add none.
    EXPECT_EQ(host.message_key_calls, 3);
}

TEST_F(Dump, UnknownInstanceIsNotFound) {
    void* batch = make_batch("svpwm");
    install_host(batch);
    const uint32_t id = default_instance(batch, commit_card(batch));
    host.clear();
    // Tries the id right after the committed one, one far beyond it and the value for no id. The
    // headings are still sent before the lookup's result shows, and the answer turns to 0.
    for (const uint32_t unknown : {id + 1, id + 1000, KORVI_NONE}) {
        EXPECT_EQ(library_hooks().dump_instance(batch, &unknown), 0u);
        EXPECT_EQ(host.texts(0),
                  (std::vector<std::string>{"\nmodel parameters", "\ninstance parameters", "\nNOT FOUND"}));
        // Without this the next round would compare against the messages of both.
        host.clear();
    }
}

TEST_F(Dump, FilterRejectingInformationSuppressesEverything) {
    void* batch = make_batch("svpwm");
    install_host(batch);
    const uint32_t id = default_instance(batch, commit_card(batch));
    host.clear();
    // Rejects severity 0, the level the dump writes at, and lets the others through.
    host.filter = [](uint32_t, uint32_t severity) { return severity != 0; };
    // Still 1: the answer tells whether the instance was found, not whether anything was printed.
    EXPECT_EQ(library_hooks().dump_instance(batch, &id), 1u);
    EXPECT_TRUE(host.messages.empty());
    // Rejected lines must not even cost a key request, so the filter has to be asked first.
    EXPECT_EQ(host.message_key_calls, 0);
}

TEST_F(Dump, IqSourceLinesShowSixDigits) {
    void* batch = make_batch("cpm_iq_source");
    ASSERT_NE(batch, nullptr) << "cpm_iq_source is not registered";
    host.stop_time = 1e-5;
    install_host(batch);
    const uint32_t card = commit_card(batch);
    void* modifier = library_hooks().new_instance(batch, &card);
    // Also keeps SEED at DBL_MAX for the expected list; the random source would write a time seed
    // there and the line would change from run to run.
    ASSERT_EQ(library_hooks().set_text(modifier, "bitlist", bits), 1);
    const uint32_t id = library_hooks().commit_instance(modifier);
    ASSERT_NE(id, KORVI_NONE) << ::testing::PrintToString(host.texts());
    host.clear();
    EXPECT_EQ(library_hooks().dump_instance(batch, &id), 1u);
    // The dump rounds to six significant digits, so 1228800 shows as 1.2288e+06 and DBL_MAX as
    // 1.79769e+308, while the reader gives the full value. Only numbers are listed: the bit list
    // set above does not appear, nor does noisevec. Keys are ordered by character code, which puts
    // V before V0 and V0 before VA.
    EXPECT_EQ(host.texts(0), (std::vector<std::string>{"\nmodel parameters",
                                                       "\ninstance parameters",
                                                       "ALPHA = 0",
                                                       "BT = 0.25",
                                                       "FB = 1.2288e+06",
                                                       "FC = 1e+09",
                                                       "FILTCHOICE = 1",
                                                       "FREQ_DEVIATION = 307200",
                                                       "M = 4",
                                                       "NOISEFILE = 1.79769e+308",
                                                       "NORMALIZESCHEME = 1",
                                                       "NTAPS = 31",
                                                       "ROLLOFF = 0.35",
                                                       "SEED = 1.79769e+308",
                                                       "TD = 0",
                                                       "THETA = 0",
                                                       "TONE = 1.79769e+308",
                                                       "UPCHOICE = 1",
                                                       "UPFACTOR = 10",
                                                       "V = 1.79769e+308",
                                                       "V0 = 0",
                                                       "VA = 1.79769e+308"}));
}

}  // namespace
}  // namespace korvi_test
