#include "core/ui/ModalDialogs.h"

#include "core/runtime/AwaitedGone.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace quorvane {

namespace {

namespace modalDialogsTexts {
constexpr TextPair unsavedTitle{"Unsaved Changes", "Незапазени промени"};
constexpr TextPair unsavedMessage{"You have unsaved changes. Do you want to discard them?",
                                         "Имате незапазени промени. Искате ли да ги отхвърлите?"};
constexpr TextPair keepEditing{"Keep Editing", "Продължи редактирането"};
constexpr TextPair discardChanges{"Discard Changes", "Отхвърли промените"};
} // namespace modalDialogsTexts


// A dialog that does not close on Escape: only its buttons end it.
class UndismissibleDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_allowClose)
            event->ignore();
        else
            QDialog::closeEvent(event);
    }

public:
    void allowClose() { m_allowClose = true; }

private:
    bool m_allowClose = false;
};

// Resumes the awaiting coroutine with a dialog's or sheet's result once it finished. One destroyed
// without finishing (its window or page went with it) resumes it on a later turn of the loop, never
// inside the destructor, with AwaitedGone thrown from the co_await: the waiting frame and those
// above it end there instead of waiting for ever or going on into what went. The wait and its
// connections share one state, which the connections hold weakly: whichever comes first ends it,
// and a frame destroyed while it waits is resumed by neither. A named awaiter with its own
// constructor: GCC 12 mishandles brace-initialised temporaries in co_await.
template <typename Window, typename Result, typename Arg>
class FinishedOrGone {
public:
    using Signal = void (Window::*)(Arg);

    FinishedOrGone(Window* window, Signal finished)
        : m_window(window), m_finished(finished), m_state(std::make_shared<State>())
    {
    }
    // The promise's await_transform copies the awaiter: the copies share the one state. Whichever
    // goes first when the frame is destroyed mid-wait leaves nothing to resume it.
    ~FinishedOrGone()
    {
        m_state->waiting = {};
        m_state->disconnect();
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_state->waiting = waiting;
        const std::weak_ptr<State> weak = m_state;
        m_state->finishedConnection = QObject::connect(m_window, m_finished, m_window, [weak](Arg result) {
            if (const auto state = weak.lock())
                state->end(Result(result));
        });
        m_state->destroyedConnection = QObject::connect(m_window, &QObject::destroyed, [weak] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak] {
                    if (const auto state = weak.lock())
                        state->end(std::nullopt);
                },
                Qt::QueuedConnection);
        });
    }
    Result await_resume() const
    {
        if (!m_state->result)
            throw AwaitedGone();
        return *m_state->result;
    }

private:
    struct State {
        std::coroutine_handle<> waiting;
        bool ended = false;
        // None: the window went before it finished.
        std::optional<Result> result;
        QMetaObject::Connection finishedConnection;
        QMetaObject::Connection destroyedConnection;

        void disconnect()
        {
            QObject::disconnect(finishedConnection);
            QObject::disconnect(destroyedConnection);
        }
        void end(std::optional<Result> finished)
        {
            if (ended)
                return;
            ended = true;
            result = std::move(finished);
            disconnect();
            if (auto resumed = std::exchange(waiting, {}))
                resumed.resume();
        }
    };

    Window* m_window;
    Signal m_finished;
    std::shared_ptr<State> m_state;
};

class DialogFinished : public FinishedOrGone<QDialog, int, int> {
public:
    explicit DialogFinished(QDialog* dialog) : FinishedOrGone(dialog, &QDialog::finished) {}
};

class SheetFinished : public FinishedOrGone<AppBottomSheet, std::optional<QVariant>, const std::optional<QVariant>&> {
public:
    explicit SheetFinished(AppBottomSheet* sheet) : FinishedOrGone(sheet, &AppBottomSheet::finished) {}
};

QWidget* topWindow(QWidget* context)
{
    return context ? context->window() : nullptr;
}

constexpr int kOneLineMessageWidth = 320;

QDialog* makeProgressDialog(QWidget* context, const QString& message, const QString& objectName)
{
    auto* dialog = new UndismissibleDialog(topWindow(context));
    dialog->setObjectName(objectName);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* progress = new QProgressBar(dialog);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(48);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    QLabel* label = plainTextLabel(message, dialog);
    label->setObjectName(objectName + QStringLiteral("Message"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // A wrapping label offers a short message a quarter of its usual width, which breaks a line of
    // two dozen letters in two; up to kOneLineMessageWidth the message stays on one line.
    label->ensurePolished();
    label->setMinimumWidth(label->fontMetrics()
                               .boundingRect(QRect(0, 0, kOneLineMessageWidth, 1000), Qt::AlignCenter | Qt::TextWordWrap, message)
                               .width());
    layout->addWidget(label);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return dialog;
}

AppBottomSheet* openConfirmSheet(QWidget* context, const QString& title, QLabel* body, const QString& confirmLabel,
                                 const QString& cancelLabel = QString())
{
    const AppStrings& strings = AppStrings::of(context);
    body->setObjectName(QStringLiteral("confirmSheetMessage"));
    body->setWordWrap(true);
    auto* cancel = variantButton(QStringLiteral("confirmSheetCancel"),
                                 cancelLabel.isEmpty() ? strings(commonTexts::cancel) : cancelLabel, "outlined", nullptr);
    auto* confirm = variantButton(QStringLiteral("confirmSheetConfirm"), confirmLabel, "filled", nullptr);
    // Enter answers the question as the filled button does.
    confirm->setDefault(true);
    const AppTheme& theme = themeOf(context);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                               .arg(cssColor(theme.scheme.error), cssColor(theme.scheme.onError)));
    for (auto* b : {cancel, confirm})
        b->setMinimumHeight(48);
    AppBottomSheet::Options options;
    options.title = title;
    auto* sheet = new AppBottomSheet(context->window(), body, options, {cancel, confirm});
    sheet->setObjectName(QStringLiteral("confirmSheet"));
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->done(false); });
    QObject::connect(confirm, &QPushButton::clicked, sheet, [sheet] { sheet->done(true); });
    return sheet;
}

QCoro::Task<std::optional<bool>> awaitConfirmation(AppBottomSheet* sheet)
{
    const std::optional<QVariant> result = co_await awaitSheet(sheet);
    if (!result)
        co_return std::nullopt;
    co_return result->toBool();
}

} // namespace

void addDialogFooter(QDialog* dialog, QBoxLayout* layout, const QString& cancelName, const QString& cancelText,
                     const QString& acceptName, const QString& acceptText)
{
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = variantButton(cancelName, cancelText, "text", dialog);
    auto* accept = variantButton(acceptName, acceptText, "filled", dialog);
    accept->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(accept);
    layout->addLayout(footer);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
}

bool fullScreenReportDialog(QDialog* dialog, QBoxLayout* top, const QString& closeName, int wideWidth)
{
    constexpr int kFillsBelow = 600;
    const QWidget* parent = dialog->parentWidget();
    if (!parent || parent->window()->width() >= kFillsBelow) {
        dialog->setMaximumWidth(wideWidth);
        return false;
    }
    auto* close = new QToolButton(dialog);
    close->setObjectName(closeName);
    close->setText(QString(QChar(materialIcon::close)));
    close->setFont(materialIconFont(20));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    top->insertWidget(0, close);
    if (QLayout* layout = dialog->layout())
        layout->setContentsMargins(16, 16, 16, 16);
    dialog->resize(parent->window()->size());
    return true;
}

int heightShowingAllOf(QDialog* dialog, const QScrollArea* scroll)
{
    if (dialog->layout())
        dialog->layout()->activate();
    return dialog->sizeHint().height() - scroll->sizeHint().height() + scroll->widget()->sizeHint().height()
        + 2 * scroll->frameWidth();
}

void growToShowMessages(QWidget* inside)
{
    QWidget* window = inside->window();
    auto* scroll = window->findChild<QScrollArea*>();
    if (!scroll || !scroll->widget()) {
        window->resize(window->width(), std::max(window->height(), window->sizeHint().height()));
        return;
    }
    QWidget* body = scroll->widget();
    body->adjustSize();
    // A body of wrapping lines is as tall as they wrap beside the scroll bar, which its area shows
    // as long as the body is taller than it: the height its hint gives them is too little there.
    const QScrollBar* bar = scroll->verticalScrollBar();
    const int besideBar = scroll->viewport()->width() - (bar->isVisible() ? 0 : bar->sizeHint().width());
    const int wants = body->hasHeightForWidth() ? std::max(body->sizeHint().height(), body->heightForWidth(besideBar))
                                                : body->sizeHint().height();
    const int missing = wants - scroll->viewport()->height();
    if (missing > 0)
        window->resize(window->width(), window->height() + missing);
}

ScrollingDialogBody addScrollingDialogBody(QBoxLayout* outer, const QString& objectName)
{
    auto* scroll = new QScrollArea(outer->parentWidget());
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    return {scroll, column};
}

namespace {

// A run of characters without a break chance in it (a name typed without spaces, a pasted
// reference) that is wider than `width` gets a zero-width break chance after each character, so
// that the label wraps it within the width instead of widening its window past the screen.
QString breakableWithin(const QString& text, const QFontMetrics& metrics, int width)
{
    QString out;
    out.reserve(text.size());
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        const QString run = text.mid(runStart, end - runStart);
        if (metrics.horizontalAdvance(run) <= width) {
            out += run;
            return;
        }
        for (qsizetype i = 0; i < run.size(); ++i) {
            out += run.at(i);
            const bool pairStart = run.at(i).isHighSurrogate() && i + 1 < run.size();
            if (!pairStart && i + 1 < run.size())
                out += QChar(0x200B);
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || c == QChar(0x200B)) {
            flush(i);
            out += c;
            runStart = i + 1;
        }
    }
    flush(text.size());
    return out;
}

} // namespace

void fitDialogToScreen(QDialog* dialog)
{
    const QScreen* screen = dialog->parentWidget() ? dialog->parentWidget()->screen() : dialog->screen();
    if (!screen)
        return;
    // The room is the screen's, or the window's where that is wider (a window may reach over
    // several screens).
    const QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const int room = std::max(screen->availableGeometry().width(), window ? window->width() : 0);
    const QMargins margins = dialog->layout() ? dialog->layout()->contentsMargins() : QMargins();
    const int textWidth = room - margins.left() - margins.right() - 16;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->wordWrap() || label->textFormat() == Qt::RichText || label->text().isEmpty())
            continue;
        const QString breakable = breakableWithin(label->text(), label->fontMetrics(), textWidth);
        if (breakable.size() != label->text().size())
            label->setText(breakable);
    }
    if (dialog->layout())
        dialog->layout()->activate();
    if (dialog->sizeHint().width() > room && dialog->maximumWidth() > room)
        dialog->setMaximumWidth(room);
    if (dialog->width() > room)
        dialog->resize(room, dialog->height());
    // The height is the screen's free height alone (a laptop's screen under its taskbar): a dialog
    // asked to be taller, by a height or a least height of its own, is held to it as far as its
    // content lets it (a body that scrolls), so that its buttons stay on the screen.
    const QRect free = screen->availableGeometry();
    const int frame = dialog->frameGeometry().height() - dialog->height();
    const int freeHeight = free.height() - std::max(0, frame);
    const int needs = dialog->layout() ? dialog->layout()->totalMinimumSize().height() : 0;
    const int held = std::max(freeHeight, needs);
    if (dialog->minimumHeight() > held)
        dialog->setMinimumHeight(held);
    if (dialog->height() > held)
        dialog->resize(dialog->width(), held);
    // One already placed (shown) stays within the free area too.
    if (dialog->isVisible() && dialog->frameGeometry().bottom() > free.bottom())
        dialog->move(dialog->x(), std::max(free.top(), dialog->y() - (dialog->frameGeometry().bottom() - free.bottom())));
}

DialogScreenFit::DialogScreenFit(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

DialogScreenFit::~DialogScreenFit()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool DialogScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
            fitDialogToScreen(dialog);
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<int> openAndAwait(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    DialogFinished finished(dialog);
    fitDialogToScreen(dialog);
    dialog->open();
    if (!guard)
        co_return 0;
    co_return co_await finished;
}

QCoro::Task<std::optional<bool>> showConfirmDialog(QWidget* context, QString title, QString message,
                                                   QString confirmLabel)
{
    if (!context)
        co_return std::nullopt;
    AppBottomSheet* sheet = openConfirmSheet(context, title, plainTextLabel(message), confirmLabel);
    co_return co_await awaitConfirmation(sheet);
}

QCoro::Task<std::optional<bool>> showConfirmDialog(QWidget* context, QString title, RichText message,
                                                   QString confirmLabel)
{
    if (!context)
        co_return std::nullopt;
    AppBottomSheet* sheet = openConfirmSheet(context, title, richTextLabel(message), confirmLabel);
    co_return co_await awaitConfirmation(sheet);
}

QCoro::Task<std::optional<bool>> showConfirmDialog(QWidget* context, QString title, QString message,
                                                   QString confirmLabel, QString cancelLabel)
{
    if (!context)
        co_return std::nullopt;
    AppBottomSheet* sheet = openConfirmSheet(context, title, plainTextLabel(message), confirmLabel, cancelLabel);
    co_return co_await awaitConfirmation(sheet);
}

QCoro::Task<std::optional<UnsavedChangesDecision>> showUnsavedChangesDialog(QWidget* context)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& strings = AppStrings::of(context);
    auto* dialog = new UndismissibleDialog(topWindow(context));
    dialog->setObjectName(QStringLiteral("unsavedChangesDialog"));
    dialog->setWindowTitle(strings(modalDialogsTexts::unsavedTitle));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    auto* title = new QLabel(strings(modalDialogsTexts::unsavedTitle), dialog);
    title->setObjectName(QStringLiteral("unsavedChangesTitle"));
    title->setFont(themeOf(context).font(TextStyleRole::headlineSmall));
    layout->addWidget(title);
    layout->addSpacing(16);
    auto* message = new QLabel(strings(modalDialogsTexts::unsavedMessage), dialog);
    message->setWordWrap(true);
    layout->addWidget(message);
    layout->addSpacing(24);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const struct {
        const char* name;
        const TextPair& text;
        const char* variant;
        UnsavedChangesDecision decision;
    } buttons[] = {
        {"unsavedKeepEditing", modalDialogsTexts::keepEditing, "text", UnsavedChangesDecision::keepEditing},
        {"unsavedDiscard", modalDialogsTexts::discardChanges, "text", UnsavedChangesDecision::discard},
        {"unsavedSave", commonTexts::save, "filled", UnsavedChangesDecision::save},
    };
    for (const auto& b : buttons) {
        auto* button = variantButton(QString::fromLatin1(b.name), strings(b.text), b.variant, dialog);
        const int code = 1 + static_cast<int>(enumIndex(b.decision));
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, code] {
            dialog->allowClose();
            dialog->done(code);
        });
        row->addWidget(button);
    }
    layout->addLayout(row);
    dialog->open();
    DialogFinished finished(dialog);
    const int code = co_await finished;
    if (code <= 0)
        co_return std::nullopt;
    co_return enumValues<UnsavedChangesDecision>()[static_cast<std::size_t>(code - 1)];
}

QDialog* showBlockingProgressDialog(QWidget* context, const QString& message)
{
    auto* dialog = makeProgressDialog(context, message, QStringLiteral("blockingProgressDialog"));
    static_cast<UndismissibleDialog*>(dialog)->allowClose();
    // Escape still does nothing; close() from the caller ends it.
    dialog->open();
    return dialog;
}

LoadingDialogHandle::LoadingDialogHandle(QDialog* dialog) : m_dialog(dialog) {}

void LoadingDialogHandle::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_dialog && m_dialog->isVisible())
        m_dialog->done(QDialog::Accepted);
}

std::shared_ptr<LoadingDialogHandle> showLoadingDialog(QWidget* context, const QString& message)
{
    auto* dialog = makeProgressDialog(context, message, QStringLiteral("loadingDialog"));
    auto handle = std::make_shared<LoadingDialogHandle>(dialog);
    std::weak_ptr<LoadingDialogHandle> weak = handle;
    QObject::connect(dialog, &QDialog::finished, dialog, [weak] {
        if (auto h = weak.lock())
            h->m_closed = true;
    });
    QObject::connect(dialog, &QObject::destroyed, [weak] {
        if (auto h = weak.lock())
            h->m_closed = true;
    });
    dialog->open();
    return handle;
}

void closeLoadingDialogOf(std::shared_ptr<LoadingDialogHandle>& field)
{
    if (field)
        field->close();
    field.reset();
}

namespace {

// A sheet's scroll area asks for the height its content asks for now: QScrollArea keeps the size
// its widget asked for when it was set, so content filled in after the sheet opened would stay
// squeezed. Its height is not held to QScrollArea's bound of a few lines: the sheet holds the
// panel to its share of the window and the area scrolls only past that.
class SheetScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        const int line = fontMetrics().height();
        const QSize wanted = QSize(frame, frame) + widget()->sizeHint();
        return {std::min(wanted.width(), 36 * line), wanted.height()};
    }
};

} // namespace

AppBottomSheet::AppBottomSheet(QWidget* window, QWidget* content, Options options, QList<QWidget*> actions)
    : QWidget(window), m_content(content), m_options(std::move(options))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    const AppTheme& theme = themeOf(window);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(8);
    if (!m_options.title.isEmpty() || m_options.showCloseButton) {
        auto* header = new QHBoxLayout;
        QLabel* title = plainTextLabel(m_options.title, m_panel);
        title->setObjectName(QStringLiteral("bottomSheetTitle"));
        title->setFont(theme.font(TextStyleRole::titleLarge));
        title->setWordWrap(true);
        header->addWidget(title, 1);
        if (m_options.showCloseButton) {
            m_close = new QToolButton(m_panel);
            m_close->setObjectName(QStringLiteral("bottomSheetClose"));
            m_close->setAutoRaise(true);
            connect(m_close, &QToolButton::clicked, this, &AppBottomSheet::dismiss);
            header->addWidget(m_close, 0, Qt::AlignTop);
        }
        layout->addLayout(header);
    }
    if (m_options.scrollable) {
        auto* scroll = new SheetScrollArea(m_panel);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        layout->addWidget(scroll, 1);
        m_scroll = scroll;
    } else {
        content->setParent(m_panel);
        layout->addWidget(content, 1);
    }
    if (m_options.showCancelButton) {
        QPushButton* cancel = variantButton(QStringLiteral("bottomSheetCancel"),
            AppStrings::of(window)(commonTexts::cancel), "text", m_panel);
        cancel->setMinimumHeight(48);
        connect(cancel, &QPushButton::clicked, this, &AppBottomSheet::dismiss);
        actions.prepend(cancel);
    }
    if (!actions.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        for (QWidget* action : actions) {
            action->setParent(m_panel);
            row->addWidget(action, 1);
        }
        layout->addLayout(row);
    }
    applyThemeColors();
    window->installEventFilter(this);
    // Content filled in after the sheet opened (a list of actions) grows the panel to it.
    content->installEventFilter(this);
    m_panel->installEventFilter(this);
    place();
    show();
    raise();
    setFocus();
}

void AppBottomSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A sheet stays open across a switch of theme: its panel and close icon follow it.
    if (event->type() == QEvent::PaletteChange)
        applyThemeColors();
}

void AppBottomSheet::applyThemeColors()
{
    const AppTheme& theme = themeOf(this);
    // The ground is the surface in both themes. Under the dark theme's scrim the page behind dims
    // to nearly that same near-black, and the panel's top and corners vanish into it: there it
    // takes the edge the dark theme gives framed panels, open at the foot, which meets the window's.
    const QString edge = theme.isDark()
        ? QStringLiteral("border: 1px solid %1; border-bottom: none; ").arg(cssColor(theme.scheme.outlineVariant))
        : QString();
    setStyleSheetIfChanged(m_panel, QStringLiteral("QFrame#bottomSheetPanel { background: %1; %2border-top-left-radius: 16px; "
                                                   "border-top-right-radius: 16px; }")
                                        .arg(cssColor(theme.scheme.surface), edge));
    if (m_close)
        m_close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 24));
}

void AppBottomSheet::done(const QVariant& value)
{
    finish(value);
}

void AppBottomSheet::finish(std::optional<QVariant> value)
{
    if (m_finished)
        return;
    m_finished = true;
    emit finished(value);
    close();
}

void AppBottomSheet::place()
{
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    const int maxHeight = static_cast<int>(window->height() * m_options.maxHeightFactor);
    const int width = std::min(window->width(), 640);
    int height = std::min(maxHeight, std::max(m_panel->sizeHint().height(), 120));
    if (m_options.initialHeightFactor) {
        const int minHeight = static_cast<int>(window->height() * m_options.minHeightFactor);
        if (!m_height)
            m_height = static_cast<int>(window->height() * *m_options.initialHeightFactor);
        m_height = std::clamp(*m_height, minHeight, std::max(minHeight, maxHeight));
        height = *m_height;
    }
    m_panel->setGeometry((window->width() - width) / 2, window->height() - height + m_dragOffset, width, height);
}

bool AppBottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (event->type() == QEvent::LayoutRequest) {
        // The scroll area takes its size from the content: its hint is read again, and the panel's
        // layout request that follows places the panel at its new height.
        if (watched == m_content && m_scroll)
            m_scroll->updateGeometry();
        else if (watched == m_panel)
            place();
    }
    return QWidget::eventFilter(watched, event);
}

void AppBottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        dismiss();
        return;
    }
    // Presses that the panel's controls take never get here, so only the panel itself drags.
    if (event->button() == Qt::LeftButton) {
        m_dragStartY = qRound(event->position().y());
        m_dragStartHeight = m_panel->height();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AppBottomSheet::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragStartY) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (m_options.initialHeightFactor) {
        // A resizable panel grows and shrinks with the pointer; place() keeps it within its bounds.
        m_height = m_dragStartHeight + *m_dragStartY - qRound(event->position().y());
        place();
        return;
    }
    // The panel follows the pointer down, never up past its resting place.
    m_dragOffset = std::max(0, qRound(event->position().y()) - *m_dragStartY);
    place();
}

void AppBottomSheet::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragStartY) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragStartY.reset();
    if (m_options.initialHeightFactor) {
        if (m_height && *m_height <= static_cast<int>(parentWidget()->height() * m_options.minHeightFactor))
            dismiss();
        return;
    }
    const bool pastHalf = m_dragOffset * 2 > m_panel->height();
    m_dragOffset = 0;
    if (pastHalf) {
        dismiss();
        return;
    }
    place();
}

void AppBottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    // Enter presses the sheet's default action, as a dialog's default button; a sheet without
    // one takes no Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* button : m_panel->findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void AppBottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 82));
}

AppBottomSheet* enclosingSheet(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* sheet = qobject_cast<AppBottomSheet*>(w))
            return sheet;
    return nullptr;
}

void finishEnclosingSheet(QWidget* widget, const QVariant& value)
{
    if (AppBottomSheet* sheet = enclosingSheet(widget))
        sheet->done(value);
}

QCoro::Task<std::optional<QVariant>> showAppBottomSheet(QWidget* context, QWidget* content,
                                                        AppBottomSheet::Options options, QList<QWidget*> actions)
{
    if (!context) {
        delete content;
        co_return std::nullopt;
    }
    auto* sheet = new AppBottomSheet(context->window(), content, std::move(options), std::move(actions));
    SheetFinished finished(sheet);
    co_return co_await finished;
}

QCoro::Task<std::optional<QVariant>> awaitSheet(AppBottomSheet* sheet)
{
    SheetFinished finished(sheet);
    co_return co_await finished;
}

} // namespace quorvane
