/*
 * Decides which addresses count as web pages. On the desktop it starts xdg-open as a child process
 * for each such address and keeps those processes until they finish.
 */
#include "gui/editor/browser/WebPageOpener.h"

#include <algorithm>

bool WebPageOpener::isWebAddress (const juce::URL& address)
{
    const auto text = address.toString (true);
    return (text.startsWithIgnoreCase ("https://") || text.startsWithIgnoreCase ("http://"))
           && address.getDomain().isNotEmpty();
}

void DesktopWebPageOpener::open (const juce::URL& address)
{
    if (! isWebAddress (address))
        return;

    // Finished openers are dropped before each new launch.
    std::erase_if (launched, [] (const auto& process) { return ! process->isRunning(); });

    auto process = std::make_unique<juce::ChildProcess>();
    // No output is read; the opener's own output goes nowhere.
    if (process->start (juce::StringArray { "xdg-open", address.toString (true) }, 0))
        launched.push_back (std::move (process));
}

DesktopWebPageOpener& DesktopWebPageOpener::shared()
{
    static DesktopWebPageOpener opener;
    return opener;
}
