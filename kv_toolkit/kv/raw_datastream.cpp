/*
 * Adapts FreeImage's read, seek and tell callbacks to LibRaw's stream interface, with each call
 * going straight to the handle. The constructor records where the data ends and how much lies
 * ahead of the starting position; size and eof then answer from these without asking for the
 * length again. The text helpers read one byte at a time, so they never consume more than the line
 * or word they return.
 */
#include "kv/raw_datastream.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kv {

LibRaw_freeimage_datastream::LibRaw_freeimage_datastream(FreeImageIO* io, fi_handle handle) : io_(io), handle_(handle) {
    if (!valid()) return;
    // Measures by seeking to the end and back, leaving the handle where it started: a handle at
    // 100 of 1000 bytes gives end 1000 and size 900.
    const long start = io_->tell_proc(handle_);
    io_->seek_proc(handle_, 0, SEEK_END);
    end_ = io_->tell_proc(handle_);
    size_ = end_ - start;
    io_->seek_proc(handle_, start, SEEK_SET);
}

LibRaw_freeimage_datastream::~LibRaw_freeimage_datastream() = default;

int LibRaw_freeimage_datastream::valid() {
    return io_ && handle_;
}

int LibRaw_freeimage_datastream::read(void* buffer, size_t size, size_t count) {
    return int(io_->read_proc(buffer, unsigned(size), unsigned(count), handle_));
}

int LibRaw_freeimage_datastream::seek(INT64 offset, int origin) {
    return io_->seek_proc(handle_, long(offset), origin);
}

INT64 LibRaw_freeimage_datastream::tell() {
    return io_->tell_proc(handle_);
}

INT64 LibRaw_freeimage_datastream::size() {
    return size_;
}

int LibRaw_freeimage_datastream::get_char() {
    unsigned char c = 0;
    return io_->read_proc(&c, 1, 1, handle_) == 1 ? int(c) : -1;
}

char* LibRaw_freeimage_datastream::gets(char* buffer, int length) {
    if (!buffer || length <= 0) return nullptr;
    std::memset(buffer, 0, std::size_t(length));
    // The last byte stays zero: LibRaw's parsers treat the buffer as text.
    for (int i = 0; i < length - 1; ++i) {
        unsigned char c = 0;
        if (io_->read_proc(&c, 1, 1, handle_) != 1) return nullptr;
        buffer[i] = char(c);
        if (c == '\n') break;
    }
    return buffer;
}

int LibRaw_freeimage_datastream::scanf_one(const char* format, void* value) {
    std::string word;
    for (;;) {
        unsigned char c = 0;
        if (io_->read_proc(&c, 1, 1, handle_) != 1) return 0;
        word.push_back(char(c));
        // The delimiter is kept in the word; sscanf stops at it.
        if (c == '\0' || c == '\n' || c == ' ' || c == '\t') break;
    }
    return std::sscanf(word.c_str(), format, value);
}

int LibRaw_freeimage_datastream::eof() {
    return tell() >= end_;
}

void* LibRaw_freeimage_datastream::make_jas_stream() {
    return nullptr;
}

}  // namespace kv
