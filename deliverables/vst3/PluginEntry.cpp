#include "plugin/IlvexProcessor.h"

// The plug-in format layers create the instrument through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new IlvexProcessor();
}
