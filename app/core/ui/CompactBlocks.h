#pragma once

// Building blocks of compact layouts, forms and choices: the notice box, the option picker
// dialog, list cards with swipe actions, the wizard step page, form sections, the back button and
// the style values that forms share. The navigation bar items and the More menu rows are those of
// NavigationWidgets.h.

#include <QColor>
#include <QFrame>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class AppRouter;

// Shared style values of forms and panels.
// 46 when the window is at least 600 px wide, else 48: narrow windows get taller controls.
int compactControlHeight(const QWidget* context);
// A square icon button (18 px glyph) of side compactControlHeight.
QToolButton* compactIconButton(QWidget* context, char16_t glyph, const QString& tooltip, QWidget* parent);
// The medium body text at weight 500, for field labels.
QFont labelFont(const QWidget* context);
// #202020 when dark, else the low surface-container colour; cards #141414 when dark.
QColor sectionFillColor(const QWidget* context);
QColor cardFillColor(const QWidget* context);
// #3A3A3A when dark, else the on-surface colour at 10 %.
QColor subtleBorderColor(const QWidget* context);
// The input decoration of editor fields (line and text edits) as their style sheet: filled, at
// least 46 px high (48 when `tall`), 6 px rounded outline that turns the primary colour with the
// focus, the error colour on every border when `hasError`. decorateEditorField adds the hint and
// the icons.
QString editorInputDecoration(const QWidget* context, bool hasError = false, bool alternateFill = false, bool tall = false);

// A box of height compactControlHeight holding `child` (which it takes over).
QWidget* controlHeightBox(QWidget* context, QWidget* child, QWidget* parent);

// The whole decoration of an editor line field. H is 48 when `tall`, else 46.
struct EditorFieldDecoration {
    bool hasError = false;
    // Shown while the field is empty, in the medium body text and the on-surface-variant colour.
    QString hint;
    bool alternateFill = false;
    bool tall = false;
    // Set: held in an H x H box at the start of the field (the text begins after it).
    QWidget* prefix = nullptr;
    // Set: held at the end of the field in a box at least H wide and exactly H high.
    QWidget* suffix = nullptr;
};
// Gives `field` editorInputDecoration's style and the hint, prefix and suffix; the field takes
// the prefix and suffix over.
void decorateEditorField(QLineEdit* field, const EditorFieldDecoration& decoration);

// A tinted, bordered box with an icon and an explanatory text.
class NoticeBox : public QFrame {
    Q_OBJECT
public:
    NoticeBox(char16_t icon, const QString& text, QWidget* parent = nullptr);
};

struct PickerOption {
    QVariant value;
    QString title;
    QString description;
    char16_t icon;
};

// Options as cards under a notice; the value of the tapped card, none on cancel or close. Narrow
// windows (below 600 px) get a full-window dialog with a close button; wide ones a 620 px dialog;
// both end with the cancel button.
QCoro::Task<std::optional<QVariant>> showOptionPickerDialog(QWidget* context, QString title, QString notice,
                                                            char16_t noticeIcon, QString cancelLabel,
                                                            QList<PickerOption> options);

// A record as a card: accent bar, optional leading part, title, subtitle and a two-line detail,
// optional trailing part; a tinted fill and primary border when selected.
class ListCard : public QFrame {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString subtitle;
        QString detail;
        QColor accent;
        QWidget* leading = nullptr;
        QWidget* trailing = nullptr;
    };
    explicit ListCard(Content content, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void restyle();
    bool m_selected = false;
};

// The question a swipe towards the start asks before it deletes: "Confirm" with `message`, Cancel
// and Confirm; true only for Confirm.
QCoro::Task<bool> confirmSwipeDeletion(QWidget* context, QString message);

// Lets a card be swiped: towards the start to delete (after "Confirm"), towards the end for a
// second action. The owner removes the item.
class SwipeActions : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onDelete;      // none: no swipe towards the start
        std::function<void()> onStartAction; // none: no swipe towards the end
        QString confirmationMessage;
        // Asks instead of confirmSwipeDeletion when given; true deletes.
        std::function<QCoro::Task<bool>(QWidget* context)> confirm;
    };
    SwipeActions(QWidget* child, Actions actions, QWidget* parent = nullptr);
    bool canSwipeToDelete() const { return static_cast<bool>(m_actions.onDelete); }
    bool canSwipeToStart() const { return static_cast<bool>(m_actions.onStartAction); }
    // A completed swipe in the given direction (true: towards the start, deleting).
    QCoro::Task<> completeSwipe(bool towardsStart);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_child;
    Actions m_actions;
    std::optional<int> m_pressX;
    int m_offset = 0;
};

// A page for one step of a short wizard: close button, title and subtitle, progress, scrolling
// content, and Back and forward buttons; busy disables both and shows a spinner.
class StepPage : public QWidget {
    Q_OBJECT
public:
    StepPage(const QString& title, const QString& subtitle, QWidget* content, int currentStep, int totalSteps,
             const QString& backLabel, const QString& forwardLabel, QWidget* parent = nullptr);
    void setBusy(bool busy);
    void setCanGoForward(bool canGoForward);
    QPushButton* backButton() const { return m_back; }
    QPushButton* forwardButton() const { return m_forward; }

signals:
    void backRequested();
    void forwardRequested();
    void closeRequested();

private:
    void refresh();
    QPushButton* m_back;
    QPushButton* m_forward;
    QProgressBar* m_spinner;
    QString m_forwardLabel;
    bool m_busy = false;
    bool m_canGoForward = true;
};

// A titled group of form fields.
class FormSection : public QWidget {
    Q_OBJECT
public:
    FormSection(const QString& title, const QString& subtitle, QList<QWidget*> children, bool compact = false,
                QWidget* parent = nullptr);
};

// The back arrow; asks the page to close through `onBack` (a guarded page may refuse).
class AppBackButton : public QToolButton {
    Q_OBJECT
public:
    explicit AppBackButton(std::function<void()> onBack, QWidget* parent = nullptr);

protected:
    // The arrow follows the theme and the tooltip the language of wherever the button ends up.
    void changeEvent(QEvent* event) override;

private:
    void restyle();
};

// The title bar's back arrow: an AppBackButton that pops `router` while it holds a pushed page;
// none on a first page (or without a router).
AppBackButton* leadingBackButton(AppRouter* router, QWidget* parent);

} // namespace quorvane
