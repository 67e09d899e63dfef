#include "FmParameterList.h"

FmParameterList::FmParameterList()
    : ParameterList (parameterCount)
{
    addParameter (0, "Volume", -70.0f, 6.0f, 0.0f, ParameterKind::Decibels);
}
