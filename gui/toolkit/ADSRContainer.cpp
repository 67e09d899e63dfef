/*
 * Shows an envelope as a row of sliders, with a shape drawn over the first four. The container's
 * parameter list is the attack parameter followed by the linked ones, with one SliderContainer
 * each. Value changes on the first four sliders call updateShape, which copies their proportional
 * positions into the shape and repaints it. Attach, colour and refresh are forwarded to every
 * slider. A right press opens the value editor for the column under the pointer.
 */
#include "gui/toolkit/ADSRContainer.h"

#include "gui/toolkit/UIScale.h"

ADSRShape::ADSRShape()
{
    setInterceptsMouseClicks (false, false);
}

juce::Path ADSRShape::createPath (float width, float height, const std::array<float, 4>& p)
{
    // Attack and decay each take up to a quarter of the width, and sustain is a flat quarter.
    // Release uses the given fraction of what remains. Example: 400 × 100 with {0.5, 0.5, 0.8,
    // 0.5} gives points at x 50, 100, 200 and 300, with the sustain level at y 20.
    const float quarter = width / 4.0f;
    const float attackEnd = quarter * p[0];
    const float decayEnd = attackEnd + quarter * p[1];
    // Screen y grows downwards, so a sustain of 1 sits at the top.
    const float sustainLevel = (1.0f - p[2]) * height;
    const float sustainEnd = decayEnd + quarter;
    const float releaseEnd = sustainEnd + (width - sustainEnd) * p[3];
    juce::Path path;
    path.startNewSubPath (0.0f, height);
    path.lineTo (attackEnd, 0.0f);
    path.lineTo (decayEnd, sustainLevel);
    path.lineTo (sustainEnd, sustainLevel);
    path.lineTo (releaseEnd, height);
    path.closeSubPath();
    return path;
}

void ADSRShape::paint (juce::Graphics& g)
{
    const auto path = createPath ((float) getWidth(), (float) getHeight(), positions);
    g.setColour (juce::Colour (0x33eee2df));
    g.fillPath (path);
    g.setColour (juce::Colour (0xffeee2df).darker (0.3f));
    g.strokePath (path, { getScaledLineThickness(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

ADSRContainer::ADSRContainer (Parameter* attack, std::vector<Parameter*> linked, std::string nameToUse)
    : UIContainer (attack, std::move (nameToUse))
{
    labelShown = false;
    label.setVisible (false);
    parameters.push_back (attack);
    parameters.insert (parameters.end(), linked.begin(), linked.end());

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto slider = std::make_unique<SliderContainer> (parameters[i], "", std::vector<std::string> {});
        slider->marginLeft = false;
        // Only the first four sliders lose their labels and drive the shape. Their callbacks
        // capture `this`.
        if (i < 4)
        {
            slider->labelShown = false;
            slider->currentLabelHeight = 0.0f;
            slider->label.setVisible (false);
            slider->slider.onValueChange = [this] { updateShape(); };
        }
        else if (parameters[i] != nullptr && juce::String (parameters[i]->name).contains ("Velocity"))
        {
            slider->setContainerName ("VELOCITY");
        }
        addAndMakeVisible (*slider);
        sliders.push_back (std::move (slider));
    }
    addAndMakeVisible (shape);
}

ADSRContainer::~ADSRContainer()
{
    // The sliders, whose callbacks capture `this`, are destroyed here, before `shape`.
    sliders.clear();
}

void ADSRContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    // The reader is local. It only decides whether refresh runs on the timer.
    DisplayValueReader display;
    display.bind (state, parameter);
    if (display.isBound())
        refreshOnTimer = true;
    for (auto& slider : sliders)
        slider->attach (state);
}

void ADSRContainer::setAccentColour (juce::Colour colour)
{
    for (auto& slider : sliders)
        slider->setAccentColour (colour);
}

void ADSRContainer::refresh()
{
    for (auto& slider : sliders)
        slider->refresh();
}

void ADSRContainer::updateShape()
{
    for (size_t k = 0; k < 4 && k < sliders.size(); ++k)
    {
        auto& slider = sliders[k]->slider;
        shape.positions[k] = (float) slider.valueToProportionOfLength (slider.getValue());
    }
    shape.repaint();
}

void ADSRContainer::resized()
{
    UIContainer::resized();
    const auto n = (float) sliders.size();
    // n is used below as a divisor, so an empty row stops here.
    if (sliders.empty())
        return;
    const float top = getTopMargin() + (labelShown ? currentLabelHeight : 0.0f);
    const float margin = getLeftMargin();
    const auto width = (float) getWidth();
    const float usable = width - 2.0f * margin;
    const float bottom = (float) getHeight() - getBottomMargin();

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const bool envelopeStage = i < 4;
        // Extra sliders are narrowed by an inset and start at the top margin. Envelope sliders
        // start below the label.
        const float inset = envelopeStage ? 0.0f : 0.15f * width / n;
        const float y = envelopeStage ? top : getTopMargin();
        sliders[i]->setBounds ((int) ((float) i * usable / n + margin + inset / 2.0f), (int) y,
                               (int) (usable / n - inset / 2.0f), (int) (bottom - y));
    }
    const float shapeTop = top + getScaledLineThickness();
    // The shape spans the first four columns. Example: 6 sliders over 600 px make columns of 100
    // px and a shape 400 px wide.
    shape.setBounds ((int) margin, (int) shapeTop, (int) (4.0f * usable / n), (int) (bottom - shapeTop));
}

Parameter* ADSRContainer::parameterAt (float x) const
{
    const auto n = parameters.size();
    // Columns split the whole width evenly. Example: width 600 with 6 parameters puts x = 250
    // below 300 and returns parameters[2]. Any x of 600 or more returns null.
    for (size_t i = 1; i <= n; ++i)
        if (x < (float) getWidth() * (float) i / (float) n)
            return parameters[i - 1];
    return nullptr;
}

void ADSRContainer::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() || delegate == nullptr)
        return;
    // The entry uses the parameter's name as it stands.
    if (auto* column = parameterAt (event.position.x))
        delegate->showControlEditor ({ ControlEditorEntry (column->name, column) });
}
