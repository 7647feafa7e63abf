#pragma once

#include <juce_core/juce_core.h>

// The site's "redirects" setting (tests/site/README.md): a 302 from exactly this target (path
// and query) to the location, in which "{http}" and "{https}" stand for the site's two servers.
inline juce::var redirectTo (const juce::String& target, const juce::String& location)
{
    auto* rule = new juce::DynamicObject();
    rule->setProperty ("status", 302);
    rule->setProperty ("location", location);
    auto* rules = new juce::DynamicObject();
    rules->setProperty (target, juce::var (rule));
    return juce::var (rules);
}
