-- The finance reports, the figures and the transport report read the documents of a period by
-- their issue date, a page at a time in id order; without an index on the date each page walked
-- the company's every document.
CREATE INDEX IF NOT EXISTS invoices_company_issue_date_idx ON public.invoices (company_id, issue_date, id);
CREATE INDEX IF NOT EXISTS debit_notes_company_issue_date_idx ON public.debit_notes (company_id, issue_date, id);
CREATE INDEX IF NOT EXISTS credit_notes_company_issue_date_idx ON public.credit_notes (company_id, issue_date, id);
