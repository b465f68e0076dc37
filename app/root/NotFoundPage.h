#pragma once

#include <QWidget>

namespace quorvane {

class AppRouter;

// The router's own page for a location without a screen: "Page Not Found" and the way home.
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    NotFoundPage(AppRouter& router, const QString& location, QWidget* parent = nullptr);
};

} // namespace quorvane
