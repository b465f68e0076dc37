-- A note takes its direction from the invoices that carry its original invoice's number. The
-- finance reports read every invoice's number of the company for the notes of a period; this
-- answers only the invoices a list of numbers may name, through an index on the number's digits.
-- The client compares the numbers as it always has (blanks and case aside), so the digits only
-- narrow the candidates: two numbers the client takes for one always have the same digits.

CREATE OR REPLACE FUNCTION app.finance_number_digits(p_number text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT pg_catalog.regexp_replace(coalesce(p_number, ''), '[^0-9]+', '', 'g')
$$;
REVOKE ALL ON FUNCTION app.finance_number_digits(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.finance_number_digits(text) TO authenticated, service_role;

CREATE INDEX IF NOT EXISTS invoices_company_number_digits_idx
    ON public.invoices (company_id, app.finance_number_digits(invoice_number));

-- Each distinct number and payment type among the company's invoices whose number has the digits
-- of one of p_numbers. Refuses a caller who is not a finance member of the company, as the
-- invoices' own policies do.
CREATE OR REPLACE FUNCTION public.get_invoice_directions_of_numbers(p_company_id uuid, p_numbers text[])
RETURNS TABLE (invoice_number text, payment_type text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
AS $$
#variable_conflict use_column
BEGIN
  PERFORM app.require_finance_member(p_company_id);
  RETURN QUERY
    SELECT DISTINCT i.invoice_number, i.payment_type::text
    FROM public.invoices i
    WHERE i.company_id = p_company_id
      AND app.finance_number_digits(i.invoice_number) IN (
        SELECT app.finance_number_digits(n) FROM unnest(coalesce(p_numbers, '{}'::text[])) AS n
        WHERE pg_catalog.btrim(n) <> '')
    ORDER BY 1, 2;
END
$$;
REVOKE ALL ON FUNCTION public.get_invoice_directions_of_numbers(uuid, text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_invoice_directions_of_numbers(uuid, text[]) TO authenticated, service_role;
