#pragma once

// Receives the moves of the sample view's three cursors; positions run from 0 (left edge of
// the whole sound) to 1 (right edge).
class SampleControlViewDelegate
{
public:
    virtual ~SampleControlViewDelegate() = default;
    virtual void cursor1Moved (float position) = 0;
    virtual void cursor2Moved (float position) = 0;
    virtual void cursor3Moved (float position) = 0;
    // A cursor was grabbed: the moves until it is let go form one user action.
    virtual void cursorGestureStarted() {}
    // The grabbed cursor was let go.
    virtual void cursorGestureEnded() {}
};
