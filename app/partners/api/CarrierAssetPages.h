#pragma once

// What a vehicle picker offers of the remembered carrier assets: the chosen carrier's own rows
// whole (they come first, and linking a typed name or plate to a saved row needs them) and one page
// of the company's rows holding the typed text, asked again once typing rests.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace quorvane {

template<typename Row>
class CarrierAssetPages {
public:
    using Family = FutureProviderFamily<QList<Row>, QString>;
    // How long typing rests before the page is asked for the new text.
    static constexpr int kTypingRestMs = 250;

    // `changed` runs when either list arrives or changes; the timer lives with `owner`.
    CarrierAssetPages(ProviderContainer& account, const Family& carrierRows, const Family& companyPage, QObject* owner,
        std::function<void()> changed)
        : m_account(account), m_carrierFamily(carrierRows), m_pageFamily(companyPage), m_changed(std::move(changed)),
          m_typing(new QTimer(owner))
    {
        m_typing->setSingleShot(true);
        m_typing->setInterval(kTypingRestMs);
        QObject::connect(m_typing, &QTimer::timeout, owner, [this] { askPage(m_typed); });
    }

    ~CarrierAssetPages() { delete m_typing.data(); }
    CarrierAssetPages(const CarrierAssetPages&) = delete;
    CarrierAssetPages& operator=(const CarrierAssetPages&) = delete;

    // The chosen carrier (empty: none, so no own rows).
    void followCarrier(const QString& customerId)
    {
        if (m_carrierRows && customerId == m_carrierId)
            return;
        m_carrierId = customerId;
        m_carrierRows = m_account.listen(m_carrierFamily(customerId), [this] { m_changed(); });
    }
    // The typed text: asked at once the first time, later once typing rests.
    void followText(const QString& text)
    {
        m_typed = text.simplified();
        if (!m_pageRows)
            askPage(m_typed);
        else
            m_typing->start();
    }

    QList<Row> carrierRows() const { return loaded(m_account.read(m_carrierFamily(m_carrierId))); }
    // The carrier's rows, then the page (a row may be in both).
    QList<Row> rows() const
    {
        QList<Row> all = carrierRows();
        all.append(loaded(m_account.read(m_pageFamily(m_pageText))));
        return all;
    }

private:
    static QList<Row> loaded(const AsyncValue<QList<Row>>& value)
    {
        return value.valueOrNull() ? *value.valueOrNull() : QList<Row>();
    }
    void askPage(const QString& text)
    {
        if (m_pageRows && text == m_pageText)
            return;
        m_pageText = text;
        m_pageRows = m_account.listen(m_pageFamily(text), [this] { m_changed(); });
    }

    ProviderContainer& m_account;
    const Family& m_carrierFamily;
    const Family& m_pageFamily;
    std::function<void()> m_changed;
    QPointer<QTimer> m_typing;
    QString m_typed;
    QString m_carrierId;
    std::unique_ptr<ProviderSubscription> m_carrierRows;
    QString m_pageText;
    std::unique_ptr<ProviderSubscription> m_pageRows;
};

} // namespace quorvane
