#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace quorvane {

// A card that is one option of a choice: a radio mark, filled when chosen, the title and an
// optional description below it. The chosen card has a border in the theme's primary colour and a
// 6 % tint of it behind; a disabled card shows its mark and title in the disabled colour and does
// not react. A tap reports `tapped`, also on the chosen card.
class RadioOptionCard : public QFrame {
    Q_OBJECT
public:
    RadioOptionCard(const QString& title, const QString& description, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString title() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    bool m_selected = false;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
};

} // namespace quorvane
