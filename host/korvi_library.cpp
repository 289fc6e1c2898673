#include "korvi_library.hpp"

#include <dlfcn.h>

#include <filesystem>

namespace korvi_host {
namespace {

const char* const library_file = "libkorvi_models.so";

template <class F>
void take(F& into, void* from) {
    into = reinterpret_cast<F>(from);
}

}  // namespace

std::string default_library_path() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (const auto& candidate : {exe.parent_path() / library_file, exe.parent_path() / ".." / "src" / library_file,
                                      exe.parent_path() / KORVI_HOST_LIBRARY_FROM_BIN / library_file}) {
            if (std::filesystem::exists(candidate, error)) return candidate.lexically_normal().string();
        }
    }
    return library_file;
}

korvi_library::korvi_library(const std::string& path) : path_(path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw library_error("cannot load the model library " + path + ": " + dlerror());
    take(num_models_supported_, symbol("num_models_supported"));
    take(model_name_, symbol("model_name"));
    take(get_device_batch_, symbol("get_device_batch"));
    take(destroy_device_batch_, symbol("destroy_device_batch"));
    take(get_library_hook_server_, symbol("get_library_hook_server"));
    korvi_get_version_fn get_version;
    take(get_version, symbol("get_version"));
    symbol("get_build_type");
    symbol("get_compiler_name");
    if (get_version() != KORVI_VERSION) throw library_error(path + " has an interface version other than 0x60000");

    // Every entry of every kind must be served, so a host written against the header can rely
    // on the whole table.
    const uint32_t entries[] = {KORVI_STAMP_ENTRIES, KORVI_TOPOLOGY_ENTRIES, KORVI_BATCH_ENTRIES,
                                KORVI_MODIFIER_ENTRIES, KORVI_READER_ENTRIES};
    for (uint32_t kind = 0; kind < KORVI_HOOK_KIND_COUNT; ++kind)
        for (uint32_t index = 0; index < entries[kind]; ++index) hook(kind, index);

    take(stamp.num_rows, hook(KORVI_HOOK_STAMP, KORVI_STAMP_NUM_ROWS));
    take(stamp.num_entries, hook(KORVI_HOOK_STAMP, KORVI_STAMP_NUM_ENTRIES));
    take(stamp.num_columns, hook(KORVI_HOOK_STAMP, KORVI_STAMP_NUM_COLUMNS));
    take(stamp.num_groups, hook(KORVI_HOOK_STAMP, KORVI_STAMP_NUM_GROUPS));
    take(stamp.groups_begin, hook(KORVI_HOOK_STAMP, KORVI_STAMP_GROUPS_BEGIN));
    take(stamp.groups_end, hook(KORVI_HOOK_STAMP, KORVI_STAMP_GROUPS_END));
    take(stamp.row_starts_begin, hook(KORVI_HOOK_STAMP, KORVI_STAMP_ROW_STARTS_BEGIN));
    take(stamp.row_starts_end, hook(KORVI_HOOK_STAMP, KORVI_STAMP_ROW_STARTS_END));
    take(stamp.columns_begin, hook(KORVI_HOOK_STAMP, KORVI_STAMP_COLUMNS_BEGIN));
    take(stamp.columns_end, hook(KORVI_HOOK_STAMP, KORVI_STAMP_COLUMNS_END));

    take(topology.header_count, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_HEADER_COUNT));
    take(topology.num_unknowns, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_UNKNOWNS));
    take(topology.num_sources, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_SOURCES));
    take(topology.num_nodes, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_NODES));
    take(topology.num_outputs, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_OUTPUTS));
    take(topology.num_parameters, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_PARAMETERS));
    take(topology.unknown_name, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_UNKNOWN_NAME));
    take(topology.source_name, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_SOURCE_NAME));
    take(topology.node_name, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NODE_NAME));
    take(topology.output_name, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_OUTPUT_NAME));
    take(topology.parameter_name, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_PARAMETER_NAME));
    take(topology.find_output, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_FIND_OUTPUT));
    take(topology.unknown_terminals, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_UNKNOWN_TERMINALS));
    take(topology.stamp_at, hook(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_STAMP_AT));

    take(batch.get_topology, hook(KORVI_HOOK_BATCH, KORVI_BATCH_GET_TOPOLOGY));
    take(batch.num_instances, hook(KORVI_HOOK_BATCH, KORVI_BATCH_NUM_INSTANCES));
    take(batch.preferred_evaluation_kind, hook(KORVI_HOOK_BATCH, KORVI_BATCH_PREFERRED_EVALUATION_KIND));
    take(batch.new_model, hook(KORVI_HOOK_BATCH, KORVI_BATCH_NEW_MODEL));
    take(batch.new_instance, hook(KORVI_HOOK_BATCH, KORVI_BATCH_NEW_INSTANCE));
    take(batch.instance_ordinal, hook(KORVI_HOOK_BATCH, KORVI_BATCH_INSTANCE_ORDINAL));
    take(batch.request_output, hook(KORVI_HOOK_BATCH, KORVI_BATCH_REQUEST_OUTPUT));
    take(batch.read_instance, hook(KORVI_HOOK_BATCH, KORVI_BATCH_READ_INSTANCE));
    take(batch.notify, hook(KORVI_HOOK_BATCH, KORVI_BATCH_NOTIFY));
    take(batch.evaluation_routine, hook(KORVI_HOOK_BATCH, KORVI_BATCH_EVALUATION_ROUTINE));
    take(batch.instance_less, hook(KORVI_HOOK_BATCH, KORVI_BATCH_INSTANCE_LESS));
    take(batch.set_host_callback, hook(KORVI_HOOK_BATCH, KORVI_BATCH_SET_HOST_CALLBACK));
    take(batch.model_type_name, hook(KORVI_HOOK_BATCH, KORVI_BATCH_MODEL_TYPE_NAME));

    take(modifier.set_real, hook(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_REAL));
    take(modifier.set_text, hook(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_TEXT));
    take(modifier.set_vector_element, hook(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_VECTOR_ELEMENT));
    take(modifier.resize_vector, hook(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_RESIZE_VECTOR));
    take(modifier.commit_model, hook(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_COMMIT_MODEL));
    take(modifier.commit_instance, hook(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_COMMIT_INSTANCE));
    take(modifier.has_parameter, hook(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_HAS_PARAMETER));
    take(modifier.set_name, hook(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_NAME));

    take(reader.get_real, hook(KORVI_HOOK_READER, KORVI_READER_GET_REAL));
    take(reader.get_text, hook(KORVI_HOOK_READER, KORVI_READER_GET_TEXT));
    take(reader.get_vector_element, hook(KORVI_HOOK_READER, KORVI_READER_GET_VECTOR_ELEMENT));
}

void* korvi_library::symbol(const char* name) const {
    void* address = dlsym(handle_, name);
    if (!address) throw library_error(path_ + " does not export " + name);
    return address;
}

void* korvi_library::hook(uint32_t kind, uint32_t index) const {
    void* function = get_library_hook_server_(kind, index);
    if (!function)
        throw library_error(path_ + " serves no hook of kind " + std::to_string(kind) + ", entry " +
                            std::to_string(index));
    return function;
}

std::vector<std::string> korvi_library::model_names() const {
    std::vector<std::string> names;
    uint32_t count = num_models_supported_();
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = model_name_(i);
        if (name) names.emplace_back(name);
    }
    return names;
}

}  // namespace korvi_host
