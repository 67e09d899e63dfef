/*
 * Records each parameter whose change gesture a drag has begun, beginning each gesture only once.
 * All of them end together when the drag ends, a new one starts, the component's window changes,
 * it stops showing, or the tracker is destroyed.
 */
#include "gui/toolkit/DragGesture.h"

#include <algorithm>
#include <utility>

DragGesture::DragGesture (juce::Component& dragged)
    : juce::ComponentMovementWatcher (&dragged)
{
}

DragGesture::~DragGesture()
{
    end();
}

void DragGesture::start()
{
    // Ends any gestures left open by a press that never got its release.
    end();
    underWay = true;
}

void DragGesture::end()
{
    underWay = false;
    // Taken out first: a listener told of the end may start writing again.
    for (auto* parameter : std::exchange (held, {}))
        parameter->endChangeGesture();
}

bool DragGesture::holdGesture (juce::AudioProcessorParameter& parameter)
{
    if (! underWay)
        return false;
    if (std::find (held.begin(), held.end(), &parameter) == held.end())
    {
        held.push_back (&parameter);
        parameter.beginChangeGesture();
    }
    return true;
}

void DragGesture::componentVisibilityChanged()
{
    const auto* dragged = getComponent();
    if (dragged == nullptr || ! dragged->isShowing())
        end();
}
