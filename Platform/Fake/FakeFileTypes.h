#pragma once

// A type database that knows a handful of extensions (lower-case):
// png, jpg, jpeg, tiff, gif, heic → image/…; pdf; txt, md → text/…; mov, mp4;
// m4a, mp3; zip. Tests may add more.

#include "Platform/FileTypes.h"

#include "IslandCore/Foundation/PathSupport.h"

#include <map>
#include <string>

class FakeFileTypes final : public FileTypes {
public:
    std::optional<std::string> typeForFileName(std::string_view name) const override {
        std::string extension = PathSupport::pathExtension(name);
        for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto it = types.find(extension);
        if (it == types.end()) return std::nullopt;
        return it->second;
    }
    bool inherits(std::string_view type, std::string_view ancestor) const override {
        if (type == ancestor) return true;
        return ancestor == "text/plain" && type.starts_with("text/");
    }

    std::map<std::string, std::string> types{
        {"png", "image/png"},    {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},     {"tiff", "image/tiff"},
        {"gif", "image/gif"},    {"heic", "image/heic"},     {"pdf", "application/pdf"}, {"txt", "text/plain"},
        {"md", "text/markdown"}, {"mov", "video/quicktime"}, {"mp4", "video/mp4"},       {"m4a", "audio/mp4"},
        {"mp3", "audio/mpeg"},   {"zip", "application/zip"},
    };
};
