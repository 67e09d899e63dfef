#include "gui/editor/design/Section.h"

#include "gui/editor/design/LayoutArithmetic.h"

#include "gui/toolkit/UIScale.h"

Section::Section (SectionDescription description_) : description (std::move (description_))
{
    updateTitleLabel();
}

Section::~Section() = default;

std::vector<int> Section::getParameterIds() const
{
    return description.getParameterIds (switchInTitle);
}

void Section::updateTitleLabel()
{
    if (description.hideTitle)
        return;
    titleLabel.setText (juce::String (description.name).toUpperCase(), juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, description.colour);
    addAndMakeVisible (titleLabel);
}

void Section::resized()
{
    contentArea = LayoutArithmetic::sectionContentArea (getWidth(), getHeight(), UIScale::scaledMargin());
    layoutTitle();
}

void Section::layoutTitle()
{
    if (description.hideTitle)
    {
        titleHeight = 0.0f;
        return;
    }
    const auto uiFont = getUIFont();
    titleLabel.setFont (uiFont.withHeight (1.5f * uiFont.getHeight()));
    titleHeight = LayoutArithmetic::titleHeightForFont (uiFont.getHeight());
    titleLabel.setBounds (contentArea.withHeight ((int) titleHeight));
}

void Section::paint (juce::Graphics& g)
{
    if (! description.paintBackground)
        return;
    // A faint tint at the top that fades to almost nothing at the bottom, one pixel inside the edges.
    const float width = (float) std::max (0, getWidth() - 2);
    const float height = (float) std::max (0, getHeight() - 2);
    g.setGradientFill (juce::ColourGradient (description.colour.withAlpha ((juce::uint8) 0x36), 0.0f, 1.0f,
                                             description.colour.withAlpha ((juce::uint8) 0x03), 0.0f, height, false));
    g.fillRect (juce::Rectangle<float> (1.0f, 1.0f, width, height));
}
