#pragma once

#include <QPushButton>

namespace quorvane {

// A flat push button whose text takes further lines where its column is narrower than the text,
// as a label with word wrap does: a card's long action text never holds the card wider than its
// column.
class WrappingTextButton : public QPushButton {
public:
    WrappingTextButton(const QString& text, QWidget* parent);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text broken into lines (at spaces, a longer word alone on its line) for `width`.
    QString linesFor(int width) const;
    QSize sizeFor(const QString& lines) const;
    int padding() const;
};

} // namespace quorvane
