// Built into every program of the sanitizer build: the leak checker reads the
// suppressions of tests/lsan.supp without LSAN_OPTIONS, so that a program run
// by hand reports what ctest reports. LSAN_OPTIONS still adds to it.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" HUVOLA_LSAN_SUPPRESSIONS;
}
