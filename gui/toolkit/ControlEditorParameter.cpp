/*
 * One value-entry panel: a name, a text field with its unit, an OK button and a default button.
 * setControl reads the host parameter's current plain value, converts it to the shown number and
 * fills the field. applyText reverses that conversion, and assign writes the result through
 * HostParameterAssignment before telling the delegate that editing finished. Rates shown as
 * periods and custom mappings are applied in both directions in mirrored order. A value that
 * cannot be converted or is not finite yields no value.
 */
#include "gui/toolkit/ControlEditorParameter.h"

#include "gui/toolkit/HostParameterAssignment.h"
#include "gui/toolkit/UIScale.h"

#include <cmath>

namespace
{
    const juce::Colour fieldColour (0xff252525);
    const juce::Colour panelColour (0xff1d1d1d);
    const juce::Colour accent (0xff00b8f8);
    const juce::Colour grey (0xff808080);

    void styleButton (juce::TextButton& button, juce::Colour outline)
    {
        button.setColour (juce::TextButton::buttonColourId, fieldColour);
        button.setColour (juce::TextButton::buttonOnColourId, panelColour);
        button.setColour (juce::TextButton::textColourOnId, outline);
    }
}

ControlEditorParameter::ControlEditorParameter()
{
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    unitLabel.setJustificationType (juce::Justification::centredLeft);
    unitLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    textEditor.setColour (juce::TextEditor::backgroundColourId, fieldColour);
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::white);
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    textEditor.setSelectAllWhenFocused (true);
    styleButton (okButton, accent);
    styleButton (defaultButton, grey);

    // All five children share the panel's look-and-feel; the destructor detaches each one before
    // the members are destroyed.
    for (juce::Component* child : std::initializer_list<juce::Component*> { &nameLabel, &textEditor, &okButton, &defaultButton, &unitLabel })
    {
        child->setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (child);
    }

    // The Return key in the field and the OK button both apply the text.
    okButton.onClick = [this] { applyText(); };
    textEditor.onReturnKey = [this] { applyText(); };
    defaultButton.onClick = [this] { setToDefault(); };
}

ControlEditorParameter::~ControlEditorParameter()
{
    for (juce::Component* child : std::initializer_list<juce::Component*> { &nameLabel, &textEditor, &okButton, &defaultButton, &unitLabel })
        child->setLookAndFeel (nullptr);
}

juce::String ControlEditorParameter::getUnitText (const Parameter* descriptor)
{
    if (descriptor == nullptr)
        return {};
    // Kind 7 switches between Hz and ms on the RateInHertz flag. Unlisted kinds and a null
    // descriptor give no unit.
    switch (descriptor->kind)
    {
        case 3: return "%";
        case 4: return "s";
        case 5: return "ms";
        case 6:
        case 11: return juce::String::charToString ((juce::juce_wchar) 0x00b0);
        case 7: return descriptor->hasFlag (ParameterFlag::RateInHertz) ? "Hz" : "ms";
        case 8: return "Hz";
        case 9: return "st";
        case 10: return "dB";
        default: return {};
    }
}

juce::String ControlEditorParameter::formatNumber (float value)
{
    // Six significant digits: enough for every range, and no float noise from the host's
    // normalised round trip (1 Hz as a period shows 1000, not 1000.000061).
    const int integerDigits = value == 0.0f ? 1 : (int) std::floor (std::log10 (std::abs (value))) + 1;
    auto text = juce::String (value, juce::jlimit (0, 6, 6 - integerDigits));
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A tiny negative prints as "-0.000000", trims to "-0" and is shown as "0".
    return text == "-0" ? juce::String ("0") : text;
}

bool ControlEditorParameter::showsRateAsPeriod() const
{
    const auto* descriptor = target.entry.parameter;
    return descriptor != nullptr && descriptor->kind == ParameterKind::Rate && ! descriptor->hasFlag (ParameterFlag::RateInHertz);
}

std::optional<float> ControlEditorParameter::periodOrRate (float value)
{
    // A period in milliseconds and a rate in Hz are each other's 1000 / x; 0 has no partner.
    if (value == 0.0f)
        return {};
    return 1000.0f / value;
}

std::optional<float> ControlEditorParameter::shownValueFor (float value) const
{
    if (showsRateAsPeriod())
    {
        // The period conversion runs before the custom mapping. A zero rate gives no shown value,
        // so the field is left empty.
        const auto period = periodOrRate (value);
        if (! period)
            return {};
        value = *period;
    }
    const auto& entry = target.entry;
    if (entry.hasCustomMapping)
    {
        if (entry.valueToText != nullptr)
            entry.valueToText (entry.minimum, entry.maximum, &value, true);
        else
            value = (entry.maximum - entry.minimum) * value + entry.minimum;
    }
    if (! std::isfinite (value))
        return {};
    return value;
}

std::optional<float> ControlEditorParameter::plainValueForText (const juce::String& text) const
{
    // The leading number of the text, read the same in every locale; no number, no value.
    const auto trimmed = text.trim();
    auto start = trimmed.getCharPointer();
    auto end = start;
    // readDoubleValue moves end past what it parsed. "12 ms" reads 12, while "abc", "-" or "."
    // contain no digit and are rejected.
    const auto number = juce::CharacterFunctions::readDoubleValue (end);
    const auto consumed = trimmed.substring (0, (int) (end - start));
    if (! consumed.containsAnyOf ("0123456789"))
        return {};

    auto value = (float) number;
    // This reverses shownValueFor: the period goes back to a rate first (250 ms becomes 4 Hz),
    // then the mapping is undone.
    if (showsRateAsPeriod())
    {
        const auto rate = periodOrRate (value);
        if (! rate)
            return {};
        value = *rate;
    }
    const auto& entry = target.entry;
    if (entry.hasCustomMapping)
    {
        if (entry.valueFromText != nullptr)
            entry.valueFromText (entry.minimum, entry.maximum, &value, true);
        else if (entry.maximum != entry.minimum)
            value = (value - entry.minimum) / (entry.maximum - entry.minimum);
        else
            return {};
    }
    if (! std::isfinite (value))
        return {};
    return value;
}

void ControlEditorParameter::setControl (ControlEditorTarget newTarget)
{
    target = std::move (newTarget);
    const auto* host = target.hostParameter;
    // Without a host parameter, the field shows what 0 converts to.
    const auto plain = host != nullptr ? host->convertFrom0to1 (host->getValue()) : 0.0f;
    const auto shown = shownValueFor (plain);
    textEditor.setText (shown ? formatNumber (*shown) : juce::String(), true);
    nameLabel.setText (target.entry.name, juce::dontSendNotification);
    const auto& entry = target.entry;
    // A custom unit wins when there is one; otherwise the unit comes from the descriptor's kind.
    unitLabel.setText (entry.hasCustomMapping && entry.unit.isNotEmpty() ? entry.unit : getUnitText (entry.parameter),
                       juce::dontSendNotification);
    // toFront(true) also asks for keyboard focus.
    textEditor.toFront (true);
}

void ControlEditorParameter::assign (float plainValue)
{
    if (target.hostParameter != nullptr)
        HostParameterAssignment::assign (*target.hostParameter, plainValue, target.undoManager);
    // The delegate is told even when there was no host parameter to write, so the overlay still
    // closes.
    if (delegate != nullptr)
        delegate->controlEditingFinished();
}

bool ControlEditorParameter::applyText()
{
    const auto value = plainValueForText (textEditor.getText());
    // Text that cannot be parsed leaves the field and the overlay as they are.
    if (! value)
        return false;
    assign (*value);
    return true;
}

void ControlEditorParameter::setToDefault()
{
    const auto& entry = target.entry;
    // The default comes from the custom mapping's value first, then the descriptor's, then the
    // host's normalised default converted to plain. With none of these, nothing happens and the
    // overlay stays open.
    if (entry.hasCustomMapping)
        assign (entry.defaultValue);
    else if (entry.parameter != nullptr)
        assign (entry.parameter->defaultValue);
    else if (target.hostParameter != nullptr)
        assign (target.hostParameter->convertFrom0to1 (target.hostParameter->getDefaultValue()));
}

void ControlEditorParameter::resized()
{
    const int w = getWidth(), h = getHeight();
    // Three equal rows: the name on top; then the field (half the width), the unit (a sixth) and
    // OK (a third); then default across the bottom. At 300 x 150 the field is 146 x 42 at (4, 54),
    // and OK is 92 x 42 at (204, 54).
    nameLabel.setBounds (0, 0, w, h / 3);
    textEditor.setBounds (4, h / 3 + 4, 3 * w / 6 - 4, h / 3 - 8);
    unitLabel.setBounds (3 * w / 6 + 4, h / 3 + 4, w / 6 - 4, h / 3 - 8);
    okButton.setBounds (4 * w / 6 + 4, h / 3 + 4, 2 * w / 6 - 8, h / 3 - 8);
    defaultButton.setBounds (4, 2 * h / 3 + 4, w - 8, h / 3 - 8);

    // Font heights follow the panel height: 25% for the name, 20% for the unit and the field.
    const juce::Font font (getEmbeddedTypeface());
    nameLabel.setFont (font.withHeight (0.25f * (float) h));
    unitLabel.setFont (font.withHeight (0.2f * (float) h));
    textEditor.applyFontToAllText (font.withHeight (0.2f * (float) h));
}
