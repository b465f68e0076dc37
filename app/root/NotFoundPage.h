#pragma once

#include <QWidget>

namespace quorvane {

class AppRouter;

// The router's own page for a location without a screen: "Page Not Found", what went wrong (the
// router's error text) and the way home.
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    NotFoundPage(AppRouter& router, const QString& errorText, QWidget* parent = nullptr);
};

} // namespace quorvane
