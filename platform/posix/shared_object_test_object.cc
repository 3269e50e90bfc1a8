// A shared object for the loader's tests: one exported function.
extern "C" __attribute__((visibility("default"))) int shared_object_test_answer() { return 42; }
