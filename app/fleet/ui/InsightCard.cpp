/*
 * Builds the dashboards' card and the pieces that go into it: value pills, a read-only table, an
 * empty message and a comment editor. The coloured widgets derive their style sheets from the
 * theme found for them, once while being constructed and again on palette or language changes. The
 * card also moves its summary between two lines as its width changes. Texts and table rows come in
 * through the constructors, while body, summary and action are finished widgets that the card puts
 * into its layouts.
 */
#include "fleet/ui/InsightCard.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

namespace {
constexpr TextPair kCommentHint{"Enter comments, terms, or conditions...", "Въведете коментари, условия или клаузи..."};
constexpr int kHeadingRow = 50;
constexpr int kDataRow = 46;
constexpr int kToolbar = 48;

// Theme colours are taken again whenever the palette changes (a card may be built before it is
// placed in a window); a style sheet set anew changes the palette too, so only what differs is set.
} // namespace

InsightCard::InsightCard(Parts parts, QWidget* parent) : QFrame(parent), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("insightCard"));
    const int spacing = m_parts.compact ? 12 : 20;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(spacing, spacing, spacing, spacing);
    layout->setSpacing(m_parts.compact ? 6 : 10);
    m_header = new QHBoxLayout;
    auto* title = plainTextLabel(m_parts.title, this);
    title->setObjectName(QStringLiteral("insightCardTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_header->addWidget(title, 1);
    // The action gets the card as its parent when the header joins the main layout below.
    if (m_parts.action)
        m_header->addWidget(m_parts.action);
    layout->addLayout(m_header);
    // This line exists even when it is empty, so that placeSummary can move the summary here at
    // any time. The leading stretch pushes the summary to the right.
    m_summaryLine = new QHBoxLayout;
    m_summaryLine->addStretch(1);
    layout->addLayout(m_summaryLine);
    if (!m_parts.subtitle.isEmpty()) {
        auto* subtitle = plainTextLabel(m_parts.subtitle, this);
        subtitle->setObjectName(QStringLiteral("insightCardSubtitle"));
        layout->addWidget(subtitle);
    }
    if (m_parts.body) {
        // A Maximum vertical policy stops the body from growing past its size hint; the stretch
        // added below it takes the spare height instead. With fillHeight the body gets the stretch
        // factor and there is no trailing stretch.
        if (!m_parts.fillHeight)
            m_parts.body->setSizePolicy(m_parts.body->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        layout->addWidget(m_parts.body, m_parts.fillHeight ? 1 : 0);
    }
    if (!m_parts.fillHeight)
        layout->addStretch(1);
    // Places the summary for the width the card has now; resizeEvent moves it if the real width
    // falls on the other side of the limit.
    placeSummary();
    applyColors();
}

void InsightCard::applyColors()
{
    const ColorScheme& scheme = themeOf(this).scheme;
    // Style sheets write the namespace separator as two hyphens. Naming the class keeps the border
    // off the frames and labels inside the card, which a bare QFrame rule would also match.
    setStyleSheetIfChanged(this, QStringLiteral("quorvane--InsightCard { border: 1px solid %1; border-radius: 12px; } "
                                 "QLabel#insightCardSubtitle { font-size: 12px; color: %2; }")
                      .arg(cssColor(scheme.outlineVariant), cssColor(scheme.onSurfaceVariant)));
}

void InsightCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // A scope's theme reaches a card placed in it with the language refresh.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        applyColors();
}

// Puts the summary on the line that suits the current width and records the choice in m_narrow,
// which resizeEvent compares against. A card that is not compact keeps it in the header at any
// width.
void InsightCard::placeSummary()
{
    if (!m_parts.summary)
        return;
    m_narrow = m_parts.compact && width() < narrowBelow;
    // Taken out of both lines, since removing a widget from a layout that does not hold it does
    // nothing; this way the previous place need not be known.
    m_header->removeWidget(m_parts.summary);
    m_summaryLine->removeWidget(m_parts.summary);
    if (m_narrow)
        m_summaryLine->addWidget(m_parts.summary);
    else
        m_header->addWidget(m_parts.summary);
}

void InsightCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Moves the summary when the side of the limit changes: a compact card going from 720 to 680
    // px moves it down, while going from 680 to 650 px changes nothing.
    if (m_parts.summary && (m_parts.compact && event->size().width() < narrowBelow) != m_narrow)
        placeSummary();
}

ValuePill::ValuePill(const QString& label, const QString& value, bool compact, QWidget* parent) : QLabel(parent), m_compact(compact)
{
    setObjectName(QStringLiteral("valuePill"));
    setLabelText(this, RichText::fromHtml(QStringLiteral("%1: <b>%2</b>")).arg(label).arg(value));
    // The height has to be fixed before the colours are applied, because the corner radius is half
    // of it: 12 px for a compact pill of 24, 15 px for one of 30.
    setFixedHeight(m_compact ? 24 : 30);
    applyColors();
}

void ValuePill::applyColors()
{
    QColor tint = themeOf(this).scheme.primary;
    // At 12 % opacity the card behind shows through, so the pill suits whatever surface it lies
    // on.
    tint.setAlphaF(0.12);
    setStyleSheetIfChanged(this, QStringLiteral("quorvane--ValuePill { background: %1; border-radius: %2px; padding: 0 %3px; font-size: %4px; }")
                      .arg(cssColor(tint))
                      .arg(height() / 2)
                      .arg(m_compact ? 8 : 12)
                      .arg(m_compact ? 12 : 14));
}

void ValuePill::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A scope's theme reaches a card placed in it with the language refresh.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        applyColors();
}

// Fills the table once and fixes its height to fit all rows, so it does not scroll vertically by
// itself; a long table makes the card taller.
InsightTable::InsightTable(const QStringList& headers, const QList<QStringList>& rows, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("insightTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(int(rows.size()), int(headers.size()), this);
    m_table->setObjectName(QStringLiteral("insightTableView"));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kDataRow);
    m_table->horizontalHeader()->setFixedHeight(kHeadingRow);
    // At least as wide as the card; wider columns scroll sideways.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyColors();
    for (int row = 0; row < rows.size(); ++row) {
        // A row shorter than the headers leaves its last cells empty, and values beyond the last
        // header are dropped.
        for (int column = 0; column < rows[row].size() && column < headers.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(rows[row][column]));
    }
    // Room for the horizontal scroll bar is reserved whether or not it shows, so its appearance
    // does not cover the last row. Three rows need 50 + 138 = 188 px before the scroll bar and the
    // final 2 px are added.
    m_table->setFixedHeight(kHeadingRow + kDataRow * int(rows.size()) + m_table->horizontalScrollBar()->sizeHint().height() + 2);
    layout->addWidget(m_table);
}

void InsightTable::applyColors()
{
    // The primary colour at 8 % over the surface, mixed here: the header draws no translucency.
    const ColorScheme& scheme = themeOf(this).scheme;
    // Works on one colour channel at a time: primary 100 over surface 250 gives 8 + 230 = 238.
    const auto mix = [](double a, double b) { return int(std::lround(a * 0.08 + b * 0.92)); };
    const QColor tint(mix(scheme.primary.red(), scheme.surface.red()), mix(scheme.primary.green(), scheme.surface.green()),
        mix(scheme.primary.blue(), scheme.surface.blue()));
    setStyleSheetIfChanged(m_table->horizontalHeader(), QStringLiteral("QHeaderView::section { background: %1; color: %2; border: none; "
                                                        "padding-left: 6px; }")
                                             .arg(cssColor(tint), cssColor(scheme.onSurface)));
}

void InsightTable::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // A scope's theme reaches a card placed in it with the language refresh.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        applyColors();
}

// The label wraps and centres its text, so a long message stays within the card's width.
InsightEmptyMessage::InsightEmptyMessage(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("insightEmptyMessage"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setContentsMargins(0, 24, 0, 24);
}

// Builds the toolbar from a small table of buttons, each with an object name, a glyph and the
// formatting it switches. Icons and placeholder are left to retranslate, which runs last because
// it needs the editor and all the buttons to exist.
CommentEditorBody::CommentEditorBody(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("commentEditorBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("commentEditorToolbar"));
    toolbar->setFixedHeight(kToolbar);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(8, 0, 8, 0);
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("commentEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setAcceptRichText(true);
    const struct {
        const char* name;
        char16_t glyph;
        std::function<void(QTextEdit*, bool)> apply;
    } buttons[] = {
        {"commentBold", 0xe238, [](QTextEdit* e, bool on) { e->setFontWeight(on ? QFont::Bold : QFont::Normal); }},
        {"commentItalic", 0xe23f, [](QTextEdit* e, bool on) { e->setFontItalic(on); }},
        {"commentUnderline", 0xe249, [](QTextEdit* e, bool on) { e->setFontUnderline(on); }},
        {"commentBulletList", 0xe241, [](QTextEdit* e, bool on) {
             // Switching on starts a disc list at the cursor's paragraph; switching off takes that
             // one paragraph out of its list and leaves the other items alone. Outside a list,
             // switching off does nothing.
             QTextCursor cursor = e->textCursor();
             if (on)
                 cursor.createList(QTextListFormat::ListDisc);
             else if (QTextList* list = cursor.currentList())
                 list->remove(cursor.block());
         }},
    };
    for (const auto& entry : buttons) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setCheckable(true);
        button->setAutoRaise(true);
        // Kept on the button so that retranslate can draw the icon again in a new theme colour
        // without the local table.
        button->setProperty("glyph", int(entry.glyph));
        // The function is copied into the handler, since the table of buttons ends with the
        // constructor.
        connect(button, &QToolButton::toggled, this, [this, apply = entry.apply](bool on) {
            apply(m_editor, on);
            // The click may have moved the focus to the toolbar; returning it lets the user type
            // on with the new format.
            m_editor->setFocus();
        });
        tools->addWidget(button);
    }
    tools->addStretch(1);
    layout->addWidget(toolbar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    layout->addWidget(m_editor, 1);
    retranslate();
}

// Sets everything that depends on language or theme, so one call serves both kinds of change
// event.
void CommentEditorBody::retranslate()
{
    m_editor->setPlaceholderText(AppStrings::of(this)(kCommentHint));
    const ColorScheme& scheme = themeOf(this).scheme;
    setStyleSheetIfChanged(this, QStringLiteral("quorvane--CommentEditorBody { border: 1px solid %1; border-radius: 8px; }").arg(cssColor(scheme.outline)));
    // Finds every tool button below this widget, so a button added later needs a glyph property
    // too, or its icon is drawn from code 0.
    for (QToolButton* button : findChildren<QToolButton*>())
        button->setIcon(materialIconOf(char16_t(button->property("glyph").toInt()), scheme.onSurface, 20));
}

void CommentEditorBody::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

} // namespace quorvane
