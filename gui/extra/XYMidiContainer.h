#pragma once

#include "gui/extra/PendingValue.h"
#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/XYControlContainer.h"

#include <memory>

// A pad whose handle is always shown, with crosshair lines instead of a wash, that rests in
// the centre and holds where it was left until told otherwise.
class XYMidiView : public XYControlView
{
public:
    XYMidiView();
};

// The MIDI pad: an XY pad over an XYMidiView with a small "HOLD" switch in the pad's
// bottom-right corner, bound to a third parameter. While hold is off a release springs the
// pad back to the centre; switching hold off springs it back at once. Without a hold
// parameter there is no switch and the pad holds for its whole life.
class XYMidiContainer : public XYControlContainer<XYMidiView>
{
public:
    XYMidiContainer (Parameter* xParameter, Parameter* yParameter, Parameter* holdParameter, std::string containerName);
    ~XYMidiContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void setDimmed (bool) override;
    void resized() override;

    // Where the switch goes in a container of this size: the last tenth of the pad's width
    // and the last 15 % of its height.
    juce::Rectangle<int> holdSwitchBounds() const;

    std::unique_ptr<OnOffContainer> holdContainer;

protected:
    void parameterChanged (const juce::String& identifier, float value) override;

private:
    // A hold parameter's value as the switch reads it: rounded, halves away from zero.
    static bool holdsAt (float value);

    juce::String holdIdentifier;
    // Stored by the listener on any thread; applied by refresh on the message thread, because
    // letting go of hold writes both axes.
    PendingValue pendingHold;
};
