#pragma once

#include "gui/extra/PublishedValues.h"
#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/RadioContainer.h"
#include "gui/toolkit/UIContainer.h"
#include "gui/toolkit/UIView.h"

#include <atomic>
#include <memory>

// The bend of one curvature value x (-1 .. 1): s(h) = h (1 - x) / (1 + x (1 - 2|h|)) maps
// -1 .. 1 onto itself, straight for x = 0, below the diagonal for x > 0 and above it for
// x < 0. Where the formula has no value (x = -1 at h = 0, x = 1 at h = +-1) it gives h,
// the value every other curve has there, so no point of a drawn curve is ever NaN.
namespace SimpleCurve
{
    float output (float curve, float h);
    // The input h whose output is u: the inverse of output.
    float input (float curve, float u);
    // The value after dragging from a press by (dx, dy) in a view of this size: the full
    // half-diagonal towards the bottom-right adds 1.
    float dragValue (float valueAtPress, float dx, float dy, float width, float height);
}

// A curvature parameter drawn as the curve it gives, from the bottom-left to the top-right
// corner; a diagonal drag bends it (one undo step and one host change gesture) and a double
// click resets it. It can also show the curve the engine plays now and a dot for a level the
// engine publishes.
class SimpleCurveView : public UIView
{
public:
    SimpleCurveView();

    // The curve's outline over a view size; bipolar draws -1..1 with the centre in the middle.
    static juce::Path curvePath (float curve, float width, float height, bool bipolar);
    // Where a dot at level u sits on the curve.
    static juce::Point<float> dotCentre (float curve, float u, float width, float height, bool bipolar);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Message thread, every editor tick: takes the published values that changed and
    // repaints when anything did.
    void refresh (bool readsPublishedValues);

    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::RangedAudioParameter* curveParameter = nullptr;
    float defaultValue = 0.0f;
    // The curve value the engine plays, as a proportion of the range, and the levels drawn as
    // dots, as last taken by refresh.
    PublishedValues publishedValue;
    PublishedValues dotValues;
    static constexpr int dotCount = 1;
    std::atomic<bool> dirty { true };
    std::atomic<bool> bipolar { false };
    float publishedPlainValue = 0.0f;
    juce::Point<int> pressPosition;
    float valueAtPress = 0.0f;
    bool hovered = false;

private:
    float currentValue() const;
    void paintCurve (juce::Graphics&, float curve, float alpha, bool emphasised);

    DragGesture drag { *this };
};

// The simple-curve control: the view, an optional unipolar/bipolar selector in its
// bottom-right corner, and an optional published level drawn as a dot.
class SimpleCurveContainer : public UIContainer, private juce::AudioProcessorValueTreeState::Listener
{
public:
    SimpleCurveContainer (Parameter* curve, std::string containerName, ParameterUI* dot, Parameter* polarity);
    ~SimpleCurveContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void setDimmed (bool) override;
    void resized() override;

    SimpleCurveView view;
    std::unique_ptr<RadioContainer> polaritySelector;
    ParameterUI* dotParameter = nullptr;

private:
    void parameterChanged (const juce::String& identifier, float value) override;
    static bool isBipolar (float value);

    juce::String curveIdentifier, polarityIdentifier;
    juce::AudioProcessorValueTreeState* state = nullptr;
};
