// A shared library that exports none of the frame's entry points.
extern "C" __attribute__((visibility("default"))) int NotAFramePlugin() { return 1; }
