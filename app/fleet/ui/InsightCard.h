#pragma once

#include "core/runtime/TextPair.h"

#include <QFrame>
#include <QLabel>
#include <QStringList>

class QBoxLayout;
class QTableWidget;
class QTextEdit;

namespace quorvane {

// The dashboards' outlined card: the title with the action and the summary beside it, the summary
// on its own line under the header when a compact card is narrower than 700 px, the subtitle (none
// when empty) and the body, which takes the remaining height with fillHeight.
class InsightCard : public QFrame {
    Q_OBJECT
public:
    struct Parts {
        QString title;
        QString subtitle;
        QWidget* body = nullptr;
        QWidget* summary = nullptr;
        QWidget* action = nullptr;
        bool compact = false;
        bool fillHeight = false;
    };

    explicit InsightCard(Parts parts, QWidget* parent = nullptr);

    static constexpr int narrowBelow = 700;
    bool isNarrow() const { return m_narrow; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeSummary();
    void applyColors();

    Parts m_parts;
    QBoxLayout* m_header = nullptr;
    QBoxLayout* m_summaryLine = nullptr;
    bool m_narrow = false;
};

// A stadium-shaped tinted box: the label, ": " and the value in bold.
class ValuePill : public QLabel {
    Q_OBJECT
public:
    ValuePill(const QString& label, const QString& value, bool compact, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    bool m_compact;
};

// The cards' table: a tinted heading row of 50 px and rows of 46 px, scrolling sideways when it is
// wider than the card and at least as wide as it.
class InsightTable : public QFrame {
    Q_OBJECT
public:
    InsightTable(const QStringList& headers, const QList<QStringList>& rows, QWidget* parent = nullptr);
    QTableWidget* table() const { return m_table; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QTableWidget* m_table = nullptr;
};

// A card's message when it has nothing to show: the text with space above and below.
class InsightEmptyMessage : public QLabel {
    Q_OBJECT
public:
    explicit InsightEmptyMessage(const QString& text, QWidget* parent = nullptr);
};

// The terms-and-conditions comments dialog's editor: a bordered box with a 48 px formatting
// toolbar over the rich-text editor, which asks for comments while empty.
class CommentEditorBody : public QFrame {
    Q_OBJECT
public:
    explicit CommentEditorBody(QWidget* parent = nullptr);
    QTextEdit* editor() const { return m_editor; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QTextEdit* m_editor = nullptr;
};

} // namespace quorvane
