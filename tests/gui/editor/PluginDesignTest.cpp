/*
 * Checks how the editor's design layer describes controls and builds itself. ControlDescriptionMap
 * returns a default description for ids it lacks without adding them, and keeps the first pair
 * given for an id. getLinkedDescriptors resolves ids against an FmParameterList. IlvexDesign
 * reports fixed size, scale limits, frame rate and preset categories. Its build step creates the
 * header and refills controlDescriptions from createControlDescriptions on every call, so edits
 * made between builds do not survive.
 */
#include "gui/editor/design/IlvexDesign.h"
#include "gui/editor/design/LinkedParameters.h"
#include "gui/editor/header/PluginHeader.h"

#include "engine/core/FmParameterIds.h"
#include "engine/parameters/FmParameterList.h"

#include <gtest/gtest.h>

TEST (ControlDescriptionMap, AnIdWithoutEntryReadsAsTheDefaultWithoutInserting)
{
    // The map holds only id 3. Asking for 4 yields a default entry: containerType -1, no custom
    // container, opaque black, empty fields and no separators. The size check after it shows that
    // get did not insert anything.
    const ControlDescriptionMap map ({ { 3, ControlDescription ("A", 2, {}, false, {}, {}, {}) } });
    const auto& missing = map.get (4);
    EXPECT_EQ (missing.containerType, -1);
    EXPECT_EQ (missing.customContainer, nullptr);
    EXPECT_TRUE (missing.label.empty() && missing.linkedParameterIds.empty() && missing.optionNames.empty()
                 && missing.values.empty());
    EXPECT_EQ (missing.separators, (std::array<bool, 2> { false, false }));
    EXPECT_EQ (missing.colour, juce::Colour (0xff000000));
    EXPECT_FALSE (missing.producesContainer());
    EXPECT_EQ (map.size(), 1u);
    // A negative id also falls back to the same default.
    EXPECT_EQ (map.get (-1).containerType, -1);
}

TEST (ControlDescriptionMap, FirstPairForAnIdWinsAndInsertionKeepsTheDefault)
{
    // Two pairs share id 3; only the first is kept, so the label is "first" and the size is 1.
    ControlDescriptionMap map ({ { 3, ControlDescription ("first", 2, {}, false, {}, {}, {}) },
                                 { 3, ControlDescription ("second", 4, {}, false, {}, {}, {}) } });
    EXPECT_EQ (map.get (3).label, "first");
    EXPECT_EQ (map.size(), 1u);

    // getOrInsert creates the entry for 9 and returns a reference, so the colour set through it
    // persists. The entry's other fields keep their defaults, such as containerType -1.
    map.getOrInsert (9).colour = juce::Colour (0xff123456);
    EXPECT_TRUE (map.contains (9));
    EXPECT_EQ (map.get (9).colour, juce::Colour (0xff123456));
    EXPECT_EQ (map.get (9).containerType, -1);
}

TEST (ControlDescription, ACustomContainerProducesAContainerWithoutAType)
{
    ControlDescription description;
    // producesContainer is true once customContainer is non-null, even though containerType stays
    // -1. The pointer is only compared here and never dereferenced.
    description.customContainer = reinterpret_cast<UIContainer*> (0x10);
    EXPECT_TRUE (description.producesContainer());
    const ControlDescription copy = description;
    EXPECT_EQ (copy.customContainer, description.customContainer);
}

TEST (LinkedParameters, IdsOutsideTheListAreLeftOut)
{
    const FmParameterList parameters;
    // -1 and FmParameterId::count fall outside the list and are dropped. The two real ids come
    // back in the order given, named by their descriptors.
    const ControlDescription description ("", 24, { FmParameterId::FilterDecay, -1, FmParameterId::count, FmParameterId::FilterRelease },
                                          false, {}, {}, {});
    const auto linked = getLinkedDescriptors (description, parameters);
    ASSERT_EQ (linked.size(), 2u);
    EXPECT_EQ (linked[0]->name, "FilterDecay");
    EXPECT_EQ (linked[1]->name, "FilterRelease");
}

TEST (PluginDesign, ColourForNameIsDarkOnlyForNone)
{
    const IlvexDesign design;
    // Only the exact string "None" gets the dark colour. The loop shows the match is
    // case-sensitive and that the empty string gets the light colour.
    EXPECT_EQ (design.getColourForName ("None"), juce::Colour (0xff1d1d1d));
    for (const char* other : { "none", "NONE", "", "Pitch", "VibratoAmount" })
        EXPECT_EQ (design.getColourForName (other), juce::Colour (0xffeee2df)) << other;
}

TEST (IlvexDesign, SizeScaleLimitsRateCategoriesAndPackInfo)
{
    const IlvexDesign design;
    EXPECT_EQ (design.width, 1400);
    EXPECT_EQ (design.height, 590);
    EXPECT_EQ (design.minScale, 0.5f);
    EXPECT_EQ (design.maxScale, 1.2f);
    EXPECT_EQ (design.getFrameRate(), 60);
    EXPECT_TRUE (design.showsPackInfo());
    const std::vector<juce::String> categories { "Arpeggiator", "Bass", "Drum", "Experimental", "Fxs",
                                                 "Keys",        "Lead", "Mpe",  "Pads",         "Sequence" };
    EXPECT_EQ (design.getPresetCategories(), categories);
}

TEST (IlvexDesign, BuildMakesTheHeaderAndFillsTheDescriptionsAfreshEachTime)
{
    IlvexDesign design;
    // createControlDescriptions returns a fresh map and leaves design.controlDescriptions empty;
    // only build fills it.
    const auto described = design.createControlDescriptions().size();
    ASSERT_GT (described, 0u);
    EXPECT_EQ (design.controlDescriptions.size(), 0u);
    EXPECT_EQ (design.header, nullptr);
    design.build ("ilvex");
    EXPECT_EQ (design.controlDescriptions.size(), described);
    ASSERT_NE (design.header, nullptr);
    EXPECT_EQ (design.header->presetBrowser->categoryNames, design.getPresetCategories());
    EXPECT_TRUE (design.header->presetBrowser->showsPackInfo);

    // A colour set between builds is discarded. After the second build the size is unchanged and
    // Volume is back to the default opaque black, so build replaces the map rather than merging
    // into it.
    design.controlDescriptions.getOrInsert (FmParameterId::Volume).colour = juce::Colour (0xff54bd61);
    design.build ("ilvex");
    EXPECT_EQ (design.controlDescriptions.size(), described);
    EXPECT_EQ (design.controlDescriptions.get (FmParameterId::Volume).colour, juce::Colour (0xff000000));
}
