-- The next numbers of the company's outgoing finance documents. Outgoing invoices, credit notes
-- and debit notes share one space of numbers; incoming invoices carry their suppliers' numbers and
-- take no part. Both procedures only peek: nothing is reserved, and the save procedure (2210)
-- settles a race under its lock, after which the loser asks again.

-- Every number of the shared outgoing space, trimmed.
CREATE OR REPLACE FUNCTION app.outgoing_finance_numbers(p_company_id uuid) RETURNS SETOF text
LANGUAGE sql STABLE
AS $$
  SELECT btrim(i.invoice_number) FROM public.invoices i
   WHERE i.company_id = p_company_id AND i.payment_type = 'debit'
  UNION ALL
  SELECT btrim(c.credit_note_number) FROM public.credit_notes c WHERE c.company_id = p_company_id
  UNION ALL
  SELECT btrim(d.debit_note_number) FROM public.debit_notes d WHERE d.company_id = p_company_id
$$;
REVOKE ALL ON FUNCTION app.outgoing_finance_numbers(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.outgoing_finance_numbers(uuid) TO authenticated, service_role;

-- A number of the monthly form: year and month of issue, then a four-digit sequence (2025030001).
CREATE OR REPLACE FUNCTION app.is_monthly_finance_number(number text) RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
  SELECT number ~ '^(19|20)[0-9]{2}(0[1-9]|1[0-2])[0-9]{4,}$'
$$;
GRANT EXECUTE ON FUNCTION app.is_monthly_finance_number(text) TO authenticated, service_role;

-- "yyyyMM" of the issue date and the month's next sequence: one more than the highest of the month
-- among outgoing documents, from 0001.
CREATE OR REPLACE FUNCTION public.get_next_finance_document_number(p_company_id uuid, p_issue_date date)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  prefix text;
  highest bigint;
BEGIN
  PERFORM app.require_finance_member(p_company_id);
  IF p_issue_date IS NULL THEN
    RAISE EXCEPTION 'An issue date is required' USING ERRCODE = '22023';
  END IF;
  prefix := to_char(p_issue_date, 'YYYYMM');
  SELECT max(substr(n, 7)::bigint) INTO highest
  FROM app.outgoing_finance_numbers(p_company_id) AS n
  WHERE n ~ ('^' || prefix || '[0-9]{4,12}$');
  RETURN prefix || lpad((coalesce(highest, 0) + 1)::text, 4, '0');
END
$$;
REVOKE ALL ON FUNCTION public.get_next_finance_document_number(uuid, date) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_next_finance_document_number(uuid, date) TO authenticated, service_role;

-- Ten digits: one more than the larger of the given minimum (the last number the user gave) and
-- the highest numeric outgoing number that is not of the monthly form.
CREATE OR REPLACE FUNCTION public.get_next_consecutive_invoice_number(p_company_id uuid, p_minimum_number bigint)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  highest bigint;
BEGIN
  PERFORM app.require_finance_member(p_company_id);
  IF p_minimum_number IS NOT NULL AND p_minimum_number < 0 THEN
    RAISE EXCEPTION 'The minimum number must not be negative' USING ERRCODE = '22023';
  END IF;
  SELECT max(n::bigint) INTO highest
  FROM app.outgoing_finance_numbers(p_company_id) AS n
  WHERE n ~ '^[0-9]{1,18}$' AND NOT app.is_monthly_finance_number(n);
  RETURN lpad((greatest(coalesce(p_minimum_number, 0), coalesce(highest, 0)) + 1)::text, 10, '0');
END
$$;
REVOKE ALL ON FUNCTION public.get_next_consecutive_invoice_number(uuid, bigint) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_next_consecutive_invoice_number(uuid, bigint) TO authenticated, service_role;
