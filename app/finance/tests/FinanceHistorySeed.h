#pragma once

// The invoicing history the finance benchmarks against the local backend run over.

#include "core/encryption/FieldEncryption.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"

#include <QString>

namespace quorvane::testing {

// `invoices` invoices of two lines over three years and `notesOfEachKind` debit and as many credit
// notes of one line, every encrypted column a real envelope: invoice i is number 2024000000 + i,
// created i / `invoices` of three years ago, for one of 700 clients; its notes name every tenth
// invoice as their original. Written over a superuser connection (BenchCompany::seedRows).
inline void seedFinanceHistory(const FieldEncryption& encryption, backend::PgConnection& db, const QString& companyId,
    int invoices, int notesOfEachKind)
{
    // The counts and the company are the benchmark's own; the envelopes go as parameters.
    const QByteArray company = "'" + companyId.toLatin1() + "'";
    const QByteArray n = QByteArray::number(invoices);
    const QByteArray notes = QByteArray::number(notesOfEachKind);
    const QByteArray nameValues = envelopeArray(encryption, "client_name", numbered(u"Транс Логистик %1 ЕООД"_qs, 700));
    const QByteArray vatValues = envelopeArray(encryption, "client_vat_number", numbered(u"BG1000%1"_qs, 700));
    const QByteArray addressValues = envelopeArray(encryption, "client_address", numbered(u"ул. Шипка %1, София"_qs, 97));
    const QByteArray lineValues = envelopeArray(encryption, "description",
        {u"Превоз София - Берлин"_qs, u"Превоз Пловдив - Виена"_qs, u"Гориво"_qs, u"Престой"_qs});
    backend::PgParams p;
    const QByteArray names = p.add(nameValues);
    const QByteArray vats = p.add(vatValues);
    const QByteArray addresses = p.add(addressValues);
    db.exec(R"(
INSERT INTO public.invoices (id, company_id, invoice_number, issue_date, due_date, client_name, client_vat_number,
  client_address, status, payment_type, currency, tax_rate, created_at, updated_at)
SELECT gen_random_uuid(), )" + company + R"(::uuid, (2024000000 + i)::text, t.created::date, t.created::date + 30,
  ()" + names + R"(::text[])[1 + i % 700], ()" + vats + R"(::text[])[1 + i % 700], ()" + addresses + R"(::text[])[1 + i % 97],
  (ARRAY['paid','sent','overdue','draft'])[1 + i % 4], CASE WHEN i % 3 = 2 THEN 'credit' ELSE 'debit' END,
  CASE WHEN i % 10 = 0 THEN 'BGN' ELSE 'EUR' END, 20.0, t.created, t.created
FROM generate_series(1, )" + n + R"(::int) AS i,
     LATERAL (SELECT now() - ((1 - i::double precision / )" + n + R"(::int) * interval '1095 days') AS created) AS t)", p);
    backend::PgParams lp;
    const QByteArray lines = lp.add(lineValues);
    db.exec(R"(
INSERT INTO public.invoice_line_items (company_id, invoice_id, position, description, vehicle, quantity, unit_price, quantity_type, item_type)
SELECT inv.company_id, inv.id, k, ()" + lines + R"(::text[])[1 + (k + inv.invoice_number::bigint % 3)::int % 4],
  'CA ' || (1000 + inv.invoice_number::bigint % 50) || ' AB', 1 + k, 180.5 + k, 'count', CASE WHEN k = 0 THEN 'transport' ELSE 'fuel' END
FROM public.invoices AS inv, generate_series(0, 1) AS k
WHERE inv.company_id = )" + company + R"(::uuid)", lp);
    for (const char* kind : {"debit", "credit"}) {
        const QByteArray k(kind);
        db.exec("INSERT INTO public." + k + "_notes (id, company_id, " + k + R"(_note_number, issue_date, due_date, client_name,
  original_invoice_number, reason, payment_type, status, currency, created_at, updated_at)
SELECT gen_random_uuid(), )" + company + "::uuid, '" + k.left(1).toUpper() + R"(N-' || lpad(i::text, 6, '0'), inv.created_at::date + 5,
  inv.created_at::date + 35, inv.client_name, inv.invoice_number, 'correction', inv.payment_type, 'sent', 'EUR',
  inv.created_at + interval '5 days', inv.created_at + interval '5 days'
FROM generate_series(1, )" + notes + R"(::int) AS i
JOIN public.invoices AS inv ON inv.company_id = )" + company + R"(::uuid AND inv.invoice_number = (2024000000 + i * 10)::text)");
        db.exec("INSERT INTO public." + k + "_note_line_items (company_id, " + k + R"(_note_id, position, description, vehicle, quantity,
  unit_price, quantity_type, item_type)
SELECT note.company_id, note.id, 0, ()" + lines + R"(::text[])[1], 'CA 1001 AB', 1, 90, 'count', 'transport'
FROM public.)" + k + "_notes AS note WHERE note.company_id = " + company + "::uuid", lp);
    }
}

} // namespace quorvane::testing
