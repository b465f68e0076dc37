/*
 * Draws a customer's saved drivers, trailers or trucks from the provider that matches the
 * section's kind, and runs the actions on them. What stands below the header is discarded and
 * built anew by rebuild, which runs at construction, when the provider reports a change, on the
 * more/less toggle and on a language or theme switch. Actions don't edit the rows: they await a
 * dialog or the repository and then invalidate the provider, whose listener leads back to rebuild.
 * Widget and account can each end during an await, so the coroutines check both after resuming.
 */
#include "partners/ui/SavedAssetsSection.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/ui/ElidedLabel.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "partners/ui/LayoutClearing.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {
namespace savedAssetsSectionTexts {
constexpr TextPair trucks{"Saved Trucks", "Запазени камиони"};
constexpr TextPair trailers{"Saved Trailers", "Запазени ремаркета"};
constexpr TextPair drivers{"Saved Drivers", "Запазени шофьори"};
constexpr TextPair driversError{"Error loading drivers", "Грешка при зареждане на шофьори"};
constexpr TextPair noDrivers{"No saved drivers", "Няма запазени шофьори"};
constexpr TextPair noTrailers{"No saved trailers", "Няма запазени ремаркета"};
constexpr TextPair noTrucks{"No saved trucks", "Няма запазени камиони"};
constexpr TextPair removeDriver{"Remove Driver", "Премахни шофьор"};
constexpr TextPair removeTrailer{"Remove Trailer", "Премахни ремарке"};
constexpr TextPair removeTruck{"Remove Truck", "Премахни камион"};
// Joined around the row's title, as in "Remove AB123 from saved trucks?", so the spaces at the
// inner ends belong to the texts.
constexpr TextPair removeBefore{"Remove ", "Премахване на "};
constexpr TextPair removeDriverAfter{" from saved drivers?", " от запазените шофьори?"};
constexpr TextPair removeTrailerAfter{" from saved trailers?", " от запазените ремаркета?"};
constexpr TextPair removeTruckAfter{" from saved trucks?", " от запазените камиони?"};
constexpr TextPair setDefault{"Set as default", "Задай по подразбиране"};
} // namespace savedAssetsSectionTexts

// Per kind: title, add tooltip, failure, empty note, remove title and question end.
struct KindTexts {
    // The initialisers in kindTexts follow this order. The members share one type, so two swapped
    // texts would still compile.
    TextPair title, add, failed, empty, removeTitle, removeAfter;
};
// The sets are built once and live as long as the program, so callers may keep the reference, also
// across a co_await.
const KindTexts& kindTexts(SavedAssetKind kind)
{
    static const KindTexts driver{savedAssetsSectionTexts::drivers, partnersSharedTexts::addDriver, savedAssetsSectionTexts::driversError, savedAssetsSectionTexts::noDrivers,
                                  savedAssetsSectionTexts::removeDriver, savedAssetsSectionTexts::removeDriverAfter};
    static const KindTexts trailer{savedAssetsSectionTexts::trailers, partnersSharedTexts::addTrailer, commonTexts::errorLoadingTrailers, savedAssetsSectionTexts::noTrailers,
                                   savedAssetsSectionTexts::removeTrailer, savedAssetsSectionTexts::removeTrailerAfter};
    static const KindTexts truck{savedAssetsSectionTexts::trucks, commonTexts::addTruck, commonTexts::errorLoadingTrucks, savedAssetsSectionTexts::noTrucks,
                                 savedAssetsSectionTexts::removeTruck, savedAssetsSectionTexts::removeTruckAfter};
    // Truck is the fallback here and in the other branches on the kind: a new kind would act as a
    // truck until each of them is extended.
    return kind == SavedAssetKind::driver ? driver : kind == SavedAssetKind::trailer ? trailer : truck;
}

// Takes the language as a flag and not from a widget, so the subtitle functions can run without
// one.
QString word(const TextPair& pair, bool english)
{
    return QString::fromUtf8(english ? pair.en : pair.bg);
}

// An empty id counts as no link, the same as a missing one.
bool linkedId(const std::optional<QString>& id)
{
    return id && !id->isEmpty();
}

// Leaves out missing and empty parts, so that no stray space remains: "Volvo" with no model gives
// "Volvo", and nothing at all gives an empty string.
QString joined(std::initializer_list<std::optional<QString>> parts)
{
    QStringList present;
    for (const auto& part : parts)
        if (part && !part->isEmpty())
            present << *part;
    return present.join(u' ');
}

// Both the number of rows drawn while collapsed and the count above which the toggle appears.
constexpr int kCollapsedRows = 4;
} // namespace

// The source mark is shown with or without a phone: an unlinked driver with phone 0888 reads "0888
// (External)", one without a phone just "External".
QString savedDriverSubtitle(const CustomerDriver& driver, bool english)
{
    const QString mark = word(linkedId(driver.driverId) ? commonTexts::fleet : partnersSharedTexts::external, english);
    if (driver.phone && !driver.phone->isEmpty())
        return *driver.phone + u" ("_qs + mark + u')';
    return mark;
}

// A linked trailer shows its type and the fleet word, and trimming removes the leading space when
// it has no type. An unlinked one shows its type alone, and "External" only when the type is
// missing or empty.
QString savedTrailerSubtitle(const CustomerTrailer& trailer, bool english)
{
    // The type is shown as stored, never translated.
    if (linkedId(trailer.trailerId))
        return (trailer.trailerType.value_or(QString()) + u' ' + word(commonTexts::fleet, english)).trimmed();
    return trailer.trailerType && !trailer.trailerType->isEmpty() ? *trailer.trailerType : word(partnersSharedTexts::external, english);
}

// An unlinked Volvo FH reads "Volvo FH"; "External" stands in only when make and model are both
// absent. A linked truck has the fleet word added, alone if there is no make or model.
QString savedTruckSubtitle(const CustomerTruck& truck, bool english)
{
    const QString makeModel = joined({truck.make, truck.model});
    if (linkedId(truck.truckId))
        return (makeModel + u' ' + word(commonTexts::fleet, english)).trimmed();
    return makeModel.isEmpty() ? word(partnersSharedTexts::external, english) : makeModel;
}

// Builds the fixed frame of title, add button, rule and empty body, then subscribes and draws. The
// kind and customer are set here and not changed by the other methods, so one subscription serves
// the section for its whole life.
SavedAssetsSection::SavedAssetsSection(ProviderContainer& account, SavedAssetKind kind, QString customerId,
    OpenTruckAssignment openTruckAssignment, QWidget* parent)
    : QFrame(parent), m_account(account), m_kind(kind), m_customerId(std::move(customerId)),
      m_openTruckAssignment(std::move(openTruckAssignment))
{
    // The name differs by kind, so the three sections can be told apart among the children of one
    // window.
    setObjectName(kind == SavedAssetKind::driver ? u"customerSavedDrivers"_qs
                  : kind == SavedAssetKind::trailer ? u"customerSavedTrailers"_qs
                                                    : u"customerSavedTrucks"_qs);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    m_title = plainTextLabel(this);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    header->addWidget(m_title, 1);
    m_add = iconToolButton(u"savedAssetAddButton"_qs, materialIcon::add, themeOf(this).scheme.primary,
                           AppStrings::of(parent ? parent : this)(kindTexts(kind).add), this);
    // Noted at the first drawing, so that changeEvent can tell a switch between light and dark
    // from other palette changes.
    m_drawnDark = themeOf(this).isDark();
    header->addWidget(m_add);
    layout->addLayout(header);
    layout->addWidget(horizontalRule(this));
    // Only this inner layout is emptied by rebuild; the title, the add button and the rule stay
    // outside it and keep their widgets.
    m_body = new QVBoxLayout;
    m_body->setSpacing(4);
    layout->addLayout(m_body);
    connect(m_add, &QToolButton::clicked, this, &SavedAssetsSection::add);

    const auto show = [this] { rebuild(); };
    // Each kind has its own provider with its own record type, hence the three branches. The
    // subscription is held in a member so that it lasts as long as the section.
    if (kind == SavedAssetKind::driver)
        m_subscription = m_account.listen(customerDriversProvider(m_customerId), show);
    else if (kind == SavedAssetKind::trailer)
        m_subscription = m_account.listen(customerTrailersProvider(m_customerId), show);
    else
        m_subscription = m_account.listen(customerTrucksProvider(m_customerId), show);
    // Draws the present state at once, without waiting for the provider's next change.
    rebuild();
}

// Defined here and not in the header, where ProviderSubscription is only declared: destroying the
// unique_ptr needs the complete type.
SavedAssetsSection::~SavedAssetsSection() = default;

// Only marks the provider's data as outdated. The rows are not touched here: they follow when the
// listener set in the constructor runs rebuild. The provider and customer id must match those
// listened to there, or the section would not notice.
void SavedAssetsSection::reload()
{
    if (m_kind == SavedAssetKind::driver) {
        m_account.invalidate(customerDriversProvider(m_customerId));
    } else if (m_kind == SavedAssetKind::trailer) {
        m_account.invalidate(customerTrailersProvider(m_customerId));
    } else {
        m_account.invalidate(customerTrucksProvider(m_customerId));
    }
}

void SavedAssetsSection::rebuild()
{
    // Cleared before anything is added, since the loading, failure and empty cases below return
    // early and must leave no old rows behind.
    discardLayoutItems(m_body);
    const AppStrings& strings = AppStrings::of(this);
    const bool english = strings.isEnglish();
    const KindTexts& kind = kindTexts(m_kind);
    m_title->setText(strings(kind.title));

    bool loading = false;
    std::exception_ptr failure;
    // Emptied before the read, so rows() gives nothing while a first load runs or after a failure
    // without a value.
    m_rows.clear();
    // Generic because the three providers hold different record types; describe turns each record
    // into the common row. The three states are read independently: if a value is loading and also
    // has rows, m_rows receives them although only the progress bar is drawn.
    const auto take = [&](const auto& value, auto describe) {
        loading = value.isLoading();
        if (value.hasError())
            failure = value.error();
        if (value.hasValue())
            for (const auto& row : value.value())
                m_rows.append(describe(row));
    };
    if (m_kind == SavedAssetKind::driver) {
        take(m_account.read(customerDriversProvider(m_customerId)), [&](const CustomerDriver& d) {
            // The last field, the truck, stays empty for drivers and trailers, which keeps the
            // connections button off their rows.
            return SavedAssetRowData{d.id, d.name, savedDriverSubtitle(d, english), d.isDefault, linkedId(d.driverId), {}};
        });
    } else if (m_kind == SavedAssetKind::trailer) {
        take(m_account.read(customerTrailersProvider(m_customerId)), [&](const CustomerTrailer& t) {
            return SavedAssetRowData{t.id, t.plateNumber, savedTrailerSubtitle(t, english), t.isDefault,
                                     linkedId(t.trailerId), {}};
        });
    } else {
        take(m_account.read(customerTrucksProvider(m_customerId)), [&](const CustomerTruck& t) {
            // Carries the whole record along, since the connections callback needs a CustomerTruck
            // and not just the row's texts.
            return SavedAssetRowData{t.id, t.plateNumber, savedTruckSubtitle(t, english), t.isDefault,
                                     linkedId(t.truckId), t};
        });
    }
    // Shared by the failure and empty notes. The object name tells the two apart, and the colour
    // is set through the palette, so a theme switch has to draw the note again.
    const auto note = [&](const QString& text, const char* name, const QColor& color) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        m_body->addWidget(label);
    };
    const AppTheme& theme = themeOf(this);
    // The order of the three cases matters: loading hides an earlier failure, and a failure is
    // tested before the empty list, or a failed load without rows would read as if nothing were
    // saved.
    if (loading) {
        auto* busy = new QProgressBar(this);
        // An equal minimum and maximum of 0 makes Qt show a busy indicator without a percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedHeight(4);
        m_body->addWidget(busy);
        return;
    }
    if (failure) {
        note(strings(kind.failed), "savedAssetsError", theme.scheme.error);
        return;
    }
    if (m_rows.isEmpty()) {
        note(strings(kind.empty), "savedAssetsEmpty", theme.scheme.onSurfaceVariant);
        return;
    }
    // With 7 rows this is 4 while collapsed and 7 when expanded; with 3 rows it is 3 either way.
    // The explicit type is needed because the constant is an int and size() a qsizetype.
    const qsizetype shown = m_expanded ? m_rows.size() : std::min<qsizetype>(m_rows.size(), kCollapsedRows);
    for (qsizetype i = 0; i < shown; ++i)
        m_body->addWidget(rowWidget(m_rows[i]));
    // Exactly 4 rows need no toggle, as none are hidden.
    if (m_rows.size() > kCollapsedRows) {
        auto* toggle = new QToolButton(this);
        toggle->setObjectName(u"savedAssetsMoreLess"_qs);
        toggle->setAutoRaise(true);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setIcon(materialIconOf(m_expanded ? materialIcon::expandLess : materialIcon::expandMore, theme.scheme.primary, 18));
        toggle->setText(m_expanded ? strings(commonTexts::less)
                                   : u"+ "_qs + QString::number(m_rows.size() - kCollapsedRows) + strings(partnersSharedTexts::more));
        // The flag is a member, so the choice outlives the rebuild that replaces this button, and
        // later reloads too. If the list shrinks to 4 rows or fewer the toggle goes away, but the
        // flag keeps its value.
        connect(toggle, &QToolButton::clicked, this, [this] {
            m_expanded = !m_expanded;
            rebuild();
        });
        m_body->addWidget(toggle, 0, Qt::AlignHCenter);
    }
}

// Builds one row: icon, title with its marks, subtitle and buttons. The row data is passed by
// reference and m_rows is refilled on each rebuild, so the handlers connected below capture copies
// of what they need.
QWidget* SavedAssetsSection::rowWidget(const SavedAssetRowData& row)
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& strings = AppStrings::of(this);
    auto* box = new QFrame(this);
    box->setObjectName(u"savedAssetRow"_qs);
    // Ties the widget to its record, as the object name is the same for every row.
    box->setProperty("assetId", row.id);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 2, 0, 2);
    const char16_t glyph = m_kind == SavedAssetKind::driver ? materialIcon::person : m_kind == SavedAssetKind::trailer ? materialIcon::localShipping : materialIcon::localShipping;
    auto* icon = plainTextLabel(box);
    // The colour alone tells a linked record from an external one here; the glyph does not depend
    // on the link.
    icon->setPixmap(materialIconOf(glyph, row.linked ? theme.scheme.primary : theme.scheme.onSurfaceVariant, 20).pixmap(20, 20));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* titleLine = new QHBoxLayout;
    // The three sections share the profile's width: a title cut with an ellipsis gives way to its
    // chip and mark, which then stand at the line's end.
    auto* title = new ElidedLabel(row.title, 1, box);
    title->setObjectName(u"savedAssetTitle"_qs);
    titleLine->addWidget(title, 1);
    if (row.isDefault) {
        auto* chip = plainTextLabel(strings(commonTexts::defaultText), box);
        chip->setObjectName(u"savedAssetDefault"_qs);
        QColor tint = theme.scheme.primary;
        tint.setAlphaF(0.15);
        // Small beside the title, which the three columns leave little room.
        QFont small = chip->font();
        // Taken from QFontInfo, which gives pixels even when the font is set in points. Integer
        // arithmetic rounds down: 20 px gives 17, 14 px gives 11, and 12 px would give 10 but is
        // held at 11.
        small.setPixelSize(std::max(11, QFontInfo(small).pixelSize() * 85 / 100));
        chip->setFont(small);
        chip->setStyleSheet(u"background: %1; color: %2; border-radius: 6px; padding: 0 4px;"_qs.arg(
            cssColor(tint), cssColor(theme.scheme.primary)));
        titleLine->addWidget(chip);
    }
    if (row.linked) {
        auto* mark = plainTextLabel(box);
        mark->setObjectName(u"savedAssetLinked"_qs);
        mark->setPixmap(materialIconOf(materialIcon::verified, theme.scheme.primary, 14).pixmap(14, 14));
        titleLine->addWidget(mark);
    }
    texts->addLayout(titleLine);
    if (!row.subtitle.isEmpty()) {
        // A phone and its source take a second line where one is too short.
        auto* subtitle = new ElidedLabel(row.subtitle, 2, box);
        subtitle->setObjectName(u"savedAssetSubtitle"_qs);
        QPalette palette = subtitle->palette();
        palette.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
        subtitle->setPalette(palette);
        texts->addWidget(subtitle);
    }
    layout->addLayout(texts, 1);
    // Needs a truck, a fleet link and a callback; the constructor's default callback is empty, and
    // calling an empty std::function would throw.
    if (row.truck && row.linked && m_openTruckAssignment) {
        auto* connections = iconToolButton(u"savedAssetConnections"_qs, materialIcon::settings, theme.scheme.primary,
                                           QString(), box);
        // A copy for the handler, which may run long after the row reference has ended.
        const CustomerTruck truck = *row.truck;
        connect(connections, &QToolButton::clicked, this, [this, truck] { m_openTruckAssignment(this, truck); });
        layout->addWidget(connections);
    }
    auto* menuButton = iconToolButton(u"savedAssetMenu"_qs, materialIcon::moreVert, theme.scheme.onSurfaceVariant, QString(), box);
    // The button has no action of its own, so a press opens the menu directly.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    // A row's button as small as its icon leaves the title the room the three columns give it.
    fixToolButtonSize(menuButton, QSize(32, 32));
    // Parented to the button because setMenu doesn't take ownership; the menu is destroyed
    // together with its row.
    auto* menu = new QMenu(menuButton);
    menu->setObjectName(u"savedAssetMenuList"_qs);
    // The default row offers only removal, as setting it again would change nothing.
    if (!row.isDefault) {
        QAction* action = menu->addAction(materialIconOf(materialIcon::starBorder, theme.scheme.onSurface, 18), strings(savedAssetsSectionTexts::setDefault));
        action->setObjectName(u"savedAssetSetDefault"_qs);
        connect(action, &QAction::triggered, this, [this, id = row.id] { setAsDefault(id); });
    }
    QAction* removeAction = menu->addAction(materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 18),
                                            strings(commonTexts::remove));
    removeAction->setObjectName(u"savedAssetRemove"_qs);
    // Copies the whole row, since the question shows its title and the deletion needs its id.
    connect(removeAction, &QAction::triggered, this, [this, row] { remove(row); });
    menuButton->setMenu(menu);
    layout->addWidget(menuButton, 0, Qt::AlignVCenter);
    return box;
}

// Opens the dialog for this kind and customer and, if it reports an addition, has the list read
// again. The dialog does the saving; nothing is written here.
void SavedAssetsSection::add()
{
    QPointer<SavedAssetsSection> self(this);
    startOwnedTask(this, u"savedAssetAdd"_qs, [self, this]() -> QCoro::Task<void> {
        // The account may end (a sign-out) while the dialog is open: the list is read again only
        // while it lives.
        const AsyncGuard::Ticket accountAlive = m_account.lifetimeTicket();
        auto open = openAddSavedAssetDialog(this, m_account, m_kind, m_customerId);
        const bool added = co_await std::move(open);
        // Tested before any member is touched: the section may have been destroyed during the
        // await, which leaves the captured this dangling.
        if (!self)
            co_return;
        // Counted for a cancelled dialog too, so that whoever waits on the number sees the action
        // end.
        ++m_finishedActions;
        if (added && accountAlive)
            reload();
    });
}

// Hands the repository's pending change to applyChange, which counts the action and reloads. No
// question is asked, unlike in remove.
void SavedAssetsSection::setAsDefault(const QString& id)
{
    CarrierAssetsRepository& repository = m_account.read(carrierAssetsRepositoryProvider);
    startOwnedTask(this, u"savedAssetDefault"_qs, [this, &repository, id]() -> QCoro::Task<void> {
        auto change = m_kind == SavedAssetKind::driver    ? repository.setDefaultDriver(m_customerId, id)
                      : m_kind == SavedAssetKind::trailer ? repository.setDefaultTrailer(m_customerId, id)
                                                          : repository.setDefaultTruck(m_customerId, id);
        co_await applyChange(std::move(change));
    });
}

// Asks first and deletes only on a clear yes. The row is taken into the task by value, because a
// rebuild may replace m_rows while the question is open.
void SavedAssetsSection::remove(const SavedAssetRowData& row)
{
    QPointer<SavedAssetsSection> self(this);
    CarrierAssetsRepository& repository = m_account.read(carrierAssetsRepositoryProvider);
    startOwnedTask(this, u"savedAssetRemove"_qs, [self, this, &repository, row]() -> QCoro::Task<void> {
        // The repository is the account's: after the question it is used only while the account
        // lives (a sign-out may end it while the question is open).
        const AsyncGuard::Ticket accountAlive = m_account.lifetimeTicket();
        const AppStrings& strings = AppStrings::of(this);
        const KindTexts& kind = kindTexts(m_kind);
        auto ask = showConfirmDialog(this, strings(kind.removeTitle),
            strings(savedAssetsSectionTexts::removeBefore) + row.title + strings(kind.removeAfter), strings(commonTexts::remove));
        const std::optional<bool> answer = co_await std::move(ask);
        if (!self)
            co_return;
        // A dialog closed without an answer counts as no. A yes given after the account ended also
        // stops here, before the repository reference is used, and the action still counts as
        // finished.
        if (!answer.value_or(false) || !accountAlive) {
            ++m_finishedActions;
            co_return;
        }
        // Deletion goes by the row's id alone, whereas setting a default also needs the customer.
        auto change = m_kind == SavedAssetKind::driver    ? repository.deleteDriver(row.id)
                      : m_kind == SavedAssetKind::trailer ? repository.deleteTrailer(row.id)
                                                          : repository.deleteTruck(row.id);
        co_await applyChange(std::move(change));
    });
}

// The common end of setAsDefault and remove: awaits the change, counts it whether it succeeded or
// not, and reloads only after success.
QCoro::Task<void> SavedAssetsSection::applyChange(QCoro::Task<void> change)
{
    QPointer<SavedAssetsSection> self(this);
    const AsyncGuard::Ticket accountAlive = m_account.lifetimeTicket();
    std::exception_ptr failure;
    try {
        co_await std::move(change);
    } catch (...) {
        // Kept and not rethrown at once, so that the count below is updated for a failed change as
        // well.
        failure = std::current_exception();
    }
    // The change itself doesn't depend on the widget: if the section is gone by now, only the
    // counting and the reload are skipped, and a failure is still passed on.
    if (self) {
        ++m_finishedActions;
        if (!failure && accountAlive)
            reload();
    }
    // A failure goes on to the application's error reporting; the list stays as it is.
    if (failure)
        std::rethrow_exception(failure);
}

void SavedAssetsSection::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    // The rows and the add button are coloured when drawn: a switch of theme draws them again.
    if (event->type() == QEvent::PaletteChange && m_drawnDark != themeOf(this).isDark()) {
        // Stored before the redraw, so a further palette event of the same brightness doesn't
        // start another one.
        m_drawnDark = themeOf(this).isDark();
        // The button lies in the header, which rebuild leaves alone, so its icon is renewed here.
        m_add->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.primary, 20));
        rebuild();
    }
}

} // namespace quorvane
