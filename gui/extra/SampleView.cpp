/*
 * Hosts the zoomable sample window and acts as its drop target for audio files. Cursor setters
 * place the control view's cursors, and the first two also move every waveform's region edges;
 * zoom callbacks show or hide the marker and store the visible range in each waveform before
 * rebuilding its path. A dropped file passes an extension check, a regular-file check, reader
 * creation and a size check before the loader is asked through canLoad whether it wants the sound.
 */
#include "gui/extra/SampleView.h"

#include "presets/RegularFile.h"

#include <cmath>
#include <optional>

namespace
{
    // Uncompressed formats store every frame in full, so a header that promises more frames
    // than the file holds belongs to a truncated file.
    bool holdsWhatItPromises (const juce::AudioFormatReader& reader, const juce::File& file)
    {
        // Refuses readers with no channels, a zero, negative, NaN or infinite rate, no frames or
        // no bit depth, before the format is looked at.
        if (reader.numChannels == 0 || ! (reader.sampleRate > 0.0) || ! std::isfinite (reader.sampleRate)
            || reader.lengthInSamples <= 0 || reader.bitsPerSample == 0)
            return false;
        const auto format = reader.getFormatName();
        // Other formats pass without the size check.
        if (format != "WAV file" && format != "AIFF file")
            return true;
        // Bytes per sample come from integer division, so 24-bit counts as 3; 48000 stereo 16-bit
        // frames promise 192000 bytes, which must fit within the file's whole size, header
        // included.
        const double promisedBytes = static_cast<double> (reader.lengthInSamples) * reader.numChannels * (reader.bitsPerSample / 8);
        return promisedBytes <= static_cast<double> (file.getSize());
    }

    // The first dragged path as a file; a drag that names no absolute path offers nothing.
    std::optional<juce::File> firstFile (const juce::StringArray& files)
    {
        // Only the first path counts; any further dragged files are ignored.
        if (files.isEmpty() || ! juce::File::isAbsolutePath (files[0]))
            return {};
        return juce::File (files[0]);
    }
}

SampleView::SampleView (SampleControlViewDelegate* cursorTarget)
    : window (cursorTarget)
{
    content = &window;
    addAndMakeVisible (window);
    // The registered formats decide which extensions hasAudioFileExtension accepts and which
    // patterns the wildcard lists.
    formatManager.registerBasicFormats();
}

SampleView::~SampleView() = default;

void SampleView::rebuildWaveforms()
{
    for (auto& waveform : window.waveforms)
    {
        waveform->buildPath();
        waveform->repaintPending = true;
        waveform->pathDirty = true;
    }
}

void SampleView::placeCursor (std::size_t index, float position)
{
    // The cursor setters pass only 0, 1 or 2; relaying out the control view then moves the cursor
    // to its new position.
    window.controlView.cursors[index]->position = position;
    window.controlView.resized();
    window.controlView.repaint();
}

// The member pointer picks which waveform field to write, so one loop serves both regionStart and
// regionEnd.
void SampleView::setRegionEdge (float SampleWaveform::*edge, float position)
{
    for (auto& waveform : window.waveforms)
    {
        (*waveform).*edge = position;
        waveform->repaintPending = true;
    }
}

void SampleView::setReversed (bool reversed)
{
    for (auto& waveform : window.waveforms)
        waveform->reversed = reversed;
    // Direction changes the points drawn, so every path is rebuilt rather than only repainted.
    rebuildWaveforms();
}

void SampleView::setCursorPosition1 (float position)
{
    placeCursor (0, position);
    setRegionEdge (&SampleWaveform::regionStart, position);
}

void SampleView::setCursorPosition2 (float position)
{
    placeCursor (1, position);
    setRegionEdge (&SampleWaveform::regionEnd, position);
}

void SampleView::setCursorPosition3 (float position)
{
    // Cursor 3 only moves on screen; no waveform region edge follows it.
    placeCursor (2, position);
}

void SampleView::showZoomMarker (bool shown)
{
    window.controlView.zoomMarkerShown = shown;
    window.controlView.repaint();
}

void SampleView::zoomGestureStarted() { showZoomMarker (true); }

void SampleView::zoomGestureEnded() { showZoomMarker (false); }

void SampleView::visibleRangeChanged (float start, float end, float anchor)
{
    for (auto& waveform : window.waveforms)
    {
        waveform->visibleStart = start;
        waveform->visibleEnd = end;
    }
    // Rebuilt after the range is stored, so the paths use the new bounds.
    rebuildWaveforms();
    window.controlView.zoomMarkerPosition = anchor;
    window.controlView.repaint();
}

bool SampleView::hasAudioFileExtension (const juce::File& file) const
{
    const auto extension = file.getFileExtension();
    // An empty extension is refused before the lookup, so a file without one never matches.
    return extension.isNotEmpty() && formatManager.findFormatForFileExtension (extension) != nullptr;
}

std::unique_ptr<juce::AudioFormatReader> SampleView::openReader (const juce::File& file)
{
    // Only a regular file: a pipe or device named like a sound would block or never end.
    if (! hasAudioFileExtension (file) || ! RegularFile::exists (file))
        return {};
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    // A reader the manager could not create, or one whose header overstates the file, is dropped,
    // and the unique_ptr frees it.
    if (reader == nullptr || ! holdsWhatItPromises (*reader, file))
        return {};
    return reader;
}

bool SampleView::loadFile (const juce::File& file)
{
    if (loader == nullptr)
        return false;
    auto reader = openReader (file);
    // canLoad sees the reader before ownership moves; on refusal the reader is destroyed when it
    // goes out of scope.
    if (reader == nullptr || ! loader->canLoad (*reader))
        return false;
    loader->load (std::move (reader));
    return true;
}

bool SampleView::isInterestedInFileDrag (const juce::StringArray& files)
{
    const auto file = firstFile (files);
    // Refuses every drag while no loader is set, so JUCE sends no enter events and no highlight
    // appears.
    return loader != nullptr && file && hasAudioFileExtension (*file);
}

void SampleView::setHighlight (bool on)
{
    dragHighlight = on;
    repaint();
}

void SampleView::fileDragEnter (const juce::StringArray&, int, int) { setHighlight (true); }

void SampleView::fileDragExit (const juce::StringArray&) { setHighlight (false); }

void SampleView::filesDropped (const juce::StringArray& files, int, int)
{
    // Whether the loader took the sound or not, the highlight goes off.
    if (const auto file = firstFile (files))
        loadFile (*file);
    setHighlight (false);
}

void SampleView::paint (juce::Graphics& g)
{
    if (dragHighlight)
        g.fillAll (juce::Colour (0xffeee2df).withAlpha (static_cast<juce::uint8> (0x0d)));
}

juce::String getAudioFileWildcard (const juce::AudioFormatManager& formats)
{
    juce::StringArray patterns;
    // Goes through the formats in the manager's order, adding one pattern per extension; JUCE's
    // extensions carry their dot, so "*" plus ".wav" gives "*.wav".
    for (auto* format : formats)
        for (const auto& extension : format->getFileExtensions())
            patterns.add ("*" + extension);
    // A manager with no formats gives an empty string.
    return patterns.joinIntoString (",");
}

juce::String getAudioFileWildcard (const SampleView& view)
{
    return getAudioFileWildcard (view.getFormatManager());
}
