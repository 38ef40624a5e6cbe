/*
 * Runs the audio loop on its own thread: wait while paused, fill a buffer, take the queued MIDI,
 * call the processor, sleep until the next deadline. One mutex guards the pause flag and another
 * the MIDI list.
 */
#include "FakeAudioThread.h"

#include <chrono>
#include <cmath>

FakeAudioThread::FakeAudioThread(juce::AudioProcessor& p) : processor(p)
{
    pendingMidi.reserve(64);
    // Started last, so run() finds the other members built.
    thread = std::thread([this] { run(); });
}

FakeAudioThread::~FakeAudioThread()
{
    {
        // Changing the flag under the lock keeps it from falling between the loop's check and its
        // wait, where the notification would be lost and join() would hang.
        std::lock_guard<std::mutex> lock(flowLock);
        running.store(false);
    }
    flowChanged.notify_one();
    thread.join();
}

void FakeAudioThread::setFlowing(bool f)
{
    {
        std::lock_guard<std::mutex> lock(flowLock);
        flowing = f;
    }
    flowChanged.notify_one();
}

void FakeAudioThread::queueMidi(const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> lock(midiLock);
    pendingMidi.push_back(message);
}

void FakeAudioThread::fill(juce::AudioBuffer<float>& buffer)
{
    const Signal s = signal.load();
    const double step = 2 * juce::MathConstants<double>::pi * 997.0 / sampleRate;
    for (int i = 0; i < blockSize; ++i)
    {
        const float v = s == Signal::silence ? 0.0f : float(0.5 * std::sin(phase));
        // Wrapping keeps the phase small; it advances during silence too.
        phase = std::fmod(phase + step, 2 * juce::MathConstants<double>::pi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample(c, i, v);
    }
    // Every frame of the display holds some full-scale samples, however the frames fall.
    if (s == Signal::fullScale)
        for (int i = 0; i < blockSize; i += 64)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample(c, i, 1.0f);
}

void FakeAudioThread::run()
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    const auto period = std::chrono::duration<double>(blockSize / sampleRate);
    auto next = std::chrono::steady_clock::now();
    while (running.load())
    {
        {
            std::unique_lock<std::mutex> lock(flowLock);
            if (!flowing)
            {
                flowChanged.wait(lock, [this] { return flowing || !running.load(); });
                // Without a fresh deadline, the loop would rush through blocks to make up the
                // paused time.
                next = std::chrono::steady_clock::now();
                continue;
            }
        }
        fill(buffer);
        midi.clear();
        {
            std::lock_guard<std::mutex> lock(midiLock);
            for (const auto& message : pendingMidi)
                midi.addEvent(message, 0);
            pendingMidi.clear();
        }
        {
            const juce::ScopedLock callbackLock(processor.getCallbackLock());
            processor.processBlock(buffer, midi);
        }
        // Stepping from the last deadline, not from now, keeps the average at 512 / 48000 s, about
        // 10.7 ms, even when a block runs late.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
}
