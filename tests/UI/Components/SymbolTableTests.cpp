#include "UI/Components/SymbolTable.h"

#include "Services/Island/FeatureRegistry.h"

#include "tests/UI/RenderSupport.h"

#include <QDir>
#include <QPainter>
#include <QFile>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <set>

namespace {

// Pixels with any ink.
int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

}  // namespace

TEST(SymbolTable, everySymbolTheIslandAndItsSectionsUseHasAnIconOfItsOwn) {
    std::set<std::string> used = {"pin", "pin.fill", "gearshape", "circle.grid.2x2"};
    for (const auto& module : FeatureRegistry::makeModules()) used.insert(module->systemImage());
    for (const std::string& name : used) {
        EXPECT_TRUE(SymbolTable::contains(name)) << name;
        EXPECT_NE(SymbolTable::iconPath(name), SymbolTable::fallbackPath()) << name;
    }
}

TEST(SymbolTable, everyIconIsAValidDrawingAndEveryBundledFileIsListed) {
    std::set<QString> listed = {SymbolTable::fallbackPath()};
    for (const std::string& name : SymbolTable::names()) {
        const QString path = SymbolTable::iconPath(name);
        listed.insert(path);
        ASSERT_TRUE(QFile::exists(path)) << name;
        EXPECT_TRUE(QSvgRenderer(path).isValid()) << name;
        EXPECT_GT(inkedPixels(SymbolTable::image(name, 12, Qt::white, 1)), 10) << name;
    }
    for (const QString& file : QDir(QStringLiteral(":/symbols")).entryList())
        EXPECT_TRUE(listed.count(QStringLiteral(":/symbols/") + file)) << file.toStdString() << " is not in the table";

    // A sheet of every symbol, for a person to look over (KORVID_VIEW_PNG_DIR).
    const std::vector<std::string> names = SymbolTable::names();
    const int columns = 12, cell = 40;
    QImage sheet(columns * cell, static_cast<int>((names.size() + columns - 1) / columns) * cell,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    for (size_t i = 0; i < names.size(); ++i) {
        const QImage icon = SymbolTable::image(names[i], 20, Qt::white, 1);
        painter.drawImage(QPoint(static_cast<int>(i % columns) * cell + (cell - icon.width()) / 2,
                                 static_cast<int>(i / columns) * cell + (cell - icon.height()) / 2),
                          icon);
    }
    painter.end();
    RenderSupport::save(sheet, "symbols");
}

TEST(SymbolTable, unknownNamesDrawTheFallback) {
    for (const char* name : {"", "bell.fil", "Bell.fill", "bell.fill ", "no.such.symbol"}) {
        EXPECT_FALSE(SymbolTable::contains(name)) << name;
        EXPECT_EQ(SymbolTable::iconPath(name), SymbolTable::fallbackPath()) << name;
    }
    EXPECT_GT(inkedPixels(SymbolTable::image("no.such.symbol", 12, Qt::white, 1)), 10);
}

TEST(SymbolTable, aNameWithoutItsOwnIconDrawsItsNearestFillOrRingVariant) {
    const struct {
        const char* name;
        const char* drawn;
    } cases[] = {
        {"hammer.fill", "hammer"},  // the fill taken off
        {"star.fill", "star"},
        {"house", "house.fill"},  // put on
        {"checkmark.circle", "checkmark.circle.fill"},
        {"xmark.circle.fill", "xmark.circle"},
        {"bell.circle", "bell"},  // no filled ring either: the ring taken off
        {"lock.circle.fill", "lock.fill"},
        {"folder.circle.fill", "folder.fill"},
        {"gearshape.circle.fill", "gearshape"},  // both
        {"checkmark.circle.fill", "checkmark.circle.fill"},  // its own, when it has one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SymbolTable::nearest(c.name), std::optional<std::string_view>(c.drawn)) << c.name;
        EXPECT_TRUE(SymbolTable::contains(c.name)) << c.name;
        EXPECT_EQ(SymbolTable::iconPath(c.name).toStdString(), SymbolTable::iconPath(c.drawn).toStdString()) << c.name;
    }
    EXPECT_EQ(SymbolTable::image("hammer.fill", 13, Qt::white, 2), SymbolTable::image("hammer", 13, Qt::white, 2));

    // Only the fill and the ring vary, and only at the end of a name.
    for (const char* name : {"hammer.slash", "bell.badge", "hammer.fill.circle", "circle.hammer", "fill", ".fill"}) {
        EXPECT_EQ(SymbolTable::nearest(name), std::nullopt) << name;
        EXPECT_EQ(SymbolTable::iconPath(name).toStdString(), SymbolTable::fallbackPath().toStdString()) << name;
    }
}

TEST(SymbolTable, symbolsAreDrawnInTheColourAndAtTheResolutionAskedFor) {
    const QColor amber = QColor::fromRgbF(1.0f, 0.72f, 0.30f);
    const QImage image = SymbolTable::image("bell.fill", 12, amber, 2);
    EXPECT_EQ(image.width(), int(SymbolTable::boxSize(12) * 2));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 255) continue;
            ++opaque;
            EXPECT_EQ(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)), amber.rgb()) << x << "," << y;
        }
    EXPECT_GT(opaque, 50);
    // Larger text, larger symbol.
    EXPECT_GT(SymbolTable::boxSize(13), SymbolTable::boxSize(9));
}
