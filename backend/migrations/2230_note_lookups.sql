-- Indexes for the note reads that do not go through the company's newest-first order: the notes
-- of a work order (by the trip of their lines), the documents with a line dated in a period, and
-- the notes that name an invoice as their original.

CREATE INDEX IF NOT EXISTS credit_note_line_items_trip_only_idx ON public.credit_note_line_items (trip_id);
CREATE INDEX IF NOT EXISTS debit_note_line_items_trip_only_idx ON public.debit_note_line_items (trip_id);

CREATE INDEX IF NOT EXISTS credit_note_line_items_transaction_idx
    ON public.credit_note_line_items (transaction_date, id);
CREATE INDEX IF NOT EXISTS debit_note_line_items_transaction_idx
    ON public.debit_note_line_items (transaction_date, id);

CREATE INDEX IF NOT EXISTS credit_notes_company_original_invoice_idx
    ON public.credit_notes (company_id, original_invoice_number);
CREATE INDEX IF NOT EXISTS debit_notes_company_original_invoice_idx
    ON public.debit_notes (company_id, original_invoice_number);
