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

#define KORVI_MAX_PARAMETERS 32

static void commit_source(ARGS)
{
    korvi_parameter given[KORVI_MAX_PARAMETERS];
    size_t n = 0;
    const char *problem = "";
    korvi_iq_instance *source;
    char name[256];

    if (PARAM_NULL(model))
        korvi_stop_run("korvi_iq", "give model=psk_iq_source, qam_iq_source or cpm_iq_source");
    if (!PARAM_NULL(m)) { given[n].name = "M"; given[n].text = NULL; given[n].real = PARAM(m); n++; }
    if (!PARAM_NULL(fb)) { given[n].name = "Fb"; given[n].text = NULL; given[n].real = PARAM(fb); n++; }
    if (!PARAM_NULL(d)) { given[n].name = "d"; given[n].text = NULL; given[n].real = PARAM(d); n++; }
    if (!PARAM_NULL(seed)) { given[n].name = "seed"; given[n].text = NULL; given[n].real = PARAM(seed); n++; }
    if (!PARAM_NULL(bitlist)) { given[n].name = "bitlist"; given[n].text = PARAM(bitlist); n++; }
    if (!PARAM_NULL(bitfile)) { given[n].name = "bitfile"; given[n].text = PARAM(bitfile); n++; }
    if (!PARAM_NULL(fundname)) { given[n].name = "fundname"; given[n].text = PARAM(fundname); n++; }
    if (!PARAM_NULL(offset_phase)) { given[n].name = "offset_phase"; given[n].text = NULL; given[n].real = PARAM(offset_phase); n++; }
    if (!PARAM_NULL(upchoice)) { given[n].name = "upChoice"; given[n].text = NULL; given[n].real = PARAM(upchoice); n++; }
    if (!PARAM_NULL(upfactor)) { given[n].name = "upfactor"; given[n].text = NULL; given[n].real = PARAM(upfactor); n++; }
    if (!PARAM_NULL(symfrac)) { given[n].name = "symFrac"; given[n].text = NULL; given[n].real = PARAM(symfrac); n++; }
    if (!PARAM_NULL(filtchoice)) { given[n].name = "filtChoice"; given[n].text = NULL; given[n].real = PARAM(filtchoice); n++; }
    if (!PARAM_NULL(ntaps)) { given[n].name = "nTaps"; given[n].text = NULL; given[n].real = PARAM(ntaps); n++; }
    if (!PARAM_NULL(freq_deviation)) { given[n].name = "freq_deviation"; given[n].text = NULL; given[n].real = PARAM(freq_deviation); n++; }
    if (!PARAM_NULL(rolloff)) { given[n].name = "rollOff"; given[n].text = NULL; given[n].real = PARAM(rolloff); n++; }
    if (!PARAM_NULL(normalizescheme)) { given[n].name = "normalizeScheme"; given[n].text = NULL; given[n].real = PARAM(normalizescheme); n++; }
    if (!PARAM_NULL(bt)) { given[n].name = "BT"; given[n].text = NULL; given[n].real = PARAM(bt); n++; }
    if (!PARAM_NULL(fc)) { given[n].name = "fc"; given[n].text = NULL; given[n].real = PARAM(fc); n++; }
    if (!PARAM_NULL(td)) { given[n].name = "td"; given[n].text = NULL; given[n].real = PARAM(td); n++; }
    if (!PARAM_NULL(v0)) { given[n].name = "V0"; given[n].text = NULL; given[n].real = PARAM(v0); n++; }
    if (!PARAM_NULL(v)) { given[n].name = "V"; given[n].text = NULL; given[n].real = PARAM(v); n++; }
    if (!PARAM_NULL(va)) { given[n].name = "VA"; given[n].text = NULL; given[n].real = PARAM(va); n++; }
    if (!PARAM_NULL(alpha)) { given[n].name = "ALPHA"; given[n].text = NULL; given[n].real = PARAM(alpha); n++; }
    if (!PARAM_NULL(theta)) { given[n].name = "THETA"; given[n].text = NULL; given[n].real = PARAM(theta); n++; }
    if (!PARAM_NULL(noisefile)) { given[n].name = "noisefile"; given[n].text = NULL; given[n].real = PARAM(noisefile); n++; }
    if (!PARAM_NULL(tone)) { given[n].name = "tone"; given[n].text = NULL; given[n].real = PARAM(tone); n++; }

    /* The library names the instance in its messages by its terminals. */
    snprintf(name, sizeof name, "%s at %s", PARAM(model), cm_get_node_name("out", 0));
    source = korvi_iq_commit(name, PARAM(model), given, n, stop_time(mif_private), &problem);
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
