#include "work_orders/detail/ui/TripDetailPanel.h"

#include "core/auth/AccountProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SafeHtmlView.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/workers/WorkerProviders.h"
#include "partners/api/CarrierAssetPages.h"
#include "partners/api/CustomerListPages.h"
#include "partners/api/CustomerProviders.h"
#include "partners/api/CustomerQueryMatch.h"
#include "partners/api/MatchingNormalForms.h"
#include "work_orders/api/TripCustomAttachments.h"
#include "work_orders/api/WorkOrderDriverViews.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/WorkOrderTachoExtensions.h"
#include "work_orders/detail/ui/CopyableWorkOrderTitle.h"
#include "work_orders/detail/ui/DetailBlocks.h"
#include "work_orders/detail/ui/DetailTiles.h"
#include "work_orders/detail/ui/FollowingDetailScroll.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/quick_edit/QuickEditRules.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/ui/DocumentEditDialog.h"
#include "work_orders/ui/RouteEstimateTile.h"
#include "work_orders/ui/TripStatusChip.h"
#include "work_orders/ui/WorkOrderAttachmentsPanel.h"
#include "work_orders/ui/WorkOrderQuickEditDialog.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace quorvane {

namespace {

namespace texts {
constexpr TextPair copyInstructions{"Copy instructions", "Копирай инструкциите"};
constexpr TextPair attach{"Attach", "Прикачи"};
constexpr TextPair viewRoute{"View route and details", "Виж маршрута и подробностите"};
constexpr TextPair orderDetails{"Order details and pricing", "Данни за заявката и цени"};
constexpr TextPair driverHours{"Driver hours (tachograph)", "Работно време на водача (тахограф)"};
constexpr TextPair noTachograph{"No linked tachograph coverage. Verify availability manually.",
    "Няма свързано покритие от тахографа. Проверете наличността ръчно."};
constexpr TextPair supplierOrder{"Supplier order", "Заявка на доставчика"};
constexpr TextPair shipperOrder{"Shipper order", "Заявка на товародателя"};
constexpr TextPair vehicleCopied{"Vehicle info copied to clipboard", "Информацията за превозното средство е копирана"};
constexpr TextPair created{"Created", "Създаден"};
constexpr TextPair updated{"Updated", "Обновен"};
constexpr TextPair timeline{"Activity Timeline", "Хронология на дейности"};
constexpr TextPair plannedVsActual{"Planned vs actual distance", "Планирано и реално разстояние"};
constexpr TextPair viewVariance{"View distance variance", "Виж отклонението в пробега"};
constexpr TextPair carrierCost{"Carrier cost", "Разход на превозвача"};
constexpr TextPair editCarrierCost{"Edit carrier cost", "Редакция на цената на превозвача"};
} // namespace texts

const QColor kCompletedGreen(0x4C, 0xAF, 0x50);

// A long work order shows its first screenful in the first frame and builds the rest in slices
// of this many milliseconds, one per event-loop turn, so that every frame in between stays short.
constexpr qint64 kBuildSliceMs = 6;
// Built at once whatever the screen: a short work order never waits, nor do its readers.
constexpr int kStopsBuiltAtOnce = 4;

// One sheet for the whole panel: a sheet per part costs a style of its own per widget, which a
// 50-stop work order cannot afford within a frame.
QString detailStyleSheet(const AppTheme& theme)
{
    const QString outline = cssColor(theme.scheme.outlineVariant);
    const QString container = cssColor(theme.scheme.surfaceVariant);
    const QString muted = cssColor(theme.scheme.onSurfaceVariant);
    return QStringLiteral("#tripDetailPanel { border: none; border-left: 1px solid %1; background: %2; }"
                          "#detailHeader { border: none; border-bottom: 1px solid %1; }"
                          "#detailActionBar { border: none; border-top: 1px solid %1; }"
                          "QLabel[detail=\"muted\"] { color: %3; font-size: 12px; border: none; background: transparent; }"
                          "QLabel[detail=\"w600\"] { font-weight: 600; border: none; background: transparent; }"
                          "QLabel[detail=\"w700\"] { font-weight: 700; border: none; background: transparent; }"
                          "QLabel[detail=\"struck\"] { font-weight: 600; text-decoration: line-through; }"
                          "QLabel[detail=\"title\"] { font-weight: 700; font-size: 16px; }"
                          "#detailTitle QLabel, #detailTitle QToolButton { font-weight: 700; font-size: 16px; }"
                          "QLabel[detail=\"done\"] { color: rgba(76,175,80,179); font-size: 12px; }"
                          "QLabel[detail=\"secondary\"] { color: %5; }"
                          "QFrame[detail=\"box\"] { background: %4; border-radius: 12px; }"
                          "QFrame[detail=\"tile\"] { border: 1px solid %1; border-radius: 10px; background: %4; }"
                          "QFrame[detail=\"chip\"] { border: 1px solid %1; border-radius: 8px; }"
                          "QFrame[detail=\"leg\"] { background: %4; border-radius: 8px; }"
                          "QTextBrowser[detail=\"notes\"] { border: 1px solid %1; border-radius: 8px; }")
        .arg(outline, cssColor(theme.scheme.surface), muted, container, cssColor(theme.scheme.secondary));
}

// The stop timeline, which draws the line between the stop numbers itself: two widgets less a stop
// than a rule in every row and every leg.
class TimelineRail : public QWidget {
public:
    TimelineRail(QColor color, QWidget* parent) : QWidget(parent), m_color(color) {}
    void setMark(qsizetype index, QWidget* mark)
    {
        while (m_marks.size() <= index)
            m_marks.append(nullptr);
        m_marks[index] = mark;
    }
    void keepMarks(qsizetype count)
    {
        if (m_marks.size() > count)
            m_marks.resize(count);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        QPainter painter(this);
        for (qsizetype i = 0; i + 1 < m_marks.size(); ++i) {
            const QWidget* from = m_marks[i];
            const QWidget* to = m_marks[i + 1];
            if (!from || !to || from->isHidden() || to->isHidden())
                continue;
            const QRect a(from->mapTo(this, QPoint()), from->size());
            const QRect b(to->mapTo(this, QPoint()), to->size());
            if (b.top() > a.bottom() + 1)
                painter.fillRect(QRect(a.center().x(), a.bottom() + 1, 2, b.top() - a.bottom() - 1), m_color);
        }
    }

private:
    QColor m_color;
    QList<QPointer<QWidget>> m_marks;
};

// Drops the names of a part that is going, so that nothing looking for the shown parts finds it.
void unname(QWidget* widget)
{
    widget->setObjectName(QString());
    for (QObject* part : widget->findChildren<QObject*>())
        part->setObjectName(QString());
}

// Out of its layout, hidden and without its names at once, but never moved out of the panel
// (moving styles it all again).
void detach(QWidget* widget)
{
    if (QWidget* parent = widget->parentWidget())
        if (QLayout* layout = parent->layout())
            layout->removeWidget(widget);
    widget->hide();
    unname(widget);
}

// A replaced part may be the sender of the click that replaced it, so it goes later.
void retire(QWidget* widget)
{
    detach(widget);
    widget->deleteLater();
}

// The stop's number in a ring of its accent colour; a style sheet cannot round a button this small.
class StopNumberButton : public QAbstractButton {
public:
    StopNumberButton(int number, QColor accent, QWidget* parent)
        : QAbstractButton(parent)
        , m_accent(accent)
    {
        setText(QString::number(number));
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = m_accent;
        if (!isEnabled())
            color.setAlphaF(0.45);
        painter.setPen(QPen(color, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        painter.setFont(bold);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_accent;
};

QLabel* mutedLabel(const QString& text, const AppTheme& theme, QWidget* parent)
{
    QLabel* label = detailTextLabel(text, parent);
    Q_UNUSED(theme);
    label->setProperty("detail", u"muted"_qs);
    return label;
}

QLabel* weightedLabel(const QString& text, int weight, QWidget* parent)
{
    QLabel* label = detailTextLabel(text, parent);
    label->setProperty("detail", weight >= 700 ? u"w700"_qs : u"w600"_qs);
    label->setWordWrap(true);
    return label;
}

QPushButton* barButton(const QString& name, char16_t icon, const QString& text, const char* variant, bool enabled,
    const AppTheme& theme, QWidget* parent)
{
    QPushButton* button = variantButton(name, text, variant, parent);
    const bool filled = qstrcmp(variant, "filled") == 0;
    button->setIcon(detailIcon(icon, filled ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    button->setEnabled(enabled);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

QString partyRoleName(const Trip& trip, const QString& companyName, bool first)
{
    const TripCounterpartyLabels names = tripCounterpartyNames(trip, companyName.isEmpty() ? std::nullopt : std::optional(companyName));
    return first ? names.primaryName : names.secondaryName;
}

} // namespace

TripDetailPanel::TripDetailPanel(PageContext context, TripDetailPanelSetup setup, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_setup(std::move(setup))
{
    setObjectName(u"tripDetailPanel"_qs);
    m_state = std::make_unique<WorkOrderDetailState>(*m_context.account, m_setup.trip, AppStrings::of(parent ? parent : this).language());
    QPointer<TripDetailPanel> self(this);
    m_state->setNoticeSink(
        [self](DetailNotice notice) {
            if (!self)
                return;
            if (MessageHost* host = MessageHost::of(self)) {
                MessageExtras extras;
                extras.actionText = notice.actionLabel;
                extras.action = notice.action;
                host->showMessage(notice.text, MessageHost::Tone::floating, std::chrono::milliseconds(notice.durationMs), extras);
            }
        },
        [self] {
            if (!self)
                return;
            if (MessageHost* host = MessageHost::of(self))
                host->dismissCurrent();
        });
    if (m_setup.onToggleStopCompleted)
        m_state->setStopToggle(m_setup.onToggleStopCompleted);
    m_state->setQuickEditOpener(m_setup.openQuickEdit ? m_setup.openQuickEdit
                                                      : WorkOrderDetailState::QuickEditOpener(
                                                          [self](Trip trip, WorkOrderQuickEditSection section, std::optional<int> index)
                                                              -> QCoro::Task<std::optional<Trip>> {
                                                              if (!self)
                                                                  co_return std::nullopt;
                                                              co_return co_await self->openOwnQuickEdit(std::move(trip), section, index);
                                                          }));
    connect(m_state.get(), &WorkOrderDetailState::changed, this, [this] { rebuildBody(); });
    // The own company's name is the carrier of an own order; it may load after the panel opens.
    m_companySubscription = m_context.account->listen(currentCompanyNameProvider, [this] {
        const QString name = m_context.account->read(currentCompanyNameProvider).value_or(QString());
        if (name != m_companyName) {
            m_companyName = name;
            rebuildBody();
        }
    });
    m_companyName = m_context.account->read(currentCompanyNameProvider).value_or(QString());

    // A timer rather than a queued call: the next slice waits for the frame's layout and paint.
    m_buildTimer = new QTimer(this);
    m_buildTimer->setSingleShot(true);
    m_buildTimer->setInterval(0);
    connect(m_buildTimer, &QTimer::timeout, this, [this] { continueBody(); });
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuild(true);
}

TripDetailPanel::~TripDetailPanel()
{
    for (const QPointer<QWidget>& body : m_retiring)
        delete body.data();
}

void TripDetailPanel::retireBody(QWidget* body)
{
    // Hidden at once and taken apart in the slices after the frame: deleting a whole long
    // timeline at once costs a frame of its own. Until then it keeps its place in the scroll
    // area without its names, so that nothing looking for the shown parts finds these.
    body->hide();
    unname(body);
    body->setObjectName(u"detailBodyRetired"_qs);
    m_retiring.push_back(body);
    m_buildTimer->start();
}

void TripDetailPanel::retireLater(QWidget* part)
{
    detach(part);
    m_retiring.push_back(part);
    m_buildTimer->start();
}

bool TripDetailPanel::takeApartRetired(const QElapsedTimer& slice)
{
    while (!m_retiring.empty() && slice.elapsed() < kBuildSliceMs) {
        QWidget* body = m_retiring.front();
        if (!body) {
            m_retiring.pop_front();
            continue;
        }
        // The part with many children (the timeline) goes a child at a time, the rest whole.
        const QList<QWidget*> parts = body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (parts.isEmpty()) {
            m_retiring.pop_front();
            delete body;
            continue;
        }
        QWidget* target = parts.constLast();
        for (QWidget* part : parts)
            if (part->children().size() > 8) {
                const QList<QWidget*> inner = part->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                if (!inner.isEmpty())
                    target = inner.constLast();
                break;
            }
        delete target;
    }
    return m_retiring.empty();
}

void TripDetailPanel::setSetup(TripDetailPanelSetup setup)
{
    m_setup = std::move(setup);
    if (m_setup.onToggleStopCompleted)
        m_state->setStopToggle(m_setup.onToggleStopCompleted);
    if (m_setup.openQuickEdit)
        m_state->setQuickEditOpener(m_setup.openQuickEdit);
    const bool another = m_setup.trip.id != m_state->trip().id;
    m_rebuilding = true;
    m_state->setTrip(m_setup.trip);
    m_rebuilding = false;
    rebuild(another, true);
    if (another && m_scroll)
        m_scroll->verticalScrollBar()->setValue(0);
}

void TripDetailPanel::changeEvent(QEvent* event)
{
    // Rebuilt once after the change settles: the rebuild's own style changes raise more of these.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && !m_rebuildQueued && !m_rebuilding) {
        m_rebuildQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_rebuildQueued = false;
            // Showing the panel raises these too; only a real change of language or theme rebuilds.
            if (buildLook() != m_builtLook)
                rebuild();
        }, Qt::QueuedConnection);
    }
    QFrame::changeEvent(event);
}

QString TripDetailPanel::buildLook() const
{
    return QString::number(int(AppStrings::of(this).language())) + u'/' + themeOf(this).scheme.surface.name()
        + themeOf(this).scheme.primary.name();
}

void TripDetailPanel::rebuild(bool anotherOrder, bool reuseBody)
{
    if (!m_layout)
        return;
    const AppTheme& theme = themeOf(this);
    m_rebuilding = true;
    m_builtLook = buildLook();
    setStyleSheetIfChanged(this, detailStyleSheet(theme));
    if (m_setup.width > 0)
        setFixedWidth(m_setup.width);
    else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const int scrollValue = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    for (QWidget* old : {m_header, m_actionBar}) {
        if (old)
            retire(old);
    }
    m_header = buildHeader();
    m_layout->insertWidget(0, m_header);
    // The scroll area stays for the panel's life: it remembers whether the reader scrolled to the
    // end of this work order, which a rebuild for the same one must not forget.
    if (!m_scroll) {
        m_scroll = new FollowingDetailScroll(this);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Less the border line and the bar a long work order brings.
        if (m_setup.width > 0)
            m_scroll->setContentWidthHint(m_setup.width - 1 - m_scroll->verticalScrollBar()->sizeHint().width());
        m_layout->addWidget(m_scroll, 1);
    }
    // What lies below the fold may come later only where the reader cannot be looking at it: a
    // work order just opened, or one still scrolled to its top.
    const bool belowFoldLater = anotherOrder || scrollValue == 0;
    // A body built in another language or theme is built again, not refilled: the parts it keeps
    // across fills (the timeline's heading) were made in that look.
    if (reuseBody && m_bodyLook == m_builtLook && refillBody(belowFoldLater)) {
        m_scroll->showWorkOrder(m_state->trip().id, nullptr);
    } else {
        if (QWidget* old = m_scroll->takeContent())
            retireBody(old);
        m_scroll->showWorkOrder(m_state->trip().id, buildBody(belowFoldLater));
    }
    m_actionBar = buildActionBar();
    m_layout->addWidget(m_actionBar);
    m_scroll->verticalScrollBar()->setValue(scrollValue);
    // A layout shows new children only later; the parts are there at once.
    for (QWidget* part : {m_header, static_cast<QWidget*>(m_scroll), m_actionBar})
        part->setVisible(true);
    m_rebuilding = false;
}

void TripDetailPanel::rebuildBody()
{
    if (m_rebuilding || !m_scroll)
        return;
    // The header shows the status the overrides give; the body every stop; the action bar
    // depends on nothing that a toggle changes.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    QWidget* header = buildHeader();
    // The layout hands back the item that held the old header: ours to delete.
    delete m_layout->replaceWidget(m_header, header);
    QWidget* oldHeader = m_header;
    m_header = header;
    retire(oldHeader);
    m_header->setVisible(true);
    if (!refillBody(scrollValue == 0)) {
        if (QWidget* old = m_scroll->takeContent())
            retireBody(old);
        m_scroll->showWorkOrder(m_state->trip().id, buildBody(scrollValue == 0));
    }
    m_scroll->verticalScrollBar()->setValue(scrollValue);
}

QWidget* TripDetailPanel::buildHeader()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const Trip shown = m_state->tripWithActivityProgress();
    auto* header = new QFrame(this);
    header->setObjectName(u"detailHeader"_qs);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 10, 8, 10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    // "Work Order <number>", the number a button that copies it.
    auto* title = new CopyableWorkOrderTitle(shown.tripNumber, header);
    title->setObjectName(u"detailTitle"_qs);
    titles->addWidget(title);
    auto* chip = new TripStatusChip(tripStatusFromText(shown.status), header);
    chip->setObjectName(u"detailStatusChip"_qs);
    auto* chipRow = new QHBoxLayout;
    chipRow->addWidget(chip);
    chipRow->addStretch();
    titles->addLayout(chipRow);
    layout->addLayout(titles, 1);
    QToolButton* close = iconToolButton(u"detailClose"_qs, materialIcon::close, theme.scheme.onSurfaceVariant, strings(workOrderSharedTexts::closePanel), header);
    close->setEnabled(offers(TripDetailAction::close));
    connect(close, &QToolButton::clicked, this, [this] {
        if (offers(TripDetailAction::close))
            emit closeRequested();
    });
    const bool hasMenu = m_setup.allowQuickEdits
        || (m_setup.offers
            & (TripDetailAction::email | TripDetailAction::markCompleted | TripDetailAction::sendToDriver
                | TripDetailAction::copyDriverInstructions));
    if (hasMenu) {
        QToolButton* more = iconToolButton(u"detailMore"_qs, materialIcon::moreHoriz, theme.scheme.onSurfaceVariant, strings(commonTexts::more), header);
        connect(more, &QToolButton::clicked, this, [this, more] {
            QMenu* menu = buildMoreMenu(this);
            if (!menu)
                return;
            menu->setAttribute(Qt::WA_DeleteOnClose);
            connect(menu, &QMenu::triggered, this, [this](QAction* action) { chooseMenuEntry(action->objectName()); });
            menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
        layout->addWidget(more, 0, Qt::AlignTop);
    }
    layout->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QMenu* TripDetailPanel::buildMoreMenu(QWidget* parent)
{
    const bool hasMenu = m_setup.allowQuickEdits
        || (m_setup.offers
            & (TripDetailAction::email | TripDetailAction::markCompleted | TripDetailAction::sendToDriver
                | TripDetailAction::copyDriverInstructions));
    if (!hasMenu)
        return nullptr;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"detailMoreMenu"_qs);
    const auto add = [&](const char* value, char16_t icon, const TextPair& label, bool enabled = true, bool danger = false) {
        // "&" marks a mnemonic in a menu entry; doubled, it shows as itself.
        QAction* action = menu->addAction(detailIcon(icon, danger ? theme.scheme.error : theme.scheme.onSurface, 18),
            strings(label).replace(u'&', u"&&"_qs));
        action->setObjectName(QString::fromLatin1(value));
        action->setEnabled(enabled);
    };
    if (m_setup.allowQuickEdits)
        add("edit_price_distance", materialIcon::edit, workOrderSharedTexts::editPriceDistance, m_state->quickEditsEnabled());
    if (offers(TripDetailAction::email))
        add("email", materialIcon::comment, commonTexts::email);
    if (offers(TripDetailAction::markCompleted) && m_state->tripWithActivityProgress().status != u"completed")
        add("complete", materialIcon::checkCircle, workOrderSharedTexts::markAsCompleted);
    if (offers(TripDetailAction::copyDriverInstructions))
        add("copy_driver", materialIcon::contentCopy, workOrderSharedTexts::copyInstructionsToDriver);
    if (offers(TripDetailAction::sendToDriver))
        add("send_driver", materialIcon::send, workOrderSharedTexts::sendToDriver);
    if (offers(TripDetailAction::generatePdf))
        add("pdf", materialIcon::pictureAsPdf, commonTexts::generatePdf);
    if (offers(TripDetailAction::openPdf))
        add("open_pdf", materialIcon::openInNew, commonTexts::openPdf);
    if (offers(TripDetailAction::remove)) {
        add("delete", materialIcon::deleteOutline, commonTexts::deleteText, true, true);
        // The danger colour of the entry's label.
        menu->setStyleSheet(QStringLiteral("QMenu::item#delete { color: %1; }").arg(cssColor(theme.scheme.error)));
    }
    return menu;
}

void TripDetailPanel::chooseMenuEntry(const QString& value)
{
    if (value == u"edit_price_distance") {
        QPointer<WorkOrderDetailState> state(m_state.get());
        startOwnedTask(this, u"detailQuickEdit"_qs, [state]() -> QCoro::Task<void> {
            if (state)
                co_await state->openQuickEdit(WorkOrderQuickEditSection::priceAndDistance);
        });
    } else if (value == u"email") {
        if (offers(TripDetailAction::email))
            emit emailRequested();
    } else if (value == u"complete") {
        if (offers(TripDetailAction::markCompleted))
            emit markCompletedRequested();
    } else if (value == u"copy_driver") {
        if (offers(TripDetailAction::copyDriverInstructions))
            emit copyDriverInstructionsRequested();
    } else if (value == u"send_driver") {
        if (offers(TripDetailAction::sendToDriver))
            emit sendToDriverRequested();
    } else if (value == u"pdf") {
        if (offers(TripDetailAction::generatePdf))
            emit generatePdfRequested();
    } else if (value == u"open_pdf") {
        if (offers(TripDetailAction::openPdf))
            emit openPdfRequested();
    } else if (value == u"delete") {
        if (offers(TripDetailAction::remove))
            emit deleteRequested();
    }
}

QWidget* TripDetailPanel::buildActionBar()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* bar = new QFrame(this);
    bar->setObjectName(u"detailActionBar"_qs);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    // A button's press emits its signal while the setup shown still offers the action.
    const auto call = [this](TripDetailAction action, void (TripDetailPanel::*signal)()) {
        return [this, action, signal] {
            if (offers(action))
                (this->*signal)();
        };
    };
    if (offers(TripDetailAction::copyDriverInstructions) || offers(TripDetailAction::sendToDriver)) {
        auto* row = new QHBoxLayout;
        if (offers(TripDetailAction::copyDriverInstructions)) {
            QPushButton* copy = barButton(u"detailCopyInstructions"_qs, materialIcon::contentCopy, strings(texts::copyInstructions),
                "outlined", true, theme, bar);
            connect(copy, &QPushButton::clicked, this,
                call(TripDetailAction::copyDriverInstructions, &TripDetailPanel::copyDriverInstructionsRequested));
            row->addWidget(copy, 1);
        }
        if (offers(TripDetailAction::sendToDriver)) {
            QPushButton* send = barButton(u"detailSendToDriver"_qs, materialIcon::send, strings(workOrderSharedTexts::sendToDriver), "filled", true, theme, bar);
            connect(send, &QPushButton::clicked, this, call(TripDetailAction::sendToDriver, &TripDetailPanel::sendToDriverRequested));
            row->addWidget(send, 1);
        }
        column->addLayout(row);
    }
    auto* row = new QHBoxLayout;
    QPushButton* invoice = barButton(u"detailInvoice"_qs, materialIcon::receipt, strings(commonTexts::invoice), "outlined",
        offers(TripDetailAction::invoice), theme, bar);
    connect(invoice, &QPushButton::clicked, this, call(TripDetailAction::invoice, &TripDetailPanel::invoiceRequested));
    QPushButton* attach = barButton(u"detailAttach"_qs, materialIcon::attachFile, strings(texts::attach), "outlined",
        offers(TripDetailAction::attachDocuments), theme, bar);
    connect(attach, &QPushButton::clicked, this, call(TripDetailAction::attachDocuments, &TripDetailPanel::attachDocumentsRequested));
    QPushButton* edit = barButton(u"detailEdit"_qs, materialIcon::edit, strings(commonTexts::edit), "filled", offers(TripDetailAction::edit), theme, bar);
    connect(edit, &QPushButton::clicked, this, call(TripDetailAction::edit, &TripDetailPanel::editRequested));
    row->addWidget(invoice, 1);
    row->addWidget(attach, 1);
    row->addWidget(edit, 1);
    column->addLayout(row);
    return bar;
}

// What a shown body is made of, kept so that the next work order (or the next state of this one)
// can be shown in the same widgets: a long timeline built afresh costs more than a frame.
struct TripDetailPanel::StopRowParts {
    QPointer<QWidget> row;
    QPointer<QWidget> leg;
    QAbstractButton* circle = nullptr;
    QLabel* type = nullptr;
    QLabel* when = nullptr;
    QLabel* company = nullptr;
    QLabel* address = nullptr;
    QLabel* schedule = nullptr;
    QPushButton* completion = nullptr;
    QToolButton* dateEdit = nullptr;
    RouteEstimateTile* legEstimate = nullptr;
    // What the widgets were built for; another shape is built anew.
    QString shape;
};

struct TripDetailPanel::BodyParts {
    QPointer<QWidget> body;
    QVBoxLayout* layout = nullptr;
    QPointer<QWidget> parties;
    QPointer<QWidget> vehicle;
    QPointer<QWidget> route;
    QPointer<QWidget> timeline;
    QVBoxLayout* timelineLayout = nullptr;
    QLabel* count = nullptr;
    QWidget* totalSlot = nullptr;
    QPointer<QWidget> total;
    std::vector<StopRowParts> rows;
    QList<QPointer<QWidget>> sections;
};

QWidget* TripDetailPanel::buildBody(bool belowFoldLater)
{
    // Built where it is shown: the texts and theme follow the panel's scope meanwhile, and nothing
    // is styled twice.
    auto* body = new QWidget(m_scroll->contentHost());
    body->setObjectName(u"detailBody"_qs);
    auto* layout = new QVBoxLayout(body);
    // The scroll area pads its content by 16 px on every side.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Parts go in front of the closing stretch, so that later ones land in their order.
    layout->addStretch();
    m_parts = std::make_unique<BodyParts>();
    m_bodyLook = buildLook();
    m_parts->body = body;
    m_parts->layout = layout;
    fillBody(belowFoldLater);
    return body;
}

bool TripDetailPanel::refillBody(bool belowFoldLater)
{
    if (!m_parts || !m_parts->body || m_parts->body != m_scroll->content())
        return false;
    fillBody(belowFoldLater);
    return true;
}

// "Order details": the pricing, created and updated.
QWidget* TripDetailPanel::buildOrderSection(const Trip& trip, QWidget* body)
{
    const AppStrings& strings = AppStrings::of(this);
    const QString orderTitle = strings(texts::orderDetails);
    auto* order = new DetailSectionTile(u"detailOrderSection"_qs, materialIcon::receiptLong, orderTitle,
        sectionExpanded(orderTitle, true), body);
    order->setOnToggled([this, orderTitle](bool on) { rememberSection(orderTitle, on); });
    if (QWidget* pricing = buildPricingPanel(trip, order))
        order->content()->addWidget(pricing);
    order->content()->addWidget(detailInfoRow(u"detailCreated"_qs, materialIcon::calendarToday, strings(texts::created),
        formatDetailStamp(trip.createdAt, strings.language()), order));
    order->content()->addWidget(detailInfoRow(u"detailUpdated"_qs, materialIcon::update, strings(texts::updated),
        formatDetailStamp(trip.updatedAt, strings.language()), order));
    return order;
}

// The driver's hours of a work order with a driver and stops: the tachograph card, where the
// tachograph area offers one.
QWidget* TripDetailPanel::buildDriverHoursSection(const Trip& trip, QWidget* body)
{
    const AppStrings& strings = AppStrings::of(this);
    const QString hoursTitle = strings(texts::driverHours);
    auto* hours = new DetailSectionTile(u"detailDriverHours"_qs, materialIcon::timer, hoursTitle, sectionExpanded(hoursTitle, false), body);
    hours->setOnToggled([this, hoursTitle](bool on) { rememberSection(hoursTitle, on); });
    QWidget* card = nullptr;
    if (m_context.account) {
        if (const std::shared_ptr<WorkOrderTachoExtensions> tacho = m_context.account->read(workOrderTachoExtensionsPoint))
            card = tacho->workOrderTachoCard(*m_context.account, trip, hours);
    }
    if (card) {
        hours->content()->addWidget(card);
    } else {
        QLabel* none = detailTextLabel(strings(texts::noTachograph), hours);
        none->setObjectName(u"detailNoTachograph"_qs);
        none->setWordWrap(true);
        none->setProperty("detail", u"secondary"_qs);
        hours->content()->addWidget(none);
    }
    return hours;
}

// The work order's documents, with edit, delete and a new PDF as the panel offers them.
QWidget* TripDetailPanel::buildAttachmentsSection(const Trip& trip, QWidget* body)
{
    WorkOrderAttachmentsPanelSetup documents;
    documents.workOrder = trip;
    documents.opener = m_context.opener;
    documents.offersEdit = true;
    if (offers(TripDetailAction::deleteAttachment)) {
        documents.deleteAttachment = [self = QPointer<TripDetailPanel>(this)](QString id) -> QCoro::Task<void> {
            if (self)
                emit self->attachmentDeletionRequested(id);
            co_return;
        };
    } else if (m_setup.allowAttachmentDeletion) {
        documents.deleteAttachment = [this](QString id) { return deleteAttachment(std::move(id)); };
    }
    documents.offersRegeneratePdf = offers(TripDetailAction::generatePdf);
    documents.topPadding = 24;
    auto* attachments = new WorkOrderAttachmentsPanel(*m_context.account, std::move(documents), body);
    connect(attachments, &WorkOrderAttachmentsPanel::editRequested, this,
        [this](const TripCustomAttachment& attachment) { editAttachment(attachment); });
    connect(attachments, &WorkOrderAttachmentsPanel::regeneratePdfRequested, this,
        [this] {
            if (offers(TripDetailAction::generatePdf))
                emit generatePdfRequested();
        });
    return attachments;
}

void TripDetailPanel::fillBody(bool belowFoldLater)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    BodyParts& parts = *m_parts;
    QWidget* body = parts.body;
    QVBoxLayout* layout = parts.layout;
    // Whatever was queued belongs to what this fill replaces.
    m_pendingParts.clear();
    const auto shown = std::make_shared<const Trip>(m_state->tripWithActivityProgress());
    const auto show = [](QWidget* part) {
        // A part added to a shown body stays hidden until shown.
        if (part->isHidden())
            part->setVisible(true);
    };
    // Puts `part` where `slot` was (else in front of `before`, else at the end) and lets the old go.
    const auto place = [this, layout, show](QPointer<QWidget>& slot, QWidget* part, QWidget* before) {
        int at = slot ? layout->indexOf(slot) : -1;
        if (at < 0 && before)
            at = layout->indexOf(before);
        if (at < 0)
            at = layout->count() - 1;
        if (slot)
            retireLater(slot);
        slot = part;
        if (part) {
            layout->insertWidget(at, part);
            show(part);
        }
    };
    for (const QPointer<QWidget>& section : std::as_const(parts.sections))
        if (section)
            retireLater(section);
    parts.sections.clear();

    // The height the parts built so far take: header, action bar and paddings first. Asked only
    // where there is something to leave for later: a size hint before the first polish costs.
    const bool measure = belowFoldLater && shown->activities.size() > kStopsBuiltAtOnce;
    int used = measure && m_header ? m_header->sizeHint().height() + 96 : 0;
    const int available = measure ? firstScreenHeight() : std::numeric_limits<int>::max();
    const auto counted = [&](QWidget* part) {
        if (measure && part)
            used += part->sizeHint().height() + layout->spacing();
        return part;
    };
    place(parts.parties, counted(buildPartiesBox(*shown, body)), parts.vehicle);
    place(parts.vehicle, counted(buildVehicleRow(*shown, body)), parts.route ? parts.route.data() : parts.timeline.data());
    QPushButton* route = nullptr;
    if (offers(TripDetailAction::showRoute)) {
        route = barButton(u"detailViewRoute"_qs, materialIcon::map, strings(texts::viewRoute), "filled", true, theme, body);
        connect(route, &QPushButton::clicked, this, [this] {
            if (offers(TripDetailAction::showRoute))
                emit routeRequested(m_state->tripWithActivityProgress(), m_setup.gpsActualDistance, false);
        });
    }
    place(parts.route, counted(route), parts.timeline);
    if (!parts.timeline) {
        QPointer<QWidget> none;
        place(none, buildTimeline(body), nullptr);
    }
    fillTimeline(shown, used, available);

    QPointer<QWidget> guard(body);
    const auto sectionsBelow = [this, guard, shown, layout, show] {
        if (!guard || !m_parts || m_parts->body != guard)
            return;
        QWidget* body = guard;
        const auto add = [this, layout, show](QWidget* part) {
            layout->insertWidget(layout->count() - 1, part);
            show(part);
            m_parts->sections.append(part);
        };
        const Trip& trip = *shown;
        if (showsPlannedVsActual(trip, m_setup.gpsActualDistance, m_setup.plannedDistanceKm))
            add(buildPlannedVsActual(trip, body));

        add(buildOrderSection(trip, body));

        if (trip.driverId && !trip.activities.isEmpty())
            add(buildDriverHoursSection(trip, body));
        if (QWidget* notes = buildNotes(trip, body))
            add(notes);
        if (m_setup.showAttachments)
            add(buildAttachmentsSection(trip, body));
        if (const std::shared_ptr<WorkOrderDriverViews>& drivers = m_context.account->read(workOrderDriverViewsPoint)) {
            if (QWidget* panel = drivers->driverPanel(m_context, trip.id, body))
                add(panel);
            if (QWidget* review = drivers->documentsReview(m_context, trip.id, body))
                add(review);
        }
    };
    // Below stops still to come, the sections come after them.
    if (m_pendingParts.empty()) {
        sectionsBelow();
    } else {
        m_pendingParts.push_back(sectionsBelow);
        m_buildTimer->start();
    }
}

void TripDetailPanel::continueBody()
{
    QElapsedTimer slice;
    slice.start();
    if (!takeApartRetired(slice)) {
        m_buildTimer->start();
        return;
    }
    if (m_pendingParts.empty())
        return;
    while (!m_pendingParts.empty() && slice.elapsed() < kBuildSliceMs) {
        const std::function<void()> part = std::move(m_pendingParts.front());
        m_pendingParts.pop_front();
        part();
    }
    if (!m_pendingParts.empty())
        m_buildTimer->start();
}

int TripDetailPanel::firstScreenHeight() const
{
    // A laid-out panel knows its viewport; a new one goes by its window, else by the screen.
    if (m_scroll && isVisible() && m_scroll->viewport()->height() > 100)
        return m_scroll->viewport()->height() + (m_header ? m_header->height() : 0) + 96;
    if (window()->isVisible() && window()->height() > 100)
        return window()->height();
    const QScreen* shownOn = screen();
    return shownOn ? shownOn->availableGeometry().height() : 1080;
}

QToolButton* TripDetailPanel::quickEditButton(const QString& objectName, const QString& tooltip, WorkOrderQuickEditSection section,
    std::optional<int> stopIndex, QWidget* parent)
{
    const AppTheme& theme = themeOf(this);
    QToolButton* button = iconToolButton(objectName, materialIcon::edit, theme.scheme.primary, tooltip, parent);
    button->setEnabled(m_state->quickEditsEnabled());
    QPointer<WorkOrderDetailState> state(m_state.get());
    connect(button, &QToolButton::clicked, this, [this, state, section, stopIndex] {
        startOwnedTask(this, u"detailQuickEdit"_qs, [state, section, stopIndex]() -> QCoro::Task<void> {
            if (state)
                co_await state->openQuickEdit(section, stopIndex);
        });
    });
    return button;
}

bool TripDetailPanel::sectionExpanded(const QString& title, bool initially) const
{
    return m_expanded.value(m_state->trip().id + u'\n' + title, initially);
}

void TripDetailPanel::rememberSection(const QString& title, bool expanded)
{
    m_expanded.insert(m_state->trip().id + u'\n' + title, expanded);
}

QWidget* TripDetailPanel::buildPartiesBox(const Trip& shown, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool forwarded = isForwardedTrip(shown);
    auto* box = new QFrame(parent);
    box->setObjectName(u"detailPartiesBox"_qs);
    box->setProperty("detail", u"box"_qs);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    auto* first = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* role = mutedLabel(strings(forwarded ? commonTexts::carrier : workOrderSharedTexts::supplier), theme, box);
    role->setObjectName(u"detailPrimaryRole"_qs);
    names->addWidget(role);
    QLabel* name = weightedLabel(partyRoleName(shown, m_companyName, !forwarded), 600, box);
    name->setObjectName(u"detailPrimaryName"_qs);
    names->addWidget(name);
    first->addLayout(names, 1);
    if (forwarded && m_setup.allowQuickEdits)
        first->addWidget(quickEditButton(u"detailChangeCarrier"_qs, strings(workOrderSharedTexts::changeCarrier), WorkOrderQuickEditSection::carrier,
            std::nullopt, box));
    layout->addLayout(first);
    QLabel* other = detailTextLabel(strings(forwarded ? workOrderSharedTexts::supplier : commonTexts::carrier) + u": "_qs
            + partyRoleName(shown, m_companyName, forwarded),
        box);
    other->setObjectName(u"detailSecondaryLine"_qs);
    other->setWordWrap(true);
    layout->addWidget(other);
    if (forwarded) {
        const QString supplierOrder = detailSupplierOrderNumber(shown);
        if (!supplierOrder.isEmpty())
            layout->addWidget(detailInfoRow(u"detailSupplierOrder"_qs, materialIcon::localOffer, strings(texts::supplierOrder), supplierOrder, box));
        layout->addWidget(detailInfoRow(u"detailShipperOrder"_qs, materialIcon::confirmationNumber, strings(texts::shipperOrder), shown.tripNumber, box));
    }
    return box;
}

QWidget* TripDetailPanel::buildVehicleRow(const Trip& shown, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* row = new QWidget(parent);
    row->setObjectName(u"detailVehicleLine"_qs);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* group = new QToolButton(row);
    group->setObjectName(u"detailVehicleRow"_qs);
    group->setToolTip(strings(commonTexts::copy) + u' ' + strings(commonTexts::vehicle));
    group->setAutoRaise(true);
    group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* chips = new FlowLayout(group, 6);
    const auto chip = [&](const char* key, char16_t icon, const TextPair& label, const QString& value) {
        auto* frame = new QFrame(group);
        frame->setObjectName(u"detailChip-"_qs + QString::fromLatin1(key));
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->setToolTip(strings(label));
        frame->setAccessibleName(strings(label) + u": "_qs + value);
        frame->setProperty("detail", u"chip"_qs);
        auto* inner = new QHBoxLayout(frame);
        inner->setContentsMargins(8, 4, 8, 4);
        inner->setSpacing(4);
        auto* glyph = plainTextLabel(frame);
        glyph->setPixmap(detailIcon(icon, theme.scheme.primary, 16).pixmap(16, 16));
        inner->addWidget(glyph);
        QLabel* text = detailTextLabel(value, frame);
        text->setObjectName(u"value"_qs);
        inner->addWidget(text);
        chips->addWidget(frame);
    };
    chip("truck", materialIcon::localShipping, commonTexts::truck,
        shown.truckPlateNumber.isEmpty() ? strings(commonTexts::notAssigned) : shown.truckPlateNumber);
    if (shown.trailerPlateNumber && !shown.trailerPlateNumber->isEmpty())
        chip("trailer", materialIcon::rvHookup, commonTexts::trailer, *shown.trailerPlateNumber);
    if (shown.driverName && !shown.driverName->isEmpty())
        chip("driver", materialIcon::personOutline, commonTexts::driver, *shown.driverName);
    if (shown.driverPhone && !shown.driverPhone->isEmpty())
        chip("phone", materialIcon::phone, commonTexts::phone, *shown.driverPhone);
    group->setMinimumHeight(chips->heightForWidth(qMax(200, (m_setup.width > 0 ? m_setup.width : 400) - 90)));
    QPointer<TripDetailPanel> self(this);
    connect(group, &QToolButton::clicked, this, [self] {
        if (!self)
            return;
        QGuiApplication::clipboard()->setText(vehicleClipboardText(self->m_state->tripWithActivityProgress()));
        if (MessageHost* host = MessageHost::of(self))
            host->showMessage(AppStrings::of(self)(texts::vehicleCopied));
    });
    line->addWidget(group, 1);
    if (m_setup.allowQuickEdits)
        line->addWidget(quickEditButton(u"detailEditVehicle"_qs, strings(workOrderSharedTexts::editVehicleDetails), WorkOrderQuickEditSection::vehicle,
                            std::nullopt, row),
            0, Qt::AlignTop);
    return row;
}

QWidget* TripDetailPanel::buildTimeline(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* block = new TimelineRail(themeOf(this).scheme.outlineVariant, parent);
    block->setObjectName(u"detailTimeline"_qs);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_parts->count = detailTextLabel(QString(), block);
    m_parts->count->setObjectName(u"detailTimelineCount"_qs);
    layout->addWidget(detailSectionHeading(u"detailTimelineHeading"_qs, strings(texts::timeline), m_parts->count, block));
    // The route total, when there is one, with the gap under it.
    m_parts->totalSlot = new QWidget(block);
    auto* slot = new QVBoxLayout(m_parts->totalSlot);
    slot->setContentsMargins(0, 0, 0, 8);
    slot->setSpacing(0);
    m_parts->totalSlot->hide();
    layout->addWidget(m_parts->totalSlot);
    m_parts->timeline = block;
    m_parts->timelineLayout = layout;
    return block;
}

void TripDetailPanel::fillTimeline(const std::shared_ptr<const Trip>& trip, int& used, int available)
{
    const Trip& shown = *trip;
    const AppStrings& strings = AppStrings::of(this);
    BodyParts& parts = *m_parts;
    auto* block = static_cast<TimelineRail*>(parts.timeline.data());
    int completed = 0;
    for (const TripActivity& stop : shown.activities)
        completed += stop.isCompleted ? 1 : 0;
    const int count = int(shown.activities.size());
    setLabelText(parts.count, QStringLiteral("%1/%2").arg(completed).arg(count));
    parts.count->setToolTip(strings.language() == Language::english
            ? QStringLiteral("%1 of %2 stops completed").arg(completed).arg(count)
            : QString::fromUtf8("Изпълнени спирки: %1 от %2").arg(completed).arg(count));
    const bool measure = available != std::numeric_limits<int>::max();
    if (measure)
        used += parts.count->parentWidget()->sizeHint().height();
    auto legs = std::make_shared<QList<RouteLegSummary>>();
    for (int i = 0; i + 1 < count; ++i)
        legs->append(legSummaryBetween(shown.activities.at(i), shown.activities.at(i + 1)));
    if (parts.total)
        retireLater(parts.total);
    const RouteLegSummary total = count >= 3 ? sumRouteLegSummaries(*legs) : RouteLegSummary{};
    if (count >= 3 && !isEmptyLegSummary(total)) {
        QWidget* card = buildLegCard(total, std::nullopt, parts.totalSlot);
        card->setObjectName(u"detailRouteTotal"_qs);
        parts.totalSlot->layout()->addWidget(card);
        parts.total = card;
        if (card->isHidden())
            card->setVisible(true);
        parts.totalSlot->setVisible(true);
        if (measure)
            used += card->sizeHint().height() + 8;
    } else {
        parts.totalSlot->setVisible(false);
    }
    // Stops the work order no longer has.
    while (int(parts.rows.size()) > count) {
        StopRowParts& gone = parts.rows.back();
        for (QWidget* part : {gone.row.data(), gone.leg.data()})
            if (part)
                retireLater(part);
        parts.rows.pop_back();
    }
    parts.rows.resize(size_t(count));
    block->keepMarks(count);
    QPointer<TimelineRail> rail(block);
    // Size hints answer from one line of text, short of the laid-out height: one stop more than
    // they say reaches the fold.
    bool pastFold = false;
    for (int i = 0; i < count; ++i) {
        if (!measure || i < kStopsBuiltAtOnce || !pastFold) {
            pastFold = used >= available;
            used += placeStop(shown, *legs, i, measure);
            continue;
        }
        // Below the fold a stop of the earlier content waits hidden, so that it never shows (or
        // offers its buttons for) what it was built for.
        for (QWidget* part : {parts.rows[size_t(i)].row.data(), parts.rows[size_t(i)].leg.data()})
            if (part)
                part->hide();
        m_pendingParts.push_back([this, rail, trip, legs, i] {
            if (rail && m_parts && m_parts->timeline == rail)
                placeStop(*trip, *legs, i, false);
        });
    }
}

QString TripDetailPanel::stopRowShape(const Trip& shown, int index) const
{
    const TripActivity& stop = shown.activities.at(index);
    const bool showDateEdit = m_setup.allowQuickEdits
        && (stop.type == TripActivityType::loading || stop.type == TripActivityType::unloading);
    QString shape;
    for (const bool flag : {stop.isCompleted, stop.isCompleted && stopCompletionTime(stop).has_value(),
             stop.companyName && !stop.companyName->isEmpty(), showDateEdit, m_setup.showStopCompletionButtons,
             index + 1 >= shown.activities.size()})
        shape += flag ? u'1' : u'0';
    return shape;
}

int TripDetailPanel::placeStop(const Trip& shown, const QList<RouteLegSummary>& legs, int i, bool measure)
{
    BodyParts& parts = *m_parts;
    auto* block = static_cast<TimelineRail*>(parts.timeline.data());
    QVBoxLayout* layout = parts.timelineLayout;
    StopRowParts& current = parts.rows[size_t(i)];
    const QString shape = stopRowShape(shown, i);
    if (current.row && current.shape == shape) {
        rebindStopRow(current, shown, legs, i);
    } else {
        int at = current.row ? layout->indexOf(current.row) : -1;
        for (QWidget* part : {current.row.data(), current.leg.data()})
            if (part)
                retireLater(part);
        StopRowParts built = buildStopRow(shown, i, block);
        built.shape = shape;
        if (i + 1 < shown.activities.size()) {
            auto* legBlock = new QWidget(block);
            legBlock->setObjectName(u"detailLegBlock"_qs);
            auto* legLayout = new QHBoxLayout(legBlock);
            // The timeline draws the line through here; the card stands where the stop texts start.
            legLayout->setContentsMargins(44, 0, 0, 0);
            legLayout->setSpacing(0);
            QWidget* card = buildLegCard(legs.at(i), i + 1, legBlock);
            card->setObjectName(QStringLiteral("detailLeg-%1").arg(i + 1));
            built.legEstimate = card->findChild<RouteEstimateTile*>();
            legLayout->addWidget(card, 1);
            built.leg = legBlock;
        }
        if (at < 0)
            at = layout->count();
        layout->insertWidget(at, built.row);
        if (built.leg)
            layout->insertWidget(at + 1, built.leg);
        block->setMark(i, built.circle);
        current = built;
    }
    // A part added to a shown timeline, or hidden while it waited, stays hidden until shown; in a
    // hidden one this only lets it show with the timeline.
    for (QWidget* part : {current.row.data(), current.leg.data()})
        if (part && part->isHidden())
            part->setVisible(true);
    if (!measure)
        return 0;
    return current.row->sizeHint().height() + (current.leg ? current.leg->sizeHint().height() : 0);
}

void TripDetailPanel::rebindStopRow(StopRowParts& row, const Trip& shown, const QList<RouteLegSummary>& legs, int index)
{
    const AppStrings& strings = AppStrings::of(this);
    const TripActivity& stop = shown.activities.at(index);
    const bool pending = m_state->pendingStopToggles().contains(index);
    setLabelText(row.type, stopKindLabel(stop.type, strings.language()));
    if (row.when)
        if (const auto at = stopCompletionTime(stop))
            setLabelText(row.when, formatDetailDateTime(*at, strings.language()));
    if (row.company)
        setLabelText(row.company, stop.companyName.value_or(QString()));
    setLabelText(row.address, stop.address);
    setLabelText(row.schedule, stopScheduleText(stop, strings.language()));
    row.circle->setEnabled(!pending);
    if (row.completion)
        row.completion->setEnabled(!pending);
    if (row.dateEdit) {
        row.dateEdit->setToolTip(strings(stop.type == TripActivityType::loading ? workOrderSharedTexts::editLoadingDate : workOrderSharedTexts::editUnloadingDate));
        row.dateEdit->setEnabled(m_state->quickEditsEnabled());
    }
    if (row.legEstimate && index < legs.size()) {
        const RouteLegSummary& leg = legs.at(index);
        row.legEstimate->setEstimate({leg.distanceMeters, leg.drivingSeconds, leg.tollEuro});
    }
}

QWidget* TripDetailPanel::buildLegCard(const RouteLegSummary& leg, std::optional<int> number, QWidget* parent)
{
    // The card keeps the place's name; the estimate tile inside it draws the leg or the total.
    auto* card = new QWidget(parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RouteEstimateTile({leg.distanceMeters, leg.drivingSeconds, leg.tollEuro}, number, card));
    return card;
}

TripDetailPanel::StopRowParts TripDetailPanel::buildStopRow(const Trip& shown, int index, QWidget* parent)
{
    StopRowParts parts;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const TripActivity& stop = shown.activities.at(index);
    const bool completed = stop.isCompleted;
    const bool pending = m_state->pendingStopToggles().contains(index);
    const bool showDateEdit = m_setup.allowQuickEdits
        && (stop.type == TripActivityType::loading || stop.type == TripActivityType::unloading);
    const QColor accent = completed ? kCompletedGreen : theme.scheme.primary;

    auto* row = new QWidget(parent);
    parts.row = row;
    row->setObjectName(QStringLiteral("activity-row-%1").arg(index));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(12);
    auto* lead = new QVBoxLayout;
    lead->setContentsMargins(0, showDateEdit ? 6 : 0, 0, 0);
    lead->setSpacing(0);
    auto* circle = new StopNumberButton(index + 1, accent, row);
    parts.circle = circle;
    circle->setObjectName(QStringLiteral("activity-number-%1").arg(index));
    circle->setAccessibleName(strings(workOrderSharedTexts::activity) + QString::number(index + 1));
    circle->setToolTip(strings(completed ? detailTexts::markIncomplete : workOrderSharedTexts::markAsCompleted));
    circle->setEnabled(!pending);
    QPointer<WorkOrderDetailState> state(m_state.get());
    const auto toggle = [this, state, index](bool to) {
        startOwnedTask(this, u"detailStopToggle"_qs, [state, index, to]() -> QCoro::Task<void> {
            if (state)
                co_await state->toggleStopCompleted(index, to);
        });
    };
    connect(circle, &QAbstractButton::clicked, this, [toggle, completed] { toggle(!completed); });
    lead->addWidget(circle, 0, Qt::AlignHCenter);
    lead->addStretch();
    layout->addLayout(lead);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    QLabel* type = detailTextLabel(stopKindLabel(stop.type, strings.language()), row);
    type->setObjectName(QStringLiteral("activity-type-%1").arg(index));
    parts.type = type;
    type->setProperty("detail", completed ? u"struck"_qs : u"w600"_qs);
    top->addWidget(type);
    if (completed) {
        auto* check = plainTextLabel(row);
        check->setPixmap(detailIcon(materialIcon::checkCircle, kCompletedGreen, 16).pixmap(16, 16));
        top->addWidget(check);
        if (const auto at = stopCompletionTime(stop)) {
            QLabel* when = detailTextLabel(formatDetailDateTime(*at, strings.language()), row);
            when->setObjectName(QStringLiteral("activity-completed-at-%1").arg(index));
            parts.when = when;
            when->setProperty("detail", u"done"_qs);
            top->addWidget(when);
        }
    }
    top->addStretch();
    if (showDateEdit) {
        parts.dateEdit = quickEditButton(QStringLiteral("activity-date-edit-%1").arg(index),
            strings(stop.type == TripActivityType::loading ? workOrderSharedTexts::editLoadingDate : workOrderSharedTexts::editUnloadingDate),
            WorkOrderQuickEditSection::appointment, index, row);
        top->addWidget(parts.dateEdit);
    }
    column->addLayout(top);
    if (stop.companyName && !stop.companyName->isEmpty()) {
        QLabel* company = weightedLabel(*stop.companyName, 600, row);
        company->setObjectName(QStringLiteral("activity-company-%1").arg(index));
        parts.company = company;
        column->addWidget(company);
    }
    QLabel* address = detailTextLabel(stop.address, row);
    address->setObjectName(QStringLiteral("activity-address-%1").arg(index));
    parts.address = address;
    address->setWordWrap(true);
    column->addWidget(address);
    QLabel* schedule = mutedLabel(stopScheduleText(stop, strings.language()), theme, row);
    schedule->setObjectName(QStringLiteral("activity-schedule-%1").arg(index));
    parts.schedule = schedule;
    schedule->setWordWrap(true);
    column->addWidget(schedule);
    if (m_setup.showStopCompletionButtons) {
        QPushButton* button = completed
            ? barButton(QStringLiteral("activity-completion-%1").arg(index), materialIcon::undo, strings(detailTexts::markIncomplete), "text",
                  !pending, theme, row)
            : barButton(QStringLiteral("activity-completion-%1").arg(index), materialIcon::check, strings(workOrderSharedTexts::markAsCompleted), "filled",
                  !pending, theme, row);
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        button->setMinimumHeight(44);
        connect(button, &QPushButton::clicked, this, [toggle, completed] { toggle(!completed); });
        column->addWidget(button, 0, Qt::AlignLeft);
        parts.completion = button;
    }
    layout->addLayout(column, 1);
    return parts;
}

QWidget* TripDetailPanel::buildPlannedVsActual(const Trip& shown, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const PlannedVsActual figures = plannedVsActual(shown, m_setup.gpsActualDistance, m_setup.plannedDistanceKm);
    auto* block = new QWidget(parent);
    block->setObjectName(u"detailPlannedVsActual"_qs);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The comparison opens the route's variance only for a completed work order, and only where a
    // route view exists.
    const bool tappable = figures.completed && offers(TripDetailAction::showRoute);
    QWidget* comparison = nullptr;
    if (tappable) {
        auto* button = new QToolButton(block);
        button->setObjectName(u"open-order-variance"_qs);
        button->setToolTip(strings(texts::viewVariance));
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QToolButton::clicked, this, [this] {
            if (offers(TripDetailAction::showRoute))
                emit routeRequested(m_state->tripWithActivityProgress(), m_setup.gpsActualDistance, true);
        });
        comparison = button;
    } else {
        comparison = new QWidget(block);
        comparison->setObjectName(u"detailComparison"_qs);
    }
    auto* inner = new QVBoxLayout(comparison);
    inner->setContentsMargins(0, 0, 0, 0);
    QWidget* chevron = nullptr;
    if (figures.completed) {
        auto* icon = plainTextLabel();
        icon->setPixmap(detailIcon(materialIcon::chevronRight, theme.scheme.primary, 20).pixmap(20, 20));
        chevron = icon;
    }
    inner->addWidget(detailSectionHeading(u"detailPlannedVsActualHeading"_qs, strings(texts::plannedVsActual), chevron, comparison));
    QList<QWidget*> tiles;
    if (figures.plannedKm)
        tiles << new DetailMetricTile(u"detailPlannedKm"_qs, materialIcon::directions, strings(commonTexts::plannedKm),
            formatKilometres(*figures.plannedKm, figures.completed, strings.language()), false, nullptr, comparison);
    tiles << new DetailMetricTile(u"detailActualKm"_qs, materialIcon::speed, strings(workOrderSharedTexts::actualKm),
        figures.actualKm ? formatKilometres(*figures.actualKm, figures.completed, strings.language()) : actualDistanceStatusText(figures.status, strings.language()),
        false, nullptr, comparison);
    tiles << new DetailMetricTile(u"detailVariance"_qs, materialIcon::compareArrows, strings(commonTexts::variance), varianceText(figures, strings.language()), false,
        nullptr, comparison);
    QWidget* row = detailMetricRow(tiles, comparison);
    if (tappable)
        for (QWidget* tile : tiles)
            tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(row);
    layout->addWidget(comparison);

    const QList<GpsDetailItem> items = gpsDetailItems(shown, m_setup.gpsActualDistance);
    if (!items.isEmpty()) {
        const QString title = strings(workOrderSharedTexts::gpsDetails);
        auto* gps = new DetailSectionTile(u"detailGpsDetails"_qs, materialIcon::gpsFixed, title, sectionExpanded(title, false), block);
        gps->setOnToggled([this, title](bool on) { rememberSection(title, on); });
        for (const GpsDetailItem& item : items) {
            const char16_t icon = item.key == u"provider" ? materialIcon::gpsFixed
                : item.key == u"truck"                    ? materialIcon::localShipping
                : item.key == u"vehicle"                  ? materialIcon::place
                : item.key == u"window"                   ? materialIcon::schedule
                : item.key == u"fuel_used"                ? materialIcon::localGasStation
                : item.key == u"source"                   ? materialIcon::storage
                                                          : materialIcon::speed;
            gps->content()->addWidget(detailInfoRow(u"gps-"_qs + item.key, icon, strings(item.label), item.value, gps));
        }
        layout->addWidget(gps);
    }
    return block;
}

QWidget* TripDetailPanel::buildPricingPanel(const Trip& shown, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const bool editable = m_setup.allowQuickEdits;
    const DetailPricingFigures f = detailPricingFigures(shown, editable);
    if (f.empty)
        return nullptr;
    auto* panel = new QWidget(parent);
    panel->setObjectName(u"detailPricing"_qs);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const auto tile = [&](const char* name, char16_t icon, const QString& label, const QString& value, QToolButton* edit) {
        return new DetailMetricTile(QString::fromLatin1(name), icon, label, value, editable, edit, panel);
    };
    const auto editButton = [&](const char* name, const TextPair& tooltip, WorkOrderQuickEditSection section) -> QToolButton* {
        return editable ? quickEditButton(QString::fromLatin1(name), strings(tooltip), section, std::nullopt, panel) : nullptr;
    };
    QList<QWidget*> first;
    if (shown.totalDistance || editable)
        first << tile("detailTile-distance", materialIcon::straighten, strings(commonTexts::distance),
            formatDetailDistance(shown.totalDistance, strings.language()),
            editButton("detailEdit-distance", workOrderSharedTexts::editDistance, WorkOrderQuickEditSection::distance));
    if (shown.totalDuration || editable)
        first << tile("detailTile-duration", materialIcon::accessTime, strings(commonTexts::duration), formatTripDuration(shown.totalDuration, strings.language()), nullptr);
    if (!first.isEmpty())
        layout->addWidget(detailMetricRow(first, panel));
    if (f.hasAmounts || editable) {
        QList<QWidget*> second;
        QWidget* profitAlone = nullptr;
        if (!f.forwarded) {
            second << tile("detailTile-price", materialIcon::euro, strings(workOrderSharedTexts::price), detailAmountText(f, f.total),
                editButton("detailEdit-price", workOrderSharedTexts::editPrice, WorkOrderQuickEditSection::price));
            if (f.hasRatePerKm || editable)
                second << tile("detailTile-rate", materialIcon::speed, f.currency + strings(sharedTexts::perKm), detailRatePerKmText(f, shown.totalDistance), nullptr);
        } else {
            second << tile("detailTile-supplierPrice", materialIcon::payment, strings(workOrderSharedTexts::supplierPrice), detailAmountText(f, f.supplierAmount),
                editButton("detailEdit-supplierPrice", workOrderSharedTexts::editPrice, WorkOrderQuickEditSection::price));
            second << tile("detailTile-carrierCost", materialIcon::euro, strings(texts::carrierCost), detailAmountText(f, f.carrierCost),
                editButton("detailEdit-carrierCost", texts::editCarrierCost, WorkOrderQuickEditSection::price));
            if (!editable)
                second << tile("detailTile-profit", materialIcon::trendingUp, strings(workOrderSharedTexts::profit), detailAmountText(f, f.profit), nullptr);
            else if (f.hasAmounts)
                profitAlone = tile("detailTile-profit", materialIcon::trendingUp, strings(workOrderSharedTexts::profit), detailAmountText(f, f.profit), nullptr);
        }
        layout->addWidget(detailMetricRow(second, panel));
        if (profitAlone)
            layout->addWidget(profitAlone);
    }
    return panel;
}

QWidget* TripDetailPanel::buildNotes(const Trip& shown, QWidget* parent)
{
    if (!shown.additionalComments || shown.additionalComments->isEmpty())
        return nullptr;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* block = new QWidget(parent);
    block->setObjectName(u"detailNotes"_qs);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(detailSectionHeading(u"detailNotesHeading"_qs, strings(commonTexts::notes), nullptr, block));
    auto* view = new SafeHtmlView(block);
    view->setObjectName(u"detailNotesView"_qs);
    QPointer<TripDetailPanel> self(this);
    view->setLinkOpener([self](const QUrl& url) {
        if (self && self->m_context.opener)
            self->m_context.opener->openUrl(url);
    });
    view->document()->setDefaultStyleSheet(
        QStringLiteral("body { margin: 0; padding: 0; font-size: 14px; color: %1; } p, span { margin: 0; padding: 0; }")
            .arg(cssColor(theme.scheme.onSurface)));
    view->document()->setDocumentMargin(8);
    view->setHtml(*shown.additionalComments);
    view->setProperty("detail", u"notes"_qs);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFixedHeight(int(view->document()->size().height()) + 20);
    layout->addWidget(view);
    return block;
}

void TripDetailPanel::editAttachment(const TripCustomAttachment& attachment)
{
    TripCustomAttachmentsNotifier* list = &m_context.account->read(tripCustomAttachmentsProvider(attachment.tripId));
    DocumentEditDialog::Update update = [list](QString id, QString label, std::optional<QString> key) {
        return list->updateAttachment(std::move(id), std::move(label), std::move(key));
    };
    auto* dialog = new DocumentEditDialog(attachment, std::move(update), AppStrings::of(this).language(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QCoro::Task<void> TripDetailPanel::deleteAttachment(QString attachmentId)
{
    ProviderContainer* account = m_context.account;
    AttachmentDeletionHooks hooks;
    hooks.deleteDocument = [account](QString reference) -> QCoro::Task<void> {
        co_await account->read(companyDocumentStorageProvider).deleteDocument(std::move(reference));
    };
    QPointer<QWidget> self(this);
    hooks.showMessage = [self](const QString& text, bool error) {
        if (error)
            showErrorSnackMessage(self, text);
        else
            showSnackMessage(self, text);
    };
    auto deleting = deleteTripCustomAttachment(*account, std::move(hooks), std::move(attachmentId), m_setup.trip,
        AppStrings::of(this).language());
    co_await std::move(deleting);
}

QCoro::Task<std::optional<Trip>> TripDetailPanel::openOwnQuickEdit(Trip trip, WorkOrderQuickEditSection section, std::optional<int> stopIndex)
{
    QPointer<TripDetailPanel> self(this);
    ProviderContainer* account = m_context.account;
    // The dialog may stay open over the end of its account (a sign-out): its save, its searches
    // and its lists touch the account only while both the panel and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & account->lifetimeTicket();
    TripController& controller = account->read(tripControllerProvider);
    QuickEditState::Save write = [&controller, alive](Trip opened, Trip edited, std::optional<CustomerDriver> driver,
                                     std::optional<int> index) -> QCoro::Task<Trip> {
        throwIfOwnerGone(alive);
        co_return co_await controller.saveQuickEdit(std::move(opened), std::move(edited), std::move(driver), index);
    };
    auto* dialog = new WorkOrderQuickEditDialog(std::move(trip), section, stopIndex, write, {}, AppStrings::of(this).language(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<WorkOrderQuickEditDialog> guard(dialog);
    // The dialog follows the lists it offers while it is open.
    std::unique_ptr<CarrierAssetPages<CustomerDriver>> savedDrivers;
    std::vector<std::unique_ptr<ProviderSubscription>> watching;
    if (section == WorkOrderQuickEditSection::carrier) {
        // The carriers its search finds, read from the backend as it is typed (the first ones by
        // name while it is empty), never the whole customer list.
        CustomersRepository& customers = account->read(customersRepositoryProvider);
        auto* carriers = new CustomerListPages(customers, CustomerListOrder::nameAscending, dialog);
        carriers->setRule([](const QString& text) {
            return [text](const Customer& customer) { return customerMatchesQuery(customer, text); };
        });
        carriers->setLatinNameForm([](const QString& text) { return normalizeCompanyName(text); });
        carriers->follow(customers.client().realtime());
        QObject::connect(carriers, &CustomerListPages::changed, dialog, [guard, carriers] {
            if (!guard)
                return;
            const AsyncValue<QList<Customer>> shown = carriers->error() && !carriers->hasAnswer()
                ? AsyncValue<QList<Customer>>::failure(carriers->error())
                : carriers->hasAnswer() ? AsyncValue<QList<Customer>>::data(carriers->customers())
                                        : AsyncValue<QList<Customer>>::loading();
            guard->setCustomerList(shown, [carriers] { carriers->reload(); });
        });
        QObject::connect(dialog, &WorkOrderQuickEditDialog::carrierQueryChanged, carriers, [carriers, alive](const QString& text) {
            if (alive)
                carriers->setText(text);
        });
        carriers->setText(QString());
    } else if (section == WorkOrderQuickEditSection::vehicle) {
        // The carrier's own saved drivers whole, and a page of the company's others holding what is
        // typed in the driver field (the first ones while it is empty).
        auto showVehicles = std::make_shared<std::function<void()>>();
        savedDrivers = std::make_unique<CarrierAssetPages<CustomerDriver>>(*account, customerDriversProvider,
            companyCustomerDriverPageProvider, dialog, [showVehicles] { (*showVehicles)(); });
        CarrierAssetPages<CustomerDriver>* saved = savedDrivers.get();
        *showVehicles = [guard, account, saved, alive] {
            if (!guard || !alive)
                return;
            const auto loaded = [](const auto& value) { return value.valueOrNull() ? *value.valueOrNull() : std::remove_cvref_t<decltype(*value.valueOrNull())>{}; };
            guard->setVehicleLists(loaded(account->read(fleetTrucksStreamProvider)), loaded(account->read(fleetTrailersStreamProvider)),
                loaded(account->read(workersListProvider)), saved->rows());
        };
        const auto show = [showVehicles] { (*showVehicles)(); };
        watching.push_back(account->listen(fleetTrucksStreamProvider, show));
        watching.push_back(account->listen(fleetTrailersStreamProvider, show));
        watching.push_back(account->listen(workersListProvider, show));
        saved->followCarrier(quickEditCarrierCustomerId(dialog->state().trip()).value_or(QString()));
        saved->followText(QString());
        QObject::connect(dialog, &WorkOrderQuickEditDialog::driverQueryChanged, dialog,
            [saved, alive](const QString& text) {
                if (alive)
                    saved->followText(text);
            });
        show();
    }
    co_await openAndAwait(dialog);
    std::optional<Trip> result;
    if (guard) {
        result = guard->result();
        guard->deleteLater();
    }
    if (!self)
        co_return std::nullopt;
    co_return result;
}

} // namespace quorvane

namespace quorvane {

QDialog* makeReadOnlyTripDetailDialog(const PageContext& context, Trip trip, std::function<void()> onEdit, QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(u"workOrderDetailDialog"_qs);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<QDialog> guard(dialog);
    TripDetailPanelSetup setup;
    setup.trip = std::move(trip);
    setup.width = 640;
    setup.offers = TripDetailAction::close | TripDetailAction::edit;
    auto* panel = new TripDetailPanel(context, std::move(setup), dialog);
    QObject::connect(panel, &TripDetailPanel::closeRequested, dialog, &QDialog::reject);
    QObject::connect(panel, &TripDetailPanel::editRequested, dialog, [guard, onEdit] {
        if (!guard)
            return;
        // Told first: whoever waits for the dialog resumes as soon as it closes.
        if (onEdit)
            onEdit();
        guard->accept();
    });
    layout->addWidget(panel);
    const QWidget* window = parent ? parent->window() : nullptr;
    const int height = window ? int(window->height() * 0.85) : 720;
    dialog->resize(640, qMax(height, 320));
    return dialog;
}

} // namespace quorvane
