/* The features Debian's ngspice package is configured with (--enable-xspice --enable-cider
 * --enable-pss --enable-openmp, S-parameter analysis on by default). The code-model headers lay out
 * the simulator's structures after these macros, so they must match the running binary. */
#ifndef KORVI_NGSPICE_CONFIG_H
#define KORVI_NGSPICE_CONFIG_H

#define XSPICE 1
#define CIDER 1
#define WITH_PSS
#define RFSPICE 1
#define USE_OMP 1
#define HAVE_UNISTD_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_STRINGS_H 1
#define HAVE_CTYPE_H 1
#define HAVE_LIMITS_H 1
#define HAVE_FLOAT_H 1
#define HAVE_DLFCN_H 1
#define STDC_HEADERS 1

#endif
