#include "AudioInputFormats.h"

std::string audioFormatProblem(const SF_INFO& opened)
{
    switch (opened.format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_FLAC:
        return {};
    default:
        return std::string("not a ") + readableAudioFormats + " file";
    }
}
