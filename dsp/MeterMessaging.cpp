/*
 * Carries meter items from pushing threads to listeners through one FIFO store per key.
 * Registering adds a listener, installs a fresh store and raises the key's flag. A push is
 * admitted only while that flag is up and the hub is not blocked; it writes straight into a store
 * slot, or drops the item and notes an overflow. Dispatch later drains the stores under the mutex.
 * The count of pushes in flight links the sides: a store is replaced or destroyed only once pushes
 * are shut out and the count has reached zero.
 */
#include "dsp/MeterMessaging.h"

#include "dsp/AtomicFIFODataStore.h"
#include "dsp/SharedMeterTypes.h"

#include <algorithm>
#include <thread>

namespace
{
using AudioBlockStore = AtomicFIFODataStore<SharedMeterTypes::QVNAudioBufferMeter<float>>;
using DataPointStore = AtomicFIFODataStore<SharedMeterTypes::DataPoint<float>>;
}

// A push announces itself before it tests the flags, and the render thread clears a meter's
// flag before it waits for the announced pushes to leave. Both sides use sequentially
// consistent operations, so either the push sees the cleared flag or the render thread sees
// the push and waits: a store is never freed under a push that is still writing into it.
class MeterMessaging::PushScope
{
public:
    PushScope(MeterMessaging& hub_, Key key) : hub(hub_)
    {
        hub.pushesInFlight.fetch_add(1);
        admitted = !hub.blocked.load() && hub.flagFor(key).load();
    }

    // Runs for refused pushes too, since they were counted as well. The release order makes the
    // push's writes visible to the thread that reads zero and then replaces the store.
    ~PushScope() { hub.pushesInFlight.fetch_sub(1, std::memory_order_release); }

    PushScope(const PushScope&) = delete;
    PushScope& operator=(const PushScope&) = delete;

    bool isAdmitted() const { return admitted; }

private:
    MeterMessaging& hub;
    bool admitted;
};

MeterMessaging::MeterMessaging(unsigned numGroups_) : numGroups(numGroups_)
{
    stores.reserve(std::size_t { numGroups } * metersPerGroup);
    // Every key gets its entry here, with no store yet. Registration later only swaps the mapped
    // pointer, so a push can look up its key without the map changing shape under it.
    for (uint32_t group = 0; group < numGroups; ++group)
        for (uint32_t meter = 0; meter < metersPerGroup; ++meter)
            stores.emplace(Key { group, meter }, nullptr);

    meterEnabled.reserve(numGroups);
    for (uint32_t group = 0; group < numGroups; ++group)
    {
        MeterFlags entry { std::make_unique<std::atomic<bool>[]>(metersPerGroup), metersPerGroup };
        for (uint32_t meter = 0; meter < metersPerGroup; ++meter)
            entry.flags[meter].store(false);
        meterEnabled.push_back(std::move(entry));
    }
}

MeterMessaging::~MeterMessaging()
{
    {
        // Taking the mutex waits out a dispatch in progress. The stores are destroyed after this
        // body, hence the wait for pushes at its end.
        std::lock_guard<std::mutex> lock(mutex);
        active.store(false);
        blocked.store(true);
    }
    for (auto& entry : meterEnabled)
        for (uint32_t meter = 0; meter < entry.length; ++meter)
            entry.flags[meter].store(false);
    waitForPushesInFlight();
}

// Tells whether the meter is registered, not whether a push would get through: blocking the hub
// leaves the flag up.
bool MeterMessaging::isMeterEnabled(Key key) const
{
    return hasKey(key) && flagFor(key).load(std::memory_order_acquire);
}

// The stores stay allocated, so there is no need to wait for pushes. Registering again does not
// lift the block; that takes setBlocked(false).
void MeterMessaging::clearRegistrations()
{
    for (auto& entry : meterEnabled)
        for (uint32_t meter = 0; meter < entry.length; ++meter)
            entry.flags[meter].store(false);
    listeners.clear();
    active.store(false);
    blocked.store(true);
}

// Registering a key again keeps its earlier listeners but replaces the store, so undelivered items
// are lost and the latest sizes hold for all of them.
void MeterMessaging::registerAudioBufferMeter(unsigned meter, Listener listener, unsigned numChannels, int maxSamples)
{
    const Key key { audioBufferGroup, meter };
    if (!hasKey(key))
        return;
    addListener(key, std::move(listener));
    // Clamped before the cast, as -1 would turn into 4294967295 samples.
    const unsigned samples = static_cast<unsigned>(std::max(maxSamples, 0));
    installStore(key, std::make_unique<AudioBlockStore>(std::max(fifoLength, 2u), numChannels, samples));
}

void MeterMessaging::registerDataPointMeter(Listener listener)
{
    const Key key { dataPointGroup, 0 };
    if (!hasKey(key))
        return;
    addListener(key, std::move(listener));
    installStore(key, std::make_unique<DataPointStore>(std::max(fifoLength, 2u)));
}

void MeterMessaging::addListener(Key key, Listener listener)
{
    // Placed after the key's last listener: dispatch calls them in registration order.
    const auto [first, last] = listeners.equal_range(key);
    if (first == last)
    {
        listeners.emplace(key, std::move(listener));
        return;
    }
    auto newest = first;
    for (auto it = first; it != last; ++it)
        newest = it;
    listeners.emplace_hint(newest, key, std::move(listener));
}

void MeterMessaging::installStore(Key key, std::unique_ptr<DataStore> store)
{
    std::atomic<bool>& flag = flagFor(key);
    // The order matters: flag down so no new push gets in, wait for those already inside, swap,
    // and only then flag up, so an admitted push always finds a store.
    flag.store(false);
    waitForPushesInFlight();
    stores.at(key) = std::move(store);
    flag.store(true);
    active.store(true);
}

// Callers must lower the flag or block the hub first. The count covers all meters, so pushes to
// other keys prolong the wait too.
void MeterMessaging::waitForPushesInFlight() const
{
    // A push copies one block, so the wait is short; the audio thread is never made to wait.
    while (pushesInFlight.load() != 0)
        std::this_thread::yield();
}

// Does not wait: a push already admitted still completes. Flags and listeners are kept for
// unblocking.
void MeterMessaging::setBlocked(bool shouldBlock)
{
    blocked.store(shouldBlock);
}

void MeterMessaging::pushAudioBuffer(unsigned meter, QVNAudioBuffer<float> const& block, unsigned numSamples)
{
    const Key key { audioBufferGroup, meter };
    if (!hasKey(key))
        return;
    PushScope scope(*this, key);
    if (!scope.isAdmitted())
        return;
    // The cast is unchecked; it relies on registerAudioBufferMeter being what installs stores
    // under this group's keys.
    auto& store = static_cast<AudioBlockStore&>(*stores.find(key)->second);
    const bool pushed = store.tryPush([&](SharedMeterTypes::QVNAudioBufferMeter<float>& item) {
        // Never more than the buffer the render side sized for this meter.
        const unsigned count = std::min(numSamples, item.buffer->getNumSamples());
        // A push of 1024 samples into a 512-sample item records 512.
        item.numSamples = static_cast<int32_t>(count);
        item.buffer->copyFrom(block, count);
    });
    if (pushed)
        pushCount.fetch_add(1, std::memory_order_relaxed);
    else
        overflowed.store(true, std::memory_order_relaxed);
}

void MeterMessaging::pushDataPoint(float value)
{
    const Key key { dataPointGroup, 0 };
    if (!hasKey(key))
        return;
    PushScope scope(*this, key);
    if (!scope.isAdmitted())
        return;
    auto& store = static_cast<DataPointStore&>(*stores.find(key)->second);
    if (store.tryPush([value](SharedMeterTypes::DataPoint<float>& item) { item.value = value; }))
        pushCount.fetch_add(1, std::memory_order_relaxed);
    else
        overflowed.store(true, std::memory_order_relaxed);
}

void MeterMessaging::dispatch()
{
    // Held while the listeners run, so a listener must not call dispatch itself: the mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(mutex);
    if (!active.load())
        return;
    // Read once, so the whole pass treats every meter alike. The flag is shared: one full store
    // cuts the backlog of all meters.
    const bool dropBacklog = overflowed.load();
    if (!listeners.empty())
    {
        for (auto& [key, store] : stores)
        {
            const auto [first, last] = listeners.equal_range(key);
            if (first == last || store == nullptr)
                continue;
            // Bounding the loop by the count at the start keeps a steady pusher from holding the
            // pass here; later items wait for the next dispatch.
            const unsigned waiting = store->available();
            for (unsigned handled = 0; handled < waiting && !store->isEmpty(); ++handled)
            {
                // After an overflow only the newest item of each meter is delivered.
                if (!dropBacklog || store->available() == 1)
                {
                    const MeterData& item = store->front();
                    for (auto it = first; it != last; ++it)
                        it->second(item);
                }
                // Popped only after every listener has had the item, so none may keep the
                // reference beyond its call.
                store->pop();
            }
        }
    }
    // An overflow raised after the flag was read as false stays set for the next pass.
    if (dropBacklog)
        overflowed.store(false);
}
