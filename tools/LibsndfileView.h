#pragma once

#include "AudioHeaderFacts.h"

#include <sndfile.h>

#include <cstdint>
#include <string>

// The input file as libsndfile is shown it (sf_open_virtual): a header written from the chunks that
// describe the audio (AudioHeaderFacts.h), then the file's audio bytes where they lie. libsndfile
// never parses the file's own chunk list, whose odd shapes it misreads (a RIFX file's cue chunk
// turns it little-endian, an RF64 pad byte hides the data chunk) and whose length it walks deaf to
// Ctrl-C; and it reads the audio's size as the walk decided it (to the end of the file where a
// writer left it unwritten). One thread; libsndfile calls back on the thread that reads.
class LibsndfileView
{
public:
    // facts is a walk's result without a problem; the descriptor stays open while the view is read.
    LibsndfileView(int descriptor, const AudioHeaderFacts& facts);

    LibsndfileView(const LibsndfileView&) = delete;
    LibsndfileView& operator=(const LibsndfileView&) = delete;

    // libsndfile's reader of the view, which must outlive it; nullptr where libsndfile cannot read
    // it (sf_strerror(nullptr) says why).
    SNDFILE* open(SF_INFO& info);

private:
    static sf_count_t length(void* view);
    static sf_count_t seek(sf_count_t offset, int whence, void* view);
    static sf_count_t read(void* into, sf_count_t count, void* view);
    static sf_count_t tell(void* view);

    int descriptor;
    std::string headerBytes;
    std::uint64_t audioOffset;
    std::uint64_t audioLength = 0;
    sf_count_t position = 0;
    SF_VIRTUAL_IO io { length, seek, read, nullptr, tell };
};
