#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// Opens a web page in the user's browser. Tests put a recorder in its place.
class WebPageOpener
{
public:
    virtual ~WebPageOpener() = default;
    virtual void open (const juce::URL& address) = 0;

    // Only http and https addresses are opened; anything else could name a file or a program.
    static bool isWebAddress (const juce::URL& address);
};

// Hands the address to the desktop's opener as one argument of its own, never through a shell,
// so no character of the address can change the command. A failure to start is ignored.
class DesktopWebPageOpener : public WebPageOpener
{
public:
    void open (const juce::URL& address) override;

    // The one the pack view uses unless it is given another.
    static DesktopWebPageOpener& shared();

private:
    // Kept until they end, so each finished opener is reaped.
    std::vector<std::unique_ptr<juce::ChildProcess>> launched;
};
