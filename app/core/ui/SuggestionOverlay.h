#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class QEvent;
class QVBoxLayout;

namespace quorvane {

// The floating list under a text input: a card exactly as wide as the input with its top-left
// corner on the input's bottom-left corner, following it when the page moves, hidden while the
// input is not shown. Rows take no focus, so a click on one leaves the focus in the input.
class SuggestionOverlay : public QFrame {
    Q_OBJECT
public:
    SuggestionOverlay(QWidget* anchor, int maxHeight);

    struct Row {
        char16_t glyph = 0;
        QString title;
        QString subtitle;     // a second, muted line; none when empty
        int titleLines = 1;   // cut with an ellipsis after this many lines
        QString badge;        // a small rounded badge at the right; none when empty
        bool trailingArrow = false;
        QColor accent;        // the colour of the highlighted row
        QString objectName;
        std::function<void()> onClick;
    };

    void clear();
    void addHeader(char16_t glyph, const QString& text, const QColor& accent, const QString& objectName);
    void addRow(Row row);
    void addDivider();
    // Positions the card under the input and shows it (unless the input is hidden); where the card
    // would reach past the window's bottom edge, the page around the input is scrolled up first.
    void showUnderAnchor();

    // Global position of the row under the pointer, in the order the rows were added.
    std::optional<int> hoveredIndex() const { return m_hovered; }
    int rowCount() const { return m_rowCount; }
    // Highlights a row the way the pointer does (none clears it); `step` moves the highlight up or
    // down, stopping at the first and the last row.
    void highlight(std::optional<int> index);
    void moveHighlight(int step);
    // Runs the highlighted row's action as a click would; false when no row is highlighted.
    bool activateHighlighted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void makeRoomBelowAnchor();
    void setHovered(std::optional<int> index);

    QPointer<QWidget> m_anchor;
    int m_maxHeight;
    QWidget* m_content;
    QVBoxLayout* m_rows;
    int m_rowCount = 0;
    std::optional<int> m_hovered;
};

// Closes a field's list: hidden at once, deleted once the events under way are handled (the click
// on a row that chose may still be one of them), and `overlay` left empty so that the next list is
// made anew. Nothing happens when no list is open.
void closeSuggestionOverlay(SuggestionOverlay*& overlay);
// Readies a field's list for its rows: the open one emptied, or, when none is open, a new one
// under `input`, at most `maxHeight` tall, kept in `overlay`. Gives the list.
SuggestionOverlay* emptySuggestionOverlay(SuggestionOverlay*& overlay, QWidget* input, int maxHeight);

// The focus rules of a field with a suggestion list, for its event filter on `input`: the list
// opens once the input has taken the focus, closes a moment after the focus left (late enough for
// a click on a row to reach the row first) and Escape closes a shown list. True when the event was
// used up.
bool followSuggestionFocus(QObject* owner, QWidget* input, QEvent* event, bool listShown,
    const std::function<void()>& show, const std::function<void()>& hide);

} // namespace quorvane
