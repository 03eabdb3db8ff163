#include "IslandCore/API/APISettingsSupport.h"

namespace APISettingsSupport {

std::string address(uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/v1"; }

std::string tryCommand(std::string_view discoveryFile) {
    std::string quoted = "'";
    for (char c : discoveryFile) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    return R"(curl -s "http://127.0.0.1:$(sed -n 's/.*"port": *\([0-9]*\).*/\1/p' )" + quoted + R"()/v1")";
}

}  // namespace APISettingsSupport
