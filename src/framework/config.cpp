/*
 * Joins the configured directives in their given order, separated by "; ", and appends the hashes
 * to script-src, so a result reads "default-src 'self'; script-src 'self' hash1 hash2".
 */
#include "framework/config.hpp"

namespace qj {

std::string content_security_policy_text(BuiltInConfig const& config, std::vector<std::string> const& script_hashes)
{
    std::string text;
    for (auto const& [directive, sources] : config.content_security_policy) {
        if (!text.empty())
            text += "; ";
        text += directive + " " + sources;
        if (directive == "script-src")
            for (auto const& hash : script_hashes)
                text += " " + hash;
    }
    return text;
}

}
