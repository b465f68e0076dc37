#pragma once

// The end-aligned button row of the document editors: labelled buttons that, below 680 px of the
// row's own width, show only their icons with their labels as tooltips. Labelled buttons that do
// not fit in one line wrap onto further end-aligned lines, so a long language never makes the
// row wider than what holds it.

#include "core/runtime/TextPair.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class QPushButton;

namespace quorvane {

class EditorActionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 680;

    bool isCompact() const { return m_compact; }
    // The lines the buttons stand on now.
    int lineCount() const { return int(m_lines); }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    explicit EditorActionRow(QWidget* parent);
    // A button at the end of the row; the filled one is the row's default action.
    QPushButton* addAction(const char* name, const TextPair& label, char16_t glyph, bool filled, std::function<void()> run);
    void applyCompact(bool compact);
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Button {
        QPointer<QPushButton> button;
        QString label;
    };
    // Puts the buttons on as many lines as `width` needs.
    void wrap(int width);
    QVBoxLayout* m_column = nullptr;
    qsizetype m_lines = 1;
    QList<Button> m_buttons;
    bool m_compact = false;
};

} // namespace quorvane
