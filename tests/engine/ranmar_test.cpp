#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/random.h"

namespace kv2 {
namespace {

TEST(Ranmar, PublishedKnownAnswer)
{
    Ranmar r;
    r.init(1802, 9373);
    for (int i = 0; i < 20000; ++i) r.next();
    const double expected[6] = {6533892.0, 14220222.0, 7275067.0, 6172232.0, 8354498.0, 10633180.0};
    for (double e : expected) EXPECT_EQ(r.next() * 4096.0 * 4096.0, e);
}

TEST(Ranmar, ValuesAreMultiplesOfTwoToTheMinus24InUnitInterval)
{
    Ranmar r;
    r.init(0, 0);
    for (int i = 0; i < 5000; ++i) {
        double u = r.next();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        double scaled = u * 16777216.0;
        ASSERT_EQ(scaled, static_cast<double>(static_cast<long>(scaled)));
    }
}

TEST(Ranmar, SeedOutOfRangeAndUnseededUseRaiseErrors)
{
    Ranmar unseeded;
    try {
        unseeded.next();
        FAIL() << "no error before seeding";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "!");
    }
    const int bad[][2] = {{-1, 0}, {31329, 0}, {0, -1}, {0, 30082}};
    for (const auto& s : bad) {
        Ranmar r;
        try {
            r.init(s[0], s[1]);
            FAIL() << "accepted " << s[0] << ", " << s[1];
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "!!");
        }
        EXPECT_FALSE(r.seeded());
    }
    Ranmar edge;
    EXPECT_NO_THROW(edge.init(31328, 30081));
    EXPECT_NO_THROW(edge.next());
}

}  // namespace
}  // namespace kv2
