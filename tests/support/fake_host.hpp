#pragma once
// A host for tests: it installs its callbacks on a batch by index, through the batch's C entry for
// set_host_callback, and records everything the library asks of it. Process-wide callbacks have no
// context argument, so one fake_host at a time is the current one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvi_models.h"

namespace korvi_test {

struct recorded_message {
    uint32_t category;
    uint32_t severity;
    std::string text;
    const void* key;
    std::string key_text;  // the key read as text (templates and fixed texts are keys)
};

struct parameter_call {
    enum class kind { real, text, vector } what;
    std::string name;
    double real = 0.0;
    std::string text;
    std::vector<double> vector;
    uint32_t count = 0;  // a vector's element count, kept even when its values are not copied
};

struct host_instance {
    std::string instance_name;
    std::string model_name;
    void* parent = nullptr;
    std::vector<parameter_call> calls;
    std::vector<uint32_t> terminals;
    bool committed = false;

    const parameter_call* find(const std::string& name) const;
};

struct source_binding {
    void* handle;
    std::string source_name;
    void* third;
};

// The indices a batch stores and the library never calls or reads.
std::vector<uint32_t> unused_callback_indices();

class fake_host {
public:
    fake_host();
    ~fake_host();
    fake_host(const fake_host&) = delete;
    fake_host& operator=(const fake_host&) = delete;

    static fake_host& current();

    // Installs every callback this host serves: 0, 2, 3, 5, 6, 7, 9, 11, 13, 28, 29, 30, 36, 46, 88.
    void install(void* batch, korvi_batch_set_host_callback_fn set);
    // The process-wide message callbacks only (28, 29, 30).
    void install_messages(void* batch, korvi_batch_set_host_callback_fn set);
    // The value pair source (76); the library calls it when the host installs 77.
    void install_value_pair(void* batch, korvi_batch_set_host_callback_fn set);
    // Empties the eleven process-wide cells (27 to 30, 51 to 56, 88): they outlive every batch and
    // every fake host, so a test that starts from silence clears what an earlier test installed.
    static void uninstall_process_wide(void* batch, korvi_batch_set_host_callback_fn set);

    // What the host answers.
    double stop_time = 0.0;
    bool answer_stop_time = true;
    bool null_handles = false;
    // false: a vector call keeps only its count, as a host that plays the library's buffer in place.
    bool copy_vectors = true;
    double num_threads = 1.0;
    bool answer_num_threads = true;  // false: the query leaves the library's default untouched
    // When set, every category registration answers this id instead of counting up.
    std::optional<uint32_t> category_answer;
    void* value_pair[2] = {reinterpret_cast<void*>(0x71), reinterpret_cast<void*>(0x72)};
    bool null_value_pair = false;
    std::function<bool(uint32_t category, uint32_t severity)> filter = [](uint32_t, uint32_t) { return true; };
    uint32_t next_category = 100;
    void* context = reinterpret_cast<void*>(0xC0);
    void* parent = reinterpret_cast<void*>(0xA0);

    // What the library did.
    std::vector<recorded_message> messages;
    std::vector<std::pair<std::string, uint32_t>> category_registrations;
    std::vector<std::unique_ptr<host_instance>> instances;
    std::vector<source_binding> source_bindings;
    std::vector<std::string> queries;
    std::vector<double> query_defaults;      // the value the double held when the library asked
    std::vector<void*> value_pair_contexts;  // one per call of 76
    int message_key_calls = 0;
    int stop_time_queries = 0;
    std::vector<double> stop_time_presets;  // the value the double held when the library asked
    // The host-source calls in order: "create", "vector I_t", "real fc", "text fundname", "bind 0",
    // "commit"; calls made with a null handle are logged too and counted.
    std::vector<std::string> source_calls;
    int calls_without_instance = 0;
    int commits_without_instance = 0;
    int wrong_contexts = 0;

    // The texts of the recorded messages, in order, optionally only those of one severity.
    std::vector<std::string> texts() const;
    std::vector<std::string> texts(uint32_t severity) const;
    void clear();

private:
    fake_host* previous_;
};

}  // namespace korvi_test
