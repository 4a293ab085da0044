// Keeps the layout fitted to the screen's shape. Set up at launch; after the window takes another
// shape the running screen is shown whole (bars in its own edge colours), the next screen is laid
// out for the new shape, and the home screen and the map, which hold nothing to lose, at once.
#pragma once

class ScreenFit {
public:
    ScreenFit() = delete;

    // Fits the design screen to the director's frame now: the placement rule's values and the
    // design resolution, filling the frame.
    static void setUp();
    // The frame took a new size: same shape, nothing moves; another shape, the screen is shown
    // whole until it can be laid out again.
    static void frameChanged();
    // A screen is about to be built: it gets the layout of the frame's present shape.
    static void beforeNextScreen();
    // True when the layout was made for the frame's present shape.
    static bool fitsFrame();

    // How long the frame must keep a shape before the home screen or the map is laid out again:
    // a window dragged to a new size passes through many.
    static constexpr float kSettleSeconds = 0.3f;
};
