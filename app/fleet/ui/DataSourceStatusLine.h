#pragma once

#include "core/runtime/TextPair.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace quorvane {

// One line under a panel about one of its data sources: "<label> · Loading" or "… · Unavailable",
// with " · Showing previous data" while an earlier value is still shown, and "Try Again" after a
// failure. Hidden, taking no space, while the source is neither loading nor failed.
class DataSourceStatusLine : public QWidget {
    Q_OBJECT
public:
    DataSourceStatusLine(const QString& objectName, std::function<void()> onRetry, QWidget* parent = nullptr);

    // The label is picked in the language of each change.
    void setState(TextPair label, bool loading, bool failed, bool hasPreviousData);
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::function<void()> m_onRetry;
    TextPair m_label;
    bool m_loading = false;
    bool m_failed = false;
    bool m_previous = false;
    QLabel* m_text = nullptr;
    QPushButton* m_retry = nullptr;
};

} // namespace quorvane
