#pragma once

#include <QIcon>
#include <QPushButton>
#include <QString>

class QStyleOptionButton;

namespace quorvane {

// A push button whose text stays on one line, cut with an ellipsis at whatever width it is given
// (beside its icon, when it has one); the whole text then stands in its tooltip. It may be laid
// out narrower than its text.
class ElidingPushButton : public QPushButton {
public:
    ElidingPushButton(const QString& text, QWidget* parent);
    ElidingPushButton(const QIcon& icon, const QString& text, QWidget* parent);

    QSize minimumSizeHint() const override;
    // The text as the button draws it at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString shownText(const QStyleOptionButton& option) const;
};

} // namespace quorvane
