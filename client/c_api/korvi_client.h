/* The client layer for hosts that speak C (the korvi_models Python package through ctypes): the
 * parameter description and the advice component, with JSON text in and out.
 *
 * Every answer is a NUL-terminated UTF-8 JSON text that the caller releases with korvi_client_free;
 * null means the request was not understood (not JSON, a field of the wrong type) or there is
 * nothing to describe. No function throws, keeps state between calls or takes a lock. */
#ifndef KORVI_CLIENT_H
#define KORVI_CLIENT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* {"unit", "meaning", "range"} of one parameter of `model` (letter case ignored in both names);
 * "unit" and "range" are empty texts where there is none. Null when the description lacks it. */
char* korvi_client_parameter_json(const char* model, const char* parameter);

/* The advice component's warnings about one committed instance. `request_json`:
 *   {"model": name, "instance": name,
 *    "parameters": {name: number | text | [numbers], ...}   as the library reads them back,
 *    "given": [names the user set],
 *    "analysis": {"transient": bool, "stop_time": s, "step": s, "max_step": s, "step_name": text,
 *                 "breaks_at_samples": bool},                 every field optional,
 *    "handed": {"fc", "td", "V0", "V"}}                         optional: the vsiq_source values;
 * `times`, `i`, `q` (`count` samples each, or null) the waveform handed to "vsiq_source".
 * Answers [{"instance", "parameter", "value", "text"}, ...]. */
char* korvi_client_advice_json(const char* request_json, const double* times, const double* i, const double* q,
                               size_t count);

/* Releases an answer of the functions above; null has no effect. */
void korvi_client_free(char* text);

#ifdef __cplusplus
}
#endif

#endif
