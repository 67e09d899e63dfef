/*
 * Builds and lays out the table views. The base container owns a table window, a position slider,
 * an offset slider and a 2D/3D toggle. It forwards attach, refresh and the accent colour to each
 * of them and places them by its proportions. The waveshaper adds an option switch over the
 * drawing's top-left corner, and the wavetable forwards dimming to its sliders. The toggle's state
 * is the mode (on is 3D): clicks write it through modeStore when that is set and switch the
 * window's drawing.
 */
#include "gui/extra/TableViewContainers.h"

#include "gui/extra/ValueEntries.h"

namespace
{
    // Part of a larger control: no name label of its own. Unlike UIContainer::hideLabel it lays
    // nothing out, so it serves in constructors before the parts exist.
    void dropLabel (UIContainer& container)
    {
        container.labelShown = false;
        container.currentLabelHeight = 0.0f;
        container.label.setVisible (false);
    }
}

TableViewContainer::TableViewContainer (Parameter* position, Parameter* offset, std::string containerName,
                                        std::unique_ptr<TableWindow> windowToUse, Proportions proportionsToUse, bool threeD)
    : UIContainer (position, containerName), positionParameter (position), offsetParameter (offset),
      window (std::move (windowToUse)), positionSlider (position, containerName, {}),
      offsetSlider (offset, containerName, {}), proportions (proportionsToUse)
{
    dropLabel (*this);
    refreshOnTimer = true;

    buttonLook.onText = "3D";
    buttonLook.offText = "2D";
    followStyle (buttonLook);
    modeButton.setLookAndFeel (&buttonLook);
    // The state is set without notification, so construction neither runs onModeButtonClicked nor
    // writes modeStore; the window is told the mode directly.
    modeButton.setToggleState (threeD, juce::dontSendNotification);
    modeButton.onClick = [this] { onModeButtonClicked(); };
    window->setThreeD (threeD);

    // The sliders are parts of this control and lose their labels; the offset slider lies
    // horizontally in the strip under the drawing.
    dropLabel (positionSlider);
    dropLabel (offsetSlider);
    offsetSlider.marginLeft = false;
    offsetSlider.slider.setSliderStyle (juce::Slider::LinearHorizontal);

    addAndMakeVisible (*window);
    addAndMakeVisible (positionSlider);
    addAndMakeVisible (offsetSlider);
    addAndMakeVisible (modeButton);
}

TableViewContainer::~TableViewContainer()
{
    // Detaches the look before members go, so the button never draws with a destroyed look.
    modeButton.setLookAndFeel (nullptr);
}

void TableViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    // The window binds both parameters, reading their published values and writing them from the
    // mouse; each slider attaches its own.
    window->bind (state, positionParameter, offsetParameter);
    positionSlider.attach (state);
    offsetSlider.attach (state);
}

void TableViewContainer::refresh()
{
    window->refresh();
    positionSlider.refresh();
    offsetSlider.refresh();
}

void TableViewContainer::setAccentColour (juce::Colour colour)
{
    // The window takes the colour only in paint, so it needs a repaint to show it.
    UIContainer::setAccentColour (colour);
    window->colour = colour;
    window->repaint();
    positionSlider.setAccentColour (colour);
    offsetSlider.setAccentColour (colour);
}

void TableViewContainer::onModeButtonClicked()
{
    // A toggle button has already flipped its state when onClick runs, so this is the new mode.
    // setThreeD only raises a flag, and the next refresh repaints.
    const bool threeD = modeButton.getToggleState();
    if (modeStore != nullptr)
        *modeStore = threeD;
    window->setThreeD (threeD);
}

void TableViewContainer::mouseDown (const juce::MouseEvent& event)
{
    ValueEntries::showOnRightPress (*this, event, { positionParameter, offsetParameter });
}

void TableViewContainer::resized()
{
    UIContainer::resized();
    // Example for the wavetable (0.89, 0.11, 0.09) at 500 by 300 with 10 px margins: free 480 by
    // 280, window 427.2 wide and 236.8 high, slider column 52.8 wide, strip 43.2 high. The strip
    // height is a share of the free width, not the height.
    const float left = getLeftMargin(), top = getTopMargin();
    const float freeWidth = (float) getWidth() - left - getRightMargin();
    const float freeHeight = (float) getHeight() - top - getBottomMargin();
    const float windowWidth = proportions.window * freeWidth;
    const float sideWidth = proportions.side * freeWidth;
    const float strip = proportions.strip * freeWidth;
    // The strip starts one left margin below the window's bottom: 10 + 280 - 43.2 + 10 = 256.8 in
    // the example.
    const float stripTop = top + freeHeight - strip + left;

    window->setBounds ((int) left, (int) top, (int) windowWidth, (int) (freeHeight - strip));
    positionSlider.setBounds ((int) (left + windowWidth), (int) top, (int) sideWidth, (int) (freeHeight - strip));
    offsetSlider.setBounds ((int) left, (int) stripTop, (int) windowWidth, (int) strip);
    // The button starts half a left margin right of the slider column and is one left margin
    // narrower than it. Every bound is truncated to whole pixels.
    modeButton.setBounds ((int) (1.5f * left + windowWidth), (int) stripTop, (int) (sideWidth - left), (int) strip);
}

TableWaveshaperViewContainer::TableWaveshaperViewContainer (Parameter* position, Parameter* offset, Parameter* optionParameter, std::string containerName)
    : TableViewContainer (position, offset, std::move (containerName), std::make_unique<TableWaveshaperWindow>(), { 0.94f, 0.06f, 0.05f }, false),
      option (optionParameter, "jouj", { "Asym", "Sym" })
{
    dropLabel (option);
    addAndMakeVisible (option);
}

void TableWaveshaperViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    // The base attaches the window and sliders before the option.
    TableViewContainer::attach (state);
    option.attach (state);
}

void TableWaveshaperViewContainer::refresh()
{
    TableViewContainer::refresh();
    option.refresh();
}

void TableWaveshaperViewContainer::setAccentColour (juce::Colour colour)
{
    TableViewContainer::setAccentColour (colour);
    option.setAccentColour (colour);
}

void TableWaveshaperViewContainer::resized()
{
    TableViewContainer::resized();
    const float freeWidth = (float) getWidth() - getLeftMargin() - getRightMargin();
    const float freeHeight = (float) getHeight() - getTopMargin() - getBottomMargin();
    // Both x and y come from the free height, in the container's coordinates, so the switch sits
    // over the drawing's top-left corner. Example with free height 280: x 11, y 14, height 33, and
    // a width of 8 % of the free width.
    option.setBounds ((int) (0.04f * freeHeight), (int) (0.05f * freeHeight), (int) (0.08f * freeWidth), (int) (0.12f * freeHeight));
}

WavetableViewContainer::WavetableViewContainer (Parameter* position, Parameter* offset, std::string containerName)
    : TableViewContainer (position, offset, std::move (containerName), std::make_unique<WavetableWindow>(), { 0.89f, 0.11f, 0.09f }, true)
{
}

void WavetableViewContainer::setDimmed (bool shouldBeDimmed)
{
    // Only the two sliders follow the container's dimming here.
    UIContainer::setDimmed (shouldBeDimmed);
    positionSlider.setDimmed (shouldBeDimmed);
    offsetSlider.setDimmed (shouldBeDimmed);
}
