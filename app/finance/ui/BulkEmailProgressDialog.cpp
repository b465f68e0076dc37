#include "finance/ui/BulkEmailProgressDialog.h"

#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FontSizes.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "finance/documents/DocumentEmail.h"
#include "finance/ui/BulkEmailDialogsParts.h"
#include "finance/ui/DocumentEmailDialog.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using bulkEmailDialogsParts::bulkTitleLabel;

} // namespace

BulkEmailProgressDialog::BulkEmailProgressDialog(Language language, QWidget* parent) : QDialog(parent), m_language(language)
{
    setObjectName(u"bulkEmailProgressDialog"_qs);
    setModal(true);
    setWindowTitle(TextPair{"Bulk document email", "Масово изпращане на документи по имейл"}.pick(language));
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bulkTitleLabel(windowTitle(), u"bulkEmailProgressTitle"_qs, this));
    auto* phaseRow = new QHBoxLayout;
    QProgressBar* spinner = busyBar(u"bulkEmailProgressSpinner"_qs, this);
    phaseRow->addWidget(spinner);
    m_phase = bulkTitleLabel(QString(), u"bulkEmailProgressPhase"_qs, this);
    phaseRow->addWidget(m_phase, 1);
    layout->addLayout(phaseRow);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"bulkEmailProgressBar"_qs);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    m_message = emailPlainLabel(QString(), u"bulkEmailProgressMessage"_qs, this);
    layout->addWidget(m_message);
    m_current = emailPlainLabel(QString(), u"bulkEmailProgressCurrent"_qs, this);
    layout->addWidget(m_current);
    m_counts = emailPlainLabel(QString(), u"bulkEmailProgressCounts"_qs, this);
    QFont small = m_counts->font();
    small = scaledBy(small, 0.9);
    m_counts->setFont(small);
    layout->addWidget(m_counts);
    // Stop ends the run before its next mail; one under way still goes.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_stopButton = new QPushButton(TextPair{"Stop", "Спри"}.pick(language), this);
    m_stopButton->setObjectName(u"bulkEmailStop"_qs);
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        m_stop = true;
        m_stopButton->setEnabled(false);
    });
    buttons->addWidget(m_stopButton);
    layout->addLayout(buttons);
    setProgress({});
}

void BulkEmailProgressDialog::setProgress(const BulkEmailProgress& progress)
{
    m_phase->setText(progress.phase);
    if (progress.total <= 0) {
        m_bar->setRange(0, 0);
    } else {
        m_bar->setRange(0, progress.total);
        m_bar->setValue(std::clamp(progress.processed, 0, progress.total));
    }
    m_message->setText(progress.message);
    m_current->setVisible(progress.currentDocument.has_value());
    m_current->setText(TextPair{"Current document: ", "Текущ документ: "}.pick(m_language) + progress.currentDocument.value_or(QString()));
    m_counts->setText(bulkEmailCountsLine(progress, m_language));
}

} // namespace quorvane
