#include "plugin/IlvexProcessor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

// What a host pays each time it creates the instrument (plug-in scans, project loads, undo):
// building the processor with its preset library and preparing it for 48 kHz, block 256, and
// the heap the instance then holds. The instance's files live in a temporary folder so the
// user's own presets do not count.
namespace
{
    class InstanceFolder
    {
    public:
        InstanceFolder()
        {
            locations.documentsFolder = folder.getFile().getChildFile ("Documents");
            locations.settingsFile = folder.getFile().getChildFile ("settings.xml");
        }

        ~InstanceFolder() { folder.getFile().deleteRecursively(); }

        std::unique_ptr<IlvexProcessor> makeInstance() const
        {
            auto processor = std::make_unique<IlvexProcessor> (locations);
            processor->setRateAndBufferSizeDetails (48000.0, 256);
            processor->prepareToPlay (48000.0, 256);
            return processor;
        }

    private:
        juce::TemporaryFile folder;
        IlvexProcessor::Locations locations;
    };

    void createInstance (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const InstanceFolder folder;

        for (auto _ : state)
        {
            auto processor = folder.makeInstance();
            benchmark::DoNotOptimize (processor.get());

            state.PauseTiming();
            processor.reset();
            state.ResumeTiming();
        }
    }

    // Heap in use, mapped blocks included (glibc).
    double heapBytes() noexcept
    {
        const auto info = mallinfo2();
        return (double) info.uordblks + (double) info.hblkhd;
    }

    // What one more instance holds on the heap; a first instance is built before, so what every
    // instance shares (the preset library's caches, JUCE's singletons) does not count.
    void instanceMemory (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const InstanceFolder folder;

        const auto first = folder.makeInstance();
        double bytes = 0.0;
        for (auto _ : state)
        {
            const double before = heapBytes();
            auto processor = folder.makeInstance();
            bytes = heapBytes() - before;
            benchmark::DoNotOptimize (processor.get());
        }
        state.counters["instanceMB"] = bytes / (1024.0 * 1024.0);
    }
}

BENCHMARK (createInstance)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (instanceMemory)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
