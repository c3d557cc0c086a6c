// Controller factory, controller bindings and the controller's blocks of the
// replay file.
//
// Header block: type, then each action list as a count and its records.
// Frame block: every press state, every hold state, every axis value, in the
// order of the header, as 4 bytes each. A controller packs its whole frame
// into one buffer and moves it with a single write or read.
#include "libplayback/gamecontroller.h"

#include "libplayback/replaybytes.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>

using namespace ReplayBytes;

// Set by the factory constructor and cleared by DestroyInstance, so at most one factory is
// registered at a time.
GameControllerFactory* GameControllerFactory::ms_pInstance = NULL;
// A controller's destructor resets this to null when it points at that controller.
GameController* g_pController = nullptr;

// Registers this object as the single instance; constructing a second factory before
// DestroyInstance trips the assertion.
GameControllerFactory::GameControllerFactory()
{
    // The assertion's text is reported as written.
    // clang-format off
    assert(ms_pInstance==NULL);
    // clang-format on
    ms_pInstance = this;
}

// The base factory makes only replay controllers and returns null for every other kind, so a
// derived factory handles its own kinds and then falls back to this.
GameController* GameControllerFactory::CreateController(int kind)
{
    if (kind == CONTROLLER_REPLAY)
        return new ReplayController;
    return nullptr;
}

// Fails the assertion if no factory was constructed; where assertions are compiled out it returns
// null instead.
GameControllerFactory* GameControllerFactory::GetInstance()
{
    assert(ms_pInstance && "NEED TO CREATE A CONTROLLER FACTORY OF SOME SORT!!");
    return ms_pInstance;
}

// The destructor is virtual, so deleting through the base pointer runs a derived factory's
// destructor too. Clearing the pointer lets a new factory be constructed, and deleting when no
// factory exists deletes null, which does nothing.
void GameControllerFactory::DestroyInstance()
{
    delete ms_pInstance;
    ms_pInstance = NULL;
}

namespace
{
    // Press record, 8 bytes: id at offset 0, key at 2, state at 4; the caller provides
    // PRESS_RECORD_SIZE bytes at p.
    void EncodePress(uint8_t* p, const PressAction& action)
    {
        PutInt16(p, action.m_nId);
        PutInt16(p + 2, action.m_nKey);
        PutInt32(p + 4, action.m_nState);
    }

    void EncodeHold(uint8_t* p, const HoldAction& action)
    {
        PutInt16(p, action.m_nId);
        PutInt16(p + 2, action.m_nKey);
        PutInt32(p + 4, action.m_nState);
    }

    // Axis record, 12 bytes: id, positive key and negative key at 0, 2 and 4, two zero bytes at 6,
    // and the float value at 8, which fills AXIS_RECORD_SIZE.
    void EncodeAxis(uint8_t* p, const AxisAction& action)
    {
        PutInt16(p, action.m_nId);
        PutInt16(p + 2, action.m_nPositiveKey);
        PutInt16(p + 4, action.m_nNegativeKey);
        PutInt16(p + 6, 0);
        PutFloat(p + 8, action.m_fValue);
    }

    void DecodePress(const uint8_t* p, PressAction& action)
    {
        action.m_nId = GetInt16(p);
        action.m_nKey = GetInt16(p + 2);
        action.m_nState = GetInt32(p + 4);
    }

    void DecodeHold(const uint8_t* p, HoldAction& action)
    {
        action.m_nId = GetInt16(p);
        action.m_nKey = GetInt16(p + 2);
        action.m_nState = GetInt32(p + 4);
    }

    // The two padding bytes after the negative key are not interpreted.
    void DecodeAxis(const uint8_t* p, AxisAction& action)
    {
        action.m_nId = GetInt16(p);
        action.m_nPositiveKey = GetInt16(p + 2);
        action.m_nNegativeKey = GetInt16(p + 4);
        action.m_fValue = GetFloat(p + 8);
    }

    // Grows the block once, then writes the count and each record at consecutive offsets. For
    // example, two press actions appended to a 4-byte block grow it to 4 + 4 + 16 = 24 bytes, with
    // the count at 4 and the records at 8 and 16.
    template <class Action>
    void AppendList(std::vector<uint8_t>& block, const std::vector<Action>& actions, size_t recordSize,
                    void (*encode)(uint8_t*, const Action&))
    {
        size_t offset = block.size();
        // Pointers into the block are taken only after this resize, because the resize may
        // reallocate the storage.
        block.resize(offset + 4 + actions.size() * recordSize);
        PutInt32(&block[offset], int32_t(actions.size()));
        offset += 4;
        for (const Action& action : actions)
        {
            encode(&block[offset], action);
            offset += recordSize;
        }
    }

    // Reads a count and that many records. The count comes from outside, so
    // it is checked against the bytes left in the file before anything is
    // reserved for it; a stream that cannot be measured grows only as records
    // actually arrive.
    template <class Action>
    bool ReadList(FILE* pFile, const char* pKind, size_t recordSize, void (*decode)(const uint8_t*, Action&),
                  std::vector<Action>& actions, std::string& error)
    {
        int32_t nCount = 0;
        if (!ReadInt32(pFile, nCount))
        {
            error = std::string("the ") + pKind + " action count is cut short";
            return false;
        }
        // A negative count is rejected before it is multiplied or converted to size_t, where it
        // would turn into a huge value.
        if (nCount < 0)
        {
            error = std::string("the ") + pKind + " action count " + std::to_string(nCount) + " is negative";
            return false;
        }
        const long nLeft = BytesLeft(pFile);
        // The product is taken in 64 bits so that a count near the int32 maximum cannot overflow.
        // For example, 1000 axis records need 12000 bytes, so with only 500 bytes left the list is
        // refused.
        if (nLeft >= 0 && int64_t(nCount) * int64_t(recordSize) > int64_t(nLeft))
        {
            error = std::string("the ") + pKind + " action count " + std::to_string(nCount) + " needs " +
                    std::to_string(int64_t(nCount) * int64_t(recordSize)) + " bytes but only " + std::to_string(nLeft) +
                    " are left";
            return false;
        }

        actions.clear();
        if (nLeft >= 0)
            actions.reserve(size_t(nCount));
        // The buffer is sized for the largest record (12 bytes), so it also serves the 8-byte
        // press and hold records.
        uint8_t record[AXIS_RECORD_SIZE];
        for (int32_t i = 0; i < nCount; ++i)
        {
            if (std::fread(record, recordSize, 1, pFile) != 1)
            {
                error = std::string(pKind) + " action " + std::to_string(i + 1) + " of " + std::to_string(nCount) +
                        " is cut short";
                return false;
            }
            // An element is added only after all of its bytes have been read.
            actions.emplace_back();
            decode(record, actions.back());
        }
        return true;
    }
}

GameController::~GameController()
{
    if (g_pController == this)
        g_pController = nullptr;
}

// Duplicate ids are not checked: a second binding is appended, and the lookups use the first
// match. Each state starts at 0, and the call always returns true.
bool GameController::AddPressAction(int16_t id, int16_t key)
{
    m_PressActions.push_back(PressAction{id, key, 0});
    return true;
}

bool GameController::AddHoldAction(int16_t id, int16_t key)
{
    m_HoldActions.push_back(HoldAction{id, key, 0});
    return true;
}

// Binds a single-key axis with negative key 0, so its value is only ever 0 or 1.
bool GameController::AddAxisAction(int16_t id, int16_t key) { return AddAxisAction(id, key, 0); }

bool GameController::AddAxisAction(int16_t id, int16_t positiveKey, int16_t negativeKey)
{
    m_AxisActions.push_back(AxisAction{id, positiveKey, negativeKey, 0.0f});
    return true;
}

// A linear search by id, where the first match wins and an unbound id reads false; IsHeld and
// GetAxis work the same way, with GetAxis returning 0 for an unbound id.
bool GameController::WasPressed(int16_t id) const
{
    for (const PressAction& action : m_PressActions)
        if (action.m_nId == id)
            return action.m_nState != 0;
    return false;
}

bool GameController::IsHeld(int16_t id) const
{
    for (const HoldAction& action : m_HoldActions)
        if (action.m_nId == id)
            return action.m_nState != 0;
    return false;
}

float GameController::GetAxis(int16_t id) const
{
    for (const AxisAction& action : m_AxisActions)
        if (action.m_nId == id)
            return action.m_fValue;
    return 0.0f;
}

void GameController::OnReplayEnded()
{
    for (PressAction& action : m_PressActions)
        action.m_nState = 0;
    for (HoldAction& action : m_HoldActions)
        action.m_nState = 0;
    for (AxisAction& action : m_AxisActions)
        action.m_fValue = 0.0f;
}

// Four bytes per action, so 2 press, 1 hold and 1 axis action give 16 bytes. With no actions the
// buffer stays null and the frame size stays 0, so WriteFrame and ReadFrame return false.
bool GameController::AllocateFrameBuffer()
{
    const size_t nActions = m_PressActions.size() + m_HoldActions.size() + m_AxisActions.size();
    if (nActions == 0)
        return false;
    m_nFrameSize = int32_t(4 * nActions);
    m_pFrameBuffer.reset(new uint8_t[size_t(m_nFrameSize)]);
    return true;
}

// The old buffer is dropped first, so even a failed call leaves no buffer sized for different
// bindings. Unlike ReadHeader, this writes the playback type itself.
bool GameController::WriteHeader(FILE* pFile)
{
    m_pFrameBuffer.reset();
    m_nFrameSize = 0;

    std::vector<uint8_t> block(4);
    PutInt32(&block[0], XPB_Controller);
    AppendList(block, m_PressActions, PRESS_RECORD_SIZE, EncodePress);
    AppendList(block, m_HoldActions, HOLD_RECORD_SIZE, EncodeHold);
    AppendList(block, m_AxisActions, AXIS_RECORD_SIZE, EncodeAxis);
    // The whole block goes out in a single write.
    const bool bWritten = std::fwrite(block.data(), block.size(), 1, pFile) == 1;

    // AllocateFrameBuffer comes first in the && so that it runs even when the write failed.
    return AllocateFrameBuffer() && bWritten;
}

// The playback type must already have been consumed, as ReadHeaders in the playback manager does.
// On failure the bindings are unchanged but the frame buffer is left null.
bool GameController::ReadHeader(FILE* pFile)
{
    m_pFrameBuffer.reset();
    m_nFrameSize = 0;
    // A block with three empty lists passes every check, yet AllocateFrameBuffer then returns
    // false with this error still empty; ReadHeaders treats that as no error, and the controller's
    // frame size is 0.
    m_ReadError.clear();

    // Read into fresh lists so that a damaged block changes no binding.
    std::vector<PressAction> press;
    std::vector<HoldAction> hold;
    std::vector<AxisAction> axes;
    if (!ReadList(pFile, "press", PRESS_RECORD_SIZE, DecodePress, press, m_ReadError) ||
        !ReadList(pFile, "hold", HOLD_RECORD_SIZE, DecodeHold, hold, m_ReadError) ||
        !ReadList(pFile, "axis", AXIS_RECORD_SIZE, DecodeAxis, axes, m_ReadError))
        return false;

    // The frame size is a 32-bit byte count of 4 bytes per action.
    const size_t nActions = press.size() + hold.size() + axes.size();
    // The limit is INT32_MAX / 4 = 536870911 actions, above which m_nFrameSize would overflow.
    if (nActions > size_t(std::numeric_limits<int32_t>::max() / 4))
    {
        m_ReadError = std::to_string(nActions) + " actions are more than a frame can hold";
        return false;
    }

    // The new lists replace the bindings only after every check has passed.
    m_PressActions.swap(press);
    m_HoldActions.swap(hold);
    m_AxisActions.swap(axes);
    return AllocateFrameBuffer();
}

bool GameController::WriteFrame(FILE* pFile)
{
    if (!m_pFrameBuffer)
        return false;
    // Actions must not be added between WriteHeader and WriteFrame; the assertion checks that the
    // buffer still matches the bindings.
    assert(size_t(m_nFrameSize) == 4 * (m_PressActions.size() + m_HoldActions.size() + m_AxisActions.size()));

    uint8_t* p = m_pFrameBuffer.get();
    // Press, then hold, then axis: the order of the header, which ReadFrame relies on.
    for (const PressAction& action : m_PressActions)
    {
        PutInt32(p, action.m_nState);
        p += 4;
    }
    for (const HoldAction& action : m_HoldActions)
    {
        PutInt32(p, action.m_nState);
        p += 4;
    }
    for (const AxisAction& action : m_AxisActions)
    {
        PutFloat(p, action.m_fValue);
        p += 4;
    }
    return std::fwrite(m_pFrameBuffer.get(), size_t(m_nFrameSize), 1, pFile) == 1;
}

bool GameController::ReadFrame(FILE* pFile)
{
    if (!m_pFrameBuffer)
        return false;
    assert(size_t(m_nFrameSize) == 4 * (m_PressActions.size() + m_HoldActions.size() + m_AxisActions.size()));

    // The frame is read into the buffer first, and no action changes until every axis value has
    // been checked.
    if (std::fread(m_pFrameBuffer.get(), size_t(m_nFrameSize), 1, pFile) != 1)
        return false;

    // An axis reads -1, 0 or 1; a frame with anything else (not a number, a
    // huge value) is damaged and leaves the actions as they were.
    const uint8_t* pAxes = m_pFrameBuffer.get() + 4 * (m_PressActions.size() + m_HoldActions.size());
    for (size_t i = 0; i < m_AxisActions.size(); ++i)
    {
        const float value = GetFloat(pAxes + 4 * i);
        // The check is written as a negation so that NaN, which fails every comparison, is
        // rejected too.
        if (!(value >= -1.0f && value <= 1.0f))
            return false;
    }

    // This second pass applies the frame in the same press, hold, axis order that WriteFrame used.
    const uint8_t* p = m_pFrameBuffer.get();
    for (PressAction& action : m_PressActions)
    {
        action.m_nState = GetInt32(p);
        p += 4;
    }
    for (HoldAction& action : m_HoldActions)
    {
        action.m_nState = GetInt32(p);
        p += 4;
    }
    for (AxisAction& action : m_AxisActions)
    {
        action.m_fValue = GetFloat(p);
        p += 4;
    }
    return true;
}
