#pragma once

// A switch between two states whose outputs are signals of type Sample. Subclasses decide how
// the output moves from one state's signal to the other's.
template <typename Sample, typename State>
class QVNSwitcheroo
{
public:
    virtual ~QVNSwitcheroo() = default;

    // Settles in s at once.
    virtual void resetTo(State s) = 0;
    virtual void setCrossfadeTime(float ms) = 0;

    // The state whose signal is output when no change runs, and the one faded from during one.
    State getActiveState() const { return activeState; }
    State getRequestedState() const { return requestedState; }
    bool isPending() const { return pending; }

protected:
    State activeState {};
    State requestedState {};
    bool pending = false;
};
