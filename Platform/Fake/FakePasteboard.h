#pragma once

// A clipboard that holds whatever the test puts on it and records writes.

#include "Platform/Pasteboard.h"

#include <vector>

class FakePasteboard final : public Pasteboard {
public:
    PasteboardContents contents() const override { return contents_; }
    void write(const PasteboardContents& contents) override {
        contents_ = contents;
        writes.push_back(contents);
    }

    void set(PasteboardContents contents) { contents_ = std::move(contents); }

    std::vector<PasteboardContents> writes;

private:
    PasteboardContents contents_;
};
