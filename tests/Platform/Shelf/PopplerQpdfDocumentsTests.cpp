// PDF reading and writing over poppler-cpp and libqpdf, on PDFs that cairo
// writes for the test.

#include "Platform/Linux/Engines/PopplerQpdfDocuments.h"
#include "tests/Platform/Shelf/ShelfFixtures.h"

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace PopplerQpdfDocumentsTests {

namespace {

using namespace ShelfFixtures;
using ShelfFixtures::TempFolder;

std::string trimmedText(PdfDocument& document, int index) {
    auto text = document.pageText(index).value_or("<unreadable>");
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::vector<std::string> pageTexts(PdfDocuments& pdfs, const fs::path& path) {
    std::vector<std::string> texts;
    auto document = pdfs.open(path);
    if (!document) return {"<not a PDF>"};
    for (int i = 0; i < document->pageCount(); ++i) texts.push_back(trimmedText(*document, i));
    return texts;
}

class PopplerQpdfDocumentsTest : public ::testing::Test {
protected:
    TempFolder folder;
    PopplerQpdfDocuments pdfs;
};

TEST_F(PopplerQpdfDocumentsTest, TextLayerAndRendering) {
    const auto path = folder / "mixed.pdf";
    writePdf(path, {{"Typed page"}, {"Scanned page", true}});
    auto document = pdfs.open(path);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pageCount(), 2);
    EXPECT_EQ(trimmedText(*document, 0), "Typed page");
    EXPECT_EQ(trimmedText(*document, 1), "");  // a picture only
    EXPECT_FALSE(document->pageText(2));

    auto rendered = document->renderPage(1, 2.0);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->width, 600);
    EXPECT_EQ(rendered->height, 400);
    EXPECT_EQ(rendered->bands, 3);
    EXPECT_EQ(rendered->pixel(2, 2)[0], 255);  // white paper
    EXPECT_FALSE(document->renderPage(-1, 2.0));
}

TEST_F(PopplerQpdfDocumentsTest, MergeKeepsPageOrderAndSplitWritesSinglePages) {
    writePdf(folder / "A.pdf", numberedPages("A", 2));
    writePdf(folder / "B.pdf", numberedPages("B", 3));
    const auto merged = folder / "Merged.pdf";
    ASSERT_TRUE(pdfs.merge({folder / "A.pdf", folder / "B.pdf"}, merged, {}));
    EXPECT_EQ(pageTexts(pdfs, merged), (std::vector<std::string>{"A1", "A2", "B1", "B2", "B3"}));

    auto document = pdfs.open(merged);
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->writePage(3, folder / "p4.pdf"));
    EXPECT_EQ(pageTexts(pdfs, folder / "p4.pdf"), std::vector<std::string>{"B2"});
    EXPECT_FALSE(document->writePage(5, folder / "p6.pdf"));

    const std::function<bool()> cancelled = [] { return true; };
    EXPECT_FALSE(pdfs.merge({folder / "A.pdf", folder / "B.pdf"}, folder / "Stopped.pdf", cancelled));
    EXPECT_FALSE(pdfs.compress(folder / "A.pdf", folder / "Stopped 2.pdf", cancelled));
}

TEST_F(PopplerQpdfDocumentsTest, CompressedCopyPassesQpdfCheck) {
    const auto source = folder / "Report.pdf";
    writePdf(source, {{"Report"}, {"Scan", true}});
    const auto out = folder / "Report (compressed).pdf";
    ASSERT_TRUE(pdfs.compress(source, out, {}));
    auto check = runTool({"/usr/bin/qpdf", "--check", out.string()});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(pageTexts(pdfs, out), (std::vector<std::string>{"Report", ""}));
}

TEST_F(PopplerQpdfDocumentsTest, FilesThatAreNoPdfs) {
    writeFile(folder / "notes.pdf", "%PDF- not really\n");
    EXPECT_FALSE(pdfs.open(folder / "notes.pdf"));
    EXPECT_FALSE(pdfs.open(folder / "missing.pdf"));
    EXPECT_FALSE(pdfs.merge({folder / "notes.pdf"}, folder / "m.pdf", {}));
    EXPECT_FALSE(pdfs.compress(folder / "notes.pdf", folder / "c.pdf", {}));
}

}  // namespace

}  // namespace PopplerQpdfDocumentsTests
