// What a player knows of the game's screens, on top of the driver: where the buttons are, how to
// answer a question, how to win a hopping game, how to leave the reward board.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GameDriver.h"

class FadeSprite;
class TargetRectMoveItem;

namespace e2e {

// The map's buildings, as the map numbers them.
enum class Place { Dress = 0, Work = 1, Boat = 2, Care = 3, Rescue = 4 };

class Player {
public:
    explicit Player(GameDriver& game) : m_game(game) {}

    // From the launch: the splash, then the home screen, settled.
    bool reachHome();
    // From home: the play button, then the map with its buildings down.
    bool openMap();
    // From the map: taps the building; the screen it leads to is the caller's to wait for.
    bool enterPlace(Place place);
    // From the launch to the activity's screen: home, the map, the building, then that screen.
    bool walkInto(Place place, const char* screen);
    // The screen's question (or message) is up and the game has paused.
    bool waitForQuestion();
    // Taps YES (or OK) or NO on the question showing; false when there is none.
    bool answer(bool yes);
    // The bar's home button; false when the screen has no bar.
    bool pressHomeButton();
    // The reward board is up and its buttons can be pressed; returns the reward it shows.
    std::string waitForBoard(float timeout = 8.0f);
    // Presses next or play again on the board showing.
    bool leaveBoard(bool next);
    // Plays the hopping game on screen to its fifteenth hop, tapping the safe stone each time.
    bool winHopGame();
    // One hop onto the safe stone of the next column.
    bool hop();
    // Taps a stone that gives way.
    bool hopWrong();

    // Grabs the tool, carries its working tip onto each mark still showing and rubs there until
    // the mark has gone; false when a mark is still there after the timeout.
    bool treat(TargetRectMoveItem* tool, const std::vector<FadeSprite*>& marks, float timeout = 20.0f);
    // Grabs the tool and rubs its tip over the mark until done() holds; the finger then lifts.
    bool rubWith(TargetRectMoveItem* tool, FadeSprite* mark, float timeout, const std::function<bool()>& done);

    // A trip to the background and back, checked on the way: the clock, the frame loop, the
    // music and the looping sounds stop and nothing on stage moves; all of it comes back after.
    void visitBackground(float away = 1.0f);
    // The looping sounds going in the audio engine.
    static std::vector<unsigned int> loopsPlaying();

    // Frames until one of the two hopping games runs, settled; false after the timeout.
    bool waitForHopGame(float timeout = 6.0f);
    // Either hopping game, whichever the boat chose.
    bool onHopGame() const;

private:
    bool hopOnto(bool safe);

    GameDriver& m_game;
};

} // namespace e2e
