#include "IslandCore/Foundation/Base64.h"
#include "IslandCore/Foundation/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(NumberTextTest, FixedDecimals) {
    EXPECT_EQ(NumberText::fixed(12.5, 3), "12.500");
    EXPECT_EQ(NumberText::fixed(0.0005, 3), "0.001");  // ties go away from zero in binary: 0.0005 is above the tie
    EXPECT_EQ(NumberText::fixed(199, 3), "199.000");
    EXPECT_EQ(NumberText::fixed(-1.25, 1), "-1.2");
    EXPECT_EQ(NumberText::fixed(1e20, 0), "100000000000000000000");
    EXPECT_EQ(NumberText::fixed(NAN, 3), "nan");
    EXPECT_EQ(NumberText::fixed(-INFINITY, 3), "-inf");
    EXPECT_EQ(NumberText::fixed(1.7976931348623157e308, 3).size(), 313u);
}

TEST(NumberTextTest, DecimalText) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12", 12},   {"-0.5", -0.5}, {"+250", 250}, {"1e3", 1000}, {"1E-2", 0.01},    {".5", 0.5},
        {"5.", 5},    {"", {}},       {"+", {}},     {"-", {}},     {".", {}},         {"1e", {}},
        {"1e+", {}},  {" 1", {}},     {"1 ", {}},    {"inf", {}},   {"-infinity", {}}, {"nan", {}},
        {"0x10", {}}, {"1e999", {}},  {"1,5", {}},   {"++1", {}},   {"12abc", {}},     {"\u0663", {}},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(NumberText::decimal(text), value) << text;
}

TEST(Base64Test, RoundTripAndStrictDecoding) {
    for (std::string text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        const std::string encoded = Base64::encode(bytes);
        EXPECT_EQ(Base64::decode(encoded), bytes) << encoded;
    }
    EXPECT_EQ(Base64::encode(std::vector<uint8_t>{'f', 'o', 'o', 'b'}), "Zm9vYg==");
    EXPECT_EQ(Base64::decode("+/+/"), (std::vector<uint8_t>{0xFB, 0xFF, 0xBF}));
    for (const char* bad :
         {"Zm9vYg=", "Zm9vYg", "Zm9v\nYg==", "Zm=vYg==", "====", "Zg===", "Zm9vYg-_", "Zm9vY===", "A"})
        EXPECT_EQ(Base64::decode(bad), std::nullopt) << bad;
}

}  // namespace
