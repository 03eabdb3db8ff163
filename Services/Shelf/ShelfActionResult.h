#pragma once

// One thing a shelf action gives back: files it wrote into the shelf's
// folder (they become shelf items), a text (a text item, or a link item when
// it is a web link), a link (a link item), or a short localised message (the
// shelf's toast). A run may give several, handled in order.

#include "IslandCore/Foundation/URL.h"

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

struct ShelfActionResult {
    struct Files {
        std::vector<std::filesystem::path> urls;
        friend bool operator==(const Files&, const Files&) = default;
    };
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Link {
        URL url;
        friend bool operator==(const Link&, const Link&) = default;
    };
    struct Message {
        std::string text;
        friend bool operator==(const Message&, const Message&) = default;
    };

    std::variant<Files, Text, Link, Message> value;

    static ShelfActionResult files(std::vector<std::filesystem::path> urls) { return {Files{std::move(urls)}}; }
    static ShelfActionResult text(std::string text) { return {Text{std::move(text)}}; }
    static ShelfActionResult link(URL url) { return {Link{std::move(url)}}; }
    static ShelfActionResult message(std::string text) { return {Message{std::move(text)}}; }

    friend bool operator==(const ShelfActionResult&, const ShelfActionResult&) = default;
};
