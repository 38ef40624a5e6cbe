/*
 * Builds the help text for readable input files from the processor's highest sample rate and the
 * channel limit, so that it follows those constants when they change.
 */
#include "AudioInputFormats.h"

#include "dsp/NoiseShapingDesign.h"

std::string readableAudioDetails(const std::string& indent)
{
    return indent + "(WAV also WAVE_FORMAT_EXTENSIBLE, RIFX or RF64, AIFF also AIFF-C) in any sample format\n"
           + indent + "libsndfile reads, told apart by its first bytes whatever its name, up to "
           + std::to_string(static_cast<long>(QVNDither::highestSampleRate)) + " Hz and " + std::to_string(mostChannelsRead) + "\n"
           + indent + "channels; a file cut short is read as far as it goes, with a warning\n";
}
