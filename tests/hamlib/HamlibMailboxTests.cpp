// The worker's hand-over: order, the wake-up only into an empty mailbox,
// a waiting reading replaced by a newer one, and the bound.

#include "HamlibMailbox.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

using Kind = HamlibMailbox::Kind;

TEST(HamlibMailbox, KeepsOrderAndWakesOnlyWhenItWasEmpty)
{
    HamlibMailbox mailbox;
    // The return value says whether this post needs a wake-up: true for the first, false for the
    // two queued behind it, since one takeAll collects all three.
    EXPECT_TRUE(mailbox.postStatus(1, QStringLiteral("slow")));
    EXPECT_FALSE(mailbox.postReading(1, {-12, 14'074'000}));
    EXPECT_FALSE(mailbox.postLost(1));

    const auto taken = mailbox.takeAll();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].kind, Kind::Status);
    EXPECT_EQ(taken[0].status, QStringLiteral("slow"));
    EXPECT_EQ(taken[1].kind, Kind::Reading);
    EXPECT_EQ(taken[1].reading, (HamlibReading{-12, 14'074'000}));
    EXPECT_EQ(taken[2].kind, Kind::Lost);
    EXPECT_TRUE(mailbox.takeAll().empty());
    // takeAll has left the mailbox empty, so the next post must ask for a wake-up again.
    EXPECT_TRUE(mailbox.postReading(1, {-3, 7'000'000}));
}

TEST(HamlibMailbox, ANewerReadingReplacesOneWaitingRightBeforeIt)
{
    HamlibMailbox mailbox;
    mailbox.postReading(1, {-20, 14'000'000});
    mailbox.postReading(1, {-19, 14'000'000});
    mailbox.postStatus(1, QStringLiteral("timed out"));
    mailbox.postReading(1, {-18, 14'000'000});
    mailbox.postReading(2, {-17, 14'000'000}); // another link's: kept apart

    const auto taken = mailbox.takeAll();
    // Five posts leave four entries: -19 overwrites -20, the status keeps -18 from merging with
    // -19, and generation 2 keeps -17 apart from -18.
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].reading.strengthDb, -19);
    EXPECT_EQ(taken[1].kind, Kind::Status);
    EXPECT_EQ(taken[2].reading.strengthDb, -18);
    EXPECT_EQ(taken[3].generation, 2);
}

TEST(HamlibMailbox, PastItsBoundTheOldestGoButNeverALoss)
{
    HamlibMailbox mailbox;
    mailbox.postLost(1);
    // The status posted in each round keeps neighbouring readings from merging, so all 1001 posts
    // count against the limit.
    for (int i = 0; i < 500; ++i) {
        mailbox.postStatus(2, QStringLiteral("status %1").arg(i));
        mailbox.postReading(2, {i % 50, 14'000'000});
    }
    const auto taken = mailbox.takeAll();
    ASSERT_EQ(taken.size(), HamlibMailbox::MAILBOX_LIMIT);
    EXPECT_EQ(taken.front().kind, Kind::Lost);
    EXPECT_EQ(taken.front().generation, 1);
    // The last round, i = 499, survives whole: its status, then its reading of 49 dB.
    EXPECT_EQ(taken[taken.size() - 2].status, QStringLiteral("status 499"));
    EXPECT_EQ(taken.back().reading.strengthDb, 499 % 50);
}

} // namespace
} // namespace ombrel
