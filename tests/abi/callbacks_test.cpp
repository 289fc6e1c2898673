// Installing host callbacks through the batch's C entry, as a host does: the answers of the setter,
// the process-wide message cells, the thread-count query and the value pair source.
#include <string>
#include <vector>

#include "library_fixture.hpp"

namespace korvi_test {
namespace {

// A recognisable address with no object behind it: tag(1) is 0x1001. The offset keeps even tag(0)
// from being null, so a null answer cannot be confused with a tag.
void* tag(uintptr_t n) { return reinterpret_cast<void*>(0x1000 + n); }

using HostCallbacks = library_test;

TEST_F(HostCallbacks, ParentHandleAnswersThePreviousValue) {
    void* batch = make_batch("svpwm");
    // A fresh batch holds no handle, so the first answer is null; each later install hands back
    // what the one before it stored, and installing null clears the slot.
    EXPECT_EQ(install(batch, KORVI_CB_PARENT_HANDLE, tag(1)), nullptr);
    EXPECT_EQ(install(batch, KORVI_CB_PARENT_HANDLE, tag(2)), tag(1));
    EXPECT_EQ(install(batch, KORVI_CB_PARENT_HANDLE, nullptr), tag(2));
}

TEST_F(HostCallbacks, EveryOtherIndexAnswersZero) {
    void* batch = make_batch("svpwm");
    // The values given are not null, so a null answer shows that these indices do not report back
    // what was passed. The largest index checks the upper bound.
    for (uint32_t index : {22u, 23u, 24u, 32u, 92u, 95u, 0xFFFFFFFFu})
        EXPECT_EQ(install(batch, index, tag(index)), nullptr) << index;
    // Indices the library never calls: a host that installs its whole table is served.
    for (uint32_t index : unused_callback_indices()) EXPECT_EQ(install(batch, index, tag(index)), nullptr) << index;
    install_host(batch);
    EXPECT_EQ(install(batch, KORVI_CB_STORED_27, tag(27)), nullptr) << "stored, never called";

    const uint32_t card = commit_card(batch);
    // After all those installs the batch still has to work: one unknown parameter gives exactly
    // one message, and an instance still commits.
    EXPECT_EQ(library_hooks().set_bool(library_hooks().new_model(batch), "nothing", true), -1);
    EXPECT_NE(library_hooks().commit_instance(library_hooks().new_instance(batch, &card)), KORVI_NONE);
    EXPECT_EQ(host.texts(), std::vector<std::string>{"parameter nothing not recognized"});
}

TEST_F(HostCallbacks, SinkInstalledThroughOneBatchServesAnother) {
    void* first = make_batch("svpwm");
    void* second = make_batch("svpwm");
    // Only the first batch gets the sink, while the modifier below belongs to the second.
    host.install_messages(first, library_hooks().set_host_callback);
    const uint32_t card = commit_card(second);
    void* card_modifier = library_hooks().new_model(second);
    EXPECT_EQ(library_hooks().set_bool(card_modifier, "one", true), -1);
    destroy(first);
    // The first batch is gone by now, so the second message arrives only if the sink outlives the
    // batch it came through.
    EXPECT_EQ(library_hooks().set_bool(card_modifier, "two", true), -1);
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"parameter one not recognized", "parameter two not recognized"}));
    // The exact list also shows that two batches do not register the categories twice.
    EXPECT_EQ(host.category_registrations,
              (std::vector<std::pair<std::string, uint32_t>>{{"models", 0}, {"svpwm", 100}}));
    EXPECT_NE(card, KORVI_NONE);
}

TEST_F(HostCallbacks, ThreadCountQueryIsAskedOnEveryInstall) {
    void* batch = make_batch("svpwm");
    host.num_threads = 3.9;
    install_host(batch);
    // The host now leaves the query unanswered, yet the second install must still ask, again with
    // a default of 1.
    host.answer_num_threads = false;
    install_host(batch);
    EXPECT_EQ(host.queries, (std::vector<std::string>{"num_threads", "num_threads"}));
    EXPECT_EQ(host.query_defaults, (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(install(batch, KORVI_CB_PER_THREAD_VALUE, tag(1)), nullptr);
}

TEST_F(HostCallbacks, PerThreadValueBeforeAnyThreadCountIsIgnored) {
    void* batch = make_batch("svpwm");
    // No host is installed here, so no thread count is known; the commit below shows that the
    // early value does no harm.
    EXPECT_EQ(install(batch, KORVI_CB_PER_THREAD_VALUE, tag(1)), nullptr);
    EXPECT_NE(commit_card(batch), KORVI_NONE);
}

TEST_F(HostCallbacks, ValuePairInstallCallsTheSourceOnceWithTheHostContext) {
    void* batch = make_batch("svpwm");
    EXPECT_EQ(install(batch, KORVI_CB_VALUE_PAIR_INSTALL, tag(1)), nullptr) << "no source installed";
    install_host(batch);
    host.install_value_pair(batch, library_hooks().set_host_callback);
    // Installing the source must not call it; only the install index does, and it passes the
    // host's context, not the tag.
    EXPECT_TRUE(host.value_pair_contexts.empty());
    EXPECT_EQ(install(batch, KORVI_CB_VALUE_PAIR_INSTALL, tag(1)), nullptr);
    EXPECT_EQ(host.value_pair_contexts, std::vector<void*>{host.context});
    // A source that answers null is still called, and the install answers null as before.
    host.null_value_pair = true;
    EXPECT_EQ(install(batch, KORVI_CB_VALUE_PAIR_INSTALL, tag(1)), nullptr);
    EXPECT_EQ(host.value_pair_contexts.size(), 2u);
}

}  // namespace
}  // namespace korvi_test
