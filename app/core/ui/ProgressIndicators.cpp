/*
 * Builds the widgets and dialogs shown while work runs: an indeterminate bar, a turning arc, a
 * dimming overlay and two dialogs the user cannot dismiss. The overlay and both dialogs take their
 * bar from busyBar through one local helper, and their text labels from another. Changing text
 * passes through animateIn, which the overlay calls from setTexts and the import dialog calls when
 * its notifier emits changed. The import dialog and the job share only the notifier: it holds the
 * current step, the shown flag and a guarded pointer to the dialog, and closeDialogAfterSave uses
 * the last two to close it.
 */
#include "core/ui/ProgressIndicators.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quorvane {

QProgressBar* busyBar(const QString& objectName, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(objectName);
    // Equal minimum and maximum put a QProgressBar in its indeterminate mode, so no value ever has
    // to be set.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 6);
    return bar;
}

namespace {

// Three quarters of a circle in the theme's primary colour over a faint full ring, turning once a
// second while it is shown. The turn is an endless animation of its own, as a busy bar's is, so
// whatever waits for a screen to settle knows it never ends.
class SpinnerBar final : public QProgressBar {
public:
    // The animation is a child of the bar and is deleted with it. It is only set up here;
    // showEvent starts it.
    explicit SpinnerBar(QWidget* parent) : QProgressBar(parent), m_turn(new QVariantAnimation(this))
    {
        setRange(0, 0);
        setTextVisible(false);
        m_turn->setStartValue(0);
        m_turn->setEndValue(360);
        m_turn->setDuration(1000);
        // A loop count of -1 repeats until stop() is called, which hideEvent does.
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
            m_angle = angle.toInt();
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(width(), height());
        // An eighth of the side, but at least 2 pixels: a side of 24 gives a stroke of 3, a side
        // of 12 would give 1.5 and gets 2. The ring is then inset by half the stroke, because the
        // pen is centred on its path and would otherwise be cut off at the widget's edge.
        const qreal stroke = qMax<qreal>(2.0, side / 8.0);
        const QRectF ring = QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side)
                                .adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        const QColor primary = themeOf(this).scheme.primary;
        QColor track = primary;
        track.setAlphaF(0.2);
        painter.setPen(QPen(track, stroke));
        painter.drawEllipse(ring);
        painter.setPen(QPen(primary, stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. At
        // m_angle 0 the arc starts at twelve o'clock and the negative span runs 270 degrees
        // clockwise to nine o'clock; at 90 it starts at three o'clock, so a growing angle turns it
        // clockwise.
        painter.drawArc(ring, (90 - m_angle) * 16, -270 * 16);
    }
    void showEvent(QShowEvent* event) override
    {
        QProgressBar::showEvent(event);
        m_turn->start();
    }
    void hideEvent(QHideEvent* event) override
    {
        // Without this the endless animation would keep ticking for a hidden widget.
        m_turn->stop();
        QProgressBar::hideEvent(event);
    }

private:
    QVariantAnimation* m_turn;
    int m_angle = 0;
};

} // namespace

QProgressBar* busySpinner(const QString& objectName, int diameter, QWidget* parent)
{
    auto* spinner = new SpinnerBar(parent);
    spinner->setObjectName(objectName);
    spinner->setFixedSize(diameter, diameter);
    return spinner;
}

namespace {

namespace progressIndicatorsTexts {
constexpr TextPair openingDocument{"Opening document...", "Отваряне на документ..."};
} // namespace progressIndicatorsTexts

QProgressBar* spinner(QWidget* parent)
{
    return busyBar(QStringLiteral("spinner"), parent);
}

QLabel* centredLabel(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Only the code that opened it closes it: Escape and the window's close do nothing.
class HeldDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QDialog answers Escape with reject(), which would close the dialog; other keys keep
        // their usual handling.
        if (event->key() != Qt::Key_Escape)
            QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Fades `widget` in while it slides up from `offset` pixels below its place.
void animateIn(QWidget* widget, int offset, int ms, QEasingCurve curve)
{
    // The name lets the next call find a group still attached to the same widget.
    static const QString groupName = QStringLiteral("animateInGroup");
    // A fade still running when the next begins ends first: the next one's effect replaces (and
    // deletes) the effect it fades, and a fade left running without it would go on without target.
    for (auto* running : widget->findChildren<QParallelAnimationGroup*>(groupName, Qt::FindDirectChildrenOnly))
        running->stop();
    auto* effect = new QGraphicsOpacityEffect(widget);
    // The widget takes ownership of the effect and deletes the one it had before.
    widget->setGraphicsEffect(effect);
    auto* group = new QParallelAnimationGroup(widget);
    group->setObjectName(groupName);
    auto* fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(ms);
    fade->setEasingCurve(curve);
    // The slide is a shrinking top margin inside the widget, which pushes its own layout down. An
    // offset of 0 gives a plain fade.
    if (offset != 0 && widget->parentWidget() && widget->parentWidget()->layout()) {
        auto* margins = new QVariantAnimation(group);
        margins->setStartValue(offset);
        margins->setEndValue(0);
        margins->setDuration(ms);
        margins->setEasingCurve(curve);
        QObject::connect(margins, &QVariantAnimation::valueChanged, widget, [widget](const QVariant& v) {
            widget->setContentsMargins(0, v.toInt(), 0, 0);
        });
    }
    // Runs when the fade reaches its end, not when a later call stops it early. The guarded
    // pointer is needed because the widget may have deleted the effect by then.
    QObject::connect(group, &QAbstractAnimation::finished, widget, [widget, effect = QPointer<QGraphicsOpacityEffect>(effect)] {
        // Only its own effect: a later fade's is that one's to remove.
        if (effect && widget->graphicsEffect() == effect)
            widget->setGraphicsEffect(nullptr);
        widget->setContentsMargins(0, 0, 0, 0);
    });
    // The group deletes itself once stopped, taking the fade and the margin animation with it.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

BusyOverlay::BusyOverlay(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("busyOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("busyOverlayCard"));
    m_card->setProperty("card", true);
    m_card->setMaximumWidth(320);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    // The texts and the bar sit in a widget of their own so that a change fades them while the
    // card behind stays opaque.
    m_content = new QWidget(m_card);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(spinner(m_content), 0, Qt::AlignHCenter);
    m_title = centredLabel(title, QStringLiteral("busyOverlayTitle"), m_content);
    m_title->setFont(themeOf(parent).font(TextStyleRole::titleMedium));
    m_subtitle = centredLabel(subtitle, QStringLiteral("busyOverlaySubtitle"), m_content);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    cardLayout->addWidget(m_content);
    if (parent) {
        // The overlay is in no layout, so it watches the parent's resizes to keep covering it.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    raise();
    show();
}

void BusyOverlay::setTexts(const QString& title, const QString& subtitle)
{
    // Unchanged texts return early, so repeated calls with the same state do not restart the fade.
    if (title == m_title->text() && subtitle == m_subtitle->text())
        return;
    // The slide computed below uses integer division: a content height of 120 gives 9 pixels,
    // while 10 would give 0 and is raised to 1, so animateIn still slides.
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    // 8 % of the content's own height, over 220 ms, easing out.
    animateIn(m_content, std::max(1, m_content->height() * 8 / 100), 220, QEasingCurve::OutCubic);
}

QString BusyOverlay::title() const
{
    return m_title->text();
}

QString BusyOverlay::subtitle() const
{
    return m_subtitle->text();
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is only observed; the parent goes on to handle its own resize.
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
    // The card is placed here because no layout does it. In an overlay of 400 x 600 a card hint of
    // 200 x 150 lands at (100, 225); a hint wider than 320 or taller than the overlay is cut to
    // that limit.
    const QSize hint = m_card->sizeHint().boundedTo(QSize(320, height()));
    m_card->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

void BusyOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // swallowed: nothing below is reached
}

void BusyOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

QDialog* showOpeningDocumentIndicator(QWidget* context)
{
    auto* dialog = new HeldDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("openingDocumentIndicator"));
    dialog->setWindowModality(Qt::WindowModal);
    // done() also deletes the dialog, so the returned pointer must not be used after closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(spinner(dialog), 0, Qt::AlignHCenter);
    layout->addWidget(centredLabel(AppStrings::of(context)(progressIndicatorsTexts::openingDocument),
                                   QStringLiteral("openingDocumentText"), dialog));
    // Keeps the dialog at its content's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // open() returns at once, so the caller can start its work while the dialog is up.
    dialog->open();
    return dialog;
}

void ImportProgressNotifier::setStep(ImportProgressStep step)
{
    // All three fields are compared; an equal step emits nothing and so causes no fade.
    if (step == m_step)
        return;
    // Stored before the signal, since listeners read the new step through step().
    m_step = std::move(step);
    emit changed();
}

void ImportProgressNotifier::setStep(const QString& message, const std::optional<QString>& detail)
{
    setStep(ImportProgressStep{m_step.title, detail, message});
}

QDialog* showImportProgressDialog(QWidget* context, ImportProgressNotifier& notifier)
{
    notifier.setDialogShown(true);
    auto* dialog = new HeldDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("importProgressDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(340);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* content = new QWidget(dialog);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(spinner(content), 0, Qt::AlignHCenter);
    auto* title = centredLabel(QString(), QStringLiteral("importProgressTitle"), content);
    title->setFont(themeOf(context).font(TextStyleRole::titleMedium));
    auto* message = centredLabel(QString(), QStringLiteral("importProgressMessage"), content);
    auto* detail = centredLabel(QString(), QStringLiteral("importProgressDetail"), content);
    for (auto* label : {title, message, detail})
        layout->addWidget(label);
    outer->addWidget(content);
    // Used for the first fill and for every change. A detail that is present but empty keeps its
    // label visible; only a missing one hides it.
    const auto show = [title, message, detail](const ImportProgressStep& step) {
        title->setText(step.title);
        message->setText(step.message);
        detail->setText(step.detail.value_or(QString()));
        detail->setVisible(step.detail.has_value());
    };
    show(notifier.step());
    QPointer<ImportProgressNotifier> source(&notifier);
    QObject::connect(&notifier, &ImportProgressNotifier::changed, content, [content, show, source] {
        if (!source)
            return;
        show(source->step());
        animateIn(content, 0, 220, QEasingCurve::Linear);
    });
    // A notifier destroyed first takes the dialog down with it, since nothing else would close it.
    QObject::connect(&notifier, &ImportProgressNotifier::destroyed, dialog, [dialog] { dialog->done(0); });
    dialog->open();
    notifier.setDialog(dialog);
    return dialog;
}

void closeDialogAfterSave(ImportProgressNotifier& notifier)
{
    if (!notifier.dialogShown())
        return;
    // Cleared before done(), so a call made while the dialog is closing returns at the check
    // above.
    notifier.setDialogShown(false);
    // The guarded pointer is null if the dialog is already gone, for instance together with its
    // parent window.
    if (QDialog* dialog = notifier.dialog())
        dialog->done(QDialog::Accepted);
    notifier.setDialog(nullptr);
}

} // namespace quorvane
