#include "tools/render/OfflineRenderer.h"

#include "engine/blocks/FmLanes.h"
#include "engine/kernel/FmDSPKernel.h"
#include "engine/vector/VectorKit.h"

#include <benchmark/benchmark.h>
#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <vector>

// The whole instrument through its processor, as a host drives it, at 48 kHz. The counter
// "realTimeFactor" is CPU time per second of audio: 0.01 means one percent of a core. The
// default sound is the one the instrument starts with; the heavy patch is set over it.
// "scalarLoopRatio" compares the same run with a plain scalar four-operator voice loop
// (ScalarReferenceVoice) playing as many voices: the noise of a shared machine largely cancels
// in it. "voices" counts the voices sounding at the end of the run. The argument is the host's
// block size; the fourteen-voice cases also run at 1024 and 4096 samples, which the processor
// renders in engine blocks of its own.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int maximumVoices = 14;

    enum class Patch
    {
        defaultSound,
        heavy,
        effectsOff,
        allEffects
    };

    struct Setting
    {
        const char* identifier;
        float value;
    };

    struct Route
    {
        const char* destinationParameter;
        const char* destination;
        const char* amountParameter;
        float amount;
    };

    // Everything a voice can be asked to do at once: four operators with feedback, both filter
    // sections with their envelope, key tracking and modulation, drive and waveshaper, both
    // LFOs, every modulation slot routed, the motion sequencer running and all four effects on.
    // The arpeggiator stays off, so every held note keeps its own voice.
    const std::vector<Setting> heavySettings {
        { "Algorithm", 5 }, { "Feedback", 60 },
        { "Operator1Coarse", 1 }, { "Operator2Coarse", 2 }, { "Operator3Coarse", 3 }, { "Operator4Coarse", 7 },
        { "Operator2Volume", -6 }, { "Operator3Volume", -12 }, { "Operator4Volume", -18 },
        { "Operator1AmpRelease", 4000 }, { "Operator2AmpRelease", 4000 },
        { "Operator3AmpRelease", 4000 }, { "Operator4AmpRelease", 4000 },
        { "VibratoAmount", 20 },
        { "FilterState", 1 }, { "DoubleFilter", 1 }, { "FilterCutoff", 2000 }, { "FilterResonance", 6 },
        { "FilterEnvelope", 60 }, { "FilterKeyboard", 50 }, { "FilterRelease", 4000 },
        { "WaveshaperState", 1 }, { "Drive", 12 }, { "WaveshaperAlgorithm", 4 }, { "WaveshaperDepth", 0.5f },
        { "Lfo1SyncMode", 2 }, { "Lfo1Waveform", 1 }, { "Lfo1FreeRate", 5 },
        { "Lfo2SyncMode", 1 }, { "Lfo2Waveform", 5 },
        { "EnvelopeRelease", 4000 },
        { "MotionSeqState", 1 }, { "MotionSeqMode", 1 }, { "MotionSeqStep02", 0.9f }, { "MotionSeqStep05", 0.1f },
        { "MotionSeqStep07", 0.7f }, { "MotionSeqStep12", 0.2f }, { "MotionSeqRandomness", 30 },
        { "ChorusState", 1 }, { "TremoloState", 1 }, { "DelayState", 1 }, { "ReverbState", 1 },
    };

    const std::vector<Route> heavyRoutes {
        { "ModWheelDestination1", "VibratoAmount", "ModWheelAmount1", 100 },
        { "ModWheelDestination2", "Drive", "ModWheelAmount2", 50 },
        { "PressureDestination1", "FilterCutoff", "PressureAmount1", 40 },
        { "PressureDestination2", "Volume", "PressureAmount2", 20 },
        { "SlideDestination1", "WaveshaperStrength", "SlideAmount1", 50 },
        { "SlideDestination2", "Operator1Fine", "SlideAmount2", 20 },
        { "Lfo1Destination1", "FilterCutoff", "Lfo1Amount1", 50 },
        { "Lfo1Destination2", "Pan", "Lfo1Amount2", 40 },
        { "Lfo2Destination1", "FilterResonance", "Lfo2Amount1", 30 },
        { "Lfo2Destination2", "Pitch", "Lfo2Amount2", 10 },
        { "EnvelopeDestination1", "Operator2Volume", "EnvelopeAmount1", 60 },
        { "EnvelopeDestination2", "Feedback", "EnvelopeAmount2", 40 },
        { "MotionSeqDestination1", "WaveshaperDepth", "MotionSeqAmount1", 50 },
        { "MotionSeqDestination2", "Operator3Volume", "MotionSeqAmount2", 30 },
    };

    // The default sound with the four effects all off or all on: the difference between the two
    // is what the effects cost under a held chord.
    const std::vector<Setting> effectsOffSettings {
        { "ChorusState", 0 }, { "TremoloState", 0 }, { "DelayState", 0 }, { "ReverbState", 0 },
    };
    const std::vector<Setting> allEffectsSettings {
        { "ChorusState", 1 }, { "TremoloState", 1 }, { "DelayState", 1 }, { "ReverbState", 1 },
    };

    // An error text, empty when every setting was taken.
    juce::String applySettings (OfflineRenderer& renderer, const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
            if (const auto problem = renderer.setParameter (s.identifier, s.value); problem.isNotEmpty())
                return problem;
        return {};
    }

    // An error text, empty when every setting and route was taken.
    juce::String applyHeavyPatch (OfflineRenderer& renderer)
    {
        if (const auto problem = applySettings (renderer, heavySettings); problem.isNotEmpty())
            return problem;

        for (const auto& r : heavyRoutes)
        {
            const auto* parameter = renderer.getParameterList().findHostParameter (r.destinationParameter);
            if (parameter == nullptr)
                return juce::String ("no parameter ") + r.destinationParameter;
            const auto& names = parameter->choiceNames;
            const auto found = std::find (names.begin(), names.end(), r.destination);
            if (found == names.end())
                return juce::String (r.destinationParameter) + " offers no " + r.destination;

            for (const auto& problem : { renderer.setParameter (r.destinationParameter, (float) (found - names.begin())),
                                         renderer.setParameter (r.amountParameter, r.amount) })
                if (problem.isNotEmpty())
                    return problem;
        }
        return {};
    }

    // What a minimal FM voice costs written plainly: operators 3 -> 2 -> 1 -> 0 in a chain,
    // operator 3 modulating itself, every operator with its own envelope advanced per sample,
    // the C library's cosine, one sample at a time.
    class ScalarReferenceVoice
    {
    public:
        explicit ScalarReferenceVoice (int voice)
        {
            const float noteHz = 65.4f * std::pow (2.0f, (float) voice * 0.25f);
            constexpr std::array<float, 4> ratios { 1.0f, 2.0f, 3.0f, 7.0f };
            for (std::size_t k = 0; k < 4; ++k)
            {
                increment[k] = noteHz * ratios[k] / (float) sampleRate;
                rate[k] = 0.0005f * (float) (k + 1);
                sustain[k] = 0.9f - 0.1f * (float) k;
            }
        }

        void render (float* out, int n) noexcept
        {
            constexpr float twoPi = 6.2831853f;
            for (int i = 0; i < n; ++i)
            {
                float modulation = feedback * previous;
                for (std::size_t k = 4; k-- > 0;)
                {
                    envelope[k] += (sustain[k] - envelope[k]) * rate[k];
                    const float y = std::cos (twoPi * (phase[k] + modulation)) * envelope[k] * level[k];
                    phase[k] += increment[k];
                    phase[k] -= std::floor (phase[k]);
                    if (k == 3)
                        previous = y;
                    modulation = y;
                }
                out[i] = modulation;
            }
        }

    private:
        std::array<float, 4> phase {}, increment {}, envelope {}, rate {}, sustain {};
        std::array<float, 4> level { 1.0f, 0.5f, 0.25f, 0.125f };
        float feedback = 0.3f;
        float previous = 0.0f;
    };

    double threadSeconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    // CPU seconds the reference loop takes per voice and sample, over about `budget` seconds.
    double referenceSecondsPerVoiceSample (int voices, int blockSize, double budget)
    {
        std::vector<ScalarReferenceVoice> bank;
        for (int v = 0; v < voices; ++v)
            bank.emplace_back (v);
        std::vector<float> out ((std::size_t) blockSize);

        const double start = threadSeconds();
        double elapsed = 0.0;
        long long voiceSamples = 0;
        while (elapsed < budget)
        {
            for (auto& voice : bank)
            {
                voice.render (out.data(), blockSize);
                benchmark::DoNotOptimize (out.data());
            }
            voiceSamples += (long long) voices * blockSize;
            elapsed = threadSeconds() - start;
        }
        return elapsed / (double) voiceSamples;
    }

    FmDSPKernel* kernelOf (OfflineRenderer& renderer)
    {
        return dynamic_cast<FmDSPKernel*> (&renderer.getProcessor().getKernel());
    }

    int soundingVoices (OfflineRenderer& renderer)
    {
        auto* kernel = kernelOf (renderer);
        if (kernel == nullptr)
            return 0;
        int count = 0;
        for (std::uint64_t v = 0; v < kernel->getPolySynth().voiceCount; ++v)
            count += kernel->getPolySynth().voice (v).sounding ? 1 : 0;
        return count;
    }

    juce::String applyPatch (OfflineRenderer& renderer, Patch patch)
    {
        switch (patch)
        {
            case Patch::heavy:      return applyHeavyPatch (renderer);
            case Patch::effectsOff: return applySettings (renderer, effectsOffSettings);
            case Patch::allEffects: return applySettings (renderer, allEffectsSettings);
            case Patch::defaultSound: break;
        }
        return {};
    }

    void playInstrument (benchmark::State& state, Patch patch, int voices)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const int blockSize = (int) state.range (0);

        OfflineRenderer renderer;
        if (const auto problem = applyPatch (renderer, patch); problem.isNotEmpty())
        {
            state.SkipWithError (problem.toRawUTF8());
            return;
        }
        renderer.prepare (sampleRate, blockSize, 2, 1);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int v = 0; v < std::min (voices, maximumVoices); ++v)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + v * 3, (juce::uint8) 100), 0);
        if (patch == Patch::heavy)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), 0);
            midi.addEvent (juce::MidiMessage::channelPressureChange (1, 90), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 80), 0);
        }
        renderer.processBlock (block, midi);
        midi.clear();

        // Past the attacks, and long enough for the arpeggio to have woken every voice.
        for (int settled = 0; settled < (int) (sampleRate * 2.0); settled += blockSize)
            renderer.processBlock (block, midi);

        // Measured on both sides of the instrument's run, so a change in the machine's load
        // during the run weighs on both.
        constexpr double referenceBudget = 0.05;
        const int referenceVoices = std::max (voices, 1);
        double reference = referenceSecondsPerVoiceSample (referenceVoices, blockSize, referenceBudget);

        const double runStart = threadSeconds();
        for (auto _ : state)
        {
            renderer.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
        const double runSeconds = threadSeconds() - runStart;

        reference = 0.5 * (reference + referenceSecondsPerVoiceSample (referenceVoices, blockSize, referenceBudget));

        const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
        state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        const int sounding = soundingVoices (renderer);
        state.counters["voices"] = sounding;
        state.counters["referenceNsPerVoiceSample"] = reference * 1.0e9;
        if (sounding > 0)
        {
            // Both as CPU seconds per audio second, the reference playing the same voices.
            const double referenceFactor = reference * sounding * sampleRate;
            state.counters["scalarLoopRatio"] = runSeconds / audioSeconds / referenceFactor;
        }
    }

    // Takes the settings, prepares and holds four notes (the chord of the chord cases) until
    // they settle. An error text, empty when every setting was taken.
    juce::String startChord (OfflineRenderer& renderer, const std::vector<Setting>& settings, juce::AudioBuffer<float>& block)
    {
        if (const auto problem = applySettings (renderer, settings); problem.isNotEmpty())
            return problem;
        renderer.prepare (sampleRate, block.getNumSamples(), 2, 1);

        juce::MidiBuffer midi;
        for (int v = 0; v < 4; ++v)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + v * 3, (juce::uint8) 100), 0);
        renderer.processBlock (block, midi);
        midi.clear();
        for (int settled = 0; settled < (int) (sampleRate * 2.0); settled += block.getNumSamples())
            renderer.processBlock (block, midi);
        return {};
    }

    // The four effects alone, as the kernel runs them, on a second of the held chord without
    // effects: what "chordAllEffects" minus "chordEffectsOff" estimates, without the noise of
    // two whole-instrument figures.
    void effectsOnChord (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const int blockSize = (int) state.range (0);
        juce::AudioBuffer<float> block (2, blockSize);

        OfflineRenderer dry, wet;
        for (const auto& problem : { startChord (dry, effectsOffSettings, block), startChord (wet, allEffectsSettings, block) })
            if (problem.isNotEmpty())
            {
                state.SkipWithError (problem.toRawUTF8());
                return;
            }

        const int recordedBlocks = (int) sampleRate / blockSize;
        juce::AudioBuffer<float> recording (2, recordedBlocks * blockSize);
        juce::MidiBuffer noMidi;
        for (int b = 0; b < recordedBlocks; ++b)
        {
            dry.processBlock (block, noMidi);
            for (int c = 0; c < 2; ++c)
                recording.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        auto* kernel = kernelOf (wet);
        if (kernel == nullptr)
        {
            state.SkipWithError ("not the FM kernel");
            return;
        }

        const VectorKit::ScopedFlushToZero flushToZero;
        float* channels[] { block.getWritePointer (0), block.getWritePointer (1) };
        int next = 0;
        for (auto _ : state)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, recording, c, next * blockSize, blockSize);
            kernel->getEffects().process (channels, (std::uint64_t) blockSize);
            benchmark::DoNotOptimize (channels[0]);
            next = (next + 1) % recordedBlocks;
        }

        const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
        state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK (effectsOnChord)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, idle, Patch::defaultSound, 0)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, defaultOneVoice, Patch::defaultSound, 1)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, defaultFourteenVoices, Patch::defaultSound, 14)->Arg (64)->Arg (256)->Arg (1024)->Arg (4096)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, chordEffectsOff, Patch::effectsOff, 4)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, chordAllEffects, Patch::allEffects, 4)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, heavyFourteenVoices, Patch::heavy, 14)->Arg (64)->Arg (256)->Arg (1024)->Arg (4096)->Unit (benchmark::kMicrosecond);
// The heavy patch on fewer voices, where the lane kernel's narrower groups run: three voices are
// the fewest the lanes take (fewer render voice by voice), four fill a group of four, five are the
// fewest and eight the most on a group of eight.
BENCHMARK_CAPTURE (playInstrument, heavyThreeVoices, Patch::heavy, 3)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, heavyFourVoices, Patch::heavy, 4)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, heavyFiveVoices, Patch::heavy, 5)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, heavyEightVoices, Patch::heavy, 8)->Arg (256)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    // The voices' operators run on the set the lane kernel picks at run time (as every poly
    // synth picks it when prepared); the rest of the engine on the build's baseline.
    benchmark::AddCustomContext ("instructionSet", FmLaneKernel::nameOf (FmLaneKernel().chosen()));
    benchmark::AddCustomContext ("baselineInstructionSet", xsimd::default_arch::name());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
