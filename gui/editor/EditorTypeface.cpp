/*
 * Makes the font once, on first call, then returns copies.
 */
#include "gui/editor/EditorTypeface.h"

#include "gui/toolkit/UIScale.h"

juce::Font loadEditorTypeface()
{
    static const juce::Font font (getEmbeddedTypeface());
    return font;
}
