// The custom scheme that serves the built-in files to the web view.
#pragma once

#include <span>
#include <string_view>

#include "host/builtin_file_table.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace quillory::host {

inline constexpr std::string_view kBuiltinScheme = "quillory";
// The origin of the built-in pages; the only origin whose calls the bridge accepts.
inline constexpr std::string_view kBuiltinOrigin = "quillory://localhost";

// True when `uri` is a page or resource of the built-in origin.
bool is_builtin_uri(std::string_view uri);

// Registers the scheme on `context`; every answer carries the content-security policy. `files` must
// outlive the context.
void register_builtin_scheme(WebKitWebContext* context, std::span<const BuiltinFile> files);

}  // namespace quillory::host
