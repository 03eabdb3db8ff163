#include "Platform/Pasteboard.h"

namespace {

// Reads through the pasteboard's own calls, on the calling thread.
class DirectReader final : public PasteboardReader {
public:
    explicit DirectReader(Pasteboard& pasteboard) : pasteboard_(pasteboard), stamp_(pasteboard.offerStamp()) {}

    std::vector<std::string> types() override { return pasteboard_.types(); }
    std::optional<std::int64_t> itemCount() override { return pasteboard_.itemCount(); }
    std::optional<std::vector<std::uint8_t>> data(std::string_view type, std::size_t maxBytes) override {
        auto bytes = pasteboard_.data(type);
        if (!bytes && moved()) lost_ = true;
        if (bytes && bytes->size() > maxBytes) return std::nullopt;
        return bytes;
    }
    PasteboardSnapshot snapshot(const std::function<std::size_t(std::string_view format)>& maxBytes) override {
        PasteboardSnapshot all = pasteboard_.snapshot();
        // Which of its formats came to nothing is not told.
        if (moved()) lost_ = true;
        PasteboardSnapshot out;
        for (auto& [format, bytes] : all.formats)
            if (bytes.size() <= maxBytes(format)) out.formats.emplace_back(std::move(format), std::move(bytes));
        return out;
    }
    PasteboardContents contents(const Limits& limits) override {
        PasteboardContents out = pasteboard_.contents();
        if (moved()) lost_ = true;
        if (out.text && out.text->size() > limits.text) out.text.reset();
        if (out.png && out.png->size() > limits.png) out.png.reset();
        return out;
    }
    std::optional<std::vector<std::uint8_t>> pngFromTIFF(const std::vector<std::uint8_t>& tiff) override {
        return pasteboard_.pngFromTIFF(tiff);
    }
    bool lostToChange() override { return lost_; }

private:
    bool moved() { return pasteboard_.offerStamp() != stamp_; }

    Pasteboard& pasteboard_;
    std::uint64_t stamp_;
    bool lost_ = false;
};

}  // namespace

Cancellable Pasteboard::read(std::function<void(PasteboardReader&)> work, std::function<void()> done) {
    DirectReader reader(*this);
    if (work) work(reader);
    if (done) done();
    return {};
}
