// Keyboard input: GLUT's four keyboard callbacks turned into internal key
// codes, a table of the keys that are down, and the keyboard controllers
// whose actions follow them.
//
// Key codes are 16-bit values from 4096; 0 means no key. The shifted symbols
// are those of a British layout (shift+2 is '"', shift+3 the pound sign).
#pragma once

#include "libplayback/gamecontroller.h"

#include <cstdint>
#include <vector>

// clang-format off
enum KeyCode : int16_t
{
    KEY_NONE = 0,
    KEY_A = 0x1000, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    KEY_0 = 0x101A, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_UP = 0x1024,
    KEY_DOWN = 0x1025,
    KEY_LEFT = 0x1026,
    KEY_RIGHT = 0x1027,
    KEY_SPACE = 0x1028,
    // 0x1029 is produced by no key.
    KEY_CTRL_Z = 0x102A,
    KEY_F1 = 0x102B, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    // 0x1037 and 0x1038 are produced by no key.
    KEY_ENTER = 0x1039,
    KEY_INSERT = 0x103A,
    KEY_HOME = 0x103B,
    KEY_END = 0x103C,
    KEY_PAGE_UP = 0x103D,
    KEY_PAGE_DOWN = 0x103E,
    KEY_MINUS = 0x103F,
    KEY_EQUALS = 0x1040
};
// clang-format on

// Key code of a character as GLUT delivers it; 0 for a character not mapped.
int16_t TranslateKey(unsigned char c);
// Key code of a GLUT special key (GLUT_KEY_*); 0 for a key not mapped.
int16_t TranslateSpecialKey(int k);

// Down flags by the low byte of a key code, shared by all keyboard controllers.
extern bool g_bKeyDown[256];

class KeyboardController;

// Live keyboard controllers, in no particular order; not owning.
extern std::vector<KeyboardController*> g_KeyboardControllers;

// The controller factory the shell installs: it hooks the GLUT keyboard
// callbacks on construction and unhooks them on destruction, when it also
// deletes the keyboard controllers still alive.
class KeyboardControllerFactory : public GameControllerFactory
{
public:
    KeyboardControllerFactory();
    ~KeyboardControllerFactory() override;

    // CONTROLLER_KEYBOARD makes a KeyboardController, CONTROLLER_NONE null,
    // anything else is left to the base factory.
    GameController* CreateController(int kind) override;
    // Clears the press states after the shell has read them.
    void Update() override;
};

class KeyboardController : public GameController
{
public:
    KeyboardController();
    ~KeyboardController() override;

    void Update() override {}

    void OnKeyDown(int16_t code);
    void OnKeyUp(int16_t code);
    void ClearPressed();

private:
    void UpdateAxes(int16_t code);
};
