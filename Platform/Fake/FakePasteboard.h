#pragma once

// A clipboard that holds whatever the test puts on it, counts changes like a
// real one and records writes and reads. `set` stands for another
// application's copy: it raises the change count and the offer stamp too, and
// with `announceOn` set it announces the change there, as X11 does. Like the
// X11 clipboard, data() answers only while the offer types() listed last
// stands (before any types() call, the offer of the moment). read() runs its
// work and `done` at once; with holdReads, only when the test calls
// finishReads(), as a backend that reads on a thread of its own would.

#include "Platform/MainQueue.h"
#include "Platform/Pasteboard.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class FakePasteboard final : public Pasteboard {
public:
    PasteboardContents contents() const override { return contents_; }
    std::int64_t write(const PasteboardContents& contents) override {
        contents_ = contents;
        extraTypes_.clear();
        extraData_.clear();
        writes.push_back(contents);
        ++offers_;
        return ++changeCount_;
    }

    std::int64_t changeCount() const override { return changeCount_; }
    std::optional<std::int64_t> itemCount() const override {
        if (itemListUnreadable) return std::nullopt;
        return contents_.isEmpty() && extraTypes_.empty() ? 0 : 1;
    }
    std::vector<std::string> types() const override {
        listed_ = offers_;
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
        reads.emplace_back(type);
        if (onRead) onRead(type);
        if (listed_ && *listed_ != offers_) return std::nullopt;
        if (type == PasteboardType::fileURL) {
            std::string list;
            for (const auto& url : contents_.urls)
                if (url.filePath()) list += url.absoluteString() + "\r\n";
            if (list.empty()) return std::nullopt;
            return std::vector<std::uint8_t>(list.begin(), list.end());
        }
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
        ++offers_;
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
        ++offers_;
        return ++changeCount_;
    }
    std::optional<std::vector<std::uint8_t>> pngFromTIFF(const std::vector<std::uint8_t>& tiff) const override {
        // The fake's "TIFF" is "TIFF:" followed by the PNG bytes it converts to.
        const std::string prefix = "TIFF:";
        if (tiff.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), tiff.begin())) return std::nullopt;
        return std::vector<std::uint8_t>(tiff.begin() + static_cast<std::ptrdiff_t>(prefix.size()), tiff.end());
    }

    Cancellable watchChanges(std::function<void()> changed) override {
        if (!announceOn) return {};
        const int id = ++lastWatcher_;
        watchers_->emplace(id, std::move(changed));
        return Cancellable([weak = std::weak_ptr<Watchers>(watchers_), id] {
            if (auto watchers = weak.lock()) watchers->erase(id);
        });
    }
    std::uint64_t offerStamp() override { return offers_; }

    Cancellable read(std::function<void(PasteboardReader&)> work, std::function<void()> done) override {
        if (!holdReads)
            return Pasteboard::read(std::move(work), [this, done = std::move(done)] {
                if (afterRead) afterRead();
                if (done) done();
            });
        auto cancelled = std::make_shared<bool>(false);
        heldReads_.push_back([this, work = std::move(work), done = std::move(done), cancelled] {
            Pasteboard::read(work, [this, &done, cancelled] {
                if (afterRead) afterRead();
                if (!*cancelled && done) done();
            });
        });
        return Cancellable([cancelled] { *cancelled = true; });
    }
    // Runs the reads held so far, in order; those they start wait for the next call.
    void finishReads() {
        auto held = std::exchange(heldReads_, {});
        for (auto& read : held) read();
    }
    std::size_t heldReads() const { return heldReads_.size(); }

    // Another application's copy: new contents, extra types (markers), optional TIFF data.
    void set(PasteboardContents contents, std::vector<std::string> extraTypes = {},
             std::optional<std::vector<std::uint8_t>> tiff = std::nullopt) {
        contents_ = std::move(contents);
        extraTypes_ = std::move(extraTypes);
        extraData_.clear();
        for (const auto& type : extraTypes_) extraData_.emplace_back(type, std::vector<std::uint8_t>{'1'});
        tiff_ = std::move(tiff);
        ++changeCount_;
        ++offers_;
        if (announceOn)
            announceOn->post([weak = std::weak_ptr<Watchers>(watchers_)] {
                auto watchers = weak.lock();
                if (!watchers) return;
                const auto now = *watchers;
                for (const auto& [id, changed] : now) changed();
            });
    }

    std::vector<PasteboardContents> writes;
    std::vector<PasteboardSnapshot> restores;
    int clears = 0;
    bool itemListUnreadable = false;
    // Every data() call's type, in order.
    mutable std::vector<std::string> reads;
    // Runs in each data() call before it answers: another copy may come meanwhile.
    std::function<void(std::string_view type)> onRead;
    // Runs between a read's work and its `done` (what the main queue does
    // while a backend's reading thread hands the result over); it may cancel
    // a held read, whose `done` then never runs.
    std::function<void()> afterRead;
    // Where changes of other applications are announced; none: they must be polled.
    MainQueue* announceOn = nullptr;
    // read() waits for finishReads().
    bool holdReads = false;

private:
    PasteboardContents contents_;
    std::optional<std::vector<std::uint8_t>> tiff_;
    std::vector<std::string> extraTypes_;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extraData_;
    std::int64_t changeCount_ = 0;
    std::uint64_t offers_ = 0;
    mutable std::optional<std::uint64_t> listed_;
    using Watchers = std::map<int, std::function<void()>>;
    std::shared_ptr<Watchers> watchers_ = std::make_shared<Watchers>();
    int lastWatcher_ = 0;
    std::vector<std::function<void()>> heldReads_;
};
