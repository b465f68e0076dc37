-- The work-order list sorted by number or by last change reads the company's rows in index order,
-- as it does by created time and by the stop dates, instead of sorting them all for each page (about
-- 90 ms at 100,000 work orders). The list compares numbers byte by byte ("C"), and breaks ties by id.
CREATE INDEX IF NOT EXISTS trips_company_number_order_idx
    ON public.trips (company_id, (trip_number COLLATE "C") DESC, id DESC);
CREATE INDEX IF NOT EXISTS trips_company_updated_idx
    ON public.trips (company_id, updated_at DESC, id DESC);
