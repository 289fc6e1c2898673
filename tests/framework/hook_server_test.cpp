// The hook servers: how many entries each kind serves, and which virtual operation each entry
// reaches with its arguments and result passed through unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <sstream>
#include <string>

#include "boundary/hook_servers.hpp"
#include "framework/probe_model.hpp"
#include "korvi/parameters/parameter_modifier.hpp"
#include "korvi/parameters/parameter_reader.hpp"
#include "korvi_models.h"
#include "models/svpwm/svpwm_model.hpp"
#include "support/hook_table.hpp"

namespace korvi_test {
namespace {

using korvi::hook_server;

// Notes which operation (by virtual-table position, the destructor being 1) ran with which
// arguments, and answers that position, or throws once noted when `throwing`.
struct call_log {
    // Joins the position and the arguments with spaces, so note(7, "e", 0.25, 9u) stores "7 e 0.25
    // 9". A bool is written as 0 or 1.
    template <class... A>
    int note(int position, A... arguments) const {
        std::ostringstream text;
        text << position;
        ((text << ' ' << arguments), ...);
        // The text is stored before the throw, so a test can still see which operation was reached
        // when it fails.
        last = text.str();
        if (throwing) throw std::bad_alloc();
        return position;
    }
    // Mutable because const operations such as last_result and get_real also have to leave their
    // note.
    mutable std::string last;
    bool throwing = false;
};

// Each operation answers its position where its return type allows, so a call sent to the wrong
// one shows up in both the result and the note. Those returning bool answer true.
class recording_modifier final : public korvi::parameter_modifier_base, public call_log {
public:
    int32_t set_real(const char* n, double v) override { return note(2, n, v); }
    int32_t set_integer(const char* n, int32_t v) override { return note(3, n, v); }
    int32_t set_text(const char* n, const char* v) override { return note(4, n, v); }
    // The unnamed pointer is left out of the note, which records the type text alone.
    int32_t set_inherited(void*, const char* t) override { return note(5, t); }
    int32_t set_bool(const char* n, bool v) override { return note(6, n, v); }
    int32_t set_vector_element(const char* n, double v, uint32_t i) override { return note(7, n, v, i); }
    bool no_operation() override { return note(8) != 0; }
    int32_t set_text_vector_element(const char* n, const char* v, uint32_t i) override { return note(9, n, v, i); }
    int32_t resize_vector(const char* n, uint32_t length) override { return note(10, n, length); }
    // No row of modifier_calls expects position 11, nor position 20 of batch(): these operations
    // are not reached through the modifier entries tested here.
    int32_t set_unsupported_kind(const char* n, void*, uint32_t i) override { return note(11, n, i); }
    uint32_t commit_model() override { return note(12); }
    uint32_t commit_instance() override { return note(13); }
    uint32_t is_instance_modifier() const override { return note(14); }
    bool is_modifying_existing() const override { return note(15) != 0; }
    bool set_setup_argument(uint32_t argument) override { return note(16, argument) != 0; }
    uint32_t has_parameter(const char* n) const override { return note(17, n); }
    void set_name(const char* n) override { note(18, n); }
    uint32_t last_result() const override { return note(19); }
    korvi::device_batch_base* batch() const override {
        note(20);
        return nullptr;
    }
};

class recording_reader final : public korvi::parameter_reader_base, public call_log {
public:
    // The value is written before the note, so the caller's variable shows that the entry passed
    // the out pointer through.
    bool get_real(const char* n, double* out) const override {
        *out = 2.5;
        return note(2, n) != 0;
    }
    bool no_query_1() const override { return note(3) != 0; }
    bool get_text(const char* n, const char** out) const override {
        *out = "text";
        return note(4, n) != 0;
    }
    bool no_query_3() const override { return note(5) != 0; }
    bool get_vector_element(const char* n, double*, uint32_t i) const override { return note(6, n, i) != 0; }
    bool no_query_5() const override { return note(7) != 0; }
    bool no_query_6() const override { return note(8) != 0; }
};

TEST(HookServers, EachKindServesItsEntriesAndNoMore) {
    // The array is indexed by hook kind in the loop below, so its order has to follow the kind
    // numbers.
    const uint32_t counts[] = {KORVI_STAMP_ENTRIES, KORVI_TOPOLOGY_ENTRIES, KORVI_BATCH_ENTRIES, KORVI_MODIFIER_ENTRIES,
                               KORVI_READER_ENTRIES};
    // Literal numbers pin the sizes: a changed constant in the header fails here, even if the
    // server changed along with it.
    EXPECT_EQ((std::vector<uint32_t>(std::begin(counts), std::end(counts))),
              (std::vector<uint32_t>{12, 35, 25, 17, 7}));
    for (uint32_t kind = 0; kind < KORVI_HOOK_KIND_COUNT; ++kind) {
        for (uint32_t index = 0; index < counts[kind]; ++index)
            EXPECT_NE(hook_server(kind, index), nullptr) << kind << "/" << index;
        // The first index past the end and the largest 32-bit index must both answer null; so must
        // a kind that is out of range, whatever the index.
        EXPECT_EQ(hook_server(kind, counts[kind]), nullptr) << kind;
        EXPECT_EQ(hook_server(kind, 0xFFFFFFFFu), nullptr) << kind;
    }
    for (uint32_t index : {0u, 1u, 100u}) EXPECT_EQ(hook_server(KORVI_HOOK_KIND_COUNT, index), nullptr);
    EXPECT_EQ(hook_server(0xFFFFFFFFu, 0), nullptr);
}

// One row of a forwarding table: the entry to call, the call itself with its arguments bound, the
// expected answer widened to long, and the exact note the operation must leave.
struct forwarded_call {
    uint32_t entry;
    std::function<long(void* function, void* object)> call;
    long result;
    const char* log;
};

// Calls `function` as entry (Kind, Index), typed as the client layer types that entry.
template <uint32_t Kind, uint32_t Index, class... A>
std::function<long(void*, void*)> calling(A... arguments) {
    // The arguments are captured by copy because the call runs after this function has returned.
    // Pointers are copied as pointers, so the variables behind them must outlive the call.
    return [=](void* function, void* object) {
        const auto typed = reinterpret_cast<korvi::client::hook_type<Kind, Index>>(function);
        // An entry that returns nothing is reported as 0, which is why the row for entry 14
        // expects 0 although its operation is at position 18.
        if constexpr (std::is_void_v<decltype(typed(object, arguments...))>) {
            typed(object, arguments...);
            return 0L;
        } else {
            return static_cast<long>(typed(object, arguments...));
        }
    };
}

void expect_forwarding(uint32_t kind, const call_log& log, void* object, const std::vector<forwarded_call>& calls) {
    for (const auto& c : calls) {
        // Clearing first means an entry that reaches no operation leaves an empty note and cannot
        // pass on the text of the call before it.
        log.last.clear();
        EXPECT_EQ(c.call(hook_server(kind, c.entry), object), c.result) << "entry " << c.entry;
        EXPECT_EQ(log.last, c.log) << "entry " << c.entry;
    }
}

// Every modifier entry with its arguments, the position it reaches and that position's note.
std::vector<forwarded_call> modifier_calls() {
    // Entry numbers and virtual positions run differently: entry 7 reaches position 10 and entry
    // 16 goes back to position 9. Operations that answer bool give 1 instead of their position.
    return {
        {0, calling<KORVI_HOOK_MODIFIER, 0>("a", 1.5), 2, "2 a 1.5"},
        {1, calling<KORVI_HOOK_MODIFIER, 1>("b", -3), 3, "3 b -3"},
        {2, calling<KORVI_HOOK_MODIFIER, 2>("c", "v"), 4, "4 c v"},
        {3, calling<KORVI_HOOK_MODIFIER, 3>(nullptr, "type"), 5, "5 type"},
        {4, calling<KORVI_HOOK_MODIFIER, 4>("d", true), 6, "6 d 1"},
        {5, calling<KORVI_HOOK_MODIFIER, 5>("e", 0.25, 9u), 7, "7 e 0.25 9"},
        {6, calling<KORVI_HOOK_MODIFIER, 6>(), 1, "8"},
        {7, calling<KORVI_HOOK_MODIFIER, 7>("f", 4u), 10, "10 f 4"},
        {8, calling<KORVI_HOOK_MODIFIER, 8>(), 12, "12"},
        {9, calling<KORVI_HOOK_MODIFIER, 9>(), 13, "13"},
        {10, calling<KORVI_HOOK_MODIFIER, 10>(), 14, "14"},
        {11, calling<KORVI_HOOK_MODIFIER, 11>(), 1, "15"},
        {12, calling<KORVI_HOOK_MODIFIER, 12>(6u), 1, "16 6"},
        {13, calling<KORVI_HOOK_MODIFIER, 13>("g"), 17, "17 g"},
        {14, calling<KORVI_HOOK_MODIFIER, 14>("inst"), 0, "18 inst"},
        {15, calling<KORVI_HOOK_MODIFIER, 15>(), 19, "19"},
        {16, calling<KORVI_HOOK_MODIFIER, 16>("h", "w", 2u), 9, "9 h w 2"},
    };
}

// The references let the bound calls write into the test's own variables, which must therefore
// live until the calls have run.
std::vector<forwarded_call> reader_calls(double& real, const char*& text, double& element) {
    return {
        {0, calling<KORVI_HOOK_READER, 0>("R", &real), 1, "2 R"},
        {1, calling<KORVI_HOOK_READER, 1>(), 1, "3"},
        {2, calling<KORVI_HOOK_READER, 2>("T", &text), 1, "4 T"},
        {3, calling<KORVI_HOOK_READER, 3>(), 1, "5"},
        {4, calling<KORVI_HOOK_READER, 4>("V", &element, 3u), 1, "6 V 3"},
        {5, calling<KORVI_HOOK_READER, 5>(), 1, "7"},
        {6, calling<KORVI_HOOK_READER, 6>(), 1, "8"},
    };
}

TEST(HookServers, ModifierEntriesReachTheirOperations) {
    recording_modifier modifier;
    // The entries take a void* and treat it as the base class. The recorder has two bases, so the
    // pointer is converted to the right one before its type is lost.
    korvi::parameter_modifier_base* object = &modifier;
    expect_forwarding(KORVI_HOOK_MODIFIER, modifier, object, modifier_calls());
}

TEST(HookServers, ReaderEntriesReachTheirOperations) {
    recording_reader reader;
    korvi::parameter_reader_base* object = &reader;
    double real = 0.0;
    const char* text = nullptr;
    double element = 0.0;
    expect_forwarding(KORVI_HOOK_READER, reader, object, reader_calls(real, text, element));
    EXPECT_EQ(real, 2.5);
    EXPECT_STREQ(text, "text");
}

// Nothing is thrown across the boundary: an operation that throws answers its entry's refusal, a
// setter's -1, a commit's KORVI_NONE, false, 0, or nothing.
TEST(HookServers, AnOperationThatThrowsAnswersItsEntrysRefusal) {
    constexpr long refused = KORVI_STATUS_REFUSED;
    constexpr long none = KORVI_NONE;
    // Indexed by entry: the setters, 0 to 5, 7 and 16, answer refused, and the two commits, 8 and
    // 9, answer none. The rest give 0, which includes entry 14 with no result.
    const long modifier_refusals[KORVI_MODIFIER_ENTRIES] = {
        refused, refused, refused, refused, refused, refused, 0, refused, none, none, 0, 0, 0, 0, 0, 0, refused};
    recording_modifier modifier;
    modifier.throwing = true;
    korvi::parameter_modifier_base* modifier_object = &modifier;
    std::vector<forwarded_call> calls = modifier_calls();
    // Just the expected results are replaced. The notes stay as in the normal table, which proves
    // that each operation was reached before its exception became a refusal.
    for (auto& c : calls) c.result = modifier_refusals[c.entry];
    expect_forwarding(KORVI_HOOK_MODIFIER, modifier, modifier_object, calls);

    recording_reader reader;
    reader.throwing = true;
    korvi::parameter_reader_base* reader_object = &reader;
    double real = 0.0;
    const char* text = nullptr;
    double element = 0.0;
    calls = reader_calls(real, text, element);
    for (auto& c : calls) c.result = 0;
    expect_forwarding(KORVI_HOOK_READER, reader, reader_object, calls);
}

TEST(HookServers, SetHostCallbackAnswersThePreviousParentHandle) {
    probe_batch batch;
    void* object = static_cast<korvi::device_batch_base*>(&batch);
    const auto set = korvi::client::fetch_hook<KORVI_HOOK_BATCH, KORVI_BATCH_SET_HOST_CALLBACK>(&hook_server);
    // The two handles are made-up addresses that the test compares by value. The first call finds
    // no earlier handle and answers null; the second answers the one it replaces.
    void* first = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(set(object, KORVI_CB_PARENT_HANDLE, first), nullptr);
    EXPECT_EQ(set(object, KORVI_CB_PARENT_HANDLE, reinterpret_cast<void*>(0x5678)), first);
}

// A host checked for calls through a wrong function type calls each entry through the header's type:
// the entries that hand out objects answer void*, not the batch's own pointer types.
TEST(HookServers, BatchEntriesHandOutObjectsThroughTheHeaderTypes) {
    probe_batch batch;
    korvi::device_batch_base& base = batch;
    void* object = &base;
    const hook_table c(&hook_server);
    EXPECT_EQ(c.get_topology(object, 0), base.get_topology(0));
    void* modifier = c.new_model(object);
    // The batch hands out the same modifier object on both calls, so the entry's answer can be
    // compared with that of the direct call.
    EXPECT_EQ(modifier, base.new_model());
    // The card has to be committed first, as the entries looked up by model below answer a
    // non-null object for an existing index.
    const uint32_t model = c.commit_model(modifier);
    const korvi_batch_by_model_fn by_model[] = {c.new_instance, c.modify_model, c.read_model};
    for (korvi_batch_by_model_fn entry : by_model) EXPECT_NE(entry(object, &model), nullptr);
    // No instance has been committed, so id 0 is unknown. The entry must still answer the same
    // object as the direct call.
    const uint32_t unset = 0;
    EXPECT_EQ(c.read_instance(object, &unset), base.read_instance(&unset));
    EXPECT_EQ(c.evaluation_routine(object, 0), base.get_evaluation_routine(0));
}

TEST(HookServers, TopologyStampAtTerminalsAndConstants) {
    const korvi::topology_base* topology = &korvi::topology<korvi::svpwm, 0>::instance();
    // The const is cast away because the entries take a plain void* as their object.
    void* object = const_cast<korvi::topology_base*>(topology);
    const hook_table c(&hook_server);
    const korvi_topology_stamp_at_fn stamp_at = c.stamp_at;
    EXPECT_EQ(stamp_at(object, KORVI_STAMP_COUNT), nullptr);
    EXPECT_EQ(stamp_at(object, 3), topology->stamp_at(3));
    const korvi_topology_unknown_terminals_fn terminals = c.unknown_terminals;
    EXPECT_EQ(terminals(object, 0)[0], 8u);
    EXPECT_EQ(terminals(object, 0)[1], 9u);
    EXPECT_EQ(terminals(object, 5)[1], 19u);

    // One value for each constant entry, in entry order. The loop includes its last entry, so the
    // range from first to last has to match the ten values here.
    const uint32_t expected[10] = {KORVI_NONE, 0, KORVI_NONE, 0, 0, 0, KORVI_NONE, 0, KORVI_NONE, KORVI_NONE};
    for (uint32_t entry = KORVI_TOPOLOGY_CONSTANT_FIRST; entry <= KORVI_TOPOLOGY_CONSTANT_LAST; ++entry)
        EXPECT_EQ(reinterpret_cast<korvi_topology_count_fn>(hook_server(KORVI_HOOK_TOPOLOGY, entry))(object),
                  expected[entry - KORVI_TOPOLOGY_CONSTANT_FIRST])
            << entry;
}

}  // namespace
}  // namespace korvi_test
