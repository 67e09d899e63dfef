/*
 * Binding first clears any earlier kernel, so a failed bind leaves the reader unbound. It binds
 * only when the state's processor is the plugin's own and its kernel has a display buffer at the
 * parameter's id.
 */
#include "gui/toolkit/DisplayValueReader.h"

#include "plugin/PluginProcessor.h"

void DisplayValueReader::bind (juce::AudioProcessorValueTreeState& state, const ParameterBase* descriptor)
{
    kernel = nullptr;
    auto* processor = dynamic_cast<PluginProcessor*> (&state.processor);
    if (processor == nullptr || descriptor == nullptr)
        return;
    const auto& buffers = processor->getKernel().parameterDisplayValues;
    if (descriptor->id < 0 || (size_t) descriptor->id >= buffers.size() || buffers[(size_t) descriptor->id] == nullptr)
        return;
    kernel = &processor->getKernel();
    id = descriptor->id;
}
