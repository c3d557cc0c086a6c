// Translation of GLUT keys, the key-down table and the keyboard controllers.
#include "libplayback/keyboard.h"

#include <GL/glut.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Indexed by the low byte of the key code. The mapped codes 0x1000 to 0x1040 have distinct low
// bytes 0x00 to 0x40, but KEY_NONE shares byte 0 with KEY_A.
bool g_bKeyDown[256] = {};
// Each KeyboardController adds itself to this list in its constructor and removes itself in its
// destructor.
std::vector<KeyboardController*> g_KeyboardControllers;

namespace
{
    struct CharacterKey
    {
        unsigned char m_nCharacter;
        unsigned char m_nShifted;
        int16_t m_nCode;
    };

    // Digits with their shifted symbols on a British keyboard; 163 is the
    // pound sign in Latin-1.
    const CharacterKey s_aCharacterKeys[] = {
        {'0', ')', KEY_0},     {'1', '!', KEY_1},    {'2', '"', KEY_2},   {'3', 163, KEY_3},     {'4', '$', KEY_4},
        {'5', '%', KEY_5},     {'6', '^', KEY_6},    {'7', '&', KEY_7},   {'8', '*', KEY_8},     {'9', '(', KEY_9},
        {' ', ' ', KEY_SPACE}, {26, 26, KEY_CTRL_Z}, {13, 13, KEY_ENTER}, {'-', '_', KEY_MINUS}, {'=', '+', KEY_EQUALS},
    };

    struct SpecialKey
    {
        int m_nGlutKey;
        int16_t m_nCode;
    };

    // F1 to F12 are absent because TranslateSpecialKey maps them as a range.
    const SpecialKey s_aSpecialKeys[] = {
        {GLUT_KEY_UP, KEY_UP},       {GLUT_KEY_DOWN, KEY_DOWN},       {GLUT_KEY_LEFT, KEY_LEFT},
        {GLUT_KEY_RIGHT, KEY_RIGHT}, {GLUT_KEY_INSERT, KEY_INSERT},   {GLUT_KEY_HOME, KEY_HOME},
        {GLUT_KEY_END, KEY_END},     {GLUT_KEY_PAGE_UP, KEY_PAGE_UP}, {GLUT_KEY_PAGE_DOWN, KEY_PAGE_DOWN},
    };

    // KEY_NONE is excluded so that an axis with no negative key does not read the down state of
    // KEY_A, which has the same low byte, 0.
    bool IsDown(int16_t code) { return code != KEY_NONE && g_bKeyDown[uint16_t(code) & 0xFF]; }

    // Controllers may not be made or destroyed by a key event, so the list
    // is walked as it stands.
    void Dispatch(int16_t code, bool bDown)
    {
        // The table is updated before the controllers are told, so UpdateAxes sees this key's new
        // state.
        g_bKeyDown[uint16_t(code) & 0xFF] = bDown;
        for (KeyboardController* pController : g_KeyboardControllers)
        {
            if (bDown)
                pController->OnKeyDown(code);
            else
                pController->OnKeyUp(code);
        }
    }

    // An unmapped character is logged and dropped without touching the table.
    void HandleCharacter(unsigned char c, bool bDown)
    {
        const int16_t code = TranslateKey(c);
        if (code == KEY_NONE)
        {
            std::printf("Unrecognised key code %d\n", int(c));
            std::fflush(stdout);
            return;
        }
        Dispatch(code, bDown);
    }

    void HandleSpecial(int k, bool bDown)
    {
        const int16_t code = TranslateSpecialKey(k);
        if (code == KEY_NONE)
        {
            std::printf("Unrecognised special key code %d\n", k);
            std::fflush(stdout);
            return;
        }
        Dispatch(code, bDown);
    }

    // GLUT also passes the mouse position, which is ignored here.
    void OnCharacterDown(unsigned char c, int, int) { HandleCharacter(c, true); }
    void OnCharacterUp(unsigned char c, int, int) { HandleCharacter(c, false); }
    void OnSpecialDown(int k, int, int) { HandleSpecial(k, true); }
    void OnSpecialUp(int k, int, int) { HandleSpecial(k, false); }
}

// Both letter cases give the same code, for example 'c' and 'C' both give KEY_A + 2 = KEY_C. A
// table entry matches on either its plain or its shifted character, so the shift state is not
// kept.
int16_t TranslateKey(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return int16_t(KEY_A + (c - 'a'));
    if (c >= 'A' && c <= 'Z')
        return int16_t(KEY_A + (c - 'A'));
    for (const CharacterKey& key : s_aCharacterKeys)
        if (c == key.m_nCharacter || c == key.m_nShifted)
            return key.m_nCode;
    return KEY_NONE;
}

int16_t TranslateSpecialKey(int k)
{
    // GLUT's F1 to F12 are consecutive, and so are the KeyCodes, so GLUT_KEY_F3 gives KEY_F1 + 2 =
    // KEY_F3.
    if (k >= GLUT_KEY_F1 && k <= GLUT_KEY_F12)
        return int16_t(KEY_F1 + (k - GLUT_KEY_F1));
    for (const SpecialKey& key : s_aSpecialKeys)
        if (k == key.m_nGlutKey)
            return key.m_nCode;
    return KEY_NONE;
}

KeyboardControllerFactory::KeyboardControllerFactory()
{
    glutKeyboardFunc(OnCharacterDown);
    glutKeyboardUpFunc(OnCharacterUp);
    glutSpecialFunc(OnSpecialDown);
    glutSpecialUpFunc(OnSpecialUp);
}

// Each delete removes that controller from the list, so the loop ends once the list is empty.
KeyboardControllerFactory::~KeyboardControllerFactory()
{
    // Each controller takes itself off the list as it goes.
    while (!g_KeyboardControllers.empty())
        delete g_KeyboardControllers.front();

    glutKeyboardFunc(nullptr);
    glutKeyboardUpFunc(nullptr);
    glutSpecialFunc(nullptr);
    glutSpecialUpFunc(nullptr);
}

GameController* KeyboardControllerFactory::CreateController(int kind)
{
    if (kind == CONTROLLER_KEYBOARD)
        return new KeyboardController;
    if (kind == CONTROLLER_NONE)
        return nullptr;
    return GameControllerFactory::CreateController(kind);
}

// Called once per frame after the shell has read its actions, so a press is reported for exactly
// one frame.
void KeyboardControllerFactory::Update()
{
    for (KeyboardController* pController : g_KeyboardControllers)
        pController->ClearPressed();
}

KeyboardController::KeyboardController() { g_KeyboardControllers.push_back(this); }

KeyboardController::~KeyboardController()
{
    std::vector<KeyboardController*>::iterator it =
        std::find(g_KeyboardControllers.begin(), g_KeyboardControllers.end(), this);
    if (it != g_KeyboardControllers.end())
        g_KeyboardControllers.erase(it);
}

// Every action bound to this key is set, so several actions may share one key.
void KeyboardController::OnKeyDown(int16_t code)
{
    for (HoldAction& action : m_HoldActions)
        if (action.m_nKey == code)
            action.m_nState = 1;
    for (PressAction& action : m_PressActions)
        if (action.m_nKey == code)
            action.m_nState = 1;
    UpdateAxes(code);
}

// A release leaves press states alone: a press stays reported until the
// factory clears it, even if the key came up within the same frame.
void KeyboardController::OnKeyUp(int16_t code)
{
    for (HoldAction& action : m_HoldActions)
        if (action.m_nKey == code)
            action.m_nState = 0;
    UpdateAxes(code);
}

void KeyboardController::ClearPressed()
{
    for (PressAction& action : m_PressActions)
        action.m_nState = 0;
}

// An axis is rebuilt from both of its keys, so with both down it reads 0.
void KeyboardController::UpdateAxes(int16_t code)
{
    for (AxisAction& action : m_AxisActions)
    {
        if (action.m_nPositiveKey != code && action.m_nNegativeKey != code)
            continue;
        // The axis is recomputed from both keys: positive down gives 1, negative down gives -1,
        // and both down give 0. A negative key of 0 never counts as down.
        action.m_fValue =
            (IsDown(action.m_nPositiveKey) ? 1.0f : 0.0f) + (IsDown(action.m_nNegativeKey) ? -1.0f : 0.0f);
    }
}
