#pragma once

// The set-up and release idiom of stateful screens and components, and the shared components whose
// set-up and update carry rules of their own.
//
// Set-up: a widget reads its caller's configuration once in its constructor, copies what it keeps
// (a caller's list is copied, never shared), creates its own controllers as children, and defers
// work that needs the laid-out screen with afterFirstFrame. Update: a setter compares the new
// value with the one it holds and acts only on a difference. Release: everything a widget owns is a
// QObject child or a member, so the destructor frees it; connections to objects owned elsewhere die
// with the receiver; timers are members (TimerHandle, QTimer children) and never fire after it;
// asynchronous results are checked against an AsyncGuard ticket or a weak `alive` token after
// every wait; registrations (navigation guards, router leave checks) are RAII handles.

#include "core/runtime/Clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLayout;

class QToolButton;

namespace quorvane {

// Runs `work` once after the current frame (the next turn of the event loop), only while `owner`
// still exists.
void afterFirstFrame(QWidget* owner, std::function<void()> work);

// Runs `work` on the next turn of the event loop, once however often it is asked before then
// (`pending`, the owner's member, marks the request), and never after `owner` is gone.
void runOnceNextTurn(QObject* owner, bool& pending, std::function<void()> work);

// For changeEvent: what a view reads when it is built (texts, colours) follows a change of
// language or theme by `rebuild` running once on the next turn, however many such events come.
void rebuildOnLookChange(QObject* owner, QEvent* event, bool& pending, std::function<void()> rebuild);

// For resizeEvent: a view built for one side of a width (`builtNarrow`: built narrower than
// `below`) runs `rebuild` once on the next turn when its width crosses to the other side, never
// inside the layout pass that resized it.
void rebuildOnWidthCrossing(QWidget* owner, int below, bool builtNarrow, bool& pending, std::function<void()> rebuild);

// For a view that builds its content anew: empties `layout`, the view's own, and deletes every
// child widget of `view`, also those of nested layouts, which deleting a layout leaves behind.
void clearBuiltContent(QWidget* view, QLayout* layout);

// Shows what a rebuild put below `widget` after `widget` was shown (widgets put into a layout
// before that layout has its widget stay hidden), except what was hidden on purpose.
void showBuiltChildren(QWidget* widget);

// Wraps one row that a screen wants shown: after the frame in which it was created or given a new
// key, the nearest scroll area scrolls so that the row stands 5 % from the top. A callback of an
// older key does nothing.
class ScrollIntoView : public QWidget {
    Q_OBJECT
public:
    ScrollIntoView(QWidget* child, const QString& key, QWidget* parent = nullptr);
    void setKey(const QString& key);
    QString key() const { return m_key; }

private:
    void schedule();
    QString m_key;
};

// A placeholder whose highlight sweeps across every 1.5 s (ease-in-out), entering beyond one edge
// and leaving beyond the other; the animation stops with the widget.
class ShimmerPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ShimmerPlaceholder(QWidget* parent = nullptr);
    // The highlight's position: -1.0 ... 2.0 of the width.
    double position() const;
    QVariantAnimation* animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_animation;
};

// Whole seconds since it started, ticking every second by the clock it is given.
class ElapsedSecondsCounter : public QLabel {
    Q_OBJECT
public:
    explicit ElapsedSecondsCounter(Clock& clock, QWidget* parent = nullptr);
    // Starts again from 0.
    void restart();
    void stop();
    int seconds() const { return m_seconds; }

private:
    void tick();
    Clock& m_clock;
    TimerHandle m_timer;
    int m_seconds = 0;
};

// An amount shown with two decimals that shows its full precision while focused (when two
// decimals would lose some); left empty it becomes "0.00" and reports 0.
class PrecisionAmountField : public QLineEdit {
    Q_OBJECT
public:
    explicit PrecisionAmountField(double amount, QWidget* parent = nullptr);
    // The caller's new amount; ignored while the user edits the field.
    void setAmount(double amount);
    double amount() const { return m_amount; }

signals:
    void amountChanged(double amount);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double m_amount;
};

// An amount that overrides a suggested one: the caller's line edit holds the override (empty: the
// suggestion applies). The field shows the override or the formatted suggestion, copies typing into
// the caller's edit, and offers a reset while it holds text.
class SuggestedAmountField : public QWidget {
    Q_OBJECT
public:
    SuggestedAmountField(QLineEdit* override, double suggested, QString errorText, QWidget* parent = nullptr);
    QString shownText() const;
    // Empty or blank text and a finite number are valid; anything else shows the error text.
    bool validate();
    QLineEdit* edit() const { return m_edit; }

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followOverride();
    QString suggestedText() const;
    QPointer<QLineEdit> m_override;
    double m_suggested;
    QString m_errorText;
    QLineEdit* m_edit;
    QToolButton* m_reset;
    QLabel* m_error;
    bool m_copying = false;
};

// The currency choice of the settings: shows the label of its value and follows later values.
class DefaultCurrencyPicker : public QWidget {
    Q_OBJECT
public:
    explicit DefaultCurrencyPicker(const std::optional<QString>& value, QWidget* parent = nullptr);
    void setValue(const std::optional<QString>& value);
    QString shownLabel() const;

signals:
    void currencyChosen(const QString& code);

private:
    std::optional<QString> m_value;
    QComboBox* m_combo;
};

} // namespace quorvane
