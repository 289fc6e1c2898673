/* korvi_svpwm: the library's svpwm evaluated at every iteration. The six gates are differential
   sources with zero partial derivatives (the gate levels are piecewise constant and the ramps
   depend on time alone; the simulator clears every partial before each call). In a transient, a
   gate change between the last accepted point and this one is located, a breakpoint puts a time
   point within ttol after it where the gate's ramp of tedge starts, and another at the ramp's end. */

#include <stdio.h>

#include "ngspice/cktdefs.h"

#include "korvi_glue.h"

#define POINT_TAG 0

/* The simulator's next breakpoint after t (the sources' corners), 0 when unknown. */
static double next_break(const CKTcircuit *ckt, double t)
{
    if (!ckt || !ckt->CKTbreaks || ckt->CKTbreakSize < 1)
        return 0.0;
    if (ckt->CKTbreaks[0] > t || ckt->CKTbreakSize < 2)
        return ckt->CKTbreaks[0];
    return ckt->CKTbreaks[1];
}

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
    if (!(PARAM(tedge) >= 0.0) || PARAM(tedge) > 1.0)
        korvi_stop_run(name, "tedge must be 0 (ideal steps) or a positive transition time");
    STATIC_VAR(pwm) = pwm;
    CALLBACK = release_pwm;
}

void cm_korvi_svpwm(ARGS)
{
    korvi_svpwm_instance *pwm;
    korvi_svpwm_point *now;
    double gates[KORVI_SVPWM_GATES], outputs[KORVI_SVPWM_OUTPUTS];
    double lambda, breakpoint;
    int transient = ANALYSIS == TRANSIENT, k, first_iteration;
    CKTcircuit *ckt = cm_get_circuit();

    if (INIT) {
        release_pwm(mif_private, MIF_CB_DESTROY);
        commit_pwm(mif_private);
        cm_analog_alloc(POINT_TAG, (int) sizeof(korvi_svpwm_point));
    }
    pwm = (korvi_svpwm_instance *) STATIC_VAR(pwm);

    /* Piecewise-constant gates have no small-signal gain. */
    if (ANALYSIS == AC)
        return;

    /* The inputs and ramps of every point are kept; the accepted point's are the state one step back. */
    now = (korvi_svpwm_point *) cm_analog_get_ptr(POINT_TAG, 0);
    now->inputs[0] = INPUT(va);
    now->inputs[1] = INPUT(vb);
    now->inputs[2] = INPUT(vc);
    now->inputs[3] = INPUT(vdc);
    now->inputs[4] = INPUT(vtr);
    lambda = cm_analog_ramp_factor();
    /* A step's first iteration sees the inputs of the last solution, not of TIME, and Newton never
       stops there: the gates carry on from the accepted point and the outputs keep their last
       values without asking the library, which halves its evaluations (and the look-ahead for the
       next edge). */
    first_iteration = transient && TIME > T(1) && ckt && (ckt->CKTmode & MODEINITPRED);

    if (transient && TIME > T(1)) {
        const korvi_svpwm_point *before = (const korvi_svpwm_point *) cm_analog_get_ptr(POINT_TAG, 1);
        if (first_iteration)
            korvi_svpwm_carry(before, TIME, now, gates);
        else if (korvi_svpwm_transient(pwm, T(1), before, TIME, now, lambda, PARAM(ttol), PARAM(tedge),
                                       ckt ? ckt->CKTmaxStep : 0.0, next_break(ckt, TIME), gates, &breakpoint))
            cm_analog_set_temp_bkpt(breakpoint);
    } else {
        korvi_svpwm_static(pwm, now, lambda, transient, gates);
    }
    OUTPUT(t1) = gates[0];
    OUTPUT(t2) = gates[1];
    OUTPUT(t3) = gates[2];
    OUTPUT(t4) = gates[3];
    OUTPUT(t5) = gates[4];
    OUTPUT(t6) = gates[5];

    if (!PORT_NULL(outputs)) {
        if (first_iteration)
            korvi_svpwm_last_outputs(pwm, outputs);
        else
            korvi_svpwm_outputs(pwm, now->inputs, lambda, transient ? TIME : 0.0, transient, outputs);
        for (k = 0; k < PORT_SIZE(outputs); k++)
            OUTPUT(outputs[k]) = outputs[k];
    }

    /* The gates need no iteration beyond Newton's own: a gate computed from the iterate before
       that still flips moves its node by the gate level, so Newton goes on. The outputs vary with
       the inputs and would keep the lag of one iteration within Newton's tolerance, so with them
       connected another iteration is asked for until the inputs settle. Forcing that third
       iteration on every point without outputs cost a quarter of the wall time. */
    if (!PORT_NULL(outputs) && !first_iteration && !korvi_svpwm_inputs_settled(pwm, now->inputs))
        cm_analog_not_converged();
}
