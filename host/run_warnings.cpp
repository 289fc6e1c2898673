/*
 * Builds one advice input per committed instance and turns the warnings it yields into pairs of
 * netlist line and text. The transient settings are read once and are the same for every instance.
 */
#include "run_warnings.hpp"

#include "korvi_client/advice.hpp"

namespace korvi_host {

std::vector<run_warning> run_warnings(const netlist& nets, const elaboration& devices) {
    korvi::client::analysis_settings analysis;
    if (nets.tran) {
        analysis.transient = true;
        analysis.stop_time = nets.tran->tstop;
        analysis.step = nets.tran->tstep;  // korvi-host steps at tstep exactly
    }
    std::vector<run_warning> warnings;
    for (const committed_instance& i : devices.instances()) {
        korvi::client::advice_input input;
        input.model = i.batch->model();
        input.instance = i.element->name;
        input.parameters = i.batch->read_parameters(i.id);
        // Marks the parameters that the netlist line itself sets, so that they can be told from
        // defaults.
        for (korvi::client::parameter_value& p : input.parameters)
            for (const instance_parameter& given : i.element->parameters)
                p.given = p.given || same_name(given.name, p.name);
        input.analysis = analysis;
        auto add = [&] {
            for (const korvi::client::warning& w : korvi::client::advise(input))
                warnings.push_back({i.element->line, w.text});
        };
        // An instance that created no source is still advised once, without a waveform. One with
        // two sources is advised twice, once for each waveform.
        if (i.scope->created.empty()) add();
        for (const vsiq_source* source : i.scope->created) {
            korvi::client::vsiq_waveform handed = source->waveform();
            // The pointer refers to a local of this pass, so add has to run before the pass ends.
            input.handed = &handed;
            add();
        }
    }
    return warnings;
}

}  // namespace korvi_host
