#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qj {

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    double width = 0;
    double height = 0;
    double min_width = 0;
    double min_height = 0;
    bool center = true;
    bool drag_drop_enabled = false;
};

struct PermissionSet {
    std::vector<std::string> windows;                              // label patterns, "*" = any run
    std::map<std::string, std::vector<std::string>> operations;    // module -> operation names
};

struct UpdaterConfig {
    std::string feed_url;     // https://<host>/desktop/latest.json
    std::string public_key;   // minisign public key, Base64
};

// Everything the framework needs to build the application, fixed at build time.
struct BuiltInConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string package_name;
    std::string package_description;
    std::string company;
    std::string default_server;   // the web service used before anyone signs in elsewhere
    WindowConfig main_window;
    std::vector<std::pair<std::string, std::string>> content_security_policy;   // directive, sources
    std::vector<std::string> asset_protocol_scope;
    PermissionSet permissions;
    UpdaterConfig updater;
    std::string extra_root_ca_pem;   // test builds only: a root trusted beside the built-in ones
};

// Generated from config/ at build time.
BuiltInConfig build_context();

// The policy text for a page, with the page's script hashes added to script-src.
std::string content_security_policy_text(BuiltInConfig const& config, std::vector<std::string> const& script_hashes);

}
