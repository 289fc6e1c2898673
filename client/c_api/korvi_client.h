/* The client layer for hosts that speak C (the korvi_models Python package through ctypes): the
 * parameter description and the advice component, as JSON text in and out.
 *
 * Every answer is a NUL-terminated UTF-8 JSON text that the caller releases with korvi_client_free;
 * null means the request was not understood (not JSON, no such model). No function throws, keeps
 * state between calls or takes a lock, so they may be called from any thread. */
#ifndef KORVI_CLIENT_H
#define KORVI_CLIENT_H

#ifdef __cplusplus
extern "C" {
#endif

/* [{"name", "unit", "meaning", "range"}, ...] for every parameter of `model` (letter case ignored),
 * in the library's order; a field the description does not give is null. */
char* korvi_client_parameters_json(const char* model);

/* `request_json`: {"model": name, "parameters": {name: value, ...}, "stop_time": seconds or null},
 * the parameters as the library reads them back. Answers [{"parameter", "value", "text"}, ...]: each
 * trap found, with the parameter and the value that fixes it. */
char* korvi_client_advice_json(const char* request_json);

/* Releases an answer of the two functions above; null has no effect. */
void korvi_client_free(char* text);

#ifdef __cplusplus
}
#endif

#endif
