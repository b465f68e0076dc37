#pragma once

// The worker's status badge and the count chips of the worker lists.

#include <QColor>
#include <QFrame>
#include <QLabel>

namespace quorvane {

class AppStrings;
struct AppPalette;

class WorkerStatusBadge : public QFrame {
    Q_OBJECT
public:
    enum class Form { sheet, card };
    WorkerStatusBadge(bool active, Form form, QWidget* parent = nullptr);
};

// The status badge's colours and its "Active" or "Inactive", for the badge and the list cards.
struct WorkerStatusLook {
    QColor dot;
    QColor fill;
    QColor ink;
};
WorkerStatusLook workerStatusLook(bool active, WorkerStatusBadge::Form form, const AppPalette& palette);
QString workerStatusText(const AppStrings& strings, bool active);

// "LABEL n" in a rounded chip: tinted with its colour when highlighted, neutral otherwise.
class CountChip : public QLabel {
    Q_OBJECT
public:
    CountChip(const QString& label, int count, const QColor& color, bool highlighted, QWidget* parent = nullptr);
};

} // namespace quorvane
