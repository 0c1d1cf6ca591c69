/*
 * Checks which game key each pad button gives, and how pads are counted as they come and go. One
 * test reads the button table directly, the other drives a virtual SDL pad. A change to that pad
 * reaches the game side only through Pump, so a Pump comes between a change and the checks on it.
 */
#include "engine/platform/SdlControllers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/Input.h"

// SDL's virtual game controllers stand in for a plugged-in pad: no device, no display.
namespace {

using Engine::Key;

// Plays one frame of input. SDL has to read the pad before its events can be polled, and OnInput
// runs last so that what Handle passed on counts for this frame.
void Pump(Engine::SdlControllers& pads, Engine::Input& input) {
    SDL_GameControllerUpdate();
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads.Handle(e, input);
    input.OnInput();
}

TEST(SdlControllers, ButtonsMapToTheGamesKeys) {
    struct Case {
        int button;
        Key key;
    };
    for (const Case& c :
         {Case{SDL_CONTROLLER_BUTTON_A, Key::ButtonSouth}, Case{SDL_CONTROLLER_BUTTON_B, Key::ButtonEast},
          Case{SDL_CONTROLLER_BUTTON_START, Key::ButtonStart}, Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
          Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right}, Case{SDL_CONTROLLER_BUTTON_X, Key::Unknown},
          Case{SDL_CONTROLLER_BUTTON_GUIDE, Key::Unknown}})
        EXPECT_EQ(Engine::SdlControllers::ButtonKey(c.button), c.key) << c.button;
}

// Plugged in while the game runs, pressed, pulled out with a button held, plugged in
// again: it taps, goes Back, and nothing stays held once it is gone.
TEST(SdlControllers, APadPluggedInWhileRunningTapsAndGoesCleanly) {
    // Set before the SdlControllers object exists, because SDL reads the hint while it
    // initialises.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Engine::SdlControllers pads;
    if (!pads.Available()) GTEST_SKIP() << "SDL's game controllers are not available here";
    Engine::Input input;
    Pump(pads, input);
    // A real pad may already be plugged in, so the later counts are relative to this one.
    const int before = pads.Count();

    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    Pump(pads, input);
    ASSERT_EQ(pads.Count(), before + 1);
    // SDL finds a stick by instance id only once it is open, so a non-null result shows that the
    // Pump above opened the pad.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    Pump(pads, input);
    EXPECT_TRUE(input.TapThisFrame());
    EXPECT_TRUE(input.GetKeyDown(Key::ButtonSouth));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    Pump(pads, input);
    EXPECT_FALSE(input.GetKey(Key::ButtonSouth));

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
    Pump(pads, input);
    EXPECT_TRUE(input.BackPressed());
    ASSERT_TRUE(input.GetKey(Key::ButtonEast));

    // B is still down and the test never lets it go, so the removal itself has to release the key.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    Pump(pads, input);
    EXPECT_EQ(pads.Count(), before);
    EXPECT_FALSE(input.GetKey(Key::ButtonEast));

    const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(again, 0);
    Pump(pads, input);
    EXPECT_EQ(pads.Count(), before + 1);
    SDL_JoystickDetachVirtual(again);
    Pump(pads, input);
    EXPECT_EQ(pads.Count(), before);
}

}  // namespace
