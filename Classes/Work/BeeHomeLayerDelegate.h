// What the workshop hears from the beehive board: the honey of the hive is done.
#pragma once

class BeeHomeLayerDelegate {
public:
    virtual ~BeeHomeLayerDelegate() = default;
    virtual void onBeeHomeGameDone(int homeIndex) = 0;
};
