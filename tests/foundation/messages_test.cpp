// The road of a diagnostic to the host: the proxy's forwarding operations and their defaults, the
// template language, the batch's message context with its lazy category registration, and the lock.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "korvi/parameters/error_manager.hpp"
#include "korvi/parameters/message_format.hpp"
#include "korvi/parameters/message_path.hpp"
#include "support/fake_host.hpp"

namespace korvi_test {
namespace {

// Installs straight into the process-wide proxy, the way a batch's setter does for these indices.
void* proxy_set(void*, uint32_t index, void* value) {
    // The signature is that of a batch's setter, so fake_host can install through it. The batch
    // argument is unused, which is why the tests pass null for it.
    korvi::the_error_manager().install(index, value);
    return nullptr;
}

class MessagePath : public ::testing::Test {
protected:
    // The proxy outlives every test, so its cells are emptied before the test as well as after it.
    // Tests of the defaults depend on finding nothing installed.
    MessagePath() { fake_host::uninstall_process_wide(nullptr, &proxy_set); }
    // The body of a destructor runs before the members are destroyed, so the callbacks are gone
    // before the host they refer to.
    ~MessagePath() override { fake_host::uninstall_process_wide(nullptr, &proxy_set); }

    // This is left to each test, because some need the proxy without callbacks and others replace
    // single callbacks afterwards.
    void install_host() { host.install(nullptr, &proxy_set); }

    fake_host host;
    // A new context for each test starts without a category, so the first message of the test is
    // the one that registers it.
    korvi::message_context context{"svpwm"};
};

// What the test's own callbacks for the proxy saw, as "index:arguments".
std::vector<std::string> seen;

// The answer 42 differs from the default -1, so the table below can tell a forwarded call from a
// default. Most of the callbacks that follow choose their answers in the same way.
uint32_t on_register(const char* name, uint32_t parent) {
    seen.push_back("28:" + std::string(name) + "," + std::to_string(parent));
    return 42;
}
int32_t on_category_notify(uint32_t category, uint32_t number) {
    seen.push_back("51:" + std::to_string(category) + "," + std::to_string(number));
    return 7;
}
int32_t on_category_query(uint32_t category) {
    seen.push_back("52:" + std::to_string(category));
    return 8;
}
bool on_filter(uint32_t category, uint32_t severity) {
    seen.push_back("29:" + std::to_string(category) + "," + std::to_string(severity));
    return true;
}
const char key_answer[] = "the key";
const void* on_key(const char* template_text) {
    seen.push_back("88:" + std::string(template_text));
    return key_answer;
}
void on_report(uint32_t category, uint32_t severity, const char* text, const void* key) {
    // The cast holds only because the table passes a C string as the key. The proxy itself treats
    // the key as an opaque pointer.
    seen.push_back("30:" + std::to_string(category) + "," + std::to_string(severity) + "," + text + "," +
                   static_cast<const char*>(key));
}
const char* on_category_text(uint32_t category) {
    seen.push_back("53:" + std::to_string(category));
    return "category text";
}
// This stands for a host that has the callback installed but no text for the category.
const char* on_category_text_null(uint32_t) { return nullptr; }
// The answer 1 is there to be dropped: the table expects 0 from value_notify with and without the
// callback, although the call does reach the host.
int32_t on_value_notify(double value, bool flag) {
    seen.push_back("54:" + std::to_string(value) + "," + std::to_string(flag));
    return 1;
}
int32_t on_int_a(int32_t value) {
    seen.push_back("55:" + std::to_string(value));
    return value * 2;
}
int32_t on_int_b(int32_t value) {
    seen.push_back("56:" + std::to_string(value));
    return value * 3;
}

template <class F>
void* as_value(F* function) {
    // Callback cells hold void*, so function pointers need this cast. C++ leaves its support to
    // the platform, and POSIX systems provide it.
    return reinterpret_cast<void*>(function);
}

// One row drives an operation three times: with its cell empty, then with the callback installed
// for category 1 and for category 9. The fields hold the expected answers and the calls the host
// should see.
struct proxy_case {
    const char* operation;
    uint32_t index;
    void* callback;
    // Calls the operation with the given category (or parent) and renders its answer.
    std::function<std::string(korvi::error_manager&, uint32_t category)> call;
    std::string without;
    std::string with;
    // What the host sees for category 1 and for category 9.
    std::string seen_for_1;
    // This differs from seen_for_1 only where the operation takes a category or parent: the proxy
    // hands 1 on as 0 and 9 unchanged. Operations without a category have the same text in both.
    std::string seen_for_9;
};

TEST_F(MessagePath, ProxyForwardsEachOperationOrAnswersItsDefault) {
    using em = korvi::error_manager;
    const std::vector<proxy_case> cases{
        {"report", KORVI_CB_MESSAGE_SINK, as_value(&on_report),
         [](em& m, uint32_t c) {
             // report has no result, so a fixed "-" stands in for the answer and only the recorded
             // call tells whether it was forwarded.
             m.report(c, 4, "text", "key");
             return std::string("-");
         },
         "-", "-", "30:0,4,text,key", "30:9,4,text,key"},
        {"register_category", KORVI_CB_REGISTER_CATEGORY, as_value(&on_register),
         [](em& m, uint32_t c) { return std::to_string(m.register_category("name", c)); }, "-1", "42", "28:name,0",
         "28:name,9"},
        {"category_notify", KORVI_CB_CATEGORY_NOTIFY, as_value(&on_category_notify),
         [](em& m, uint32_t c) { return std::to_string(m.category_notify(c, 3)); }, "0", "7", "51:0,3", "51:9,3"},
        {"category_query", KORVI_CB_CATEGORY_QUERY, as_value(&on_category_query),
         [](em& m, uint32_t c) { return std::to_string(m.category_query(c)); }, "5", "8", "52:0", "52:9"},
        {"is_enabled", KORVI_CB_MESSAGE_FILTER, as_value(&on_filter),
         [](em& m, uint32_t c) { return std::to_string(m.is_enabled(c, 3)); }, "0", "1", "29:0,3", "29:9,3"},
        {"message_key", KORVI_CB_MESSAGE_KEY, as_value(&on_key),
         [](em& m, uint32_t) {
             const void* key = m.message_key("T = $1");
             return key ? std::string(static_cast<const char*>(key)) : std::string("null");
         },
         "null", "the key", "88:T = $1", "88:T = $1"},
        {"category_text", KORVI_CB_CATEGORY_TEXT, as_value(&on_category_text),
         [](em& m, uint32_t c) { return m.category_text(c); }, "", "category text", "53:0", "53:9"},
        {"value_notify", KORVI_CB_VALUE_NOTIFY, as_value(&on_value_notify),
         [](em& m, uint32_t) { return std::to_string(m.value_notify(2.5, true)); }, "0", "0", "54:2.500000,1",
         "54:2.500000,1"},
        {"int_notify_a", KORVI_CB_INT_NOTIFY_A, as_value(&on_int_a),
         [](em& m, uint32_t) { return std::to_string(m.int_notify_a(-3)); }, "0", "-6", "55:-3", "55:-3"},
        {"int_notify_b", KORVI_CB_INT_NOTIFY_B, as_value(&on_int_b),
         [](em& m, uint32_t) { return std::to_string(m.int_notify_b(-3)); }, "0", "-9", "56:-3", "56:-3"},
    };
    korvi::error_manager& manager = korvi::the_error_manager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        seen.clear();
        EXPECT_EQ(c.call(manager, 1), c.without);
        // The default must come from the proxy alone, without a call to any callback.
        EXPECT_TRUE(seen.empty());
        // Only the cell under test is filled, and it is emptied again at the end of the pass. An
        // operation wired to the wrong index would thus answer its default and fail.
        proxy_set(nullptr, c.index, c.callback);
        EXPECT_EQ(c.call(manager, 1), c.with);
        EXPECT_EQ(c.call(manager, 9), c.with);
        EXPECT_EQ(seen, (std::vector<std::string>{c.seen_for_1, c.seen_for_9}));
        proxy_set(nullptr, c.index, nullptr);
    }
    // A null answer from the host has to become an empty string, the same result as with no
    // callback at all.
    proxy_set(nullptr, KORVI_CB_CATEGORY_TEXT, as_value(&on_category_text_null));
    EXPECT_EQ(manager.category_text(0), "");
}

TEST_F(MessagePath, StoredCellIsNeverCalled) {
    // A pointer that would crash if it were ever called.
    proxy_set(nullptr, KORVI_CB_STORED_27, reinterpret_cast<void*>(0x27));
    install_host();
    korvi::emit_message(context, korvi::severity_warning, "$1", {std::string_view("works")});
    EXPECT_EQ(host.texts(), std::vector<std::string>{"works"});
}

struct format_case {
    const char* template_text;
    std::vector<const char*> arguments;
    const char* expected;
};

std::string format(const char* template_text, const std::vector<const char*>& a) {
    // The length of a braced argument list is fixed when the code is compiled, so each count needs
    // its own call. The default branch reads three elements, and a row must therefore have one to
    // three arguments.
    switch (a.size()) {
        case 1: return korvi::format_message(template_text, {std::string_view(a[0])});
        case 2: return korvi::format_message(template_text, {std::string_view(a[0]), std::string_view(a[1])});
        default:
            return korvi::format_message(template_text,
                                         {std::string_view(a[0]), std::string_view(a[1]), std::string_view(a[2])});
    }
}

TEST(FormatMessage, PlaceholdersDollarsAndPlainBytes) {
    // A placeholder is a dollar and one digit, so "$12" is argument 1 followed by a plain 2. A
    // digit without an argument yields nothing. "$$" yields one dollar and uses up both, so "$$1"
    // gives "$1" and "$$$" gives "$$". A dollar before any other character, or at the end, stays
    // as it is.
    const std::vector<format_case> cases{
        {"$1=$2 not valid", {"M", "8"}, "M=8 not valid"},
        {"[$0$4$5$6$7$8$9]$3$2$1", {"a", "b", "c"}, "[]cba"},
        {"x$2y$3", {"a"}, "xy"},
        {"costs 5$", {"a"}, "costs 5$"},
        {"$", {"a"}, "$"},
        {"$$1", {"a"}, "$1"},
        {"$$$", {"a"}, "$$"},
        {"$12", {"a", "b"}, "a2"},
        {"$x $ y $-", {"a"}, "$x $ y $-"},
        {"$1$1 $2", {"ab", "c"}, "abab c"},
        {"", {"a"}, ""},
        {"no placeholder", {"a", "b", "c"}, "no placeholder"},
    };
    for (const auto& c : cases) EXPECT_EQ(format(c.template_text, c.arguments), c.expected) << c.template_text;
}

TEST(FormatMessage, MixedArgumentTypes) {
    // A double is written in short form, 11.5 and not 11.500000 as std::to_string would give.
    EXPECT_EQ(korvi::format_message("parameter $1 (=$2) is outside the range $3.",
                                    {std::string_view("M"), 11.5, std::string_view("0,10")}),
              "parameter M (=11.5) is outside the range 0,10.");
    EXPECT_EQ(korvi::format_message("$1 $2 $3", {std::string_view("n"), int32_t{-4}, std::string_view("s")}), "n -4 s");
    EXPECT_EQ(korvi::format_message("$1 $2 $3", {std::string_view("n"), true, std::string_view("s")}), "n 1 s");
    // The largest 64-bit value shows that integers do not pass through a double, which would round
    // it to 18446744073709551616. The 32-bit maximum would come out as -1 if it were taken as
    // signed.
    EXPECT_EQ(korvi::format_message("$1, $2, $3", {uint64_t{18446744073709551615u}, 0u, 4294967295u}),
              "18446744073709551615, 0, 4294967295");
}

// A fixed text is sent unformatted with itself as key; a template is formatted and is the key.
TEST_F(MessagePath, KeyIsTheFixedTextOrTheUnformattedTemplate) {
    install_host();
    // Named arrays give the call and the check below the same address. Two equal string literals
    // need not share one.
    static const char text[] = "cost $1 and $$";
    static const char template_text[] = "$1=$2 not valid";
    korvi::emit_text(context, korvi::severity_warning, text);
    korvi::emit_message(context, korvi::severity_error, template_text, {std::string_view("M"), std::string_view("8")});
    ASSERT_EQ(host.messages.size(), 2u);
    // The dollars survive because emit_text does not run the template language. emit_message would
    // have made "cost  and $" of a text like this with an empty argument.
    EXPECT_EQ(host.messages[0].text, "cost $1 and $$");
    EXPECT_EQ(host.messages[0].key, text);
    EXPECT_EQ(host.messages[0].severity, 3u);
    EXPECT_EQ(host.messages[1].text, "M=8 not valid");
    EXPECT_EQ(host.messages[1].key, template_text);
    EXPECT_EQ(host.messages[1].severity, 4u);
}

TEST_F(MessagePath, ContextTextGoesInFront) {
    install_host();
    for (const char* name : {"", "src1", "a - b"}) {
        // The context text is read for each message, so a change takes effect at once. An empty
        // one drops the " - " separator too, and a name that contains " - " is not escaped.
        context.context_text = name;
        korvi::emit_text(context, korvi::severity_error, "M is either negative or 0");
        korvi::emit_message(context, korvi::severity_error, "$1 is either negative or 0", {std::string_view("M")});
    }
    EXPECT_EQ(host.texts(),
              (std::vector<std::string>{"M is either negative or 0", "M is either negative or 0",
                                        "src1 - M is either negative or 0", "src1 - M is either negative or 0",
                                        "a - b - M is either negative or 0", "a - b - M is either negative or 0"}));
}

TEST_F(MessagePath, FilterDecidesPerCategoryAndSeverity) {
    install_host();
    std::vector<std::pair<uint32_t, uint32_t>> asked;
    host.filter = [&](uint32_t category, uint32_t severity) {
        asked.emplace_back(category, severity);
        return severity != korvi::severity_information;
    };
    korvi::emit_text(context, korvi::severity_information, "dropped");
    korvi::emit_message(context, korvi::severity_information, "dropped $1", {std::string_view("too")});
    // This path takes its category number from the caller, so the filter is asked about 5 and not
    // about the context's category.
    korvi::emit_through(korvi::the_error_manager(), 5, korvi::severity_information, "dropped", {uint64_t{1}});
    korvi::emit_text(context, korvi::severity_warning, "kept");
    EXPECT_EQ(host.texts(), std::vector<std::string>{"kept"});
    // The id can be read only now, since the first message above is what registered it.
    const uint32_t id = context.category_id;
    EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{id, 0}, {id, 0}, {5, 0}, {id, 3}}));
}

TEST_F(MessagePath, CategoryIsRegisteredByTheFirstMessageOnly) {
    install_host();
    // The filter turns everything down, yet the message must still register the category, because
    // the filter is asked by category id.
    host.filter = [](uint32_t, uint32_t) { return false; };
    EXPECT_TRUE(host.category_registrations.empty());
    korvi::emit_text(context, korvi::severity_warning, "first, filtered out");
    EXPECT_EQ(host.category_registrations,
              (std::vector<std::pair<std::string, uint32_t>>{{"models", 0}, {"svpwm", 100}}));
    // The fake host numbers from 100. "models" is registered first, under parent 0, and gets 100;
    // "svpwm" is registered under it and gets 101.
    EXPECT_EQ(context.category_id, 101u);
    // Registration uses up the name, and the context goes on with the id alone.
    EXPECT_TRUE(context.category_name.empty());

    host.filter = [](uint32_t, uint32_t) { return true; };
    korvi::emit_message(context, korvi::severity_warning, "$1", {std::string_view("second")});
    EXPECT_EQ(host.category_registrations.size(), 2u);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].category, 101u);

    // Every batch registers on its own.
    korvi::message_context other{"svpwm"};
    korvi::emit_text(other, korvi::severity_warning, "other");
    // The second context registers "models" again as well as its own name. These take 102 and 103,
    // which makes four registrations in all.
    EXPECT_EQ(host.category_registrations.size(), 4u);
    EXPECT_EQ(other.category_id, 103u);
}

TEST_F(MessagePath, WithoutCallbacksMessagesAreSilentAndTheCategoryIsNone) {
    korvi::emit_text(context, korvi::severity_error, "nobody listens");
    korvi::emit_message(context, korvi::severity_error, "$1", {std::string_view("nobody")});
    // With no register callback the proxy answers -1, and the unsigned id holds that as
    // 0xFFFFFFFF.
    EXPECT_EQ(context.category_id, 0xFFFFFFFFu);

    // The first message settles the category for the life of the context, even when no host was
    // there to give one. A host has to be installed before that message if it wants a real
    // category.
    install_host();
    korvi::emit_text(context, korvi::severity_error, "now heard");
    EXPECT_TRUE(host.category_registrations.empty()) << "not registered again";
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].category, 0xFFFFFFFFu);
}

TEST_F(MessagePath, HostCategoryOneReachesTheHostAsZero) {
    install_host();
    // Both registrations are now answered with 1. As the parent of "svpwm" that 1 passes through
    // the proxy and arrives as 0.
    host.category_answer = 1;
    std::vector<uint32_t> filtered;
    host.filter = [&](uint32_t category, uint32_t) {
        filtered.push_back(category);
        return true;
    };
    korvi::emit_text(context, korvi::severity_warning, "w");
    EXPECT_EQ(host.category_registrations,
              (std::vector<std::pair<std::string, uint32_t>>{{"models", 0}, {"svpwm", 0}}));
    // The context keeps the 1 it was given. It becomes 0 only on the way out, for the filter and
    // the report alike.
    EXPECT_EQ(context.category_id, 1u);
    EXPECT_EQ(filtered, std::vector<uint32_t>{0});
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].category, 0u);
}

TEST_F(MessagePath, ConcurrentFirstMessagesRegisterOnce) {
    install_host();
    constexpr int threads = 8;
    for (int round = 0; round < 20; ++round) {
        // The records of the last round are dropped, so the counts below hold for one round.
        host.clear();
        // Each round needs a new context, because there is nothing left to race for once a
        // category is registered.
        korvi::message_context shared{"svpwm"};
        std::atomic<int> ready{0};
        std::vector<std::thread> team;
        for (int t = 0; t < threads; ++t)
            team.emplace_back([&shared, &ready, t] {
                // Each thread waits until all eight have arrived, so that their first messages
                // start as close together as possible. The number t is captured by value because
                // the loop goes on changing it.
                ready.fetch_add(1);
                while (ready.load() < threads) std::this_thread::yield();
                korvi::emit_message(shared, korvi::severity_warning, "thread $1", {int32_t{t}});
            });
        // The joins come before the host's records are read, and before the context and counter
        // that the threads refer to go out of scope.
        for (auto& thread : team) thread.join();
        ASSERT_EQ(host.category_registrations.size(), 2u) << "round " << round;
        ASSERT_EQ(host.messages.size(), static_cast<size_t>(threads));
        // A thread that overtook the registration would have sent its message with an id that was
        // not yet set.
        for (const auto& message : host.messages) ASSERT_EQ(message.category, shared.category_id.load());
    }
}

TEST_F(MessagePath, EmitThroughHasNoPrefixAndKeepsTheTemplateAsKey) {
    install_host();
    // emit_through is given the manager and a category but no context, so this text has no way
    // into the message.
    context.context_text = "never used here";
    static const char shape[] = "number of model entries = $1, number of inst runs = $2, total inst = $3";
    korvi::emit_through(korvi::the_error_manager(), 1, korvi::severity_information, "$1 batch break down...",
                        {std::string_view("svpwm")});
    korvi::emit_through(korvi::the_error_manager(), 6, korvi::severity_information, shape, {uint64_t{1}, 2u, 3u});
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, "svpwm batch break down...");
    EXPECT_EQ(host.messages[0].category, 0u) << "category 1 is the current category";
    EXPECT_EQ(host.messages[1].text, "number of model entries = 1, number of inst runs = 2, total inst = 3");
    EXPECT_EQ(host.messages[1].key, shape);
    EXPECT_EQ(host.messages[1].category, 6u);
    // The caller supplies the category number, so nothing is registered on this path.
    EXPECT_TRUE(host.category_registrations.empty());
}

// Whether the one message lock is held, asked from another thread so that a holder never locks twice.
bool lock_is_held() {
    bool held = false;
    std::thread probe([&held] {
        held = !korvi::message_lock().try_lock();
        // The thread that took the lock has to release it, so this happens inside the probe. The
        // join below makes held ready to be read.
        if (!held) korvi::message_lock().unlock();
    });
    probe.join();
    return held;
}
// The report callback is a plain function pointer and cannot capture, so its results go to file
// scope. The test has to clear them first.
std::vector<bool> held_at_report;
void report_lock_state(uint32_t, uint32_t, const char*, const void*) { held_at_report.push_back(lock_is_held()); }

TEST_F(MessagePath, LockSpansTheHandOverOnlyExceptOnTheErrorManagerPath) {
    install_host();
    std::vector<bool> held_at_filter;
    host.filter = [&](uint32_t, uint32_t) {
        held_at_filter.push_back(lock_is_held());
        return true;
    };
    // This comes after install_host, so it replaces only the host's report callback and leaves the
    // filter above in use.
    proxy_set(nullptr, KORVI_CB_MESSAGE_SINK, as_value(&report_lock_state));
    held_at_report.clear();
    korvi::emit_message(context, korvi::severity_warning, "$1", {std::string_view("batch path")});
    korvi::emit_through(korvi::the_error_manager(), 5, korvi::severity_warning, "$1", {std::string_view("other")});
    // A message sent through a context asks the filter before taking the lock. emit_through
    // already holds the lock when it asks, so a filter must not wait there for another thread that
    // is sending a message.
    EXPECT_EQ(held_at_filter, (std::vector<bool>{false, true}));
    EXPECT_EQ(held_at_report, (std::vector<bool>{true, true}));
    // Both paths must have released the lock by the time they return.
    EXPECT_FALSE(lock_is_held());
}

}  // namespace
}  // namespace korvi_test
