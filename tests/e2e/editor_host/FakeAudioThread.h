#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Calls processBlock every 512 samples at 48 kHz, paced by the clock, with a test signal and any MIDI
// queued for the next block. The signal, the MIDI and whether blocks flow at all are set from the
// message thread; a paused thread sleeps until it is resumed, as a host that stops its audio device.
class FakeAudioThread
{
public:
    enum class Signal
    {
        silence,
        sine,      // 997 Hz at -6 dBFS
        fullScale, // the sine with a sample of +1.0 every 64 samples
    };

    static constexpr int blockSize = 512;
    static constexpr double sampleRate = 48000;

    explicit FakeAudioThread(juce::AudioProcessor& processor);
    ~FakeAudioThread();

    void setSignal(Signal s) { signal.store(s); }
    void queueMidi(const juce::MidiMessage& message);
    void setFlowing(bool flowing);

private:
    void run();
    void fill(juce::AudioBuffer<float>& buffer);

    juce::AudioProcessor& processor;
    std::atomic<Signal> signal { Signal::sine };
    std::atomic<bool> running { true };
    std::mutex flowLock;
    std::condition_variable flowChanged;
    bool flowing = true;
    std::mutex midiLock;
    std::vector<juce::MidiMessage> pendingMidi;
    double phase = 0;
    std::thread thread;
};
