// What an activity hears from its reward board: which button was pressed (100 next, 101 play
// again). The board has already closed when it is told, so the activity may go on at once.
#pragma once

class GameOverBoardDelegate {
public:
    virtual ~GameOverBoardDelegate() = default;

    virtual void didClickItem(int /*tag*/) {}
};
