#pragma once

// The parts a stop card is made of, also placed by other stop views: the header row with the
// number, type, note action, completion, drag handle and Delete; the address status line; the
// labelled-field column and the timeline badge of wide windows.

#ifndef Q_MOC_RUN
#include "work_orders/api/ActivityFormRow.h"
#endif

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QCheckBox;
class QVBoxLayout;
class QComboBox;
class QPushButton;
class QToolButton;

namespace quorvane {

// Sets the style sheet only when it differs: a new sheet re-polishes the widget and sends palette
// changes, whose handlers restyle again.
void restyle(QWidget* widget, const QString& styleSheet);

// The content of a view that is rebuilt whole: the old content is hidden now and deleted once the
// event that caused the rebuild is over (a button inside it may be its sender); the new one, added
// to `into`, is shown when this goes out of scope, complete.
class RebuiltContent {
public:
    RebuiltContent(QPointer<QWidget>& slot, QWidget* owner, QBoxLayout* into, int spacing);
    ~RebuiltContent();
    RebuiltContent(const RebuiltContent&) = delete;
    RebuiltContent& operator=(const RebuiltContent&) = delete;
    QWidget* widget() const { return m_widget; }
    QVBoxLayout* column() const { return m_column; }

private:
    QWidget* m_widget;
    QVBoxLayout* m_column;
};

// A column with the label on one elided line, an optional description under it, and the field.
QWidget* labelledField(const QString& label, const QString& description, QWidget* field, const QString& objectName,
    QWidget* parent = nullptr);

// How a stop card's header lays out at `width` px: narrow below 480, very narrow on a compact
// screen below 300 px times the text scale, wide from 640 (the completion label then shows).
struct StopCardHeaderMode {
    bool narrow = false;
    bool veryNarrow = false;
    bool wide = false;
    friend bool operator==(const StopCardHeaderMode&, const StopCardHeaderMode&) = default;
};
StopCardHeaderMode stopCardHeaderMode(int width, bool compactScreen, double textScale);

class StopCardHeader : public QWidget {
    Q_OBJECT
public:
    // The header's optional controls.
    struct Controls {
        // The completion box (shown for a saved work order).
        bool completion = false;
        // "Add note" (shown while the stop has no note).
        bool addNote = true;
    };
    StopCardHeader(QWidget* dragHandle, Controls controls, QWidget* parent = nullptr);

    void setState(int index, const std::optional<ActivityType>& type, bool completed, bool hasSavedWorkOrder,
        bool canRemove, bool noteEmpty);
    // The mode the controls were last placed for.
    std::optional<StopCardHeaderMode> placedMode() const { return m_placedMode; }
    // As narrow as the arrangement that moves "Add note" to a second row: a header whose first row
    // would not hold every control gives it up rather than widen its card.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose another type than the stop's.
    void typeChanged(ActivityType type);
    void completedChanged(bool completed);
    void removeRequested();
    void addNoteRequested();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    bool showsCompletionWord(const QString& word) const;
    // Narrow headers put "Add note" on a second row; very narrow ones the trailing controls too.
    void placeControls();
    void updateSecondRow();
    // The least width of the first row holding `controls` of the shown ones, with its spacing.
    int rowWidth(const QList<QWidget*>& controls) const;

    Controls m_controls;
    bool m_isCompleted = false;
    QHBoxLayout* m_firstRow = nullptr;
    QHBoxLayout* m_secondRow = nullptr;
    QWidget* m_secondRowBox = nullptr;
    QWidget* m_dragHandle = nullptr;
    std::optional<StopCardHeaderMode> m_placedMode;
    bool m_placePending = false;
    QLabel* m_title = nullptr;
    // The stop's number on compact screens (the card shows it beside itself on wider ones).
    QLabel* m_number = nullptr;
    QComboBox* m_type = nullptr;
    QPushButton* m_addNote = nullptr;
    QCheckBox* m_completed = nullptr;
    QToolButton* m_remove = nullptr;
    int m_index = 0;
    std::optional<ActivityType> m_activity;
};

// The line under a stop's address that says why it has no usable position; an empty line of the
// same height otherwise, so cards do not jump.
class AddressStatusLine : public QWidget {
public:
    explicit AddressStatusLine(QWidget* parent = nullptr);
    void setRow(const ActivityFormRow& row);
    QString text() const { return m_text->text(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    std::optional<ActivityFormRow> m_row;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

// The badge of a stop on wide windows, with the line that joins consecutive cards.
class StopTimeline : public QWidget {
public:
    explicit StopTimeline(QWidget* parent = nullptr);
    void setState(int index, bool isLast, bool completed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int m_index = 0;
    bool m_isLast = true;
    bool m_completed = false;
};

} // namespace quorvane
