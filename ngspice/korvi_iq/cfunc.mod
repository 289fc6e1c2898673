/* korvi_iq: commits the I/Q instance through the library at its first call and plays the waveform
   the library hands to its "vsiq_source" as the output voltage. */

#include <stdio.h>

#include "ngspice/cktdefs.h"

#include "korvi_glue.h"

static void release_source(ARGS, Mif_Callback_Reason_t reason)
{
    if (reason == MIF_CB_DESTROY && STATIC_VAR(source)) {
        korvi_iq_release((korvi_iq_instance *) STATIC_VAR(source));
        STATIC_VAR(source) = NULL;
    }
}

/* The span the waveform must cover: the tstop parameter when given, else the running transient's
   stop time; outside a transient analysis nothing tells it. */
static double stop_time(ARGS)
{
    CKTcircuit *ckt = cm_get_circuit();
    if (!PARAM_NULL(tstop))
        return PARAM(tstop);
    if (ckt && (ckt->CKTmode & (MODETRAN | MODETRANOP)))
        return ckt->CKTfinalTime;
    return 0.0;
}

/* What the advice warnings check the source against: the transient's step and maximum step, or
   the tstop parameter standing in for a transient. */
static korvi_analysis analysis_now(ARGS)
{
    CKTcircuit *ckt = cm_get_circuit();
    korvi_analysis analysis;
    analysis.transient = !PARAM_NULL(tstop);
    analysis.stop_time = stop_time(mif_private);
    analysis.step = 0.0;
    analysis.max_step = 0.0;
    if (ckt && (ckt->CKTmode & (MODETRAN | MODETRANOP))) {
        analysis.transient = 1;
        analysis.step = ckt->CKTstep;
        analysis.max_step = ckt->CKTmaxStep;
    }
    return analysis;
}

#define KORVI_MAX_PARAMETERS 32

static size_t add_real(korvi_parameter *given, size_t n, const char *name, double value)
{
    given[n].name = name;
    given[n].text = NULL;
    given[n].real = value;
    return n + 1;
}

static size_t add_text(korvi_parameter *given, size_t n, const char *name, const char *text)
{
    given[n].name = name;
    given[n].text = text;
    given[n].real = 0.0;
    return n + 1;
}

static void commit_source(ARGS)
{
    korvi_parameter given[KORVI_MAX_PARAMETERS];
    size_t n = 0;
    const char *problem = "";
    korvi_iq_instance *source;
    korvi_analysis analysis = analysis_now(mif_private);
    char name[256];

    if (PARAM_NULL(model))
        korvi_stop_run("korvi_iq", "give model=psk_iq_source, qam_iq_source or cpm_iq_source");
    if (!PARAM_NULL(m)) n = add_real(given, n, "M", PARAM(m));
    if (!PARAM_NULL(fb)) n = add_real(given, n, "Fb", PARAM(fb));
    if (!PARAM_NULL(d)) n = add_real(given, n, "d", PARAM(d));
    if (!PARAM_NULL(seed)) n = add_real(given, n, "seed", PARAM(seed));
    if (!PARAM_NULL(bitlist)) n = add_text(given, n, "bitlist", PARAM(bitlist));
    if (!PARAM_NULL(bitfile)) n = add_text(given, n, "bitfile", PARAM(bitfile));
    if (!PARAM_NULL(fundname)) n = add_text(given, n, "fundname", PARAM(fundname));
    if (!PARAM_NULL(offset_phase)) n = add_real(given, n, "offset_phase", PARAM(offset_phase));
    if (!PARAM_NULL(upchoice)) n = add_real(given, n, "upChoice", PARAM(upchoice));
    if (!PARAM_NULL(upfactor)) n = add_real(given, n, "upfactor", PARAM(upfactor));
    if (!PARAM_NULL(symfrac)) n = add_real(given, n, "symFrac", PARAM(symfrac));
    if (!PARAM_NULL(filtchoice)) n = add_real(given, n, "filtChoice", PARAM(filtchoice));
    if (!PARAM_NULL(ntaps)) n = add_real(given, n, "nTaps", PARAM(ntaps));
    if (!PARAM_NULL(freq_deviation)) n = add_real(given, n, "freq_deviation", PARAM(freq_deviation));
    if (!PARAM_NULL(rolloff)) n = add_real(given, n, "rollOff", PARAM(rolloff));
    if (!PARAM_NULL(normalizescheme)) n = add_real(given, n, "normalizeScheme", PARAM(normalizescheme));
    if (!PARAM_NULL(bt)) n = add_real(given, n, "BT", PARAM(bt));
    if (!PARAM_NULL(fc)) n = add_real(given, n, "fc", PARAM(fc));
    if (!PARAM_NULL(td)) n = add_real(given, n, "td", PARAM(td));
    if (!PARAM_NULL(v0)) n = add_real(given, n, "V0", PARAM(v0));
    if (!PARAM_NULL(v)) n = add_real(given, n, "V", PARAM(v));
    if (!PARAM_NULL(va)) n = add_real(given, n, "VA", PARAM(va));
    if (!PARAM_NULL(alpha)) n = add_real(given, n, "ALPHA", PARAM(alpha));
    if (!PARAM_NULL(theta)) n = add_real(given, n, "THETA", PARAM(theta));
    if (!PARAM_NULL(noisefile)) n = add_real(given, n, "noisefile", PARAM(noisefile));
    if (!PARAM_NULL(tone)) n = add_real(given, n, "tone", PARAM(tone));

    /* The library names the instance in its messages by its terminals. */
    snprintf(name, sizeof name, "%s at %s", PARAM(model), cm_get_node_name("out", 0));
    source = korvi_iq_commit(name, PARAM(model), given, n, analysis.stop_time, &analysis, &problem);
    if (!source)
        korvi_stop_run(name, problem);
    STATIC_VAR(source) = source;
    CALLBACK = release_source;
}

void cm_korvi_iq(ARGS)
{
    korvi_iq_instance *source;
    double next;

    if (INIT) {
        /* A later analysis commits afresh, with its own stop time. */
        release_source(mif_private, MIF_CB_DESTROY);
        commit_source(mif_private);
    }
    source = (korvi_iq_instance *) STATIC_VAR(source);

    /* A source without inputs has no small-signal gain. */
    if (ANALYSIS == AC)
        return;
    if (ANALYSIS != TRANSIENT) {
        OUTPUT(out) = korvi_iq_value(source, 0.0);
        return;
    }
    OUTPUT(out) = korvi_iq_value(source, TIME);
    /* A time point on every sample: the one after the last accepted point (a step that passed it
       is redone up to it) and the one after this point (the next step ends there). */
    next = korvi_iq_next_sample(source, T(1));
    if (next >= 0.0)
        cm_analog_set_temp_bkpt(next);
    next = korvi_iq_next_sample(source, TIME);
    if (next >= 0.0)
        cm_analog_set_temp_bkpt(next);
}
