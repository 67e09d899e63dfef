#pragma once

#include "plugin/FavouritesStore.h"
#include "plugin/InstrumentProcessor.h"

#include "presets/PresetManager.h"
#include "presets/PresetManagerDelegate.h"

#include <memory>

// The instrument's processor: the FM kernel bound to the host, with the preset library and the
// host state that names the current preset.
class IlvexProcessor : public InstrumentProcessor, public PresetManagerDelegate
{
public:
    // Where an instance keeps its files; tests point them at temporary folders.
    struct Locations
    {
        juce::File documentsFolder = getDocumentsFolder();
        juce::File settingsFile = FavouritesStore::defaultFile();
        juce::File formerSettingsFile = FavouritesStore::formerDefaultFile();
    };

    // The product's short fixed name (see PluginProcessor::productIdentifier).
    static constexpr const char* productIdentifierText = "ilvex";

    IlvexProcessor();
    explicit IlvexProcessor (const Locations& locations);
    ~IlvexProcessor() override;

    const juce::String getName() const override { return "Keltro Ilvex"; }
    juce::AudioProcessorEditor* createEditor() override;
    const juce::String getProgramName (int) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // PresetManagerDelegate
    void loadState (juce::ValueTree state) override;
    void storeFavourites (juce::String text) override;
    void restoreFavourites() override;
    ParameterList* getParameterList() override;
    juce::ValueTree copyState() override;

    PresetManager* getPresetManager() noexcept override { return presetManager.get(); }

    // The name the instrument reports for its sound: the current preset's, or the name a
    // restored state carried when no preset of that name exists.
    juce::String currentPresetName() const;

protected:
    void afterParameterChanged (int id) override;
    void timerWork() override;

private:
    std::unique_ptr<PresetManager> presetManager;
    FavouritesStore favourites;
};
