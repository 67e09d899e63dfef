#pragma once

#include "gui/extra/SampleLoader.h"
#include "gui/extra/SampleWindow.h"
#include "gui/extra/ZoomAndPanView.h"

// The zoomable waveform with its cursors, which also takes an audio file dropped onto it. A
// dragged file is outside input: while it hovers only its name is looked at; it is opened on
// the drop, only when a loader is set, and only a sound that passes the checks reaches the
// loader.
class SampleView : public ZoomAndPanView,
                   public juce::FileDragAndDropTarget
{
public:
    explicit SampleView (SampleControlViewDelegate* cursorTarget);
    ~SampleView() override;

    void setReversed (bool);
    void setCursorPosition1 (float);
    void setCursorPosition2 (float);
    void setCursorPosition3 (float);

    // Opens the file and hands its reader to the loader. Returns whether the loader took it.
    bool loadFile (const juce::File&);

    // Whether a registered format claims the file's extension; nothing is opened.
    bool hasAudioFileExtension (const juce::File&) const;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

    void paint (juce::Graphics&) override;

    const juce::AudioFormatManager& getFormatManager() const noexcept { return formatManager; }
    SampleControlView& controlView() noexcept { return window.controlView; }

    SampleLoader* loader = nullptr;
    SampleWindow window;
    bool dragHighlight = false;
    // Set from outside: the container's next refresh returns to zoom 1 and offset 0.
    bool zoomResetRequested = false;

protected:
    void zoomGestureStarted() override;
    void zoomGestureEnded() override;
    void visibleRangeChanged (float start, float end, float anchor) override;

private:
    // Every waveform refills its points and redraws on the next refresh.
    void rebuildWaveforms();
    void placeCursor (std::size_t index, float position);
    void setRegionEdge (float SampleWaveform::*edge, float position);
    void showZoomMarker (bool);
    // A reader for a file that holds what its header claims, or null.
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File&);
    void setHighlight (bool);

    juce::AudioFormatManager formatManager;
};

// "*.wav,*.bwf,*.aiff,...": every extension of every registered format, in registration order.
juce::String getAudioFileWildcard (const juce::AudioFormatManager&);
juce::String getAudioFileWildcard (const SampleView&);
