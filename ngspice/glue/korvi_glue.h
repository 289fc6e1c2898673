/* What the code models (C, through cmpp) call of the C++ glue that drives libkorvi_models.so. */
#ifndef KORVI_GLUE_H
#define KORVI_GLUE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One parameter the netlist gave; parameters left out keep the library's default. */
typedef struct korvi_parameter {
    const char* name;
    const char* text; /* null for a real value */
    double real;
} korvi_parameter;

/* What the simulator tells a code model of the analysis it runs, for the advice warnings. */
typedef struct korvi_analysis {
    int transient;    /* a transient analysis (or its operating point) is running */
    double stop_time; /* s */
    double step;      /* s, the transient's step */
    double max_step;  /* s, the largest step the simulator takes */
} korvi_analysis;

/* Prints a line on the simulator's error stream and ends the run with exit status 1. */
void korvi_stop_run(const char* instance, const char* problem);

typedef struct korvi_iq_instance korvi_iq_instance;

/* Commits one I/Q instance of `model` through the library and prints the advice warnings about it.
 * On refusal the library's message has been shown and the answer is null; `problem` then receives
 * a one-line reason. */
korvi_iq_instance* korvi_iq_commit(const char* instance, const char* model, const korvi_parameter* parameters,
                                   size_t count, double stop_time, const korvi_analysis* analysis,
                                   const char** problem);
double korvi_iq_value(const korvi_iq_instance* source, double t);
/* The first sample time (delay included) strictly after t, or a negative number when none. */
double korvi_iq_next_sample(const korvi_iq_instance* source, double t);
void korvi_iq_release(korvi_iq_instance* source);

enum { KORVI_SVPWM_INPUTS = 5, KORVI_SVPWM_GATES = 6, KORVI_SVPWM_OUTPUTS = 18 };

typedef struct korvi_svpwm_instance korvi_svpwm_instance;

/* Commits the instance and prints the advice warnings about it. inputs: va, vb, vc, vdc, vtr
 * (differential voltages). */
korvi_svpwm_instance* korvi_svpwm_commit(const char* instance, const korvi_parameter* parameters, size_t count,
                                         const char** problem);
/* The library's gate levels for these inputs. */
void korvi_svpwm_gates(korvi_svpwm_instance* pwm, const double* inputs, double lambda, int transient, double* gates);
void korvi_svpwm_outputs(korvi_svpwm_instance* pwm, const double* inputs, double lambda, double time, int transient,
                         double* outputs);
/* The outputs of the last korvi_svpwm_outputs call, with no evaluation. */
void korvi_svpwm_last_outputs(const korvi_svpwm_instance* pwm, double* outputs);
/* Answers 0 while the inputs differ from those of the previous call beyond rounding (outputs
 * computed from this call's inputs only stand once they have settled); keeps them for the next. */
int korvi_svpwm_inputs_settled(korvi_svpwm_instance* pwm, const double* inputs);

/* A gate's transition: from `from` at `start` linearly to `to` at `end`. */
typedef struct korvi_gate_ramp {
    double from, to, start, end;
} korvi_gate_ramp;

/* What the code model keeps of every time point. */
typedef struct korvi_svpwm_point {
    double inputs[KORVI_SVPWM_INPUTS];
    korvi_gate_ramp ramps[KORVI_SVPWM_GATES];
} korvi_svpwm_point;

/* Outside a transient: the gates at the library's levels, settled. */
void korvi_svpwm_static(korvi_svpwm_instance* pwm, korvi_svpwm_point* now, double lambda, int transient, double* gates);
/* One transient evaluation at t_now (now->inputs given) after the accepted point `before`. A gate
 * change between the two is located through the library's gate function (inputs linear between the
 * points). With tedge > 0 the ramp starts at the first time found with the new levels; when t_now
 * lies more than a small window (1 ns at most) after it, the answer is 1 and a breakpoint half that
 * window after the change, which takes the step back. A ramp under way whose crossing lies beyond t_now
 * is held up to t_now and goes on steeper through the same crossing. Else the answer is 1 and a
 * breakpoint at the next ramp's end or, the inputs extrapolated along the same line, just after the next gate change
 * foreseen within the simulator's next steps (max_step the largest step it takes, 0 when unknown;
 * next_break the simulator's next breakpoint after t_now, 0 when unknown),
 * or 0 when none is needed. With tedge 0 the gate steps at the change and the breakpoint puts a time
 * point within ttol before and after it. Fills now->ramps and the gate voltages at t_now. */
int korvi_svpwm_transient(korvi_svpwm_instance* pwm, double t_before, const korvi_svpwm_point* before, double t_now,
                          korvi_svpwm_point* now, double lambda, double ttol, double tedge, double max_step,
                          double next_break, double* gates, double* breakpoint);
/* The accepted point's ramps carried to t_now, with no library evaluation: for the first iteration
 * of a step, whose inputs are still the last solution's and whose answer never stands. */
void korvi_svpwm_carry(const korvi_svpwm_point* before, double t_now, korvi_svpwm_point* now, double* gates);
void korvi_svpwm_release(korvi_svpwm_instance* pwm);

#ifdef __cplusplus
}
#endif

#endif
