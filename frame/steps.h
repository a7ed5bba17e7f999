// What a step build of a program (the web page's "Passo a passo") hears of
// its reads. In a step build (CONSOLE_STEPS) these are functions of the
// page, imported from its module "step"; in every other build they are
// empty and cost nothing.
//
// The steps themselves (the line about to run, each store of a variable)
// are not here: web/steps.mjs places those calls in the compiled program,
// at the lines and the stores its debug information names.
#pragma once

namespace console {

#if defined(CONSOLE_STEPS)
// A read is about to fill these count variables, each first made zero.
extern "C" __attribute__((import_module("step"), import_name("read"))) void
step_read(void *const *targets, int count);
// The read took a number for this variable.
extern "C" __attribute__((import_module("step"), import_name("filled"))) void
step_filled(void *target);
#else
inline void step_read(void *const *, int) {}
inline void step_filled(void *) {}
#endif

} // namespace console
