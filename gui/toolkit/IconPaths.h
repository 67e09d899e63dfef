#pragma once

#include <juce_graphics/juce_graphics.h>

// The small vector icons of the header and the preset browser, built for a requested size.
// Every icon is laid out as if its box started at the origin: x and y are ignored. The path
// carries no colour or stroke; the caller strokes or fills it.
class IconPath
{
public:
    virtual ~IconPath() = default;
    virtual juce::Path createPath (float x, float y, float width, float height) = 0;
};

// The undo arrow (the redo arrow is this path mirrored).
class UndoPath : public IconPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};

// A die showing five: the randomise button.
class DicePath : public IconPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};

// An open box with an arrow leaving it: opens a web page.
class WebUrlPath : public IconPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};

// A folder outline: a preset pack.
class PresetPackPath : public IconPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};

// The favourite star, in the left height x height square of its box.
class StarPath : public IconPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};
