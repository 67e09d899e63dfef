#pragma once

#include "gui/editor/design/LayoutRules.h"
#include "gui/editor/design/SectionLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class UIContainer;
class OnOffContainer;

// A titled, tinted panel that places the containers of its parameters in weighted columns.
// The containers belong to the editor; the section only positions and colours them. An item
// whose container the section was never given is left out, never looked up.
class Section : public juce::Component
{
public:
    explicit Section (SectionDescription description);
    ~Section() override;

    // Every id the section shows, in layout order (alternates after their item).
    std::vector<int> getParameterIds() const;

    // Takes the container of one of its ids: the title switch, the title LED, or an item's.
    void addContainer (int id, UIContainer* container);
    // Gives every container the section colour and hides the alternates until a switch rule
    // shows one. Called once, after every container is placed.
    void applyColours();

    void resized() override;
    void paint (juce::Graphics&) override;

    const SectionDescription description;
    // A rule of the section itself, applied by the editor before the design's rules.
    std::unique_ptr<DimRule> dimRule;
    juce::Label titleLabel;
    juce::Rectangle<int> contentArea;
    float titleHeight = 0.0f;
    std::map<int, UIContainer*> containers; // not owned
    OnOffContainer* titleSwitch = nullptr;
    bool switchInTitle = false;
    UIContainer* titleLed = nullptr;

private:
    void updateTitleLabel();
    void layoutTitle();
    void layoutColumns();
    UIContainer* findContainer (int id) const noexcept;
};
