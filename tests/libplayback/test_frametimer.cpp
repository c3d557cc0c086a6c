// Frame timer over a scripted counter: calibration, the millisecond fallback
// and the wait that keeps a frame's delta above zero.
#include "libplayback/counter.h"
#include "libplayback/frametimer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
    // Holds the state of a scripted counter. Each read returns m_nNow and then moves it forward by
    // m_nStepPerRead, and m_nReads counts the reads.
    struct FakeCounter
    {
        bool m_bFrequencyKnown = true;
        int64_t m_nFrequency = 1000000;
        int64_t m_nNow = 0;
        int64_t m_nStepPerRead = 0;
        int m_nReads = 0;
    };

    // The fake lives at file scope because CounterSource holds plain function pointers, which
    // cannot capture a test's local state.
    FakeCounter s_Fake;

    bool FakeFrequency(int64_t* pnTicksPerSecond)
    {
        *pnTicksPerSecond = s_Fake.m_nFrequency;
        return s_Fake.m_bFrequencyKnown;
    }

    // Returns the time before stepping it, so the first read after a test sets m_nNow sees exactly
    // that value.
    int64_t FakeRead()
    {
        ++s_Fake.m_nReads;
        const int64_t nNow = s_Fake.m_nNow;
        s_Fake.m_nNow += s_Fake.m_nStepPerRead;
        return nNow;
    }

    const CounterSource s_FakeSource = {FakeFrequency, FakeRead};

    class FrameTimerTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // Resets the fake before installing it, so every test starts with a 1 MHz counter at
            // zero that does not advance.
            s_Fake = FakeCounter();
            Counter::SetSource(&s_FakeSource);
        }
        void TearDown() override { Counter::SetSource(nullptr); }
    };
}

TEST_F(FrameTimerTest, DeltaBeforeTheFirstUpdate)
{
    FrameTimer::Init();
    // Before any Update the delta is exactly 0.0001f, not zero.
    EXPECT_EQ(FrameTimer::GetDelta(), 0.0001f);
}

TEST_F(FrameTimerTest, TicksAreCountedFromInitAtTheCounterFrequency)
{
    // Time counts from the reading taken at Init. At 1 MHz, 2,500,000 ticks after 123456789 gives
    // exactly 2.5 s.
    s_Fake.m_nNow = 123456789;
    FrameTimer::Init();
    s_Fake.m_nNow += 2500000;
    EXPECT_EQ(FrameTimer::GetTime(), 2.5f);
}

TEST_F(FrameTimerTest, WithoutAFrequencyTheRawCounterCountsMillisecondsFromZero)
{
    struct Case
    {
        bool m_bKnown;
        int64_t m_nFrequency;
    };
    // The first case has no frequency at all and the second reports a frequency of 0. In both, the
    // raw reading 2500 is read as milliseconds from zero and Init's 7000 is ignored, which gives
    // 2.5 s.
    for (const Case& c : {Case{false, 1000000}, Case{true, 0}})
    {
        s_Fake.m_bFrequencyKnown = c.m_bKnown;
        s_Fake.m_nFrequency = c.m_nFrequency;
        s_Fake.m_nNow = 7000;
        FrameTimer::Init();
        s_Fake.m_nNow = 2500;
        EXPECT_EQ(FrameTimer::GetTime(), 2.5f) << "known " << c.m_bKnown << " frequency " << c.m_nFrequency;
    }
}

TEST_F(FrameTimerTest, FirstUpdateGivesTheWholeTimeSinceInit)
{
    FrameTimer::Init();
    // 250,000 ticks at 1 MHz give a delta of 0.25 s, with no earlier Update to subtract.
    s_Fake.m_nNow = 250000;
    FrameTimer::Update();
    EXPECT_EQ(FrameTimer::GetDelta(), 0.25f);
}

// At 1000 s a float second moves in steps of about 61 us; a counter that
// gains 1 us per read must be read many times before the time changes.
TEST_F(FrameTimerTest, UpdateWaitsUntilTheFloatTimeMoves)
{
    FrameTimer::Init();
    s_Fake.m_nNow = 1000000000;
    s_Fake.m_nStepPerRead = 1;
    FrameTimer::Update();
    const float fFirst = FrameTimer::GetDelta();
    // Only the reads taken by the second Update are counted.
    s_Fake.m_nReads = 0;

    FrameTimer::Update();

    const float fSecond = FrameTimer::GetDelta();
    EXPECT_NEAR(fFirst, 1000.0f, 0.001f);
    EXPECT_GT(fSecond, 0.0f);
    EXPECT_GT(s_Fake.m_nReads, 1);
    // The second delta must be above zero yet below 0.0002 s, within a few float steps of about 61
    // us at 1000 s.
    EXPECT_LT(fSecond, 0.0002f);
}

// This test uses the real counter and checks only that two back-to-back updates still give a delta
// above zero.
TEST(FrameTimerSystemClockTest, TwoUpdatesInARowGiveAPositiveDelta)
{
    FrameTimer::Init();
    FrameTimer::Update();
    FrameTimer::Update();
    EXPECT_GT(FrameTimer::GetDelta(), 0.0f);
    EXPECT_GE(FrameTimer::GetTime(), 0.0f);
}
