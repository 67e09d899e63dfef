#include "plugin/IlvexProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

// What a host pays each time it creates the instrument (plug-in scans, project loads, undo):
// building the processor with its preset library and preparing it for 48 kHz, block 256. The
// instance's files live in a temporary folder so the user's own presets do not count.
namespace
{
    void createInstance (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::TemporaryFile folder;
        IlvexProcessor::Locations locations;
        locations.documentsFolder = folder.getFile().getChildFile ("Documents");
        locations.settingsFile = folder.getFile().getChildFile ("settings.xml");

        for (auto _ : state)
        {
            auto processor = std::make_unique<IlvexProcessor> (locations);
            processor->setRateAndBufferSizeDetails (48000.0, 256);
            processor->prepareToPlay (48000.0, 256);
            benchmark::DoNotOptimize (processor.get());

            state.PauseTiming();
            processor.reset();
            state.ResumeTiming();
        }

        folder.getFile().deleteRecursively();
    }
}

BENCHMARK (createInstance)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
