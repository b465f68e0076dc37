/*
 * Draws a truck's maintenance state in two forms: a panel with warning cards or the last service,
 * and a pair of small tiles. Each widget keeps the last model it was given and rebuilds its whole
 * content from it in refresh(), which runs at construction, on a new model and on a language
 * change. The panel also listens to the truck's service records and redraws when they change. Both
 * share the colours and the helper that empties a layout before each rebuild.
 */
#include "fleet/ui/maintenance/MaintenanceStatusPanels.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetDataProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/MaintenanceLabels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace maintenanceStatusTexts {
// Serves as the panel's title and as the caption of the status tile, so a new wording changes
// both.
constexpr TextPair heading{"Maintenance Status", "Статус на поддръжка"};
constexpr TextPair noHistory{"No maintenance history", "Няма история на поддръжката"};
constexpr TextPair attention{"Attention Required", "Изисква се внимание"};
constexpr TextPair good{"Good Condition", "Добро състояние"};
} // namespace maintenanceStatusTexts

namespace statusTexts = maintenanceStatusTexts;

const QColor kAttention(0xF4, 0x43, 0x36);
const QColor kGood(0x4C, 0xAF, 0x50);
const QColor kWarning(0xFF, 0x98, 0x00);

// Empties a layout for a rebuild. Nested layouts are walked because their widgets belong to the
// surrounding widget: deleting only the inner layout would leave the title and the button of the
// heading row behind.
void clearStatusLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deletion waits for the event loop, so a rebuild may start while a signal of one of these
        // widgets, such as a click on Record, is still being handled.
        if (QWidget* old = item->widget())
            old->deleteLater();
        else if (QLayout* inner = item->layout())
            clearStatusLayout(inner);
        // takeAt() gives up ownership of the item. For a widget this frees just the wrapper, for a
        // nested layout the layout itself.
        delete item;
    }
}

// The fill has an alpha of 30 out of 255, about 12 percent, under a border in the colour as given.
// kAttention gives rgba(244, 67, 54, 30).
QString tinted(const QColor& color)
{
    return QStringLiteral("background: rgba(%1, %2, %3, 30); border: 1px solid %4; border-radius: 10px;")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(cssColor(color));
}

} // namespace

MaintenanceStatusPanel::MaintenanceStatusPanel(ProviderContainer& account, QString truckId, QWidget* parent)
    : QFrame(parent), m_account(account), m_truckId(std::move(truckId))
{
    setObjectName(QStringLiteral("maintenanceStatusPanel"));
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    // The request has to match the one refresh() reads, or the panel would listen to one page and
    // show another. m_body is set before this because the callback fills it.
    m_records = m_account.listen(truckMaintenanceRecordsProvider(TruckRecordsRequest{m_truckId, {}, 1}), [this] { refresh(); });
    refresh();
}

// Defined here because the header only forward-declares ProviderSubscription, and the unique_ptr
// needs the complete type to destroy it.
MaintenanceStatusPanel::~MaintenanceStatusPanel() = default;

void MaintenanceStatusPanel::setModel(const TruckViewModel& model)
{
    m_model = model;
    refresh();
}

// Strings and theme are fetched on each run, which is how a language change reaches the new
// widgets.
void MaintenanceStatusPanel::refresh()
{
    clearStatusLayout(m_body);
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(this);
    auto* head = new QHBoxLayout;
    QLabel* title = plainTextLabel(strings(statusTexts::heading), QStringLiteral("maintenanceStatusHeading"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    QPushButton* record = variantButton(QStringLiteral("maintenanceStatusRecord"), u"+ "_qs + strings(fleetSharedTexts::record), "text", this);
    // The button is new after each rebuild, so it is connected again; the old connection ends with
    // the old button.
    connect(record, &QPushButton::clicked, this, &MaintenanceStatusPanel::recordRequested);
    head->addWidget(record);
    m_body->addLayout(head);
    const QString muted = QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant));
    // No model yet and a model without warnings are treated alike: both go on to the last service
    // line.
    if (m_model && !m_model->warnings.isEmpty()) {
        for (const MaintenanceWarning& warning : m_model->warnings) {
            // Two looks only: any status other than alert gets the green card and the "Good
            // Condition" chip.
            const bool alert = warning.status == MaintenanceStatus::alert;
            const QColor color = alert ? kAttention : kGood;
            auto* card = new QFrame(this);
            card->setObjectName(QStringLiteral("maintenanceWarningCard"));
            // The selector confines the style to the card; bare declarations would give the labels
            // inside it the border and fill as well.
            card->setStyleSheet(QStringLiteral("#maintenanceWarningCard { %1 }").arg(tinted(color)));
            auto* column = new QVBoxLayout(card);
            QLabel* name = plainTextLabel(maintenanceWarningTitleLabel(language, warning.title),
                QStringLiteral("maintenanceWarningTitle"), card);
            name->setFont(bold);
            column->addWidget(name);
            QLabel* chip = plainTextLabel(strings(alert ? statusTexts::attention : statusTexts::good),
                QStringLiteral("maintenanceWarningChip"), card);
            chip->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(color)));
            column->addWidget(chip);
            const QString description = translateMaintenanceWarningText(language, warning.description);
            if (!description.isEmpty()) {
                QLabel* line = plainTextLabel(description, QStringLiteral("maintenanceWarningDescription"), card);
                line->setStyleSheet(muted);
                column->addWidget(line);
            }
            m_body->addWidget(card);
        }
        return;
    }
    // No warning: the last service of the truck.
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("lastServiceLine"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* line = new QHBoxLayout(box);
    const AsyncValue<MaintenanceRecordPage> records = m_account.read(truckMaintenanceRecordsProvider(TruckRecordsRequest{m_truckId, {}, 1}));
    const QList<MaintenanceRecord>* list = records.valueOrNull() ? &records.valueOrNull()->records : nullptr;
    // No value and no error means the records are still loading. A failed read and an empty list
    // share the text below, and only the empty list gets the icon. A value that is present is
    // shown first.
    if (!list && !records.hasError()) {
        auto* progress = new QProgressBar(box);
        // An empty range turns the bar into a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(60, 4);
        line->addWidget(progress);
    } else if (!list || list->isEmpty()) {
        if (list) {
            auto* icon = new MaterialIconLabel(materialIcon::schedule, 18, box);
            icon->setColor(theme.scheme.onSurfaceVariant);
            line->addWidget(icon);
        }
        QLabel* none = plainTextLabel(strings(statusTexts::noHistory), QStringLiteral("lastServiceText"), box);
        none->setStyleSheet(muted);
        line->addWidget(none, 1);
    } else {
        // The first record is taken as the last service, so the line relies on the page being
        // sorted newest first.
        const MaintenanceRecord& last = list->first();
        // The month name follows the language of the app, not that of the system.
        const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
        const QString day = locale.toString(sofiaCalendarDay(last.serviceDate), QStringLiteral("dd MMM yyyy"));
        // Fixed notation without decimals rounds 120500.6 to 120501 and keeps large readings out
        // of exponent form.
        const QString km = QString::number(last.odometerAtService, 'f', 0);
        const QString text = language == Language::english ? u"Last serviced: "_qs + day + u" at "_qs + km + u" km"_qs
                                                           : u"Последен сервиз: "_qs + day + u" на "_qs + km + u" км"_qs;
        QLabel* check = plainTextLabel(QStringLiteral("✔"), box);
        check->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(kGood)));
        line->addWidget(check);
        line->addWidget(plainTextLabel(text, QStringLiteral("lastServiceText"), box), 1);
    }
    m_body->addWidget(box);
}

void MaintenanceStatusPanel::changeEvent(QEvent* event)
{
    // m_body is null until the constructor creates it, and refresh() cannot work without it.
    if (event->type() == QEvent::LanguageChange && m_body)
        refresh();
    QFrame::changeEvent(event);
}

MaintenanceSummaryTiles::MaintenanceSummaryTiles(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("maintenanceSummaryTiles"));
    // The row becomes the widget's layout, which refresh() reaches through layout(), so it must
    // exist before the first call.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void MaintenanceSummaryTiles::setModel(const TruckViewModel& model)
{
    m_model = model;
    refresh();
}

void MaintenanceSummaryTiles::refresh()
{
    clearStatusLayout(layout());
    const AppStrings& strings = AppStrings::of(this);
    // Until a model is set the texts come from a default one, so both tiles are there from the
    // start.
    const MaintenanceSummaryTexts texts = maintenanceSummaryTexts(strings.language(), m_model.value_or(TruckViewModel{}));
    const QColor neutral = themeOf(this).scheme.onSurfaceVariant;
    // There is no default case, so a compiler with switch warnings on points here when a tone is
    // added. Neutral leaves the switch for the final return.
    const auto toneColor = [&](MaintenanceSummaryTexts::Tone tone) {
        switch (tone) {
        case MaintenanceSummaryTexts::Tone::attention:
            return kAttention;
        case MaintenanceSummaryTexts::Tone::good:
            return kGood;
        case MaintenanceSummaryTexts::Tone::warning:
            return kWarning;
        case MaintenanceSummaryTexts::Tone::neutral:
            break;
        }
        return neutral;
    };
    // The name is used three times: as the object name, as the style selector and, with "Value"
    // added, as the name of the figure, for example maintenanceStatusTileValue. It must therefore
    // be valid as a style sheet id.
    const auto tile = [&](const char* name, const TextPair& label, const QString& value, const QColor& color) {
        auto* box = new QFrame(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(QString::fromLatin1(name), tinted(color)));
        auto* column = new QVBoxLayout(box);
        QLabel* caption = plainTextLabel(strings(label), box);
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(neutral)));
        column->addWidget(caption);
        QLabel* figure = plainTextLabel(value, QString::fromLatin1(name) + u"Value"_qs, box);
        QFont bold = figure->font();
        bold.setBold(true);
        figure->setFont(bold);
        figure->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(color)));
        column->addWidget(figure);
        layout()->addWidget(box);
    };
    tile("maintenanceStatusTile", statusTexts::heading, texts.status, toneColor(texts.statusTone));
    tile("maintenanceWarningsTile", commonTexts::warnings, texts.warnings, toneColor(texts.warningsTone));
}

void MaintenanceSummaryTiles::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

} // namespace quorvane
