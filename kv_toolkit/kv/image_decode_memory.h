#pragma once
// Memory files between the program and the programs it starts: the image
// bytes go over to the decoding helper in one, the answer comes back in
// another (ExifTool's configuration goes over in one too). Both sides read
// them whole into fresh memory rather than mapping them, and write as many
// times as the system needs to take everything.

#include <cstdint>
#include <memory>

namespace kv::image_decode {

// Memory of at least `size` bytes on huge pages where the system gives them
// (a picture's worth of fresh small pages costs a page fault each, which on a
// busy machine is much of a decode's time), or null.
std::shared_ptr<unsigned char> huge_page_buffer(uint64_t size);

// The whole content of a file (a memory file between the program and the
// helper) in such a buffer, its size in `size`; null when it is empty or
// cannot be read whole.
std::shared_ptr<unsigned char> read_memory_file(int fd, uint64_t& size);

// Writes all `size` bytes at the file's position; false when the system
// took fewer.
bool write_all(int fd, const unsigned char* data, uint64_t size);

// A new memory file (close-on-exec, never on a standard descriptor) that
// holds the bytes, sealed against every change; -1 with errno set when it
// cannot be made.
int sealed_memory_file(const char* name, const unsigned char* data, uint64_t size);

}  // namespace kv::image_decode
