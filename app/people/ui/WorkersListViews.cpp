#include "people/ui/WorkersListViews.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "people/api/PeopleProviders.h"
#include "people/ui/WorkerViewPieces.h"
#include "people/ui/PeopleIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace workersListViewsTexts {
constexpr TextPair searchHint{"Search workers (name, job title, email, phone, etc.)",
    "Търсене на служители (име, длъжност, имейл, телефон)"};
constexpr TextPair allWorkers{"All Workers", "Всички служители"};
constexpr TextPair total{" total", " общо"};
constexpr TextPair noJobTitle{"No job title", "Без длъжност"};
constexpr TextPair call{"Call", "Обади се"};
constexpr TextPair email{"Email", "Имейл"};
constexpr TextPair noContact{"No contact information", "Няма контакт"};
constexpr TextPair edit{"Edit", "Редактирай"};
constexpr TextPair remove{"Delete", "Изтрий"};
} // namespace workersListViewsTexts
} // namespace

namespace {

constexpr char16_t kMore = 0xe5d4;
const QColor kListCallGreen(0x4C, 0xAF, 0x50);
const QColor kListEmailBlue(0x21, 0x96, 0xF3);

QLabel* elided(const QString& text, QWidget* parent, const char* objectName = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

QScrollArea* scrollingList(QWidget* parent, QWidget*& rows, QVBoxLayout*& layout)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rows = new QWidget(scroll);
    layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    scroll->setWidget(rows);
    return scroll;
}

void clearRows(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// A row that runs an action when clicked.
class TapRow : public QFrame {
public:
    TapRow(std::function<void()> tap, QWidget* parent) : QFrame(parent), m_tap(std::move(tap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tap)
            m_tap();
    }

private:
    std::function<void()> m_tap;
};

// A card that follows a horizontal drag towards its start and, released past half its width,
// asks its list to delete; it springs back unless the list hides it.
class SwipeCard : public QWidget {
public:
    SwipeCard(QWidget* content, std::function<void()> swiped, QWidget* parent)
        : QWidget(parent), m_content(content), m_swiped(std::move(swiped))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }
    void springBack()
    {
        m_offset = 0;
        m_content->move(0, m_content->y());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_offset >= 0)
            return;
        QPainter painter(this);
        const AppTheme& theme = themeOf(this);
        painter.fillRect(rect(), theme.scheme.error);
        materialIconOf(materialIcon::deleteOutline, theme.scheme.onError, 24)
            .paint(&painter, QRect(width() - 40, (height() - 24) / 2, 24, 24));
    }
    void mousePressEvent(QMouseEvent* event) override { m_pressX = qRound(event->position().x()); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressX)
            return;
        m_offset = std::min(0, qRound(event->position().x()) - *m_pressX);
        m_content->move(m_offset, m_content->y());
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        m_pressX.reset();
        if (-m_offset * 2 > width() && m_swiped)
            m_swiped();
        else
            springBack();
    }

private:
    QWidget* m_content;
    std::function<void()> m_swiped;
    std::optional<int> m_pressX;
    int m_offset = 0;
};

} // namespace

WorkerSearchField::WorkerSearchField(ProviderContainer& account, QWidget* parent) : QLineEdit(parent), m_account(account)
{
    setObjectName(QStringLiteral("workerSearchField"));
    setPlaceholderText(AppStrings::of(parent)(workersListViewsTexts::searchHint));
    setClearButtonEnabled(true);
    addAction(materialIconOf(materialIcon::search, themeOf(parent).scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { m_account.set(workerSearchQueryProvider, QString(text)); });
    // The clear button empties the text without an edit signal.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !m_account.read(workerSearchQueryProvider).isEmpty())
            m_account.set(workerSearchQueryProvider, QString());
    });
    m_subscription = account.listen(workerSearchQueryProvider, [this] { follow(); });
    follow();
}

WorkerSearchField::~WorkerSearchField() = default;

void WorkerSearchField::follow()
{
    const QString query = m_account.read(workerSearchQueryProvider);
    if (text() != query) {
        setText(query);
        setCursorPosition(int(query.size()));
    }
}

WorkersMasterPane::WorkersMasterPane(ProviderContainer& account, WorkerListActions actions, QWidget* parent)
    : QFrame(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("workersMasterPane"));
    setProperty("card", true);
    setFrameShape(QFrame::StyledPanel);
    const AppStrings& strings = AppStrings::of(parent);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* title = elided(strings(workersListViewsTexts::allWorkers), this);
    title->setFont(themeOf(parent).font(TextStyleRole::titleMedium));
    heading->addWidget(title, 1);
    m_total = elided(QString(), this, "workersTotal");
    m_total->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    heading->addWidget(m_total);
    layout->addLayout(heading);
    layout->addWidget(new WorkerSearchField(account, this));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    layout->addWidget(scrollingList(this, m_rows, m_listLayout), 1);
}

void WorkersMasterPane::setWorkers(const QList<Worker>& workers, const std::optional<QString>& selectedId)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_total->setText(QString::number(workers.size()) + strings(workersListViewsTexts::total));
    clearRows(m_listLayout);
    for (const Worker& worker : workers) {
        const bool selected = selectedId && *selectedId == worker.id;
        auto* row = new TapRow([this, worker] { if (m_actions.select) m_actions.select(worker); }, m_rows);
        row->setObjectName(QStringLiteral("workerRow"));
        row->setProperty("workerId", worker.id);
        row->setProperty("selected", selected);
        if (selected)
            row->setStyleSheet(QStringLiteral("QFrame#workerRow { background: %1; border-left: 3px solid %2; }")
                                   .arg(cssColor(withAlpha(theme.scheme.primary, 0.10)), cssColor(theme.scheme.primary)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 4, 6);
        const QColor avatar = selected ? theme.scheme.primary : theme.palette.neutral500;
        line->addWidget(WorkerAvatar::letter(worker.name, avatar, QColor(Qt::white), 36, row));
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(elided(worker.name, row, "workerRowName"));
        auto* job = elided(worker.jobTitle ? *worker.jobTitle : strings(workersListViewsTexts::noJobTitle), row, "workerRowJobTitle");
        job->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.palette.neutral500)));
        names->addWidget(job);
        line->addLayout(names, 1);
        auto* edit = iconToolButton(QStringLiteral("workerRowEdit"), materialIcon::edit, theme.scheme.onSurfaceVariant,
            strings(workersListViewsTexts::edit), row);
        auto* remove = iconToolButton(QStringLiteral("workerRowDelete"), materialIcon::deleteOutline, theme.scheme.error,
            strings(workersListViewsTexts::remove), row);
        line->addWidget(edit);
        line->addWidget(remove);
        connect(edit, &QToolButton::clicked, row, [this, worker] { if (m_actions.edit) m_actions.edit(worker); });
        connect(remove, &QToolButton::clicked, row, [this, worker] {
            if (m_actions.remove)
                startOwnedTask(this, QStringLiteral("workerRowDelete"), [this, worker]() -> QCoro::Task<void> {
                    co_await m_actions.remove(worker);
                });
        });
        m_listLayout->addWidget(row);
    }
    m_listLayout->addStretch(1);
}

CompactWorkersList::CompactWorkersList(ProviderContainer& account, WorkerListActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("compactWorkersList"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new WorkerSearchField(account, this));
    layout->addWidget(scrollingList(this, m_rows, m_listLayout), 1);
}

void CompactWorkersList::setWorkers(const QList<Worker>& workers)
{
    m_workers = workers;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    clearRows(m_listLayout);
    for (const Worker& worker : workers) {
        auto* card = new TapRow([this, worker] { if (m_actions.open) m_actions.open(worker); }, nullptr);
        card->setObjectName(QStringLiteral("compactWorkerCard"));
        card->setProperty("card", true);
        card->setFrameShape(QFrame::StyledPanel);
        card->setAutoFillBackground(true);
        auto* line = new QHBoxLayout(card);
        line->addWidget(WorkerAvatar::letter(worker.name, theme.scheme.primary, theme.scheme.onPrimary, 40, card));
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(elided(worker.name, card, "workerRowName"));
        names->addWidget(elided(worker.jobTitle ? *worker.jobTitle : strings(workersListViewsTexts::noJobTitle), card, "workerRowJobTitle"));
        line->addLayout(names, 1);
        auto* edit = iconToolButton(QStringLiteral("workerRowEdit"), materialIcon::edit, theme.scheme.onSurfaceVariant,
            strings(workersListViewsTexts::edit), card);
        line->addWidget(edit);
        connect(edit, &QToolButton::clicked, card, [this, worker] { if (m_actions.edit) m_actions.edit(worker); });
        const QString id = worker.id;
        auto* swipe = new SwipeCard(card, [this, id] {
            startOwnedTask(this, QStringLiteral("workerSwipeDelete"), [this, id] { return swipeToDelete(id); });
        }, m_rows);
        swipe->setObjectName(QStringLiteral("workerSwipeCard"));
        swipe->setProperty("workerId", id);
        m_listLayout->addWidget(swipe);
    }
    m_listLayout->addStretch(1);
}

QCoro::Task<void> CompactWorkersList::swipeToDelete(QString workerId)
{
    QPointer<CompactWorkersList> self(this);
    const auto it = std::find_if(m_workers.begin(), m_workers.end(), [&](const Worker& w) { return w.id == workerId; });
    if (it == m_workers.end() || !m_actions.remove)
        co_return;
    auto remove = m_actions.remove;
    const bool deleted = co_await remove(*it);
    if (!self)
        co_return;
    for (auto* card : self->findChildren<QWidget*>(QString::fromLatin1("workerSwipeCard"))) {
        if (card->property("workerId").toString() != workerId)
            continue;
        if (deleted)
            card->hide();
        else
            static_cast<SwipeCard*>(card)->springBack();
    }
}

WorkerCardAction::WorkerCardAction(char16_t icon, const QString& label, std::function<void()> action,
    const QColor& color, bool showLabel, QWidget* parent)
    : QToolButton(parent)
{
    const AppTheme& theme = themeOf(parent);
    const bool enabled = static_cast<bool>(action);
    const QColor ink = enabled ? color : withAlpha(theme.scheme.onSurface, 0.5);
    const QColor fill = enabled ? withAlpha(color, 0.12) : theme.scheme.surfaceVariant;
    setIcon(materialIconOf(icon, ink, 18));
    setToolTip(label);
    if (showLabel) {
        setText(label);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setEnabled(enabled);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                 "padding: 6px 10px; font-weight: 600; }")
                      .arg(cssColor(fill), cssColor(ink)));
    if (action)
        connect(this, &QToolButton::clicked, this, [action] { action(); });
}

WorkerCard::WorkerCard(const Worker& worker, SystemOpener* opener, std::function<void()> onTap,
    std::function<void()> onMore, QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap)), m_onMore(std::move(onMore))
{
    setObjectName(QStringLiteral("workerCard"));
    setProperty("workerId", worker.id);
    setProperty("card", true);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(WorkerAvatar::initials(worker.name, worker.isActive, 44, this), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    auto* name = new QLabel(worker.name, this);
    name->setObjectName(QStringLiteral("workerCardName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    names->addWidget(name);
    const bool hasJob = worker.jobTitle && !worker.jobTitle->isEmpty();
    auto* job = new QLabel(hasJob ? *worker.jobTitle : strings(workersListViewsTexts::noJobTitle), this);
    job->setObjectName(QStringLiteral("workerCardJobTitle"));
    job->setTextFormat(Qt::PlainText);
    job->setWordWrap(true);
    if (!hasJob) {
        QFont italic = job->font();
        italic.setItalic(true);
        job->setFont(italic);
        job->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.palette.neutral500)));
    }
    names->addWidget(job);
    top->addLayout(names, 1);
    top->addWidget(new WorkerStatusBadge(worker.isActive, WorkerStatusBadge::Form::card, this), 0, Qt::AlignTop);
    layout->addLayout(top);

    const QString phone = worker.phone.value_or(QString());
    const QString email = worker.email.value_or(QString());
    if (!phone.isEmpty())
        layout->addWidget(new ContactActionRow(peopleIcon::phone, strings(workersListViewsTexts::call), phone, ContactActionRow::Form::card,
            [opener, phone] { openPhoneDialer(opener, phone); }, this));
    if (!email.isEmpty())
        layout->addWidget(new ContactActionRow(peopleIcon::mail, strings(workersListViewsTexts::email), email, ContactActionRow::Form::card,
            [opener, email] { openEmailComposer(opener, email); }, this));
    if (phone.isEmpty() && email.isEmpty()) {
        auto* none = new QLabel(strings(workersListViewsTexts::noContact), this);
        none->setObjectName(QStringLiteral("workerNoContact"));
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        layout->addWidget(none);
    }
    auto* bar = new QHBoxLayout;
    auto* callAction = new WorkerCardAction(peopleIcon::phone, strings(workersListViewsTexts::call),
        phone.isEmpty() ? std::function<void()>() : [opener, phone] { openPhoneDialer(opener, phone); }, kListCallGreen, true, this);
    callAction->setObjectName(QStringLiteral("workerCardCall"));
    auto* emailAction = new WorkerCardAction(peopleIcon::mail, strings(workersListViewsTexts::email),
        email.isEmpty() ? std::function<void()>() : [opener, email] { openEmailComposer(opener, email); }, kListEmailBlue, true, this);
    emailAction->setObjectName(QStringLiteral("workerCardEmail"));
    auto* more = new WorkerCardAction(kMore, QString(), [this] { if (m_onMore) m_onMore(); }, theme.palette.neutral600, false, this);
    more->setObjectName(QStringLiteral("workerCardMore"));
    bar->addWidget(callAction, 1);
    bar->addWidget(emailAction, 1);
    bar->addWidget(more);
    layout->addLayout(bar);
}

void WorkerCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    m_pressed = true;
    m_held = false;
    QPointer<WorkerCard> self(this);
    QTimer::singleShot(500, this, [self] {
        if (self && self->m_pressed) {
            self->m_held = true;
            if (self->m_onMore)
                self->m_onMore();
        }
    });
}

void WorkerCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = m_pressed && !m_held && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap && m_onTap)
        m_onTap();
}

} // namespace quorvane
