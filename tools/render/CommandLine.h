#pragma once

#include "tools/render/RenderSettings.h"

// The renderer's command line, checked as far as it can be without touching files.
struct CommandLine
{
    RenderSettings settings;
    juce::String error;          // empty when the command line is usable
    bool helpRequested = false;
};

// `arguments` excludes the program name. Parameter identifiers and values are checked
// against `parameters`.
CommandLine parseCommandLine (const juce::StringArray& arguments, const ParameterList& parameters);

juce::String commandLineUsage();
