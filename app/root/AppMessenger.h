#pragma once

#include <QString>

#include <functional>

namespace quorvane {

// How code outside the screens navigates and shows messages. Both callbacks are empty until the
// application root is up and after it is gone; an empty callback does nothing.
struct AppMessenger {
    std::function<void(const QString& location)> navigate;
    std::function<void(const QString& text)> showMessage;

    void goTo(const QString& location) const
    {
        if (navigate)
            navigate(location);
    }
    void show(const QString& text) const
    {
        if (showMessage)
            showMessage(text);
    }

    // The one messenger of the application.
    static AppMessenger& instance()
    {
        static AppMessenger messenger;
        return messenger;
    }
};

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
