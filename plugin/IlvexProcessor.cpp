/*
 * Builds the instrument from the FM kernel and a PresetManager fed with the embedded archive,
 * catalogue and user picture. It serves as the manager's delegate for parameter state and
 * favourites. Host state is the parameter tree plus the preset name and a modified flag; restoring
 * it loads sanitised parameters first and then hands the name and flag to the manager. Timer work
 * on the message thread serves the manager's pending requests. It is opened at the end of
 * construction and closed before the manager saves favourites on destruction.
 */
#include "plugin/IlvexProcessor.h"

#include "engine/kernel/FmDSPKernel.h"
#include "gui/editor/instrument/IlvexEditor.h"
#include "gui/extra/ExtraContainerBuilder.h"
#include "plugin/FactoryLibrary.h"
#include "presets/PresetParser.h"

#include <cmath>

namespace
{
    // The archive is passed as a pointer and size, together with the "ilvps" string, the default
    // preset name, a new parser and the documents folder.
    std::unique_ptr<PresetManager> makePresetManager (const juce::File& documentsFolder)
    {
        return std::make_unique<PresetManager> ("ilvps", FactoryLibrary::archiveData(), FactoryLibrary::archiveSize(),
                                                FactoryLibrary::defaultPresetName(),
                                                std::make_unique<PresetParser>(), documentsFolder);
    }
}

IlvexProcessor::IlvexProcessor() : IlvexProcessor (Locations {})
{
}

IlvexProcessor::IlvexProcessor (const Locations& locations)
    : InstrumentProcessor (std::make_unique<FmDSPKernel>(),
                           BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                           productIdentifierText),
      presetManager (makePresetManager (locations.documentsFolder)),
      favourites (locations.settingsFile, locations.formerSettingsFile)
{
    presetManager->setUserImage (FactoryLibrary::userImageData(), FactoryLibrary::userImageSize());
    presetManager->useFactoryCatalogue (FactoryCatalogue (juce::String (FactoryLibrary::manifest())));
    // The manager is initialised only after it has the picture and the catalogue. It is given the
    // kernel, this processor as its delegate and a copy of the default parameter state.
    presetManager->initialise (static_cast<FmDSPKernel*> (&getKernel()), this, parameters.copyState());
    restoreFavourites();
    currentPage = 1;
    // Timer work opens last, so servePendingRequests only ever runs on a fully set-up manager.
    openTimerWork();
}

IlvexProcessor::~IlvexProcessor()
{
    // Timer work is closed first, so no timer callback reaches the manager while it saves
    // favourites.
    closeTimerWork();
    presetManager->saveFavourites();
}

juce::AudioProcessorEditor* IlvexProcessor::createEditor()
{
    return new IlvexEditor (*this, std::make_unique<ExtraContainerBuilder>());
}

juce::String IlvexProcessor::currentPresetName() const
{
    if (presetManager->currentPreset != nullptr)
        return presetManager->currentPreset->name;
    // With no current preset, the name a restored state carried is reported, or "Default" when
    // that name is empty.
    return presetManager->presetName.isNotEmpty() ? presetManager->presetName : juce::String ("Default");
}

const juce::String IlvexProcessor::getProgramName (int)
{
    return currentPresetName();
}

// Any parameter change, whatever its id, marks the preset as modified.
void IlvexProcessor::afterParameterChanged (int)
{
    presetManager->markModified();
}

void IlvexProcessor::timerWork()
{
    // The sort of the preset list and the settings file read belong here, never on the audio
    // thread.
    presetManager->servePendingRequests();
}

void IlvexProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto name = currentPresetName();
    auto state = parameters.copyState();
    // The parser's hook may edit the copied tree before the preset name and the modified flag are
    // added as root properties.
    presetManager->parser->stateSavedHook (state);
    state.setProperty ("PresetName", name, nullptr);
    state.setProperty ("HasPresetBeenModified", presetManager->isModified.load(), nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void IlvexProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // Parameters are loaded before the parser's hook and restoreHostState run, so both see the
    // restored values.
    loadState (sanitisedState (juce::ValueTree::fromXml (*xml)));
    presetManager->parser->stateRestoredHook (*xml);

    // A state without these attributes gives an empty name and false.
    presetManager->restoreHostState (xml->getStringAttribute ("PresetName"), xml->getBoolAttribute ("HasPresetBeenModified"));
}

void IlvexProcessor::loadState (juce::ValueTree state)
{
    // The kernel is asked to reset before the new values are applied, as
    // PluginProcessor::setStateInformation also does.
    getKernel().requestReset();
    replaceParameterState (state);
}

void IlvexProcessor::storeFavourites (juce::String text)
{
    favourites.store (text);
}

void IlvexProcessor::restoreFavourites()
{
    const auto text = favourites.load();
    // An empty text leaves the manager's favourites as they are.
    if (text.isNotEmpty())
        presetManager->loadFavourites (text);
}

ParameterList* IlvexProcessor::getParameterList()
{
    return getKernel().getParameterList();
}

juce::ValueTree IlvexProcessor::copyState()
{
    return parameters.copyState();
}
