#include "finance/fuel/EurowagRecords.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

// 123456 -> "1234.56", -5 -> "-0.05": a point, no grouping.
QString plainEuros(qint64 cents)
{
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    return (negative ? u"-"_s : QString()) + QString::number(magnitude / 100) + u'.'
        + QString::number(magnitude % 100).rightJustified(2, u'0');
}

nlohmann::ordered_json statementJson(const EurowagStatementSummary& row)
{
    nlohmann::ordered_json map;
    map["document"] = row.document.toStdString();
    map["invoiced_cents"] = row.invoicedCents;
    map["balance_cents"] = row.balanceCents;
    map["payable_cents"] = row.payableCents;
    return map;
}

// One column of the cover's statement rows summed; the package's gross when there are no rows.
qint64 statementSum(const EurowagImportDraft& draft, qint64 EurowagStatementSummary::*column)
{
    if (draft.statements.isEmpty())
        return draft.grossCents();
    qint64 sum = 0;
    for (const EurowagStatementSummary& row : draft.statements)
        sum += row.*column;
    return sum;
}

} // namespace

QString EurowagSourceDocument::summaryText() const
{
    return number + u" | "_s + enumName(type) + u" | "_s + country;
}

bool EurowagStatementSummary::consistent() const
{
    return invoicedCents >= 0 && balanceCents >= 0 && payableCents >= 0 && invoicedCents >= balanceCents
        && balanceCents >= payableCents;
}

QString EurowagStatementSummary::describe() const
{
    return document + u": invoiced EUR "_s + plainEuros(invoicedCents) + u", balance EUR "_s
        + plainEuros(balanceCents) + u", payable EUR "_s + plainEuros(payableCents) + u'.';
}

qint64 EurowagImportDraft::statementInvoicedCents() const
{
    return statementSum(*this, &EurowagStatementSummary::invoicedCents);
}

qint64 EurowagImportDraft::statementBalanceCents() const
{
    return statementSum(*this, &EurowagStatementSummary::balanceCents);
}

qint64 EurowagImportDraft::statementPayableCents() const
{
    return statementSum(*this, &EurowagStatementSummary::payableCents);
}

bool EurowagImportDraft::hasFinancing() const
{
    return std::any_of(documents.cbegin(), documents.cend(), [](const auto& d) { return d.financing.has_value(); });
}

bool EurowagImportDraft::hasProviderSettlement() const
{
    return !hasFinancing() && coverColumnsConfirmed
        && std::all_of(statements.cbegin(), statements.cend(), [](const auto& row) { return row.consistent(); });
}

qint64 EurowagImportDraft::providerSettlementCents() const
{
    return hasProviderSettlement() ? grossCents() - statementBalanceCents() : 0;
}

QString EurowagImportDraft::fingerprint() const
{
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(costLines.size()));
    for (const EurowagCostLine& line : costLines)
        keys.push_back((line.key + u':' + QString::number(line.netCents) + u':' + QString::number(line.vatCents))
                .toStdString());
    // Plain text order: UTF-8 byte order is code point order, the order of the texts' characters.
    std::sort(keys.begin(), keys.end());
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    list.push_back(coverReference.toStdString());
    list.push_back("EUR");
    list.push_back(grossCents());
    list.push_back(keys);
    if (std::any_of(statements.cbegin(), statements.cend(), [](const auto& row) { return !row.fullyPayable(); })) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const EurowagStatementSummary& row : statements)
            rows.push_back(statementJson(row));
        list.push_back(rows);
    }
    if (hasFinancing())
        list.push_back(eurowagFinancingDocuments(*this));
    const std::string json = list.dump();
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(json), QCryptographicHash::Sha256).toHex());
}

QString EurowagImportDraft::marker() const
{
    return u"[EUROWAG_IMPORT_V1:"_s + fingerprint() + u']';
}

nlohmann::ordered_json eurowagFinancingDocuments(const EurowagImportDraft& draft)
{
    nlohmann::ordered_json financed = nlohmann::ordered_json::array();
    for (const EurowagSourceDocument& document : draft.documents) {
        if (!document.financing)
            continue;
        nlohmann::ordered_json map;
        map["document"] = document.number.toStdString();
        map["principal_cents"] = document.financing->principalCents;
        map["commission_net_cents"] = document.financing->commissionNetCents;
        map["commission_vat_cents"] = document.financing->commissionVatCents;
        map["printed_total_cents"] = document.financing->printedTotalCents;
        financed.push_back(map);
    }
    return financed;
}

bool EurowagImportDraft::isImportOf(const std::optional<QString>& invoiceNotes) const
{
    return invoiceNotes && invoiceNotes->contains(marker());
}

} // namespace quorvane
