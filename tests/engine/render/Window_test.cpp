// The window system over SDL's dummy video driver: real SDL windows and events
// without a display.
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/Backends.h"
#include "engine/platform/SdlHandles.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Vec2;

using testing_support::ScopedEnv;

// An engine with a real window and renderer. The default 1000x960 is wider than 9:16, so the view
// is 960 * 9 / 16 = 540 pixels wide with a bar of (1000 - 540) / 2 = 230 on each side. Expected
// pointer positions and pixel samples below rest on these numbers, so a change of the default size
// changes them too.
struct WindowFixture {
  explicit WindowFixture(int width = 1000, int height = 960,
                         std::vector<engine::Screenshot> shots = {}) {
    engine::EngineConfig c;
    c.screenshots = std::move(shots);
    c.headless = false;
    c.fixedTime = true;
    c.width = width;
    c.height = height;
    c.contentRoot = content.path();
    c.quietLog = true;
    // The member initialisers have run before this body, so the driver variable is set and the
    // content folder exists by the time the engine is built and the window opens.
    eng = std::make_unique<engine::Engine>(c);
    // Only the two platform ends, in their frame order: no audio device here.
    eng->AddSystem(std::make_unique<engine::WindowSystem>(*eng));
    eng->AddSystem(std::make_unique<engine::RenderSystem>(*eng));
    // Null if no such system was added; the first test asserts that it is there before using it.
    window = eng->FindSystem<engine::WindowSystem>();
  }
  // Queues events, then runs one frame, which pumps them.
  void Frame(std::initializer_list<SDL_Event> events) {
    // SDL_PushEvent takes a non-const pointer, and the list's elements are const, hence the copy.
    // SDL copies the event into its queue, so the local may end at once.
    for (SDL_Event e : events) SDL_PushEvent(&e);
    eng->RunFrame();
  }
  engine::Input& input() { return eng->input(); }

  // Declared first, so it is set before the engine exists and destroyed after it. Moved below eng,
  // it would end while the window is still open.
  ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
  testing_support::TempDir content;
  // Declared after content, so the engine goes before the folder it was pointed at.
  std::unique_ptr<engine::Engine> eng;
  // Owned by eng and valid only as long as it lives.
  engine::WindowSystem* window = nullptr;
};

// A left button event in window pixels, with y counted down from the top. The type decides whether
// it is a press or a release. Passing SDL_TOUCH_MOUSEID as which marks it as the mouse event SDL
// makes up from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Finger positions are fractions of the whole window, bars included, not pixels: in a 1000 pixel
// wide window x = 0.25 is pixel 250. The finger id stays 0, so all fingers made here share one id.
SDL_Event Finger(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// A press without a release; the modifiers stay zero, which KeyWith changes where a case needs
// them.
SDL_Event KeyPress(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

// Only the kind of window event is set. The window id and both data fields stay zero, so a handler
// learns no size or position from it.
SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(WindowSystem, OpensAWindowWhoseViewIsTheLetterboxedRectangle) {
  WindowFixture f;
  ASSERT_NE(f.window, nullptr);
  ASSERT_TRUE(f.window->ok());
  // The full height is used and the width is cut to 540, which leaves x = 230. The input's screen
  // size below is that of this view, not of the 1000 pixel wide window.
  EXPECT_EQ(f.window->viewRect(), (engine::ViewRect{230, 0, 540, 960}));
  EXPECT_EQ(f.input().screenWidth(), 540);
  EXPECT_EQ(f.input().screenHeight(), 960);
  // The renderer comes last and draws into this window.
  f.Frame({});
  EXPECT_TRUE(f.eng->FindSystem<engine::RenderSystem>()->ok());
  EXPECT_FALSE(f.eng->quitting());
}

TEST(WindowSystem, DrawsIntoTheWindowAndScreenshotsIt) {
  testing_support::TempDir out;
  const std::string file = (out / "window.png").string();
  // The shot is asked for with number 1, and two frames are run below before the file is read.
  WindowFixture f(1000, 960, {{1, file}});
  testing_support::WriteFile(
      f.content / "Scenes/W.json",
      std::string(R"({"objects":[)") + render_test::RenderFixture::kCamera + "," +
          render_test::Sprite("Box", R"("kind":"Box","size":[1,1],"color":"#FF0000")", "[1,0,0]") +
          "]}");
  // The scene file has to be on disk before this call; the extra parentheses around the
  // assertion's text are not needed since error is filled first and streamed only on failure.
  std::string error;
  ASSERT_TRUE(f.eng->scenes().LoadScene("W", error)) << error;
  f.Frame({});
  f.Frame({});
  engine::Image img;
  ASSERT_TRUE(engine::ReadPng(file, img, error)) << error;
  // The picture covers the whole window with its bars, so the samples below are in window pixels
  // and add the 230 pixel offset of the view themselves.
  EXPECT_EQ(img.width, 1000);
  EXPECT_EQ(img.height, 960);
  auto at = [&](int x, int y) { return img.At(x, y); };
  using render_test::Near;
  EXPECT_TRUE(Near(at(100, 480), render_test::Rgba(0)));  // bar
  EXPECT_TRUE(Near(at(900, 480), render_test::Rgba(0)));  // bar
  EXPECT_TRUE(Near(at(500, 100), render_test::RenderFixture::kBackground));
  // One unit right of the view's centre (96 px a unit).
  EXPECT_TRUE(Near(at(230 + 270 + 96, 480), render_test::Rgba(0xFF0000)));
  // And the window shows it: what its framebuffer holds, in its own layout.
  SDL_Surface* shown = SDL_GetWindowSurface(f.window->native()->window.get());
  // The surface belongs to the window, so it is not freed here.
  ASSERT_NE(shown, nullptr) << SDL_GetError();
  // Reads one pixel of the window's own surface as RGBA, so that it can be compared with the same
  // expected colours as the PNG.
  auto shownAt = [&](int x, int y) {
    Uint32 pixel = 0;
    // Rows are pitch bytes apart, which may be more than width times pixel size. Copying just
    // BytesPerPixel bytes into a zeroed value keeps the read inside the pixel and free of
    // alignment demands.
    std::memcpy(&pixel,
                static_cast<const std::uint8_t*>(shown->pixels) + y * shown->pitch +
                    x * shown->format->BytesPerPixel,
                shown->format->BytesPerPixel);
    std::array<std::uint8_t, 4> rgba{};
    // The surface's format says where each channel sits, so the order of the bytes in memory does
    // not matter here.
    SDL_GetRGBA(pixel, shown->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    rgba[3] = 255;  // a framebuffer's fourth byte may be unused
    return rgba;
  };
  EXPECT_TRUE(Near(shownAt(100, 480), render_test::Rgba(0)));
  EXPECT_TRUE(Near(shownAt(500, 100), render_test::RenderFixture::kBackground));
  EXPECT_TRUE(Near(shownAt(230 + 270 + 96, 480), render_test::Rgba(0xFF0000)));
}

// View positions count from the view's bottom left, with y up. A mouse pixel is taken at its
// centre: (500, 100) gives x = 500 - 230 + 0.5 = 270.5 and y = 960 - 100 - 0.5 = 859.5. A finger
// has no half pixel: (0.5, 0.25) gives x = 500 - 230 = 270 and y = 0.75 * 960 = 720.
TEST(WindowSystem, PointerPressesInViewPixelsAndNotOnTheBars) {
  struct Case {
    const char* name;
    SDL_Event event;
    bool pressed;
    // Read only when pressed is true, so the cases on the bars leave it empty.
    Vec2 at;
  };
  const std::vector<Case> cases = {
      {"mouse in the view", Mouse(SDL_MOUSEBUTTONDOWN, 500, 100), true, {270.5f, 859.5f}},
      {"mouse at the view's bottom left", Mouse(SDL_MOUSEBUTTONDOWN, 230, 959), true, {0.5f, 0.5f}},
      {"mouse on the left bar", Mouse(SDL_MOUSEBUTTONDOWN, 100, 480), false, {}},
      {"mouse on the right bar", Mouse(SDL_MOUSEBUTTONDOWN, 900, 480), false, {}},
      {"touch as mouse is left to the finger events",
       Mouse(SDL_MOUSEBUTTONDOWN, 500, 480, SDL_TOUCH_MOUSEID),
       false,
       {}},
      {"finger in the view", Finger(SDL_FINGERDOWN, 0.5f, 0.25f), true, {270, 720}},
      {"finger on a bar", Finger(SDL_FINGERDOWN, 0.1f, 0.5f), false, {}},
  };
  // One engine serves the whole table, so a case must not leave the pointer held for the next.
  WindowFixture f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.Frame({c.event});
    EXPECT_EQ(f.input().GetPointerDown(), c.pressed);
    if (c.pressed) {
      EXPECT_FLOAT_EQ(f.input().pointerPosition().x, c.at.x);
      EXPECT_FLOAT_EQ(f.input().pointerPosition().y, c.at.y);
    }
    // The release lies at (0, 0), on the left bar. A press must end wherever the button comes up,
    // or it would stay held after a drag out of the view; the finger cases are released by this
    // mouse event as well.
    f.Frame({Mouse(SDL_MOUSEBUTTONUP, 0, 0)});
    EXPECT_FALSE(f.input().GetPointerHeld());
  }
}

// An arrow key acts as a tap on its half of the view as well as a key, so the pointer has to go
// down at that half's tap point.
TEST(WindowSystem, ArrowKeysPressTheHalvesAndEscapeQuits) {
  WindowFixture f;
  f.Frame({KeyPress(SDLK_LEFT)});
  EXPECT_TRUE(f.input().GetKeyDown(engine::Key::Left));
  EXPECT_TRUE(f.input().GetPointerDown());
  EXPECT_EQ(f.input().pointerPosition(), f.input().LeftTapPoint());
  f.Frame({KeyPress(SDLK_RIGHT)});
  EXPECT_TRUE(f.input().GetKeyDown(engine::Key::Right));
  // No key release was sent, so this holds only because GetKeyDown tells of presses that arrived
  // in the current frame.
  EXPECT_FALSE(f.input().GetKeyDown(engine::Key::Left));
  EXPECT_EQ(f.input().pointerPosition(), f.input().RightTapPoint());
  EXPECT_FALSE(f.eng->quitting());
  f.Frame({KeyPress(SDLK_ESCAPE)});
  EXPECT_TRUE(f.input().GetKeyDown(engine::Key::Escape));
  EXPECT_TRUE(f.eng->quitting());
  // Quitting with Escape is a normal end, so the exit code stays 0.
  EXPECT_EQ(f.eng->exitCode(), 0);
}

// Sets the modifiers in the key event itself, so a case such as Shift+Tab needs no separate press
// of Shift.
SDL_Event KeyWith(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e = KeyPress(key);
  e.key.keysym.mod = mod;
  return e;
}

// The device id stays 0 and no controller has to be attached: the event alone must be enough to
// reach the input.
SDL_Event ControllerButton(Uint8 button) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = button;
  return e;
}

// Return and keypad Enter arrive as one key, and Shift+Tab arrives as Up where plain Tab stays
// Tab. Only the left shoulder and d-pad right also press the pointer here; the focus keys must
// not, or moving through a menu would steer as well.
TEST(WindowSystem, FocusKeysAndControllerButtonsReachTheInputAsTheScriptNamesThem) {
  using engine::Key;
  using P = engine::PadButton;
  struct Case {
    const char* name;
    SDL_Event event;
    // A case names either a key or a pad button, and the empty one is not checked.
    std::optional<Key> key;
    std::optional<P> pad;
    bool steers;  // a press on a half of the view
  };
  const std::vector<Case> cases = {
      {"Return", KeyWith(SDLK_RETURN), Key::Return, {}, false},
      {"keypad Enter", KeyWith(SDLK_KP_ENTER), Key::Return, {}, false},
      {"Space", KeyWith(SDLK_SPACE), Key::Space, {}, false},
      {"Up", KeyWith(SDLK_UP), Key::Up, {}, false},
      {"Down", KeyWith(SDLK_DOWN), Key::Down, {}, false},
      {"Tab", KeyWith(SDLK_TAB), Key::Tab, {}, false},
      {"Shift+Tab goes back", KeyWith(SDLK_TAB, KMOD_LSHIFT), Key::Up, {}, false},
      {"A", ControllerButton(SDL_CONTROLLER_BUTTON_A), {}, P::A, false},
      {"B", ControllerButton(SDL_CONTROLLER_BUTTON_B), {}, P::B, false},
      {"left shoulder",
       ControllerButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
       {},
       P::LeftShoulder,
       true},
      {"d-pad right", ControllerButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), {}, P::DpadRight, true},
      {"d-pad up", ControllerButton(SDL_CONTROLLER_BUTTON_DPAD_UP), {}, P::DpadUp, false},
  };
  WindowFixture f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.Frame({c.event});
    if (c.key) {
      EXPECT_TRUE(f.input().GetKeyDown(*c.key));
    }
    if (c.pad) {
      EXPECT_TRUE(f.input().GetPadButtonDown(*c.pad));
    }
    EXPECT_TRUE(f.input().keysUsed());
    EXPECT_TRUE(f.input().playerActed());
    EXPECT_EQ(f.input().GetPointerDown(), c.steers);
    // An empty frame parts the cases, so a press still waiting would not be counted for the next
    // one.
    f.Frame({});
  }
  EXPECT_FALSE(f.eng->quitting());
}

// The same event is sent twice: once to enter fullscreen and once to leave it, after which the
// 540x960 window must be back. At 1024x768 the fullscreen view is 768 * 9 / 16 = 432 wide, with
// bars of 296.
TEST(WindowSystem, F11AndAltEnterToggleDesktopFullscreenLetterboxed) {
  WindowFixture f(540, 960);
  SDL_DisplayMode desktop{};
  // The expected view is worked out from the size SDL reports, so the test holds for other desktop
  // sizes too.
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
  for (SDL_Event toggle : {KeyWith(SDLK_F11), KeyWith(SDLK_RETURN, KMOD_LALT)}) {
    f.Frame({toggle});
    f.Frame({});  // the resize arrives as an event
    EXPECT_TRUE(f.window->fullscreen());
    EXPECT_EQ(f.window->viewRect(), engine::LetterboxView(desktop.w, desktop.h));
    EXPECT_FALSE(f.input().GetKeyDown(engine::Key::Return)) << "Alt+Enter presses nothing";
    f.Frame({toggle});
    f.Frame({});
    EXPECT_FALSE(f.window->fullscreen());
    EXPECT_EQ(f.window->viewRect(), (engine::ViewRect{0, 0, 540, 960}));
  }
}

// Three engines run one after another over the same data folder, so what the first leaves in
// settings.json is what the second starts from. Their order matters.
TEST(WindowSystem, AFirstWindowFitsItsScreenAndTheNextStartsAsTheLastWasLeft) {
  // The dummy driver's screen is 1024x768: a laptop's height, too low for 540x960.
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  testing_support::TempDir data, content;
  // Sets no width or height, so the size asked for is the configuration's default, which the last
  // block shows to be 540x960. The flag decides whether the settings and the screen may change it.
  auto open = [&](bool fromSettings) {
    engine::EngineConfig c;
    c.headless = false;
    c.contentRoot = content.path();
    c.dataDir = data.path();
    c.quietLog = true;
    c.windowFromSettings = fromSettings;
    auto eng = std::make_unique<engine::Engine>(c);
    eng->AddSystem(std::make_unique<engine::WindowSystem>(*eng));
    return eng;
  };
  {
    // The engine lives until the end of its block, and the window pointer with it. The file is
    // read only after that, when the engine is gone.
    auto eng = open(true);
    auto* window = eng->FindSystem<engine::WindowSystem>();
    // 768 rows less the title bar's allowance, at 9:16.
    EXPECT_EQ(window->viewRect(), (engine::ViewRect{0, 0, 405, 720}));
    EXPECT_FALSE(window->fullscreen());
    SDL_Event f11 = KeyWith(SDLK_F11);
    SDL_PushEvent(&f11);
    eng->RunFrame();
    EXPECT_TRUE(window->fullscreen());
  }
  const std::string kept = testing_support::ReadFile(data / "settings.json");
  // The window was fullscreen when it closed, yet the size kept is the 405x720 it had before. Were
  // the desktop's size kept instead, leaving fullscreen in the next run could not restore the
  // window.
  EXPECT_NE(kept.find(R"("width": 405)"), std::string::npos) << kept;
  EXPECT_NE(kept.find(R"("height": 720)"), std::string::npos) << kept;
  EXPECT_NE(kept.find(R"("fullscreen": true)"), std::string::npos) << kept;
  {
    auto eng = open(true);
    auto* window = eng->FindSystem<engine::WindowSystem>();
    EXPECT_TRUE(window->fullscreen()) << "as it was left";
    SDL_Event f11 = KeyWith(SDLK_F11);
    SDL_PushEvent(&f11);
    eng->RunFrame();
    // The first frame handles the key; the second takes in the resize event that follows from it.
    eng->RunFrame();
    EXPECT_EQ(window->viewRect(), (engine::ViewRect{0, 0, 405, 720})) << "the kept window size";
  }
  {
    // An exact size (--size) wins over the kept one, even one that does not fit.
    auto eng = open(false);
    auto* window = eng->FindSystem<engine::WindowSystem>();
    EXPECT_FALSE(window->fullscreen());
    // 960 rows are more than the screen's 768, so neither the fitting nor the kept 405x720 has
    // been applied.
    EXPECT_EQ(window->viewRect(), (engine::ViewRect{0, 0, 540, 960}));
  }
}

TEST(WindowSystem, ClosingTheWindowQuits) {
  // SDL_Event is a union whose first member is the type, so the braces set just that and make a
  // plain quit event.
  for (SDL_Event e : {WindowEvent(SDL_WINDOWEVENT_CLOSE), SDL_Event{SDL_QUIT}}) {
    // A new engine for each event, since one that is already quitting would pass the second case
    // whatever the event did.
    WindowFixture f;
    f.Frame({e});
    EXPECT_TRUE(f.eng->quitting());
    EXPECT_EQ(f.eng->exitCode(), 0);
  }
}

// Frames still run during a pause, but with a time step of zero, so the pause shows in deltaTime
// as well as in the flag.
TEST(WindowSystem, FocusLossPausesUntilFocusReturns) {
  WindowFixture f;
  f.Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_TRUE(f.eng->paused());
  EXPECT_FALSE(f.window->focused());
  f.Frame({});
  EXPECT_FLOAT_EQ(f.eng->time().deltaTime, 0.0f);
  f.Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_FALSE(f.eng->paused());
  // The step is checked one frame after the one that brought the focus back.
  f.Frame({});
  EXPECT_GT(f.eng->time().deltaTime, 0.0f);
}

// Being hidden and being without focus are two separate reasons to pause, and the engine runs on
// only when neither holds. A single flag set by one event and cleared by the other would fail the
// third step.
TEST(WindowSystem, AHiddenWindowPausesAsFocusLossDoes) {
  struct Case {
    const char* name;
    Uint8 hide, show;
  };
  const Case cases[] = {
      {"a browser tab in the background", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
      {"a minimised window", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowFixture f;
    f.Frame({WindowEvent(c.hide)});
    EXPECT_TRUE(f.eng->paused());
    f.Frame({WindowEvent(c.show)});
    EXPECT_FALSE(f.eng->paused());
    // Shown again without focus: still paused until the focus returns.
    f.Frame({WindowEvent(c.hide), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(c.show)});
    EXPECT_TRUE(f.eng->paused());
    f.Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_FALSE(f.eng->paused());
  }
}

// If two presses shared a frame, game code that asks once a frame would see only one of them. The
// positions follow from the 230 pixel bar: a finger at x = 0.25 is 250 - 230 = 20, one at 0.75 is
// 750 - 230 = 520, and the left key taps at a quarter of the view, 540 / 4 = 135.
TEST(WindowSystem, EachPressOfAFrameAfterTheFirstWaitsForAFrameOfItsOwn) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;  // all in one frame
    std::vector<Vec2> presses;      // one a frame, in order
  };
  // A release takes no frame of its own: the second case has four events but only three presses,
  // in three frames.
  const SDL_Event up = Finger(SDL_FINGERUP, 0.75f, 0.5f);
  const std::vector<Case> cases = {
      {"a second finger",
       {Finger(SDL_FINGERDOWN, 0.25f, 0.5f), Finger(SDL_FINGERDOWN, 0.75f, 0.5f)},
       {{20, 480}, {520, 480}}},
      {"three fingers, the first one lifted in between",
       {Finger(SDL_FINGERDOWN, 0.25f, 0.5f), up, Finger(SDL_FINGERDOWN, 0.5f, 0.25f),
        Finger(SDL_FINGERDOWN, 0.75f, 0.75f)},
       {{20, 480}, {270, 720}, {520, 240}}},
      {"a click, then a finger",
       {Mouse(SDL_MOUSEBUTTONDOWN, 500, 100), Finger(SDL_FINGERDOWN, 0.75f, 0.5f)},
       {{270.5f, 859.5f}, {520, 480}}},
      {"a key, then a finger",
       {KeyPress(SDLK_LEFT), Finger(SDL_FINGERDOWN, 0.75f, 0.5f)},
       {{135, 480}, {520, 480}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowFixture f;
    // Pushed directly and not through Frame, which would run the first frame before its press
    // could be checked in the loop below.
    for (SDL_Event e : c.events) SDL_PushEvent(&e);
    for (Vec2 at : c.presses) {
      f.eng->RunFrame();
      // Stops the test here, as the position means nothing without a press.
      ASSERT_TRUE(f.input().GetPointerDown());
      EXPECT_FLOAT_EQ(f.input().pointerPosition().x, at.x);
      EXPECT_FLOAT_EQ(f.input().pointerPosition().y, at.y);
    }
    f.Frame({});
    EXPECT_FALSE(f.input().GetPointerDown()) << "no press is repeated";
  }
}

TEST(WindowSystem, ResizeUpdatesTheScreenSizeToTheNewView) {
  WindowFixture f(540, 960);
  EXPECT_EQ(f.input().screenWidth(), 540);
  // Window ids count up over the process; ours is the only one open.
  SDL_Window* w = nullptr;
  // SDL gives null for an id that is not in use, so the loop ends at the first open window; the
  // upper bound ends it if there is none.
  for (Uint32 id = 1; id < 10000 && !w; ++id) w = SDL_GetWindowFromID(id);
  ASSERT_NE(w, nullptr);
  SDL_SetWindowSize(w, 1200, 1000);
  // This event carries no size, so the 1200x1000 expected below cannot come from it.
  f.Frame({WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)});
  // 1000 * 9 / 16 is 562.5, not a whole number, so the expected width is taken from LetterboxView
  // and its rounding is not repeated here.
  EXPECT_EQ(f.window->viewRect(), engine::LetterboxView(1200, 1000));
  EXPECT_EQ(f.input().screenWidth(), engine::LetterboxView(1200, 1000).width);
  EXPECT_EQ(f.input().screenHeight(), 1000);
}

// Uses AddEngineSystems, not the fixture, because the choice of systems is what is tested.
TEST(WindowSystem, HeadlessEnginesGetTheRendererButNoWindow) {
  testing_support::HeadlessEngine h;
  engine::AddEngineSystems(*h.engine);
  EXPECT_EQ(h.engine->FindSystem<engine::WindowSystem>(), nullptr);
  EXPECT_NE(h.engine->FindSystem<engine::RenderSystem>(), nullptr);
}

// A controller plugged in before the start (a virtual one here) is opened as
// the second frame begins, once the first is on the screen.
TEST(WindowSystem, AControllerPluggedInBeforeTheStartIsOpenedOnceTheFirstFrameIsShown) {
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  // SDL counts the users of a subsystem. This one is held by the test, so the virtual device
  // outlasts the engine and the check after its end still has a device to ask about.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  const int device =
      SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  // The device index can shift as devices come and go, while the instance id stays with this
  // device; the lookup below takes the id and gives null until someone opens the controller.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
  {
    WindowFixture f;
    f.Frame({});
    EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr) << "opened before a frame was shown";
    f.Frame({});
    EXPECT_NE(SDL_GameControllerFromInstanceID(id), nullptr) << "not opened";
  }
  EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr) << "still open after the window closed";
  SDL_JoystickDetachVirtual(device);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// A bad icon costs only a message on the error output: the run still does its three frames and
// exits with 0.
TEST(WindowSystem, ABrokenWindowIconIsNamedAndTheWindowStillOpens) {
  testing_support::TempDir content, data;
  testing_support::WriteFile(content / "Scenes/Demo.json", R"({"objects":[]})");
  testing_support::WriteFile(content / "Icon.png", "not a picture");
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  const auto r =
      testing_support::RunTapclimb({"--content", content.path().string(), "--data-dir",
                                    data.path().string(), "--frames", "3", "--scene", "Demo"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Icon.png: cannot be read as the window icon"), std::string::npos) << r.err;
}

TEST(WindowSystem, AWindowThatCannotOpenSaysSoAndNamesHeadless) {
  testing_support::TempDir content, data;
  testing_support::WriteFile(content / "Scenes/Demo.json", R"({"objects":[]})");
  // SDL finds no video driver of this name, so opening the window fails. The run must then end
  // with code 1 and name the option that works without a display.
  ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
  const auto r =
      testing_support::RunTapclimb({"--content", content.path().string(), "--data-dir",
                                    data.path().string(), "--frames", "3", "--scene", "Demo"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot open a window"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

}  // namespace
