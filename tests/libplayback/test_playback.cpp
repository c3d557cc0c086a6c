// Recording and replay through the playback manager: the file byte for byte,
// replay reproducing a run exactly, the end of a replay, damaged files and a
// recording that meets a full disk.
#include "libplayback/playbackbase.h"

#include "libplayback/keyboard.h"
#include "playbacktest.h"
#include "tempfiles.h"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace playbacktest;

namespace
{
    // Bytes before the first frame of a one-controller shell recording: 16 of magic, 4 of object
    // count and the 84-byte header block (16 + 4 + 84 = 104).
    const int HEADER_END = 104;
    // One shell frame: a 4-byte frame time plus the controller's 28 bytes, which are four 32-bit
    // press states and three float axes (4 + 16 + 12 = 32).
    const int FRAME_SIZE = 32;

    class PlaybackTest : public testing::Test
    {
    protected:
        // Each test starts with no key down, frame time 0, no current controller and a fresh
        // factory. The recording path lies inside a temporary folder.
        void SetUp() override
        {
            std::memset(g_bKeyDown, 0, sizeof g_bKeyDown);
            g_fFrameTime = 0.0f;
            g_pController = nullptr;
            new KeyboardControllerFactory;
            m_Path = m_Dir.File("poo.rpy");
        }

        void TearDown() override
        {
            // Closes any file a test left open, removes every registered playback object and
            // destroys the factory, so nothing carries into the next test.
            GetPlayback()->Close();
            GetPlayback()->DeleteAll();
            GameControllerFactory::DestroyInstance();
            std::memset(g_bKeyDown, 0, sizeof g_bKeyDown);
        }

        void MakeShellController()
        {
            // The shell's keyboard controller with BindShellActions, made the current
            // g_pController.
            g_pController = GameControllerFactory::GetInstance()->CreateController(CONTROLLER_KEYBOARD);
            BindShellActions(g_pController);
        }

        // One idle callback while recording, as the shell runs it; returns
        // what the shell read.
        ActionState RecordFrame(float fFrameTime)
        {
            // Same order as the shell: the playback Update writes the frame from the states as
            // they stand, the shell reads them, and then the factory Update clears presses. A
            // press made between two frames therefore shows in exactly one recorded frame.
            g_fFrameTime = fFrameTime;
            GetPlayback()->Update();
            const ActionState state = ActionState::Of(*g_pController);
            GameControllerFactory::GetInstance()->Update();
            return state;
        }

        // Records three frames with key events between them and stops.
        std::vector<std::pair<float, ActionState>> RecordThreeFrames()
        {
            MakeShellController();
            // Recording starts before any key goes down, so the header carries the zeros of a
            // fresh binding.
            EXPECT_TRUE(GetPlayback()->StartRecording(m_Path.c_str()));
            std::vector<std::pair<float, ActionState>> frames;
            // Frame 1 has W held and C pressed: axis 0 is 1 and press slot 0 is 1. Frame 2 adds D,
            // S and L: W and S cancel to 0, D sets axis 1 to -1, and L is press slot 2. Frame 3
            // drops W and adds Q and R: S alone gives -1, Q sets axis 2 to 1, and R is press slot
            // 1.
            KeyDown('w');
            KeyDown('c');
            KeyUp('c');
            frames.emplace_back(0.0123f, RecordFrame(0.0123f));
            KeyDown('d');
            KeyDown('s');
            KeyDown('l');
            frames.emplace_back(1e-7f, RecordFrame(1e-7f));
            KeyUp('w');
            KeyDown('q');
            KeyDown('r');
            frames.emplace_back(1.0f / 3.0f, RecordFrame(1.0f / 3.0f));
            EXPECT_TRUE(GetPlayback()->StopRecording());
            return frames;
        }

        // Leaves the recording run as the shell does before replaying.
        void ClearRecordingRun()
        {
            // DeleteAll removes the recording's controllers and leaves g_pController null.
            // Clearing the key-down table leaves nothing from the recording run held.
            GetPlayback()->DeleteAll();
            std::memset(g_bKeyDown, 0, sizeof g_bKeyDown);
        }

        testkit::TempFolder m_Dir;
        std::string m_Path;
    };

    // Builds the 84-byte header block of the shell controller. It holds the type and press count,
    // then four press records (16-bit id, 16-bit key, 32-bit state), hold count 0 and axis count
    // 3. It ends with three axis records (id, positive key, negative key, a zero 16-bit field,
    // float value). Presses 3..6 are on C, R, L and P; axes 0..2 are on W/S, A/D and Q/E. Only C's
    // state and the walk axis are parameters.
    Bytes ShellHeaderBlock(int pressedC, float walk)
    {
        Bytes block;
        Add32(block, XPB_Controller);
        Add32(block, 4);
        const int pressKeys[] = {4098, 4113, 4107, 4111};
        for (int i = 0; i < 4; ++i)
        {
            Add16(block, 3 + i);
            Add16(block, pressKeys[i]);
            Add32(block, i == 0 ? pressedC : 0);
        }
        Add32(block, 0);
        Add32(block, 3);
        const int axisKeys[3][2] = {{4118, 4114}, {4096, 4099}, {4112, 4100}};
        for (int i = 0; i < 3; ++i)
        {
            Add16(block, i);
            Add16(block, axisKeys[i][0]);
            Add16(block, axisKeys[i][1]);
            Add16(block, 0);
            AddFloat(block, i == 0 ? walk : 0.0f);
        }
        return block;
    }

    // One frame as the file holds it: the float frame time, each press state as a 32-bit integer,
    // then each axis value as a float, in the order given.
    Bytes Frame(float fFrameTime, std::initializer_list<int> pressed, std::initializer_list<float> axes)
    {
        Bytes frame;
        AddFloat(frame, fFrameTime);
        for (int state : pressed)
            Add32(frame, state);
        for (float value : axes)
            AddFloat(frame, value);
        return frame;
    }

    Bytes Concat(std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
}

// States at the start of recording go into the header: here C is pressed and
// W held, so the header carries 1 and 1.0 where a fresh binding has zeros.
TEST_F(PlaybackTest, HeaderAndTrailerByteForByte)
{
    MakeShellController();
    KeyDown('w');
    KeyDown('c');

    ASSERT_TRUE(GetPlayback()->StartRecording(m_Path.c_str()));
    ASSERT_TRUE(GetPlayback()->StopRecording());

    const Bytes header = ShellHeaderBlock(1, 1.0f);
    // Magic, count and block end at HEADER_END and are followed straight by the trailer, since no
    // frame was recorded.
    EXPECT_EQ(header.size(), 84u);
    Bytes count;
    Add32(count, 1);
    EXPECT_EQ(ReadBytes(m_Path), Concat({Magic(), count, header, Trailer()}));
    // The frame size leaves out the frame time: four press states and three axes of 4 bytes each
    // make 28.
    EXPECT_EQ(g_pController->GetFrameSize(), 28);
}

TEST_F(PlaybackTest, ThreeRecordedFramesMakeA216ByteFile)
{
    RecordThreeFrames();

    const Bytes file = ReadBytes(m_Path);
    ASSERT_EQ(file.size(), 216u);
    Bytes count;
    Add32(count, 1);
    // The header has zeros because nothing was held when recording started. The frames follow the
    // trace in RecordThreeFrames.
    const Bytes expected =
        Concat({Magic(), count, ShellHeaderBlock(0, 0.0f), Frame(0.0123f, {1, 0, 0, 0}, {1.0f, 0.0f, 0.0f}),
                Frame(1e-7f, {0, 0, 1, 0}, {0.0f, -1.0f, 0.0f}), Frame(1.0f / 3.0f, {0, 1, 0, 0}, {-1.0f, -1.0f, 1.0f}),
                Trailer()});
    EXPECT_EQ(file, expected);
    EXPECT_EQ(HEADER_END + 3 * FRAME_SIZE + 16, 216);
}

TEST_F(PlaybackTest, ReplayReproducesTheRunExactlyThenComesToRest)
{
    const std::vector<std::pair<float, ActionState>> recorded = RecordThreeFrames();
    ClearRecordingRun();
    // ClearRecordingRun left no current controller, so the one seen after StartReplay must come
    // from the replay.
    ASSERT_EQ(g_pController, nullptr);

    ASSERT_TRUE(GetPlayback()->StartReplay(m_Path.c_str()));
    ASSERT_EQ(PlaybackBase::Count(), 1u);
    // The file held one controller, so one replay controller is registered and becomes
    // g_pController, with its frame size read back from the header.
    ReplayController* pReplay = dynamic_cast<ReplayController*>(PlaybackBase::ms_Pointers.front());
    ASSERT_NE(pReplay, nullptr);
    EXPECT_EQ(g_pController, pReplay);
    EXPECT_EQ(pReplay->GetFrameSize(), 28);

    for (const std::pair<float, ActionState>& frame : recorded)
    {
        // Each Update applies one frame. The frame time and every action state must match, bit for
        // bit, what the shell read while recording. The factory Update clears presses between
        // frames as it did then.
        GetPlayback()->Update();
        EXPECT_EQ(Bits(g_fFrameTime), Bits(frame.first));
        EXPECT_EQ(ActionState::Of(*g_pController), frame.second);
        GameControllerFactory::GetInstance()->Update();
    }

    testing::internal::CaptureStdout();
    // Three Updates past the last frame give a single line. The replay then stays finished, keeps
    // the last frame time, returns every axis to 0 and every press to false.
    GetPlayback()->Update();
    GetPlayback()->Update();
    GetPlayback()->Update();
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(output, "Replay finished: no more recorded frames in " + m_Path + "\n");
    EXPECT_TRUE(GetPlayback()->IsReplayFinished());
    EXPECT_EQ(Bits(g_fFrameTime), Bits(recorded.back().first)) << "the trailer is not a frame";
    for (int16_t id = 0; id < 3; ++id)
        EXPECT_EQ(Bits(g_pController->GetAxis(id)), Bits(0.0f));
    for (int16_t id = 3; id <= 6; ++id)
        EXPECT_FALSE(g_pController->WasPressed(id));
}

// A recording that was never stopped has no trailer; one whose last frame
// was cut short ends before that frame, and none of its bytes are used.
TEST_F(PlaybackTest, ReplayEndsAtTheLastWholeFrame)
{
    const std::vector<std::pair<float, ActionState>> recorded = RecordThreeFrames();
    ClearRecordingRun();
    const Bytes file = ReadBytes(m_Path);

    struct Case
    {
        const char* m_pName;
        size_t m_nSize;
        size_t m_nWholeFrames;
    };
    // Sizes traced from the 216-byte file: 200 drops only the 16-byte trailer. 188 is 104 + 2 × 32
    // + 20, so the third frame is partial. 138 leaves 2 bytes of the second frame's time, and 104
    // ends right after the header.
    const Case cases[] = {
        {"without the trailer", 200, 3},
        {"last frame cut short", 200 - 12, 2},
        {"cut inside the frame time", HEADER_END + FRAME_SIZE + 2, 1},
        {"no frames at all", HEADER_END, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        WriteBytes(m_Path, Bytes(file.begin(), file.begin() + long(c.m_nSize)));
        // A frame time no frame holds, so the case without frames shows that g_fFrameTime is left
        // untouched.
        g_fFrameTime = -5.0f;
        ASSERT_TRUE(GetPlayback()->StartReplay(m_Path.c_str()));

        testing::internal::CaptureStdout();
        for (size_t i = 0; i < c.m_nWholeFrames; ++i)
            GetPlayback()->Update();
        const std::string during = testing::internal::GetCapturedStdout();
        const float fLastFrameTime = g_fFrameTime;
        const ActionState lastState = ActionState::Of(*g_pController);
        if (c.m_nWholeFrames > 0)
        {
            EXPECT_EQ(Bits(fLastFrameTime), Bits(recorded[c.m_nWholeFrames - 1].first));
            EXPECT_EQ(lastState, recorded[c.m_nWholeFrames - 1].second);
        }

        // The first Update past the whole frames prints the finished line once. The partial bytes
        // never become a frame, and the axes drop to 0.
        testing::internal::CaptureStdout();
        GetPlayback()->Update();
        GetPlayback()->Update();
        const std::string after = testing::internal::GetCapturedStdout();

        EXPECT_EQ(during, "");
        EXPECT_EQ(after, "Replay finished: no more recorded frames in " + m_Path + "\n");
        EXPECT_EQ(Bits(g_fFrameTime), Bits(fLastFrameTime));
        EXPECT_EQ(g_pController->GetAxis(0), 0.0f);
        EXPECT_EQ(g_pController->GetAxis(1), 0.0f);

        // Closing and deleting the replay controllers lets the next case start from an empty
        // registry.
        GetPlayback()->Close();
        GetPlayback()->DeleteAll();
    }
}

// Values no recording can hold (a frame time that is not a time, an axis
// beyond -1..1) stop the replay at that frame: nothing of it is applied, the
// line says which frame, and every action is let go.
TEST_F(PlaybackTest, ADamagedFrameStopsTheReplay)
{
    const std::vector<std::pair<float, ActionState>> recorded = RecordThreeFrames();
    ClearRecordingRun();
    const Bytes file = ReadBytes(m_Path);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* m_pName;
        size_t m_nOffset; // within the second frame
        float m_fValue;
        const char* m_pWhy;
    };
    // Offsets within a 32-byte frame: 0 is the frame time, 4..19 are the four press states, and
    // 20, 24 and 28 are the three axes. HEADER_END + FRAME_SIZE + offset therefore lands inside
    // the second frame only.
    const Case cases[] = {
        {"frame time not a number", 0, nan, "its frame time is not a time"},
        {"negative frame time", 0, -0.5f, "its frame time is not a time"},
        {"endless frame time", 0, inf, "its frame time is not a time"},
        {"frame time of an hour", 0, 3600.0f, "its frame time is not a time"},
        {"walk axis not a number", 20, nan, "it holds values no controller can have"},
        {"turn axis of 2", 24, 2.0f, "it holds values no controller can have"},
        {"climb axis of -1e30", 28, -1e30f, "it holds values no controller can have"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        Bytes damaged = file;
        Bytes value;
        AddFloat(value, c.m_fValue);
        std::copy(value.begin(), value.end(), damaged.begin() + long(HEADER_END + FRAME_SIZE + c.m_nOffset));
        WriteBytes(m_Path, damaged);
        ASSERT_TRUE(GetPlayback()->StartReplay(m_Path.c_str()));

        // Frame 1 is intact and still replays as recorded, with presses cleared as the shell
        // would.
        GetPlayback()->Update();
        EXPECT_EQ(Bits(g_fFrameTime), Bits(recorded[0].first));
        EXPECT_EQ(ActionState::Of(*g_pController), recorded[0].second);
        GameControllerFactory::GetInstance()->Update();

        testing::internal::CaptureStdout();
        // The damaged frame ends the replay with one line naming frame 2 and the reason, and the
        // second Update adds nothing. The frame time stays that of frame 1, and every axis is let
        // go.
        GetPlayback()->Update();
        GetPlayback()->Update();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output, "Replay stopped: frame 2 of " + m_Path + " is damaged (" + c.m_pWhy + ")\n");
        EXPECT_TRUE(GetPlayback()->IsReplayFinished());
        EXPECT_EQ(Bits(g_fFrameTime), Bits(recorded[0].first));
        for (int16_t id = 0; id < 3; ++id)
            EXPECT_EQ(Bits(g_pController->GetAxis(id)), Bits(0.0f));

        GetPlayback()->Close();
        GetPlayback()->DeleteAll();
    }
}

// With one axis a frame is 8 bytes, so the 16-byte trailer would pass for
// two frames if it were read as frame data.
TEST_F(PlaybackTest, TrailerIsNeverReplayedAsFrames)
{
    // A keyboard controller with one axis on W and no other binding, so its frame is the 4-byte
    // time and one float.
    g_pController = GameControllerFactory::GetInstance()->CreateController(CONTROLLER_KEYBOARD);
    g_pController->AddAxisAction(0, KEY_W);
    ASSERT_TRUE(GetPlayback()->StartRecording(m_Path.c_str()));
    // W goes down only after StartRecording, so the header holds 0 and the frame holds 1.
    KeyDown('w');
    RecordFrame(0.25f);
    ASSERT_TRUE(GetPlayback()->StopRecording());
    ClearRecordingRun();
    // The parts are 16 of magic, 4 of object count, 16 for the type and three counts, one 12-byte
    // axis record, one 8-byte frame and the 16-byte trailer.
    ASSERT_EQ(ReadBytes(m_Path).size(), 16u + 4 + 16 + 12 + 8 + 16);

    ASSERT_TRUE(GetPlayback()->StartReplay(m_Path.c_str()));
    GetPlayback()->Update();
    EXPECT_EQ(g_fFrameTime, 0.25f);
    EXPECT_EQ(g_pController->GetAxis(0), 1.0f);

    testing::internal::CaptureStdout();
    // The second Update meets the trailer and ends the replay. The frame time stays 0.25 and the
    // axis goes back to 0.
    GetPlayback()->Update();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "Replay finished: no more recorded frames in " + m_Path + "\n");
    EXPECT_EQ(g_fFrameTime, 0.25f);
    EXPECT_EQ(g_pController->GetAxis(0), 0.0f);
}

// Replay controllers read header and frame blocks in the same (registry)
// order, so each gets back the bindings and the frames of one recorded
// controller whatever addresses the allocator hands out.
TEST_F(PlaybackTest, TwoControllersRoundTrip)
{
    GameControllerFactory* pFactory = GameControllerFactory::GetInstance();
    // The walker has a single axis and no other binding, so its frame holds one float.
    GameController* pWalker = pFactory->CreateController(CONTROLLER_KEYBOARD);
    pWalker->AddAxisAction(0, KEY_W);
    GameController* pTurner = pFactory->CreateController(CONTROLLER_KEYBOARD);
    pTurner->AddPressAction(9, KEY_C);
    pTurner->AddAxisAction(5, KEY_A, KEY_D);
    pTurner->AddHoldAction(6, KEY_X);

    ASSERT_TRUE(GetPlayback()->StartRecording(m_Path.c_str()));
    // No factory Update runs between these frames. Frame 1: W, D and X are held, so the walker is
    // at 1, axis 5 is at -1 (D is its negative key), the hold is on and there is no press. Frame
    // 2: W and X are up and C is down, so the walker is at 0, axis 5 stays -1, the hold is off and
    // press 9 is set.
    KeyDown('w');
    KeyDown('d');
    KeyDown('x');
    GetPlayback()->Update();
    KeyUp('w');
    KeyUp('x');
    KeyDown('c');
    GetPlayback()->Update();
    ASSERT_TRUE(GetPlayback()->StopRecording());
    ClearRecordingRun();

    ASSERT_TRUE(GetPlayback()->StartReplay(m_Path.c_str()));
    ASSERT_EQ(PlaybackBase::Count(), 2u);
    GameController* pWalkerReplay = nullptr;
    GameController* pTurnerReplay = nullptr;
    for (PlaybackBase* pObject : PlaybackBase::ms_Pointers)
    {
        GameController* pController = dynamic_cast<ReplayController*>(pObject);
        ASSERT_NE(pController, nullptr);
        (pController->GetFrameSize() == 4 ? pWalkerReplay : pTurnerReplay) = pController;
    }
    ASSERT_TRUE(pWalkerReplay && pTurnerReplay);
    // The last controller registered by the replay becomes the current one.
    EXPECT_EQ(g_pController, PlaybackBase::ms_Pointers.back());

    GetPlayback()->Update();
    EXPECT_EQ(pWalkerReplay->GetAxis(0), 1.0f);
    EXPECT_EQ(pTurnerReplay->GetAxis(5), -1.0f);
    EXPECT_TRUE(pTurnerReplay->IsHeld(6));
    EXPECT_FALSE(pTurnerReplay->WasPressed(9));
    GetPlayback()->Update();
    EXPECT_EQ(pWalkerReplay->GetAxis(0), 0.0f);
    EXPECT_EQ(pTurnerReplay->GetAxis(5), -1.0f);
    EXPECT_FALSE(pTurnerReplay->IsHeld(6));
    EXPECT_TRUE(pTurnerReplay->WasPressed(9));
}

TEST_F(PlaybackTest, DamagedReplayFilesAreRefusedCleanly)
{
    RecordThreeFrames();
    ClearRecordingRun();
    const Bytes good = ReadBytes(m_Path);

    // Offsets in a good file: 16 object count, 20 type, 24 press count,
    // 60 hold count, 64 axis count, 68 axis records.
    auto withInt32 = [&good](size_t offset, int64_t value) {
        Bytes bytes = good;
        Bytes field;
        Add32(field, value);
        std::copy(field.begin(), field.end(), bytes.begin() + long(offset));
        return bytes;
    };
    auto cutAt = [&good](size_t size) { return Bytes(good.begin(), good.begin() + long(size)); };
    Bytes ninthByte = good;
    // Only byte 8 of the magic changes.
    ninthByte[8] = 0x01;
    // A second object whose header block is damaged: the first replay
    // controller is made and must be destroyed again.
    Bytes secondDamaged = withInt32(16, 2);
    secondDamaged.resize(HEADER_END);
    Add32(secondDamaged, XPB_Controller);
    Add32(secondDamaged, 1000);
    secondDamaged.resize(secondDamaged.size() + 64);

    struct Case
    {
        const char* m_pName;
        Bytes m_File;
        const char* m_pReason;
    };
    // Reasons traced through the good layout. A cut at 22 leaves 2 bytes where the one object's
    // 4-byte type goes. A cut at 80 leaves 12 of the 36 bytes that three axis records need.
    // Cutting at 92 and adding the trailer puts the trailer where the last axis record belongs.
    const Case cases[] = {
        {"empty file", {}, "header cut short"},
        {"magic cut short", cutAt(10), "header cut short"},
        {"ninth byte not 00", ninthByte, "magic"},
        {"object count missing", cutAt(16), "object count is cut short"},
        {"negative object count", withInt32(16, -1), "object count -1"},
        {"object count beyond the file", withInt32(16, 1000000), "object count 1000000"},
        {"playback type 2", withInt32(20, 2), "playback type 2"},
        {"playback type cut short", cutAt(22), "object count 1 does not fit in the 2 bytes"},
        {"press count beyond the file", withInt32(24, 0x7FFFFFFF), "press action count 2147483647"},
        {"negative press count", withInt32(24, -4), "press action count -4 is negative"},
        {"hold count beyond the file", withInt32(60, 100000000), "hold action count 100000000"},
        {"axis records cut short", cutAt(80), "axis action count 3 needs 36 bytes but only 12 are left"},
        {"header runs into the trailer", Concat({cutAt(HEADER_END - 12), Trailer()}), "trailer"},
        {"second object damaged", secondDamaged, "object 2 of 2: the press action count 1000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        WriteBytes(m_Path, c.m_File);

        testing::internal::CaptureStderr();
        // A refusal undoes all of StartReplay, including the replay controllers already made for
        // earlier objects in the file, as the second-object case checks.
        const bool bStarted = GetPlayback()->StartReplay(m_Path.c_str());
        const std::string error = testing::internal::GetCapturedStderr();

        EXPECT_FALSE(bStarted);
        EXPECT_FALSE(GetPlayback()->IsFileOpen());
        EXPECT_EQ(PlaybackBase::Count(), 0u);
        EXPECT_EQ(g_pController, nullptr);
        EXPECT_EQ(error.rfind("Cannot replay " + m_Path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.m_pReason), std::string::npos) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }

    // A file that is gone gives the system's message for it, on the same single line.
    std::remove(m_Path.c_str());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GetPlayback()->StartReplay(m_Path.c_str()));
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, "Cannot replay " + m_Path + ": No such file or directory\n");
    EXPECT_FALSE(GetPlayback()->IsFileOpen());
}

TEST_F(PlaybackTest, RecordingToAnUncreatablePathFails)
{
    MakeShellController();
    // The subfolder does not exist, so the file cannot be opened.
    const std::string path = m_Dir.File("missing/poo.rpy");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(GetPlayback()->StartRecording(path.c_str()));
    const std::string error = testing::internal::GetCapturedStderr();

    EXPECT_EQ(error, "Cannot record to " + path + ": No such file or directory\n");
    // After the failed start, the playback object still reports recording but holds no file.
    // Update then changes nothing, and StopRecording returns false.
    EXPECT_TRUE(GetPlayback()->IsRecording());
    EXPECT_FALSE(GetPlayback()->IsFileOpen());
    GetPlayback()->Update();
    EXPECT_FALSE(GetPlayback()->StopRecording());
}

TEST_F(PlaybackTest, DeleteAllEmptiesTheRegistryAndLeavesNoCurrentController)
{
    MakeShellController();
    // The registry holds the shell's keyboard controller and one replay controller.
    GameControllerFactory::GetInstance()->CreateController(CONTROLLER_REPLAY);
    ASSERT_EQ(PlaybackBase::Count(), 2u);

    // DeleteAll removes both kinds, takes the keyboard controller out of its list too, and clears
    // g_pController.
    GetPlayback()->DeleteAll();

    EXPECT_EQ(PlaybackBase::Count(), 0u);
    EXPECT_TRUE(g_KeyboardControllers.empty());
    EXPECT_EQ(g_pController, nullptr);
}

TEST_F(PlaybackTest, WithoutAFileNothingHappens)
{
    // With no file open, Update leaves the frame time alone, StopRecording has nothing to stop,
    // and Close still succeeds.
    g_fFrameTime = 0.5f;
    GetPlayback()->Update();
    EXPECT_EQ(g_fFrameTime, 0.5f);
    EXPECT_FALSE(GetPlayback()->StopRecording());
    EXPECT_TRUE(GetPlayback()->Close());
}

namespace
{
    // Runs body in a child process whose files may grow to at most `limit`
    // bytes, as on a nearly full disk (the size signal is ignored, so a write
    // past the limit fails with EFBIG). Returns the child's exit status; its
    // standard error goes to errorPath.
    int RunWithFileSizeLimit(rlim_t limit, const std::string& errorPath, const std::function<int()>& body)
    {
        // Flushing before fork keeps output buffered in the parent from being written a second
        // time by the child.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            std::FILE* pError = std::freopen(errorPath.c_str(), "w", stderr);
            // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
            // child.
            std::signal(SIGXFSZ, SIG_IGN);
            // The soft and hard limits are both set to limit bytes.
            const struct rlimit size = {limit, limit};
            if (!pError || setrlimit(RLIMIT_FSIZE, &size) != 0)
                _exit(100);
            const int status = body();
            std::fflush(nullptr);
            // _exit leaves without running exit handlers or the test framework's teardown in the
            // child. stdio was flushed just before because _exit does not flush it.
            _exit(status);
        }
        int status = -1;
        waitpid(child, &status, 0);
        // A child killed by a signal gives -1, never 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

// A recording that meets a full disk says so in one line, stops, and leaves
// a file of whole frames that replays up to where the disk filled, whether
// the failure comes during the frames or at the stop.
TEST_F(PlaybackTest, AFailedWriteIsReportedAndTheWholeFramesAreKept)
{
    const struct
    {
        const char* name;
        int frames;     // recorded before the right click
        int room;       // whole frames the disk has room for after the header
        bool stopFails; // whether the failure shows only at StopRecording
    } cases[] = {
        {"the disk fills during the frames", 300, 10, false},
        {"the disk fills at the stop", 5, 5, true},
    };
    for (const auto& c : cases)
    {
        const std::string errorPath = m_Dir.File("stderr.txt");
        // The limit allows the header, room whole frames and 7 more bytes, which is less than a
        // 32-byte frame or the 16-byte trailer. Case 1 allows 104 + 10 × 32 + 7 = 431 bytes, so
        // frame 11 fails long before frame 300. Case 2 allows 104 + 5 × 32 + 7 = 271, so all five
        // frames fit and only the trailer fails, at StopRecording.
        const int status = RunWithFileSizeLimit(rlim_t(HEADER_END + c.room * FRAME_SIZE + 7), errorPath, [&] {
            MakeShellController();
            if (!GetPlayback()->StartRecording(m_Path.c_str()))
                return 10;
            for (int i = 0; i < c.frames; ++i)
                RecordFrame(0.001f * float(i + 1));
            const bool stillOpen = GetPlayback()->IsFileOpen();
            const bool stopped = GetPlayback()->StopRecording();
            // Status codes add up: 10 if recording never started, and 20 if the file is open when
            // it should be closed or closed when it should still be open. 30 is added if
            // StopRecording reports success. 0 means every expectation held inside the child.
            return (stillOpen != c.stopFails ? 20 : 0) + (stopped ? 30 : 0);
        });
        EXPECT_EQ(status, 0) << c.name;

        const Bytes errorBytes = ReadBytes(errorPath);
        const std::string error(errorBytes.begin(), errorBytes.end());
        EXPECT_EQ(error, "Recording to " + m_Path + " stopped: " + std::strerror(EFBIG) + " (the " +
                             std::to_string(c.room) + " whole frames written so far are kept)\n")
            << c.name;
        // The file ends at the last whole frame, with no partial frame and no trailer.
        EXPECT_EQ(ReadBytes(m_Path).size(), size_t(HEADER_END + c.room * FRAME_SIZE)) << c.name;

        ClearRecordingRun();
        // Back in the parent, the replay reads what the child wrote: frames 1 to room in order,
        // then the finished line.
        ASSERT_TRUE(GetPlayback()->StartReplay(m_Path.c_str())) << c.name;
        for (int i = 0; i < c.room; ++i)
        {
            GetPlayback()->Update();
            EXPECT_EQ(g_fFrameTime, 0.001f * float(i + 1)) << c.name << " frame " << i;
        }
        testing::internal::CaptureStdout();
        GetPlayback()->Update();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Replay finished: no more recorded frames in " + m_Path + "\n")
            << c.name;
        GetPlayback()->Close();
        GetPlayback()->DeleteAll();
    }
}

TEST_F(PlaybackTest, ARecordingWhoseHeaderCannotBeWrittenIsRefused)
{
    MakeShellController();
    testing::internal::CaptureStderr();
    // /dev/full opens, but writes to it fail with ENOSPC, so the header cannot be written.
    // StartRecording must report that and leave no file open.
    EXPECT_FALSE(GetPlayback()->StartRecording("/dev/full"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("Cannot record to /dev/full: ") + std::strerror(ENOSPC) + "\n");
    EXPECT_FALSE(GetPlayback()->IsFileOpen());
}
