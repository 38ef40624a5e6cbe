#pragma once

// The host's tempo as the editor sees it: written by the processor's tempo notices, read and
// acknowledged by the editor's timer. Message thread only.
struct TKQHostTempo
{
    double current = 0.0;
    double previous = 0.0;
    bool changed = false;
    bool firstValue = true;
    bool increased = false;
    bool decreased = false;

    // A tempo notice: the first tempo becomes both current and previous; later ones move current
    // on only when they differ (NaN always differs) and mark the direction. Never clears a direction.
    void noteTempo(double tempo)
    {
        if (firstValue)
        {
            current = previous = tempo;
            changed = true;
            firstValue = false;
            return;
        }
        if (tempo == current)
            return;
        previous = current;
        current = tempo;
        increased = increased || tempo > previous;
        decreased = decreased || tempo < previous;
        changed = true;
    }

    // The timer has read the change.
    void acknowledge()
    {
        changed = false;
        increased = false;
        decreased = false;
        previous = current;
    }
};
