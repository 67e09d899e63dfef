#pragma once

#include "gui/toolkit/DisplayValueReader.h"

#include <vector>

// The last-seen copy of the values the engine publishes for one display parameter. It reads
// through the kernel's bounds-checked readers (DisplayValueReader), never keeps a pointer into
// engine memory and never writes there: a view that lets a value fall back by itself changes
// its own copy. Unbound (no kernel, no descriptor, nothing published) it reads zeros.
class PublishedValues
{
public:
    // Message thread. Binds to the descriptor's published values and sizes the copy (zeros).
    void bind (juce::AudioProcessorValueTreeState&, const ParameterBase*, int count = 1);
    bool isBound() const noexcept { return reader.isBound(); }

    // Reads every value; true when any differs from the copy, which then holds them.
    bool pull();
    // The value published now at index i, without touching the copy (0 out of range).
    float readLive (int index = 0) const noexcept;

    int size() const noexcept { return (int) copy.size(); }
    // The copy's value at i; 0 out of range.
    float operator[] (int index) const noexcept;
    bool flag() const noexcept { return reader.flag(); }

private:
    DisplayValueReader reader;
    std::vector<float> copy;
};
