// The eight exports through dlopen: the model list, name folding, batches of one model, constants.
#include <cstring>
#include <ostream>
#include <string>

#include "library_fixture.hpp"

namespace korvi_test {
namespace {

// Sorted by name, because the list test compares entry i with the library's index i.
const char* const all_models[] = {"cpm_iq_source", "psk_iq_source", "qam_iq_source", "svpwm"};

using Exports = library_test;

TEST_F(Exports, ListsTheModelsInKeyOrder) {
    const uint32_t count = library().num_models_supported();
    ASSERT_EQ(count, 4u);
    // The count is the first index past the end; the second query tries the largest index.
    EXPECT_EQ(library().model_name(count), nullptr);
    EXPECT_EQ(library().model_name(0xFFFFFFFFu), nullptr);
    for (const char* model : all_models) EXPECT_NE(make_batch(model), nullptr) << model << " is not registered";
    for (uint32_t i = 0; i < 4; ++i) EXPECT_STREQ(library().model_name(i), all_models[i]) << i;
    EXPECT_EQ(library().model_name(0), library().model_name(0)) << "the registry owns the text";
}

struct spelling {
    const char* written;
    const char* model;
};

// GoogleTest finds this by argument-dependent lookup and prints the spelling instead of the raw
// bytes of the struct.
void PrintTo(const spelling& s, std::ostream* out) { *out << '"' << s.written << '"'; }

class ModelNames : public library_test, public ::testing::WithParamInterface<spelling> {};

TEST_P(ModelNames, FoldLetterCase) {
    void* batch = make_batch(GetParam().written);
    ASSERT_NE(batch, nullptr) << GetParam().written << " is not registered";
    // The batch answers with the registered lower-case name, not with the spelling it was opened
    // by.
    EXPECT_STREQ(library_hooks().model_type_name(batch), GetParam().model);
}

// The index appended to each name keeps spellings that differ only in case apart, as in svpwm0 and
// SVPWM1.
INSTANTIATE_TEST_SUITE_P(Exports, ModelNames,
                         ::testing::Values(spelling{"svpwm", "svpwm"}, spelling{"SVPWM", "svpwm"},
                                           spelling{"SvPwM", "svpwm"}, spelling{"cpm_iq_source", "cpm_iq_source"},
                                           spelling{"CPM_IQ_SOURCE", "cpm_iq_source"},
                                           spelling{"Psk_Iq_Source", "psk_iq_source"},
                                           spelling{"qam_IQ_source", "qam_iq_source"}),
                         [](const auto& test) { return test.param.written + std::to_string(test.index); });

// Covers blanks and control characters at either end, one letter too many or too few, the empty
// name and a wrong separator. The byte 0xD3 is the letter S, 0x53, with its top bit set, so a case
// fold that drops that bit would wrongly match.
TEST_F(Exports, RefusesNamesThatAreNotExactlyAModel) {
    for (const char* name : {"psk_iq_source ", " svpwm", "svpwm ", "svpwm\t", "svpwmx", "svpw", "", "svpwm\n",
                             "cpm-iq-source", "\xD3VPWM"})
        EXPECT_EQ(make_batch(name), nullptr) << '"' << name << '"';
    EXPECT_EQ(make_batch(nullptr), nullptr);
}

TEST_F(Exports, BatchesOfOneModelAreDistinctAndIndependent) {
    void* first = make_batch("svpwm");
    void* second = make_batch("SVPWM");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);

    // Each batch keeps its own callback table.
    EXPECT_EQ(install(first, KORVI_CB_PARENT_HANDLE, reinterpret_cast<void*>(0x11)), nullptr);
    // The first batch already holds 0x11, so a null answer here shows that the second has a slot
    // of its own.
    EXPECT_EQ(install(second, KORVI_CB_PARENT_HANDLE, reinterpret_cast<void*>(0x22)), nullptr);

    const uint32_t card = commit_card(first);
    void* instance = library_hooks().new_instance(first, &card);
    ASSERT_EQ(library_hooks().set_real(instance, "pwm_freq", 2500), 1);
    const uint32_t id = library_hooks().commit_instance(instance);
    ASSERT_NE(id, KORVI_NONE);

    // The instance of the first batch is committed before this and read after it, so destroying
    // the second batch must leave the first one's records alone.
    destroy(second);
    double out = 0;
    ASSERT_TRUE(library_hooks().get_real(library_hooks().read_instance(first, &id), "PWM_FREQ", &out));
    EXPECT_EQ(out, 2500);
    // The old value comes back, neither replaced by the second batch's 0x22 nor lost with that
    // batch.
    EXPECT_EQ(install(first, KORVI_CB_PARENT_HANDLE, nullptr), reinterpret_cast<void*>(0x11));
    EXPECT_STREQ(library_hooks().model_type_name(first), "svpwm");
}

TEST_F(Exports, ConstantQueries) {
    EXPECT_EQ(library().get_version(), 0x60000u);
    EXPECT_STREQ(library().get_build_type(), "Release");
    EXPECT_STREQ(library().get_compiler_name(), "msvc");
    // Destroying null has to do nothing; the query after it shows the library still answers.
    // 0x60000 is 393216, so both version checks ask for the same number.
    library().destroy_device_batch(nullptr);
    EXPECT_EQ(library().get_version(), 393216u);
}

}  // namespace
}  // namespace korvi_test
