#pragma once

// When the work-order detail's scroll area follows its content: a reader who scrolled by hand to
// the end stays at the end while sections below grow; one who never scrolled stays where they are.
// Another work order starts over at the top.

#include <optional>

namespace quorvane {

class FollowingScrollRules {
public:
    // Growth of this much or less is not growth; an offset this close to the end counts as the end.
    static constexpr double growthTolerance = 0.5;
    static constexpr double endTolerance = 12;

    void userScrolled() { m_userScrolled = true; }
    // The content's extent changed: true when a jump to the end is to be made after the frame (one
    // for all changes of a frame).
    bool metricsChanged(double maxExtent, double offset);
    // The scheduled jump ran (or was dropped): the extent it jumped to, none when it could not.
    void jumpDone(std::optional<double> extent);
    // Another work order is shown.
    void reset();

    bool hasUserScrolled() const { return m_userScrolled; }
    bool isJumpPending() const { return m_jumpPending; }

private:
    std::optional<double> m_lastMaxExtent;
    bool m_userScrolled = false;
    bool m_jumpPending = false;
};

} // namespace quorvane
