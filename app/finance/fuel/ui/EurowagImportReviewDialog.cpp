/*
 * Shows a parsed fuel-card package for review and saves it through a callback supplied by the
 * caller. The constructor groups the cost lines by normalized plate, preselects an assignment
 * where it can, checks the totals, builds the widgets once and then calls follow, which sets what
 * is enabled and visible from the state flags. A user's choice updates m_choices, and
 * confirmReview turns those choices into assignments and awaits the callback in runConfirm. A
 * saved invoice closes the dialog, while an exception goes to react, which decides whether the
 * user may edit, retry or only cancel. Control returns to showEurowagImportReviewDialog, which
 * hands back the invoice or nothing.
 */
#include "finance/fuel/ui/EurowagImportReviewDialog.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/PlateNumbers.h"
#include "domain/fleet/FleetRows.h"
#include "finance/fuel/EurowagSave.h"
#include "finance/fuel/ui/EurowagTexts.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace eurowagReviewTexts {
constexpr TextPair title{"Review Eurowag import", "Преглед на импорта от Eurowag"};
constexpr TextPair coverReference{"Cover reference", "Номер на обобщението"};
constexpr TextPair net{"Net", "Без ДДС"};
constexpr TextPair vatNotStated{"VAT not stated", "ДДС не е посочен"};
constexpr TextPair averagePrice{"Average net price / L", "Средна цена без ДДС / л"};
constexpr TextPair noPlate{"No truck plate in source", "Няма регистрационен номер в документа"};
constexpr TextPair assignTo{"Assign costs to", "Отнеси разходите към"};
constexpr TextPair chooseHint{"Choose a truck or shared costs", "Изберете камион или общи разходи"};
// Ends with a space because plateCard appends the plate directly to it.
constexpr TextPair keepSource{"Keep source plate: ", "Запази номера от документа: "};
constexpr TextPair shared{"Company / shared costs", "Фирмени / общи разходи"};
constexpr TextPair reviewNotes{"Review source notes", "Бележки от документите за преглед"};
constexpr TextPair originalDocuments{"Original documents", "Оригинални документи"};
constexpr TextPair importOne{"Import one invoice", "Импортирай една фактура"};
constexpr TextPair reviewDraft{"Review editable draft", "Преглед и редакция на черновата"};
constexpr TextPair oneTransaction{"1 transaction", "1 транзакция"};
// Plural texts begin with a space because eurowagPackageSummary puts them straight after the
// number: 3 gives "3 transactions", while 1 uses the ready phrase above.
constexpr TextPair transactions{" transactions", " транзакции"};
constexpr TextPair oneAttachment{"1 attachment", "1 приложение"};
constexpr TextPair attachments{" attachments", " приложения"};
constexpr TextPair needsReview{"Some source details need review. Exact document totals and original PDFs are retained; verify "
                               "provisional categories, VAT and vehicle allocations before posting.",
    "Някои данни изискват преглед. Точните суми и оригиналните PDF са запазени; проверете предложените категории, ДДС и "
    "разпределението по автомобили преди осчетоводяване."};
// This text and those down to financingEnd are pieces of one notice with an amount between each
// pair. The punctuation lives in the pieces, so a change of order here or in build breaks the
// sentence.
constexpr TextPair financing{"VAT financing: ", "Финансиране на ДДС: "};
constexpr TextPair commission{"; commission expense: ", "; разход за комисионна: "};
constexpr TextPair printedTotal{"; printed financing total: ", "; обща сума по документа за финансиране: "};
constexpr TextPair providerPayable{"; provider payable: ", "; дължимо към доставчика: "};
constexpr TextPair financingEnd{". Financing is kept separate from operating costs. This draft is excluded from analytics until "
                                "reviewed; no payment or settlement is assumed.",
    ". Финансирането се пази отделно от оперативните разходи. Черновата е изключена от анализите до преглед; не се приема "
    "плащане или прихващане."};
// Joined the same way with amounts in between; build adds the closing full stop.
constexpr TextPair statementBalance{"Statement balance: ", "Салдо по извлечението: "};
constexpr TextPair amountPayable{". Amount payable: ", ". Сума за плащане: "};
constexpr TextPair settlement{". Provider settlement / offset: ", ". Уреждане / прихващане: "};
constexpr TextPair noVat{"Some original documents do not state VAT. No VAT has been inferred for those charges.",
    "В някои оригинални документи не е посочен ДДС. За тези разходи не е изчисляван предполагаем ДДС."};
constexpr TextPair mismatch{"The transaction totals do not match the package. Correct the original files before importing.",
    "Сборовете на транзакциите не съвпадат с пакета. Коригирайте оригиналните файлове преди импорт."};
constexpr TextPair assignAll{"Assign every source truck before importing. Unknown or ambiguous trucks need your selection.",
    "Отнесете разходите за всеки камион преди импорт. За непознати или двусмислени номера е нужен вашият избор."};
constexpr TextPair duplicate{"This cover or one of its source documents is already imported. Open the existing invoice instead "
                             "of importing it again.",
    "Този общ документ или някой от включените в него документи вече е импортиран. Отворете съществуващата фактура вместо "
    "да импортирате повторно."};

constexpr TextPair adBlue{"Ad Blue", "Добавка AdBlue"};
constexpr TextPair toll{"Road taxes", "Пътни такси"};
constexpr TextPair fuelInvoice{"Fuel invoice", "Фактура за гориво"};
constexpr TextPair tollInvoice{"Toll document", "Документ за пътни такси"};
constexpr TextPair tollStatement{"Toll statement", "Извлечение за пътни такси"};
constexpr TextPair feeInvoice{"Fees invoice", "Фактура за такси"};
constexpr TextPair paymentRequest{"Request for payment", "Искане за плащане"};
constexpr TextPair vatFinancing{"VAT financing", "Финансиране на ДДС"};
} // namespace eurowagReviewTexts

namespace {

namespace reviewWords = eurowagReviewTexts;

// The order of the sections within a plate card. A category absent from this list would still
// count in the card's totals but its lines would get no section, so a new enumerator has to be
// added here too.
constexpr EurowagImportCategory kCategories[] = {EurowagImportCategory::fuel, EurowagImportCategory::adBlue,
    EurowagImportCategory::toll, EurowagImportCategory::other};

// Picks the section title; the shared texts serve fuel and other, the texts above serve the rest.
TextPair categoryLabel(EurowagImportCategory category)
{
    switch (category) {
    case EurowagImportCategory::fuel:
        return commonTexts::fuel;
    case EurowagImportCategory::adBlue:
        return reviewWords::adBlue;
    case EurowagImportCategory::toll:
        return reviewWords::toll;
    case EurowagImportCategory::other:
        return commonTexts::other;
    }
    // Reached only by a value outside the enumerators. With no default label in the switch, a
    // compiler can still warn when a new enumerator is not handled.
    return commonTexts::other;
}

// Names a source document in the list of original documents. A value outside the enumerators falls
// through to the fuel invoice label.
TextPair documentTypeLabel(EurowagDocumentType type)
{
    switch (type) {
    case EurowagDocumentType::fuelInvoice:
        return reviewWords::fuelInvoice;
    case EurowagDocumentType::tollInvoice:
        return reviewWords::tollInvoice;
    case EurowagDocumentType::tollStatement:
        return reviewWords::tollStatement;
    case EurowagDocumentType::feeInvoice:
        return reviewWords::feeInvoice;
    case EurowagDocumentType::paymentRequest:
        return reviewWords::paymentRequest;
    case EurowagDocumentType::vatFinancing:
        return reviewWords::vatFinancing;
    }
    return reviewWords::fuelInvoice;
}

// Summed per line as amounts, as the figures are shown; the reconciliation works on cents.
struct Figures {
    double net = 0;
    double vat = 0;
    double gross = 0;
    double litres = 0;
    // Starts true and is combined with "and", so one line without a known VAT makes the whole
    // group show "VAT not stated" in place of a sum that would be only partial.
    bool vatKnown = true;

    void add(const EurowagCostLine& line)
    {
        const double lineNet = static_cast<double>(line.netCents) / 100.0;
        const double lineVat = static_cast<double>(line.vatCents) / 100.0;
        net += lineNet;
        vat += lineVat;
        gross += lineNet + lineVat;
        // Quantities are added whatever their unit, and a missing one counts as zero. The sum
        // therefore means litres only for fuel and AdBlue, which is why sectionSubtitles shows it
        // for those two alone.
        litres += line.quantity.value_or(0.0);
        vatKnown = vatKnown && line.vatKnown;
    }
    static Figures of(const QList<EurowagCostLine>& lines)
    {
        Figures figures;
        for (const EurowagCostLine& line : lines)
            figures.add(line);
        return figures;
    }
};

// Turns figures and dates into text in the draft's currency and the dialog's language. It holds
// both by value, so fold sections can capture a copy and use it long after the draft or the local
// formatter is gone.
class Formatter {
public:
    Formatter(const EurowagImportDraft& draft, Language language) : m_currency(draft.currency), m_language(language) {}

    QString amount(double euros) const { return m_currency + u' ' + formatMoney(euros); }
    // Cents become an amount only here, at the point of display: 12345 is passed on as 123.45.
    QString cents(qint64 cents) const { return amount(static_cast<double>(cents) / 100.0); }
    QString figure(const TextPair& label, const QString& value) const { return label.pick(m_language) + u": "_s + value; }
    // "Net: EUR 1.00 · VAT: EUR 0.20 · Total: EUR 1.20", "VAT not stated" in place of the VAT.
    QString figures(const Figures& f) const
    {
        const QString vatText = f.vatKnown ? figure(commonTexts::vat, amount(f.vat)) : reviewWords::vatNotStated.pick(m_language);
        return QStringList{figure(reviewWords::net, amount(f.net)), vatText, figure(commonTexts::total, amount(f.gross))}.join(u" · "_s);
    }
    // The average is the net sum over the litre sum, so it is weighted by quantity: 100 L for
    // 150.00 and 300 L for 390.00 give 540 / 400 = 1.350, not the mean of 1.50 and 1.30.
    QString litresLine(const Figures& f) const
    {
        // Divides by the litres, so the caller must make sure they are above zero;
        // sectionSubtitles does.
        return figure(commonTexts::litres, formatFixed(f.litres, 2)) + u" · "_s
            + figure(reviewWords::averagePrice, m_currency + u' ' + formatFixed(f.net / f.litres, 3));
    }
    QString date(const QDate& day) const
    {
        // An invalid date becomes empty text, which lineRow then leaves out together with its
        // separator.
        if (!day.isValid())
            return {};
        // The locale is fixed by the dialog's language and not by the system, so month names match
        // the rest of the text. Any language but English gets the Bulgarian form with the day
        // first.
        if (m_language == Language::english)
            return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, u"MMM d, yyyy"_s);
        return QLocale(QLocale::Bulgarian, QLocale::Bulgaria).toString(day, u"d MMM yyyy"_s);
    }
    const QString& currency() const { return m_currency; }
    Language language() const { return m_language; }

private:
    QString m_currency;
    Language m_language;
};

// The muted colour is taken from the theme of the parent, so the parent must be given even though
// a layout would reparent the label later.
QLabel* textLine(const QString& text, QWidget* parent, bool muted = false)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    if (muted)
        label->setStyleSheet(u"color: %1;"_s.arg(cssColor(themeOf(parent).scheme.onSurfaceVariant)));
    return label;
}

// A header that folds its body in and out; the body is built the first time it opens, so that a
// package of thousands of lines shows at once.
class FoldSection : public QWidget {
public:
    // The callback receives the body as parent for its widgets and the column to add them to. It
    // may run long after the constructor returns, so it must capture what it needs by value.
    FoldSection(const QString& objectName, const QString& title, const QStringList& subtitles,
        std::function<void(QWidget* body, QVBoxLayout* column)> fill, QWidget* parent)
        : QWidget(parent), m_fill(std::move(fill))
    {
        setObjectName(objectName);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 2, 0, 2);
        column->setSpacing(2);
        m_header = new QToolButton(this);
        m_header->setObjectName(objectName + u"-header"_s);
        m_header->setText(title);
        m_header->setCheckable(true);
        m_header->setArrowType(Qt::RightArrow);
        m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_header->setAutoRaise(true);
        column->addWidget(m_header);
        for (const QString& subtitle : subtitles) {
            QLabel* line = textLine(subtitle, this, true);
            line->setContentsMargins(24, 0, 0, 0);
            column->addWidget(line);
        }
        m_body = new QWidget(this);
        m_bodyColumn = new QVBoxLayout(m_body);
        m_bodyColumn->setContentsMargins(24, 0, 0, 0);
        // Hidden before it is ever shown, which matches the unchecked header and its right arrow.
        m_body->hide();
        column->addWidget(m_body);
        // A click changes the checked state first and arrives here through toggled, so the click
        // and a call of setExpanded from code share one path.
        connect(m_header, &QToolButton::toggled, this, [this](bool open) { setExpanded(open); });
    }

    // Builds the body now, still folded: for groups whose own headers are few and named.
    void fill()
    {
        // An empty callback means the body was built already, or that there was nothing to build;
        // opening the section again must not add the rows twice.
        if (!m_fill)
            return;
        // The callback is taken out before it runs, so a nested call finds nothing to do, and the
        // data it captured is released when this function ends. The member is cleared explicitly
        // because a moved-from std::function has no guaranteed state.
        auto fill = std::move(m_fill);
        m_fill = nullptr;
        fill(m_body, m_bodyColumn);
    }
    void setExpanded(bool open)
    {
        // The body is filled before it is made visible, so it appears with its content.
        if (open)
            fill();
        m_header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        // When code opens the section, setChecked emits toggled and enters this function once
        // more; by then the header agrees with the argument, so the recursion ends there.
        if (m_header->isChecked() != open)
            m_header->setChecked(open);
        m_body->setVisible(open);
    }
    // Reads real visibility, so the answer is false as long as an enclosing section is folded or
    // the dialog is not on screen, even if the header is checked.
    bool isExpanded() const { return m_body->isVisible(); }

private:
    QToolButton* m_header;
    QWidget* m_body;
    QVBoxLayout* m_bodyColumn;
    std::function<void(QWidget*, QVBoxLayout*)> m_fill;
};

// Gives a fold header its figures, so the sums can be read without opening it and building its
// rows.
QStringList sectionSubtitles(const Formatter& format, EurowagImportCategory category, const Figures& figures)
{
    QStringList lines{format.figures(figures)};
    // The test for litres above zero also guards the division in litresLine, for instance when no
    // line of the group states a quantity.
    if ((category == EurowagImportCategory::fuel || category == EurowagImportCategory::adBlue) && figures.litres > 0)
        lines.append(format.litresLine(figures));
    return lines;
}

// Builds one transaction: description, origin, quantity with price when known, and its figures. It
// runs only when a country group is opened, since a package can hold thousands of lines.
QWidget* lineRow(const Formatter& format, const EurowagCostLine& line, QWidget* parent)
{
    auto* row = new QFrame(parent);
    row->setObjectName(u"eurowag-line"_s);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    column->addWidget(textLine(line.description, row));
    QStringList where;
    const QString day = line.date ? format.date(line.date->date()) : QString();
    // Empty parts are dropped before joining, so a line without a country does not end in a
    // dangling separator.
    for (const QString& part : {line.documentNumber, day, line.country})
        if (!part.isEmpty())
            where.append(part);
    column->addWidget(textLine(where.join(u" · "_s), row, true));
    // Both values are needed for a "quantity × price" text; with either one missing the row is
    // left out and the line shows only its sums.
    if (line.quantity && line.unitPrice) {
        // Only the exact word "litres" is shortened to L. Any other unit is shown as it stands,
        // and a missing one as nothing.
        const QString unit = line.unit == u"litres"_s ? u"L"_s : line.unit.value_or(QString());
        column->addWidget(textLine(formatFixed(*line.quantity, 2) + u' ' + unit + u" × "_s + format.currency() + u' '
                + formatFixed(*line.unitPrice, 3),
            row, true));
    }
    // A single line goes through the same Figures as a group, so "VAT not stated" follows one rule
    // everywhere.
    Figures figures;
    figures.add(line);
    column->addWidget(textLine(format.figures(figures), row));
    return row;
}

QWidget* figuresRow(const Formatter& format, const Figures& figures, const QString& name, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(textLine(format.figure(reviewWords::net, format.amount(figures.net)), row));
    const QString vatText = figures.vatKnown ? format.figure(commonTexts::vat, format.amount(figures.vat))
                                             : reviewWords::vatNotStated.pick(format.language());
    line->addWidget(textLine(vatText, row));
    QLabel* total = textLine(format.figure(commonTexts::total, format.amount(figures.gross)), row);
    QFont semi = total->font();
    semi.setWeight(QFont::DemiBold);
    total->setFont(semi);
    line->addWidget(total);
    line->addStretch(1);
    return row;
}

} // namespace

// Decides whether the import may be confirmed at all. It sums integer cents, so the comparison is
// exact and needs no tolerance.
bool reviewTotalsReconcile(const EurowagImportDraft& draft)
{
    // A draft without lines never reconciles, even with zero totals, so an empty package cannot be
    // imported.
    if (draft.costLines.isEmpty())
        return false;
    qint64 net = 0;
    qint64 vat = 0;
    qint64 gross = 0;
    for (const EurowagCostLine& line : draft.costLines) {
        net += line.netCents;
        vat += line.vatCents;
        gross += line.netCents + line.vatCents;
    }
    // Net and VAT are compared separately, so errors that cancel out in the gross are still found.
    // Lines of 10000 and 2000 cents against a draft of 10100 and 1900 share the gross 12000 but
    // fail here.
    return net == draft.netCents && vat == draft.vatCents && gross == draft.netCents + draft.vatCents && gross == net + vat;
}

QString eurowagPackageSummary(const EurowagImportDraft& draft, Language language)
{
    // The singular has its own full phrase; every other number, zero included, is put before the
    // plural suffix.
    const auto count = [language](qsizetype n, const TextPair& one, const TextPair& many) {
        return n == 1 ? one.pick(language) : QString::number(n) + many.pick(language);
    };
    return QStringList{count(draft.documents.size(), commonTexts::oneDocument, commonTexts::documentsSuffix),
        count(draft.costLines.size(), reviewWords::oneTransaction, reviewWords::transactions),
        count(draft.attachments.size(), reviewWords::oneAttachment, reviewWords::attachments)}
        .join(u" · "_s);
}

// The language comes from the parent, or from the dialog itself when there is none. The draft
// parameter has been moved from by the time the body runs, so everything below must read m_draft.
EurowagImportReviewDialog::EurowagImportReviewDialog(EurowagImportDraft draft, QList<Truck> vehicles,
    EurowagConfirm confirm, QWidget* parent)
    : QDialog(parent), m_draft(std::move(draft)), m_confirm(std::move(confirm)),
      m_language(AppStrings::of(parent ? static_cast<QObject*>(parent) : this).language())
{
    setObjectName(u"eurowagImportReviewDialog"_s);
    setModal(true);
    setWindowTitle(reviewWords::title.pick(m_language));
    // The trucks among the vehicles, by plate.
    for (const Truck& vehicle : vehicles)
        if (isTruck(vehicle))
            m_trucks.append(vehicle);
    std::sort(m_trucks.begin(), m_trucks.end(), [](const Truck& a, const Truck& b) { return a.plateNumber < b.plateNumber; });
    // Plates that normalize to the same text share one group, hence one card and one choice. Lines
    // without a plate gather under the empty key.
    for (const EurowagCostLine& line : m_draft.costLines)
        m_linesByPlate[normalizePlateNumber(line.plate)].append(line);
    // One truck of the plate is chosen for the user; none or several leave the choice to them.
    for (auto it = m_linesByPlate.cbegin(); it != m_linesByPlate.cend(); ++it) {
        // Costs without a plate start as shared, so they do not hold up the import; the user can
        // still move them to a truck.
        if (it.key().isEmpty()) {
            m_choices.insert(it.key(), u"shared"_s);
            continue;
        }
        // The pointers refer to elements of m_trucks, which must not be changed while they are in
        // use.
        QList<const Truck*> matches;
        for (const Truck& truck : m_trucks)
            if (normalizePlateNumber(truck.plateNumber) == it.key())
                matches.append(&truck);
        if (matches.size() == 1)
            m_choices.insert(it.key(), u"truck:"_s + matches.front()->id);
    }
    // The order matters: build reads this result for the mismatch notice, and follow uses the
    // widgets that build creates.
    m_reconciles = reviewTotalsReconcile(m_draft);
    build();
    follow();
}

// An undecided plate is one with no entry in m_choices, not one with an empty entry. Nothing may
// therefore insert a blank value as a placeholder, or the plate would count as assigned.
bool EurowagImportReviewDialog::allSourcePlatesAssigned() const
{
    return std::all_of(m_linesByPlate.keyBegin(), m_linesByPlate.keyEnd(),
        [this](const QString& key) { return m_choices.contains(key); });
}

// Runs once. Later changes of state go through follow, so a widget whose look depends on that
// state is kept in a member.
void EurowagImportReviewDialog::build()
{
    const Formatter format(m_draft, m_language);
    const AppTheme& theme = themeOf(parentWidget() ? parentWidget() : this);
    auto* outer = new QVBoxLayout(this);
    QLabel* heading = plainTextLabel(reviewWords::title.pick(m_language), u"eurowagReviewTitle"_s, this);
    setHeadingLook(heading);
    outer->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"eurowagReviewScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->addWidget(textLine(financeSharedTexts::intro.pick(m_language), content));
    column->addWidget(textLine(reviewWords::coverReference.pick(m_language) + u": "_s + m_draft.coverReference, content));
    column->addWidget(textLine(m_draft.supplierName + u" · "_s + format.date(m_draft.issueDate), content));
    column->addWidget(textLine(financeSharedTexts::dueDate.pick(m_language) + u": "_s + format.date(m_draft.dueDate), content));
    column->addWidget(plainTextLabel(eurowagPackageSummary(m_draft, m_language), u"eurowagReviewCounts"_s, content));
    // These figures come from the draft's own totals and not from adding up the lines, so the user
    // sees the amounts that the lines are checked against.
    Figures package;
    package.net = static_cast<double>(m_draft.netCents) / 100.0;
    package.vat = static_cast<double>(m_draft.vatCents) / 100.0;
    package.gross = static_cast<double>(m_draft.grossCents()) / 100.0;
    column->addWidget(figuresRow(format, package, u"eurowagReviewTotals"_s, content));

    // The notices, each only when it holds.
    const auto notice = [&](const QString& name, const QString& text, bool error) {
        // An error takes the theme's error colour; every other notice is muted.
        QLabel* label = textLine(text, content, !error);
        label->setObjectName(name);
        if (error)
            label->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
        column->addWidget(label);
        return label;
    };
    if (m_draft.requiresReview)
        notice(u"eurowagNoticeReview"_s, reviewWords::needsReview.pick(m_language), false);
    // Each document with financing gets its own notice. The principal, commission and printed
    // total are the document's, while the provider payable is that of the whole draft.
    for (const EurowagSourceDocument& document : m_draft.documents)
        if (document.financing)
            notice(u"eurowagNoticeFinancing"_s,
                reviewWords::financing.pick(m_language) + format.cents(document.financing->principalCents)
                    + reviewWords::commission.pick(m_language) + format.cents(document.financing->commissionNetCents)
                    + reviewWords::printedTotal.pick(m_language) + format.cents(document.financing->printedTotalCents)
                    + reviewWords::providerPayable.pick(m_language) + format.cents(m_draft.statementPayableCents())
                    + reviewWords::financingEnd.pick(m_language),
                false);
    // With statements present, the notice stays away only if a settlement is given, it is zero,
    // and balance equals payable. A balance of 1,000.00 with 800.00 payable shows it, and so does
    // a draft with no settlement stated.
    if (!m_draft.statements.isEmpty()
        && (m_draft.providerSettlementCents() != 0 || m_draft.statementBalanceCents() != m_draft.statementPayableCents()
            || !m_draft.hasProviderSettlement()))
        notice(u"eurowagNoticeStatement"_s,
            reviewWords::statementBalance.pick(m_language) + format.cents(m_draft.statementBalanceCents())
                + reviewWords::amountPayable.pick(m_language) + format.cents(m_draft.statementPayableCents())
                + reviewWords::settlement.pick(m_language) + format.cents(m_draft.providerSettlementCents()) + u'.',
            false);
    // One document without established VAT is enough.
    if (std::any_of(m_draft.documents.cbegin(), m_draft.documents.cend(), [](const auto& d) { return !d.vatEstablished; }))
        notice(u"eurowagNoticeVat"_s, reviewWords::noVat.pick(m_language), false);
    // The check was made once in the constructor and no choice in the dialog affects it, so this
    // notice and the disabled confirm button stay until the dialog closes.
    if (!m_reconciles)
        notice(u"eurowagNoticeMismatch"_s, reviewWords::mismatch.pick(m_language), true);
    // Created in every case and kept, because follow shows or hides it as plates get assigned.
    m_assignNotice = notice(u"eurowagNoticeAssign"_s, reviewWords::assignAll.pick(m_language), false);

    for (auto it = m_linesByPlate.cbegin(); it != m_linesByPlate.cend(); ++it)
        column->addWidget(plateCard(it.key(), it.value(), content));

    if (!m_draft.reviewNotes.isEmpty())
        column->addWidget(new FoldSection(u"eurowagReviewNotes"_s, reviewWords::reviewNotes.pick(m_language), {},
            [notes = m_draft.reviewNotes](QWidget* body, QVBoxLayout* inside) {
                for (const QString& note : notes)
                    inside->addWidget(textLine(note, body));
            },
            content));
    column->addWidget(new FoldSection(u"eurowagOriginalDocuments"_s, reviewWords::originalDocuments.pick(m_language), {},
        [draft = m_draft, format](QWidget* body, QVBoxLayout* inside) {
            for (const EurowagSourceDocument& document : draft.documents) {
                inside->addWidget(textLine(QStringList{document.number, documentTypeLabel(document.type).pick(format.language()),
                                               document.country}
                                               .join(u" · "_s),
                    body));
                Figures figures;
                figures.net = static_cast<double>(document.netCents) / 100.0;
                figures.vat = static_cast<double>(document.vatCents) / 100.0;
                figures.gross = figures.net + figures.vat;
                figures.vatKnown = document.vatEstablished;
                inside->addWidget(textLine(format.figures(figures), body, true));
            }
            for (const NamedFileBytes& file : draft.attachments) {
                QLabel* name = textLine(file.name, body);
                name->setTextInteractionFlags(Qt::TextSelectableByMouse);
                inside->addWidget(name);
            }
        },
        content));
    // Sits empty at the end of the content until follow gives it the text of a failed save.
    m_error = textLine(QString(), content);
    m_error->setObjectName(u"eurowagReviewError"_s);
    m_error->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
    column->addWidget(m_error);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The footer is outside the scroll area, so the buttons stay in reach however long the package
    // is.
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_busy = busyBar(u"eurowagReviewSaving"_s, this);
    footer->addWidget(m_busy);
    m_cancel = new QPushButton(commonTexts::cancel.pick(m_language), this);
    m_cancel->setObjectName(u"eurowag-import-cancel"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    footer->addWidget(m_cancel);
    // Only the caption depends on requiresReview; both captions start the same confirmReview.
    m_confirmButton = new QPushButton(
        (m_draft.requiresReview ? reviewWords::reviewDraft : reviewWords::importOne).pick(m_language), this);
    m_confirmButton->setObjectName(u"eurowag-import-confirm"_s);
    m_confirmButton->setIcon(materialIconOf(materialIcon::arrowDownward, theme.scheme.primary, 18));
    // Enter presses this button, unless it is disabled.
    m_confirmButton->setDefault(true);
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { confirmReview(); });
    footer->addWidget(m_confirmButton);
    outer->addLayout(footer);

    if (parentWidget() && parentWidget()->window()) {
        const QSize room = parentWidget()->window()->size();
        // Takes nine tenths of the parent window, with the width held between 640 and 980 and the
        // height at least 480. A window of 1200 by 800 gives 980 by 720, and one of 600 by 500
        // gives 640 by 480.
        resize(std::min(980, std::max(640, room.width() * 9 / 10)), std::max(480, room.height() * 9 / 10));
    } else {
        resize(980, 760);
    }
}

// Builds the card of one plate: the choice of where its costs go, its totals, and its lines folded
// by category and then by country. The key is the normalized plate, the same one that m_choices
// uses.
QWidget* EurowagImportReviewDialog::plateCard(const QString& key, const QList<EurowagCostLine>& lines, QWidget* parent)
{
    const Formatter format(m_draft, m_language);
    auto* card = new QFrame(parent);
    card->setObjectName(u"eurowag-plate-"_s + key);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    QLabel* heading = textLine(key.isEmpty() ? reviewWords::noPlate.pick(m_language) : key, card);
    QFont semi = heading->font();
    semi.setWeight(QFont::DemiBold);
    heading->setFont(semi);
    column->addWidget(heading);

    column->addWidget(textLine(reviewWords::assignTo.pick(m_language), card, true));
    auto* field = new QComboBox(card);
    field->setObjectName(u"eurowag-truck-"_s + key);
    field->setPlaceholderText(reviewWords::chooseHint.pick(m_language));
    // The item data carries the choice as text: "truck:" with the truck's id, "source" or
    // "shared". buildTruckAssignments reads exactly these forms, so both places must change
    // together.
    for (const Truck& truck : m_trucks)
        field->addItem(truck.plateNumber, u"truck:"_s + truck.id);
    // Without a plate in the source there is nothing to keep, so this option is left out.
    if (!key.isEmpty())
        field->addItem(reviewWords::keepSource.pick(m_language) + key, u"source"_s);
    field->addItem(reviewWords::shared.pick(m_language), u"shared"_s);
    // A plate with no choice yet matches no item, and the resulting index of -1 shows the
    // placeholder text.
    field->setCurrentIndex(field->findData(m_choices.value(key)));
    // The signal activated fires only for a user's pick, so setting the index above does not write
    // into m_choices. The key is captured by copy, as the reference ends with this call.
    connect(field, &QComboBox::activated, this, [this, field, key](int index) { choose(key, field->itemData(index).toString()); });
    m_choiceFields.append(field);
    column->addWidget(field);
    column->addWidget(figuresRow(format, Figures::of(lines), u"eurowag-plate-totals-"_s + key, card));

    // The plate as the first line prints it, before normalization; it only goes into the object
    // names of the country groups.
    const QString printed = lines.isEmpty() ? key : lines.front().plate;
    for (const EurowagImportCategory category : kCategories) {
        QList<EurowagCostLine> inCategory;
        for (const EurowagCostLine& line : lines)
            if (line.category == category)
                inCategory.append(line);
        if (inCategory.isEmpty())
            continue;
        // The map sorts by its key, so the country groups come in the same order whatever the
        // order of the lines.
        QMap<QString, QList<EurowagCostLine>> byCountry;
        for (const EurowagCostLine& line : inCategory)
            byCountry[line.country].append(line);
        const QString label = categoryLabel(category).pick(m_language);
        // The country groups are built with the card (a few named headers); their lines when opened.
        auto* section = new FoldSection(u"eurowag-category-"_s + key + u'-' + enumName(category), label,
            sectionSubtitles(format, category, Figures::of(inCategory)),
            [format, category, byCountry, printed, label](QWidget* body, QVBoxLayout* inside) {
                for (auto country = byCountry.cbegin(); country != byCountry.cend(); ++country) {
                    const QString name = u"eurowag-country-"_s + printed + u'-' + enumName(category) + u'-' + country.key();
                    inside->addWidget(new FoldSection(name, label + u" · "_s + country.key(),
                        sectionSubtitles(format, category, Figures::of(country.value())),
                        [format, rows = country.value()](QWidget* groupBody, QVBoxLayout* groupColumn) {
                            for (const EurowagCostLine& line : rows)
                                groupColumn->addWidget(lineRow(format, line, groupBody));
                        },
                        body));
                }
            },
            card);
        // Runs the outer callback at once, which creates the country headers and leaves the
        // section folded. The country groups are not filled here, so their rows still wait for the
        // first opening.
        section->fill();
        column->addWidget(section);
    }
    return card;
}

void EurowagImportReviewDialog::choose(const QString& key, const QString& value)
{
    // After a save has been tried the choices are frozen, so a retry sends the same assignments as
    // before. Only a cancelled draft review lifts this, in react.
    if (m_saving || m_blocked || m_saveAttempted)
        return;
    m_choices.insert(key, value);
    m_errorText.reset();
    follow();
}

// Turns the text choices into assignments under the same plate keys. It is called once all plates
// have a choice, so the result covers each source plate.
EurowagAssignments EurowagImportReviewDialog::buildTruckAssignments() const
{
    EurowagAssignments assignments;
    for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it) {
        EurowagTruckAssignment assignment;
        if (it.value() == u"shared"_s) {
            assignment.shared = true;
        } else if (it.value() == u"source"_s) {
            // Keeps the plate from the document in its normalized form and sets no vehicle
            // identity.
            assignment.plate = it.key();
        } else if (it.value().startsWith(u"truck:"_s)) {
            // Drops the six characters of "truck:", so "truck:ab12" looks up the id "ab12".
            const QString id = it.value().mid(6);
            for (const Truck& truck : m_trucks)
                if (truck.id == id) {
                    // The plate is the one from the fleet record, which can be written differently
                    // from the one in the document.
                    assignment.plate = truck.plateNumber;
                    assignment.vehicleIdentityId = truck.vehicleIdentityId;
                }
        }
        assignments.insert(it.key(), assignment);
    }
    return assignments;
}

void EurowagImportReviewDialog::confirmReview()
{
    // Repeats the conditions of the button, so that a call arriving in another way cannot start a
    // second save or an unassigned one.
    if (m_saving || m_blocked || !allSourcePlatesAssigned() || !m_reconciles)
        return;
    // The flags are set and shown before the task starts, so the controls are already locked when
    // the callback runs.
    m_saving = true;
    m_saveAttempted = true;
    m_errorText.reset();
    follow();
    // The assignments are computed now and captured, so the task works on the choices as they were
    // at the click.
    startOwnedTask(this, u"eurowagImportConfirm"_s,
        [self = QPointer<EurowagImportReviewDialog>(this), confirm = m_confirm, assignments = buildTruckAssignments()] {
            return runConfirm(self, confirm, assignments);
        });
}

// Arguments are taken by value because the coroutine outlives the call that started it, and the
// dialog is held by a QPointer because it may be destroyed during the wait.
QCoro::Task<void> EurowagImportReviewDialog::runConfirm(QPointer<EurowagImportReviewDialog> self, EurowagConfirm confirm,
    EurowagAssignments assignments)
{
    std::optional<Invoice> saved;
    std::exception_ptr failure;
    try {
        auto saving = confirm(std::move(assignments));
        saved = co_await std::move(saving);
    } catch (...) {
        // The exception is kept and handled after the check of self, since react touches the
        // dialog's members.
        failure = std::current_exception();
    }
    // With the dialog gone there is nobody to tell; the result or the failure is dropped here.
    if (!self)
        co_return;
    self->m_saving = false;
    if (saved) {
        // Stored before accept, because accept ends the wait in showEurowagImportReviewDialog,
        // which then reads the invoice from the dialog.
        self->m_saved = std::move(saved);
        self->follow();
        self->accept();
        co_return;
    }
    self->react(failure);
}

// Rethrows the failure to sort it by type. The named types come before std::exception, which would
// otherwise catch those derived from it and show only the general text.
void EurowagImportReviewDialog::react(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EurowagDraftReviewCancelled&) {
        // Backing out of the draft review is no error: the choices open again and no message
        // appears.
        m_saveAttempted = false;
    } catch (const EurowagDuplicateImport&) {
        // Blocking is final for this dialog: neither choices nor confirm come back, and the user
        // can only cancel. The failures that do not block leave confirm enabled for another try.
        m_blocked = true;
        m_errorText = reviewWords::duplicate.pick(m_language);
    } catch (const EurowagSettlementUnchecked&) {
        m_errorText = eurowagTexts::failed.pick(m_language);
    } catch (const EurowagAttachmentsIncomplete&) {
        m_errorText = eurowagTexts::incomplete.pick(m_language);
    } catch (const EurowagAccountChanged&) {
        m_blocked = true;
        m_errorText = eurowagTexts::accountChanged.pick(m_language);
    } catch (const std::exception& error) {
        // The type and text of an unexpected error go to the log, while the user sees the general
        // message.
        qWarning().noquote() << u"Eurowag save failed: %1: %2"_s.arg(QString::fromLatin1(typeid(error).name()),
            QString::fromUtf8(error.what()));
        m_errorText = eurowagTexts::failed.pick(m_language);
    } catch (...) {
        qWarning().noquote() << u"Eurowag save failed."_s;
        m_errorText = eurowagTexts::failed.pick(m_language);
    }
    follow();
}

// The one place that maps the state flags to the widgets, so each change of a flag, choice or
// error text must be followed by a call to it.
void EurowagImportReviewDialog::follow()
{
    // A past attempt locks the choices but not the confirm button below, which is what allows a
    // retry with unchanged assignments.
    const bool editable = !m_saving && !m_blocked && !m_saveAttempted;
    for (QComboBox* field : m_choiceFields)
        field->setEnabled(editable);
    m_assignNotice->setVisible(!allSourcePlatesAssigned());
    m_confirmButton->setEnabled(!m_saving && !m_blocked && allSourcePlatesAssigned() && m_reconciles);
    m_cancel->setEnabled(!m_saving);
    m_busy->setVisible(m_saving);
    m_error->setText(m_errorText.value_or(QString()));
    m_error->setVisible(m_errorText.has_value());
}

void EurowagImportReviewDialog::reject()
{
    // Escape and the cancel button both end up here. During a save the dialog must stay, since it
    // has to receive the invoice or show the failure.
    if (m_saving)
        return;
    QDialog::reject();
}

void EurowagImportReviewDialog::closeEvent(QCloseEvent* event)
{
    if (m_saving) {
        // Closing through the window frame is refused during a save for the same reason.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Resolves to the saved invoice, or to nothing when there is no parent, the user cancels or the
// dialog is destroyed first. The parent pointer is used only before the wait, as it may not
// outlive it.
QCoro::Task<std::optional<Invoice>> showEurowagImportReviewDialog(QWidget* over, EurowagImportDraft draft,
    QList<Truck> vehicles, EurowagConfirm confirm)
{
    if (!over)
        co_return std::nullopt;
    // Held by a QPointer because the dialog deletes itself on close, and its parent may delete it
    // earlier.
    QPointer<EurowagImportReviewDialog> dialog =
        new EurowagImportReviewDialog(std::move(draft), std::move(vehicles), std::move(confirm), over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await waiting;
    // The pointer is tested after the wait, before the invoice is read.
    if (code != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    // Copies the invoice out while the dialog still exists.
    Invoice saved = dialog->savedInvoice();
    co_return saved;
}

} // namespace quorvane
