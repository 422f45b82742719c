// The helper threads of a long scan: every share done once, whatever the
// number of helpers, and a failing share reported to the caller.

#include "GraphHelpers.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace ombrel;

TEST(GraphHelpersTest, EveryShareIsDoneOnceAfterTheCallersOwnWork)
{
    for (unsigned helpers : {0u, 1u, 3u}) {
        SCOPED_TRACE(helpers);
        TGraphHelpers pool(helpers);
        EXPECT_EQ(pool.Count(), helpers);
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> done(37);
            std::atomic<bool> alongsideRan{false};
            pool.Run(
                done.size(), [&](std::size_t k) { done[k].fetch_add(1); },
                [&] { alongsideRan = true; });
            EXPECT_TRUE(alongsideRan);
            for (std::size_t k = 0; k < done.size(); ++k) {
                ASSERT_EQ(done[k].load(), 1) << "share " << k << ", round " << round;
            }
        }
    }
}

TEST(GraphHelpersTest, AFailingShareIsThrownToTheCallerOnceAllHaveEnded)
{
    TGraphHelpers pool(2);
    std::atomic<int> done{0};
    auto share = [&](std::size_t k) {
        if (k == 5) {
            throw std::runtime_error("share failed");
        }
        done.fetch_add(1);
    };
    EXPECT_THROW(pool.Run(12, share, [] {}), std::runtime_error);
    EXPECT_EQ(done.load(), 11);
    // The pool is still usable.
    done = 0;
    pool.Run(
        4, [&](std::size_t) { done.fetch_add(1); }, [] {});
    EXPECT_EQ(done.load(), 4);
}
