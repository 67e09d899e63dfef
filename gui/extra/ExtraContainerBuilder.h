#pragma once

#include "gui/toolkit/ContainerBuilder.h"

// The container factory with the further control families: the types the toolkit's builder
// leaves out are built here, every other type by the toolkit's builder. A description that
// lacks what its type needs gives no container; nothing ever escapes into the host.
class ExtraContainerBuilder : public ContainerBuilder
{
public:
    UIContainer* createContainer (ParameterBase* parameter, std::string label, unsigned type,
                                  std::vector<ParameterBase*> extras, std::vector<std::string> strings,
                                  std::vector<float> values) override;
};
