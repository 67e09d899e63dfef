#pragma once

#include "gui/toolkit/XYControlContainer.h"

// The filter section's pad: the magnitude response of the set cutoff and resonance, the
// response the engine plays now (after modulation) in a darker shade, and a readout. Dragging
// sets the cutoff on a note scale from the horizontal position and the resonance linearly from
// the vertical one; the pad holds its values on release.
class FilterView : public XYControlView
{
public:
    // The response plot as a pure function of its inputs.
    struct Plot
    {
        float width = 0.0f, height = 0.0f;
        int filterType = 0;
        int stageCount = 1;
        float minimumFrequency = 12.0f;
        float octaveCount = 11.0f;
        float decibelRange = 24.0f;
    };
    static constexpr float maximumFrequency = 22050.0f * 200.0f / 201.0f;

    static juce::Path computeResponsePath (const Plot&, float cutoff, float resonance);
    // "F: 6000Hz / Q: -6.00dB", with the values limited to what the plot shows.
    static juce::String readoutText (float cutoff, float resonance, float minimumFrequency);
    // How filter displays paint responses: the live one (when given) filled darker behind, the
    // set one in a downward gradient (vivid or faint), both outlined.
    static void paintResponses (juce::Graphics&, float height, const juce::Path& response, const juce::Path* live,
                                juce::Colour colour, bool vivid, juce::Colour outline);

    FilterView();

    void refresh() override;
    void setParameterFromPosition (float position, juce::RangedAudioParameter*, const XYAxis&) override;
    float positionFromValue (float value, const XYAxis&) const override;
    void paint (juce::Graphics&) override;
    void resized() override;

    Plot plot() const;

    int filterType = 0;
    int stageCount = 1;
    float minimumFrequency = 12.0f;
    float octaveCount = 11.0f;
    float decibelRange = 24.0f;
    juce::Label readoutLabel;
    juce::Path responsePath;
    juce::Path liveResponsePath;
    float cachedLiveCutoff = 0.0f;
    float cachedLiveResonance = 0.0f;

private:
    bool isCutoffAxis (const XYAxis& axis) const { return &axis == xAxis; }
};

// The filter control: the XY container over a filter view.
class FilterContainer : public XYControlContainer<FilterView>
{
public:
    using XYControlContainer<FilterView>::XYControlContainer;
    ~FilterContainer() override { detach(); }
};
