/*
 * Records each variable's previous value, or that it was unset, before overwriting it, and
 * restores or unsets them all on destruction.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    void set (const char* name, const juce::String& value)
    {
        const char* old = std::getenv (name);
        saved.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
        ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        // Restoring the newest entry first means a name set twice ends with its original value.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        {
            if (it->second.has_value())
                ::setenv (it->first, it->second->c_str(), 1);
            else
                ::unsetenv (it->first);
        }
    }

private:
    // Names are held as pointers, so they must outlive this object.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};
