#include "gui/extra/SampleViewContainer.h"

#include "gui/toolkit/HostParameterAssignment.h"

#include <cmath>

SampleViewContainer::SampleViewContainer (ParameterUI* descriptor, std::vector<Parameter*> list, std::string containerName)
    : UIContainer (descriptor, std::move (containerName)), sampleView (this)
{
    fileChooser = std::make_unique<juce::FileChooser> ("Open audio file...",
                                                       juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                                       getAudioFileWildcard (sampleView), true);
    refreshOnTimer = true;
    addAndMakeVisible (sampleView);
    for (std::size_t i = 0; i < parameters.size() && i < list.size(); ++i)
        parameters[i] = list[i];
}

SampleViewContainer::~SampleViewContainer()
{
    if (state == nullptr)
        return;
    for (auto* p : parameters)
        if (p != nullptr)
            state->removeParameterListener (p->name, this);
}

float SampleViewContainer::mapValue (int role, float value) noexcept
{
    switch (role)
    {
        case reverse:
        case mode:
        case loop: return std::round (value);
        case gain: return std::pow (10.0f, 0.05f * value);
        default: return value / 100.0f;
    }
}

void SampleViewContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    if (state != nullptr)
        return;
    state = &stateToUse;

    std::array<float, roleCount> present {};
    for (int role = 0; role < roleCount; ++role)
    {
        auto* descriptor = parameters[(std::size_t) role];
        auto* host = descriptor != nullptr ? stateToUse.getParameter (descriptor->name) : nullptr;
        if (host == nullptr)
            continue;
        if (role >= cursor1 && role <= cursor3)
            cursorParameters[(std::size_t) (role - cursor1)] = host;
        stateToUse.addParameterListener (descriptor->name, this);
        present[(std::size_t) role] = mapValue (role, host->convertFrom0to1 (host->getValue()));
    }

    // The present state at once, without waiting for a tick.
    sampleView.setReversed (present[reverse] != 0.0f);
    setWaveformGain (present[gain]);
    sampleView.setCursorPosition1 (present[cursor1]);
    sampleView.setCursorPosition2 (present[cursor2]);
    sampleView.setCursorPosition3 (present[cursor3]);
    modeValue = static_cast<int> (present[mode]);
    loopValue = static_cast<int> (present[loop]);
    slopeValue = present[slope];
    updateLoopDisplay();
}

void SampleViewContainer::parameterChanged (const juce::String& identifier, float value)
{
    for (int role = 0; role < roleCount; ++role)
    {
        auto* descriptor = parameters[(std::size_t) role];
        if (descriptor != nullptr && identifier == juce::StringRef (descriptor->name.c_str()))
        {
            auto& setting = settings[(std::size_t) role];
            setting.value.store (mapValue (role, value), std::memory_order_relaxed);
            setting.changed.store (true, std::memory_order_release);
            return;
        }
    }
}

void SampleViewContainer::apply (int role, float mapped)
{
    switch (role)
    {
        case reverse: sampleView.setReversed (mapped != 0.0f); break;
        case gain: setWaveformGain (mapped); break;
        case cursor1: sampleView.setCursorPosition1 (mapped); break;
        case cursor2: sampleView.setCursorPosition2 (mapped); break;
        case cursor3: sampleView.setCursorPosition3 (mapped); break;
        case mode:
            modeValue = static_cast<int> (mapped);
            updateLoopDisplay();
            break;
        case loop:
            loopValue = static_cast<int> (mapped);
            updateLoopDisplay();
            break;
        case slope:
            slopeValue = mapped;
            updateLoopDisplay();
            break;
        default: break;
    }
}

void SampleViewContainer::refresh()
{
    for (int role = 0; role < roleCount; ++role)
    {
        auto& setting = settings[(std::size_t) role];
        if (setting.changed.exchange (false, std::memory_order_acquire))
            apply (role, setting.value.load (std::memory_order_relaxed));
    }

    if (sampleView.zoomResetRequested)
    {
        sampleView.visibleArea = { 0.0f, 0.0f, 1.0f, 1.0f };
        sampleView.runZoom();
        sampleView.zoomResetRequested = false;
    }
    for (auto& waveform : sampleView.window.waveforms)
    {
        if (waveform->repaintPending)
        {
            waveform->repaint();
            waveform->repaintPending = false;
        }
    }
    if (sampleView.window.layoutChanged)
        sampleView.window.applyVisibleCount();
}

void SampleViewContainer::setWaveformGain (float factor)
{
    for (auto& waveform : sampleView.window.waveforms)
    {
        waveform->gain = factor;
        waveform->repaintPending = true;
        waveform->pathDirty = true;
    }
}

void SampleViewContainer::updateLoopDisplay()
{
    auto& controls = sampleView.controlView();
    const bool shown = loopValue != 0 && modeValue != 2;
    controls.loopShown = shown;
    controls.cursors[2]->setVisible (shown);
    controls.repaint();
    controls.slope = modeValue != 0 ? 0.0f : slopeValue;
    controls.repaint();
}

void SampleViewContainer::resized()
{
    UIContainer::resized();
    const float left = getLeftMargin(), right = getRightMargin(), top = getTopMargin(), bottom = getBottomMargin();
    sampleView.setBounds (static_cast<int> (left), static_cast<int> (top),
                          static_cast<int> (static_cast<float> (getWidth()) - (left + right)),
                          static_cast<int> (static_cast<float> (getHeight()) - (top + bottom)));
}

void SampleViewContainer::cursorGestureStarted()
{
    if (state != nullptr && state->undoManager != nullptr)
        state->undoManager->beginNewTransaction();
}

void SampleViewContainer::moveCursor (int cursorIndex, float position)
{
    if (auto* host = cursorParameters[(std::size_t) cursorIndex])
        HostParameterAssignment::assignWithinTransaction (*host, position * 100.0f);
}

void SampleViewContainer::cursor1Moved (float position) { moveCursor (0, position); }
void SampleViewContainer::cursor2Moved (float position) { moveCursor (1, position); }
void SampleViewContainer::cursor3Moved (float position) { moveCursor (2, position); }
