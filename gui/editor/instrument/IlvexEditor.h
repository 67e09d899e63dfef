#pragma once

#include "gui/editor/instrument/IlvexLiveDisplays.h"
#include "gui/editor/window/InstrumentEditor.h"
#include "gui/toolkit/ContainerBuilder.h"

#include <memory>

// The instrument's own editor: the generic instrument editor over the instrument's layout,
// with what the generic construction cannot know: the look of particular containers, the
// motion sequencer's grid and live state, the waveshaper and filter displays, and pictures
// in the algorithm menu.
class IlvexEditor : public InstrumentEditor
{
public:
    // The builder makes the containers the layout names; the plug-in hands in the one that also
    // knows the further control families.
    explicit IlvexEditor (InstrumentProcessor&,
                          std::unique_ptr<ContainerBuilder> builder = std::make_unique<ContainerBuilder>());

    ~IlvexEditor() override;

    // The generic tick, then the displays that follow parameters and the engine.
    void timerCallback() override;

    // The algorithm menu's pictures, one per algorithm of the engine's table, in its order.
    static juce::Array<juce::Image> algorithmPictures();

private:
    std::unique_ptr<IlvexLiveDisplays> liveDisplays;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IlvexEditor)
};
