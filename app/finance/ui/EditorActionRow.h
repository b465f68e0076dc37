#pragma once

// The end-aligned button row of the document editors: labelled buttons that, below 680 px of the
// row's own width, show only their icons with their labels as tooltips.

#include "core/runtime/TextPair.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;

namespace quorvane {

class EditorActionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 680;

    bool isCompact() const { return m_compact; }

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
    QHBoxLayout* m_row = nullptr;
    QList<Button> m_buttons;
    bool m_compact = false;
};

} // namespace quorvane
