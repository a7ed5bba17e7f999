// The page's two step functions, which web/steps.mjs calls from a step
// build's main: step.line(line, frame) before each line of the program's
// own file runs, step.stored(place) after a variable of main's frame is
// stored. Nothing here calls them; this exported function only makes the
// linker keep their imports, so that steps.mjs finds them by name. Built
// into the step builds alone (CONSOLE_STEPS).
extern "C" {
__attribute__((import_module("step"), import_name("line"))) void console_step_line(int line,
                                                                                   void *frame);
__attribute__((import_module("step"), import_name("stored"))) void console_step_stored(int place);

__attribute__((export_name("console_step_hooks"))) void console_step_hooks()
{
    console_step_line(0, nullptr);
    console_step_stored(0);
}
}
