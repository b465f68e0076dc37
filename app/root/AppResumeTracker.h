#pragma once

namespace quorvane {

// Answers true once per return from the background (hidden or suspended, then active again); a
// pass through inactive alone never counts.
class AppResumeTracker {
public:
    enum class Lifecycle { resumed, inactive, paused, hidden, detached };
    bool onLifecycleChange(Lifecycle state)
    {
        switch (state) {
        case Lifecycle::resumed: {
            const bool was = m_wasInBackground;
            m_wasInBackground = false;
            return was;
        }
        case Lifecycle::inactive:
            return false;
        default:
            m_wasInBackground = true;
            return false;
        }
    }

private:
    bool m_wasInBackground = false;
};

} // namespace quorvane
