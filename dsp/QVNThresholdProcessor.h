#pragma once

#include "dsp/QVNAudioBuffer.h"
#include "vector/QVNVector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

/** Splits blocks into segments where a signal is present (any channel above a threshold) or
    silent (no channel above it for a hold time), and hands each segment to one of two hooks.
    setThreshold runs where the owner is built; process and reset run on the audio thread and
    never allocate. */
template <typename T>
class QVNThresholdProcessor
{
public:
    /** One detector transition: the segment from start on has this state. */
    struct Event
    {
        int32_t state;         // 1 signal present, 0 silence
        int32_t start;         // first sample of the segment within the block
        int32_t segmentLength; // samples in the segment
    };

    QVNThresholdProcessor(int32_t maxBlockSize, double rate, uint32_t numChannels)
        : blockSize(maxBlockSize), sampleRate(rate), segmentView(numChannels)
    {
        setThreshold(-std::numeric_limits<double>::infinity(), 0.0);
        initialState = 0;
        QVNThresholdProcessor::reset();
        reserveEvents = true;
    }

    virtual ~QVNThresholdProcessor() = default;

    virtual void processAboveThreshold(QVNAudioBuffer<T>& segment, uint32_t n) {}
    virtual void processBelowThreshold(QVNAudioBuffer<T>& segment, uint32_t n) {}

    /** Back to the initial state, with the counter ready to switch on the first loud sample. */
    virtual void reset()
    {
        state = initialState;
        lastDecision = initialState;
        counter = initialState != 0 ? attackCount : releaseCount;
        events.clear();
    }

    /** Threshold in decibels of full scale; silence is declared after holdSeconds of quiet. */
    void setThreshold(double decibels, double holdSeconds)
    {
        releaseCount = static_cast<uint32_t>(std::ceil(holdSeconds * sampleRate)) + 1;
        attackCount = 1;
        thresholdGain = std::exp(decibels * 0.11512925464970228);
        counter = state == 1 ? attackCount : releaseCount;
        if (reserveEvents)
        {
            // A signal-then-silence pair takes at least releaseCount + attackCount samples, but a
            // block may open with a switch carried over from the previous one: two switches per
            // such stretch plus the opening event.
            const double stretches = std::ceil(static_cast<double>(blockSize) / static_cast<double>(releaseCount + attackCount));
            const size_t needed = static_cast<size_t>(2.0 * stretches) + 1;
            if (events.capacity() < needed)
                events.reserve(needed);
        }
    }

    /** Scans n samples of every channel, records the transitions and calls a hook per segment. */
    void process(QVNAudioBuffer<T>& buffer, uint32_t n)
    {
        events.clear();
        events.push_back({ state, 0, 0 });

        if (state != 0 || anyChannelAboveThreshold(buffer, n))
            scan(buffer, n);

        for (size_t e = 0; e < events.size(); ++e)
        {
            const int32_t end = e + 1 < events.size() ? events[e + 1].start : static_cast<int32_t>(n);
            events[e].segmentLength = end - events[e].start;
        }

        for (const Event& event : events)
        {
            if (event.segmentLength <= 0)
                continue;
            // The view reuses the block's memory; both have the same channels, so no access can fail.
            const uint32_t channels = std::min(segmentView.getNumChannels(), buffer.getNumChannels());
            for (uint32_t ch = 0; ch < channels; ++ch)
                segmentView.pointChannelAt(ch, buffer.getChannel(ch) + event.start);
            segmentView.setViewNumSamples(static_cast<uint32_t>(event.segmentLength));
            if (event.state == 1)
                processAboveThreshold(segmentView, static_cast<uint32_t>(event.segmentLength));
            else
                processBelowThreshold(segmentView, static_cast<uint32_t>(event.segmentLength));
        }
    }

    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) { enabled = on; }
    int32_t getState() const { return state; }
    double getThresholdGain() const { return thresholdGain; }
    uint32_t getReleaseCount() const { return releaseCount; }
    const std::vector<Event>& getEvents() const { return events; }

protected:
    int32_t blockSize;
    double sampleRate;
    bool reserveEvents = false;
    bool enabled = true;
    QVNAudioBuffer<T> segmentView;
    double thresholdGain = 0.0;
    uint32_t releaseCount = 1;
    uint32_t attackCount = 1;
    int32_t state = 0;
    int32_t lastDecision = 0;
    int32_t initialState = 0;
    uint64_t counter = 0;
    std::vector<Event> events;

private:
    // The quick test: continuing silence costs one magnitude pass per channel and no per-sample loop.
    bool anyChannelAboveThreshold(const QVNAudioBuffer<T>& buffer, uint32_t n) const
    {
        for (uint32_t ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            T largest = 0;
            vQVN_maxMag(buffer.getChannel(ch), &largest, n);
            if (largest > thresholdGain)
                return true;
        }
        return false;
    }

    // True when at every one of n > 0 samples some channel is above the threshold: while the
    // state is 1 the scan would then only count the decisions and record none.
    bool everySampleAboveThreshold(const QVNAudioBuffer<T>& buffer, uint32_t n) const
    {
        constexpr uint32_t kChunk = 256;
        const uint32_t channels = buffer.getNumChannels();
        if (n == 0 || channels == 0)
            return false;
        T loudest[kChunk];
        for (uint32_t start = 0; start < n; start += kChunk)
        {
            const uint32_t m = std::min(kChunk, n - start);
            std::fill(loudest, loudest + m, T(0));
            for (uint32_t ch = 0; ch < channels; ++ch)
            {
                const T* x = buffer.getChannel(ch) + start;
                for (uint32_t i = 0; i < m; ++i)
                {
                    const T magnitude = std::abs(x[i]);
                    loudest[i] = loudest[i] < magnitude ? magnitude : loudest[i]; // a NaN stays out
                }
            }
            bool every = true;
            for (uint32_t i = 0; i < m; ++i)
                every &= loudest[i] > thresholdGain;
            if (!every)
                return false;
        }
        return true;
    }

    void scan(const QVNAudioBuffer<T>& buffer, uint32_t n)
    {
        if (state == 1 && everySampleAboveThreshold(buffer, n))
        {
            counter = std::min<uint64_t>((lastDecision == 1 ? counter : 0) + n, attackCount);
            lastDecision = 1;
            return;
        }
        const uint32_t channels = buffer.getNumChannels();
        for (uint32_t i = 0; i < n; ++i)
        {
            int32_t decision = 0;
            for (uint32_t ch = 0; ch < channels; ++ch)
                if (std::abs(buffer.getChannel(ch)[i]) > thresholdGain) // NaN counts as quiet
                {
                    decision = 1;
                    break;
                }
            counter = decision == lastDecision ? counter + 1 : 1;
            const uint32_t limit = decision == 1 ? attackCount : releaseCount;
            if (counter >= limit)
            {
                counter = limit;
                if (decision != state)
                {
                    state = decision;
                    events.push_back({ decision, static_cast<int32_t>(i), 0 });
                }
            }
            lastDecision = decision;
        }
    }
};
