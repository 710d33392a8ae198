// A file made whole under a name that nothing else has: written to a hidden
// temporary file beside it first, then linked to its name only if that
// name is still free, so that no file is ever overwritten and none is left
// half written.
#pragma once

#include <string>
#include <string_view>

// Makes `host_path` with the bytes and syncs it and its folder. 0, or the
// errno of the failure (EEXIST when the name is taken); nothing is left
// behind on a failure.
int WriteNewFile(const std::string& host_path, std::string_view bytes);
