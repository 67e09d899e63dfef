/*
 * Base of the labelled controls: an uppercase name label on top, margins from UIScale, optional
 * separator ticks and a right-click route to a control editor. Colour and dim state are held here
 * and pushed into the look registered with followStyle, so later changes reach that look at once.
 * resized stores the label height that subclasses read when they lay out their children. Right
 * presses on any child reach mouseDown through ChildPressForwarder.
 */
#include "gui/toolkit/UIContainer.h"

#include "gui/toolkit/UIScale.h"

#include <algorithm>
#include <cctype>

// Example: "cutoffFreq" becomes "CUTOFF FREQ". The first character never gets a space, and each
// later capital does, so "LFO" becomes "L F O".
std::string toSpacedWords (const std::string& identifier)
{
    std::string spaced;
    for (size_t i = 0; i < identifier.size(); ++i)
    {
        const auto c = (unsigned char) identifier[i];
        if (i > 0 && std::isupper (c))
            spaced += ' ';
        spaced += (char) std::toupper (c);
    }
    return spaced;
}

UIContainer::UIContainer (std::string nameToUse)
{
    setContainerName (std::move (nameToUse));
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
    // true includes events from all descendants, which is how right presses on child controls
    // reach mouseDown.
    addMouseListener (&childPresses, true);
}

UIContainer::UIContainer (ParameterBase* parameterToUse, std::string nameToUse) : UIContainer (std::move (nameToUse))
{
    parameter = parameterToUse;
}

UIContainer::~UIContainer()
{
    removeMouseListener (&childPresses);
}

void UIContainer::setParameter (ParameterBase* newParameter)
{
    parameter = newParameter;
}

void UIContainer::followStyle (CommonLookAndFeel& look)
{
    styledLook = &look;
    // Copies the current values, so a look registered after setAccentColour or setDimmed still
    // matches them.
    look.accentColour = accentColour;
    look.dimmed = dimmed;
}

void UIContainer::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    if (styledLook != nullptr)
    {
        styledLook->accentColour = colour;
        repaint();
    }
}

void UIContainer::setDimmed (bool shouldBeDimmed)
{
    dimmed = shouldBeDimmed;
    styleChanged = true;
    if (styledLook != nullptr)
    {
        styledLook->dimmed = shouldBeDimmed;
        repaint();
    }
}

void UIContainer::refresh()
{
    repaint();
}

void UIContainer::setContainerName (std::string newName)
{
    // The name is stored uppercased. An empty name makes mouseDown fall back to the parameter's
    // identifier.
    name = juce::String (newName).toUpperCase().toStdString();
    label.setText (name, juce::dontSendNotification);
}

float UIContainer::getLeftMargin() const { return marginLeft ? UIScale::scaledMargin() : 0.0f; }
float UIContainer::getRightMargin() const { return marginRight ? UIScale::scaledMargin() : 0.0f; }
// Vertical margins are twice the horizontal ones.
float UIContainer::getTopMargin() const { return marginTop ? 2.0f * UIScale::scaledMargin() : 0.0f; }
float UIContainer::getBottomMargin() const { return marginBottom ? 2.0f * UIScale::scaledMargin() : 0.0f; }

void UIContainer::hideLabel()
{
    labelShown = false;
    // resized returns early while the label is hidden, so the height has to be zeroed here or
    // subclasses would keep reserving the old one.
    currentLabelHeight = 0.0f;
    label.setVisible (false);
    resized();
}

float UIContainer::getLabelHeight() const
{
    // 1.2 times the UI font height, or 0 while the label is hidden.
    return labelShown ? 1.2f * getUIFont().getHeight() : 0.0f;
}

juce::Rectangle<int> UIContainer::getContentArea() const
{
    const float left = getLeftMargin(), right = getRightMargin(), top = getTopMargin(), bottom = getBottomMargin();
    // Example: size 200 by 100, label 20, all margins on with a scaled margin of 4: the area is
    // (4, 28, 192, 64).
    return { (int) left, (int) (currentLabelHeight + top), (int) ((float) getWidth() - (left + right)),
             (int) ((float) getHeight() - currentLabelHeight - (top + bottom)) };
}

juce::RangedAudioParameter* UIContainer::findHostParameter (juce::AudioProcessorValueTreeState& state) const
{
    // Null when there is no parameter or the host has no parameter of that name.
    return parameter != nullptr ? state.getParameter (juce::String (parameter->name)) : nullptr;
}

void UIContainer::resized()
{
    if (! labelShown)
        return;
    // Stored for the subclasses' layouts. The label's font is 80% of the label height.
    currentLabelHeight = getLabelHeight();
    label.setBounds (0, 0, getWidth(), (int) currentLabelHeight);
    label.setFont (getUIFont().withHeight (0.8f * currentLabelHeight));
}

void UIContainer::paint (juce::Graphics& g)
{
    // Entry 0 is the left tick and entry 1 the right. Missing entries count as off.
    const bool left = separators.size() > 0 && separators[0];
    const bool right = separators.size() > 1 && separators[1];
    if (! left && ! right)
        return;

    const float labelHeight = getLabelHeight();
    // Centred in the area under the label: height 100 with label 20 gives y 60.
    const float y = labelHeight + ((float) getHeight() - labelHeight) / 2.0f;
    const float length = 0.8f * UIScale::scaledMargin();
    const auto width = (float) getWidth();
    juce::Path ticks;
    if (left)
    {
        ticks.startNewSubPath (0.0f, y);
        ticks.lineTo (length, y);
    }
    if (right)
    {
        ticks.startNewSubPath (width, y);
        ticks.lineTo (width - length, y);
    }
    g.setColour (accentColour);
    g.strokePath (ticks, { 1.5f * getScaledLineThickness(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

void UIContainer::mouseDown (const juce::MouseEvent& event)
{
    // Acts only on a right press, and only with both a delegate and a parameter.
    if (! event.mods.isRightButtonDown() || delegate == nullptr || parameter == nullptr)
        return;
    const auto entryName = name.empty() ? toSpacedWords (parameter->name) : name;
    delegate->showControlEditor ({ ControlEditorEntry (entryName, hostDescriptor()) });
}

void UIContainer::ChildPressForwarder::mouseDown (const juce::MouseEvent& event)
{
    // Events that started on the container already reach it directly, so forwarding them would run
    // mouseDown twice. Coordinates are converted into the container's space.
    if (event.originalComponent != &container)
        container.mouseDown (event.getEventRelativeTo (&container));
}
