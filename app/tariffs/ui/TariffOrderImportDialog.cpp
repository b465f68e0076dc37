#include "tariffs/ui/TariffOrderImportDialog.h"

#include "core/runtime/ProviderContainer.h"
#include "core/ui/TextLabels.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

TariffOrderImportDialog::TariffOrderImportDialog(ProviderContainer& account, AttachmentChooser chooser, QWidget* parent)
    : QDialog(parent), m_account(account), m_chooser(std::move(chooser))
{
}

TariffOrderImportDialog::~TariffOrderImportDialog() = default;

void TariffOrderImportDialog::addPasteArea(QVBoxLayout* layout, const QString& pasteName)
{
    m_intro = plainTextLabel(this);
    m_intro->setWordWrap(true);
    layout->addWidget(m_intro);
    m_paste = new QPlainTextEdit(this);
    m_paste->setObjectName(pasteName);
    m_paste->setMaximumHeight(120);
    layout->addWidget(m_paste);
}

void TariffOrderImportDialog::addCardsArea(QVBoxLayout* layout, const QString& cardsName)
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cards = new QWidget(scroll);
    m_cards->setObjectName(cardsName);
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->addStretch();
    scroll->setWidget(m_cards);
    layout->addWidget(scroll, 1);
}

std::pair<QPushButton*, QPushButton*> TariffOrderImportDialog::addActions(QVBoxLayout* layout, const QString& closeName,
    const QString& saveName)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* close = new QPushButton(this);
    close->setObjectName(closeName);
    actions->addWidget(close);
    auto* save = new QPushButton(this);
    save->setObjectName(saveName);
    save->setDefault(true);
    actions->addWidget(save);
    layout->addLayout(actions);
    return {close, save};
}

void TariffOrderImportDialog::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

void TariffOrderImportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        present();
}

void TariffOrderImportDialog::redrawSoon()
{
    if (m_redrawQueued)
        return;
    m_redrawQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_redrawQueued = false;
        present();
    }, Qt::QueuedConnection);
}

} // namespace quorvane
