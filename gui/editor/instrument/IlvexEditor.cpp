/*
 * Builds the instrument's editor on the generic one; once the base constructor has built every
 * container, it applies the container set-up, creates the live displays and gives the algorithm
 * menu its pictures. Each timer tick runs the generic tick first, then the live displays.
 */
#include "gui/editor/instrument/IlvexEditor.h"

#include "engine/blocks/FmAlgorithm.h"
#include "engine/core/FmParameterIds.h"
#include "gui/editor/EditorTypeface.h"
#include "gui/editor/algorithms/AlgorithmImage.h"
#include "gui/editor/design/IlvexDesign.h"
#include "gui/toolkit/DropdownListContainer.h"

IlvexEditor::IlvexEditor (InstrumentProcessor& instrument, std::unique_ptr<ContainerBuilder> builder)
    : InstrumentEditor (instrument, std::make_unique<IlvexDesign>(), std::move (builder))
{
    loadEditorTypeface();
    // The lookup reads the base editor's container map, which is filled by the time the
    // constructor body runs.
    const IlvexContainerSetUp::ContainerLookup find = [this] (int id) { return getContainer (id); };
    IlvexContainerSetUp::apply (find);
    liveDisplays = std::make_unique<IlvexLiveDisplays> (instrument, find);
    if (auto* algorithms = dynamic_cast<DropdownListContainer*> (getContainer (FmParameterId::Algorithm)))
        algorithms->setItemImages (algorithmPictures());
}

IlvexEditor::~IlvexEditor()
{
    // The base destructor calls stopListening again; its guard makes that second call do nothing.
    stopListening();
}

void IlvexEditor::timerCallback()
{
    InstrumentEditor::timerCallback();
    liveDisplays->update();
}

juce::Array<juce::Image> IlvexEditor::algorithmPictures()
{
    juce::Array<juce::Image> pictures;
    for (std::size_t i = 0; i < fmAlgorithms.size(); ++i)
        pictures.add (renderAlgorithmImage ((int) i, fmAlgorithms[i]));
    return pictures;
}
