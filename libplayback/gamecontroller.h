// Game controllers: numbered actions bound to keys.
//
// The shell binds press, hold and axis actions by id and asks for their state
// each frame. Controllers come from the one GameControllerFactory and are
// playback objects: their bindings form a header block of the replay file and
// their action states a frame block, so a ReplayController made from the
// file answers exactly as the recorded controller did.
#pragma once

#include "libplayback/playbackbase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum
{
    CONTROLLER_KEYBOARD = 0,
    CONTROLLER_NONE = 1,
    CONTROLLER_REPLAY = 3
};

// Fired when its key went down since the last clear.
struct PressAction
{
    int16_t m_nId;
    int16_t m_nKey;
    int32_t m_nState;
};

// Set while its key is down.
struct HoldAction
{
    int16_t m_nId;
    int16_t m_nKey;
    int32_t m_nState;
};

// -1, 0 or 1 from a positive and an optional negative key (0 = none).
struct AxisAction
{
    int16_t m_nId;
    int16_t m_nPositiveKey;
    int16_t m_nNegativeKey;
    float m_fValue;
};

// Bytes of each record in a header block.
enum
{
    PRESS_RECORD_SIZE = 8,
    HOLD_RECORD_SIZE = 8,
    AXIS_RECORD_SIZE = 12
};

class GameController;

class GameControllerFactory
{
public:
    GameControllerFactory();
    virtual ~GameControllerFactory() {}

    // Makes a controller of the given kind, owned by the caller, or null.
    virtual GameController* CreateController(int kind);
    // Once per frame, after the shell has read its actions.
    virtual void Update() {}

    static GameControllerFactory* GetInstance();
    static void DestroyInstance();

    static GameControllerFactory* ms_pInstance;
};

class GameController : public PlaybackBase
{
public:
    GameController() = default;
    // Releases the frame buffer; if the shell's g_pController points here it
    // becomes null rather than dangling.
    ~GameController() override;

    void Update() override = 0;
    bool WriteHeader(FILE* pFile) override;
    bool ReadHeader(FILE* pFile) override;
    bool WriteFrame(FILE* pFile) override;
    // False, with the actions as they were, when the frame is cut short or
    // holds an axis value outside -1..1 (a damaged file).
    bool ReadFrame(FILE* pFile) override;
    int32_t GetFrameSize() const override { return m_nFrameSize; }
    // Nothing pressed or held and every axis at 0.
    void OnReplayEnded() override;

    bool AddPressAction(int16_t id, int16_t key);
    bool AddHoldAction(int16_t id, int16_t key);
    bool AddAxisAction(int16_t id, int16_t key);
    bool AddAxisAction(int16_t id, int16_t positiveKey, int16_t negativeKey);

    bool WasPressed(int16_t id) const;
    bool IsHeld(int16_t id) const;
    float GetAxis(int16_t id) const;

    // Why the last ReadHeader refused its block; empty after a sound one.
    const std::string& GetReadError() const { return m_ReadError; }

protected:
    std::vector<PressAction> m_PressActions;
    std::vector<HoldAction> m_HoldActions;
    std::vector<AxisAction> m_AxisActions;

private:
    // Sizes the frame buffer for the bound actions; false if there are none.
    bool AllocateFrameBuffer();

    std::unique_ptr<uint8_t[]> m_pFrameBuffer;
    int32_t m_nFrameSize = 0;
    std::string m_ReadError;
};

// Actions come only from the replay file.
class ReplayController : public GameController
{
public:
    void Update() override {}
};

// The shell's current controller.
extern GameController* g_pController;
