#pragma once

#include "dsp/DataStore.h"
#include "dsp/MeterData.h"
#include "dsp/QVNAudioBuffer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// Carries meter data from the audio thread to the render thread. Meters are addressed by
// (group, meter): group 0 holds audio-block meters, group 1 data-point meters.
//
// Threads: the render thread registers, clears, unblocks and dispatches; the audio thread
// pushes and asks isActive(). The audio side never locks or allocates: every key exists from
// construction on, so the map it searches never changes shape, and each store is allocated
// when its meter is registered.
class MeterMessaging
{
public:
    using Listener = std::function<void(MeterData const&)>;

    struct Key
    {
        uint32_t group;
        uint32_t meter;
        bool operator==(const Key&) const = default;
    };

    struct KeyHash
    {
        std::size_t operator()(const Key& key) const { return key.group ^ key.meter; }
    };

    static constexpr uint32_t metersPerGroup = 20;
    static constexpr uint32_t audioBufferGroup = 0;
    static constexpr uint32_t dataPointGroup = 1;

    explicit MeterMessaging(unsigned numGroups);
    ~MeterMessaging();

    MeterMessaging(const MeterMessaging&) = delete;
    MeterMessaging& operator=(const MeterMessaging&) = delete;

    // Render thread. Stops every meter and forgets every listener; the stores stay.
    void clearRegistrations();
    // Render thread. The buffers of the meter's items hold numChannels channels of maxSamples.
    void registerAudioBufferMeter(unsigned meter, Listener listener, unsigned numChannels, int maxSamples);
    void registerDataPointMeter(Listener listener);
    // Render thread, once its registrations are complete.
    void setBlocked(bool shouldBlock);
    // Render thread, once per frame: hands every waiting item to the listeners of its meter.
    void dispatch();

    // Audio thread. A full ring drops the block or value and raises the overflow flag.
    void pushAudioBuffer(unsigned meter, QVNAudioBuffer<float> const& block, unsigned numSamples);
    void pushDataPoint(float value);

    // Successful pushes so far: the editor asks for a frame when it moved.
    uint64_t getPushCount() const { return pushCount.load(std::memory_order_relaxed); }
    bool isActive() const { return active.load(std::memory_order_acquire); }
    bool hasOverflowed() const { return overflowed.load(std::memory_order_relaxed); }
    bool isBlocked() const { return blocked.load(std::memory_order_relaxed); }
    bool isMeterEnabled(Key key) const;
    unsigned getFifoLength() const { return fifoLength; }
    unsigned getNumGroups() const { return numGroups; }

private:
    class PushScope;

    struct MeterFlags
    {
        std::unique_ptr<std::atomic<bool>[]> flags;
        uint32_t length;
    };

    bool hasKey(Key key) const { return key.group < numGroups && key.meter < metersPerGroup; }
    std::atomic<bool>& flagFor(Key key) const { return meterEnabled[key.group].flags[key.meter]; }
    void addListener(Key key, Listener listener);
    // Switches the key's meter off and replaces its store once no push can still be writing
    // into the old one.
    void installStore(Key key, std::unique_ptr<DataStore> store);
    void waitForPushesInFlight() const;

    std::unordered_map<Key, std::unique_ptr<DataStore>, KeyHash> stores;
    std::unordered_multimap<Key, Listener, KeyHash> listeners;
    std::vector<MeterFlags> meterEnabled;
    uint32_t fifoLength = 46;
    uint32_t numGroups;
    std::atomic<bool> overflowed { false };
    std::atomic<uint64_t> pushCount { 0 };
    std::atomic<bool> active { false };
    std::atomic<bool> blocked { true };
    // Audio-thread pushes between announcing themselves and leaving their store.
    std::atomic<uint32_t> pushesInFlight { 0 };
    std::mutex mutex;
};
