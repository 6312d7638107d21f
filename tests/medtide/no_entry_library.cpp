// A library that loads but has no payment entry point.
extern "C" __attribute__((visibility("default"))) int medtide_test_unrelated_entry() {
    return 0;
}
