#pragma once

#include "gui/editor/window/Editor.h"
#include "gui/toolkit/MidiMirrorConnection.h"
#include "gui/toolkit/PerformanceView.h"

#include "plugin/InstrumentProcessor.h"

#include <array>
#include <cstdint>
#include <memory>

// The editor of an instrument: an Editor with the performance strip (pitch and modulation
// wheels and the keyboard) along its bottom edge. Keys and wheels send MIDI into the engine
// through the processor's keyboard queue; notes and wheels the host plays show on the strip
// through the processor's MIDI mirror, which is on exactly while this editor exists.
class InstrumentEditor : public Editor,
                         public KeyboardKeyDelegate,
                         public WheelViewDelegate
{
public:
    InstrumentEditor (InstrumentProcessor&, std::unique_ptr<PluginDesign>, std::unique_ptr<ContainerBuilder>);
    // Stops the mirror, then removes the strip: a key the mouse still holds sends its note-off.
    ~InstrumentEditor() override;

    void resized() override;
    // The editor's tick, then the mirrored notes and wheels shown on the strip.
    void timerCallback() override;

    // The messages the strip sends, channel 1: note-on with velocity 100, note-off with
    // velocity 0, pitch bend (14 bits, low byte first) and the modulation wheel (controller 1).
    static std::array<std::uint8_t, 3> noteOnMessage (int note) noexcept;
    static std::array<std::uint8_t, 3> noteOffMessage (int note) noexcept;
    static std::array<std::uint8_t, 3> wheelMessage (int wheel, float position) noexcept;

    // KeyboardKeyDelegate
    void pianoKeyPressed (int note) override;
    void pianoKeyReleased (int note) override;
    // WheelViewDelegate
    void wheelMoved (int wheel, float position) override;

    InstrumentProcessor& instrumentProcessor;
    std::unique_ptr<PerformanceView> performanceView;

private:
    void layOutPerformanceView();
    void send (const std::array<std::uint8_t, 3>& message) noexcept;

    std::unique_ptr<MidiMirrorConnection> mirror;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentEditor)
};
