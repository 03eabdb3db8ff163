#pragma once

// A clipboard that holds whatever the test puts on it, counts changes like a
// real one and records writes. `set` stands for another application's copy:
// it raises the change count too.

#include "Platform/Pasteboard.h"

#include <algorithm>
#include <vector>

class FakePasteboard final : public Pasteboard {
public:
    PasteboardContents contents() const override { return contents_; }
    std::int64_t write(const PasteboardContents& contents) override {
        contents_ = contents;
        extraTypes_.clear();
        extraData_.clear();
        writes.push_back(contents);
        return ++changeCount_;
    }

    std::int64_t changeCount() const override { return changeCount_; }
    std::optional<std::int64_t> itemCount() const override {
        if (itemListUnreadable) return std::nullopt;
        return contents_.isEmpty() && extraTypes_.empty() ? 0 : 1;
    }
    std::vector<std::string> types() const override {
        std::vector<std::string> out;
        if (contents_.text) out.push_back(PasteboardType::string);
        if (!contents_.filePaths().empty()) out.push_back(PasteboardType::fileURL);
        if (contents_.png) out.push_back(PasteboardType::png);
        if (tiff_) out.push_back(PasteboardType::tiff);
        for (const auto& type : extraTypes_)
            if (std::find(out.begin(), out.end(), type) == out.end()) out.push_back(type);
        return out;
    }
    std::optional<std::vector<std::uint8_t>> data(std::string_view type) const override {
        if (type == PasteboardType::png) return contents_.png;
        if (type == PasteboardType::tiff) return tiff_;
        if (type == PasteboardType::string && contents_.text)
            return std::vector<std::uint8_t>(contents_.text->begin(), contents_.text->end());
        for (const auto& [name, bytes] : extraData_)
            if (name == type) return bytes;
        return std::nullopt;
    }
    std::int64_t clear() override {
        contents_ = {};
        tiff_.reset();
        extraTypes_.clear();
        extraData_.clear();
        ++clears;
        return ++changeCount_;
    }
    PasteboardSnapshot snapshot() const override {
        PasteboardSnapshot out;
        for (const auto& type : types())
            if (auto bytes = data(type)) out.formats.emplace_back(type, *bytes);
        return out;
    }
    std::int64_t restore(const PasteboardSnapshot& snapshot) override {
        contents_ = {};
        tiff_.reset();
        extraTypes_.clear();
        extraData_.clear();
        for (const auto& [type, bytes] : snapshot.formats) {
            if (type == PasteboardType::string)
                contents_.text = std::string(bytes.begin(), bytes.end());
            else if (type == PasteboardType::png)
                contents_.png = bytes;
            else if (type == PasteboardType::tiff)
                tiff_ = bytes;
            else {
                extraTypes_.push_back(type);
                extraData_.emplace_back(type, bytes);
            }
        }
        restores.push_back(snapshot);
        return ++changeCount_;
    }
    std::optional<std::vector<std::uint8_t>> pngFromTIFF(const std::vector<std::uint8_t>& tiff) const override {
        // The fake's "TIFF" is "TIFF:" followed by the PNG bytes it converts to.
        const std::string prefix = "TIFF:";
        if (tiff.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), tiff.begin())) return std::nullopt;
        return std::vector<std::uint8_t>(tiff.begin() + static_cast<std::ptrdiff_t>(prefix.size()), tiff.end());
    }

    // Another application's copy: new contents, extra types (markers), optional TIFF data.
    void set(PasteboardContents contents, std::vector<std::string> extraTypes = {},
             std::optional<std::vector<std::uint8_t>> tiff = std::nullopt) {
        contents_ = std::move(contents);
        extraTypes_ = std::move(extraTypes);
        extraData_.clear();
        for (const auto& type : extraTypes_) extraData_.emplace_back(type, std::vector<std::uint8_t>{'1'});
        tiff_ = std::move(tiff);
        ++changeCount_;
    }

    std::vector<PasteboardContents> writes;
    std::vector<PasteboardSnapshot> restores;
    int clears = 0;
    bool itemListUnreadable = false;

private:
    PasteboardContents contents_;
    std::optional<std::vector<std::uint8_t>> tiff_;
    std::vector<std::string> extraTypes_;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extraData_;
    std::int64_t changeCount_ = 0;
};
