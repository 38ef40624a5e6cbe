#pragma once

#include "dsp/MeterData.h"
#include "dsp/MeterMessaging.h"
#include "ui/sketch/QVN0093BitScope.h"
#include "ui/sketch/QVNFreqResp.h"
#include "ui/sketch/QVNStatusLED.h"
#include "ui/sketch/TKQSketchAbstract.h"
#include "ui/sketch/TKSketchAudioParams.h"
#include "vector/QVNArray.h"

#include <memory>
#include <optional>

// The product's sketch for one audio configuration: the noise-shaping curve, the status light and the
// input and output Bit Scopes, fed from the DSP's meter hub. Each frame it turns the parameter values into
// the curve and into the split of the scope rows at the chosen word length.
// Threads: built, updated and destroyed on the render thread (under the sketch host's mutex while built);
// the block listeners run in the hub's dispatch earlier in the same frame.
class QVN0093TKQSketch : public TKQSketchAbstract
{
public:
    // The hub may be null: the elements are then drawn without meter data.
    QVN0093TKQSketch(CanvasDescription canvas, TKSketchAudioParams params, MeterMessaging* hub);
    ~QVN0093TKQSketch() override;

    void update(float frameSeconds) override;
    // Meter listeners of the input and output blocks; another item type throws std::bad_cast.
    void inputBlockReceived(const MeterData& data);
    void outputBlockReceived(const MeterData& data);

    // The word length of a plain bit-depth value: 8, 12, 16, 20, 24, 32, 32; 0 outside 0..6.
    static int wordLength(float bitDepth);

    TKSketchAudioParams audioParams;
    std::shared_ptr<QVNFreqResp> freqResp;
    uint32_t curvePointCount;
    // The noise-shaping filter's shape at the plate's frequencies: fixed for the sample rate.
    QVNArray<float> curveShape;
    QVNArray<float> curve;
    // The strength and level the curve was last computed for.
    std::optional<float> curveStrength;
    float curveLevel = 0;
    std::shared_ptr<QVNStatusLED> statusLight;
    std::shared_ptr<QVN0093BitScope> inputScope;
    std::shared_ptr<QVN0093BitScope> outputScope;

private:
    static void appendBlock(QVN0093BitScope& scope, const MeterData& data);
    void updateCurve();
    void updateRowRanges();
};
