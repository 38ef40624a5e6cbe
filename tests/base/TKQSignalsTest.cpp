/*
 * Exercises signals that call member functions of tracked receivers, mostly by having each slot
 * append to a shared log and comparing the whole log, so that missing, extra and reordered calls
 * all show. A test connects receivers, may destroy or add some, and then emits. The cases cover
 * either side dying first, changes made from inside a running slot, memory kept by long-lived
 * objects, and how emitted and bound arguments reach a slot.
 */
#include "base/TKQSignals.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// Appends its name, and any arguments, to a log it does not own. The log must outlive the
// receiver, so tests declare it first.
struct Receiver : TKQSignals::Trackable
{
    Receiver(Log& logToUse, std::string nameToUse) : log(logToUse), name(std::move(nameToUse)) {}

    void onEvent() { log.push_back(name); }
    void onValue(int value) { log.push_back(name + std::to_string(value)); }
    void onTask(int taskId, unsigned int value) { log.push_back(name + std::to_string(taskId) + ":" + std::to_string(value)); }
    void onTaskOnly(int taskId) { log.push_back(name + std::to_string(taskId)); }

    Log& log;
    std::string name;
};

// A receiver whose slot runs an action (destroying receivers, connecting more) while the signal emits.
struct ActingReceiver : TKQSignals::Trackable
{
    // The action is stored by value, but what it captures by reference must still be alive at each
    // emission.
    ActingReceiver(Log& logToUse, std::string nameToUse, std::function<void()> actionToUse)
        : log(logToUse), name(std::move(nameToUse)), action(std::move(actionToUse))
    {
    }

    void onEvent()
    {
        // Logged before the action runs, because afterwards this object and its members may be
        // gone.
        log.push_back(name);
        auto toRun = action; // the action may destroy this receiver
        toRun();
    }

    Log& log;
    std::string name;
    std::function<void()> action;
};

TEST(TKQSignals, SlotsRunInConnectionOrderOnEveryEmission)
{
    Log log;
    TKQSignals::Signal<void()> signal;
    signal.emit(); // never connected: nothing happens

    Receiver a(log, "A"), b(log, "B"), c(log, "C");
    signal.connect(&Receiver::onEvent, &a);
    signal.connect(&Receiver::onEvent, &b);
    signal.connect(&Receiver::onEvent, &c);
    signal.emit();
    signal.emit();
    EXPECT_EQ(log, (Log { "A", "B", "C", "A", "B", "C" }));
}

TEST(TKQSignals, DestroyedReceiverIsDisconnectedAndOthersKeepTheirOrder)
{
    Log log;
    TKQSignals::Signal<void(int)> signal;
    auto a = std::make_unique<Receiver>(log, "A");
    auto b = std::make_unique<Receiver>(log, "B");
    auto c = std::make_unique<Receiver>(log, "C");
    signal.connect(&Receiver::onValue, a.get());
    signal.connect(&Receiver::onValue, b.get());
    // B is connected twice on purpose: destroying it must remove both slots, or emitting 7 would
    // call into a dead object.
    signal.connect(&Receiver::onValue, b.get());
    signal.connect(&Receiver::onValue, c.get());

    b.reset();
    signal.emit(7);
    EXPECT_EQ(log, (Log { "A7", "C7" }));
}

TEST(TKQSignals, SignalDestroyedBeforeItsReceivers)
{
    Log log;
    auto receiver = std::make_unique<Receiver>(log, "A");
    {
        TKQSignals::Signal<void()> signal;
        signal.connect(&Receiver::onEvent, receiver.get());
        signal.emit();
    }
    receiver.reset(); // finds only expired connections
    EXPECT_EQ(log, (Log { "A" }));
}

// An editor opened and closed again and again connects new receivers to the same long-lived signals: what
// stays allocated must not grow with each receiver that died.
TEST(TKQSignals, ALongLivedSignalKeepsNothingOfReceiversThatDied)
{
    // Adds the bytes in use inside malloc's arenas to those in separately mapped blocks, so that a
    // large block is counted wherever malloc puts it.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<long long>(info.uordblks + info.hblkhd);
    };
    Log log;
    TKQSignals::Signal<void(int)> signal;
    Receiver survivor(log, "S");
    signal.connect(&Receiver::onValue, &survivor);
    const auto connectAndDie = [&] {
        Receiver passing(log, "P");
        signal.connect(&Receiver::onValue, &passing);
    };
    // One round runs before the baseline is taken, so that storage allocated once and then reused
    // does not count as growth.
    connectAndDie();

    const long long before = heapInUse();
    for (int i = 0; i < 10000; ++i)
        connectAndDie();
    // Keeping a record per receiver would be about a megabyte.
    EXPECT_LT(heapInUse() - before, 16 * 1024);
    signal.emit(1);
    // The passing receivers never see an emission, so the log stays empty during the loop and adds
    // nothing to the measured heap.
    EXPECT_EQ(log, (Log { "S1" }));
}

// The other side: a receiver that lives as long as the editor, connected to one short-lived signal after
// another (the rows of a list rebuilt on every reload).
TEST(TKQSignals, ALongLivedReceiverKeepsNothingOfSignalsThatDied)
{
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<long long>(info.uordblks + info.hblkhd);
    };
    Log log;
    Receiver survivor(log, "S");
    TKQSignals::Signal<void(int)> kept;
    kept.connect(&Receiver::onValue, &survivor);
    const auto connectToPassing = [&] {
        TKQSignals::Signal<void(int)> passing;
        // The signal dies at the end of this call while survivor lives on, so anything the
        // receiver still held for it would add up over the rounds.
        passing.connect(&Receiver::onValue, &survivor);
    };
    connectToPassing();

    const long long before = heapInUse();
    for (int i = 0; i < 10000; ++i)
        connectToPassing();
    // 16384 bytes over 10000 rounds is under two bytes a round, so even one retained pointer per
    // signal would exceed the limit.
    EXPECT_LT(heapInUse() - before, 16 * 1024);
    // The connection made before the loop must survive the clearing away of the dead ones.
    kept.emit(1);
    EXPECT_EQ(log, (Log { "S1" }));
}

// Many receivers on one signal, destroyed in every order: each disconnects its own slot and no other.
TEST(TKQSignals, ManyReceiversDestroyedInAnyOrderLeaveTheOthersConnected)
{
    enum class Order
    {
        first,
        last,
        alternate
    };
    for (const Order order : { Order::first, Order::last, Order::alternate })
    {
        Log log;
        TKQSignals::Signal<void()> signal;
        std::vector<std::unique_ptr<Receiver>> receivers;
        for (int i = 0; i < 100; ++i)
        {
            receivers.push_back(std::make_unique<Receiver>(log, std::to_string(i)));
            signal.connect(&Receiver::onEvent, receivers.back().get());
        }
        Log expected;
        for (int i = 0; i < 100; ++i)
        {
            // "first" destroys 0 to 59 and leaves 40 receivers at the end, "last" destroys 40 to
            // 99 and leaves 40 at the start, and "alternate" destroys the even ones, so that each
            // slot removed has neighbours that stay.
            const bool destroy = order == Order::first ? i < 60 : order == Order::last ? i >= 40
                                                                                       : i % 2 == 0;
            if (destroy)
                receivers[size_t(i)].reset();
            else
                expected.push_back(std::to_string(i));
        }
        signal.emit();
        EXPECT_EQ(log, expected);
    }
}

TEST(TKQSignals, ReceiversDestroyedOrConnectedDuringEmission)
{
    struct Case
    {
        // Also selects the action in the chain of comparisons below. A text that matches no branch
        // there falls through to connecting D, so a new case needs a branch of its own.
        const char* what;
        Log firstEmission;
        Log secondEmission;
    };

    // Ring: A (acts), B, C. Each case gives A's action.
    const Case cases[] = {
        { "A destroys itself", { "A", "B", "C" }, { "B", "C" } },
        { "A destroys B", { "A", "C" }, { "A", "C" } },
        { "A destroys itself, then B and C", { "A" }, {} },
        { "A destroys B, then itself", { "A", "C" }, { "C" } },
        { "A connects D", { "A", "B", "C", "D" }, { "A", "B", "C", "D", "D" } },
        // The walk stands on A after A left the ring, with nothing left behind it but the head.
        { "A destroys B, C and itself, then connects D", { "A", "D" }, { "D" } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        const std::string what = testCase.what;
        Log log;
        // Declared before the receivers and therefore destroyed after them, so receivers still
        // alive at the end of a case disconnect from a living signal.
        TKQSignals::Signal<void()> signal;
        std::unique_ptr<ActingReceiver> a;
        auto b = std::make_unique<Receiver>(log, "B");
        auto c = std::make_unique<Receiver>(log, "C");
        Receiver d(log, "D");

        // The actions capture the pointers by reference, which lets them be chosen before A exists
        // and still reset the A made afterwards.
        std::function<void()> action;
        if (what == "A destroys itself")
            action = [&] { a.reset(); };
        else if (what == "A destroys B")
            action = [&] { b.reset(); };
        else if (what == "A destroys itself, then B and C")
            action = [&] { a.reset(); b.reset(); c.reset(); };
        else if (what == "A destroys B, then itself")
            action = [&] { b.reset(); a.reset(); };
        else if (what == "A destroys B, C and itself, then connects D")
            action = [&] {
                b.reset();
                c.reset();
                a.reset();
                // D joins when no other receiver is connected, yet the running emission must still
                // reach it, giving "A", "D". The second emission finds D alone.
                signal.connect(&Receiver::onEvent, &d);
            };
        else
            action = [&] { signal.connect(&Receiver::onEvent, &d); };

        a = std::make_unique<ActingReceiver>(log, "A", action);
        signal.connect(&ActingReceiver::onEvent, a.get());
        signal.connect(&Receiver::onEvent, b.get());
        signal.connect(&Receiver::onEvent, c.get());

        // A slot connected during an emission runs in that same emission. With "A connects D" the
        // first gives A, B, C, D; in the second A connects D once more, so D is logged twice.
        signal.emit();
        EXPECT_EQ(log, testCase.firstEmission);
        log.clear();
        signal.emit();
        EXPECT_EQ(log, testCase.secondEmission);
    }
}

TEST(TKQSignals, EachSlotGetsItsOwnCopyOfByValueArguments)
{
    struct Editor : TKQSignals::Trackable
    {
        void append(juce::String text)
        {
            // Changes the parameter itself. If both slots shared one string, the second editor
            // would see "preset!!".
            text << "!";
            seen.add(text);
        }
        juce::StringArray seen;
    };

    TKQSignals::Signal<void(juce::String)> signal;
    Editor first, second;
    signal.connect(&Editor::append, &first);
    signal.connect(&Editor::append, &second);
    const juce::String text("preset");
    signal.emit(text);
    EXPECT_EQ(first.seen, juce::StringArray("preset!"));
    EXPECT_EQ(second.seen, juce::StringArray("preset!"));
    EXPECT_EQ(text, "preset");
}

TEST(TKQSignals, BoundValuesComeFirstAndSurplusArgumentsAreDropped)
{
    Log log;
    Receiver receiver(log, "R");
    TKQSignals::Signal<void(unsigned int)> clicked;
    // The bound 2 fills taskId and the emitted 5 fills value, giving "R2:5".
    clicked.connect(&Receiver::onTask, &receiver, 2);
    // The bound 3 already fills the only parameter, so the emitted 5 is dropped and the log gets
    // "R3".
    clicked.connect(&Receiver::onTaskOnly, &receiver, 3);

    TKQSignals::Signal<void(unsigned int, unsigned int)> clickedAt;
    // The bound 20 and the first emitted value, 6, fill both parameters; the 7 is dropped, giving
    // "R20:6".
    clickedAt.connect(&Receiver::onTask, &receiver, 20);

    clicked.emit(5u);
    clickedAt.emit(6u, 7u);
    EXPECT_EQ(log, (Log { "R2:5", "R3", "R20:6" }));
}
} // namespace
