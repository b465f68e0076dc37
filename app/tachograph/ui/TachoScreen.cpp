#include "tachograph/ui/TachoScreen.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/TextLabels.h"
#include "tachograph/ui/TachoPageParts.h"
#include "tachograph/live/TachoImportsLive.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace tachoScreenTexts {
constexpr TextPair title{"Tachograph Data", "Тахограф"};
constexpr TextPair empty{"No tachograph imports yet", "Все още няма импортирани тахографски данни"};
constexpr TextPair loading{"Loading imports...", "Зареждане на импортите..."};
constexpr TextPair loadFailed{"Tachograph imports could not be loaded: ", "Импортите от тахографа не могат да бъдат заредени: "};
constexpr TextPair retry{"Retry", "Опитай отново"};
constexpr TextPair liveUnavailable{"Live updates are unavailable; the list refreshes every 5 minutes.",
    "Актуализациите на живо не са налични; списъкът се обновява на всеки 5 минути."};
constexpr TextPair refreshFailed{"The list could not be refreshed; showing the last loaded imports.",
    "Списъкът не можа да бъде обновен; показани са последно заредените импорти."};
constexpr TextPair truck{"Truck", "Камион"};
constexpr TextPair driver{"Driver", "Шофьор"};
} // namespace tachoScreenTexts

TachoScreen::TachoScreen(DddImportButton::Dependencies deps, QWidget* parent) : QWidget(parent), m_deps(deps)
{
    setObjectName(QStringLiteral("tachoScreen"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* bar = new QHBoxLayout;
    m_title = tachoPageTitle(QStringLiteral("tachoTitle"), this);
    bar->addWidget(m_title);
    bar->addStretch(1);
    m_import = new DddImportButton(std::move(deps), false, this);
    bar->addWidget(m_import);
    layout->addLayout(bar);
    m_issue = plainTextLabel(QString(), QStringLiteral("tachoImportsIssue"), this);
    m_issue->setWordWrap(true);
    layout->addWidget(m_issue);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rowsHost = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 8, 0, 0);
    m_rows->setSpacing(4);
    scroll->setWidget(m_rowsHost);
    layout->addWidget(scroll, 1);
    if (m_deps.account) {
        m_live = &m_deps.account->read(tachoImportsLiveProvider);
        m_relay = std::make_unique<QObject>();
        connect(&m_live->notifier(), &TachoImportSignals::stateChanged, m_relay.get(), [this] { rebuild(); });
    }
    rebuild();
}

TachoScreen::~TachoScreen() = default;

void TachoScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

void TachoScreen::rebuild()
{
    using namespace tachoScreenTexts;
    const AppStrings& s = AppStrings::of(this);
    m_title->setText(s(title));
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_live) {
        m_issue->hide();
        return;
    }
    const std::optional<TachoImportsLoadIssue> issue = m_live->issue();
    m_issue->setVisible(issue.has_value());
    if (issue)
        m_issue->setText(s(*issue == TachoImportsLoadIssue::refreshFailed ? refreshFailed : liveUnavailable));
    const std::optional<QList<TachoImportRecord>>& imports = m_live->imports();
    if (!imports) {
        if (const std::exception_ptr error = m_live->error()) {
            m_rows->addWidget(plainTextLabel(s(loadFailed) + failureText(error), QStringLiteral("tachoImportsError"), m_rowsHost));
            auto* again = new QPushButton(s(retry), m_rowsHost);
            again->setObjectName(QStringLiteral("tachoImportsRetry"));
            connect(again, &QPushButton::clicked, this, [this] { m_live->refresh(); });
            m_rows->addWidget(again, 0, Qt::AlignLeft);
        } else {
            m_rows->addWidget(plainTextLabel(s(loading), QStringLiteral("tachoImportsLoading"), m_rowsHost));
        }
        m_rows->addStretch(1);
        return;
    }
    if (imports->isEmpty())
        m_rows->addWidget(plainTextLabel(s(empty), QStringLiteral("tachoImportsEmpty"), m_rowsHost));
    for (const TachoImportRecord& record : *imports) {
        const QString kind = s(record.driverCardNumber.startsWith(u"VU_") ? truck : driver);
        const QString when = record.importedAt.toDateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        auto* row = new QPushButton(QStringLiteral("%1  ·  %2  ·  %3  ·  %4").arg(tachoImportDisplayName(record), kind, record.fileName, when),
            m_rowsHost);
        row->setObjectName(QStringLiteral("tachoImportRow"));
        row->setProperty("importId", record.id);
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        connect(row, &QPushButton::clicked, this, [this, id = record.id] {
            if (m_deps.open)
                m_deps.open(QStringLiteral("/tacho/detail/") + id);
        });
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

} // namespace quorvane
