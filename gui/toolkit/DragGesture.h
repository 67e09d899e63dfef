#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The host change gestures of one mouse drag on a component. A host recording automation in
// touch or latch mode keeps a parameter under the player's hand for as long as its gesture
// lasts, so a drag holds one gesture per parameter from its first change to the release
// instead of one per mouse event. The gestures also end when the component stops showing,
// leaves its window or is deleted, so every begin has its end. The parameters outlive the
// component (an editor never outlives its processor). Message thread only.
class DragGesture : private juce::ComponentMovementWatcher
{
public:
    explicit DragGesture (juce::Component& dragged);
    ~DragGesture() override;

    // The press: from now on the drag keeps the gestures of the parameters it changes open.
    void start();
    // The release: ends every gesture the drag began, in the order they began.
    void end();

    // Keeps the parameter's gesture open until the drag ends, beginning it on the first call.
    // False, with nothing begun, when no drag is under way.
    bool holdGesture (juce::AudioProcessorParameter&);

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { end(); }
    void componentVisibilityChanged() override;

    std::vector<juce::AudioProcessorParameter*> held;
    bool underWay = false;
};
