#pragma once
// A tool's XOR-drawn feedback over its view: drawing it once shows it, drawing it again takes
// it away, so the feedback keeps whether it is shown and is only ever drawn to change that or,
// while shown, into a repaint. The drawing itself is the tool's.

#include <functional>

#include <pathkit/TMatrix.h>
#include <win32/base.h>

class CDC;
class COleSheetView;
class COleOperatingMode;

class XorFeedback {
public:
    // dc: where to draw; m: world to dc's pixels.
    using Draw = std::function<void(CDC* dc, const floatTMatrix& m)>;

    // The feedback over the owning mode's current view.
    XorFeedback(const COleOperatingMode& owner, Draw draw);

    // Drawn into a client DC of the view when not shown (Show) or shown (Hide); the flag
    // changes even without a window to draw in.
    void Show();
    void Hide();
    // Drawn once more: shown when it was not, gone when it was.
    void Toggle();
    BOOL IsShown() const { return shown; }
    // In the view's repaint: puts the shown feedback back on what the repaint covered.
    void Repaint(CDC* dc, const floatTMatrix* matrix);
    // In the view's repaint, which drew over it: drawn into dc with m and shown from now on.
    void ShowIn(CDC* dc, const floatTMatrix& m);
    // Drawn already by another hand (the view): shown from now on, nothing drawn.
    void Adopt() { shown = TRUE; }
    // The view was drawn over without it (a full repaint to come): not shown, nothing drawn.
    void Forget() { shown = FALSE; }

    // draw once into a client DC of owner's view with its world-to-client matrix; nothing
    // without a window.
    static void DrawInView(const COleOperatingMode& owner, const Draw& draw);

private:
    const COleOperatingMode& owner;
    Draw draw;
    BOOL shown = FALSE;
};

// A feedback the view holds hidden from its HideFeedback to its ShowFeedback (around a scroll
// or a repaint): a tool's HideFeedback holds it, its ShowFeedback releases it, and meanwhile the
// tool's own Show leaves it hidden.
class HeldFeedback {
public:
    explicit HeldFeedback(XorFeedback& feedback) : feedback(feedback) {}
    HeldFeedback(const HeldFeedback&) = delete;
    HeldFeedback& operator=(const HeldFeedback&) = delete;

    // Hidden and held.
    void Hold() {
        feedback.Hide();
        held = TRUE;
    }
    // No longer held; shown again when show is set.
    void Release(bool show) {
        held = FALSE;
        if (show) feedback.Show();
    }
    BOOL IsHeld() const { return held; }
    // Shown unless held.
    void Show() {
        if (!held) feedback.Show();
    }

private:
    XorFeedback& feedback;
    BOOL held = FALSE;
};

// Hides the mode's feedback (its HideFeedback) for a scope and shows it again at its end.
class HiddenFeedback {
public:
    explicit HiddenFeedback(COleOperatingMode& mode);
    ~HiddenFeedback();
    HiddenFeedback(const HiddenFeedback&) = delete;
    HiddenFeedback& operator=(const HiddenFeedback&) = delete;

private:
    COleOperatingMode& mode;
};
