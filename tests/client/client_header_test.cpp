// korvi_models.hpp as a C++17 host uses it: loading, typed hooks and callbacks, ownership of
// batches and instances, and the playback law of "vsiq_source".
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "korvi_models.hpp"

namespace {

using namespace korvi::client;

// These checks run in the compiler: a wrong entry in the type tables stops the build before a hook
// could be called through the wrong signature. The host context is the one slot here that holds a
// plain pointer and not a function.
static_assert(std::is_same_v<hook_type<KORVI_HOOK_BATCH, KORVI_BATCH_NEW_INSTANCE>, korvi_batch_by_model_fn>);
static_assert(std::is_same_v<hook_type<KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_TEXT>, korvi_modifier_set_text_fn>);
static_assert(std::is_same_v<callback_type<KORVI_CB_MESSAGE_SINK>, korvi_cb_message_sink>);
static_assert(std::is_same_v<callback_type<KORVI_CB_HOST_CONTEXT>, void*>);

// A hook the library does not serve, or a callback index it neither reads nor calls, has no type.
template <uint32_t K, uint32_t I, class = void>
constexpr bool typed_hook = false;
// Chosen only if hook_type<K, I> names a type. Otherwise the substitution fails quietly and the
// primary template answers false, which lets the absence of a type be tested without a compile
// error.
template <uint32_t K, uint32_t I>
constexpr bool typed_hook<K, I, std::void_t<hook_type<K, I>>> = true;
template <uint32_t I, class = void>
constexpr bool typed_callback = false;
template <uint32_t I>
constexpr bool typed_callback<I, std::void_t<callback_type<I>>> = true;
static_assert(!typed_hook<KORVI_HOOK_STAMP, KORVI_STAMP_ENTRIES> && !typed_hook<KORVI_HOOK_KIND_COUNT, 0>);
static_assert(!typed_callback<1> && !typed_callback<KORVI_CB_NOT_STORED_22> && typed_callback<KORVI_CB_QUERY>);

// The object is created on the first call and never deleted, so hooks taken from it stay usable
// until the process ends. If loading throws, the static stays uninitialised and the next test
// tries again.
library& loaded() {
    static library* lib = new library(KORVI_LIBRARY_PATH, library_lifetime::process);
    return *lib;
}

// The callback is a plain function without captures, so its answer and the context it saw pass
// through these two globals.
double stop_time_answer = 0.0;
void* seen_context = nullptr;
void transient_stop_time(void* context, double* stop) {
    seen_context = context;
    *stop = stop_time_answer;
}

TEST(ClientLibrary, LoadsEveryExportAndEntry) {
    library& lib = loaded();
    EXPECT_EQ(lib.get_version(), KORVI_VERSION);
    EXPECT_EQ(lib.model_names(),
              (std::vector<std::string>{"cpm_iq_source", "psk_iq_source", "qam_iq_source", "svpwm"}));
    // A pair of KORVI_NONE means that no gap was found; otherwise the pair is the kind and index
    // of the first missing hook.
    EXPECT_EQ(first_missing_hook(lib.get_library_hook_server), std::make_pair(KORVI_NONE, KORVI_NONE));
    EXPECT_NE(lib.hooks.reader.no_query_6.function, nullptr);
    EXPECT_NE(lib.hooks.topology.find_output.function, nullptr);
}

TEST(ClientLibrary, RefusesAMissingFileWithItsPath) {
    try {
        library missing("/nonexistent/libkorvi_models.so");
        FAIL() << "loaded a file that does not exist";
    } catch (const library_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot load the model library /nonexistent/libkorvi_models.so"),
                  std::string::npos);
    }
}

TEST(ClientLibrary, ServerGapIsNamed) {
    // Stands in for the library's hook server. The address of a static int serves as a non-null
    // answer for all but one index; it is only compared with null and must not be called.
    auto gap = [](uint32_t kind, uint32_t index) -> void* {
        static int any;
        return kind == KORVI_HOOK_MODIFIER && index == KORVI_MODIFIER_SET_NAME ? nullptr : &any;
    };
    EXPECT_EQ(first_missing_hook(gap),
              std::make_pair(uint32_t{KORVI_HOOK_MODIFIER}, uint32_t{KORVI_MODIFIER_SET_NAME}));
}

TEST(ClientBatch, TypedCallbacksReachTheLibraryAndOwnershipEndsWithTheObjects) {
    library& lib = loaded();
    const batch_hooks& b = lib.hooks.batch;
    // The upper-case name finds the model listed as svpwm, while an unknown name gives an empty
    // batch and no exception.
    batch svpwm(lib, "SVPWM");
    ASSERT_TRUE(svpwm);
    EXPECT_FALSE(batch(lib, "no_such_model"));
    // Index 2 answers the value it replaces.
    int first = 0, second = 0;
    EXPECT_EQ(install_callback<KORVI_CB_PARENT_HANDLE>(b.set_host_callback, svpwm.get(), &first), nullptr);
    EXPECT_EQ(install_callback<KORVI_CB_PARENT_HANDLE>(b.set_host_callback, svpwm.get(), &second), &first);

    // The order is fixed: the model has to be committed first, because new_instance takes a
    // pointer to the id that commit_model returns.
    void* card = b.new_model(svpwm.get());
    uint32_t model = lib.hooks.modifier.commit_model(card);
    ASSERT_NE(model, KORVI_NONE);
    void* modifier = b.new_instance(svpwm.get(), &model);
    lib.hooks.modifier.set_name(modifier, "x1");
    EXPECT_EQ(lib.hooks.modifier.set_real(modifier, "pwm_freq", 2000.0), KORVI_STATUS_ACCEPTED);
    {
        // From here the object owns the committed id and calls delete_instance at the end of the
        // block. The batch must outlive it, which the inner braces ensure.
        instance x1(b.delete_instance, svpwm.get(), lib.hooks.modifier.commit_instance(modifier));
        ASSERT_TRUE(x1);
        b.notify(svpwm.get(), KORVI_EVENT_BREAK_DOWN, "");  // an instance can be deleted only after it
        EXPECT_EQ(b.num_instances(svpwm.get()), 1u);
        double read = 0.0;
        EXPECT_TRUE(lib.hooks.reader.get_real(b.read_instance(svpwm.get(), x1.id_pointer()), "PWM_FREQ", &read));
        EXPECT_EQ(read, 2000.0);
        // The move hands over the id and leaves x1 empty, so the two destructors at the closing
        // brace delete the instance once, and the count below falls to 0.
        instance moved = std::move(x1);
        EXPECT_FALSE(x1);
    }
    EXPECT_EQ(b.num_instances(svpwm.get()), 0u);
}

TEST(ClientBatch, IqCommitAsksTheStopTimeThroughTheTypedCallback) {
    library& lib = loaded();
    const batch_hooks& b = lib.hooks.batch;
    batch psk(lib, "psk_iq_source");
    int context = 0;
    // Both slots must be filled before commit_instance, since the stop time is asked for during
    // the commit.
    install_callback<KORVI_CB_HOST_CONTEXT>(b.set_host_callback, psk.get(), &context);
    install_callback<KORVI_CB_TRANSIENT_STOP_TIME>(b.set_host_callback, psk.get(), &transient_stop_time);
    stop_time_answer = 1e-5;
    void* card = b.new_model(psk.get());
    uint32_t model = lib.hooks.modifier.commit_model(card);
    void* modifier = b.new_instance(psk.get(), &model);
    lib.hooks.modifier.set_text(modifier, "bitlist", "#0110");
    lib.hooks.modifier.commit_instance(modifier);
    // seen_context starts as null and only the callback writes it, so this proves both that the
    // call was made and that it carried the installed context.
    EXPECT_EQ(seen_context, &context);
}

TEST(VsiqPlayback, FollowsTheLawAtTheEdgesAndBetweenSamples) {
    const double times[] = {1.0, 2.0, 4.0}, i[] = {1.0, 3.0, -1.0}, q[] = {0.0, 2.0, 4.0};
    // The last four values are the carrier, the delay of 0.5, the offset V0 of 0.25 and the
    // amplitude. Sample times count from the delay, so tau = t - 0.5.
    vsiq_waveform w{times, i, q, 3, 0.0, 0.5, 0.25, not_given};
    struct {
        double t, expected;
    } cases[] = {
        {1.0, 0.25},    // tau = 0.5, before the first sample: V0
        {1.5, 1.25},    // tau = 1: first sample, A = 1 when V is not given
        {2.0, 2.25},    // tau = 1.5: halfway between I = 1 and 3
        {3.5, 1.25},    // tau = 3: halfway between 3 and -1
        {99.0, -0.75},  // after the last sample it is held
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(vsiq_value(w, c.t), c.expected) << "t = " << c.t;
    w.v = 2.0;
    w.fc = 0.25;
    EXPECT_NEAR(vsiq_value(w, 2.5), 0.25 + 2.0 * (3.0 * -1.0), 1e-12);                   // angle pi: -A I
    EXPECT_NEAR(vsiq_value(w, 2.0), 0.25 + 2.0 * (-2.0 - 1.0) * std::sqrt(0.5), 1e-12);  // 3 pi / 4
}

TEST(VsiqPlayback, NextSampleCountsTheDelayAndEndsNegative) {
    const double times[] = {0.0, 1e-9, 2e-9};
    vsiq_waveform w{times, times, times, 3, 0.0, 1e-6, 0.0, not_given};
    EXPECT_DOUBLE_EQ(vsiq_next_sample(w, 0.0), 1e-6);
    // Asked exactly at a sample, the answer is the one after it. Returning the same time would
    // leave a host that steps from sample to sample stuck.
    EXPECT_DOUBLE_EQ(vsiq_next_sample(w, 1e-6), 1e-6 + 1e-9);
    // A negative result means no sample is left, so 0 stays usable as a real sample time.
    EXPECT_LT(vsiq_next_sample(w, 1e-6 + 2e-9), 0.0);
}

// An empty string means the hand-off is good. Equal neighbouring times are refused as well as
// falling ones, because interpolation divides by their difference.
TEST(VsiqPlayback, ProblemsOfAHandOff) {
    const double good[] = {0.0, 1.0}, flat[] = {1.0, 1.0};
    const std::vector<uint32_t> bound{0, 1};
    EXPECT_EQ(vsiq_problem(2, 2, good, 2, bound), "");
    EXPECT_EQ(vsiq_problem(0, 0, good, 0, bound), "no I_t samples were handed off");
    EXPECT_EQ(vsiq_problem(2, 1, good, 2, bound), "I_t, Q_t and times differ in length");
    EXPECT_EQ(vsiq_problem(2, 2, flat, 2, bound), "times do not increase");
    EXPECT_EQ(vsiq_problem(2, 2, good, 2, {1, 0}), "terminals 0 and 1 were not bound in that order");
}

}  // namespace
