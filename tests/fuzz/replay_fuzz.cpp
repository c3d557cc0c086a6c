// Fuzz target: bytes as a replay file, through StartReplay and as many frame
// updates as the bytes hold, reading the current controller's actions every
// frame as the shell does. A replay must end (every frame consumes bytes or
// finishes the replay), and what it hands the shell must be usable: a finite
// frame time from 0 to a minute and axes from -1 to 1.
#include "libplayback/gamecontroller.h"
#include "libplayback/keyboard.h"
#include "libplayback/playbackbase.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scratchfile.h"

namespace
{
    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            std::fprintf(stderr, "replay_fuzz: %s\n", what);
            std::abort();
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrepareScratchFile("replay-fuzz", ".rpy");
    // The replay controllers come from the shell's controller factory.
    new KeyboardControllerFactory;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteScratchFile(data, size))
        return 0;

    PlaybackManager* playback = GetPlayback();
    g_pController = nullptr;
    g_fFrameTime = 0.0f;
    if (playback->StartReplay(fuzz::ScratchPath().c_str()))
    {
        Check(g_pController != nullptr || PlaybackBase::Count() == 0, "a replay with objects made no controller");
        // A frame is at least its 4-byte frame time, so the bytes bound the
        // frames; one more update finds the end.
        for (size_t frame = 0; frame <= size / 4 + 1 && !playback->IsReplayFinished(); ++frame)
        {
            playback->Update();
            Check(std::isfinite(g_fFrameTime) && g_fFrameTime >= 0.0f && g_fFrameTime <= 60.0f,
                  "the replayed frame time is not a time");
            if (GameController* controller = g_pController)
            {
                for (int16_t id : {int16_t(-1), int16_t(0), int16_t(1), int16_t(2), int16_t(3), int16_t(4), int16_t(5),
                                   int16_t(6), int16_t(7), int16_t(32767)})
                {
                    const float axis = controller->GetAxis(id);
                    Check(axis >= -1.0f && axis <= 1.0f, "an axis reads outside -1..1");
                    controller->WasPressed(id);
                    controller->IsHeld(id);
                }
            }
            GameControllerFactory::GetInstance()->Update();
        }
        Check(playback->IsReplayFinished(), "the replay outlasted its bytes");
    }
    else
    {
        Check(!playback->IsFileOpen(), "a refused replay left its file open");
        Check(PlaybackBase::Count() == 0, "a refused replay left controllers behind");
    }
    playback->Close();
    playback->DeleteAll();
    g_pController = nullptr;
    return 0;
}
