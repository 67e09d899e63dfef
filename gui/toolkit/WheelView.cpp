/*
 * Connects a 0..1 vertical slider to the delegate and handles the pitch wheel's spring-back.
 * applyPendingValue, called by the owner's timer, moves the slider to mirrored values without
 * notifying anyone.
 */
#include "gui/toolkit/WheelView.h"

WheelView::WheelView (WheelViewDelegate* delegateToUse, int wheelIndex)
    : delegate (delegateToUse), index (wheelIndex), slider (std::make_unique<juce::Slider>())
{
    slider->setLookAndFeel (&lookAndFeel);
    slider->setSliderStyle (juce::Slider::LinearVertical);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider->setRange (0.0, 1.0);
    slider->addListener (this);
    addAndMakeVisible (*slider);
    // The starting rest value of 0.5 is set without notification, so the delegate is not told
    // about it.
    if (index == pitchWheel)
        slider->setValue (0.5, juce::dontSendNotification);
}

WheelView::~WheelView()
{
    // The look is detached before the slider is destroyed, so the slider never refers to it during
    // destruction.
    slider->setLookAndFeel (nullptr);
    slider.reset();
}

void WheelView::applyPendingValue()
{
    if (! pendingDirty)
        return;
    pendingDirty = false;
    slider->setValue ((double) pendingValue, juce::dontSendNotification);
}

void WheelView::resized()
{
    slider->setBounds (getLocalBounds());
}

void WheelView::sliderValueChanged (juce::Slider*)
{
    if (delegate != nullptr)
        delegate->wheelMoved (index, (float) slider->getValue());
}

void WheelView::sliderDragEnded (juce::Slider*)
{
    // The spring-back to 0.5 is sent asynchronously, so it reaches the delegate through
    // sliderValueChanged, unlike mirrored values.
    if (index == pitchWheel)
        slider->setValue (0.5, juce::sendNotificationAsync);
}
