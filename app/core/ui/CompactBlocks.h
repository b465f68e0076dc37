#pragma once

// Building blocks of compact layouts, forms and choices: the notice box, the option picker
// dialog, form sections and the style values that forms share. List cards with swipe actions are
// those of ListCard.h, the wizard step page of StepPage.h, the back button of AppBackButton.h, the
// navigation bar items and the More menu rows those of NavigationWidgets.h.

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

// A titled group of form fields.
class FormSection : public QWidget {
    Q_OBJECT
public:
    FormSection(const QString& title, const QString& subtitle, QList<QWidget*> children, bool compact = false,
                QWidget* parent = nullptr);
};

} // namespace quorvane
