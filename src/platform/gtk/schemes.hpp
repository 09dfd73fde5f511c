#pragma once

#include "framework/assets.hpp"
#include "framework/scope.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace qj::gtk {

// app://localhost/<path>: the embedded files; anything else is a 404 that
// never reads the disk.
void register_app_scheme(WebKitWebContext* context, EmbeddedAssets const& assets, std::string const& index_policy,
                         FileAccessScope const& scope);
// asset://localhost/<percent-encoded absolute path>: local files inside the file-access scope, with ranges.
void register_asset_scheme(WebKitWebContext* context, FileAccessScope const& scope);

}
