/*
 * Draws the settings overview as a set of tappable cards and hands each tap back to the creator as
 * a signal. build() fills the widget once: the wide form puts the cards into one grid that
 * arrangeCards() reflows between two columns and one, the compact form uses a one-column grid per
 * group. It also connects to four account controllers, whose changes run refreshSummaries(), which
 * asks the `summary` callback for the card texts. The creator therefore sets `summary` before
 * build(), or the cards stay without their line until the next account change.
 */
#include "settings/ui/SettingsHub.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyController.h"
#include "core/shell/AppStrings.h"
#include "core/shell/ReleaseVersion.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/SettingsWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// A tappable card: icon tile, title, subtitle and the summary line.
class DestinationCard : public QFrame {
public:
    // Reads the theme once while building, so a new theme needs a new card. The summary label
    // starts empty and is filled from outside through summaryLabel().
    DestinationCard(const SettingsDestination& destination, QWidget* parent) : QFrame(parent), m_section(destination.section)
    {
        setProperty("card", true);
        setObjectName(QStringLiteral("settingsCard-") +
            (destination.section == SettingsSection::overview ? QStringLiteral("overview") : settingsSectionSegment(destination.section)));
        setMinimumHeight(122);
        setCursor(Qt::PointingHandCursor);
        const AppTheme& theme = themeOf(parent);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(settingsIconLabel(settingsSectionIcon(destination.section), 26, theme.scheme.primary, this), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(settingsTitleLabel(destination.title, 15, this));
        texts->addWidget(settingsMutedLabel(destination.subtitle, this));
        m_summary = plainTextLabel(this);
        m_summary->setObjectName(QStringLiteral("settingsCardSummary"));
        m_summary->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(theme.scheme.primary)));
        texts->addSpacing(4);
        texts->addWidget(m_summary);
        texts->addStretch(1);
        layout->addLayout(texts, 1);
        layout->addWidget(settingsIconLabel(materialIcon::chevronRight, 20, theme.scheme.onSurfaceVariant, this));
    }

    QLabel* summaryLabel() const { return m_summary; }
    std::function<void()> tapped;

protected:
    // The tap counts on release and inside the card, so pressing, sliding off and letting go
    // cancels it.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tapped)
            tapped();
    }

private:
    SettingsSection m_section;
    QLabel* m_summary;
};

} // namespace

SettingsHub::SettingsHub(QList<SettingsDestination> destinations, bool compact, QWidget* parent)
    : QWidget(parent), m_destinations(std::move(destinations)), m_compact(compact)
{
    setObjectName(QStringLiteral("settingsHub"));
}

// Meant to run once per hub: it installs the layout and appends to m_summaries and m_follows
// without clearing them first. With a null account the summaries are filled once at the end and
// then follow nothing.
void SettingsHub::build(ProviderContainer* account, QObject* owner)
{
    const AppStrings& strings = AppStrings::of(this);
    const int margin = m_compact ? 16 : 24;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(8);
    layout->addWidget(settingsTitleLabel(strings({"Settings at a glance", "Настройки с един поглед"}), 20, this));
    layout->addWidget(settingsMutedLabel(strings({"Manage your workspace, preferences, and company administration from one place.",
                                             "Управлявайте работното пространство, предпочитанията и фирмената администрация на едно място."}),
        this));
    auto* search = new QPushButton(strings({"Search settings", "Търсене в настройките"}), this);
    search->setIcon(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 19));
    search->setObjectName(QStringLiteral("settingsHubSearch"));
    search->setProperty("variant", "outlined");
    search->setMinimumHeight(42);
    search->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
    connect(search, &QPushButton::clicked, this, &SettingsHub::searchRequested);
    layout->addWidget(search);
    layout->addSpacing(8);

    // Makes the card of one destination and files its label for refreshSummaries(). The index
    // counts the cards placed, not the destinations, so the skipped overview leaves no hole: with
    // two columns, index 3 lands in row 1, column 1.
    const auto addCard = [&](const SettingsDestination& d, QGridLayout* grid, int index, int columns) {
        auto* card = new DestinationCard(d, this);
        const SettingsSection section = d.section;
        // The handler runs after this call has ended, so it takes the section by value rather than
        // the destination reference.
        card->tapped = [this, section] { emit sectionRequested(section); };
        m_summaries.emplace_back(section, card->summaryLabel());
        grid->addWidget(card, index / columns, index % columns);
    };
    if (!m_compact) {
        auto* grid = new QGridLayout;
        grid->setSpacing(16);
        int index = 0;
        for (const SettingsDestination& d : m_destinations)
            if (d.section != SettingsSection::overview)
                addCard(d, grid, index++, 2);
        layout->addLayout(grid);
        // Set in the wide form alone. arrangeCards() returns at once while it is null, so the
        // compact grids keep their single column.
        m_grid = grid;
        m_cards.clear();
        // The grid lists its items in the order they were added, so m_cards keeps the order of the
        // destinations for later reflows.
        for (int i = 0; i < grid->count(); ++i)
            m_cards.append(grid->itemAt(i)->widget());
        // Records the layout just made, so that arrangeCards() moves the cards only if the present
        // width calls for one column.
        m_columns = 2;
        arrangeCards();
    } else {
        for (SettingsDestinationGroup group :
             {SettingsDestinationGroup::workspace, SettingsDestinationGroup::preferences, SettingsDestinationGroup::governance}) {
            auto* grid = new QGridLayout;
            grid->setSpacing(8);
            int index = 0;
            for (const SettingsDestination& d : m_destinations)
                if (d.group == group && d.section != SettingsSection::overview)
                    addCard(d, grid, index++, 1);
            // A group without a section gets no heading. The grid has no parent yet, so nothing
            // else would free it.
            if (index == 0) {
                delete grid;
                continue;
            }
            QLabel* label = settingsMutedLabel(settingsGroupLabel(group, strings.language()).toUpper(), this);
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
            layout->addWidget(label);
            layout->addLayout(grid);
            layout->addSpacing(12);
        }
        auto* signOutButton = new QPushButton(strings({"Sign Out", "Изход"}), this);
        signOutButton->setObjectName(QStringLiteral("settingsHubSignOut"));
        signOutButton->setProperty("variant", "text");
        signOutButton->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.error)));
        connect(signOutButton, &QPushButton::clicked, this, &SettingsHub::signOutRequested);
        layout->addWidget(signOutButton);
        QLabel* signOutHint = settingsMutedLabel(strings({"Sign out of your account", "Излезте от акаунта си"}), this);
        signOutHint->setObjectName(QStringLiteral("settingsHubSignOutSubtitle"));
        signOutHint->setAlignment(Qt::AlignCenter);
        layout->addWidget(signOutHint);
        QLabel* version = settingsMutedLabel(strings({"Version ", "Версия "}) + currentAppVersion(), this);
        version->setObjectName(QStringLiteral("settingsHubVersion"));
        version->setAlignment(Qt::AlignCenter);
        layout->addWidget(version);
    }
    layout->addStretch(1);

    if (account) {
        m_follows.push_back(connect(&account->read(companyProfileControllerProvider), &CompanyProfileController::stateChanged,
            this, [this] { refreshSummaries(); }));
        m_follows.push_back(connect(&account->read(companyControllerProvider), &CompanyController::stateChanged, this,
            [this] { refreshSummaries(); }));
        m_follows.push_back(connect(&account->read(bankAccountsControllerProvider), &BankAccountsController::stateChanged,
            this, [this] { refreshSummaries(); }));
        m_follows.push_back(connect(&account->read(profileControllerProvider), &ProfileController::stateChanged, this,
            [this] { refreshSummaries(); }));
        // A screen that rebuilds detaches its old page and deletes it once control returns; should
        // the screen go first, the hub must not call back into it on the account's next change.
        if (owner)
            connect(owner, &QObject::destroyed, this, [this] { stopFollowing(); });
    }
    refreshSummaries();
}

// Cuts the link to the owner: the connections go first, then the callback, which may hold a
// pointer to the owner. The texts already shown stay, as no refresh follows.
void SettingsHub::stopFollowing()
{
    for (const QMetaObject::Connection& connection : m_follows)
        disconnect(connection);
    m_follows.clear();
    summary = {};
}

// Without a callback or with an empty text the label is hidden, so it takes up no line under the
// subtitle.
void SettingsHub::refreshSummaries()
{
    for (const auto& [section, label] : m_summaries) {
        if (!label)
            continue;
        const QString text = summary ? summary(section) : QString();
        label->setText(text);
        label->setVisible(!text.isEmpty());
    }
}

void SettingsHub::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeCards();
}

// Chooses the columns from the width inside the margins. With the wide form's 24 px on both sides,
// a 768 px hub has exactly 720 px left and gets two columns, a 767 px one gets one.
void SettingsHub::arrangeCards()
{
    if (!m_grid)
        return;
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int columns = width() - margins.left() - margins.right() >= 720 ? 2 : 1;
    // Resizing without crossing the limit stops here, so the cards are not taken out and put back
    // on each resize event.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // All cards leave the grid before the first one returns; otherwise a card could land in a cell
    // that another still holds.
    for (const QPointer<QWidget>& card : m_cards)
        if (card)
            m_grid->removeWidget(card);
    int index = 0;
    for (const QPointer<QWidget>& card : m_cards)
        if (card) {
            m_grid->addWidget(card, index / columns, index % columns);
            ++index;
        }
}

} // namespace quorvane
