// A long recording replayed headless: 100,000 frames written by the recording
// code from keys played through the keyboard callbacks, then replayed through
// the frame step. The replay ends where the recording ended, the camera stays
// at a finite position in a cell of the level all the way, and resident
// memory does not grow between frame 10,000 and frame 100,000.
#include "longrun.h"

#include "app/framestep.h"
#include "app/shell.h"
#include "glrecord.h"
#include "libplayback/frametimer.h"
#include "libplayback/gamecontroller.h"
#include "libplayback/keyboard.h"
#include "libplayback/playbackbase.h"
#include "objects/camera.h"
#include "tempfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace
{
    const int kFrames = 100000;
    const int kEarlyFrame = 10000;

    void Key(unsigned char key, bool down)
    {
        if (down)
            glrecord::g_pfnKeyboard(key, 0, 0);
        else
            glrecord::g_pfnKeyboardUp(key, 0, 0);
    }

    // Records kFrames frames of a wander about the level: every second or so
    // new walk, turn and climb keys; now and then C or R; five spheres early
    // on; frame times about 60 per second with a few stalls.
    void Record(const std::string& path)
    {
        g_pController = GameControllerFactory::GetInstance()->CreateController(CONTROLLER_KEYBOARD);
        BindActions();
        ASSERT_TRUE(GetPlayback()->StartRecording(path.c_str()));

        std::mt19937 random(7);
        std::uniform_real_distribution<float> frameTime(0.008f, 0.03f);
        unsigned char walk = 0, turn = 0, climb = 0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            if (frame % 60 == 0)
            {
                for (unsigned char* held : {&walk, &turn, &climb})
                {
                    if (*held)
                        Key(*held, false);
                }
                const unsigned r = random();
                walk = "wwws"[r % 4];
                turn = "ad\0\0"[(r >> 2) % 4];
                climb = "qe\0\0\0\0\0\0"[(r >> 4) % 8];
                for (unsigned char held : {walk, turn, climb})
                {
                    if (held)
                        Key(held, true);
                }
            }
            if (frame % 997 == 0)
                Key("cr"[frame % 2], true), Key("cr"[frame % 2], false);
            if (frame < kEarlyFrame && frame % 2000 == 1000)
                Key('l', true), Key('l', false);

            g_fFrameTime = frame % 5000 == 4999 ? 3.0f : frameTime(random);
            GetPlayback()->Update();
            GameControllerFactory::GetInstance()->Update();
        }
        for (unsigned char held : {walk, turn, climb})
        {
            if (held)
                Key(held, false);
        }
        ASSERT_TRUE(GetPlayback()->StopRecording());
        GetPlayback()->DeleteAll();
    }
}

TEST(LongRun, AHundredThousandFramesReplayInSteadyMemory)
{
    ASSERT_TRUE(longrun::UseShippedLevel());
    new KeyboardControllerFactory;
    const testkit::TempFolder folder;
    const std::string path = folder.File("poo.rpy");
    Record(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    EXPECT_EQ(std::ftell(file), 104L + 32L * kFrames + 16L);
    std::fclose(file);

    Camera* camera = GetMainCamera();
    DeleteAllObjects();
    camera->Reset();
    camera->SetPosition(-5.0f, 3.0f, 5.0f);
    camera->m_pCell = &g_Cells[0];
    ASSERT_TRUE(GetPlayback()->StartReplay(path.c_str()));
    g_bRecording = false;
    // The program starts its clock at start-up. Unstarted, the clock counts
    // from the machine's boot, and every frame step waits for a float number
    // of seconds that large to move (2 ms once the machine has been up for
    // five hours).
    FrameTimer::Init();

    size_t early = 0, earlyHeap = 0;
    int outside = 0;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        FrameStep();
        const XVector& at = camera->GetPosition();
        if (!(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) || !camera->GetCell())
            ++outside;
        if (frame == kEarlyFrame)
        {
            early = longrun::ResidentBytes();
            earlyHeap = longrun::HeapBytesInUse();
        }
    }
    const size_t late = longrun::ResidentBytes();
    const size_t lateHeap = longrun::HeapBytesInUse();
    EXPECT_EQ(outside, 0);
    EXPECT_FALSE(GetPlayback()->IsReplayFinished()) << "the replay ended before its last frame";
    EXPECT_EQ(g_nSpheres, 5);

    testing::internal::CaptureStdout();
    FrameStep();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Replay finished: no more recorded frames in " + path + "\n");

    std::printf("frame %d: resident %zu KB, heap in use %zu bytes; frame %d: resident %zu KB, heap in use %zu "
                "bytes\n",
                kEarlyFrame, early / 1024, earlyHeap, kFrames, late / 1024, lateHeap);
    RecordProperty("resident_kb_early", int(early / 1024));
    RecordProperty("resident_kb_late", int(late / 1024));
    // The sanitizer's quarantine of freed blocks grows by itself; the plain
    // build measures the program. Resident memory also counts code first run
    // late (the stalled frames' settling), so it gets a few pages of slack.
    // The pass keeps its buffers between frames and they grow the first time
    // a deeper view needs more (a few hundred bytes, once); a leak of even a
    // few bytes a frame would be hundreds of kilobytes here.
    if (!longrun::UnderAddressSanitizer())
    {
        EXPECT_LE(lateHeap, earlyHeap + 4096) << "the heap grew during the replay";
        EXPECT_LE(late, early + 256 * 1024) << "resident memory grew during the replay";
    }

    GetPlayback()->Close();
    GetPlayback()->DeleteAll();
    GameControllerFactory::DestroyInstance();
    DeleteAllObjects();
}
