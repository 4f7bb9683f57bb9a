#pragma once
// One fuzz target per reader of outside bytes. Each target file defines
// LLVMFuzzerTestOneInput; it is built either with libFuzzer (HUVOLA_FUZZ,
// clang) to search, or with replay_main.cpp to run the kept inputs of
// tests/fuzz/corpus/<target>/ under ctest.
//
// A target must not crash, hang, leak or read out of bounds on any input;
// throwing kv::exception is a reader's normal refusal and is caught here.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
