/*
 * Wraps one text button that fills the area inside the margins. A click goes through the button's
 * onClick callback to buttonClicked and from there to the delegate.
 */
#include "gui/extra/SimpleButtonContainer.h"

SimpleButtonContainer::SimpleButtonContainer (Parameter* parameterToUse, std::string containerName)
    : UIContainer (parameterToUse, containerName)
{
    // The button shows the name as given; only the (hidden) label is upper case.
    button.setButtonText (juce::String (containerName));
    button.setLookAndFeel (&lookAndFeel);
    // The callback calls buttonClicked directly; the button has no registered listener.
    button.onClick = [this] { buttonClicked (&button); };
    addAndMakeVisible (button);
    followStyle (lookAndFeel);
    labelShown = false;
    currentLabelHeight = 0.0f;
    label.setVisible (false);
    // Lays the button out at once, with the label height already set to zero.
    resized();
}

SimpleButtonContainer::~SimpleButtonContainer()
{
    // Detaches the look and feel before the members are destroyed, so the button never draws with
    // a freed one.
    button.setLookAndFeel (nullptr);
}

void SimpleButtonContainer::resized()
{
    UIContainer::resized();
    const float left = getLeftMargin(), right = getRightMargin(), top = getTopMargin(), bottom = getBottomMargin();
    button.setBounds ((int) left, (int) top, (int) ((float) getWidth() - (right + left)),
                      (int) ((float) getHeight() - (top + bottom)));
}

void SimpleButtonContainer::buttonClicked (juce::Button*)
{
    if (delegate != nullptr)
        delegate->simpleButtonClicked (this);
}
