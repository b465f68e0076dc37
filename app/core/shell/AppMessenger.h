#pragma once

#include <QString>

#include <functional>

namespace quorvane {

// How code outside the screens navigates and shows messages (appMessengerProvider). Both
// callbacks are empty until the application root is up and after it is gone; an empty callback
// does nothing.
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
};

} // namespace quorvane
