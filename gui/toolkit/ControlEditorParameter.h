#pragma once

#include "gui/toolkit/ControlEditorEntry.h"
#include "gui/toolkit/PresetButtonLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Told when a panel applied a value.
class ControlEditorParameterDelegate
{
public:
    virtual ~ControlEditorParameterDelegate() = default;
    virtual void controlEditingFinished() = 0;
};

// One value the overlay edits: the host parameter found for an entry, the entry, and the undo
// manager of the state it belongs to (each applied value is one undo step).
struct ControlEditorTarget
{
    juce::RangedAudioParameter* hostParameter = nullptr;
    ControlEditorEntry entry { {}, nullptr };
    juce::UndoManager* undoManager = nullptr;
};

// A panel of the value-entry overlay: the value's name, its number in a text field, the unit,
// "OK" and "Set to default value". Return in the field is "OK". Text that is no number, and
// numbers that map to no value, change nothing.
class ControlEditorParameter : public juce::Component
{
public:
    ControlEditorParameter();
    ~ControlEditorParameter() override;

    void setControl (ControlEditorTarget);
    // Applies the typed text; false (and nothing changed) when it names no value.
    bool applyText();
    void setToDefault();
    void resized() override;

    // The unit shown for a parameter's value kind.
    static juce::String getUnitText (const Parameter*);
    // The number shown for a plain value, or nothing when it has none (a rate of 0 as a period).
    std::optional<float> shownValueFor (float plainValue) const;
    // The plain value typed text stands for, or nothing when it stands for none.
    std::optional<float> plainValueForText (const juce::String&) const;
    // A number as the field shows it: six significant digits, no trailing zeros.
    static juce::String formatNumber (float);

    ControlEditorParameterDelegate* delegate = nullptr;

    // Declared before the children that draw with it.
    PresetButtonLookAndFeel lookAndFeel;
    juce::Label nameLabel;
    juce::TextEditor textEditor;
    juce::Label unitLabel;
    juce::TextButton okButton { "OK" };
    juce::TextButton defaultButton { "Set to default value" };

private:
    bool showsRateAsPeriod() const;
    static std::optional<float> periodOrRate (float);
    void assign (float plainValue);

    ControlEditorTarget target;
};
