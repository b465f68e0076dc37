#pragma once

// A large tappable option of a choice sheet: an icon in a tinted box, a title, a one-line
// description and a forward arrow; more compact below 480 px.

#include <QColor>
#include <QFrame>

#include <functional>

class QHBoxLayout;
class QLabel;
class QSpacerItem;

namespace quorvane {

struct ChoiceCardLook {
    int padding = 20;
    int iconSize = 24;
    int iconPadding = 12;
    int gap = 16;
};
ChoiceCardLook choiceCardLook(int availableWidth);

class ChoiceCard : public QFrame {
    Q_OBJECT
public:
    struct Setup {
        std::function<void()> onTap;
        char16_t icon = 0;
        QColor accent;
        QColor background;
        QColor border;
        QString title;
        QString description;
    };
    explicit ChoiceCard(Setup setup, QWidget* parent = nullptr);
    const ChoiceCardLook& look() const { return m_look; }
    // Runs the option, as a tap or Enter does.
    void click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook();

    Setup m_setup;
    ChoiceCardLook m_look;
    QHBoxLayout* m_row = nullptr;
    QLabel* m_iconBox = nullptr;
    QSpacerItem* m_gap = nullptr;
};

} // namespace quorvane
