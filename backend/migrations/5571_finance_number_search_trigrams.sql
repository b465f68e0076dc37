-- The invoicing search asks for the invoices whose number holds the typed text, and for the notes
-- whose own or original invoice number holds it (ILIKE '%text%'). Without an index each of those
-- reads every document of the company when few or none match. Trigram indexes name the rows that
-- can hold a text of three characters or more; shorter texts are read as before.

CREATE INDEX IF NOT EXISTS invoices_number_trigrams_idx ON public.invoices USING gin (invoice_number extensions.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS debit_notes_number_trigrams_idx
    ON public.debit_notes USING gin (debit_note_number extensions.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS debit_notes_original_number_trigrams_idx
    ON public.debit_notes USING gin (original_invoice_number extensions.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS credit_notes_number_trigrams_idx
    ON public.credit_notes USING gin (credit_note_number extensions.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS credit_notes_original_number_trigrams_idx
    ON public.credit_notes USING gin (original_invoice_number extensions.gin_trgm_ops);
