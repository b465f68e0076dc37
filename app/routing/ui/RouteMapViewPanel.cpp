// The route options panel over the map: its status line, the chips of the alternatives, the
// discard and retry line, the legend, and the dialogs its error and restriction lines open.

#include "routing/ui/RouteMapView.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ElidingPushButton.h"
#include "core/ui/LanguageFollowingDialog.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WrappingTextButton.h"
#include "routing/planning/RouteErrorTexts.h"
#include "routing/ui/RouteLegend.h"
#include "routing/ui/RouteMapViewParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// A wrapping plain text of the options panel, in `color` when one is given.
QLabel* panelText(const QString& text, const QString& name, QWidget* parent, QColor color = QColor())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

// A title over a selectable text and Close.
class RouteTextDialog final : public LanguageFollowingDialog {
public:
    RouteTextDialog(std::function<std::pair<QString, QString>(Language)> texts, QWidget* parent)
        : LanguageFollowingDialog(parent), m_texts(std::move(texts))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setMinimumWidth(380);
        auto* column = new QVBoxLayout(this);
        m_heading = new QLabel(this);
        m_heading->setObjectName(u"routeDialogTitle"_s);
        m_heading->setTextFormat(Qt::PlainText);
        m_heading->setWordWrap(true);
        QFont bold = m_heading->font();
        bold.setWeight(QFont::DemiBold);
        m_heading->setFont(bold);
        column->addWidget(m_heading);
        m_text = new QPlainTextEdit(this);
        m_text->setObjectName(u"routeDialogText"_s);
        m_text->setReadOnly(true);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setMaximumHeight(200);
        column->addWidget(m_text);
        auto* buttons = new QDialogButtonBox(this);
        m_close = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
        m_close->setObjectName(u"routeDialogClose"_s);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        column->addWidget(buttons);
        presentTexts();
    }

private:
    void present() override
    {
        const AppStrings& s = AppStrings::of(this);
        const auto [title, content] = m_texts(s.language());
        setWindowTitle(title);
        m_heading->setText(title);
        m_text->setPlainText(content);
        m_close->setText(s(commonTexts::close));
    }

    std::function<std::pair<QString, QString>(Language)> m_texts;
    QLabel* m_heading = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_close = nullptr;
};

// Sets `bar` to `value`, or as near as its range allows until that range first holds it: a new
// line is measured once its layout has run.
void keepScrolled(QScrollBar* bar, int value)
{
    bar->setValue(value);
    if (bar->value() == value)
        return;
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, value, once](int, int maximum) {
        bar->setValue(std::min(value, maximum));
        if (maximum >= value)
            QObject::disconnect(*once);
    });
}

} // namespace

QString RouteMapView::panelKey(bool withChipStates) const
{
    if (!m_inputs.editing)
        return u"none"_s;
    const AppStrings& s = AppStrings::of(this);
    const RouteOptionsPanelModel model = routeOptionsPanelModel(*m_inputs.editing, s.language());
    QStringList parts{QString::number(int(s.language())), themeOf(this).scheme.surface.name(), QString::number(m_inputs.editing->enabled),
        model.errorText, model.errorDetail, model.restrictionLines.join(u'\n'), model.missingProvidersText};
    for (const RouteOptionChip& chip : model.chips)
        parts << u"%1:%2:%3:%4:%5"_s.arg(chip.legIndex).arg(chip.alternativeIndex).arg(chip.label, chip.tooltip).arg(chip.hasViolations)
                + (withChipStates ? u":%1:%2"_s.arg(chip.selected).arg(chip.enabled) : QString());
    for (const RouteLegendEntry& entry : model.legend)
        parts << QString::number(int(entry.kind)) + entry.label;
    parts << QString::number(model.pendingSections) + QString::number(model.showErrorAboveChips) + QString::number(model.showErrorLine)
            + QString::number(model.showSpinner) + model.spinnerText + QString::number(model.showNoAlternatives)
            + QString::number(model.showReset) + QString::number(model.showDiscard) + QString::number(model.showRetry)
            + QString::number(model.actionsEnabled);
    return parts.join(u'\x1f');
}

void RouteMapView::styleChip(QPushButton* button, const RouteOptionChip& chip) const
{
    button->setEnabled(chip.enabled);
    if (button->property("selected").isValid() && button->property("selected").toBool() == chip.selected)
        return;
    button->setProperty("selected", chip.selected);
    button->setStyleSheet(chip.selected
            ? u"QPushButton { background: %1; color: white; border-radius: 14px; padding: 5px 12px; border: none; }"_s.arg(
                  routeMapColors::selected.name())
            : u"QPushButton { border-radius: 14px; padding: 5px 12px; border: 1px solid %1; }"_s.arg(themeOf(this).scheme.outline.name()));
}

void RouteMapView::rebuildPanel()
{
    // The panel's widgets are made again only when what they show changed: new lines alone (a
    // drag, a recalculated leg with the same choices) leave the panel as it is.
    const QString key = panelKey(true);
    if (key == m_panelKey)
        return;
    const QString structure = panelKey(false);
    if (!m_panelKey.isEmpty() && structure == m_panelStructure) {
        // Another choice, or chips locked or freed: the same chips take their new state.
        m_panelKey = key;
        const RouteOptionsPanelModel model = routeOptionsPanelModel(*m_inputs.editing, AppStrings::of(this).language());
        for (const RouteOptionChip& chip : model.chips) {
            if (auto* button = m_panel->findChild<QPushButton*>(u"routeOptionChip-%1-%2"_s.arg(chip.legIndex).arg(chip.alternativeIndex)))
                styleChip(button, chip);
        }
        return;
    }
    m_panelKey = key;
    m_panelStructure = structure;
    // The chips' line keeps where the user scrolled it: a choice at its far end that brings new
    // chips (its leg priced, say) leaves the chosen chip in view.
    int scrolled = 0;
    if (const auto* before = m_panel->findChild<QScrollArea*>(u"routeOptionChipsScroller"_s))
        scrolled = before->horizontalScrollBar()->value();
    clearPanel();
    m_panel->setVisible(m_inputs.editing.has_value());
    if (!m_inputs.editing)
        return;
    const AppTheme& theme = themeOf(this);
    const RouteEditingState& editing = *m_inputs.editing;
    const RouteOptionsPanelModel model = routeOptionsPanelModel(editing, AppStrings::of(this).language());
    QColor surface = theme.scheme.surface;
    surface.setAlphaF(0.94);
    m_panel->setStyleSheet(u"QFrame#routeOptionsPanel { background: %1; border-radius: 14px; }"_s.arg(surface.name(QColor::HexArgb)));
    if (!editing.enabled)
        return;
    if (model.showErrorAboveChips)
        m_panelLayout->addWidget(panelText(model.errorText, u"routeOptionsErrorText"_s, m_panel, theme.scheme.error));
    m_panelLayout->addLayout(panelStatusRow(model));
    if (model.showDiscard || model.showRetry)
        m_panelLayout->addLayout(panelActions(model));
    if (!editing.legs.isEmpty()) {
        m_panelLayout->addSpacing(6);
        auto* legend = new RouteLegend(m_panel);
        legend->setEntries(model.legend);
        m_panelLayout->addWidget(legend);
    }
    // Shown now rather than on the next turn of the event loop, so that the panel is measured with them.
    for (QWidget* w : m_panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->show();
    if (auto* after = m_panel->findChild<QScrollArea*>(u"routeOptionChipsScroller"_s); after && scrolled > 0)
        keepScrolled(after->horizontalScrollBar(), scrolled);
}

void RouteMapView::clearPanel()
{
    // A nested layout is its own item: deleting the item once removes it and its items.
    while (QLayoutItem* item = m_panelLayout->takeAt(0))
        delete item;
    // A chip's own click can bring new inputs: the old widgets leave the panel now and are deleted
    // once that click has returned.
    for (QWidget* w : m_panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
}

// The error line, the spinner, the chips or the word that there are none; the reset at the end.
QLayout* RouteMapView::panelStatusRow(const RouteOptionsPanelModel& model)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    if (model.showErrorLine) {
        // Cut with an ellipsis at the width the row leaves it beside the reset, not at a guess of
        // it made before the row is laid out (which cut the text mid-word, with no ellipsis).
        auto* errorLine = new ElidingPushButton(
            materialIconOf(materialIcon::errorOutline, theme.scheme.error, 18), model.errorText, m_panel);
        errorLine->setObjectName(u"routeOptionsErrorLine"_s);
        errorLine->setFlat(true);
        errorLine->setCursor(Qt::PointingHandCursor);
        errorLine->setStyleSheet(u"text-align: left; color: %1;"_s.arg(theme.scheme.error.name()));
        connect(errorLine, &QPushButton::clicked, this, [this] {
            if (!m_inputs.editing || !m_inputs.editing->errorCode)
                return;
            showTextDialog(u"routeErrorDialog"_s, [editing = *m_inputs.editing](Language language) {
                return std::pair{routeOptionsErrorText(editing, language),
                    routeErrorMessage(AppStrings::forLanguage(language), *editing.errorCode)};
            });
        });
        statusRow->addWidget(errorLine, 1);
    } else if (model.showSpinner) {
        QProgressBar* spinner = busySpinner(u"routeOptionsSpinner"_s, 18, m_panel);
        spinner->setTextVisible(false);
        statusRow->addWidget(spinner);
        statusRow->addWidget(panelText(model.spinnerText, u"routeOptionsLoading"_s, m_panel), 1);
    } else if (!model.chips.isEmpty() || !model.restrictionLines.isEmpty() || !model.missingProvidersText.isEmpty()) {
        statusRow->addLayout(panelChipColumn(model), 1);
    } else if (model.showNoAlternatives) {
        statusRow->addWidget(panelText(s(routeMapTexts::noAlternatives), u"routeOptionsNone"_s, m_panel), 1);
    }
    if (model.showReset) {
        auto* reset = new QToolButton(m_panel);
        reset->setObjectName(u"routeResetShaping"_s);
        reset->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 20));
        reset->setToolTip(s(routeMapTexts::reset));
        reset->setEnabled(model.actionsEnabled);
        connect(reset, &QToolButton::clicked, this, &RouteMapView::resetShapingRequested);
        statusRow->addWidget(reset, 0, Qt::AlignTop);
    }
    return statusRow;
}

// The restrictions of the selected route, the providers that gave none, and a scrolling line of
// one chip per alternative.
QLayout* RouteMapView::panelChipColumn(const RouteOptionsPanelModel& model)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    if (!model.restrictionLines.isEmpty()) {
        // A sentence wider than the panel (in Bulgarian, or a narrow map) takes further lines.
        auto* restrictions = new WrappingTextButton(s(routeMapTexts::restrictions), m_panel);
        restrictions->setIcon(materialIconOf(materialIcon::warning, theme.scheme.error, 18));
        restrictions->setObjectName(u"selected-route-restrictions"_s);
        restrictions->setCursor(Qt::PointingHandCursor);
        restrictions->setStyleSheet(u"text-align: left;"_s);
        connect(restrictions, &QPushButton::clicked, this, [this] {
            if (!m_inputs.editing)
                return;
            showTextDialog(u"routeRestrictionsDialog"_s, [editing = *m_inputs.editing](Language language) {
                return std::pair{routeMapTexts::restrictions.pick(language),
                    routeOptionsPanelModel(editing, language).restrictionLines.join(u'\n')};
            });
        });
        column->addWidget(restrictions);
    }
    if (!model.missingProvidersText.isEmpty())
        column->addWidget(panelText(model.missingProvidersText, u"routeOptionsMissingProviders"_s, m_panel));
    auto* chips = new QWidget(m_panel);
    chips->setObjectName(u"routeOptionChips"_s);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    for (const RouteOptionChip& chip : model.chips) {
        auto* button = new QPushButton(chip.label, chips);
        button->setObjectName(u"routeOptionChip-%1-%2"_s.arg(chip.legIndex).arg(chip.alternativeIndex));
        button->setToolTip(chip.tooltip);
        button->setCursor(Qt::PointingHandCursor);
        if (chip.hasViolations)
            button->setIcon(materialIconOf(materialIcon::warning, theme.scheme.error, 16));
        styleChip(button, chip);
        connect(button, &QPushButton::clicked, this,
            [this, leg = chip.legIndex, alternative = chip.alternativeIndex] { emit alternativeSelected(leg, alternative); });
        chipRow->addWidget(button);
    }
    chipRow->addStretch(1);
    auto* scroller = new QScrollArea(m_panel);
    scroller->setObjectName(u"routeOptionChipsScroller"_s);
    scroller->setWidget(chips);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedHeight(chips->sizeHint().height() + 14);
    scroller->setStyleSheet(u"background: transparent;"_s);
    column->addWidget(scroller);
    return column;
}

// Discard (when asked) and Retry, at the end of their line.
QLayout* RouteMapView::panelActions(const RouteOptionsPanelModel& model)
{
    const AppStrings& s = AppStrings::of(this);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    if (model.showDiscard) {
        auto* discard = new QPushButton(s(routeMapTexts::discard), m_panel);
        discard->setObjectName(u"routeDiscardPendingEdits"_s);
        discard->setFlat(true);
        discard->setEnabled(model.actionsEnabled);
        connect(discard, &QPushButton::clicked, this, &RouteMapView::discardPendingEditsRequested);
        actions->addWidget(discard);
    }
    auto* retry = new QPushButton(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 18), s(commonTexts::retry), m_panel);
    retry->setObjectName(u"routeOptionsRetry"_s);
    retry->setFlat(true);
    retry->setEnabled(model.actionsEnabled);
    connect(retry, &QPushButton::clicked, this, &RouteMapView::retryRequested);
    actions->addWidget(retry);
    return actions;
}

void RouteMapView::showTextDialog(const QString& name, std::function<std::pair<QString, QString>(Language)> texts)
{
    auto* dialog = new RouteTextDialog(std::move(texts), window());
    dialog->setObjectName(name);
    dialog->open();
}

} // namespace quorvane
