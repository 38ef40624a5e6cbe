/*
 * Builds the plot, the status light and the two scopes, subscribes them to the meter hub and keeps
 * them in step with the parameters. The filter shape is computed once at construction, and each
 * update derives the curve from it through the smoothed values. Meter blocks take a separate path,
 * from the hub's listeners into the FIFO of the matching scope. The scope rows and the curve's
 * visibility follow the target values instead of the smoothed ones.
 */
#include "ui/sketch/QVN0093TKQSketch.h"

#include "dsp/SharedMeterTypes.h"
#include "product/WordLengths.h"
#include "ui/sketch/QVN0093NoiseShapingCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int bitDepthIndex = 1, ditherAmountIndex = 2, noiseShapingIndex = 4;
constexpr uint32_t inputMeter = 0, outputMeter = 1;
}

int QVN0093TKQSketch::wordLength(float bitDepth)
{
    // Written as a negated range test so that NaN also yields 0. Fractions are cut off: 2.7 reads
    // entry 2, which is 16 bits.
    if (!(bitDepth >= 0 && bitDepth < float(wordLengthOfBitDepth.size())))
        return 0;
    return wordLengthOfBitDepth[static_cast<size_t>(bitDepth)];
}

QVN0093TKQSketch::QVN0093TKQSketch(CanvasDescription canvas, TKSketchAudioParams params, MeterMessaging* hub)
    : TKQSketchAbstract(canvas), audioParams(params)
{
    freqResp = std::make_shared<QVNFreqResp>(2, QVNRange<float> { 250.0f, 30000.0f }, 2.0f);
    // The count comes from the plot because it depends on the element's width. Both arrays must
    // have this length, since setResponse reads one value per point.
    curvePointCount = freqResp->getPointCount();
    curveShape = QVNArray<float>(curvePointCount);
    noiseShapingShape(freqResp->frequencies().data(), curvePointCount, audioParams.processingSampleRate,
                      curveShape.data());
    curve = QVNArray<float>(curvePointCount);
    statusLight = std::make_shared<QVNStatusLED>(1);
    inputScope = std::make_shared<QVN0093BitScope>(0, audioParams);
    outputScope = std::make_shared<QVN0093BitScope>(0, audioParams);

    addElement(freqResp);
    // The range has to be set before the first response: changing it later does not map existing
    // curve points again.
    freqResp->setDbRange({ -30.0f, 30.0f });

    statusLight->value = 1.0f;
    statusLight->colourAt0 = { 60 / 255.0f, 179 / 255.0f, 113 / 255.0f, 0.75f };
    statusLight->colourAt1 = { 220 / 255.0f, 20 / 255.0f, 60 / 255.0f, 0.75f };
    statusLight->shape = 2;
    statusLight->layers[0].dirtyState = 1;
    addElement(statusLight);

    inputScope->ghosted = true;
    inputScope->restyleBars();
    inputScope->layers[0].dirtyState = 1;
    addElement(inputScope);
    addElement(outputScope);

    // The elements are already added here, so without a hub the sketch still draws and just
    // receives no blocks.
    if (hub == nullptr)
        return;
    // The light's listener keeps the light alive for as long as the hub holds it.
    hub->registerDataPointMeter([light = statusLight](const MeterData& data) { light->meterUpdated(data); });
    // A negative channel count becomes 0 first; the cast alone would wrap it to a huge number.
    const auto channels = static_cast<unsigned>(std::max(audioParams.numOutputChannels, 0));
    // Unlike the light's listener, the two block listeners hold a plain this and do not extend the
    // sketch's life.
    hub->registerAudioBufferMeter(
        inputMeter, [this](const MeterData& data) { inputBlockReceived(data); }, channels,
        audioParams.processingBlockSize);
    hub->registerAudioBufferMeter(
        outputMeter, [this](const MeterData& data) { outputBlockReceived(data); }, channels,
        audioParams.processingBlockSize);
}

QVN0093TKQSketch::~QVN0093TKQSketch()
{
    // Members are released in the reverse of the order in which the constructor fills them.
    outputScope.reset();
    inputScope.reset();
    statusLight.reset();
    curve = QVNArray<float>();
    curveShape = QVNArray<float>();
    freqResp.reset();
}

void QVN0093TKQSketch::inputBlockReceived(const MeterData& data) { appendBlock(*inputScope, data); }

void QVN0093TKQSketch::outputBlockReceived(const MeterData& data) { appendBlock(*outputScope, data); }

void QVN0093TKQSketch::appendBlock(QVN0093BitScope& scope, const MeterData& data)
{
    // The reference cast throws on another item type, before the FIFO is touched.
    const auto& item = dynamic_cast<const SharedMeterTypes::QVNAudioBufferMeter<float>&>(data);
    QVNAudioFifo& fifo = *scope.sampleFifo;
    const unsigned capacity = fifo.getCapacity();
    const auto available = static_cast<unsigned>(std::max(item.numSamples, 0));
    // The newest samples win: a block longer than the FIFO keeps only its tail, and the oldest held
    // samples make room for the rest.
    const unsigned n = std::min(available, capacity);
    // With a capacity of 1000 and a block of 1500, n is 1000 and the offset 500, so the first 500
    // samples are skipped.
    const unsigned offset = available - n;
    // Discards just the shortfall. With 900 of 1000 held and 300 arriving, 100 are free and the
    // oldest 200 go.
    if (capacity - fifo.getCount() < n)
        fifo.discard(std::min(fifo.getCount(), n - (capacity - fifo.getCount())));
    const unsigned channels = std::min(fifo.getNumChannels(), item.buffer->getNumChannels());
    // A block with fewer channels than the FIFO is not written; one with as many or more is.
    if (channels == fifo.getNumChannels())
        fifo.write(item.buffer->getChannels(), offset, n);
}

void QVN0093TKQSketch::update(float)
{
    bool smoothedMoved = false;
    for (const auto& view : smoothedView())
        smoothedMoved = smoothedMoved || *view.changed;
    // A move of an unrelated parameter also gets here, which costs little because updateCurve
    // compares strength and level before it recomputes.
    if (smoothedMoved)
        updateCurve();
    // The rows use the target, so they switch at once instead of stepping through the word lengths
    // of a glide.
    if (*targetView()[bitDepthIndex].changed)
        updateRowRanges();
}

void QVN0093TKQSketch::updateCurve()
{
    const auto& smoothed = smoothedView();
    const float strength = noiseShapingStrength(*smoothed[bitDepthIndex].value, *smoothed[noiseShapingIndex].value);
    const float level = ditherAmountLevel(*smoothed[ditherAmountIndex].value);
    // Values that give the same strength and level give the same curve (16 to 20 Bit, for one).
    if (!curveStrength || strength != *curveStrength || level != curveLevel)
    {
        noiseShapingCurveOfShape(curveShape.data(), curvePointCount, strength, level, curve.data());
        freqResp->setResponse(curve.data());
        curveStrength = strength;
        curveLevel = level;
    }

    // Hiding also goes by the targets, so it does not wait for the glide. Values 5 and 6 are the
    // two 32-bit entries, and an amount of 0 needs this test because ditherAmountLevel gives it
    // the level of 1.
    const float bitDepth = *targetView()[bitDepthIndex].value;
    const float ditherAmount = *targetView()[ditherAmountIndex].value;
    freqResp->setLayersHidden(bitDepth == 5 || bitDepth == 6 || ditherAmount == 0);
}

void QVN0093TKQSketch::updateRowRanges()
{
    // At 24 bits the input scope gets 0 to 7 and the output scope 8 to 32. A word length of 0,
    // from a value outside the table, gives 0 to 31 and 32 to 32.
    const int b = wordLength(*targetView()[bitDepthIndex].value);
    // An empty range for the input scope when every bit is kept.
    if (b < 32)
        inputScope->setBitRange(0, static_cast<uint32_t>(31 - b));
    else
        inputScope->setBitRange(1, 0);
    outputScope->setBitRange(static_cast<uint32_t>(32 - b), 32);
}
