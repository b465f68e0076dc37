-- A vehicle's records are read a page at a time, the latest service first and of one service time
-- the greatest id first, each page after the last record of the one before.

CREATE INDEX IF NOT EXISTS maintenance_records_newest_idx
    ON public.maintenance_records (truck_id, service_date DESC, id DESC);
