-- The trucks' active documents are read in pages of id order (the company's, or one truck's), so
-- that no cap on one answer's rows cuts the list; deleted documents stay behind as inactive rows
-- and are skipped by these indexes instead of walked past.
CREATE INDEX IF NOT EXISTS truck_documents_active_company_idx
    ON public.truck_documents (company_id, id) WHERE is_active;
CREATE INDEX IF NOT EXISTS truck_documents_active_truck_idx
    ON public.truck_documents (company_id, truck_id, id) WHERE is_active;
