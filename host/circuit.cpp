/*
 * Numbers the circuit's nodes and branches, enters resistors, sources and library devices into one
 * mna_system, and hands out readers that pick result columns from a solved point. Nodes come
 * first, because the later steps look their indices up by name. Source callbacks and readers hold
 * plain pointers into the netlist, the elaboration and the devices owned here, so those must
 * outlive their use.
 */
#include "circuit.hpp"

#include <algorithm>

namespace korvi_host {
circuit::circuit(const netlist& nets, const elaboration& devices, const std::vector<std::string>& output_instances)
    : devices_(devices) {
    auto add_node = [&](const std::string& name) {
        if (name == "0" || nodes_.count(name)) return;
        nodes_[name] = system_.add_node("v(" + name + ")");
        node_order_.push_back(name);
    };
    for (const resistor& r : nets.resistors) add_node(r.a), add_node(r.b);
    for (const voltage_source& v : nets.sources) add_node(v.plus), add_node(v.minus);
    for (const model_instance& m : nets.instances)
        for (const std::string& n : m.nodes) add_node(n);

    for (const resistor& r : nets.resistors)
        system_.add_conductance(node(r.a, r.line), node(r.b, r.line), 1.0 / r.ohms);
    for (const voltage_source& v : nets.sources) {
        std::size_t branch = system_.add_branch("i(" + v.name + ")");
        // The callback keeps the address of v.wave, so the netlist must outlive the circuit and
        // its source list must not be reallocated.
        const source_waveform* wave = &v.wave;
        system_.add_voltage_source(node(v.plus, v.line), node(v.minus, v.line), branch,
                                   [wave](const point_context& at) { return wave->at(at.time); });
    }
    for (const committed_instance& i : devices.instances()) {
        for (const vsiq_source* source : i.scope->created) {
            std::size_t branch = system_.add_branch("i(" + i.element->name + ":iq_signaling)");
            // terminals holds positions in the element's node list: {2, 3} would connect the
            // source between its third and fourth nodes.
            system_.add_voltage_source(node(i.element->nodes[source->terminals[0]], i.element->line),
                                       node(i.element->nodes[source->terminals[1]], i.element->line), branch,
                                       [source](const point_context& at) { return source->value(at.time); });
        }
    }
    for (const auto& batch : devices.batches()) add_batch(*batch, output_instances);
}

void circuit::add_batch(const device_batch& batch, const std::vector<std::string>& output_instances) {
    const model_topology& t = batch.topology();
    if (!batch.evaluates()) {
        // A batch that does not evaluate adds no device to the system, so nothing would determine
        // its internal unknowns.
        if (t.num_unknowns > 0) throw library_error(batch.model() + " has internal unknowns but offers no evaluation");
        return;
    }
    std::vector<uint32_t> order = batch.traversal_order();
    std::vector<uint32_t> records;
    std::vector<const model_instance*> requested;
    for (uint32_t id : order) {
        // Instances of all batches share one list, so batch and id must both match. The result is
        // dereferenced directly: each id in the traversal order has to belong to a committed
        // instance.
        const auto& all = devices_.instances();
        const committed_instance& member =
            *std::find_if(all.begin(), all.end(), [&](const auto& i) { return i.batch == &batch && i.id == id; });
        const model_instance& element = *member.element;
        // A member's indices are laid out as unknowns, bound sources, then nodes, with members in
        // traversal order; one with 2 unknowns, 1 bound source and 4 nodes adds 7 entries.
        for (const std::string& name : t.unknown_names)
            records.push_back(static_cast<uint32_t>(system_.add_branch("i(" + element.name + ":" + name + ")")));
        for (const std::string& name : member.scope->bound_sources) records.push_back(host_source_index(name));
        for (const std::string& n : element.nodes) records.push_back(static_cast<uint32_t>(node(n, element.line)));
        bool wanted = std::any_of(output_instances.begin(), output_instances.end(),
                                  [&](const std::string& name) { return same_name(name, element.name); });
        if (wanted) {
            batch.request_output(id);
            requested.push_back(&element);
        }
    }
    auto device = std::make_unique<library_device>(batch, std::move(records), static_cast<uint32_t>(order.size()),
                                                   static_cast<uint32_t>(requested.size()));
    // Slots count only the requested members, in traversal order: with order 2, 0, 1 and members 2
    // and 1 wanted, these get slots 0 and 1. The raw pointer stays valid when the unique_ptr moves
    // into library_devices_, since the device itself stays where it is.
    for (uint32_t slot = 0; slot < requested.size(); ++slot) output_slots_[requested[slot]] = {device.get(), slot};
    system_.add_device(device.get());
    library_devices_.push_back(std::move(device));
}

std::size_t circuit::node(const std::string& name, int line) const {
    // Ground is kept out of nodes_ by the constructor, so it is answered before the lookup.
    if (name == "0") return 0;
    auto found = nodes_.find(name);
    if (found == nodes_.end()) throw netlist_error(line, "no node named " + name);
    return found->second;
}

column_reader circuit::voltage(const std::string& a, const std::string& b, int line) const {
    // Names are resolved once, here, so an unknown node fails when the column is made and not
    // while it is read.
    std::size_t plus = node(a, line), minus = node(b, line);
    return [plus, minus](const std::vector<double>& x) { return x[plus] - x[minus]; };
}

column_reader circuit::output(const std::string& instance, const std::string& output) const {
    const committed_instance& i = devices_.instance(instance);
    auto slot = output_slots_.find(i.element);
    if (slot == output_slots_.end())
        throw netlist_error(i.element->line, "outputs of " + instance + " were not requested");
    const auto& names = i.batch->topology().output_names;
    auto index = static_cast<std::size_t>(std::find(names.begin(), names.end(), output) - names.begin());
    if (index == names.size()) throw netlist_error(i.element->line, instance + " has no output " + output);
    const library_device* device = slot->second.first;
    uint32_t requested = slot->second.second;
    // The solution argument is ignored: the value is whatever the device holds now, so it belongs
    // to the point evaluated last.
    return [device, requested, index](const std::vector<double>&) { return device->outputs(requested)[index]; };
}

}  // namespace korvi_host
