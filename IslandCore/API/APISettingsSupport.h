#pragma once

// The texts of the API settings page that are computed, not translated.

#include <cstdint>
#include <string>
#include <string_view>

namespace APISettingsSupport {

// "http://127.0.0.1:<port>/v1".
std::string address(uint16_t port);

// The API's first request as a terminal command: curl asks GET /v1 at the port
// that `discoveryFile` (api.json) names. The path is single-quoted (a quote
// inside it written as '\''), so no character of it means anything to the shell.
std::string tryCommand(std::string_view discoveryFile);

}  // namespace APISettingsSupport
