#include "Platform/Linux/Modules/GioApplicationRegistry.h"

#include "IslandCore/Foundation/UnicodeText.h"
#include "Platform/Linux/Modules/GioSessionBus.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>
#include <string>

namespace {

struct GFree {
    void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree>;

template <typename T>
struct GUnref {
    void operator()(T* p) const { g_object_unref(p); }
};

// The content type of a file: from its contents and name, without following GIO's slow paths.
GText contentType(const std::filesystem::path& file) {
    std::unique_ptr<GFile, GUnref<GFile>> handle(g_file_new_for_path(file.c_str()));
    std::unique_ptr<GFileInfo, GUnref<GFileInfo>> info(g_file_query_info(
        handle.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) return {};
    const char* type = g_file_info_get_content_type(info.get());
    return GText(type ? g_strdup(type) : nullptr);
}

// The type every file is: their shared type, or a type all of them inherit from.
GText common(const std::vector<std::filesystem::path>& files) {
    GText shared;
    for (const auto& file : files) {
        GText type = contentType(file);
        if (!type) return {};
        if (!shared) {
            shared = std::move(type);
        } else if (g_content_type_is_a(type.get(), shared.get())) {
            // keeps the broader one
        } else if (g_content_type_is_a(shared.get(), type.get())) {
            shared = std::move(type);
        } else {
            return GText(g_strdup("application/octet-stream"));
        }
    }
    return shared;
}

}  // namespace

std::vector<DesktopEntry> GioApplicationRegistry::applicationsFor(const std::vector<std::filesystem::path>& files) {
    std::vector<DesktopEntry> out;
    if (files.empty() || GioSessionBus::takeShared(GioSessionBus::kShortWait) == GioSessionBus::Answer::noAnswer)
        return out;
    GText type = common(files);
    if (!type) return out;
    GList* all = g_app_info_get_all_for_type(type.get());
    for (GList* it = all; it; it = it->next) {
        auto* info = G_APP_INFO(it->data);
        DesktopEntry entry;
        if (const char* id = g_app_info_get_id(info)) {
            entry.id = id;
            if (entry.id.ends_with(".desktop")) entry.id.resize(entry.id.size() - 8);
        }
        if (const char* name = g_app_info_get_name(info)) entry.name = name;
        if (G_IS_DESKTOP_APP_INFO(info)) {
            auto* desktop = G_DESKTOP_APP_INFO(info);
            if (const char* path = g_desktop_app_info_get_filename(desktop)) entry.path = path;
            // Icon= as the entry writes it: a theme name or an absolute path.
            if (GText icon{g_desktop_app_info_get_string(desktop, "Icon")})
                entry.icon = UnicodeText::validUTF8(icon.get());
        }
        if (!entry.id.empty()) out.push_back(std::move(entry));
    }
    g_list_free_full(all, g_object_unref);
    return out;
}

bool GioApplicationRegistry::open(const DesktopEntry& application, const std::vector<std::filesystem::path>& files) {
    if (GioSessionBus::takeShared(GioSessionBus::kShortWait) == GioSessionBus::Answer::noAnswer) return false;
    const std::string id = application.id + ".desktop";
    std::unique_ptr<GDesktopAppInfo, GUnref<GDesktopAppInfo>> info(g_desktop_app_info_new(id.c_str()));
    if (!info) return false;
    GList* list = nullptr;
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        list = g_list_prepend(list, g_file_new_for_path(it->c_str()));
    const gboolean launched = g_app_info_launch(G_APP_INFO(info.get()), list, nullptr, nullptr);
    g_list_free_full(list, g_object_unref);
    return launched;
}
