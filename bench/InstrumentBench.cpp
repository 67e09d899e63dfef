#include "tools/render/OfflineRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// The whole instrument through its processor, as a host drives it, at 48 kHz. The counter
// "realTimeFactor" is CPU time per second of audio: 0.01 means one percent of a core. The
// default sound is the one the instrument starts with; the heavy patch is set over it.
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
    // LFOs, every modulation slot routed, the motion sequencer and the arpeggiator running and
    // all four effects on. Long releases keep all fourteen voices sounding under the arpeggio.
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
        { "ArpeggiatorState", 1 }, { "ArpeggiatorSyncMode", 1 }, { "ArpeggiatorSyncRate", 0 },
        { "ArpeggiatorPlayMode", 3 }, { "ArpeggiatorOctaveRange", 2 },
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

            for (const auto problem : { renderer.setParameter (r.destinationParameter, (float) (found - names.begin())),
                                        renderer.setParameter (r.amountParameter, r.amount) })
                if (problem.isNotEmpty())
                    return problem;
        }
        return {};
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

        for (auto _ : state)
        {
            renderer.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
        state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK_CAPTURE (playInstrument, idle, Patch::defaultSound, 0)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, defaultOneVoice, Patch::defaultSound, 1)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, defaultFourteenVoices, Patch::defaultSound, 14)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, chordEffectsOff, Patch::effectsOff, 4)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, chordAllEffects, Patch::allEffects, 4)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (playInstrument, heavyFourteenVoices, Patch::heavy, 14)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
