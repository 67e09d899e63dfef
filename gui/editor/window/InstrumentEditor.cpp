/*
 * Adds the performance strip to the base editor. It builds the strip and the MIDI mirror after the
 * base, lays the strip along the bottom edge at the keyboard height scaled with the window, and on
 * each tick drains mirrored MIDI onto the strip. Key presses and wheel moves become three-byte
 * MIDI messages that are posted to the processor's keyboard queue.
 */
#include "gui/editor/window/InstrumentEditor.h"

#include <algorithm>
#include <cmath>

// The mirror is handed the strip, so the strip must exist first; the members' declaration order
// makes it so.
InstrumentEditor::InstrumentEditor (InstrumentProcessor& processorToUse, std::unique_ptr<PluginDesign> designToUse,
                                    std::unique_ptr<ContainerBuilder> builder)
    : Editor (processorToUse, std::move (designToUse), std::move (builder)),
      instrumentProcessor (processorToUse),
      performanceView (std::make_unique<PerformanceView> (this, this)),
      mirror (std::make_unique<MidiMirrorConnection> (processorToUse, *performanceView))
{
    addAndMakeVisible (*performanceView);
    // The strip is added after the resizable corner, so the corner is brought back on top.
    if (resizableCorner != nullptr)
        resizableCorner->toFront (false);
    // The strip exists only from here on, so it gets its bounds now.
    resized();
}

InstrumentEditor::~InstrumentEditor()
{
    // Parameter listening stops first, as the Editor rule requires of every derived editor.
    stopListening();
    mirror.reset();
    performanceView.reset();
}

void InstrumentEditor::resized()
{
    Editor::resized();
    layOutPerformanceView();
}

void InstrumentEditor::layOutPerformanceView()
{
    if (performanceView == nullptr)
        return;
    // For example, an initial height of 720, a current height of 540 and a keyboardHeight of 100
    // give a strip 75 high at the bottom edge.
    const float kh = (UIScale::currentHeight / UIScale::initialHeight) * UIScale::keyboardHeight;
    performanceView->setBounds (0, (int) ((float) getHeight() - kh), getWidth(), (int) kh);
}

void InstrumentEditor::timerCallback()
{
    Editor::timerCallback();
    mirror->drain();
    performanceView->refresh();
}

std::array<std::uint8_t, 3> InstrumentEditor::noteOnMessage (int note) noexcept
{
    // The mask keeps the note within 7 bits: 60 stays 60 and 128 becomes 0.
    return { 0x90, (std::uint8_t) (note & 0x7f), 100 };
}

std::array<std::uint8_t, 3> InstrumentEditor::noteOffMessage (int note) noexcept
{
    return { 0x80, (std::uint8_t) (note & 0x7f), 0 };
}

std::array<std::uint8_t, 3> InstrumentEditor::wheelMessage (int wheel, float position) noexcept
{
    // A position outside the wheel's travel would spill into the status bits.
    const bool pitch = wheel == WheelView::pitchWheel;
    // A position that is not a number centres the pitch wheel and sets the modulation wheel to 0.
    const float p = std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : (pitch ? 0.5f : 0.0f);
    if (pitch)
    {
        // For example, p = 0.5 gives 8192, which is sent as a low byte of 0 and a high byte of 64.
        const int v = (int) std::roundf (p * 16383.0f);
        return { 0xe0, (std::uint8_t) (v & 0x7f), (std::uint8_t) ((v >> 7) & 0x7f) };
    }
    const int v = (int) std::roundf (p * 127.0f);
    return { 0xb0, 0x01, (std::uint8_t) (v & 0x7f) };
}

void InstrumentEditor::send (const std::array<std::uint8_t, 3>& message) noexcept
{
    instrumentProcessor.postKeyboardMidi (message.data(), (int) message.size());
}

void InstrumentEditor::pianoKeyPressed (int note)
{
    send (noteOnMessage (note));
}

void InstrumentEditor::pianoKeyReleased (int note)
{
    send (noteOffMessage (note));
}

void InstrumentEditor::wheelMoved (int wheel, float position)
{
    // Any other wheel id sends nothing.
    if (wheel == WheelView::pitchWheel || wheel == WheelView::modulationWheel)
        send (wheelMessage (wheel, position));
}
