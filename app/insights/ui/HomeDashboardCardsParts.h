/*
 * Holds the paired English and Bulgarian texts of the dashboard cards and builds the pieces they
 * have in common. showLoadingOrError fills a card's column with a countCardHeader and a bar or an
 * error, and its result tells the caller whether the value still has to be added. countCardHeader
 * makes its title through cardTitle and derives the object names of its parts from one base name.
 * HomeLinkRow keeps its own copy of the page context and takes a tap to its location. The
 * functions keep no state, and the widgets they make belong to the parent they are given.
 */
#pragma once

// What the HomeDashboardCards files share: their texts and small helpers.

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/ServiceDue.h"
#include "domain/home/HomeQueueLabels.h"
#include "insights/home/HomeBusyController.h"
#include "insights/home/HomeDocumentRules.h"
#include "insights/home/MaintenanceStatusLine.h"
#include "insights/ui/HomeDashboardCards.h"
#include "insights/ui/HomeSectionWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace homeCardTexts {
inline constexpr TextPair quickActions{"Quick Actions", "Бързи действия"};
inline constexpr TextPair draftsDescription{"Company drafts · most recently updated first",
    "Чернови на фирмата · последно променените са първи"};
inline constexpr TextPair paperworkDescription{"Completed work orders without uploaded documents",
    "Завършени заявки без качени документи"};
inline constexpr TextPair draftsEmpty{"No saved drafts to finish.", "Няма запазени чернови за довършване."};
inline constexpr TextPair paperworkEmpty{"No completed work orders are missing delivery paperwork.",
    "Няма завършени заявки с липсващи транспортни документи."};
inline constexpr TextPair recent{"Recently opened", "Последно отворени"};
inline constexpr TextPair recentDescription{"Your recent records on this device", "Вашите последни записи на това устройство"};
inline constexpr TextPair recentEmpty{"Open an invoice, note, or work order to find it here next time.",
    "Отворете фактура, известие или заявка, за да ги намерите тук следващия път."};
inline constexpr TextPair expiring{"Expiring Documents", "Изтичащи документи"};
inline constexpr TextPair noDocuments{"No documents expiring soon", "Няма документи с изтичащ срок"};
// Begins with a space so that a number can be joined directly in front of it.
inline constexpr TextPair urgent{" urgent documents need attention", " спешни документа изискват внимание"};
// These three texts end in an open parenthesis, so whatever is joined after them has to close it.
inline constexpr TextPair overdue{"Overdue (", "Просрочени ("};
inline constexpr TextPair due{"Due (", "Дължими ("};
inline constexpr TextPair upcoming{"Upcoming (", "Предстоящи ("};
// Built from the shared failure texts, so the wording here follows theirs.
inline constexpr TextPair openFailed{homeOpenFailureEn, homeOpenFailureBg};
} // namespace homeCardTexts

namespace homeDashboardCardsParts {

// Rebuilds once for a burst of provider changes, after the change has run its course.
inline void postLater(QObject* owner, std::function<void()> work)
{
    // A zero delay runs the work from the event loop, after the current handler has returned. The
    // owner is the timer's context: if it is destroyed first, the work is dropped, so a lambda
    // that captures the owner does not run on a dead object.
    QTimer::singleShot(0, owner, std::move(work));
}

// Starts from the theme's titleMedium font and changes its weight alone, so family and size follow
// the theme.
inline QLabel* cardTitle(const QString& text, QWidget* parent, const QString& objectName)
{
    auto* label = plainTextLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = themeOf(parent).font(TextStyleRole::titleMedium);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Icon (danger with a count, muted without), title and, above 0, a bold count badge.
inline QWidget* countCardHeader(char16_t icon, const QString& title, qsizetype count, QWidget* parent, const char* objectName)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new MaterialIconLabel(icon, 20, header);
    glyph->setColor(homeColour(count > 0 ? HomeColourRole::danger : HomeColourRole::muted, parent));
    row->addWidget(glyph);
    // The stretch of 1 gives the title the spare width and pushes a badge to the right edge. With
    // the base name "x" the title is found as "xTitle" and the badge as "xCount".
    row->addWidget(cardTitle(title, header, QString::fromLatin1(objectName) + u"Title"_qs), 1);
    // With a count of 3 the icon takes the danger colour and the badge reads "3"; with 0 no badge
    // widget is made at all, so a lookup of its name finds nothing.
    if (count > 0) {
        auto* badge = plainTextLabel(QString::number(count), header);
        badge->setObjectName(QString::fromLatin1(objectName) + u"Count"_qs);
        QFont font = badge->font();
        font.setBold(true);
        badge->setFont(font);
        badge->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(homeColour(HomeColourRole::danger, parent))));
        row->addWidget(badge);
    }
    return header;
}

// The header with a progress bar while loading, or with the error text after a failure; false
// when there is a value to show.
inline bool showLoadingOrError(QVBoxLayout* column, char16_t icon, const QString& title, const char* name, bool loading,
    bool failed)
{
    // Leaves the column untouched when it returns false. After true the column is filled, and the
    // caller should add nothing more.
    if (!loading && !failed)
        return false;
    // The layout must already be set on a widget, because the new widgets, the strings and the
    // theme are all taken from that parent.
    QWidget* content = column->parentWidget();
    // A count of 0 keeps the icon muted and leaves out the badge, since no number is known yet.
    column->addWidget(countCardHeader(icon, title, 0, content, name));
    // Loading is tested before failure: when both flags are set, as in a retry after an error, the
    // bar is shown and not the old error.
    if (loading) {
        column->addWidget(busyBar(QString::fromLatin1(name) + u"Loading"_qs, content), 0, Qt::AlignCenter);
        return true;
    }
    auto* error = plainTextLabel(AppStrings::of(content)(commonTexts::errorLoadingData), content);
    error->setObjectName(QString::fromLatin1(name) + u"Error"_qs);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(content).scheme.error)));
    column->addWidget(error);
    return true;
}

// A tappable row that pushes `location` when it has a screen.
class HomeLinkRow final : public QFrame {
public:
    // Whether the row can be used is settled once, here; a later change of the navigation does not
    // reach an existing row. A context without navigation counts as available.
    HomeLinkRow(PageContext context, QString location, QWidget* parent)
        : QFrame(parent), m_context(std::move(context)), m_location(std::move(location))
    {
        setCursor(Qt::PointingHandCursor);
        const bool available = !m_context.navigation || m_context.navigation->isAvailable(m_location);
        // Qt delivers no mouse events to a disabled widget, so an unavailable row cannot reach the
        // navigation below.
        setEnabled(available);
        if (!available)
            setToolTip(AppStrings::of(parent)(navigationTexts::notAvailable));
    }
    const QString& location() const { return m_location; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on the release and within the row's bounds, so dragging the pointer off the row
        // before letting go cancels the tap. A context without a navigate function makes the tap
        // do nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_context.navigate)
            m_context.navigate(m_location, true);
        QFrame::mouseReleaseEvent(event);
    }

private:
    PageContext m_context;
    QString m_location;
};

} // namespace homeDashboardCardsParts

} // namespace quorvane
