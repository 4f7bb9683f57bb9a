#pragma once
// LibRaw reads camera RAW files through an input stream of its own; this one
// reads through FreeImage's I/O callbacks, so a RAW file is decoded from
// wherever FreeImage's handle points (a file in memory, as a rule).

// LibRaw's 64-bit type has to be declared before FreeImage.h, which otherwise
// declares it in a way of its own.
#include <libraw/libraw.h>

#include <FreeImage.h>

namespace kv {

class LibRaw_freeimage_datastream : public LibRaw_abstract_datastream {
public:
    // The stream spans from the handle's current position to its end.
    LibRaw_freeimage_datastream(FreeImageIO* io, fi_handle handle);
    ~LibRaw_freeimage_datastream() override;

    int valid() override;
    // count items of size bytes; returns the number of whole items read.
    int read(void* buffer, size_t size, size_t count) override;
    // Positions are those of the handle, as FreeImage's seek takes them.
    int seek(INT64 offset, int origin) override;
    INT64 tell() override;
    INT64 size() override;
    // The next byte (0..255), or -1 when nothing could be read.
    int get_char() override;
    // One line (its line feed kept), at most length - 1 bytes, always ended
    // by a zero byte inside the buffer; null when a read fails.
    char* gets(char* buffer, int length) override;
    // One word (up to and with a NUL, line feed, blank or tab) read with
    // sscanf; 0 when the stream ends first.
    int scanf_one(const char* format, void* value) override;
    int eof() override;
    void* make_jas_stream() override;

private:
    FreeImageIO* io_;
    fi_handle handle_;
    INT64 end_ = 0;
    INT64 size_ = 0;
};

}  // namespace kv
