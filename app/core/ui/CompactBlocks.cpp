/*
 * Supplies building blocks for forms and dialogs: control sizes, fill and border colours, styled
 * input fields, a notice, a titled section and a modal picker. The helpers take a context widget
 * and look up the theme or the window through it, and the larger pieces are layered on them:
 * decorateEditorField extends the style sheet of editorInputDecoration, which gets its colours
 * from the fill and border functions. showOptionPickerDialog stacks a NoticeBox and OptionCards in
 * a scroll area and, as a coroutine, resumes its caller with the choice once the dialog has ended.
 * A window at least 600 px wide counts as wide, for control heights as for the picker.
 */
#include "core/ui/CompactBlocks.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocksParts.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// The style sheet sets its field's palette again whenever the field is polished (also after it
// moved to another parent): the hint's colour is put back over it each time.
class HintColour : public QObject {
public:
    // As a child of the field the object is deleted with it, so m_field stays valid for as long as
    // the filter can be called. The colour is also applied at once, for a field that gets none of
    // the watched events soon.
    HintColour(QLineEdit* field, QColor colour) : QObject(field), m_field(field), m_colour(colour)
    {
        field->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field
            && (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange
                || event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
            apply();
        // The filter only listens; the field still receives the event.
        return false;
    }

private:
    void apply()
    {
        // Ends the call when the colour is already in place, so that repeated events do not set
        // the palette over and over.
        if (m_field->palette().color(QPalette::PlaceholderText) == m_colour)
            return;
        // Starts from the field's present palette, so the other colours that the style sheet set
        // are kept.
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::PlaceholderText, m_colour);
        m_field->setPalette(palette);
    }

    QLineEdit* m_field;
    QColor m_colour;
};

// A choice drawn as an outlined button holding its own row of icon, title and wrapped description:
// as tall as that row needs at its width, at least `minimumHeight`. A push button's own size
// knows nothing of the layout inside it, so a description of two lines was cut at the top and
// the foot of a fixed 64 px.
class OptionCard : public QPushButton {
public:
    OptionCard(int minimumHeight, QWidget* parent) : QPushButton(parent), m_minimumHeight(minimumHeight)
    {
        // A push button's vertical policy is Fixed by default, which would hold it to its size
        // hint. Preferred lets the surrounding layout give the card the height that its width
        // calls for.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Until a layout is set, the card answers this and the size questions below like a plain push
    // button.
    bool hasHeightForWidth() const override { return layout() != nullptr; }
    int heightForWidth(int width) const override
    {
        // The narrower the card, the more lines its description wraps to. With a minimum of 64, a
        // row that needs 50 gives 64 and one that needs 90 gives 90.
        return layout() ? std::max(m_minimumHeight, layout()->totalHeightForWidth(width)) : QPushButton::heightForWidth(width);
    }
    QSize sizeHint() const override
    {
        if (!layout())
            return QPushButton::sizeHint();
        const QSize row = layout()->totalSizeHint();
        return {row.width(), std::max(m_minimumHeight, row.height())};
    }
    QSize minimumSizeHint() const override
    {
        if (!layout())
            return QPushButton::minimumSizeHint();
        // The same lower bound holds for the minimum size, so a tight layout cannot squeeze the
        // card below it.
        const QSize row = layout()->totalMinimumSize();
        return {row.width(), std::max(m_minimumHeight, row.height())};
    }

private:
    int m_minimumHeight;
};

} // namespace

// Gives 46 in a window at least 600 px wide, else 48, also without a context. A widget that has no
// parent yet is its own window, so its own width is what counts then.
int compactControlHeight(const QWidget* context)
{
    const QWidget* window = context ? context->window() : nullptr;
    return window && window->width() >= 600 ? 46 : 48;
}

namespace {

// Its glyph is drawn in the text colour of the theme it sits in: a button made before its page
// joins a window, or kept across a switch of theme, would otherwise keep the old theme's ink.
class ThemeInkToolButton : public QToolButton {
public:
    ThemeInkToolButton(char16_t glyph, const QWidget* context, QWidget* parent) : QToolButton(parent), m_glyph(glyph)
    {
        // The first glyph takes its colour from the context, as the button itself may not sit in
        // its themed window yet; later ones are looked up from the button.
        setIcon(materialIconOf(m_glyph, themeOf(context).scheme.onSurface, 18));
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // Redrawing on a palette change covers both cases, a new parent with other colours and a
        // switch of theme. The base class still gets the event afterwards.
        if (event->type() == QEvent::PaletteChange)
            setIcon(materialIconOf(m_glyph, themeOf(this).scheme.onSurface, 18));
        QToolButton::changeEvent(event);
    }

private:
    char16_t m_glyph;
};

} // namespace

QToolButton* compactIconButton(QWidget* context, char16_t glyph, const QString& tooltip, QWidget* parent)
{
    // Read once: the button keeps this side even when the window later crosses the 600 px limit.
    const int side = compactControlHeight(context);
    auto* button = new ThemeInkToolButton(glyph, context, parent);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setIconSize(QSize(18, 18));
    fixToolButtonSize(button, QSize(side, side));
    return button;
}

QFont labelFont(const QWidget* context)
{
    QFont font = themeOf(context).font(TextStyleRole::bodyMedium);
    font.setWeight(QFont::Medium);
    return font;
}

QColor sectionFillColor(const QWidget* context)
{
    const AppTheme& theme = themeOf(context);
    // The dark theme uses a fixed grey here, the light one a colour of its scheme.
    return theme.isDark() ? QColor(0x20, 0x20, 0x20) : theme.scheme.surfaceVariant;
}

QColor cardFillColor(const QWidget* context)
{
    // In the dark theme cards are darker than sections, 0x14 against 0x20; in the light theme both
    // have the same fill.
    return themeOf(context).isDark() ? QColor(0x14, 0x14, 0x14) : sectionFillColor(context);
}

QColor subtleBorderColor(const QWidget* context)
{
    const AppTheme& theme = themeOf(context);
    // The light border is mostly transparent, so it adapts to whatever fill lies under it.
    return theme.isDark() ? QColor(0x3A, 0x3A, 0x3A) : withAlpha(theme.scheme.onSurface, 0.10);
}

QString editorInputDecoration(const QWidget* context, bool hasError, bool alternateFill, bool tall)
{
    const AppTheme& theme = themeOf(context);
    // Three cases: the section fill by default, the card fill for an alternate field in the dark
    // theme, and a faint tint of surfaceVariant for one in the light theme.
    const QColor fill = !alternateFill ? sectionFillColor(context)
        : theme.isDark()               ? cardFillColor(context)
                                       : withAlpha(theme.scheme.surfaceVariant, 0.18);
    // An error colours the resting and the focused border alike, so moving into the field does not
    // hide it.
    const QColor border = hasError ? theme.scheme.error : subtleBorderColor(context);
    const QColor focus = hasError ? theme.scheme.error : theme.scheme.primary;
    // In a style sheet min-height covers only the content, so the vertical padding is taken off:
    // 48 - 24 = 24 for a tall field, 46 - 16 = 30 otherwise, with the border on top of that. The
    // arguments fill the markers in rising order, so their sequence must follow the numbers.
    return QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 6px; "
                          "padding: %3px 12px; min-height: %4px; } QLineEdit:focus, QTextEdit:focus, "
                          "QPlainTextEdit:focus { border: 1.5px solid %5; }")
        .arg(cssColor(fill), cssColor(border))
        .arg(tall ? 12 : 8)
        .arg(tall ? 48 - 24 : 46 - 16)
        .arg(cssColor(focus));
}

// The child is moved into a box of fixed height without margins, so it lines up with other
// controls of that height. The height is read once from the context's window.
QWidget* controlHeightBox(QWidget* context, QWidget* child, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("controlHeightBox"));
    box->setFixedHeight(compactControlHeight(context));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    return box;
}

// Call it once per field: a second call would add another HintColour and, with a prefix or suffix,
// try to give the field a second layout.
void decorateEditorField(QLineEdit* field, const EditorFieldDecoration& decoration)
{
    // The outer height to reach, border included. A tall field gets a content height of 48 - 24 -
    // 2 = 22, the other one 46 - 16 - 2 = 28; padding and a border of 1 px on each side make up
    // the rest.
    const int side = decoration.tall ? 48 : 46;
    const AppTheme& theme = themeOf(field);
    // The rule appended below names QLineEdit again; of two equally specific rules the later one
    // wins, so its height and side paddings replace the shared ones.
    QString style = editorInputDecoration(field, decoration.hasError, decoration.alternateFill, decoration.tall);
    // H high with the border, so that the field fits a controlHeightBox; without a prefix the text
    // starts at the usual padding, with one after its square.
    style += QStringLiteral(" QLineEdit { min-height: %1px; padding-left: %2px; padding-right: %3px; }")
                 .arg(side - 2 * (decoration.tall ? 12 : 8) - 2)
                 .arg(decoration.prefix ? side : 12)
                 .arg(decoration.suffix ? std::max(side, decoration.suffix->sizeHint().width()) : 12);
    field->setStyleSheet(style);
    field->setPlaceholderText(decoration.hint);
    field->setFont(theme.font(TextStyleRole::bodyMedium));
    new HintColour(field, theme.scheme.onSurfaceVariant);
    if (!decoration.prefix && !decoration.suffix)
        return;
    // The layout sits inside the line edit, over its text area. It does not move the text: only
    // the paddings set above keep the text clear of the prefix and suffix.
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (decoration.prefix) {
        auto* box = new QWidget(field);
        box->setObjectName(QStringLiteral("editorFieldPrefix"));
        // As wide as the left padding reserved for it, so the text starts right after the square.
        box->setFixedSize(side, side);
        auto* inner = new QHBoxLayout(box);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(decoration.prefix, 0, Qt::AlignCenter);
        row->addWidget(box, 0, Qt::AlignVCenter);
    }
    // Pushes the suffix to the right edge, and keeps a lone prefix at the left.
    row->addStretch(1);
    if (decoration.suffix) {
        auto* box = new QWidget(field);
        box->setObjectName(QStringLiteral("editorFieldSuffix"));
        box->setFixedHeight(side);
        // Only a minimum, unlike the prefix: a wide suffix, such as a button with text, may exceed
        // the square, and the right padding was computed from its size hint for that case.
        box->setMinimumWidth(side);
        auto* inner = new QHBoxLayout(box);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(decoration.suffix, 0, Qt::AlignCenter);
        row->addWidget(box, 0, Qt::AlignVCenter);
    }
}

NoticeBox::NoticeBox(char16_t icon, const QString& text, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("noticeBox"));
    const AppTheme& theme = themeOf(parent);
    // The selector uses the object name because QLabel is a QFrame too; without it the labels
    // inside would get a border and fill of their own.
    setStyleSheet(QStringLiteral("QFrame#noticeBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(cssColor(withAlpha(theme.scheme.primary, 0.08)), cssColor(withAlpha(theme.scheme.primary, 0.3))));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* glyph = new MaterialIconLabel(icon, 20, this);
    glyph->setColor(theme.scheme.primary);
    // Top alignment keeps the glyph beside the first line when the text wraps.
    layout->addWidget(glyph, 0, Qt::AlignTop);
    QLabel* label = plainTextLabel(text, this);
    label->setObjectName(QStringLiteral("noticeBoxText"));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
}

// The texts and options are taken by value because a coroutine outlives the caller's temporaries
// once it is suspended; references could dangle while the dialog is open.
QCoro::Task<std::optional<QVariant>> showOptionPickerDialog(QWidget* context, QString title, QString notice,
                                                            char16_t noticeIcon, QString cancelLabel,
                                                            QList<PickerOption> options)
{
    if (!context)
        co_return std::nullopt;
    QWidget* window = context->window();
    const bool narrow = window->width() < 600;
    const AppTheme& theme = themeOf(context);
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("optionPickerDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog deletes itself after closing, so the choice is kept outside it, in `chosen`.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* outer = new QVBoxLayout(dialog);
    auto* top = new QHBoxLayout;
    if (narrow) {
        auto* close = new QToolButton(dialog);
        close->setObjectName(QStringLiteral("optionPickerClose"));
        close->setToolTip(AppStrings::of(context)(commonTexts::close));
        close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 22));
        close->setAutoRaise(true);
        QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
        top->addWidget(close);
    }
    QLabel* heading = plainTextLabel(title, dialog);
    heading->setObjectName(QStringLiteral("optionPickerTitle"));
    heading->setFont(theme.font(TextStyleRole::titleLarge));
    top->addWidget(heading, 1);
    outer->addLayout(top);
    auto* scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport, so the descriptions wrap again when a narrow
    // dialog changes its width.
    scroll->setWidgetResizable(true);
    // Below the dialog from the start: the notice takes the window's colours as it is made.
    auto* body = new QWidget(dialog);
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(new NoticeBox(noticeIcon, notice, body));
    // Shared by the coroutine and the click handlers, so it is valid whichever of them ends first.
    auto chosen = std::make_shared<QVariant>();
    for (int i = 0; i < options.size(); ++i) {
        const PickerOption& option = options[i];
        auto* card = new OptionCard(64, body);
        card->setObjectName(QStringLiteral("pickerOption%1").arg(i));
        card->setProperty("variant", "outlined");
        auto* row = new QHBoxLayout(card);
        auto* icon = new MaterialIconLabel(option.icon, 24, card);
        icon->setColor(theme.scheme.primary);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        QLabel* optionTitle = plainTextLabel(option.title, card);
        optionTitle->setObjectName(QStringLiteral("pickerOptionTitle"));
        optionTitle->setFont(theme.font(TextStyleRole::titleSmall));
        QLabel* description = plainTextLabel(option.description, card);
        description->setObjectName(QStringLiteral("pickerOptionDescription"));
        description->setWordWrap(true);
        texts->addWidget(optionTitle);
        texts->addWidget(description);
        row->addLayout(texts, 1);
        row->addWidget(new MaterialIconLabel(materialIcon::chevronRight, 20, card));
        // Each handler carries its own copy, independent of the loop's reference into the list.
        const QVariant value = option.value;
        // The value is stored before accept ends the dialog, since the waiting coroutine reads it
        // right after that.
        QObject::connect(card, &QPushButton::clicked, dialog, [dialog, chosen, value] {
            *chosen = value;
            dialog->accept();
        });
        layout->addWidget(card);
    }
    // Keeps a few cards together at the top instead of spreading them over a tall window.
    layout->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // Cancel in both forms; the full-window one also closes with its icon.
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(cancelLabel, dialog);
    cancel->setObjectName(QStringLiteral("optionPickerCancel"));
    cancel->setProperty("variant", "text");
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    footer->addWidget(cancel);
    outer->addLayout(footer);
    if (narrow) {
        // In a narrow window the dialog covers it completely, which is why this form has the close
        // button beside its title.
        dialog->setGeometry(window->geometry());
    } else {
        // Fixed before the size hints below are read, because the dialog's width follows from it.
        body->setFixedWidth(620);
        // Wide enough for the cards and as tall as they need, within the window.
        scroll->setMinimumWidth(620 + 2 * scroll->frameWidth() + scroll->verticalScrollBar()->sizeHint().width());
        // In a window 800 high, a body of 500 gives min(752, 620) = 620, and one of 900 gives 752,
        // with the rest reached by scrolling.
        dialog->resize(dialog->sizeHint().width(),
            std::min(window->height() - 48, body->sizeHint().height() + 120));
    }
    const int result = co_await openAndAwait(dialog);
    // Cancel, the close button and any other end without acceptance lead to the empty optional. An
    // accepted option returns a filled one even if its own value is an invalid QVariant, so
    // callers should test the optional, not the value.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}

FormSection::FormSection(const QString& title, const QString& subtitle, QList<QWidget*> children, bool compact,
                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("formSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The subtitle depends on the title: without a title it is not shown.
    if (!title.isEmpty()) {
        QLabel* heading = plainTextLabel(title, this);
        heading->setObjectName(QStringLiteral("formSectionTitle"));
        heading->setFont(themeOf(parent).font(TextStyleRole::titleMedium));
        layout->addWidget(heading);
        if (!subtitle.isEmpty()) {
            QLabel* subheading = plainTextLabel(subtitle, this);
            subheading->setObjectName(QStringLiteral("formSectionSubtitle"));
            layout->addWidget(subheading);
        }
    }
    // Adding a widget to the layout makes the section its parent, so the section owns the children
    // from here on.
    for (QWidget* child : children)
        layout->addWidget(child);
    // The space comes after the last child and sets the section apart from whatever follows it.
    layout->addSpacing(compact ? 8 : 16);
}

} // namespace quorvane
