#pragma once

// PDF documents over scripted pages: a file is a PDF when pages were given
// for its path. A page has a text layer, or a rendered picture for text
// recognition. Written files hold one line per page ("<path>#<index>"), so
// merged and split outputs can be read back; a written file is itself a PDF
// of those pages. Writing can be made to fail; a cancelled merge or
// compression fails. Safe from any thread.

#include "Platform/PdfDocuments.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

class FakePdfDocuments final : public PdfDocuments {
public:
    struct Page {
        std::string text;
        std::optional<RasterImage> picture = std::nullopt;  // what rendering gives
        Size size{612, 792};  // in points
    };

    void setPages(const std::filesystem::path& path, std::vector<Page> pages) {
        std::lock_guard lock(state_->mutex);
        state_->documents[path] = std::move(pages);
    }
    void setWriteFails(bool fails) {
        std::lock_guard lock(state_->mutex);
        state_->writeFails = fails;
    }
    std::vector<double> renderScales() const {
        std::lock_guard lock(state_->mutex);
        return state_->renderScales;
    }

    std::unique_ptr<PdfDocument> open(const std::filesystem::path& path) override {
        std::lock_guard lock(state_->mutex);
        if (!state_->documents.contains(path)) return nullptr;
        return std::make_unique<Document>(state_, path);
    }

    bool merge(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& destination,
               const std::function<bool()>& cancelled) override {
        std::lock_guard lock(state_->mutex);
        if (state_->writeFails || (cancelled && cancelled())) return false;
        std::vector<Page> pages;
        for (const auto& source : sources) {
            auto found = state_->documents.find(source);
            if (found == state_->documents.end()) return false;
            pages.insert(pages.end(), found->second.begin(), found->second.end());
        }
        return state_->write(destination, pages);
    }

    bool compress(const std::filesystem::path& source, const std::filesystem::path& destination,
                  const std::function<bool()>& cancelled) override {
        std::lock_guard lock(state_->mutex);
        auto found = state_->documents.find(source);
        if (state_->writeFails || (cancelled && cancelled()) || found == state_->documents.end()) return false;
        return state_->write(destination, std::vector<Page>(found->second));
    }

private:
    struct State {
        std::mutex mutex;
        std::map<std::filesystem::path, std::vector<Page>> documents;
        bool writeFails = false;
        std::vector<double> renderScales;

        bool write(const std::filesystem::path& destination, std::vector<Page> pages) {
            std::ofstream out(destination, std::ios::trunc);
            for (const auto& page : pages) out << page.text << "\n";
            if (!out) return false;
            documents[destination] = std::move(pages);
            return true;
        }
    };

    class Document final : public PdfDocument {
    public:
        Document(std::shared_ptr<State> state, std::filesystem::path path)
            : state_(std::move(state)), path_(std::move(path)) {}
        int pageCount() const override {
            std::lock_guard lock(state_->mutex);
            return static_cast<int>(state_->documents[path_].size());
        }
        std::optional<std::string> pageText(int index) override {
            std::lock_guard lock(state_->mutex);
            const auto& pages = state_->documents[path_];
            if (index < 0 || index >= static_cast<int>(pages.size())) return std::nullopt;
            return pages[static_cast<size_t>(index)].text;
        }
        std::optional<Size> pageSize(int index) override {
            std::lock_guard lock(state_->mutex);
            const auto& pages = state_->documents[path_];
            if (index < 0 || index >= static_cast<int>(pages.size())) return std::nullopt;
            return pages[static_cast<size_t>(index)].size;
        }
        std::optional<RasterImage> renderPage(int index, double scale) override {
            std::lock_guard lock(state_->mutex);
            state_->renderScales.push_back(scale);
            const auto& pages = state_->documents[path_];
            if (index < 0 || index >= static_cast<int>(pages.size())) return std::nullopt;
            return pages[static_cast<size_t>(index)].picture;
        }
        bool writePage(int index, const std::filesystem::path& destination) override {
            std::lock_guard lock(state_->mutex);
            const auto pages = state_->documents[path_];
            if (state_->writeFails || index < 0 || index >= static_cast<int>(pages.size())) return false;
            return state_->write(destination, {pages[static_cast<size_t>(index)]});
        }

    private:
        std::shared_ptr<State> state_;
        std::filesystem::path path_;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};
