/*
 * Turns eight host parameters into sample-view state and sends cursor drags back to the host. On
 * each timer tick, refresh takes every value that changed since the last tick, maps it to view
 * units with mapValue and hands it to apply, which updates the view or the cached mode, loop and
 * slope fields. Refresh then handles the zoom-reset, repaint and layout flags that the view and
 * waveforms have set. Cursor edits go the other way: the gesture start opens an undo action and
 * the drag, each cursor move writes its position as a percentage within it, and the gesture end
 * closes the drag.
 */
#include "gui/extra/SampleViewContainer.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/Rounding.h"

#include <cmath>

SampleViewContainer::SampleViewContainer (ParameterUI* descriptor, std::vector<Parameter*> list, std::string containerName)
    : UIContainer (descriptor, std::move (containerName)), sampleView (this)
{
    // The chooser starts on the desktop and takes its wildcard from sampleView, which is already
    // built because it sits in the initializer list.
    fileChooser = std::make_unique<juce::FileChooser> ("Open audio file...",
                                                       juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                                       getAudioFileWildcard (sampleView), true);
    refreshOnTimer = true;
    addAndMakeVisible (sampleView);
    // Copies at most roleCount pointers. A shorter list leaves the remaining slots null, because
    // the array is value-initialized, and extra entries are ignored.
    for (std::size_t i = 0; i < parameters.size() && i < list.size(); ++i)
        parameters[i] = list[i];
}

SampleViewContainer::~SampleViewContainer() = default;

// For example, gain at -6 dB gives 10^-0.3 ≈ 0.501, cursor 25 gives 0.25, and a mode of 1.5 rounds
// to 2.
float SampleViewContainer::mapValue (int role, float value) noexcept
{
    switch (role)
    {
        case reverse:
        case mode:
        case loop: return static_cast<float> (roundHalfAwayFromZero (value));
        case gain: return std::pow (10.0f, 0.05f * value);
        default: return value / 100.0f;
    }
}

void SampleViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    // The slots must be bound to the state before applySettings can take anything from them.
    settings.attach (state, { parameters.begin(), parameters.end() });
    // Every slot holds its parameter's present value: shown at once, without waiting for a tick.
    applySettings();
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
            // mapValue has already rounded this role, so the truncation only converts the type.
            modeValue = truncateToInt (mapped);
            updateLoopDisplay();
            break;
        case loop:
            loopValue = truncateToInt (mapped);
            updateLoopDisplay();
            break;
        case slope:
            slopeValue = mapped;
            updateLoopDisplay();
            break;
        default: break;
    }
}

void SampleViewContainer::applySettings()
{
    // Mode, loop and slope each call updateLoopDisplay, so the loop display reflects all three
    // once the loop ends, whatever order they changed in.
    for (int role = 0; role < roleCount; ++role)
        if (const auto value = settings.take (static_cast<std::size_t> (role)))
            apply (role, mapValue (role, *value));
}

void SampleViewContainer::refresh()
{
    applySettings();

    // A reset shows the whole sound again, and the flag is cleared only after runZoom has applied
    // it.
    if (sampleView.zoomResetRequested)
    {
        sampleView.visibleArea = { 0.0f, 0.0f, 1.0f, 1.0f };
        sampleView.runZoom();
        sampleView.zoomResetRequested = false;
    }
    // Waveforms that asked for a repaint, including ones marked by setWaveformGain earlier in this
    // same tick, are repainted once here.
    for (auto& waveform : sampleView.window.waveforms)
    {
        if (waveform->repaintPending)
        {
            waveform->repaint();
            waveform->repaintPending = false;
        }
    }
    // applyVisibleCount clears layoutChanged itself.
    if (sampleView.window.layoutChanged)
        sampleView.window.applyVisibleCount();
}

void SampleViewContainer::setWaveformGain (float factor)
{
    for (auto& waveform : sampleView.window.waveforms)
    {
        waveform->gain = factor;
        // pathDirty makes the next paint rebuild the outline at the new gain, and repaintPending
        // lets the next refresh pick it up.
        waveform->repaintPending = true;
        waveform->pathDirty = true;
    }
}

void SampleViewContainer::updateLoopDisplay()
{
    auto& controls = sampleView.controlView();
    // For example, mode 0 with loop 1 shows the loop, mode 2 hides it whatever loop is, and loop 0
    // hides it in every mode.
    const bool shown = loopValue != 0 && modeValue != 2;
    controls.loopShown = shown;
    controls.cursors[2]->setVisible (shown);
    controls.repaint();
    // The slope applies only in mode 0; every other mode draws it flat.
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

// A cursor drag is one undo step and one host change gesture: both open when the cursor is
// grabbed; the gesture ends when it is let go.
void SampleViewContainer::cursorGestureStarted()
{
    HostParameterAccess::beginAction (settings.getState());
    cursorDrag.start();
}

void SampleViewContainer::cursorGestureEnded()
{
    cursorDrag.end();
}

void SampleViewContainer::moveCursor (int role, float position)
{
    // Turns the view's 0..1 share into the parameter's percentage, the inverse of mapValue's
    // default case; for example, 0.25 is written as 25 within the current drag.
    HostParameterAccess::assignWithinAction (settings.host (static_cast<std::size_t> (role)), position * 100.0f, cursorDrag);
}

void SampleViewContainer::cursor1Moved (float position) { moveCursor (cursor1, position); }
void SampleViewContainer::cursor2Moved (float position) { moveCursor (cursor2, position); }
void SampleViewContainer::cursor3Moved (float position) { moveCursor (cursor3, position); }
