#pragma once

#include "gui/extra/ParameterSlots.h"
#include "gui/extra/SampleView.h"
#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/UIContainer.h"

#include <array>
#include <memory>
#include <vector>

// Shows a sampled sound with its cursors and loop region, driven by eight host parameters:
// reverse, gain in dB, the three cursor positions in percent, mode, loop and the loop's slope
// in percent. Dragging a cursor writes its parameter, one undo step and one host change
// gesture per drag.
class SampleViewContainer : public UIContainer,
                            public SampleControlViewDelegate
{
public:
    enum Role
    {
        reverse,
        gain,
        cursor1,
        cursor2,
        cursor3,
        mode,
        loop,
        slope,
        roleCount
    };

    // Reads the first eight descriptors; missing or null ones show nothing and are never written.
    SampleViewContainer (ParameterUI* parameter, std::vector<Parameter*> parameters, std::string name);
    ~SampleViewContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void resized() override;

    void cursor1Moved (float position) override;
    void cursor2Moved (float position) override;
    void cursor3Moved (float position) override;
    void cursorGestureStarted() override;
    void cursorGestureEnded() override;

    // A parameter value in its own units as the view takes it: a whole number (halves away
    // from zero), a gain factor or a share.
    static float mapValue (int role, float value) noexcept;

    // Shows the loop region and cursor 3 unless the loop is off or the mode hides them.
    void updateLoopDisplay();

    SampleView sampleView;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::array<Parameter*, roleCount> parameters {};
    int modeValue = 0, loopValue = 0;
    float slopeValue = 0.0f;

private:
    // Applies every value that arrived since the last tick, in role order.
    void applySettings();
    void apply (int role, float mapped);
    void setWaveformGain (float);
    void moveCursor (int role, float position);

    // One lock-free slot per role, all made before the first listener is registered: a change
    // arriving on the audio thread never meets a missing or moving record.
    ParameterSlots settings;
    DragGesture cursorDrag { *this };
};
