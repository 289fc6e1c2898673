#pragma once
// The transcendental functions of synthesis and of the control law. glibc's libm picks FMA builds of
// sin, cos, atan, exp and log at run time, so the same input gives different last bits on CPUs with
// and without FMA. SLEEF's scalar "purec" builds are plain SSE2 code with no run-time dispatch and a
// 1-ulp bound: every x86-64 CPU computes the same bits with them.
#include <sleef.h>

namespace korvi {

inline double portable_sin(double x) noexcept { return Sleef_sind1_u10purec(x); }
inline double portable_cos(double x) noexcept { return Sleef_cosd1_u10purec(x); }
inline double portable_atan(double x) noexcept { return Sleef_atand1_u10purec(x); }
inline double portable_exp(double x) noexcept { return Sleef_expd1_u10purec(x); }
inline double portable_log(double x) noexcept { return Sleef_logd1_u10purec(x); }

struct sine_cosine {
    double sin;
    double cos;
};

// One argument reduction for both; the bits may differ from portable_sin and portable_cos.
inline sine_cosine portable_sincos(double x) noexcept {
    const Sleef_double_2 both = Sleef_sincosd1_u10purec(x);
    return {both.x, both.y};
}

}  // namespace korvi
