#pragma once

#include "ChannelRouting.h"
#include "ProcessSummary.h"

class AudioInputFile;
class FloatWavWriter;
class QvnHeadlessHost;

// Runs a file through a prepared plug-in as it is read: a piece of the input is read, processed in
// blocks of blockSize and written before the next piece is read, so that what is held does not grow
// with the file (a piece is the blocks of at least 4096 frames, the last one shorter, and a file
// shorter than a piece is held at its own length; the plug-in
// sees the same blocks as it would over the whole file). Throws StopRequested when a stop signal
// arrives before a block, the reader's and the writer's std::runtime_error as they come; the output
// is left for the caller to finish.
ProcessSummary streamThroughPlugin(AudioInputFile& input, QvnHeadlessHost& host, const ChannelRouting& routing,
                                   FloatWavWriter& output, int blockSize, bool bypassed);
