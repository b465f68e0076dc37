-- The finance order-status relation over the work orders: the columns the finance screens read,
-- with the Sofia day of each work order's first loading stop (none without a loading stop with a
-- time), compared with YYYY-MM-DD texts by the window reads.
--
-- Stop times are Sofia wall-clock texts, so their first ten characters are the day; a time that
-- carries its own zone is an instant and is turned into Sofia's day. A text that is no time gives
-- no day rather than an error, so that one damaged row cannot break the reads of the company.
-- security_invoker: the caller's row-level security on trips decides what it shows.

CREATE OR REPLACE FUNCTION app.stop_sofia_day(stop_time text) RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE
SET search_path = ''
AS $$
BEGIN
  IF stop_time IS NULL OR stop_time !~ '^\d{4}-\d{2}-\d{2}' THEN
    RETURN NULL;
  END IF;
  IF length(stop_time) > 10 AND stop_time ~ '(Z|z|[+-]\d{2}(:?\d{2})?)$' THEN
    RETURN to_char(stop_time::timestamptz AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD');
  END IF;
  RETURN to_char(left(stop_time, 10)::date, 'YYYY-MM-DD');
EXCEPTION WHEN others THEN
  RETURN NULL;
END
$$;
GRANT EXECUTE ON FUNCTION app.stop_sofia_day(text) TO authenticated, service_role;

CREATE OR REPLACE VIEW public.trips_finance_order_status WITH (security_invoker = true) AS
    SELECT t.id, t.company_id, t.truck_id, t.status, t.is_forwarder, t.pricing_configuration, t.client_price,
           t.supplier_price, t.created_at, t.updated_at, t.trip_number, t.truck_plate_number, t.activities,
           app.stop_sofia_day(nullif(app.trip_stop_at(t.activities, 'loading', false), '')) AS finance_loading_day
    FROM public.trips t;

REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.trips_finance_order_status FROM anon, authenticated;
REVOKE SELECT ON public.trips_finance_order_status FROM anon;
GRANT SELECT ON public.trips_finance_order_status TO authenticated;
