// Compiles nothing: its target carries the precompiled GoogleTest header the test sources reuse.
