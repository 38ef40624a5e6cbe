#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Placeholder for std::bind that forwards the signal's N-th argument.
template <int N>
struct ArgPlaceholder
{
};

template <int N>
struct std::is_placeholder<ArgPlaceholder<N>> : std::integral_constant<int, N>
{
};

// Signals and slots for the message thread. Nothing here is locked: connecting, emitting,
// disconnecting and destroying one signal or its receivers must stay on one thread.
namespace TKQSignals
{
class Trackable;

namespace Lib
{
template <typename Result>
struct CollectorDefault;

// Calls every slot and collects nothing.
template <>
struct CollectorDefault<void>
{
};

template <typename Collector, typename Sig>
struct CollectorInvocation;

template <typename... Args>
struct CollectorInvocation<CollectorDefault<void>, void(Args...)>
{
};

class ConnectionBase
{
public:
    virtual ~ConnectionBase() = default;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
};

template <typename Sig, typename Collector = CollectorDefault<void>>
class ProtoSignal;

template <typename Collector, typename... Args>
class ProtoSignal<void(Args...), Collector> : public CollectorInvocation<Collector, void(Args...)>
{
public:
    // One node of the circular callback ring. The head has no function and holds two
    // references of its own, so it lives as long as the signal.
    struct Node
    {
        Node* next = nullptr;
        Node* prev = nullptr;
        std::function<void(Args...)> function;
        int32_t refCount = 1;
        // Connection order: rises round the ring from the head, which has 0.
        uint64_t sequence = 0;
        // Cleared by unlinking. An unlinked node keeps its function until it is freed, so a
        // slot that disconnects itself is not destroyed while it runs.
        bool linked = true;

        void addReference() noexcept { ++refCount; }

        void releaseReference() noexcept
        {
            if (--refCount == 0)
            {
                // An unlinked node kept its successor alive (see unlink); let it go now.
                if (!linked && next != nullptr)
                    next->releaseReference();
                delete this;
            }
        }

        // Takes the node out of the ring. Its own next stays valid: an emission standing on
        // this node walks on through it, so the node holds a reference on its successor
        // until it is freed. Successors always lie further round towards the head.
        void unlink() noexcept
        {
            linked = false;
            next->addReference();
            next->prev = prev;
            prev->next = next;
            releaseReference();
        }
    };

    ProtoSignal() = default;
    ProtoSignal(const ProtoSignal&) = delete;
    ProtoSignal& operator=(const ProtoSignal&) = delete;

    // Calls every connected slot in connection order, each with its own copy of by-value
    // arguments. Slots connected during the emission are called by it; slots disconnected
    // before their turn are not.
    void emit(Args... args)
    {
        if (ringHead == nullptr)
            return;

        Node* node = ringHead;
        node->addReference();
        do
        {
            if (node->linked && node->function)
                node->function(args...);
            Node* following = node->next;
            // A node that left the ring during its call may still lead to the head although
            // slots were connected after it since: those must run too.
            if (following == ringHead)
                following = firstNodeConnectedAfter(node->sequence);
            following->addReference();
            node->releaseReference();
            node = following;
        } while (node != ringHead);
        node->releaseReference();
    }

protected:
    ~ProtoSignal()
    {
        if (ringHead == nullptr)
            return;
        while (ringHead->next != ringHead)
            ringHead->next->unlink();
        ringHead->releaseReference();
        ringHead->releaseReference();
    }

    Node* appendNode(std::function<void(Args...)> function)
    {
        if (ringHead == nullptr)
        {
            ringHead = new Node;
            ringHead->refCount = 2;
            ringHead->next = ringHead;
            ringHead->prev = ringHead;
        }
        auto* node = new Node;
        node->function = std::move(function);
        node->sequence = ++connectionCount;
        node->prev = ringHead->prev;
        node->next = ringHead;
        ringHead->prev->next = node;
        ringHead->prev = node;
        return node;
    }

    Node* ringHead = nullptr;

private:
    // The oldest node still in the ring that was connected after the given sequence, or the
    // head when there is none.
    Node* firstNodeConnectedAfter(uint64_t sequence) const noexcept
    {
        Node* node = ringHead;
        while (node->prev != ringHead && node->prev->sequence > sequence)
            node = node->prev;
        return node;
    }

    uint64_t connectionCount = 0;
};

template <typename Sig, typename Collector = CollectorDefault<void>>
class Connection;

template <typename Collector, typename... Args>
class Connection<void(Args...), Collector> final : public ConnectionBase
{
public:
    using Node = typename ProtoSignal<void(Args...), Collector>::Node;

    // Holds a reference on the node, so that disconnecting finds it without walking the ring.
    Connection(Node** ringHolderToUse, Node* nodeToUse) : ringHolder(ringHolderToUse), node(nodeToUse)
    {
        node->addReference();
    }

    ~Connection() override
    {
        disconnect();
        node->releaseReference();
    }

    void disconnect() override
    {
        if (ringHolder == nullptr)
            return;
        // Only the signal's destructor unlinks nodes besides this, after its connections are gone.
        if (*ringHolder != nullptr && node->linked)
            node->unlink();
        ringHolder = nullptr;
    }

    bool isConnected() const override { return ringHolder != nullptr; }

private:
    Node** ringHolder;
    Node* node;
};

// Appends to a list of records and drops those found dead once the list has doubled since it was last
// swept: appending costs O(1) amortised, and the dead records kept never outnumber the live ones by
// more than a few.
template <typename Record, typename IsDead>
void appendSweepingDead(std::vector<Record>& records, size_t& sweepAt, Record record, IsDead isDead)
{
    if (records.size() >= sweepAt)
    {
        records.erase(std::remove_if(records.begin(), records.end(), isDead), records.end());
        sweepAt = std::max<size_t>(16, 2 * records.size());
    }
    records.push_back(std::move(record));
}
} // namespace Lib

// Base of every receiver: destroying it disconnects all its slots from the signals still alive.
class Trackable
{
public:
    Trackable() = default;
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;

    virtual ~Trackable()
    {
        for (auto& weakConnection : connections)
            if (auto connection = weakConnection.lock())
                connection->disconnect();
    }

private:
    template <typename Sig, typename Collector>
    friend class Signal;

    // Records of connections that ended (their signal died or disconnected them) are dropped as the
    // list grows: a long-lived receiver connected to one short-lived signal after another.
    void addConnection(std::weak_ptr<Lib::ConnectionBase> connection)
    {
        Lib::appendSweepingDead(connections, sweepConnectionsAt, std::move(connection), [](const auto& weak) {
            const auto connection = weak.lock();
            return connection == nullptr || !connection->isConnected();
        });
    }

    std::vector<std::weak_ptr<Lib::ConnectionBase>> connections;
    size_t sweepConnectionsAt = 0;
};

template <typename Sig, typename Collector = Lib::CollectorDefault<void>>
class Signal;

template <typename Collector, typename... Args>
class Signal<void(Args...), Collector> : public Lib::ProtoSignal<void(Args...), Collector>
{
    using Base = Lib::ProtoSignal<void(Args...), Collector>;

public:
    Signal() = default;

    virtual ~Signal()
    {
        // Connections nobody else holds disconnect as they go; receivers keep expired records.
        while (!ownedConnections.empty())
            ownedConnections.pop_back();
    }

    // Connects receiver->method, called with the signal's arguments in order.
    template <typename Receiver, typename Class, typename... Params>
    void connect(void (Class::*method)(Params...), Receiver* receiver)
    {
        static_assert(std::is_base_of_v<Trackable, Receiver>, "receivers must derive from TKQSignals::Trackable");
        static_assert(sizeof...(Params) == sizeof...(Args), "the slot must take the signal's parameters");
        addSlot(bindArguments(method, receiver, std::make_integer_sequence<int, sizeof...(Args)> {}), receiver);
    }

    // Connects receiver->method with fixed leading values; the signal's first argument follows
    // when the method takes one parameter more than the values given. Other arguments are dropped.
    template <typename Receiver, typename Class, typename... Params, typename First, typename... Rest>
    void connect(void (Class::*method)(Params...), Receiver* receiver, First&& first, Rest&&... rest)
    {
        static_assert(std::is_base_of_v<Trackable, Receiver>, "receivers must derive from TKQSignals::Trackable");
        constexpr auto boundCount = 1 + sizeof...(Rest);
        static_assert(sizeof...(Params) == boundCount || sizeof...(Params) == boundCount + 1,
                      "the slot takes the bound values, optionally followed by the signal's first argument");
        if constexpr (sizeof...(Params) == boundCount + 1)
            addSlot(std::bind(method, receiver, std::forward<First>(first), std::forward<Rest>(rest)..., std::placeholders::_1),
                    receiver);
        else
            addSlot(std::bind(method, receiver, std::forward<First>(first), std::forward<Rest>(rest)...), receiver);
    }

private:
    template <typename Method, typename Receiver, int... I>
    static auto bindArguments(Method method, Receiver* receiver, std::integer_sequence<int, I...>)
    {
        return std::bind(method, receiver, ArgPlaceholder<I + 1> {}...);
    }

    template <typename Bound>
    void addSlot(Bound&& bound, Trackable* receiver)
    {
        auto* node = this->appendNode(std::function<void(Args...)>(std::forward<Bound>(bound)));
        std::shared_ptr<Lib::ConnectionBase> connection =
            std::make_shared<Lib::Connection<void(Args...), Collector>>(&this->ringHead, node);
        receiver->addConnection(connection);
        // Records of receivers that died: a long-lived signal connected to by one short-lived receiver after
        // another would otherwise keep one record per receiver.
        Lib::appendSweepingDead(ownedConnections, sweepOwnedAt, std::move(connection),
                                [](const auto& owned) { return !owned->isConnected(); });
    }

    std::vector<std::shared_ptr<Lib::ConnectionBase>> ownedConnections;
    size_t sweepOwnedAt = 0;
};
} // namespace TKQSignals
