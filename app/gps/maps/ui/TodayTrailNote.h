#pragma once

// The pill over the live map while the selected vehicle's trail of the day is drawn: a clock and
// "Today trail • All times in BG time". It follows the language and the theme.

#include <QFrame>

class QLabel;

namespace quorvane {

class MaterialIconLabel;

class TodayTrailNote : public QFrame {
    Q_OBJECT
public:
    explicit TodayTrailNote(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    bool m_refreshing = false;
};

} // namespace quorvane
