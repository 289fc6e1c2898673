/* korvi_svpwm: the library's svpwm evaluated at every iteration. The six gates are ideal
   differential sources with zero partial derivatives (the gate levels are piecewise constant; the
   simulator clears every partial before each call). In a transient, a gate change between the last
   accepted point and this one is bisected and a breakpoint puts time points within ttol of it. */

#include <stdio.h>

#include "korvi_glue.h"

#define INPUTS_TAG 0

static void release_pwm(ARGS, Mif_Callback_Reason_t reason)
{
    if (reason == MIF_CB_DESTROY && STATIC_VAR(pwm)) {
        korvi_svpwm_release((korvi_svpwm_instance *) STATIC_VAR(pwm));
        STATIC_VAR(pwm) = NULL;
    }
}

static size_t add_real(korvi_parameter *given, size_t n, const char *name, double value)
{
    given[n].name = name;
    given[n].text = NULL;
    given[n].real = value;
    return n + 1;
}

static void commit_pwm(ARGS)
{
    korvi_parameter given[3];
    size_t n = 0;
    const char *problem = "";
    korvi_svpwm_instance *pwm;
    char name[256];

    if (!PARAM_NULL(vout_mag)) n = add_real(given, n, "vout_mag", PARAM(vout_mag));
    if (!PARAM_NULL(pwm_freq)) n = add_real(given, n, "pwm_freq", PARAM(pwm_freq));
    if (!PARAM_NULL(dead_time_igbt)) n = add_real(given, n, "dead_time_igbt", PARAM(dead_time_igbt));

    snprintf(name, sizeof name, "svpwm at %s", cm_get_node_name("t1", 0));
    pwm = korvi_svpwm_commit(name, given, n, &problem);
    if (!pwm)
        korvi_stop_run(name, problem);
    if (!(PARAM(ttol) > 0.0))
        korvi_stop_run(name, "ttol must be positive");
    STATIC_VAR(pwm) = pwm;
    CALLBACK = release_pwm;
}

void cm_korvi_svpwm(ARGS)
{
    korvi_svpwm_instance *pwm;
    double inputs[KORVI_SVPWM_INPUTS], gates[KORVI_SVPWM_GATES], outputs[KORVI_SVPWM_OUTPUTS];
    double lambda, breakpoint, *stored;
    int transient = ANALYSIS == TRANSIENT, k;

    if (INIT) {
        release_pwm(mif_private, MIF_CB_DESTROY);
        commit_pwm(mif_private);
        cm_analog_alloc(INPUTS_TAG, (int) sizeof inputs);
    }
    pwm = (korvi_svpwm_instance *) STATIC_VAR(pwm);

    /* Piecewise-constant gates have no small-signal gain. */
    if (ANALYSIS == AC)
        return;

    inputs[0] = INPUT(va);
    inputs[1] = INPUT(vb);
    inputs[2] = INPUT(vc);
    inputs[3] = INPUT(vdc);
    inputs[4] = INPUT(vtr);
    lambda = cm_analog_ramp_factor();

    korvi_svpwm_gates(pwm, inputs, lambda, transient, gates);
    OUTPUT(t1) = gates[0];
    OUTPUT(t2) = gates[1];
    OUTPUT(t3) = gates[2];
    OUTPUT(t4) = gates[3];
    OUTPUT(t5) = gates[4];
    OUTPUT(t6) = gates[5];

    if (!PORT_NULL(outputs)) {
        korvi_svpwm_outputs(pwm, inputs, lambda, transient ? TIME : 0.0, transient, outputs);
        for (k = 0; k < PORT_SIZE(outputs); k++)
            OUTPUT(outputs[k]) = outputs[k];
    }

    /* The gates and outputs have no partials, so Newton's own test would accept outputs computed
       from inputs of an earlier iteration; another iteration is asked for until they settle. */
    if (!korvi_svpwm_inputs_settled(pwm, inputs))
        cm_analog_not_converged();

    /* The inputs of every point are kept; the accepted point's are the state one step back. */
    stored = (double *) cm_analog_get_ptr(INPUTS_TAG, 0);
    for (k = 0; k < KORVI_SVPWM_INPUTS; k++)
        stored[k] = inputs[k];
    if (transient && TIME > T(1)) {
        double *before = (double *) cm_analog_get_ptr(INPUTS_TAG, 1);
        if (korvi_svpwm_breakpoint(pwm, T(1), before, TIME, inputs, lambda, PARAM(ttol), &breakpoint))
            cm_analog_set_temp_bkpt(breakpoint);
    }
}
