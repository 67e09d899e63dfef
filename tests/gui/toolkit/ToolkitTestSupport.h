#pragma once

#include "gui/toolkit/UIScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The UI scale as an editor of a given height sets it (header, page selector and keyboard
// shown), restored to what it was when the test ends.
class ScopedEditorScale
{
public:
    explicit ScopedEditorScale (float editorHeight, float currentHeight = -1.0f)
        : saved (UIScale::Values::capture())
    {
        const float u = editorHeight / 360.0f;
        UIScale::Values values;
        values.initialHeight = editorHeight;
        values.currentHeight = currentHeight > 0.0f ? currentHeight : editorHeight;
        values.lineUnit = 1.5f * u;
        values.fontUnit = 20.0f * u;
        values.marginUnit = 2.2f * u;
        values.headerHeight = 35.0f * u;
        values.pageSelectorHeight = 25.0f * u;
        values.keyboardHeight = 50.0f * u;
        values.contentFraction = (editorHeight - values.headerHeight - values.pageSelectorHeight - values.keyboardHeight) / editorHeight;
        values.apply();
    }

    ~ScopedEditorScale() { saved.apply(); }

private:
    UIScale::Values saved;
};

// The start, line and close points of a path, flattened for comparison (curves give their end point).
struct PathElement
{
    enum Kind { start, line, curve, close } kind;
    juce::Point<float> point;
};

inline std::vector<PathElement> elementsOf (const juce::Path& path)
{
    std::vector<PathElement> elements;
    juce::Path::Iterator it (path);
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: elements.push_back ({ PathElement::start, { it.x1, it.y1 } }); break;
            case juce::Path::Iterator::lineTo: elements.push_back ({ PathElement::line, { it.x1, it.y1 } }); break;
            case juce::Path::Iterator::quadraticTo: elements.push_back ({ PathElement::curve, { it.x2, it.y2 } }); break;
            case juce::Path::Iterator::cubicTo: elements.push_back ({ PathElement::curve, { it.x3, it.y3 } }); break;
            case juce::Path::Iterator::closePath: elements.push_back ({ PathElement::close, {} }); break;
        }
    }
    return elements;
}

inline int subPathCount (const juce::Path& path)
{
    int count = 0;
    for (const auto& element : elementsOf (path))
        count += element.kind == PathElement::start ? 1 : 0;
    return count;
}
