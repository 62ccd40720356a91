// Key table lookups and the way key and window messages reach the quit flag.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "data/key_table.h"
#include "platform/events.h"
#include "runtime/quit.h"
#include "runtime/window.h"

namespace {

// The table is sorted once for the suite, before any lookup; the tests that follow only read it.
struct KeyTable : ::testing::Test {
  static void SetUpTestSuite() { sort_key_table(); }
};

TEST_F(KeyTable, LookupsOfSingleMissingAndDuplicatedKeys) {
  struct Case {
    int virtual_key;
    int code_a, code_b;  // a duplicated key may yield either
  };
  // Where both codes are equal the lookup has one right answer; key 39 may give 64 or 91. The last
  // row expects -1 for numbers without an entry, negative and large ones included.
  const Case cases[] = {
      {27, 53, 53},     // Escape: the quit code
      {65, 1, 1},       // A
      {90, 26, 26},     // Z
      {48, 27, 27},     // 0
      {112, 37, 37},    // F1
      {127, 52, 52},    // F16
      {8, 57, 57},      // Backspace
      {13, 61, 61},     // Return
      {110, 108, 108},  // keypad decimal
      {39, 64, 91},     {40, 59, 90},  {45, 55, 82},  {46, 67, 85},  {96, 54, 107},
      {255, -1, -1},    {0, -1, -1},   {-5, -1, -1},  {1000, -1, -1}, {21, -1, -1},
  };
  for (const Case& c : cases) {
    int code = translate_key(c.virtual_key);
    EXPECT_TRUE(code == c.code_a || code == c.code_b) << "virtual key " << c.virtual_key << " gave " << code;
  }
}

TEST_F(KeyTable, EveryPairIsFound) {
  for (const KeyPair& pair : kKeyPairs) {
    int code = translate_key(pair.virtual_key);
    bool matches_some_pair = false;
    // The code may come from another pair with the same key: if 39 is listed with 64 and with 91,
    // a lookup giving 64 must also pass while the 91 pair is being checked.
    for (const KeyPair& other : kKeyPairs)
      if (other.virtual_key == pair.virtual_key && other.key_code == code) matches_some_pair = true;
    EXPECT_TRUE(matches_some_pair) << pair.virtual_key;
  }
}

TEST(KeyTranslation, SdlKeysMapToTheTableNumbers) {
  struct Case {
    int sdl, vk;
  };
  // SDL's letter symbols are lower case, so SDLK_a (97) has to come out as 65. An unknown key
  // becomes 0, for which the lookup test above expects -1.
  const Case cases[] = {{SDLK_ESCAPE, 27}, {SDLK_a, 65}, {SDLK_z, 90}, {SDLK_0, 48}, {SDLK_F1, 112},
                        {SDLK_F12, 123}, {SDLK_SPACE, 32}, {SDLK_RETURN, 13}, {SDLK_KP_0, 96},
                        {SDLK_KP_9, 105}, {SDLK_UNKNOWN, 0}};
  for (const Case& c : cases) EXPECT_EQ(events_virtual_key(c.sdl), c.vk) << c.sdl;
}

// Messages go through SDL's own queue, as the window system delivers them.
struct MessagePump : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    sort_key_table();
    // The queue and the quit flag outlive a single test, so both are emptied before the body runs.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    clear_quit_request();
  }
  void TearDown() override {
    // Flushed while the event subsystem is still up, which also drops the key that the last test
    // leaves queued.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    clear_quit_request();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  static void push_key(Uint32 type, SDL_Keycode key, bool repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    // SDL copies the event into its queue, so the local may go out of scope.
    SDL_PushEvent(&e);
  }
  static void push_window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }
};

TEST_F(MessagePump, KeysThatQuitAndKeysThatDoNot) {
  struct Case {
    const char* what;
    Uint32 type;
    SDL_Keycode key;
    bool repeat;
    int quits;
  };
  const Case cases[] = {
      {"Escape press", SDL_KEYDOWN, SDLK_ESCAPE, false, 1},
      {"Escape release alone", SDL_KEYUP, SDLK_ESCAPE, false, 1},
      {"Escape auto-repeat", SDL_KEYDOWN, SDLK_ESCAPE, true, 0},
      {"another key", SDL_KEYDOWN, SDLK_q, false, 0},
      {"a key without a number", SDL_KEYDOWN, SDLK_APPLICATION, false, 0},
  };
  for (const Case& c : cases) {
    // Without this, the 1 set by the Escape release would still stand when the auto-repeat row
    // expects 0.
    clear_quit_request();
    push_key(c.type, c.key, c.repeat);
    pump_messages();
    EXPECT_EQ(quit_requested(), c.quits) << c.what;
  }
}

TEST_F(MessagePump, CloseRequestPostsAQuitThatEndsThePump) {
  push_window(SDL_WINDOWEVENT_CLOSE);
  pump_messages();
  // The close posted a quit message behind it, handled in the same pump.
  EXPECT_EQ(quit_requested(), 1);
}

TEST_F(MessagePump, QuitLeavesLaterMessagesQueued) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // Queued behind the quit, so a pump that went on past the quit would consume it.
  push_key(SDL_KEYDOWN, SDLK_a, false);
  pump_messages();
  EXPECT_EQ(quit_requested(), 1);
  SDL_PumpEvents();
  // With a null buffer, peeking only counts the matching events and removes none; 1 means the key
  // press is still waiting.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
}

}  // namespace
