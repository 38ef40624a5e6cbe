#pragma once

#include "dsp/QVNResetter.h"
#include "dsp/QVNStreamConfig.h"

#include <memory>

// Base of every resettable DSP block. A block registers in the resetter of the stream it is
// built from and is reset with it; blocks registered in its own childResetter are reset with
// it in turn. Built and destroyed where the owning DSP is; reset on the audio thread.
class QVNResettable
{
public:
    explicit QVNResettable(const QVNStreamConfig& config);
    virtual ~QVNResettable();

    QVNResettable(const QVNResettable&) = delete;
    QVNResettable& operator=(const QVNResettable&) = delete;

    virtual void reset();

protected:
    std::weak_ptr<QVNResetter> parent;
    std::shared_ptr<QVNResetter> childResetter;
};
